#include "KxQArgModel/KxQArgConfigProxyModel.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgModel/KxQArgConfigProxyModel";
}

KxQArgConfigProxyModel::KxQArgConfigProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), myIsHideAll(false), myIsHideEmptySections(false)
{
}

void KxQArgConfigProxyModel::setCategoryFilter(const QStringList &names, bool hideAll)
{
  myCategoryNames = names;
  myIsHideAll = hideAll;
  invalidateFilter();
}

void KxQArgConfigProxyModel::onSearchResultsSelectedChanged(QModelIndex index, QString searchString)
{
  emit searchResultsSelectedChanged(mapFromSource(index), searchString);
}

bool KxQArgConfigProxyModel::isCategoryShown(const QModelIndex &sourceIndex) const
{
  return myCategoryNames.contains(sourceIndex.data(Qt::DisplayRole).toString(), Qt::CaseSensitive);
}

bool KxQArgConfigProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
  if (!KXQ_ASSERT(sourceModel() != NULL, UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  if (myIsHideAll)
    return false;
  if (myCategoryNames.isEmpty())
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
  if (!KXQ_ASSERT(sourceIndex.isValid() == true, UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  if (!sourceParent.isValid())
    return isCategoryShown(sourceIndex);
  if (!sourceParent.parent().isValid())
    return !myIsHideEmptySections || sourceModel()->rowCount(sourceIndex) > 0;
  return true;
}
