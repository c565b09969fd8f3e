#include "KxQGui/KxQRobotKeyDriveController.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQRobotKeyLateralRatioDriveHandler.h"
#include "KxQGui/KxQRobotKeyRatioDriveHandler.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QTimer>

#include <mutex>

namespace
{
const char *UNIT = "KxQGui/KxQRobotKeyDriveController";
} // namespace

KxQRobotKeyDriveController::KxQRobotKeyDriveController(int robotId, bool isCreatingHandlers,
                                                       bool isFollowingCurrentRobot)
    : KxQRobotKeyDriveHandler(KxQ::NULL_ROBOT_ID, isFollowingCurrentRobot),
      myCurrentHandler(nullptr), myMutex(false), myTimer(nullptr)
{
  if (isCreatingHandlers)
  {
    KxQRobotKeyDriveHandler *made[3] = {new KxQRobotKeyLateralRatioDriveHandler(robotId, false),
                                        new KxQRobotKeyRatioDriveHandler(robotId, false),
                                        new KxQRobotKeyDriveHandler(robotId, false)};
    for (KxQRobotKeyDriveHandler *handler : made)
      if (KXQ_ASSERT_TEXT(handler != nullptr, "handler != NULL", UNIT))
        myHandlers.append(handler);
  }
  if (!isFollowingCurrentRobot)
    setRobotId(robotId);
  myTimer = new QTimer(this);
  myTimer->setObjectName(QStringLiteral("KeyDriveAutoRepeatTimer"));
  myTimer->setInterval(AUTO_REPEAT_INTERVAL);
  myTimer->setSingleShot(false);
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleAutoRepeatTimeout()));
}

KxQRobotKeyDriveController::~KxQRobotKeyDriveController()
{
  clearAutoRepeat();
  qDeleteAll(myHandlers);
  myHandlers.clear();
}

void KxQRobotKeyDriveController::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myCurrentHandler != nullptr)
  {
    disconnect(myCurrentHandler, nullptr, this, nullptr);
    myCurrentHandler = nullptr;
  }
  takeRobotId(robotId);
  for (KxQRobotKeyDriveHandler *handler : myHandlers)
  {
    handler->setRobotId(robotId);
    if (handler->isDriveAvailable())
      myCurrentHandler = handler;
  }
  if (myCurrentHandler != nullptr)
  {
    connect(myCurrentHandler, SIGNAL(directionKeyPressed(int)), this,
            SIGNAL(directionKeyPressed(int)));
    connect(myCurrentHandler, SIGNAL(directionKeyReleased(int)), this,
            SIGNAL(directionKeyReleased(int)));
    connect(myCurrentHandler, &KxQRobotKeyDriveHandler::directionKeyReleased, this,
            &KxQRobotKeyDriveController::handleDirectionReleased);
  }
}

void KxQRobotKeyDriveController::cancelKeyDrive()
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->cancelKeyDrive();
  clearAutoRepeat();
}

void KxQRobotKeyDriveController::setKey(int direction, int key, int modifiers)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->setKey(direction, key, modifiers);
}

int KxQRobotKeyDriveController::key(int direction)
{
  return myCurrentHandler != nullptr ? myCurrentHandler->key(direction) : -1;
}

int KxQRobotKeyDriveController::keyModifiers(int direction)
{
  return myCurrentHandler != nullptr ? myCurrentHandler->keyModifiers(direction) : -1;
}

void KxQRobotKeyDriveController::setModifierMask(int mask)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->setModifierMask(mask);
}

int KxQRobotKeyDriveController::modifierMask()
{
  return myCurrentHandler != nullptr ? myCurrentHandler->modifierMask() : 0;
}

void KxQRobotKeyDriveController::invokeKeyPressed(QObject *src, QString text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->invokeKeyPressed(src, text, state, key);
}

void KxQRobotKeyDriveController::invokeKeyReleased(QObject *src, QString text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->invokeKeyReleased(src, text, state, key);
}

void KxQRobotKeyDriveController::invokeFocusChanged(bool hasFocus)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->invokeFocusChanged(hasFocus);
}

bool KxQRobotKeyDriveController::isDriveAvailable()
{
  return myCurrentHandler != nullptr;
}

bool KxQRobotKeyDriveController::isReleasePending() const
{
  return myCurrentHandler != nullptr && myCurrentHandler->isReleasePending();
}

void KxQRobotKeyDriveController::setKeyModifiers(int modifiers)
{
  for (KxQRobotKeyDriveHandler *handler : myHandlers)
    for (int d = 0; d < DIRECTION_COUNT; ++d)
      handler->setKey(d, handler->key(d), modifiers);
}

QList<int> KxQRobotKeyDriveController::autoRepeatKeys()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myRepeatKeys;
}

void KxQRobotKeyDriveController::handleRobotCommandSent(int command)
{
  if (myCurrentHandler == nullptr)
    return;
  myCurrentHandler->handleRobotCommandSent(command);
  // Another command (a stop from elsewhere) took over the robot: the
  // timer must not press the forgotten keys again and resume the drive.
  if (command != KxQRobotCommands::DRIVE && command != KxQRobotCommands::RATIO_DRIVE)
    clearAutoRepeat();
}

void KxQRobotKeyDriveController::handleKeyPressed(const QString &text, int state, int key)
{
  if (myCurrentHandler == nullptr)
    return;
  bool isRepeating = false;
  {
    std::lock_guard<KxMutex> locker(myMutex);
    isRepeating = myRepeatKeys.contains(key);
  }
  // The window system repeats a held key faster than the timer and not
  // always marked: its presses only keep the key held, the timer sends.
  if (isRepeating && myCurrentHandler->isKeyHeld(key))
    myCurrentHandler->doKeyHeld(sender(), text, state, key);
  else
    myCurrentHandler->doKeyPressed(sender(), text, state, key);
  std::lock_guard<KxMutex> locker(myMutex);
  if (!myRepeatKeys.contains(key))
  {
    myRepeatTexts.append(text);
    myRepeatStates.append(state);
    myRepeatKeys.append(key);
    if (!myTimer->isActive())
      myTimer->start();
  }
}

void KxQRobotKeyDriveController::handleKeyReleased(const QString &text, int state, int key)
{
  if (myCurrentHandler == nullptr)
    return;
  myCurrentHandler->doKeyReleased(sender(), text, state, key);
  // A held direction's release waits for a press of the repeat: the timer
  // keeps its pace meanwhile and lets go when the release takes effect.
  if (!myCurrentHandler->isKeyHeld(key))
    dropAutoRepeat(key);
}

void KxQRobotKeyDriveController::handleDirectionReleased(int direction)
{
  if (myCurrentHandler == nullptr)
    return;
  const int key = myCurrentHandler->key(direction);
  if (key != -1 && !myCurrentHandler->isKeyHeld(key))
    dropAutoRepeat(key);
}

void KxQRobotKeyDriveController::dropAutoRepeat(int key)
{
  std::lock_guard<KxMutex> locker(myMutex);
  const int index = myRepeatKeys.indexOf(key);
  if (index >= 0)
  {
    myRepeatTexts.removeAt(index);
    myRepeatStates.removeAt(index);
    myRepeatKeys.removeAt(index);
  }
  if (myRepeatKeys.isEmpty())
    myTimer->stop();
}

void KxQRobotKeyDriveController::handleAutoRepeatTimeout()
{
  if (myCurrentHandler == nullptr)
    return;
  // Copied under the lock: a press may reach a handler that sends a
  // command, and the command's signal may come back here.
  QStringList texts;
  QList<int> states;
  QList<int> keys;
  {
    std::lock_guard<KxMutex> locker(myMutex);
    texts = myRepeatTexts;
    states = myRepeatStates;
    keys = myRepeatKeys;
  }
  for (int i = 0; i < keys.size(); ++i)
    myCurrentHandler->doKeyRepeated(myTimer, texts[i], states[i], keys[i]);
}

void KxQRobotKeyDriveController::handleFocusChanged(bool hasFocus)
{
  if (myCurrentHandler == nullptr)
    return;
  myCurrentHandler->handleFocusChanged(hasFocus);
  if (hasFocus)
    KxQArrowKeys::getIt()->setCurrentMode(KxQArrowKeys::ROBOT_DRIVE_MODE, false);
  else
    clearAutoRepeat();
}

void KxQRobotKeyDriveController::clearAutoRepeat()
{
  std::lock_guard<KxMutex> locker(myMutex);
  myRepeatTexts.clear();
  myRepeatStates.clear();
  myRepeatKeys.clear();
  if (myTimer != nullptr)
    myTimer->stop();
}
