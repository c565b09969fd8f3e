#ifndef KXQFILEDATA_H
#define KXQFILEDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QDateTime>
#include <QString>

/// Data subject describing one file, local or on a robot.
class KxQFileData : public KxQDataSubject
{
  Q_OBJECT

public:
  explicit KxQFileData(QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQFileData() override;

  virtual QString filePathName() = 0;
  virtual QString dirName() = 0;
  virtual QString fileName() = 0;
  virtual bool isFile() = 0;
  virtual bool isDir() = 0;
  virtual QDateTime lastModified() = 0;
  virtual QDateTime lastRead() = 0;
  virtual qint64 size() = 0;
  virtual KxQFileData *clone() = 0;

public slots:
  virtual void setFile(const QString &filePathName) = 0;
  virtual void refresh() = 0;
};

#endif // KXQFILEDATA_H
