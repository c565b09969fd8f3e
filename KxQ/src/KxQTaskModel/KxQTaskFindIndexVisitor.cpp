#include "KxQTaskModel/KxQTaskFindIndexVisitor.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskData.h"

KxQTaskFindIndexVisitor::KxQTaskFindIndexVisitor(QObject *task) : mySearchTargetPtr(task) {}

bool KxQTaskFindIndexVisitor::isModelChanged()
{
  return false;
}

bool KxQTaskFindIndexVisitor::visitTask(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(mySearchTargetPtr != nullptr, "mySearchTargetPtr",
                       "KxQTaskModel/KxQTaskFindIndexVisitor"))
    return false;
  if (static_cast<QObject *>(taskForIndex(index)) == mySearchTargetPtr.data())
  {
    myFoundIndex = index;
    return false;
  }
  return true;
}

bool KxQTaskFindIndexVisitor::entersRows(const QModelIndex &index)
{
  KxQTaskData *task = taskForIndex(index);
  return task == nullptr || !task->holdsOnlyUnmadeRows();
}

QModelIndex KxQTaskFindIndexVisitor::foundIndex() const
{
  return myFoundIndex;
}
