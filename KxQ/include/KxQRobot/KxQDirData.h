#ifndef KXQDIRDATA_H
#define KXQDIRDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QList>
#include <QString>

class KxQFileData;

/// One browsable directory, local or on a robot: where it is, what it holds,
/// the roots there are, and navigation that reports its end by a signal.
/// Views work on this interface and cannot tell the two kinds apart.
class KxQDirData : public KxQDataSubject
{
  Q_OBJECT

public:
  explicit KxQDirData(QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQDirData() override;

  /// The current directory.
  virtual QString path() = 0;
  /// The entries of the current directory; they belong to the directory data.
  virtual QList<KxQFileData *> fileList() = 0;
  /// Whether an entry of that name is in the current directory.
  virtual bool exists(const QString &name, Qt::CaseSensitivity cs) = 0;
  /// Whether the directory (the current one when none is named) is a root.
  virtual bool isRoot(const QString &dirName = QString()) = 0;
  /// The drives or file-system roots.
  virtual QList<KxQFileData *> drives() = 0;

public slots:
  virtual void setPath(const QString &path) = 0;
  virtual void cd(const QString &dirName) = 0;
  virtual void cdUp() = 0;
  virtual void refresh() = 0;

signals:
  void cdComplete(bool isSuccess);
  void refreshComplete();
};

#endif // KXQDIRDATA_H
