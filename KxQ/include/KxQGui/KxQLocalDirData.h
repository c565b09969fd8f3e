#ifndef KXQLOCALDIRDATA_H
#define KXQLOCALDIRDATA_H

#include "KxQRobot/KxQDirData.h"

#include <QDir>

/// A directory of the local file system; starts at the user's home and is
/// initialised from construction on. Entries and drives are
/// KxQLocalFileData children of the directory data. A listing's entries stay
/// the same objects until the next navigation or refresh; then they are
/// deleted later, so a view still holding one sees it go, not dangle.
class KxQLocalDirData : public KxQDirData
{
  Q_OBJECT

public:
  explicit KxQLocalDirData(QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQLocalDirData() override;

  int robotId() const override;

  QString path() override;
  QList<KxQFileData *> fileList() override;
  bool exists(const QString &name, Qt::CaseSensitivity cs) override;
  bool isRoot(const QString &dirName = QString()) override;
  QList<KxQFileData *> drives() override;

public slots:
  void setPath(const QString &path) override;
  void cd(const QString &dirName) override;
  void cdUp() override;
  void refresh() override;

private:
  void buildDrives();
  /// Empties the entries and marks the listing stale (lock held).
  void dropListing();

  QDir myDir;
  bool myIsListingValid;
  QList<KxQFileData *> myEntries;
  QList<KxQFileData *> myDrives;
};

#endif // KXQLOCALDIRDATA_H
