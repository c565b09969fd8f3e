#include "KxQGui/KxQRobotKeyRatioDriveHandler.h"

#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QEvent>

KxQRobotKeyRatioDriveHandler::KxQRobotKeyRatioDriveHandler(int robotId,
                                                           bool isFollowingCurrentRobot)
    : KxQRobotKeyDriveHandler(robotId, isFollowingCurrentRobot)
{
  myThrottleKeys[0] = Qt::Key_F;
  myThrottleKeyModifiers[0] = int(Qt::ControlModifier);
  myThrottleKeys[1] = Qt::Key_B;
  myThrottleKeyModifiers[1] = int(Qt::ControlModifier);
}

KxQRobotKeyRatioDriveHandler::~KxQRobotKeyRatioDriveHandler() = default;

bool KxQRobotKeyRatioDriveHandler::isDriveAvailable()
{
  return commander() != nullptr && isOffered(KxQRobotCommands::RATIO_DRIVE) && !hasLateralTrans();
}

bool KxQRobotKeyRatioDriveHandler::isLateral() const
{
  return false;
}

void KxQRobotKeyRatioDriveHandler::setThrottleKey(int index, int key, int modifiers)
{
  if (index < 0 || index > 1)
    return;
  myThrottleKeys[index] = key;
  myThrottleKeyModifiers[index] = modifiers;
}

int KxQRobotKeyRatioDriveHandler::throttleKey(int index)
{
  return index >= 0 && index <= 1 ? myThrottleKeys[index] : -1;
}

int KxQRobotKeyRatioDriveHandler::throttleKeyModifiers(int index)
{
  return index >= 0 && index <= 1 ? myThrottleKeyModifiers[index] : -1;
}

void KxQRobotKeyRatioDriveHandler::handleRobotCommandSent(int command)
{
  if (command == KxQRobotCommands::RATIO_DRIVE)
    return;
  // Forgotten silently: the command just sent has taken over the robot.
  for (int d = 0; d < DIRECTION_COUNT; ++d)
    myAreKeysPressed[d] = false;
}

void KxQRobotKeyRatioDriveHandler::doKeyPressed(const QObject *src, const QString &text, int state,
                                                int key)
{
  if (!isDriveAvailable() || !isKeyEventAccepted(QEvent::KeyPress, src, text, state, key))
    return;
  for (int index = 0; index < 2; ++index)
  {
    if (key != myThrottleKeys[index] || state != myThrottleKeyModifiers[index])
      continue;
    KxQRobotCommanderUserPrefs *p = prefs();
    const int ratio = p != nullptr ? p->keyThrottleRatio() : 50;
    int next = index == 0 ? ratio + THROTTLE_STEP : ratio - THROTTLE_STEP;
    // The preferences take 0 to 100 only.
    if (next > KxQRobotCommanderUserPrefs::MAX_THROTTLE_RATIO)
      next = KxQRobotCommanderUserPrefs::MAX_THROTTLE_RATIO;
    if (next < KxQRobotCommanderUserPrefs::MIN_THROTTLE_RATIO)
      next = KxQRobotCommanderUserPrefs::MIN_THROTTLE_RATIO;
    if (p != nullptr)
      p->setKeyThrottleRatio(next);
    setLastDriveTime();
    driveRobot();
    return;
  }
  KxQRobotKeyDriveHandler::doKeyPressed(src, text, state, key);
}

void KxQRobotKeyRatioDriveHandler::driveRobot()
{
  KxQRobotCommander *c = commander();
  if (c == nullptr)
    return;
  KxQRobotCommanderUserPrefs *p = prefs();
  const int throttle = p != nullptr ? p->keyThrottleRatio() : 50;
  int translation = 0;
  int rotation = 0;
  int lateral = 0;
  if (myAreKeysPressed[0])
    translation += 100;
  if (myAreKeysPressed[1])
    translation -= 100;
  if (myAreKeysPressed[2])
    rotation -= 100;
  if (myAreKeysPressed[3])
    rotation += 100;
  if (myAreKeysPressed[4])
    lateral -= 100;
  if (myAreKeysPressed[5])
    lateral += 100;
  c->sendCommand(KxQRobotCommands::RATIO_DRIVE, double(translation), double(rotation),
                 double(throttle), isLateral() ? double(lateral) : 0.0);
}

void KxQRobotKeyRatioDriveHandler::stopRobot()
{
  KxQRobotCommander *c = commander();
  if (c == nullptr)
    return;
  c->sendCommand(KxQRobotCommands::RATIO_DRIVE, 0.0, 0.0, 0.0, 0.0);
}
