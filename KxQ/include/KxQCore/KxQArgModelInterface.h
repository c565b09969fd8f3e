#ifndef KXQARGMODELINTERFACE_H
#define KXQARGMODELINTERFACE_H

#include "KxQCore/KxQArgMatchedStringData.h"

#include <QList>
#include <QMetaType>
#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class QAbstractItemModel;
class QObject;
class KxQArgModelAbstractVisitor;

/// What every model that holds parameters offers besides its item model.
/// Views, delegates and proxies reach it from any item model by a cast.
class KxQArgModelInterface
{
public:
  /// The search hits of one parameter; the records belong to its user data.
  typedef QList<KxQArgMatchedStringData *> KxQMatchedStringCollection;

  virtual ~KxQArgModelInterface() = default;

  virtual QAbstractItemModel *model() = 0;
  virtual const QAbstractItemModel *model() const = 0;
  /// Value-column index of a parameter under a '|'-separated path of
  /// section names; the root index when it is not found.
  virtual QModelIndex findIndexByPath(const QString &name, const QString &path) const = 0;
  /// Value-column index of the child named exactly name; the root index when
  /// there is none.
  virtual QModelIndex findIndex(const QString &name,
                                const QModelIndex &parent = QModelIndex()) const = 0;
  virtual void updateRefObjects(bool *isOk = nullptr) = 0;
  virtual QVariant data(const QModelIndex &index, int role) const = 0;
  virtual bool setData(const QModelIndex &index, const QVariant &value, int role) = 0;
  /// Walks the rows below parent (the whole model for the root) depth first.
  virtual bool visit(KxQArgModelAbstractVisitor *visitor,
                     const QModelIndex &parent = QModelIndex()) = 0;
  virtual void addListener(QObject *listener, const QModelIndex &index) = 0;
  virtual void removeListener(QObject *listener, const QModelIndex &index) = 0;
  virtual QModelIndexList findMatches(const QModelIndex &, const QString &, int)
  {
    return QModelIndexList();
  }
};

Q_DECLARE_INTERFACE(KxQArgModelInterface, "KxQArgModelInterface")
Q_DECLARE_METATYPE(KxQArgModelInterface::KxQMatchedStringCollection)

#endif // KXQARGMODELINTERFACE_H
