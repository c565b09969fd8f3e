#include "KxQTaskModel/KxQRouteData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQRouteData";
typedef std::lock_guard<KxQDataSubject> Guard;
const char *const GOAL_TEXT = "(goalTask != NULL) && (goalTask->goalData() != NULL)";
} // namespace

KxQRouteData::KxQRouteData(const QString &name, QObject *owner, QObject *parent,
                           const char *objectName)
    : KxQMacroTaskData(name, QString(QLatin1String("")), owner, parent, objectName, false)
{
  setObjectName(QStringLiteral("Route Data"));
}

KxQTaskData *KxQRouteData::clone()
{
  return fillClone(new KxQRouteData(taskName(), owner()));
}

void KxQRouteData::execute(int robotId, bool repeat, const QString &)
{
  const bool hasCommander =
      repeat ? KxQHooks::sendCommand(robotId, KxQHooks::PATROL_ROUTE, {taskName()})
             : KxQHooks::sendCommand(robotId, KxQHooks::PATROL_ROUTE_WITH_COUNT, {taskName(), 1});
  KXQ_ASSERT_TEXT(hasCommander, "cmdr != NULL", UNIT);
}

void KxQRouteData::patrolFromGoal(int robotId, const QString &goalName, int goalIndex, bool repeat)
{
  const bool hasCommander =
      KxQHooks::sendCommand(robotId, KxQHooks::PATROL_ROUTE_FROM_INDEX,
                            {taskName(), goalName, goalIndex, repeat ? -1 : 1});
  KXQ_ASSERT_TEXT(hasCommander, "cmdr != NULL", UNIT);
}

bool KxQRouteData::connectInitialized(QObject *receiver, const char *initializedSlot,
                                      const char *destroyedSlot)
{
  return KxQDataSubject::connectInitialized(receiver, initializedSlot, destroyedSlot);
}

bool KxQRouteData::isInitialized()
{
  return KxQDataSubject::isInitialized();
}

int KxQRouteData::goalCount()
{
  if (!KXQ_ASSERT_TEXT(taskListCount() > 0, "taskListCount() > 0", UNIT))
    return 0;
  KxQTaskListData *list = taskList(0);
  Guard guard(*this);
  int count = 0;
  for (int i = 0; list != nullptr && i < list->taskCount(); ++i)
    if (KxQTaskData *task = list->taskAt(i))
      count += task->isGoalTask() ? 1 : 0;
  return count;
}

QList<KxQCoordDataSubject *> KxQRouteData::goals()
{
  QList<KxQCoordDataSubject *> result;
  if (!KXQ_ASSERT_TEXT(taskListCount() > 0, "taskListCount() > 0", UNIT))
    return result;
  KxQTaskListData *list = taskList(0);
  Guard guard(*this);
  for (int i = 0; list != nullptr && i < list->taskCount(); ++i)
  {
    KxQTaskData *task = list->taskAt(i);
    if (task == nullptr || !task->isGoalTask())
      continue;
    auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
    if (!KXQ_ASSERT_TEXT((goalTask != nullptr) && (goalTask->goal() != nullptr), GOAL_TEXT, UNIT))
      continue;
    result.append(goalTask->goal());
  }
  return result;
}

KxQGoalData *KxQRouteData::findGoal(const QString &goalName)
{
  for (KxQCoordDataSubject *goal : goals())
    if (goal->tag() == goalName)
      return qobject_cast<KxQGoalData *>(goal);
  return nullptr;
}

bool KxQRouteData::isRouteGoalList()
{
  return true;
}
