#include "KxQTree/KxQFlatDataProxyModel.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotToolkit.h"

namespace
{
const char *UNIT = "KxQTree/KxQFlatDataProxyModel";
/// The robot id of a row of a robot tree.
const int FLAT_ROBOT_ID_ROLE = 266;
} // namespace

KxQFlatDataProxyModel::KxQFlatDataProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), myRowCount(0)
{
}

KxQFlatDataProxyModel::~KxQFlatDataProxyModel() = default;

int KxQFlatDataProxyModel::rowOfItem(const KxQFlatDataItem &item) const
{
  return myItems.indexOf(item);
}

KxQFlatDataItem KxQFlatDataProxyModel::itemAt(int row) const
{
  return row >= 0 && row < myItems.size() ? myItems.at(row) : KxQFlatDataItem();
}

void KxQFlatDataProxyModel::clear()
{
  const int rows = mySourceIndexPerRow.size();
  if (rows > 0)
    beginRemoveRows(QModelIndex(), 0, rows - 1);
  mySourceIndexPerRow.clear();
  myItems.clear();
  myRowCount = 0;
  if (rows > 0)
    endRemoveRows();
}

void KxQFlatDataProxyModel::appendRows(const QModelIndex &sourceParent)
{
  QAbstractItemModel *source = sourceModel();
  if (source == nullptr)
    return;
  for (int i = 0; i < source->rowCount(sourceParent); ++i)
  {
    const QModelIndex sourceIndex = source->index(i, 0, sourceParent);
    if (!KXQ_ASSERT_TEXT(sourceIndex.isValid(), "sourceIndex.isValid()", UNIT))
      continue;
    const QString text = source->data(sourceIndex, Qt::DisplayRole).toString();
    if (KxQ::isStringEmpty(text))
      continue;
    bool isCentral = false;
    const int robotId = source->data(sourceIndex, FLAT_ROBOT_ID_ROLE).toInt();
    if (robotId != 0)
      if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
        isCentral = toolkit->isCentralServer();
    myItems.append(KxQFlatDataItem(text, !isCentral));
    const int row = myRowCount++;
    mySourceIndexPerRow.insert(QPersistentModelIndex(createIndex(row, 0)),
                               QPersistentModelIndex(sourceIndex));
    if (source->hasChildren(sourceIndex))
      appendRows(sourceIndex);
  }
}

void KxQFlatDataProxyModel::setSourceModel(QAbstractItemModel *model)
{
  if (QAbstractItemModel *old = sourceModel())
    disconnect(old, nullptr, this, nullptr);
  QAbstractProxyModel::setSourceModel(model);
  if (model != nullptr)
    connect(model, &QAbstractItemModel::dataChanged, this, &KxQFlatDataProxyModel::onDataChanged);
  mySourceIndexPerRow.clear();
  myItems.clear();
  myRowCount = 0;
  appendRows(QModelIndex());
}

int KxQFlatDataProxyModel::rowOfSource(const QModelIndex &sourceIndex) const
{
  for (auto it = mySourceIndexPerRow.constBegin(); it != mySourceIndexPerRow.constEnd(); ++it)
    if (it.value() == sourceIndex)
      return it.key().row();
  return -1;
}

QModelIndex KxQFlatDataProxyModel::index(int row, int column, const QModelIndex &parent) const
{
  if (parent.isValid())
    return QModelIndex();
  if (column == 0)
    return createIndex(row, 0);
  const auto it = mySourceIndexPerRow.constFind(QPersistentModelIndex(createIndex(row, 0)));
  if (it == mySourceIndexPerRow.constEnd())
    return QModelIndex();
  const int first = rowOfSource(it.value());
  return first >= 0 ? createIndex(first, column) : QModelIndex();
}

QModelIndex KxQFlatDataProxyModel::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQFlatDataProxyModel::rowCount(const QModelIndex &parent) const
{
  // A flat list: no row has children.
  return parent.isValid() ? 0 : mySourceIndexPerRow.size();
}

bool KxQFlatDataProxyModel::hasChildren(const QModelIndex &parent) const
{
  return rowCount(parent) > 0;
}

int KxQFlatDataProxyModel::columnCount(const QModelIndex &) const
{
  QAbstractItemModel *source = sourceModel();
  return source != nullptr ? source->columnCount(QModelIndex()) : 0;
}

QModelIndex KxQFlatDataProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
  if (!proxyIndex.isValid())
    return QModelIndex();
  const QModelIndex source0 =
      mySourceIndexPerRow.value(QPersistentModelIndex(createIndex(proxyIndex.row(), 0)));
  if (proxyIndex.column() == 0)
    return source0;
  QAbstractItemModel *source = sourceModel();
  if (source0.isValid() && source0.parent().isValid() && source != nullptr)
    return source->index(source0.row(), proxyIndex.column(), source0.parent());
  return QModelIndex();
}

QModelIndex KxQFlatDataProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
  if (!sourceIndex.isValid())
    return QModelIndex();
  if (sourceIndex.column() == 0)
  {
    const int row = rowOfSource(sourceIndex);
    return row >= 0 ? createIndex(row, 0) : QModelIndex();
  }
  const QModelIndex parent = sourceIndex.parent();
  if (!parent.isValid())
    return QModelIndex();
  const QModelIndex source0 = sourceIndex.sibling(sourceIndex.row(), 0);
  if (!source0.isValid())
    return QModelIndex();
  const int row = rowOfSource(source0);
  return row >= 0 ? createIndex(row, sourceIndex.column()) : QModelIndex();
}

QVariant KxQFlatDataProxyModel::data(const QModelIndex &index, int role) const
{
  QAbstractItemModel *source = sourceModel();
  if (source == nullptr)
    return QVariant();
  return source->data(mapToSource(index), role);
}

void KxQFlatDataProxyModel::onDataChanged(const QModelIndex &topLeft,
                                          const QModelIndex &bottomRight)
{
  emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight));
}
