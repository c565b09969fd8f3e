#include "KxQRobot/KxQRobotCommanderUserPrefs.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QCoreApplication>
#include <QSettings>

#include <map>

namespace
{
const char *UNIT = "KxQRobot/KxQRobotCommanderUserPrefs";

// Commands whose confirmation the user may switch, in ascending id order:
// change and cancel delivery, safe drive, reset to home, reload
// configuration, localize to a point, cancel pause, auto-dock, stop mapping.
const int CHANGEABLE[] = {KxQRobotCommands::CHANGE_DELIVERY, KxQRobotCommands::CANCEL_DELIVERY,
                          KxQRobotCommands::SET_SAFE_DRIVE,  KxQRobotCommands::RESET_TO_HOME,
                          KxQRobotCommands::RELOAD_CONFIG,   KxQRobotCommands::LOCALIZE_TO_POINT,
                          KxQRobotCommands::CANCEL_PAUSE,    KxQRobotCommands::SET_AUTO_DOCK,
                          KxQRobotCommands::STOP_MAPPING};
// Shutting a robot or all robots down is always confirmed.
const int ALWAYS_CONFIRMED[] = {KxQRobotCommands::SHUTDOWN, KxQRobotCommands::STOP_ALL_ROBOTS};

bool isChangeable(int commandId)
{
  for (int id : CHANGEABLE)
  {
    if (id == commandId)
      return true;
  }
  return false;
}

bool defaultConfirm(int commandId)
{
  for (int id : ALWAYS_CONFIRMED)
  {
    if (id == commandId)
      return true;
  }
  return isChangeable(commandId);
}
} // namespace

KxQRobotCommanderUserPrefs::KxQRobotCommanderUserPrefs(bool isRead, QObject *parent,
                                                       const char *name)
    : KxQUserPrefs(parent, name), myForwardKeyVelocity(500), myReverseKeyVelocity(200),
      myTurnKeyVelocity(50), myKeyThrottleRatio(50), myKeyDriveSendInterval(100)
{
  for (int id = 0; id < COMMAND_COUNT; ++id)
    myIsConfirm[id] = defaultConfirm(id);
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQRobotCommanderUserPrefs::~KxQRobotCommanderUserPrefs() = default;

const char *KxQRobotCommanderUserPrefs::settingsKeyOfCommand(int commandId)
{
  // Built on first use, from the GUI thread.
  static const std::map<int, const char *> keys = {
      {KxQRobotCommands::STOP, "/stopCmd"},
      {KxQRobotCommands::HOME, "/homeCmd"},
      {KxQRobotCommands::FOLLOW, "/followCmd"},
      {KxQRobotCommands::WANDER, "/wanderCmd"},
      {KxQRobotCommands::TOUR_GOALS, "/tourGoalsCmd"},
      {KxQRobotCommands::DOCK, "/dockCmd"},
      {KxQRobotCommands::UNDOCK, "/undockCmd"},
      {KxQRobotCommands::DRIVE, "/driveCmd"},
      {KxQRobotCommands::RATIO_DRIVE, "/ratioDriveCmd"},
      {KxQRobotCommands::GO_TO_POINT, "/goToPointCmd"},
      {KxQRobotCommands::GO_TO_GOAL, "/goToGoalCmd"},
      {KxQRobotCommands::EXECUTE_MACRO, "/executeMacroCmd"},
      {KxQRobotCommands::PATROL_ROUTE, "/patrolRouteCmd"},
      {KxQRobotCommands::PATROL_ROUTE_WITH_COUNT, "/patrolRouteCountCmd"},
      {KxQRobotCommands::PATROL_ROUTE_FROM_INDEX, "/patrolRouteFromIndexCmd"},
      {KxQRobotCommands::RESUME_PATROL_ROUTE, "/resumePatrolRouteCmd"},
      {KxQRobotCommands::GO_TO_ROUTE_GOAL, "/goToRouteGoalCmd"},
      {KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, "/goToIndexedRouteGoalCmd"},
      {KxQRobotCommands::STAY, "/stayCmd"},
      {KxQRobotCommands::GO, "/goCmd"},
      {KxQRobotCommands::CALL_TO_DELIVER, "/callToDeliverCmd"},
      {KxQRobotCommands::CHANGE_DELIVERY, "/changeDeliveryCmd"},
      {KxQRobotCommands::CANCEL_DELIVERY, "/cancelDeliveryCmd"},
      {KxQRobotCommands::STARTUP_RESTART_NOW, "/startupRestartNowCmd"},
      {KxQRobotCommands::STARTUP_POSTPONE_RESTART, "/startupPostponeRestartCmd"},
      {KxQRobotCommands::SET_SAFE_DRIVE, "/setSafeDriveCmd"},
      {KxQRobotCommands::RESET_TO_HOME, "/resetToHomeCmd"},
      {KxQRobotCommands::RELOAD_CONFIG, "/reloadConfigCmd"},
      {KxQRobotCommands::LOCALIZE_TO_POINT, "/localizeToPointCmd"},
      {KxQRobotCommands::CANCEL_WAIT, "/cancelWaitCmd"},
      {KxQRobotCommands::CANCEL_PAUSE, "/cancelPauseCmd"},
      {KxQRobotCommands::ENABLE_MOTORS, "/enableMotorsCmd"},
      {KxQRobotCommands::SET_AUTO_DOCK, "/setAutoDockCmd"},
      {KxQRobotCommands::SHUTDOWN, "/shutdownCmd"},
      {KxQRobotCommands::QUEUE_DROPOFF, "/queueDropoffCmd"},
      {KxQRobotCommands::QUEUE_CANCEL_LOCAL, "/queueCancelLocalCmd"},
      {KxQRobotCommands::START_MAPPING, "/startMappingCmd"},
      {KxQRobotCommands::STOP_MAPPING, "/stopMappingCmd"},
      {KxQRobotCommands::START_SAFETY_TEST, "/startSafetyTestCmd"},
      {KxQRobotCommands::STOP_SAFETY_TEST, "/stopSafetyTestCmd"},
      {KxQRobotCommands::SAFETY_LASER_TEST_DRIVE, "/safetyLaserTestDriveCmd"},
      {KxQRobotCommands::SET_MESSAGE_OF_THE_DAY, "/setMOTDCmd"},
      {KxQRobotCommands::WRITE_TO_ROBOT_LOG, "/writeToLogCmd"},
      {KxQRobotCommands::ACKNOWLEDGE_FAULT, "/ackFaultCmd"},
      {KxQRobotCommands::SET_SELF_ID, "/setSelfID"},
      {KxQRobotCommands::SET_NEAREST_GOAL, "/setNearestGoal"},
      {KxQRobotCommands::STOP_ALL_ROBOTS, "/stopAllCmd"},
      {KxQRobotCommands::TESK, "/teskCmd"},
      {KxQRobotCommands::DEBUG_LOG_START, "/debugLogStartCmd"},
      {KxQRobotCommands::DEBUG_LOG_RESTART, "/debugLogRestartCmd"},
      {KxQRobotCommands::DEBUG_LOG_STOP, "/debugLogStopCmd"},
      {KxQRobotCommands::SET_DIGITAL_OUTPUT, "/setDigitalOutputCmd"},
      {KxQRobotCommands::RESET_CAMERA, "/resetCameraCmd"},
      {KxQRobotCommands::DRIVE_CAMERA, "/driveCameraCmd"},
      {KxQRobotCommands::SET_CAMERA_ABSOLUTE, "/setCameraAbsoluteCmd"},
      {KxQRobotCommands::SET_CAMERA_PERCENT, "/setCameraPercentCmd"},
      {KxQRobotCommands::SET_CAMERA_MODE, "/setCameraModeCmd"},
      {KxQRobotCommands::AUDIO_SAY, "/audioSayCmd"},
      {KxQRobotCommands::AUDIO_PLAY, "/audioPlayCmd"},
  };
  auto it = keys.find(commandId);
  return it != keys.end() ? it->second : nullptr;
}

bool KxQRobotCommanderUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQRobotCommanderUserPrefs *prefs = qobject_cast<const KxQRobotCommanderUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myForwardKeyVelocity = prefs->myForwardKeyVelocity;
  myReverseKeyVelocity = prefs->myReverseKeyVelocity;
  myTurnKeyVelocity = prefs->myTurnKeyVelocity;
  myKeyThrottleRatio = prefs->myKeyThrottleRatio;
  myKeyDriveSendInterval = prefs->myKeyDriveSendInterval;
  for (int id = 0; id < COMMAND_COUNT; ++id)
    myIsConfirm[id] = prefs->myIsConfirm[id];
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQRobotCommanderUserPrefs::clone()
{
  KxQRobotCommanderUserPrefs *copy = new KxQRobotCommanderUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQRobotCommanderUserPrefs::createDefault()
{
  return new KxQRobotCommanderUserPrefs(false);
}

QString KxQRobotCommanderUserPrefs::settingsGroup()
{
  return QStringLiteral("/RobotCmdPrefs");
}

int KxQRobotCommanderUserPrefs::forwardKeyVelocity()
{
  return myForwardKeyVelocity;
}

int KxQRobotCommanderUserPrefs::reverseKeyVelocity()
{
  return myReverseKeyVelocity;
}

int KxQRobotCommanderUserPrefs::turnKeyVelocity()
{
  return myTurnKeyVelocity;
}

int KxQRobotCommanderUserPrefs::keyThrottleRatio()
{
  return myKeyThrottleRatio;
}

int KxQRobotCommanderUserPrefs::keyDriveSendInterval()
{
  return myKeyDriveSendInterval;
}

bool KxQRobotCommanderUserPrefs::isConfirmCommand(int commandId)
{
  return commandId >= 0 && commandId < COMMAND_COUNT && myIsConfirm[commandId];
}

bool KxQRobotCommanderUserPrefs::setConfirmCommand(int commandId, bool isConfirm)
{
  if (!isChangeable(commandId))
    return false;
  if (myIsConfirm[commandId] != isConfirm)
  {
    myIsConfirm[commandId] = isConfirm;
    emit prefsChanged();
  }
  return true;
}

void KxQRobotCommanderUserPrefs::resetAllConfirmCommands()
{
  bool isChanged = false;
  for (int id = 0; id < COMMAND_COUNT; ++id)
  {
    const bool value = defaultConfirm(id);
    isChanged = isChanged || myIsConfirm[id] != value;
    myIsConfirm[id] = value;
  }
  if (isChanged)
    emit prefsChanged();
}

void KxQRobotCommanderUserPrefs::setVelocity(int *field, int vel)
{
  if (vel == *field)
    return;
  if (!KXQ_ASSERT(vel >= 0, UNIT))
    return;
  *field = vel;
  emit prefsChanged();
}

void KxQRobotCommanderUserPrefs::setForwardKeyVelocity(int vel)
{
  setVelocity(&myForwardKeyVelocity, vel);
}

void KxQRobotCommanderUserPrefs::setReverseKeyVelocity(int vel)
{
  setVelocity(&myReverseKeyVelocity, vel);
}

void KxQRobotCommanderUserPrefs::setTurnKeyVelocity(int vel)
{
  setVelocity(&myTurnKeyVelocity, vel);
}

void KxQRobotCommanderUserPrefs::setKeyThrottleRatio(int r)
{
  if (r == myKeyThrottleRatio)
    return;
  if (!KXQ_ASSERT_TEXT((r >= MIN_THROTTLE_RATIO) && (r <= MAX_THROTTLE_RATIO),
                       "(r >= KxQRobotCommands::MIN_THROTTLE_RATIO) && (r <= "
                       "KxQRobotCommands::MAX_THROTTLE_RATIO)",
                       UNIT))
    return;
  myKeyThrottleRatio = r;
  emit prefsChanged();
}

void KxQRobotCommanderUserPrefs::setKeyDriveSendInterval(int interval)
{
  if (interval == myKeyDriveSendInterval)
    return;
  myKeyDriveSendInterval = interval;
  emit prefsChanged();
}

void KxQRobotCommanderUserPrefs::doReadState(QSettings *settings)
{
  setForwardKeyVelocity(
      settings->value(QStringLiteral("/forwardVel"), myForwardKeyVelocity).toInt());
  setReverseKeyVelocity(
      settings->value(QStringLiteral("/reverseVel"), myReverseKeyVelocity).toInt());
  setTurnKeyVelocity(settings->value(QStringLiteral("/turnVel"), myTurnKeyVelocity).toInt());
  setKeyDriveSendInterval(
      settings->value(QStringLiteral("/keyDriveSendInterval"), myKeyDriveSendInterval).toInt());
  setKeyThrottleRatio(settings->value(QStringLiteral("/keyThrottle"), myKeyThrottleRatio).toInt());
  settings->beginGroup(QStringLiteral("/ConfirmCmds"));
  for (int id : CHANGEABLE)
    setConfirmCommand(
        id, settings->value(QString::fromLatin1(settingsKeyOfCommand(id)), true).toBool());
  settings->endGroup();
}

void KxQRobotCommanderUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/forwardVel"), myForwardKeyVelocity);
  settings->setValue(QStringLiteral("/reverseVel"), myReverseKeyVelocity);
  settings->setValue(QStringLiteral("/turnVel"), myTurnKeyVelocity);
  settings->setValue(QStringLiteral("/keyThrottle"), myKeyThrottleRatio);
  settings->setValue(QStringLiteral("/keyDriveSendInterval"), myKeyDriveSendInterval);
  settings->beginGroup(QStringLiteral("/ConfirmCmds"));
  for (int id : CHANGEABLE)
    settings->setValue(QString::fromLatin1(settingsKeyOfCommand(id)), myIsConfirm[id]);
  settings->endGroup();
}
