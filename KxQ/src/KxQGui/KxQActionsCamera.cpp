#include "KxQGui/KxQActionsCamera.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QtDebug>

KxQActionsCamera::KxQActionsCamera(int robotId, QObject *parent, bool isFollowingCurrentRobot)
    : KxQActionSet(parent), myRobotId(KxQ::NULL_ROBOT_ID)
{
  setRobotId(robotId);
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQActionsCamera::~KxQActionsCamera() = default;

int KxQActionsCamera::robotId() const
{
  return myRobotId;
}

KxQAction *KxQActionsCamera::getResetCameraAction(const QString &cameraName)
{
  auto it = myResetActions.find(cameraName);
  if (it != myResetActions.end())
    return it->second;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  QString display = cameras != nullptr ? cameras->getCameraDisplayName(cameraName) : QString();
  if (display.isEmpty())
    display = cameraName;
  KxQAction *action = createStringAction(
      cameraName, QStringLiteral("camera_reset.png"), QStringLiteral("camera/"),
      tr("&Reset %1").arg(display), tr("Reset %1").arg(display),
      SLOT(handleResetCamera(const QString &)), QStringLiteral("/Reset"), QString());
  action->setWhatsThis(tr("<p>Click this button to reset %1 to its default position (pan = 0, "
                          "tilt = 0, zoom = 0). </p>")
                           .arg(display.toHtmlEscaped()));
  myResetActions[cameraName] = action;
  return action;
}

bool KxQActionsCamera::isResetCameraEnabled(const QString &cameraName)
{
  return isCameraCommandAvailable(KxQRobotCommands::RESET_CAMERA, cameraName);
}

bool KxQActionsCamera::isCameraCommandAvailable(int commandId, const QString &cameraName)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCameraCommandAvailable(commandId, cameraName);
}

void KxQActionsCamera::sendCameraCommand(int commandId, const QString &cameraName)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
  {
    qDebug("KxQActionsRobot::sendSimpleCommand(%i) no commander for robot ID = %i", commandId,
           myRobotId);
    return;
  }
  commander->sendCameraCommand(commandId, cameraName);
}

void KxQActionsCamera::handleResetCamera(const QString &cameraName)
{
  sendCameraCommand(KxQRobotCommands::RESET_CAMERA, cameraName);
}

void KxQActionsCamera::updateActionsEnabled() {}

void KxQActionsCamera::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (cameras == nullptr)
    return;
  for (const QString &name : cameras->getCameraNames())
  {
    auto it = myResetActions.find(name);
    if (it != myResetActions.end())
      it->second->setEnabled(isResetCameraEnabled(name));
  }
}
