#include "KxQGui/KxQCameraKeyResetHandler.h"

#include "KxQCore/KxQHasRobotId.h"
#include "KxQRobot/KxQHasCameraName.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QtDebug>

KxQCameraKeyResetHandler::KxQCameraKeyResetHandler(int key, int state, int stateMask)
    : QObject(nullptr), myKey(key), myState(state), myStateMask(stateMask)
{
}

KxQCameraKeyResetHandler::~KxQCameraKeyResetHandler() = default;

void KxQCameraKeyResetHandler::handleKeyPressed(const QString &, int state, int key)
{
  KxQHasRobotId *robot = dynamic_cast<KxQHasRobotId *>(sender());
  KxQHasCameraName *camera = dynamic_cast<KxQHasCameraName *>(sender());
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("KxQCameraKeyResetHandler installed on non-robot camera widget");
    return;
  }
  if (key != myKey || (state & myStateMask) != myState)
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robot->robotId());
  if (commander == nullptr)
    return;
  commander->sendCameraCommand(KxQRobotCommands::RESET_CAMERA, camera->cameraName());
}
