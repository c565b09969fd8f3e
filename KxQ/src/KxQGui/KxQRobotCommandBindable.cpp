#include "KxQGui/KxQRobotCommandBindable.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommander.h"

KxQRobotCommandBindable::KxQRobotCommandBindable()
    : myBoundRobotId(KxQ::NULL_ROBOT_ID), myBoundCommandId(-1), myIsUserEnabled(true),
      myIsCommandEnabled(true)
{
}

KxQRobotCommandBindable::~KxQRobotCommandBindable() = default;

void KxQRobotCommandBindable::bind(QObject *self, int robotId, int commandId, bool isUnique,
                                   bool isKeptWithoutCommander)
{
  // The commander bound before is remembered, so the old connection goes even
  // when its robot's toolkit has left the environment already.
  if (myBoundRobotId != KxQ::NULL_ROBOT_ID && myBoundCommander != nullptr)
    QObject::disconnect(myBoundCommander, SIGNAL(commandEnabledChanged(int, int, bool)), self,
                        SLOT(handleCommandEnabledChanged(int, int, bool)));
  myBoundCommander = nullptr;
  myBoundRobotId = robotId;
  myBoundCommandId = commandId;
  KxQRobotCommander *commander =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (commander != nullptr)
  {
    myBoundCommander = commander;
    QObject::connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), self,
                     SLOT(handleCommandEnabledChanged(int, int, bool)),
                     isUnique ? Qt::UniqueConnection : Qt::AutoConnection);
  }
  else if (isKeptWithoutCommander)
  {
    return;
  }
  takeCommandEnabled(robotId, commandId,
                     commander != nullptr && commander->isCommandEnabled(commandId));
}

void KxQRobotCommandBindable::setUserEnabled(bool isEnabled)
{
  myIsUserEnabled = isEnabled;
  applyEnabled();
}

void KxQRobotCommandBindable::takeCommandEnabled(int robotId, int commandId, bool isCommandEnabled)
{
  if (robotId != myBoundRobotId || commandId != myBoundCommandId)
    return;
  myIsCommandEnabled = isCommandEnabled;
  applyEnabled();
}
