#include "KxQTaskView/KxQTaskTreeViewRowVisibilityProxyFilter.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskTreeViewRowVisibilityProxyFilter";

bool isSecondLevel(const QModelIndex &index)
{
  return index.parent().isValid() && !index.parent().parent().isValid();
}
} // namespace

KxQTaskTreeViewRowVisibilityProxyFilter::KxQTaskTreeViewRowVisibilityProxyFilter(
    QObject *parent, const QString &text, int depth)
    : QSortFilterProxyModel(parent), myText(text), myDepth(depth)
{
}

void KxQTaskTreeViewRowVisibilityProxyFilter::setRowFilter(const QString &text, int depth)
{
  myText = text;
  myDepth = depth;
  invalidateFilter();
}

bool KxQTaskTreeViewRowVisibilityProxyFilter::filterAcceptsRow(
    int sourceRow, const QModelIndex &sourceParent) const
{
  if (myText.isEmpty() || !sourceParent.isValid() || sourceModel() == nullptr)
    return true;
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  if (index.data(KxQTaskModelInterface::TASK_DEPTH_ROLE).toInt() != myDepth + 1)
    return true;
  return index.data(Qt::DisplayRole).toString() == myText;
}

bool KxQTaskTreeViewRowVisibilityProxyFilter::lessThan(const QModelIndex &left,
                                                       const QModelIndex &right) const
{
  if (!KXQ_ASSERT_TEXT(left.isValid(), "left.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(right.isValid(), "right.isValid() == true", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  if (isSecondLevel(left) && isSecondLevel(right))
    return !QSortFilterProxyModel::lessThan(left, right);
  return right.row() < left.row();
}
