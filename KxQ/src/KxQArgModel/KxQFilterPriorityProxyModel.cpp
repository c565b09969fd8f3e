#include "KxQArgModel/KxQFilterPriorityProxyModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgModel/KxQFilterPriorityProxyModel";
}

KxQFilterPriorityProxyModel::KxQFilterPriorityProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), myPriorityLevel(2), myIsShowSeparators(true)
{
}

void KxQFilterPriorityProxyModel::setPriorityLevel(int level)
{
  if (level == myPriorityLevel)
    return;
  myPriorityLevel = level;
  invalidate();
}

void KxQFilterPriorityProxyModel::setSourceModel(QAbstractItemModel *model)
{
  if (model == sourceModel() && model == mySource)
    return;
  if (mySource != nullptr)
    disconnect(mySource, nullptr, this, nullptr);
  QSortFilterProxyModel::setSourceModel(model);
  mySource = model;
  if (model == nullptr)
    return;
  connect(model, SIGNAL(dataChanged(QModelIndex, QModelIndex)), this,
          SLOT(onDataChanged(QModelIndex, QModelIndex)));
  // Qt filters only the inserted or remaining rows; a separator after them
  // may change with them, so such a parent is filtered again whole.
  auto refilterIfSeparatorFollows = [this](const QModelIndex &parent, int first)
  {
    QAbstractItemModel *source = sourceModel();
    if (source == nullptr)
      return;
    const int count = source->rowCount(parent);
    for (int row = first; row < count; ++row)
    {
      if (source->flags(source->index(row, 0, parent)) == Qt::NoItemFlags)
      {
        invalidateFilter();
        return;
      }
    }
  };
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [refilterIfSeparatorFollows](const QModelIndex &parent, int, int last)
          { refilterIfSeparatorFollows(parent, last + 1); });
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          [refilterIfSeparatorFollows](const QModelIndex &parent, int first, int)
          { refilterIfSeparatorFollows(parent, first); });
}

void KxQFilterPriorityProxyModel::onSearchResultsSelectedChanged(QModelIndex index,
                                                                 QString searchString)
{
  emit searchResultsSelectedChanged(mapFromSource(index), searchString);
}

void KxQFilterPriorityProxyModel::onDataChanged(QModelIndex, QModelIndex)
{
  invalidateFilter();
}

bool KxQFilterPriorityProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (role == ROLE_SHOW_SEPARATORS)
  {
    const bool show = value.toBool();
    if (show != myIsShowSeparators)
    {
      myIsShowSeparators = show;
      invalidate();
    }
    return true;
  }
  const QModelIndex sourceIndex = mapToSource(index);
  if (!KXQ_ASSERT(sourceIndex.isValid(), UNIT) || sourceModel() == nullptr)
    return false;
  return sourceModel()->setData(sourceIndex, value, role);
}

KxQFilterPriorityProxyModel::RowKind
KxQFilterPriorityProxyModel::rowKind(int sourceRow, const QModelIndex &sourceParent) const
{
  const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
  const QVariant visible = sourceIndex.data(KxQArgModel::VISIBLE_ROLE);
  if (visible.isValid() && !visible.toBool())
    return ROW_HIDDEN;
  if (sourceIndex.data(KxQArgModel::PRIORITY_ROLE).toInt() > myPriorityLevel)
    return ROW_HIDDEN;
  if (sourceModel()->flags(sourceIndex) != Qt::NoItemFlags)
    return ROW_SHOWN;
  return ROW_SEPARATOR;
}

bool KxQFilterPriorityProxyModel::filterAcceptsRow(int sourceRow,
                                                   const QModelIndex &sourceParent) const
{
  if (!KXQ_ASSERT(sourceModel() != NULL, UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  const RowKind kind = rowKind(sourceRow, sourceParent);
  if (kind != ROW_SEPARATOR)
    return kind == ROW_SHOWN;
  if (!sourceParent.isValid())
    return true;
  if (!myIsShowSeparators)
    return false;
  // A separator stays when the nearest row shown before it under its parent
  // is a parameter: of separators with nothing shown between them only the
  // first stays, and one with nothing shown before it goes.
  for (int row = sourceRow - 1; row >= 0; --row)
  {
    const RowKind before = rowKind(row, sourceParent);
    if (before != ROW_HIDDEN)
      return before == ROW_SHOWN;
  }
  return false;
}
