#include "KxQGui/KxQRobotKeyLateralRatioDriveHandler.h"

#include "KxQRobot/KxQRobotCommands.h"

KxQRobotKeyLateralRatioDriveHandler::KxQRobotKeyLateralRatioDriveHandler(
    int robotId, bool isFollowingCurrentRobot)
    : KxQRobotKeyRatioDriveHandler(robotId, isFollowingCurrentRobot)
{
  myKeys[4] = Qt::Key_D;
  myKeys[5] = Qt::Key_A;
}

KxQRobotKeyLateralRatioDriveHandler::~KxQRobotKeyLateralRatioDriveHandler() = default;

bool KxQRobotKeyLateralRatioDriveHandler::isDriveAvailable()
{
  return commander() != nullptr && isOffered(KxQRobotCommands::RATIO_DRIVE) && hasLateralTrans();
}

bool KxQRobotKeyLateralRatioDriveHandler::isLateral() const
{
  return true;
}
