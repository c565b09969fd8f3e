#ifndef KXQROBOTKEYLATERALRATIODRIVEHANDLER_H
#define KXQROBOTKEYLATERALRATIODRIVEHANDLER_H

#include "KxQGui/KxQRobotKeyRatioDriveHandler.h"

/// The ratio handler of a robot that moves sideways: A and D move it left
/// and right.
class KxQRobotKeyLateralRatioDriveHandler : public KxQRobotKeyRatioDriveHandler
{
  Q_OBJECT

public:
  KxQRobotKeyLateralRatioDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~KxQRobotKeyLateralRatioDriveHandler() override;

  bool isDriveAvailable() override;

protected:
  bool isLateral() const override;
};

#endif // KXQROBOTKEYLATERALRATIODRIVEHANDLER_H
