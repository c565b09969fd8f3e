#ifndef KXQABSTRACTIDENTITYPROXYMODEL_H
#define KXQABSTRACTIDENTITYPROXYMODEL_H

#include <QIdentityProxyModel>

/// Base of the identity proxies that editing windows put between a view and
/// its model (to make edits undoable).
class KxQAbstractIdentityProxyModel : public QIdentityProxyModel
{
  Q_OBJECT

public:
  explicit KxQAbstractIdentityProxyModel(QObject *parent = nullptr) : QIdentityProxyModel(parent) {}

  /// A new proxy of the same kind without parent; null in the base.
  virtual KxQAbstractIdentityProxyModel *clone() { return nullptr; }

signals:
  void scrollTo(QModelIndex index);
};

#endif // KXQABSTRACTIDENTITYPROXYMODEL_H
