#include "KxQTaskModel/KxQTaskUpdateIdsVisitor.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskData.h"

KxQTaskUpdateIdsVisitor::KxQTaskUpdateIdsVisitor(int robotId)
    : myIsChanged(false), myMapData(nullptr), myRobotId(robotId)
{
}

KxQTaskUpdateIdsVisitor::KxQTaskUpdateIdsVisitor(QObject *mapData)
    : myIsChanged(false), myMapData(mapData), myRobotId(-1)
{
}

bool KxQTaskUpdateIdsVisitor::isModelChanged()
{
  return myIsChanged;
}

bool KxQTaskUpdateIdsVisitor::visitTask(const QModelIndex &index)
{
  KxQTaskData *task = taskForIndex(index);
  if (!KXQ_ASSERT(task != NULL, "KxQTaskModel/KxQTaskUpdateIdsVisitor"))
    return false;
  if (myRobotId == -1)
    task->setOwner(myMapData);
  else
    task->setRobotId(myRobotId);
  return true;
}
