#include "KxQRobot/KxQRobotCommanderUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QSettings>

#include <map>

namespace
{
const char* UNIT = "KxQRobot/KxQRobotCommanderUserPrefs";

// Commands whose confirmation the user may switch, in ascending id order:
// change and cancel delivery, safe drive, reset to home, reload
// configuration, localize to a point, cancel pause, auto-dock, stop mapping.
const int CHANGEABLE[] = {22, 23, 28, 29, 30, 31, 33, 35, 45};
// Shutting a robot or all robots down is always confirmed.
const int ALWAYS_CONFIRMED[] = {36, 54};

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

KxQRobotCommanderUserPrefs::KxQRobotCommanderUserPrefs(bool isRead, QObject* parent,
                                                       const char* name)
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

const char* KxQRobotCommanderUserPrefs::settingsKeyOfCommand(int commandId)
{
  // Built on first use, from the GUI thread.
  static const std::map<int, const char*> keys = {
    {0, "/stopCmd"},
    {1, "/homeCmd"},
    {2, "/followCmd"},
    {3, "/wanderCmd"},
    {4, "/tourGoalsCmd"},
    {5, "/dockCmd"},
    {6, "/undockCmd"},
    {7, "/driveCmd"},
    {8, "/ratioDriveCmd"},
    {9, "/goToPointCmd"},
    {10, "/goToGoalCmd"},
    {11, "/executeMacroCmd"},
    {13, "/patrolRouteCmd"},
    {14, "/patrolRouteCountCmd"},
    {15, "/patrolRouteFromIndexCmd"},
    {16, "/resumePatrolRouteCmd"},
    {17, "/goToRouteGoalCmd"},
    {18, "/goToIndexedRouteGoalCmd"},
    {19, "/stayCmd"},
    {20, "/goCmd"},
    {21, "/callToDeliverCmd"},
    {22, "/changeDeliveryCmd"},
    {23, "/cancelDeliveryCmd"},
    {26, "/startupRestartNowCmd"},
    {27, "/startupPostponeRestartCmd"},
    {28, "/setSafeDriveCmd"},
    {29, "/resetToHomeCmd"},
    {30, "/reloadConfigCmd"},
    {31, "/localizeToPointCmd"},
    {32, "/cancelWaitCmd"},
    {33, "/cancelPauseCmd"},
    {34, "/enableMotorsCmd"},
    {35, "/setAutoDockCmd"},
    {36, "/shutdownCmd"},
    {38, "/queueDropoffCmd"},
    {42, "/queueCancelLocalCmd"},
    {44, "/startMappingCmd"},
    {45, "/stopMappingCmd"},
    {46, "/startSafetyTestCmd"},
    {47, "/stopSafetyTestCmd"},
    {48, "/safetyLaserTestDriveCmd"},
    {49, "/setMOTDCmd"},
    {50, "/writeToLogCmd"},
    {51, "/ackFaultCmd"},
    {52, "/setSelfID"},
    {53, "/setNearestGoal"},
    {54, "/stopAllCmd"},
    {55, "/teskCmd"},
    {56, "/debugLogStartCmd"},
    {57, "/debugLogRestartCmd"},
    {58, "/debugLogStopCmd"},
    {59, "/setDigitalOutputCmd"},
    {62, "/resetCameraCmd"},
    {63, "/driveCameraCmd"},
    {64, "/setCameraAbsoluteCmd"},
    {65, "/setCameraPercentCmd"},
    {66, "/setCameraModeCmd"},
    {67, "/audioSayCmd"},
    {68, "/audioPlayCmd"},
  };
  auto it = keys.find(commandId);
  return it != keys.end() ? it->second : nullptr;
}

bool KxQRobotCommanderUserPrefs::setPrefs(const KxQUserPrefs* other)
{
  const KxQRobotCommanderUserPrefs* prefs = qobject_cast<const KxQRobotCommanderUserPrefs*>(other);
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

KxQUserPrefs* KxQRobotCommanderUserPrefs::clone()
{
  KxQRobotCommanderUserPrefs* copy = new KxQRobotCommanderUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs* KxQRobotCommanderUserPrefs::createDefault()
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

void KxQRobotCommanderUserPrefs::setVelocity(int* field, int vel)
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

void KxQRobotCommanderUserPrefs::doReadState(QSettings* settings)
{
  setForwardKeyVelocity(settings->value(QStringLiteral("/forwardVel"), myForwardKeyVelocity).toInt());
  setReverseKeyVelocity(settings->value(QStringLiteral("/reverseVel"), myReverseKeyVelocity).toInt());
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

void KxQRobotCommanderUserPrefs::doSaveState(QSettings* settings)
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
