#include "KxQGui/KxQRobotKeyDriveHandler.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQSystemEventFunctorImpl.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QEvent>
#include <QTimer>
#include <QtDebug>

#include <cstdlib>

namespace
{
const char *UNIT = "KxQGui/KxQRobotKeyDriveHandler";
const int KEY_DRIVE_DEFAULT_KEYS[KxQRobotKeyDriveHandler::DIRECTION_COUNT] = {
    Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, -1, -1};
} // namespace

KxQRobotKeyDriveHandler::KxQRobotKeyDriveHandler(int robotId, bool isFollowingCurrentRobot)
    : myRobotId(KxQ::NULL_ROBOT_ID), myModifierMask(int(Qt::KeyboardModifierMask)),
      myReleaseTimer(new QTimer(this))
{
  for (int d = 0; d < DIRECTION_COUNT; ++d)
  {
    myKeys[d] = KEY_DRIVE_DEFAULT_KEYS[d];
    myKeyModifiers[d] = 0;
    myAreKeysPressed[d] = false;
    myReleaseDue[d] = -1;
  }
  myClock.start();
  myReleaseTimer->setObjectName(QStringLiteral("KeyDriveReleaseTimer"));
  myReleaseTimer->setSingleShot(true);
  connect(myReleaseTimer, &QTimer::timeout, this, &KxQRobotKeyDriveHandler::handleReleaseTimeout);
  takeRobotId(robotId);
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQRobotKeyDriveHandler::~KxQRobotKeyDriveHandler() = default;

int KxQRobotKeyDriveHandler::robotId() const
{
  return myRobotId;
}

void KxQRobotKeyDriveHandler::takeRobotId(int robotId)
{
  if (!myCommander.isNull())
    disconnect(myCommander.data(), SIGNAL(robotCommandSent(int)), this,
               SLOT(handleRobotCommandSent(int)));
  myRobotId = robotId;
  myCommander = robotId != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (!myCommander.isNull())
    connect(myCommander.data(), SIGNAL(robotCommandSent(int)), this,
            SLOT(handleRobotCommandSent(int)));
}

void KxQRobotKeyDriveHandler::setRobotId(int robotId)
{
  takeRobotId(robotId);
}

KxQRobotCommander *KxQRobotKeyDriveHandler::commander() const
{
  // The toolkit may have been replaced since the id was taken.
  if (myCommander.isNull() && myRobotId != KxQ::NULL_ROBOT_ID)
    return KxQRobotCommander::getIt(myRobotId);
  return myCommander.data();
}

KxQRobotCommanderUserPrefs *KxQRobotKeyDriveHandler::prefs() const
{
  KxQRobotCommander *c = commander();
  return c != nullptr ? c->userPrefs(true) : nullptr;
}

bool KxQRobotKeyDriveHandler::isOffered(int commandId) const
{
  KxQRobotCommander *c = commander();
  return c != nullptr && c->isCommandAvailable(commandId);
}

bool KxQRobotKeyDriveHandler::hasLateralTrans() const
{
  KxQRobotToolkit *toolkit =
      myRobotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  KxQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  return data != nullptr && data->hasLateralTrans();
}

void KxQRobotKeyDriveHandler::setLastDriveTime()
{
  myLastDriveTime = QTime::currentTime();
}

bool KxQRobotKeyDriveHandler::isKeyPressed(int direction) const
{
  return direction >= 0 && direction < DIRECTION_COUNT && myAreKeysPressed[direction];
}

bool KxQRobotKeyDriveHandler::isKeyHeld(int key) const
{
  for (int d = 0; d < DIRECTION_COUNT; ++d)
    if (myKeys[d] != -1 && myKeys[d] == key && myAreKeysPressed[d])
      return true;
  return false;
}

void KxQRobotKeyDriveHandler::cancelKeyDrive()
{
  if (isDriveAvailable() && isAnyKeyPressed(true))
  {
    setLastDriveTime();
    stopRobot();
  }
}

void KxQRobotKeyDriveHandler::setKey(int direction, int key, int modifiers)
{
  if (direction < 0 || direction >= DIRECTION_COUNT)
    return;
  myKeys[direction] = key;
  myKeyModifiers[direction] = modifiers;
}

int KxQRobotKeyDriveHandler::key(int direction)
{
  return direction >= 0 && direction < DIRECTION_COUNT ? myKeys[direction] : -1;
}

int KxQRobotKeyDriveHandler::keyModifiers(int direction)
{
  return direction >= 0 && direction < DIRECTION_COUNT ? myKeyModifiers[direction] : -1;
}

void KxQRobotKeyDriveHandler::setModifierMask(int mask)
{
  myModifierMask = mask;
}

int KxQRobotKeyDriveHandler::modifierMask()
{
  return myModifierMask;
}

void KxQRobotKeyDriveHandler::invokeKeyPressed(QObject *src, QString text, int state, int key)
{
  doKeyPressed(src, text, state, key);
}

void KxQRobotKeyDriveHandler::invokeKeyReleased(QObject *src, QString text, int state, int key)
{
  doKeyReleased(src, text, state, key);
}

void KxQRobotKeyDriveHandler::invokeFocusChanged(bool hasFocus)
{
  handleFocusChanged(hasFocus);
}

bool KxQRobotKeyDriveHandler::isDriveAvailable()
{
  return commander() != nullptr && isOffered(KxQRobotCommands::DRIVE) &&
         !isOffered(KxQRobotCommands::RATIO_DRIVE);
}

void KxQRobotKeyDriveHandler::handleRobotCommandSent(int command)
{
  if (command == KxQRobotCommands::DRIVE)
    return;
  // Another command has just gone to the robot: the held keys no longer
  // drive it, and no stop is due.
  isAnyKeyPressed(true);
}

void KxQRobotKeyDriveHandler::handleKeyPressed(const QString &text, int state, int key)
{
  doKeyPressed(sender(), text, state, key);
}

void KxQRobotKeyDriveHandler::handleKeyReleased(const QString &text, int state, int key)
{
  doKeyReleased(sender(), text, state, key);
}

void KxQRobotKeyDriveHandler::handleFocusChanged(bool hasFocus)
{
  if (hasFocus)
    return;
  if (isDriveAvailable() && isAnyKeyPressed(true))
  {
    setLastDriveTime();
    stopRobot();
  }
}

void KxQRobotKeyDriveHandler::doKeyPressed(const QObject *src, const QString &text, int state,
                                           int key)
{
  if (!isDriveAvailable() || !isKeyEventAccepted(QEvent::KeyPress, src, text, state, key))
    return;
  const int d = findDirection(key, state, false);
  if (d < 0)
  {
    // A direction key with the wrong modifiers lets go of that direction.
    const int e = findDirection(key, state, true);
    if (e >= 0)
      doKeyReleased(src, text, myKeyModifiers[e], key);
    return;
  }
  // A press that follows a release of the key at once is the key held.
  if (!myIsRepeating)
    myReleaseDue[d] = -1;
  if (!myAreKeysPressed[d])
  {
    myAreKeysPressed[d] = true;
    emit directionKeyPressed(d);
  }
  setLastDriveTime();
  driveRobot();
}

void KxQRobotKeyDriveHandler::doKeyReleased(const QObject *src, const QString &text, int state,
                                            int key)
{
  if (!isDriveAvailable() || !isKeyEventAccepted(QEvent::KeyRelease, src, text, state, key))
    return;
  const int d = findDirection(key, state, true);
  if (d < 0)
    return;
  if (!myAreKeysPressed[d])
  {
    qDebug("KxQRobotKeyDriveHandler::doKeyReleased() not myAreKeysPressed (%i)", d);
    return;
  }
  if (myReleaseDue[d] >= 0)
    return;
  myReleaseDue[d] = myClock.elapsed() + RELEASE_WINDOW;
  if (!myReleaseTimer->isActive())
    myReleaseTimer->start(RELEASE_WINDOW);
}

void KxQRobotKeyDriveHandler::doKeyHeld(const QObject *src, const QString &text, int state, int key)
{
  const int d = isDriveAvailable() ? findDirection(key, state, false) : -1;
  if (d < 0 || !myAreKeysPressed[d])
  {
    doKeyPressed(src, text, state, key);
    return;
  }
  myReleaseDue[d] = -1;
}

void KxQRobotKeyDriveHandler::doKeyRepeated(const QObject *src, const QString &text, int state,
                                            int key)
{
  // Only the window system's press tells a held key from a released one.
  myIsRepeating = true;
  doKeyPressed(src, text, state, key);
  myIsRepeating = false;
}

bool KxQRobotKeyDriveHandler::isReleasePending() const
{
  for (qint64 due : myReleaseDue)
    if (due >= 0)
      return true;
  return false;
}

void KxQRobotKeyDriveHandler::clearPendingReleases()
{
  for (qint64 &due : myReleaseDue)
    due = -1;
  myReleaseTimer->stop();
}

void KxQRobotKeyDriveHandler::handleReleaseTimeout()
{
  const qint64 now = myClock.elapsed();
  qint64 next = -1;
  for (int d = 0; d < DIRECTION_COUNT; ++d)
  {
    if (myReleaseDue[d] < 0)
      continue;
    if (myReleaseDue[d] <= now)
    {
      myReleaseDue[d] = -1;
      if (isDriveAvailable())
        releaseDirection(d);
    }
    else if (next < 0 || myReleaseDue[d] < next)
      next = myReleaseDue[d];
  }
  if (next >= 0)
    myReleaseTimer->start(int(next - now));
}

void KxQRobotKeyDriveHandler::releaseDirection(int d)
{
  if (d < 0 || d >= DIRECTION_COUNT || !myAreKeysPressed[d])
    return;
  qDebug("KxQRobotKeyDriveHandler::doKeyReleased() resetting key pressed d = %i", d);
  myAreKeysPressed[d] = false;
  emit directionKeyReleased(d);
  setLastDriveTime();
  if (isAnyKeyPressed(false))
  {
    qDebug("KxQRobotKeyDriveHandler::doKeyReleased() isAnyKeyPressed driveRobot");
    driveRobot();
  }
  else
  {
    qDebug("KxQRobotKeyDriveHandler::doKeyReleased() stopRobot");
    stopRobot();
  }
}

bool KxQRobotKeyDriveHandler::isAnyKeyPressed(bool isReset)
{
  if (isReset)
    clearPendingReleases();
  bool isAny = false;
  for (int d = 0; d < DIRECTION_COUNT; ++d)
  {
    if (!myAreKeysPressed[d])
      continue;
    isAny = true;
    if (isReset)
    {
      myAreKeysPressed[d] = false;
      emit directionKeyReleased(d);
    }
  }
  return isAny;
}

int KxQRobotKeyDriveHandler::findDirection(int key, int state, bool isIgnoringModifiers)
{
  for (int d = 0; d < DIRECTION_COUNT; ++d)
  {
    if (myKeys[d] == -1 || myKeys[d] != key)
      continue;
    if (isIgnoringModifiers || (state & myModifierMask) == myKeyModifiers[d])
      return d;
  }
  return -1;
}

void KxQRobotKeyDriveHandler::driveRobot()
{
  KxQRobotCommander *c = commander();
  if (c == nullptr)
    return;
  KxQRobotCommanderUserPrefs *p = prefs();
  const int forward = p != nullptr ? p->forwardKeyVelocity() : 500;
  const int reverse = p != nullptr ? p->reverseKeyVelocity() : 200;
  const int turn = p != nullptr ? p->turnKeyVelocity() : 50;
  int translation = 0;
  int rotation = 0;
  if (myAreKeysPressed[0])
    translation += forward;
  if (myAreKeysPressed[1])
    translation -= reverse;
  if (myAreKeysPressed[2])
    rotation -= turn;
  if (myAreKeysPressed[3])
    rotation += turn;
  c->sendCommand(KxQRobotCommands::DRIVE, rotation, translation);
}

void KxQRobotKeyDriveHandler::stopRobot()
{
  KxQRobotCommander *c = commander();
  if (!KXQ_ASSERT_TEXT(c != nullptr, "commander != NULL", UNIT))
    return;
  c->sendCommand(KxQRobotCommands::DRIVE, 0, 0);
}

bool KxQRobotKeyDriveHandler::isKeyEventAccepted(int eventType, const QObject *src, const QString &,
                                                 int, int)
{
  auto *source = dynamic_cast<KxQSystemEventFunctorImpl *>(const_cast<QObject *>(src));
  if (source == nullptr || !source->isAutoRepeat())
    return true;
  if (eventType == QEvent::KeyPress)
  {
    KxQRobotCommanderUserPrefs *p = prefs();
    if (p == nullptr)
      return false;
    const int interval = p->keyDriveSendInterval();
    if (interval < 1)
      return false;
    const int elapsed = myLastDriveTime.isValid()
                            ? std::abs(myLastDriveTime.msecsTo(QTime::currentTime()))
                            : interval;
    return elapsed >= interval;
  }
  if (eventType == QEvent::KeyRelease)
    return false;
  return true;
}
