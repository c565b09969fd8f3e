#ifndef KXQFLATDATAPROXYMODEL_H
#define KXQFLATDATAPROXYMODEL_H

#include "KxQTree/KxQFlatDataItem.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>

/// The rows of a source tree as one flat list in depth-first order, each
/// with its item (text and central-server mark). The rows are taken once
/// per setSourceModel; later insertions and removals are not followed.
class KxQFlatDataProxyModel : public QAbstractProxyModel
{
  Q_OBJECT

public:
  explicit KxQFlatDataProxyModel(QObject *parent = nullptr);
  ~KxQFlatDataProxyModel() override;

  virtual int rowOfItem(const KxQFlatDataItem &item) const;
  virtual void clear();
  virtual void appendRows(const QModelIndex &sourceParent);

  void setSourceModel(QAbstractItemModel *model) override;
  QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  /// The item of a flat row; an empty item when there is none.
  KxQFlatDataItem itemAt(int row) const;

public slots:
  virtual void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
  /// The first flat row whose source is the index; -1 when none.
  int rowOfSource(const QModelIndex &sourceIndex) const;

  int myRowCount;
  QList<KxQFlatDataItem> myItems;
  QMap<QPersistentModelIndex, QPersistentModelIndex> mySourceIndexPerRow;
};

#endif // KXQFLATDATAPROXYMODEL_H
