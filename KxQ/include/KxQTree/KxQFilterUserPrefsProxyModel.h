#ifndef KXQFILTERUSERPREFSPROXYMODEL_H
#define KXQFILTERUSERPREFSPROXYMODEL_H

#include "KxQTree/KxQFlatDataItem.h"

#include <QList>
#include <QSortFilterProxyModel>

class KxQFlatDataProxyModel;

/// Shows only the chosen robots of a robot tree: the tree is flattened and
/// a row passes when its text and central-server mark are in the accepted
/// list. An empty list shows nothing.
class KxQFilterUserPrefsProxyModel : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  explicit KxQFilterUserPrefsProxyModel(QObject *parent = nullptr);
  ~KxQFilterUserPrefsProxyModel() override;

  void setSourceModel(QAbstractItemModel *model) override;
  void setAcceptedItems(const QList<KxQFlatDataItem> &items);

  /// The items in the order of their flat rows; items no longer present first.
  virtual QList<KxQFlatDataItem> orderedItems(const QList<KxQFlatDataItem> &items) const;
  virtual QList<KxQFlatDataItem> acceptedItems() const;

  KxQFlatDataProxyModel *flatModel() const;

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  QList<KxQFlatDataItem> myAcceptedItems;
  KxQFlatDataProxyModel *myFlatModel;
};

#endif // KXQFILTERUSERPREFSPROXYMODEL_H
