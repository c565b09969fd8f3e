#include "KxQArgModel/KxQArgParamPriorityInRangeVisitor.h"

#include "KxQArgModel/KxQArgModel.h"

KxQArgParamPriorityInRangeVisitor::KxQArgParamPriorityInRangeVisitor(int minPriority,
                                                                     int maxPriority)
    : myMinPriority(minPriority), myMaxPriority(maxPriority)
{
}

bool KxQArgParamPriorityInRangeVisitor::isModelChanged()
{
  return false;
}

bool KxQArgParamPriorityInRangeVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT(index.isValid(), "KxQArgModel/KxQArgParamPriorityInRangeVisitor"))
    return false;
  const int type =
      index.sibling(index.row(), KxQArgModel::TYPE_COLUMN).data(Qt::DisplayRole).toInt();
  if (type == KxConfigArg::SEPARATOR || type == KxConfigArg::LIST)
    return true;
  const int priority = index.data(KxQArgModel::PRIORITY_ROLE).toInt();
  if (myMinPriority <= priority && priority <= myMaxPriority)
  {
    myIsFound = true;
    return false;
  }
  return true;
}

bool KxQArgParamPriorityInRangeVisitor::isFound()
{
  return myIsFound;
}
