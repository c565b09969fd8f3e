#ifndef KXQLOCALFILEDATA_H
#define KXQLOCALFILEDATA_H

#include "KxQCore/KxQFileData.h"

#include <QFileInfo>

/// One file of the local computer. Used from one thread.
class KxQLocalFileData : public KxQFileData
{
  Q_OBJECT

public:
  explicit KxQLocalFileData(QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQLocalFileData() override;

  int robotId() const override;

  QString filePathName() override;
  QString dirName() override;
  QString fileName() override;
  bool isFile() override;
  bool isDir() override;
  QDateTime lastModified() override;
  QDateTime lastRead() override;
  /// Bytes, whole (files of 2 GiB and more included).
  qint64 size() override;
  KxQFileData *clone() override;

public slots:
  void setFile(const QString &filePathName) override;
  void refresh() override;

private:
  QFileInfo myFileInfo;
};

#endif // KXQLOCALFILEDATA_H
