#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

namespace
{
const char *UNIT = "KxQTaskModel/KxQTaskModelAbstractVisitor";
} // namespace

KxQTaskModelAbstractVisitor::KxQTaskModelAbstractVisitor()
    : myIsLoopFound(false), myIsSuppressRefresh(false)
{
}

KxQTaskModelAbstractVisitor::~KxQTaskModelAbstractVisitor() = default;

bool KxQTaskModelAbstractVisitor::isLoopFound()
{
  return myIsLoopFound;
}

KxQTaskData *KxQTaskModelAbstractVisitor::walkedTask(const QModelIndex &index)
{
  KxQTaskData *task = taskForIndex(index);
  if (auto *ref = qobject_cast<KxQMacroRefTaskData *>(task))
    return ref->macroTask();
  return task;
}

bool KxQTaskModelAbstractVisitor::enterTask(const QModelIndex &index)
{
  KxQTaskData *taskData = taskForIndex(index);
  if (!KXQ_ASSERT_TEXT(taskData != nullptr, "taskData != NULL", UNIT))
    return false;
  taskData = walkedTask(index);
  for (const QPointer<KxQTaskData> &visited : myVisitedPtrList)
  {
    if (visited.data() == taskData)
    {
      myIsLoopFound = true;
      return false;
    }
  }
  myVisitedPtrList.append(QPointer<KxQTaskData>(taskData));
  return true;
}

void KxQTaskModelAbstractVisitor::leaveTask(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(!myVisitedPtrList.isEmpty(), "!myVisitedPtrList.isEmpty()", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(taskForIndex(index) != nullptr, "taskData != NULL", UNIT))
    return;
  KxQTaskData *taskData = walkedTask(index);
  if (!KXQ_ASSERT_TEXT(myVisitedPtrList.last().data() == taskData,
                       "myVisitedPtrList.last() == taskData", UNIT))
    return;
  myVisitedPtrList.removeLast();
}

void KxQTaskModelAbstractVisitor::setSuppressRefresh(bool suppress)
{
  myIsSuppressRefresh = suppress;
}

bool KxQTaskModelAbstractVisitor::isSuppressRefresh()
{
  return myIsSuppressRefresh;
}

KxQTaskData *KxQTaskModelAbstractVisitor::taskForIndex(const QModelIndex &index)
{
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return nullptr;
  return static_cast<KxQTaskData *>(
      index.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
}

bool KxQTaskModelAbstractVisitor::entersRows(const QModelIndex &index)
{
  Q_UNUSED(index);
  return true;
}
