#include "KxQClient/KxQClientRobotCommander.h"

#include "KxQClientRobotCommanderConnection.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotCommander";

/// Request names of the commands: first name, second name.
struct CommandRow
{
  int id;
  const char *name;
  const char *second;
};

const CommandRow COMMANDS[] = {
    {KxQRobotCommands::STOP, "stop", nullptr},
    {KxQRobotCommands::HOME, "home", nullptr},
    {KxQRobotCommands::FOLLOW, "follow", nullptr},
    {KxQRobotCommands::WANDER, "wander", nullptr},
    {KxQRobotCommands::TOUR_GOALS, "tourGoals", nullptr},
    {KxQRobotCommands::DOCK, "dock", nullptr},
    {KxQRobotCommands::UNDOCK, "undock", nullptr},
    {KxQRobotCommands::DRIVE, "driveJoystick", nullptr},
    {KxQRobotCommands::RATIO_DRIVE, "ratioDrive", nullptr},
    {KxQRobotCommands::GO_TO_POINT, "gotoPose", nullptr},
    {KxQRobotCommands::GO_TO_GOAL, "gotoGoal", nullptr},
    {KxQRobotCommands::EXECUTE_MACRO, "executeMacro", nullptr},
    {KxQRobotCommands::EXECUTE_MACRO_TEMPLATE, "executeMacroTemplate", nullptr},
    {KxQRobotCommands::PATROL_ROUTE, "switchToRoute", "patrol"},
    {KxQRobotCommands::PATROL_ROUTE_WITH_COUNT, "patrolRouteCount", nullptr},
    {KxQRobotCommands::PATROL_ROUTE_FROM_INDEX, "patrolRouteFromIndex", nullptr},
    {KxQRobotCommands::RESUME_PATROL_ROUTE, "resumePatrolRoute", nullptr},
    {KxQRobotCommands::GO_TO_ROUTE_GOAL, "switchToRoute", "gotoRouteGoal"},
    {KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, "switchToRoute", "gotoIndexedRouteGoal"},
    {KxQRobotCommands::STAY, "stay", nullptr},
    {KxQRobotCommands::GO, "go", nullptr},
    {KxQRobotCommands::CALL_TO_DELIVER, "simpleCall", "simpleCallState"},
    {KxQRobotCommands::CHANGE_DELIVERY, "simpleCallChange", "simpleCallState"},
    {KxQRobotCommands::CANCEL_DELIVERY, "simpleCallCancel", "simpleCallState"},
    {KxQRobotCommands::PAUSE_SCHEDULER, "pauseScheduler", nullptr},
    {KxQRobotCommands::RESUME_SCHEDULER, "resumeScheduler", nullptr},
    {KxQRobotCommands::STARTUP_RESTART_NOW, "startupSetRestartDelay", nullptr},
    {KxQRobotCommands::STARTUP_POSTPONE_RESTART, "startupSetRestartDelay", nullptr},
    {KxQRobotCommands::SET_SAFE_DRIVE, "setSafeDrive", "getSafeDrive"},
    {KxQRobotCommands::RESET_TO_HOME, "resetToHome", nullptr},
    {KxQRobotCommands::RELOAD_CONFIG, "reloadConfig", nullptr},
    {KxQRobotCommands::LOCALIZE_TO_POINT, "localizeToPose", nullptr},
    {KxQRobotCommands::CANCEL_WAIT, "waitTaskCancel", nullptr},
    {KxQRobotCommands::CANCEL_PAUSE, "pauseTaskCancel", nullptr},
    {KxQRobotCommands::ENABLE_MOTORS, "enableMotors", nullptr},
    {KxQRobotCommands::SET_AUTO_DOCK, "setAutoDock", "getAutoDock"},
    {KxQRobotCommands::SHUTDOWN, "shutdownRobot", nullptr},
    {KxQRobotCommands::QUEUE_PICKUP, "queuePickup", nullptr},
    {KxQRobotCommands::QUEUE_DROPOFF, "queueDropoff", nullptr},
    {KxQRobotCommands::QUEUE_PICKUPDROPOFF, "queuePickupDropoff", nullptr},
    {KxQRobotCommands::QUEUE_MULTI, "queueMultiGoalTwoArgPer", nullptr},
    {KxQRobotCommands::QUEUE_CANCEL, "queueCancel", nullptr},
    {KxQRobotCommands::QUEUE_CANCEL_LOCAL, "queueCancelLocal", nullptr},
    {KxQRobotCommands::QUEUE_MODIFY, "queueModify", nullptr},
    {KxQRobotCommands::START_MAPPING, "mappingStart", nullptr},
    {KxQRobotCommands::STOP_MAPPING, "mappingEnd", nullptr},
    {KxQRobotCommands::START_SAFETY_TEST, "safetyTestStart", nullptr},
    {KxQRobotCommands::STOP_SAFETY_TEST, "safetyTestFinish", nullptr},
    {KxQRobotCommands::SAFETY_LASER_TEST_DRIVE, "safetyLaserTestDrive", nullptr},
    {KxQRobotCommands::SET_MESSAGE_OF_THE_DAY, "setMOTD", nullptr},
    {KxQRobotCommands::WRITE_TO_ROBOT_LOG, "log", nullptr},
    {KxQRobotCommands::ACKNOWLEDGE_FAULT, "acknowledgeFault", nullptr},
    {KxQRobotCommands::SET_SELF_ID, "identSetSelfIdentifier", nullptr},
    {KxQRobotCommands::SET_NEAREST_GOAL, "identSetHereGoal", nullptr},
    {KxQRobotCommands::TESK, "teskCommand", nullptr},
    {KxQRobotCommands::DEBUG_LOG_START, "DebugLogStart", nullptr},
    {KxQRobotCommands::DEBUG_LOG_RESTART, "DebugLogRestart", nullptr},
    {KxQRobotCommands::DEBUG_LOG_STOP, "DebugLogStop", nullptr},
    {KxQRobotCommands::SET_DIGITAL_OUTPUT, "digitalOutputOff", "digitalOutputOn"},
    {KxQRobotCommands::AUDIO_SAY, "netSay", nullptr},
    {KxQRobotCommands::DOMINOR_DEBUGREPLAY_RUN, "debugReplayRun", nullptr},
    {KxQRobotCommands::DOMINOR_DEBUGREPLAY_PAUSE, "debugReplayPause", nullptr},
    {KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS, "debugReplaySetTimeSecs", nullptr},
    {KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETREL_TIMESECS, "debugReplayAdjustTimeSecs", nullptr},
};

const char *MODE_LIST = "getModeDataList";
const char *MODE_INFO = "getModeInfo";

std::string nameOf(const std::map<int, std::string> &table, int commandId)
{
  auto it = table.find(commandId);
  return it != table.end() ? it->second : std::string();
}
} // namespace

KxQClientRobotCommander::KxQClientRobotCommander(int robotId, const QString &name,
                                                 KxClientBase *client)
    : KxQRobotCommander(robotId), myName(name.isNull() ? QString("") : name), myClient(nullptr),
      myPendingClient(client), myModeListHandler(nullptr), myModeInfoHandler(nullptr),
      mySetMOTDHandler(nullptr), myRestartDelayHandler(nullptr), myIsPolling(false),
      myIsPermanentPolling(false), myPendingModeInfo(0), mySkippedModeInfo(nullptr)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (toolkit != nullptr)
  {
    connect(toolkit, SIGNAL(initialized(int)), this, SLOT(handleToolkitInit(int)),
            Qt::UniqueConnection);
    if (toolkit->isInit())
      handleToolkitInit(robotId);
  }
  else
    connect(KxQEnv::getIt(), SIGNAL(robotToolkitInitialized(int, QString)), this,
            SLOT(handleToolkitInit(int)), Qt::UniqueConnection);
}

KxQClientRobotCommander::~KxQClientRobotCommander()
{
  KxClientBase *client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    myClient = nullptr;
  }
  if (client != nullptr)
    removeHandlers(client);
  delete myModeListHandler;
  delete myModeInfoHandler;
  delete mySetMOTDHandler;
  delete myRestartDelayHandler;
  delete mySkippedModeInfo;
}

void KxQClientRobotCommander::destroyLater()
{
  disconnect(KxQEnv::getIt(), SIGNAL(currentRobotIdChanged(int)), this, nullptr);
  KxClientBase *client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    myClient = nullptr;
    myImpl.reset();
  }
  if (client != nullptr)
    removeHandlers(client);
  KxQRobotCommander::destroyLater();
}

void KxQClientRobotCommander::removeHandlers(KxClientBase *client)
{
  // Waits for a reply being handled: afterwards none reaches this object.
  if (mySetMOTDHandler != nullptr)
    client->remHandler("setMOTD", mySetMOTDHandler);
  if (myModeListHandler != nullptr)
    client->remHandler(MODE_LIST, myModeListHandler);
  if (myModeInfoHandler != nullptr)
    client->remHandler(MODE_INFO, myModeInfoHandler);
  if (myRestartDelayHandler != nullptr)
    client->remHandler("startupSetRestartDelay", myRestartDelayHandler);
}

KxClientBase *KxQClientRobotCommander::clientBase()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myClient;
}

void KxQClientRobotCommander::handleToolkitInit(int robotId)
{
  if (robotId != myRobotId)
    return;
  KxQEnv *env = KxQEnv::getIt();
  disconnect(env, SIGNAL(robotToolkitInitialized(int, QString)), this,
             SLOT(handleToolkitInit(int)));
  KxClientBase *pending = nullptr;
  bool isBound = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    pending = myPendingClient;
    isBound = myClient != nullptr;
  }
  if (!isBound)
    setClientBase(pending);
  connect(env, SIGNAL(currentRobotIdChanged(int)), this, SLOT(handleCurrentRobotIdChanged(int)),
          Qt::UniqueConnection);
  handleCurrentRobotIdChanged(env->currentRobotId());
}

void KxQClientRobotCommander::setClientBase(KxClientBase *client)
{
  // Asked before the commander is locked.
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  const bool isCentral = toolkit != nullptr && toolkit->isCentralServer();

  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myPendingClient = client;
  if (client == myClient)
    return;
  if (myClient != nullptr)
    removeHandlers(myClient);
  myImpl.reset();
  myClient = client;
  {
    std::lock_guard<std::mutex> modeLocker(myModeMutex);
    myPendingModeInfo = 0;
    delete mySkippedModeInfo;
    mySkippedModeInfo = nullptr;
  }
  if (client == nullptr)
    return;
  myIsPolling = false;
  myImpl.reset(new Connection());
  client->getCommandKey(myImpl->myKey);
  // That a key arrived is logged, never the key.
  qDebug("KxQClientRobotCommander::setClientBase(%s) got cmd key", myName.toUtf8().constData());
  for (const CommandRow &row : COMMANDS)
  {
    myImpl->myNames[row.id] = row.name;
    if (row.second != nullptr)
      myImpl->mySecondNames[row.id] = row.second;
  }
  for (int id = 0; id <= KxQRobotCommands::LAST_STD_COMMAND; ++id)
  {
    const std::string name = nameOf(myImpl->myNames, id);
    const std::string second = nameOf(myImpl->mySecondNames, id);
    if (name.empty() || !client->dataExists(name.c_str()) ||
        (!second.empty() && !client->dataExists(second.c_str())))
      continue;
    myImpl->myAvailable[id] = true;
    postCommandEnabledChanged(id, true);
  }
  startModeProtocol(isCentral);
  if (myRestartDelayHandler == nullptr)
    myRestartDelayHandler =
        new Handler(this, &KxQClientRobotCommander::handleStartupSetRestartDelay);
  client->addHandler(nameOf(myImpl->myNames, KxQRobotCommands::STARTUP_RESTART_NOW).c_str(),
                     myRestartDelayHandler);
}

QString KxQClientRobotCommander::getPacketName(int commandId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myImpl ? QString::fromStdString(nameOf(myImpl->myNames, commandId)) : QString("");
}

QString KxQClientRobotCommander::getSecondPacketName(int commandId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myImpl ? QString::fromStdString(nameOf(myImpl->mySecondNames, commandId)) : QString("");
}

void KxQClientRobotCommander::setPacketName(int commandId, const char *name)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myImpl)
    myImpl->myNames[commandId] = name != nullptr ? name : "";
}

void KxQClientRobotCommander::setSecondPacketName(int commandId, const char *name)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myImpl)
    myImpl->mySecondNames[commandId] = name != nullptr ? name : "";
}

int KxQClientRobotCommander::findCommandId(const QString &requestName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!myImpl)
    return -1;
  const std::string name = requestName.toStdString();
  for (const auto *table : {&myImpl->myNames, &myImpl->mySecondNames})
  {
    for (const auto &entry : *table)
    {
      if (entry.second == name)
        return entry.first;
    }
  }
  return -1;
}

bool KxQClientRobotCommander::isCommandAvailable(int commandId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!myImpl)
    return false;
  auto it = myImpl->myAvailable.find(commandId);
  return it != myImpl->myAvailable.end() && it->second;
}

bool KxQClientRobotCommander::isCommandEnabled(int commandId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!isCommandAvailable(commandId))
    return false;
  auto it = myImpl->myEnabled.find(commandId);
  return it == myImpl->myEnabled.end() || it->second;
}

bool KxQClientRobotCommander::isTraceCommands()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myImpl && myImpl->myIsTrace;
}

void KxQClientRobotCommander::setTraceCommands(bool isTrace)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myImpl)
    myImpl->myIsTrace = isTrace;
}

// ---------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------

void KxQClientRobotCommander::startModeProtocol(bool isCentral)
{
  if (myModeListHandler == nullptr)
    myModeListHandler = new Handler(this, &KxQClientRobotCommander::handleModeDataListPacket);
  if (myModeInfoHandler == nullptr)
    myModeInfoHandler = new Handler(this, &KxQClientRobotCommander::handleModeInfoPacket);
  myClient->addHandler(MODE_LIST, myModeListHandler);
  myClient->addHandler(MODE_INFO, myModeInfoHandler);
  if (!myClient->dataExists(MODE_LIST) || !myClient->dataExists(MODE_INFO))
    return;
  myClient->requestOnce(MODE_LIST);
  if (isCentral)
  {
    myClient->request(MODE_INFO, MODE_INFO_INTERVAL);
    myIsPolling = true;
    myIsPermanentPolling = true;
  }
  else if (myClient->dataExists("requestOnceReturnIsAlwaysTcp"))
    myClient->requestOnce(MODE_INFO);
  else
  {
    myClient->request(MODE_INFO, MODE_INFO_INTERVAL);
    myIsPolling = true;
  }
}

void KxQClientRobotCommander::handleCurrentRobotIdChanged(int robotId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myIsPermanentPolling)
    return;
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  if (robotId == myRobotId)
  {
    myIsPolling = myClient->dataExists(MODE_INFO);
    if (myIsPolling)
      myClient->request(MODE_INFO, MODE_INFO_INTERVAL);
  }
  else if (myIsPolling)
  {
    myIsPolling = false;
    myClient->requestStop(MODE_INFO);
  }
}

void KxQClientRobotCommander::handleModeDataListPacket(KxNetPacket *packet)
{
  QCoreApplication::postEvent(this, new KxQPacketEvent(MODE_LIST_EVENT, packet));
}

void KxQClientRobotCommander::handleModeInfoPacket(KxNetPacket *packet)
{
  KxTime started;
  int pending = 0;
  bool isPosting = false;
  {
    std::lock_guard<std::mutex> locker(myModeMutex);
    if (myPendingModeInfo > MAX_PENDING_MODE_INFO)
    {
      // The GUI thread is behind: only the newest of the waiting ones is
      // kept, and delivered once the queue has drained.
      if (mySkippedModeInfo == nullptr)
        qDebug("%sKxQClientRobotCommander::handleModeInfoPacket() backup detected, skipping "
               "packets",
               KxQ::robotName(myRobotId));
      delete mySkippedModeInfo;
      mySkippedModeInfo = new KxQPacketEvent(MODE_INFO_EVENT, packet);
    }
    else
    {
      ++myPendingModeInfo;
      isPosting = true;
    }
    pending = myPendingModeInfo;
  }
  if (isPosting)
    QCoreApplication::postEvent(this, new KxQPacketEvent(MODE_INFO_EVENT, packet));
  const int elapsed = started.elapsedMsec();
  if (elapsed > SLOW_MODE_INFO_MSEC)
    qDebug("%sKxQClientRobotCommander::handleModeInfoPacket() slow execution (%i msecs) num "
           "pending packets = %i",
           KxQ::robotName(myRobotId), elapsed, pending);
}

void KxQClientRobotCommander::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) != KxQPacketEvent::EVENT_TYPE)
  {
    KxQRobotCommander::customEvent(event);
    return;
  }
  KxQPacketEvent *packetEvent = dynamic_cast<KxQPacketEvent *>(event);
  if (!KXQ_ASSERT_TEXT(packetEvent != nullptr, "packetEvt != NULL", UNIT))
    return;
  if (packetEvent->eventId() == MODE_LIST_EVENT)
    unpackModeDataListPacket(packetEvent->packet());
  else if (packetEvent->eventId() == MODE_INFO_EVENT)
  {
    unpackModeInfoPacket(packetEvent->packet());
    KxQPacketEvent *newest = nullptr;
    {
      std::lock_guard<std::mutex> locker(myModeMutex);
      if (myPendingModeInfo > 0)
        --myPendingModeInfo;
      if (myPendingModeInfo == 0)
      {
        newest = mySkippedModeInfo;
        mySkippedModeInfo = nullptr;
      }
    }
    if (newest == packetEvent)
      qDebug("%sKxQClientRobotCommander::customEvent() most recent mode info packet equals this",
             KxQ::robotName(myRobotId));
    else if (newest != nullptr)
    {
      qDebug("%sKxQClientRobotCommander::customEvent() reposting most recent mode info packet",
             KxQ::robotName(myRobotId));
      QCoreApplication::postEvent(this, newest);
    }
  }
}

void KxQClientRobotCommander::unpackModeDataListPacket(KxNetPacket *packet)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (packet == nullptr || !myImpl)
    return;
  const int count = packet->bufToByte4();
  KxQPacketText mode;
  KxQPacketText request;
  for (int i = 0; i < count; ++i)
  {
    mode.read(packet);
    request.read(packet);
    if (!packet->isValid())
    {
      qDebug("%sKxQClientRobotCommander::unpackModeDataListPacket() list ends after %i of %i",
             KxQ::robotName(myRobotId), i, count);
      break;
    }
    const int id = findCommandId(QString::fromUtf8(request.text()));
    if (id < 0)
    {
      qDebug("%sKxQClientRobotCommander::unpackModeDataListPacket() Could not find command ID "
             "for packet %s",
             KxQ::robotName(myRobotId), request.text());
      continue;
    }
    myImpl->myModes[id] = mode.text();
    qDebug("%s - %s (%i)", mode.text(), request.text(), id);
  }
}

void KxQClientRobotCommander::unpackModeInfoPacket(KxNetPacket *packet)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (packet == nullptr || !myImpl)
    return;
  KxQPacketText mode;
  mode.read(packet);
  const bool isLocked = packet->bufToUByte() != 0;
  const bool isWillUnlock = packet->bufToUByte() != 0;
  if (!packet->isValid())
  {
    qDebug("%sKxQClientRobotCommander::unpackModeInfoPacket() short packet dropped",
           KxQ::robotName(myRobotId));
    return;
  }
  myImpl->myActiveMode = mode.text();
  myImpl->myIsLocked = isLocked;
  myImpl->myIsWillUnlock = isWillUnlock;
  const bool isRestricted = !myImpl->myActiveMode.empty() && isLocked && !isWillUnlock;
  for (const auto &entry : myImpl->myModes)
  {
    const int id = entry.first;
    if (!isCommandAvailable(id))
      continue;
    const bool wasEnabled = isCommandEnabled(id);
    const bool isEnabled = !isRestricted || entry.second == myImpl->myActiveMode;
    myImpl->myEnabled[id] = isEnabled;
    if (isEnabled != wasEnabled)
      postCommandEnabledChanged(id, isEnabled);
  }
}

// ---------------------------------------------------------------------------
// Other replies
// ---------------------------------------------------------------------------

void KxQClientRobotCommander::handleSetMOTDPacket(KxNetPacket *packet)
{
  postCommandComplete(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY, packet);
}

void KxQClientRobotCommander::postCommandComplete(int commandId, KxNetPacket *packet)
{
  const bool isSuccess = packet != nullptr && packet->bufToByte() == 0 && packet->isValid();
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_COMMAND_COMPLETE,
                                                           new QVariant(commandId),
                                                           new QVariant(isSuccess)));
}

void KxQClientRobotCommander::handleStartupSetRestartDelay(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  switch (packet->bufToUByte())
  {
  case 0:
    qDebug("KxQClientRobotCommander::handleStartupSetRestartDelay() failed, wrong state");
    break;
  case 1:
    qDebug("KxQClientRobotCommander::handleStartupSetRestartDelay() success");
    break;
  default:
    qDebug("KxQClientRobotCommander::handleStartupSetRestartDelay() unexpected");
    break;
  }
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

bool KxQClientRobotCommander::hasCameraCollection()
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId());
  return toolkit != nullptr && toolkit->getCameraCollectionData() != nullptr;
}

QString KxQClientRobotCommander::cameraCommandName(const QString &cameraName,
                                                   const QString &command)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId());
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  return cameras != nullptr ? cameras->getPacketName(cameraName, command) : QString("");
}

bool KxQClientRobotCommander::isCameraCommandAvailable(int commandId, const QString &cameraName)
{
  return !findCameraPacketName(commandId, cameraName, nullptr).isEmpty();
}

QString KxQClientRobotCommander::findCameraPacketName(int commandId, const QString &cameraName,
                                                      bool *hundredths)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(hasCameraCollection(), "myImpl->myCameraCollection != NULL", UNIT))
    return QString("");
  if (hundredths != nullptr)
    *hundredths = true;
  auto lookUp = [&](const char *command) { return cameraCommandName(cameraName, command); };
  QString name;
  switch (commandId)
  {
  case KxQRobotCommands::RESET_CAMERA:
    name = lookUp("resetCamera");
    if (!name.isEmpty())
      break;
    // A camera without a reset is reset by an absolute move.
    [[fallthrough]];
  case KxQRobotCommands::SET_CAMERA_ABSOLUTE:
    name = lookUp("setCameraAbs");
    if (name.isEmpty())
    {
      if (hundredths != nullptr)
        *hundredths = false;
      name = lookUp("setCameraAbsInt");
    }
    break;
  case KxQRobotCommands::DRIVE_CAMERA:
    name = lookUp("setCameraRel");
    if (name.isEmpty())
    {
      if (hundredths != nullptr)
        *hundredths = false;
      name = lookUp("setCameraRelInt");
    }
    break;
  case KxQRobotCommands::SET_CAMERA_PERCENT:
    name = lookUp("setCameraPct");
    break;
  case KxQRobotCommands::SET_CAMERA_MODE:
    name = lookUp("setCameraMode");
    break;
  default:
    break;
  }
  return name;
}
