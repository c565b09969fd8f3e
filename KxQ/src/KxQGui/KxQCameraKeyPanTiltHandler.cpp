#include "KxQGui/KxQCameraKeyPanTiltHandler.h"

#include "KxQCore/KxQHasRobotId.h"
#include "KxQRobot/KxQHasCameraName.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QtDebug>

KxQCameraKeyPanTiltHandler::KxQCameraKeyPanTiltHandler(int upKey, int upState, int downKey,
                                                       int downState, int rightKey, int rightState,
                                                       int leftKey, int leftState, int stateMask)
    : QObject(nullptr), myUpKey(upKey), myUpState(upState), myDownKey(downKey),
      myDownState(downState), myRightKey(rightKey), myRightState(rightState), myLeftKey(leftKey),
      myLeftState(leftState), myStateMask(stateMask)
{
}

KxQCameraKeyPanTiltHandler::~KxQCameraKeyPanTiltHandler() = default;

void KxQCameraKeyPanTiltHandler::handleKeyPressed(const QString &, int state, int key)
{
  KxQHasRobotId *robot = dynamic_cast<KxQHasRobotId *>(sender());
  KxQHasCameraName *camera = dynamic_cast<KxQHasCameraName *>(sender());
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("KxQCameraKeyPanTiltHandler installed on non-robot camera widget");
    return;
  }
  const int masked = state & myStateMask;
  double pan = 0;
  double tilt = 0;
  if (key == myUpKey && masked == myUpState)
    tilt = 1;
  else if (key == myDownKey && masked == myDownState)
    tilt = -1;
  else if (key == myLeftKey && masked == myLeftState)
    pan = -1;
  else if (key == myRightKey && masked == myRightState)
    pan = 1;
  else
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robot->robotId());
  if (commander == nullptr)
    return;
  commander->sendCameraCommand(KxQRobotCommands::DRIVE_CAMERA, camera->cameraName(), pan, tilt, 0);
}
