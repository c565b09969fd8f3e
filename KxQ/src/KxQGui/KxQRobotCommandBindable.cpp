#include "KxQGui/KxQRobotCommandBindable.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommander.h"

KxQRobotCommandBindable::KxQRobotCommandBindable()
  : myBoundRobotId(KxQ::NULL_ROBOT_ID), myBoundCommandId(-1), myIsUserEnabled(true),
    myIsCommandEnabled(true)
{
}

KxQRobotCommandBindable::~KxQRobotCommandBindable() = default;

KxQRobotCommander* KxQRobotCommandBindable::rebind(QObject* self, int robotId, int commandId,
                                                   bool isUnique)
{
  // The commander bound before is remembered, so the old connection goes even
  // when its robot's toolkit has left the environment already.
  if (myBoundRobotId != KxQ::NULL_ROBOT_ID && myBoundCommander != nullptr)
    QObject::disconnect(myBoundCommander, SIGNAL(commandEnabledChanged(int, int, bool)), self,
                        SLOT(handleCommandEnabledChanged(int, int, bool)));
  myBoundCommander = nullptr;
  myBoundRobotId = robotId;
  myBoundCommandId = commandId;
  if (robotId == KxQ::NULL_ROBOT_ID)
    return nullptr;
  KxQRobotCommander* commander = KxQRobotCommander::getIt(robotId);
  if (commander == nullptr)
    return nullptr;
  myBoundCommander = commander;
  QObject::connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), self,
                   SLOT(handleCommandEnabledChanged(int, int, bool)),
                   isUnique ? Qt::UniqueConnection : Qt::AutoConnection);
  return commander;
}

bool KxQRobotCommandBindable::isBoundTo(int robotId, int commandId) const
{
  return robotId == myBoundRobotId && commandId == myBoundCommandId;
}
