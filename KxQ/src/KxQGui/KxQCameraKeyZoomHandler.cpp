#include "KxQGui/KxQCameraKeyZoomHandler.h"

#include "KxQCore/KxQHasRobotId.h"
#include "KxQRobot/KxQHasCameraName.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QtDebug>

KxQCameraKeyZoomHandler::KxQCameraKeyZoomHandler(int inKey, int inState, int outKey, int outState,
                                                 int stateMask)
    : QObject(nullptr), myInKey(inKey), myInState(inState), myOutKey(outKey), myOutState(outState),
      myStateMask(stateMask)
{
}

KxQCameraKeyZoomHandler::~KxQCameraKeyZoomHandler() = default;

void KxQCameraKeyZoomHandler::handleKeyPressed(const QString &, int state, int key)
{
  KxQHasRobotId *robot = dynamic_cast<KxQHasRobotId *>(sender());
  KxQHasCameraName *camera = dynamic_cast<KxQHasCameraName *>(sender());
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("KxQCameraKeyZoomHandler installed on non-robot camera widget");
    return;
  }
  const int masked = state & myStateMask;
  double zoom = 0;
  if (key == myInKey && masked == myInState)
    zoom = 2;
  else if (key == myOutKey && masked == myOutState)
    zoom = -2;
  else
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robot->robotId());
  if (commander == nullptr)
    return;
  commander->sendCameraCommand(KxQRobotCommands::DRIVE_CAMERA, camera->cameraName(), 0, 0, zoom);
}
