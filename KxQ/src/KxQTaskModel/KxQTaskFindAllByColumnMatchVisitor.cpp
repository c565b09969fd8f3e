#include "KxQTaskModel/KxQTaskFindAllByColumnMatchVisitor.h"

#include "KxQCore/KxQGlobal.h"

#include <QAbstractItemModel>

namespace
{
const char *UNIT = "KxQTaskModel/KxQTaskFindAllByColumnMatchVisitor";
} // namespace

KxQTaskFindAllByColumnMatchVisitor::KxQTaskFindAllByColumnMatchVisitor(const QString &matchText,
                                                                       int column)
    : myMatchText(matchText), myColumn(column)
{
}

bool KxQTaskFindAllByColumnMatchVisitor::isModelChanged()
{
  return false;
}

bool KxQTaskFindAllByColumnMatchVisitor::visitTask(const QModelIndex &index)
{
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return false;
  const QModelIndex searchIndex = index.model()->index(index.row(), myColumn, index.parent());
  if (!KXQ_ASSERT(searchIndex.isValid(), UNIT))
    return false;
  if (searchIndex.data(Qt::DisplayRole).toString() == myMatchText)
    myMatches.append(index);
  return true;
}

QModelIndexList KxQTaskFindAllByColumnMatchVisitor::getMatches() const
{
  return myMatches;
}
