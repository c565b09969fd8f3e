#include "KxQArgModel/KxQArgTreeProxyModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgModel/KxQArgTreeProxyModel";
}

KxQArgTreeProxyModel::KxQArgTreeProxyModel(KxQHasSortFilterUserPrefs *prefs,
                                           const QStringList &rowLevelNames, QObject *parent)
    : KxQSortFilterProxyModel(prefs, rowLevelNames, parent), myFilterLevel(-1)
{
}

KxQArgTreeProxyModel::KxQArgTreeProxyModel(KxQHasSortFilterUserPrefs *prefs, QObject *parent)
    : KxQSortFilterProxyModel(prefs, QStringList() << tr("Parameters"), parent), myFilterLevel(-1)
{
}

void KxQArgTreeProxyModel::setSourceModel(QAbstractItemModel *model)
{
  KxQSortFilterProxyModel::setSourceModel(model);
}

void KxQArgTreeProxyModel::setFilterLevel(int order)
{
  if (order == myFilterLevel)
    return;
  myFilterLevel = order;
  invalidateFilter();
  emit filterChanged();
}

bool KxQArgTreeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
  if (!KXQ_ASSERT(sourceModel() != NULL, UNIT))
    return KxQSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
  if (!KXQ_ASSERT(sourceIndex.isValid() == true, UNIT))
    return KxQSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  if (myFilterLevel != -1 &&
      sourceIndex.data(KxQArgModel::EDITOR_KIND_ROLE).toInt() == KxQArgModel::EDITOR_SEPARATOR)
    return false;
  const QVariant visible = sourceIndex.data(KxQArgModel::VISIBLE_ROLE);
  if (visible.isValid() && !visible.toBool())
    return false;
  return KxQSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool KxQArgTreeProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
  if (!KXQ_ASSERT(left.isValid() == true, UNIT) || !KXQ_ASSERT(right.isValid() == true, UNIT) ||
      !KXQ_ASSERT(left.column() == right.column(), UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  if (left.parent().isValid() && right.parent().isValid())
    return false;
  return QSortFilterProxyModel::lessThan(left, right);
}
