#include "FWEClient/FWERobotRestartManager.h"

#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowServices.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QStatusBar>
#include <QtDebug>

namespace
{
const char *const UNIT = "FWEClient/FWERobotRestartManager";

QMutex ourCreateMutex(QMutex::Recursive);
FWERobotRestartManager *ourInstance = nullptr;
/// ourInstance was made by getIt (not a manager of a caller's own).
bool ourIsMadeHere = false;

KxQClientRobotToolkit *clientToolkit(int robotId)
{
  return qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(robotId));
}

void showOnStatusBar(const QString &text)
{
  QMainWindow *window = FWEMainWindowServices::existingWindow();
  if (window != nullptr && window->statusBar() != nullptr)
    window->statusBar()->showMessage(text);
}

bool offers(KxQRobotStatusData *status, KxQRobotStatusData::StatusType type)
{
  return status != nullptr && status->isStatusAvailable(type);
}
} // namespace

FWERobotRestartManager *FWERobotRestartManager::getIt()
{
  if (ourInstance != nullptr)
    return ourInstance;
  QMutexLocker locker(&ourCreateMutex);
  if (ourInstance == nullptr)
  {
    ourInstance = new FWERobotRestartManager();
    ourIsMadeHere = true;
  }
  return ourInstance;
}

void FWERobotRestartManager::dropIt()
{
  FWERobotRestartManager *manager = nullptr;
  {
    QMutexLocker locker(&ourCreateMutex);
    if (!ourIsMadeHere)
      return;
    manager = ourInstance;
    ourIsMadeHere = false;
  }
  delete manager;
}

FWERobotRestartManager *FWERobotRestartManager::existingIt()
{
  QMutexLocker locker(&ourCreateMutex);
  return ourInstance;
}

FWERobotRestartManager::FWERobotRestartManager()
    : myIsReconnectInProgress(false), myToolkitInitTimerMs(TOOLKIT_INIT_TIMER_MSEC),
      myToolkitInitRetryMs(TOOLKIT_INIT_RETRY_MSEC)
{
  {
    QMutexLocker locker(&ourCreateMutex);
    if (ourInstance == nullptr)
      ourInstance = this;
  }
  myToolkitInitTimer = new QTimer(this);
  myToolkitInitTimer->setSingleShot(true);
  connect(myToolkitInitTimer, SIGNAL(timeout()), this, SLOT(handleToolkitInitTimeout()));
  KxQEnv *env = KxQEnv::getIt();
  connect(env, SIGNAL(robotConnectionChanged(int, bool)), this,
          SLOT(handleRobotConnectionChanged(int, bool)));
  connect(env, SIGNAL(robotToolkitInitialized(int, QString)), this,
          SLOT(handleRobotToolkitInitialized(int, QString)));
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, QString)));
  connect(FWEToolkitInitializer::getIt(), SIGNAL(connectingToRobotId(int)), this,
          SLOT(handleConnectingToRobotId(int)));
}

FWERobotRestartManager::~FWERobotRestartManager()
{
  QMutexLocker locker(&ourCreateMutex);
  if (ourInstance == this)
  {
    ourInstance = nullptr;
    ourIsMadeHere = false;
  }
}

KxTime FWERobotRestartManager::now()
{
  return KxTime();
}

KxQMapData *FWERobotRestartManager::robotMapData(KxQRobotToolkit *toolkit, QObject *receiver,
                                                 const char *slot)
{
  return toolkit != nullptr ? toolkit->getMapData(receiver, slot) : nullptr;
}

void FWERobotRestartManager::setToolkitInitTimeouts(int timerMs, int retryMs)
{
  QMutexLocker locker(&myMutex);
  myToolkitInitTimerMs = timerMs;
  myToolkitInitRetryMs = retryMs;
}

int FWERobotRestartManager::findRestartingRobotId(const QString &serverName)
{
  if (!KXQ_ASSERT_TEXT(!serverName.isEmpty(), "!KxQ::isStringEmpty(serverName)", UNIT))
    return 0;
  QMutexLocker locker(&myMutex);
  auto it = myRestartingServerToRobotIdMap.find(serverName.toUtf8());
  return it != myRestartingServerToRobotIdMap.end() ? it->second : 0;
}

bool FWERobotRestartManager::isServerRestarting(const QString &serverName)
{
  return findRestartingRobotId(serverName) != 0;
}

bool FWERobotRestartManager::isRobotReconnecting(int robotId, int maxSecs)
{
  QMutexLocker locker(&myMutex);
  auto it = myReconnectingRobotIdToTimeMap.find(robotId);
  if (it == myReconnectingRobotIdToTimeMap.end())
    return false;
  if (maxSecs < 0)
    return true;
  return it->second.elapsedMsec(now()) / 1000 < maxSecs;
}

void FWERobotRestartManager::removeReconnectingRobot(int robotId)
{
  QMutexLocker locker(&myMutex);
  myReconnectingRobotIdToTimeMap.erase(robotId);
}

bool FWERobotRestartManager::addRestartingRobot(int robotId, const QString &serverName,
                                                const KxQUserInfo &userInfo, int mapCheckRequest,
                                                const char *mapName, const char *mapChecksum)
{
  if (!KXQ_ASSERT_TEXT((robotId != KxQ::NULL_ROBOT_ID) && (!serverName.isEmpty()),
                       "(robotId != KxQ::NULL_ROBOT_ID) && (!KxQ::isStringEmpty(serverName))",
                       UNIT))
    return false;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return false;
  {
    QMutexLocker locker(&myMutex);
    bool isCheck = mapCheckRequest == 1;
    if (mapCheckRequest == 0)
    {
      FWEMainWindowServices *window = FWEMainWindowServices::existingIt();
      isCheck = window != nullptr &&
                window->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET) != nullptr;
    }
    emit robotAboutToRestart(robotId, serverName);

    RestartData record;
    record.serverName = serverName.toUtf8();
    record.userInfo = userInfo;
    record.isSubRobot = toolkit->isSubRobot();
    auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
    if (client != nullptr && !client->serverHostName().isEmpty())
    {
      record.hostName = client->serverHostName().toUtf8();
      record.port = client->serverPort();
    }
    record.mapCheck = isCheck ? 1 : 2;
    KxQMapData *mapData = robotMapData(toolkit);
    if (mapData != nullptr)
    {
      record.mapName = mapData->mapId().toUtf8();
      record.mapChecksum = QByteArray(mapData->checksum()).left(32);
    }
    else
    {
      record.mapName = mapName != nullptr ? QByteArray(mapName) : QByteArray();
      record.mapChecksum = mapChecksum != nullptr ? QByteArray(mapChecksum).left(32) : QByteArray();
    }
    myRestartingRobotIdToDataMap[robotId] = record;
    myRestartingServerToRobotIdMap[record.serverName] = robotId;

    KxQSubRobotListData *list =
        toolkit->isCentralServer() ? toolkit->getSubRobotListData() : nullptr;
    if (list != nullptr)
    {
      for (int i = 0; i < list->robotServerInfoCount(); ++i)
      {
        const QString name = list->robotServerInfo(i).displayName();
        const int subId = KxQEnv::getIt()->subRobotId(name, robotId);
        if (subId != 0)
          addRestartingRobot(subId, name, userInfo, 0, nullptr, nullptr);
        else if (findRestartingRobotId(name) == 0)
          qDebug("FWERobotRestartManager::addRestartingRobot() expected %s to be restarting, but "
                 "not found",
                 qPrintable(name));
      }
    }
  }
  KxQEnv::getIt()->clearRobotMap(robotId);
  return true;
}

bool FWERobotRestartManager::isRobotRestarting(int robotId)
{
  // No robot (a window or dialog without one) is never restarting.
  if (robotId == KxQ::NULL_ROBOT_ID)
    return false;
  QMutexLocker locker(&myMutex);
  if (myRestartingRobotIdToDataMap.count(robotId) != 0)
    return true;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (toolkit == nullptr || toolkit->isConnected() || toolkit->isUserDisconnectPending() ||
      toolkit->isShuttingDown())
    return false;
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  if (!offers(status, KxQRobotStatusData::STARTUP_STATE))
    return false;
  qDebug("FWERobotRestartManager::isRobotRestarting() %s appears to have restarted before "
         "toolkit initialized (state = %s)",
         qPrintable(toolkit->robotName()),
         qPrintable(KxQRobotStatusData::toString(
             KxQRobotStatusData::StartupState(status->startupState()))));
  auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  if (client == nullptr)
  {
    qDebug("FWERobotRestartManager::isRobotRestarting() not a client toolkit");
    return true;
  }
  const int oldId = findRestartingRobotId(client->robotName());
  addRestartingRobot(robotId, client->robotName(), client->userInfo(), 0, nullptr, nullptr);
  if (oldId != 0 && oldId != robotId)
    replaceRobotId(oldId, robotId);
  return true;
}

void FWERobotRestartManager::restartRobot(int robotId, const QString &message)
{
  qDebug() << "FWERobotRestartManager::restartRobot()" << KxQ::robotName(robotId) << message;
  KxQClientRobotToolkit *toolkit = clientToolkit(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  showOnStatusBar(message);
  addRestartingRobot(robotId, toolkit->robotName(), toolkit->userInfo(), 0, nullptr, nullptr);
}

void FWERobotRestartManager::noteConfigRestart(int robotId, int restartType)
{
  if (restartType == 0)
    return;
  restartRobot(robotId, tr("%1 is about to restart due to a configuration change.")
                            .arg(KxQEnv::getIt()->robotName(robotId)));
}

void FWERobotRestartManager::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (isConnected)
  {
    if (toolkit != nullptr &&
        offers(toolkit->getRobotStatusData(), KxQRobotStatusData::STARTUP_STATE))
      qDebug("FWERobotRestartManager::handleRobotConnectionChanged() robot %i isConnected = %i",
             robotId, int(isConnected));
    return;
  }
  if (robotId == KxQ::NULL_ROBOT_ID || !isRobotRestarting(robotId))
    return;
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  qDebug("FWERobotRestartManager::handleRobotConnectionChanged() robot %i about to shutdown "
         "toolkit",
         robotId);
  FWEToolkitInitializer::getIt()->shutdownToolkit(toolkit);
}

void FWERobotRestartManager::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  int restartingId = 0;
  if (robotId != KxQ::NULL_ROBOT_ID && isRobotRestarting(robotId))
    restartingId = robotId;
  else if (!robotName.isEmpty())
  {
    restartingId = findRestartingRobotId(robotName);
    if (restartingId != 0)
      qDebug() << "FWERobotRestartManager::handleRobotToolkitShutdown()"
               << "robotId =" << robotId << "is not restarting for robotName = " << robotName
               << "but alternate robotId =" << restartingId << "is in restart";
    else
      qDebug() << "FWERobotRestartManager::handleRobotToolkitShutdown()"
               << "robotId =" << robotId << "is not restarting for robotName = " << robotName
               << "no alternate robot IDs found";
  }
  if (FWEToolkitInitializer::getIt()->isLoginDialogDisplayed(robotName))
  {
    qDebug() << "FWERobotRestartManager::handleRobotToolkitShutdown()"
             << "robotName =" << robotName << "is awaiting user login";
    return;
  }
  if (restartingId == 0)
    return;
  if (restartingId != robotId)
  {
    // The robot is back under another id already.
    KxQRobotToolkit *current = KxQEnv::getIt()->getRobotToolkit(restartingId);
    if (current != nullptr && current->isConnected() && !current->isShuttingDown())
    {
      qDebug() << "FWERobotRestartManager::handleRobotToolkitShutdown()"
               << "robotId =" << robotId << "robotName =" << robotName << "is connected again as"
               << restartingId;
      return;
    }
  }

  RestartData record;
  {
    QMutexLocker locker(&myMutex);
    auto dIter = myRestartingRobotIdToDataMap.find(restartingId);
    if (!KXQ_ASSERT_TEXT(dIter != myRestartingRobotIdToDataMap.end(),
                         "dIter != myRestartingRobotIdToDataMap.end()", UNIT))
      return;
    record = dIter->second;
    if (record.isSubRobot)
    {
      // The central server connects its robots again when it initialises.
      qDebug("FWERobotRestartManager::handleRobotToolkitShutdown() robot %s[%i] is a sub-robot, "
             "will reconnect with central server",
             record.serverName.constData(), restartingId);
      return;
    }
    if (robotId != restartingId)
      addRestartingRobot(robotId, QString::fromUtf8(record.serverName), record.userInfo, 0, nullptr,
                         nullptr);
    if (myRestartingServerToRobotIdMap.count(robotName.toUtf8()) == 0)
    {
      KXQ_ASSERT_TEXT(false, "rIter != myRestartingServerToRobotIdMap.end()", UNIT);
      qDebug("FWERobotRestartManager::handleRobotToolkitShutdown() robot %s not found in id map",
             qPrintable(robotName));
    }
  }
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(RECONNECT_SIGNAL_ID,
                                   new QVariant(QString::fromUtf8(record.serverName)),
                                   new QVariant(record.userInfo.userName()),
                                   new QVariant(record.userInfo.password())));
}

void FWERobotRestartManager::reconnect(const QString &serverName, const QString &userName,
                                       const QString &password)
{
  KxQRobotServerInfo serverInfo;
  {
    QMutexLocker locker(&myMutex);
    if (!isServerRestarting(serverName))
    {
      qDebug() << "FWERobotRestartManager::customEvent() robot " << serverName
               << "is not restarting, discarding RECONNECT_SIGNAL_ID";
      return;
    }
    serverInfo = reconnectTarget(serverName);
    myIsReconnectInProgress = true;
  }
  // Returns once the new toolkit is initialised or the attempt ended; the
  // manager's slots run meanwhile.
  const int robotId =
      FWEToolkitInitializer::getIt()->connectToServer(KxQUserInfo(userName, password), serverInfo);
  QMutexLocker locker(&myMutex);
  if (robotId == 0)
    removeRestartingRobot(serverName);
  myIsReconnectInProgress = false;
}

KxQRobotServerInfo FWERobotRestartManager::reconnectTarget(const QString &serverName)
{
  auto id = myRestartingServerToRobotIdMap.find(serverName.toUtf8());
  auto record = id != myRestartingServerToRobotIdMap.end()
                    ? myRestartingRobotIdToDataMap.find(id->second)
                    : myRestartingRobotIdToDataMap.end();
  if (record == myRestartingRobotIdToDataMap.end() || record->second.hostName.isEmpty())
    return KxQRobotServerInfo(serverName);
  // The same name again, so that the new toolkit takes over the old one's
  // windows; a robot without a name of its own is named by its host.
  const QString host = QString::fromUtf8(record->second.hostName);
  const int port = record->second.port;
  const bool isNamedByHost =
      KxQRobotServerInfo(host, port, QString()).fullServerHostName() == serverName;
  return KxQRobotServerInfo(host, port, isNamedByHost ? QString() : serverName);
}

void FWERobotRestartManager::handleRobotToolkitInitialized(int robotId, const QString &robotName)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  // After the signal's other receivers.
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(TOOLKIT_INITIALIZED_SIGNAL_ID,
                                                           new QVariant(robotName),
                                                           new QVariant(robotId)));
}

void FWERobotRestartManager::doRobotToolkitInitialized(int robotId, const QString &robotName)
{
  KxQRobotToolkit *anyToolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (anyToolkit != nullptr && anyToolkit->isShuttingDown())
  {
    qDebug("FWERobotRestartManager::doRobotToolkitInitialized() robot %s[%i] toolkit already "
           "shutdown, ignoring init",
           qPrintable(robotName), robotId);
    return;
  }
  const int oldId = robotName.isEmpty() ? 0 : findRestartingRobotId(robotName);
  RestartData prior;
  if (oldId == robotId)
  {
    qDebug("FWERobotRestartManager::doRobotToolkitInitialized() robot %s[%i] cannot replace "
           "self, ignoring init",
           qPrintable(robotName), robotId);
    return;
  }
  if (oldId != 0)
  {
    replaceRobotId(oldId, robotId);
    QMutexLocker locker(&myMutex);
    auto it = myRestartingRobotIdToDataMap.find(oldId);
    if (it != myRestartingRobotIdToDataMap.end())
    {
      prior = it->second;
      qDebug("FWERobotRestartManager::doRobotToolkitInitialized() erasing restart data for %i",
             oldId);
      myRestartingRobotIdToDataMap.erase(it);
    }
    auto sIt = myRestartingServerToRobotIdMap.find(robotName.toUtf8());
    if (sIt != myRestartingServerToRobotIdMap.end() && sIt->second == oldId)
    {
      qDebug("FWERobotRestartManager::doRobotToolkitInitialized() erasing restart server for "
             "%s[%i]",
             qPrintable(robotName), oldId);
      myRestartingServerToRobotIdMap.erase(sIt);
    }
  }
  KxQClientRobotToolkit *toolkit = clientToolkit(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  if (!toolkit->isConnected() && !(status != nullptr && status->isInitialized() &&
                                   offers(status, KxQRobotStatusData::STARTUP_STATE) &&
                                   status->startupState() == KxQRobotStatusData::ABOUT_TO_RUN))
    return;
  const QByteArray mapName = prior.mapName;
  const QByteArray checksum = prior.mapChecksum;
  if (status == nullptr)
  {
    if (!toolkit->isCentralServer())
      addRestartingRobot(robotId, toolkit->robotName(), toolkit->userInfo(), prior.mapCheck,
                         mapName.constData(), checksum.constData());
  }
  else
  {
    bool isRegistered = false;
    if (offers(status, KxQRobotStatusData::STARTUP_STATE))
    {
      isRegistered = addRestartingRobot(robotId, toolkit->robotName(), toolkit->userInfo(),
                                        prior.mapCheck, mapName.constData(), checksum.constData());
      connect(status, SIGNAL(startupChanged(int, QString, int)), this,
              SLOT(handleStartupChanged(int, QString, int)), Qt::UniqueConnection);
      showStartupState(status, status->startupState(), status->startupSubstateInfo(),
                       status->startupSecsToRestart());
    }
    else
      qDebug("FWERobotRestartManager::doRobotToolkitInitialized() robot %s[%i] does not provide "
             "startup state",
             qPrintable(robotName), robotId);
    if (offers(status, KxQRobotStatusData::CONFIG_ABOUT_TO_RESTART))
    {
      connect(status, SIGNAL(configAboutToRestart(int)), this,
              SLOT(handleConfigAboutToRestart(int)), Qt::UniqueConnection);
      noteConfigRestart(status->robotId(), status->restartType());
    }
    else
      qDebug("FWERobotRestartManager::doRobotToolkitInitialized() robot %s[%i] does not provide "
             "config restarts",
             qPrintable(robotName), robotId);
    if (oldId != 0 && !isRegistered)
    {
      myPendingMapCheckIdToDataMap[robotId] = prior;
      if (robotMapData(toolkit, this, SLOT(handleMapDataLoaded())) != nullptr)
        QCoreApplication::postEvent(this, new KxQEmitSignalEvent(MAP_CHECK_SIGNAL_ID,
                                                                 new QVariant(robotName),
                                                                 new QVariant(robotId)));
    }
  }
}

void FWERobotRestartManager::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (!KXQ_ASSERT_TEXT(oldRobotId != newRobotId, "(oldRobotId != newRobotId)", UNIT))
    return;
  if (myReplacedRobotIdMap.count(oldRobotId) != 0)
    return;
  myReplacedRobotIdMap[oldRobotId] = newRobotId;
  FWEMainWindowServices *window = FWEMainWindowServices::existingIt();
  if (window != nullptr)
    window->replaceRobotId(oldRobotId, newRobotId);
}

bool FWERobotRestartManager::checkMapChanges(int robotId, KxQMapData *mapData,
                                             const RestartData &record)
{
  if (record.mapCheck == 2 || record.mapName.isEmpty() || mapData == nullptr)
    return true;
  bool isOnlyChecksum = false;
  if (mapData->mapId().toUtf8() == record.mapName)
  {
    if (!mapData->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    {
      myPendingMapCheckIdToDataMap[robotId] = record;
      return false;
    }
    if (QByteArray(mapData->checksum()).left(32) == record.mapChecksum)
      return true;
    isOnlyChecksum = true;
  }
  qDebug("FWERobotRestartManager::checkMapChanges() Map changed for %i", robotId);
  emit robotMapChanged(robotId, mapData->mapId(), isOnlyChecksum);
  return true;
}

void FWERobotRestartManager::removePendingMapCheck(int robotId)
{
  myPendingMapCheckIdToDataMap.erase(robotId);
}

void FWERobotRestartManager::handleMapDataLoaded()
{
  auto *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQMapData *mapData = robotMapData(toolkit);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return;
  const int robotId = toolkit->robotId();
  auto it = myPendingMapCheckIdToDataMap.find(robotId);
  if (it == myPendingMapCheckIdToDataMap.end())
  {
    qDebug("FWERobotRestartManager::handleMapDataLoaded() no restart data for %s[%i]",
           qPrintable(toolkit->robotName()), robotId);
    return;
  }
  const RestartData record = it->second;
  if (checkMapChanges(robotId, mapData, record))
    removePendingMapCheck(robotId);
}

void FWERobotRestartManager::handleMapDataInit()
{
  auto *mapData = qobject_cast<KxQMapData *>(sender());
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return;
  for (int robotId : mapData->robotIds())
  {
    auto it = myPendingMapCheckIdToDataMap.find(robotId);
    if (it == myPendingMapCheckIdToDataMap.end())
      continue;
    const RestartData record = it->second;
    if (checkMapChanges(robotId, mapData, record))
    {
      qDebug("FWERobotRestartManager::handleMapDataInit() checkMapChanges success, no longer "
             "pending robot ID %i",
             robotId);
      myPendingMapCheckIdToDataMap.erase(robotId);
    }
    else
      qDebug("FWERobotRestartManager::handleMapDataInit() checkMapChanges failed for robot ID %i",
             robotId);
  }
}

void FWERobotRestartManager::removeRestartingRobot(const QString &serverName)
{
  QMutexLocker locker(&myMutex);
  if (serverName.isEmpty() || !isServerRestarting(serverName))
    return;
  qDebug("FWERobotRestartManager::removeRestartingRobot() %s", qPrintable(serverName));
  const QByteArray name = serverName.toUtf8();
  myRestartingServerToRobotIdMap.erase(name);
  for (auto it = myRestartingRobotIdToDataMap.begin(); it != myRestartingRobotIdToDataMap.end();)
  {
    if (it->second.serverName == name)
    {
      qDebug("FWERobotRestartManager::removeRestartingRobot() erasing restart data for robot %i",
             it->first);
      it = myRestartingRobotIdToDataMap.erase(it);
    }
    else
      ++it;
  }
}

void FWERobotRestartManager::showStartupState(KxQRobotStatusData *statusData, int state,
                                              const QString &subStateInfo, int secsToRestart)
{
  KxQClientRobotToolkit *toolkit =
      statusData != nullptr ? clientToolkit(statusData->robotId()) : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  const QString name = toolkit->robotName();
  const QString detail = subStateInfo.isEmpty() ? QString() : tr("  (%1)").arg(subStateInfo);
  QString text;
  switch (state)
  {
  case KxQRobotStatusData::STARTING:
    text = tr("%1 is starting.%2").arg(name, detail);
    break;
  case KxQRobotStatusData::FAILED_TO_START:
    text = tr("%1 failed to start.%2%3")
               .arg(name, detail,
                    secsToRestart > 0 ? tr("  Will restart in %1 seconds...").arg(secsToRestart)
                                      : QString());
    break;
  case KxQRobotStatusData::ABOUT_TO_RESTART:
    text = tr("%1 is about to restart.%2").arg(name, detail);
    break;
  case KxQRobotStatusData::ABOUT_TO_RUN:
    text = tr("%1 is initialized.%2").arg(name, detail);
    break;
  case KxQRobotStatusData::RUNNING:
    text = tr("%1 is running.%2").arg(name, detail);
    break;
  case KxQRobotStatusData::UNKNOWN_STARTUP_STATE:
    text = tr("%1's state is not yet known").arg(name);
    break;
  default:
    break;
  }
  showOnStatusBar(text);
}

void FWERobotRestartManager::handleStartupChanged(int state, QString subStateInfo,
                                                  int secsToRestart)
{
  if (sender() == nullptr)
  {
    qDebug() << "FWERobotRestartManager::handleStartupChanged"
             << "null sender";
    return;
  }
  auto *status = qobject_cast<KxQRobotStatusData *>(sender());
  if (!KXQ_ASSERT_TEXT((status != nullptr) && (status->robotId() != KxQ::NULL_ROBOT_ID),
                       "(statusData != NULL) && (statusData->robotId() != KxQ::NULL_ROBOT_ID)",
                       UNIT))
    return;
  showStartupState(status, state, subStateInfo, secsToRestart);
}

void FWERobotRestartManager::handleConfigAboutToRestart(int restartType)
{
  auto *status = qobject_cast<KxQRobotStatusData *>(sender());
  if (!KXQ_ASSERT_TEXT(status != nullptr, "statusData != NULL", UNIT))
    return;
  noteConfigRestart(status->robotId(), restartType);
}

void FWERobotRestartManager::startToolkitInitTimer()
{
  myToolkitInitTimer->start(myToolkitInitTimerMs);
}

void FWERobotRestartManager::handleConnectingToRobotId(int robotId)
{
  QMutexLocker locker(&myMutex);
  if (myIsReconnectInProgress)
    myReconnectingRobotIdToTimeMap[robotId] = now();
  startToolkitInitTimer();
}

void FWERobotRestartManager::handleToolkitInitTimeout()
{
  qDebug("FWERobotRestartManager::handleToolkitInitTimeout())");
  QList<int> retryIds;
  {
    QMutexLocker locker(&myMutex);
    QList<int> goneIds;
    for (const auto &entry : myReconnectingRobotIdToTimeMap)
    {
      KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(entry.first);
      if (toolkit == nullptr)
      {
        qDebug() << "FWERobotRestartManager::handleToolkitInitTimeout())"
                 << "null toolkit for robotID =" << entry.first;
        goneIds << entry.first;
        continue;
      }
      const int elapsed = entry.second.elapsedMsec(now());
      if (!toolkit->isInit() && elapsed >= myToolkitInitRetryMs)
      {
        qDebug() << "FWERobotRestartManager::handleToolkitInitTimeout())"
                 << "robotID =" << entry.first << "not init after" << elapsed / 1000 << "secs";
        retryIds << entry.first;
      }
    }
    for (int id : goneIds)
      myReconnectingRobotIdToTimeMap.erase(id);
  }
  for (int id : retryIds)
  {
    const QString name = KxQEnv::getIt()->robotName(id);
    restartRobot(id, name.isEmpty()
                         ? tr("Client intitialization error. Retrying...")
                         : tr("Client intitialization failed for %1. Retrying...").arg(name));
  }
  if (!retryIds.isEmpty())
    startToolkitInitTimer();
}

void FWERobotRestartManager::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  auto *signal = static_cast<KxQEmitSignalEvent *>(event);
  switch (signal->mySignalCode)
  {
  case RECONNECT_SIGNAL_ID:
    if (signal->myArg1 != nullptr && signal->myArg2 != nullptr && signal->myArg3 != nullptr)
      reconnect(signal->myArg1->toString(), signal->myArg2->toString(), signal->myArg3->toString());
    break;
  case TOOLKIT_INITIALIZED_SIGNAL_ID:
    if (signal->myArg1 != nullptr && signal->myArg2 != nullptr)
      doRobotToolkitInitialized(signal->myArg2->toInt(), signal->myArg1->toString());
    break;
  case MAP_CHECK_SIGNAL_ID:
  {
    if (signal->myArg1 == nullptr || signal->myArg2 == nullptr)
      break;
    const int robotId = signal->myArg2->toInt();
    QPointer<KxQRobotToolkit> toolkitPtr = KxQEnv::getIt()->getRobotToolkit(robotId);
    if (!KXQ_ASSERT_TEXT(!toolkitPtr.isNull(), "toolkitPtr != NULL", UNIT))
      break;
    if (!toolkitPtr->isConnected())
      break;
    KxQMapData *mapData = robotMapData(toolkitPtr.data());
    if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
      break;
    auto it = myPendingMapCheckIdToDataMap.find(toolkitPtr->robotId());
    if (it == myPendingMapCheckIdToDataMap.end())
    {
      qDebug("FWERobotRestartManager::customEvent() error finding restart data for %s[%i]",
             qPrintable(toolkitPtr->robotName()), robotId);
      break;
    }
    const RestartData record = it->second;
    if (checkMapChanges(robotId, mapData, record))
    {
      qDebug("FWERobotRestartManager::customEvent() checkMapChanges returns true for robotId %i "
             "toolkit=%p",
             robotId, static_cast<void *>(toolkitPtr.data()));
      removePendingMapCheck(robotId);
    }
    break;
  }
  default:
    QObject::customEvent(event);
    break;
  }
}
