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
  KxQClientFileData(int robotId, QObject* parent = nullptr, const char* objectName = nullptr);
  ~KxQClientFileData() override;

  /// A size kept to the 32-bit range: 2 GiB and more read as the largest
  /// 32-bit value, never as a wrapped or negative one.
  static qint32 clampSize(qint64 size);

  int robotId() const override;

  QString filePathName() override;
  QString dirName() override;
  QString fileName() override;
  bool isFile() override;
  bool isDir() override;
  QDateTime lastModified() override;
  QDateTime lastRead() override;
  qint64 size() override;
  KxQFileData* clone() override;

  virtual void setFileInfo(const QString& path, bool isDir, const QDateTime& lastModified,
                           const QDateTime& lastRead, qint64 size);

public slots:
  void setFile(const QString& filePathName) override;
  void refresh() override;

private:
  int myRobotId;
  QString myFilePathName;
  QString myFileName;
  QString myDirName;
  bool myIsDir;
  QDateTime myLastModified;
  QDateTime myLastRead;
  qint32 mySize;
};

#endif // KXQCLIENTFILEDATA_H
