#ifndef KXQCLIENTFILEDATA_H
#define KXQCLIENTFILEDATA_H

#include "KxQCore/KxQFileData.h"

#include <QDateTime>
#include <QString>

/// One file or directory of a robot, as a listing entry describes it. Every
/// field is read and written under the data subject's lock.
class KxQClientFileData : public KxQFileData
{
  Q_OBJECT

public:
  KxQClientFileData(int robotId, QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQClientFileData() override;

  /// The separator a robot path uses: its last slash or backslash; the
  /// robot's own backslash when it has none.
  static QChar robotSeparator(const QString &robotPath);
  /// A robot directory and a name in it, joined with the directory's
  /// separator (the robot's convention, not the local one).
  static QString joinRobotPath(const QString &dir, const QString &name);

  int robotId() const override;

  QString filePathName() override;
  QString dirName() override;
  QString fileName() override;
  bool isFile() override;
  bool isDir() override;
  QDateTime lastModified() override;
  QDateTime lastRead() override;
  qint64 size() override;
  KxQFileData *clone() override;

  virtual void setFileInfo(const QString &path, bool isDir, const QDateTime &lastModified,
                           const QDateTime &lastRead, qint64 size);

public slots:
  void setFile(const QString &filePathName) override;
  void refresh() override;

private:
  int myRobotId;
  QString myFilePathName;
  QString myFileName;
  QString myDirName;
  bool myIsDir;
  QDateTime myLastModified;
  QDateTime myLastRead;
  qint64 mySize;
};

#endif // KXQCLIENTFILEDATA_H
