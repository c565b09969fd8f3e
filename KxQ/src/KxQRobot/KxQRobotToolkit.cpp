#include "KxQRobot/KxQRobotToolkit.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDefaultPrototypesRobot.h"
#include "KxQMap/KxQMapProducer.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQBlockDrivingProducer.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraCollectionProducer.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQClientActionProducer.h"
#include "KxQRobot/KxQClientDistanceRemainingData.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQCommMonitorProducer.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQDataStoreProducer.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDebugReplayProducer.h"
#include "KxQRobot/KxQDigitalIOProducer.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQDistanceRemainingProducer.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQDockingStatusProducer.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQFaultProducer.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQMappingStatusProducer.h"
#include "KxQRobot/KxQNullRobotToolkit.h"
#include "KxQRobot/KxQPayloadData.h"
#include "KxQRobot/KxQPayloadProducer.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"
#include "KxQRobot/KxQQueueProducer.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotAuxPolyProducer.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotProducer.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotStatusProducer.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotTaskListProducer.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQRobot/KxQRobotTraceTasksProducer.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQRobot/KxQRouteListProducer.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "KxQRobot/KxQSafetyStatusProducer.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQSubRobotListProducer.h"

#include "base/KxLog.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <vector>

#include <cstdio>

namespace
{
const char *UNIT = "KxQRobot/KxQRobotToolkit";
const char *DEFAULT_PREFIX = "KxQRobotToolkit: ";
} // namespace

KxQRobotToolkit::KxQRobotToolkit(int robotId)
    : QObject(nullptr), myConnectionState(STATE_NONE), myIsInit(false), myIsConnected(false),
      myIsShutdownStarted(false), myIsShutdownFinished(false), myExitErrorCode(0),
      myRobotId(robotId), myLogPrefix(DEFAULT_PREFIX), myIsUserDisconnectPending(false),
      myRobotCommander(nullptr)
{
  for (int kind = 0; kind < DATA_KIND_COUNT; ++kind)
  {
    myData[kind].store(nullptr);
    myProducers[kind].store(nullptr);
  }
  static const int typeId =
      qRegisterMetaType<KxQRobotToolkit::ConnectionState>("KxQRobotToolkit::ConnectionState");
  (void)typeId;
}

KxQRobotToolkit::~KxQRobotToolkit()
{
  KxLog::log(KxLog::Normal, "%s~KxQRobotToolkit() destroying toolkit for robot %i",
             myLogPrefix.c_str(), myRobotId);
  KxQRobotCommander *commander = myRobotCommander.exchange(nullptr);
  if (commander != nullptr)
    commander->destroyLater();
  delete myQueueGoalsStatus.data();
  if (!myMapProducerPtr.isNull())
  {
    myMapProducerPtr->stopProduction();
    myMapProducerPtr->deleteLater();
    myMapProducerPtr.clear();
  }
  if (KxQMapRobotPrototypeMgr *mgr = myPrototypeMgr.exchange(nullptr))
    mgr->destroyLater();
  // Each kind's producer goes before its subject.
  for (int kind = 0; kind < DATA_KIND_COUNT; ++kind)
  {
    KxQDataProducer *producer = myProducers[kind].exchange(nullptr);
    if (producer != nullptr)
    {
      producer->stopProduction();
      producer->deleteLater();
    }
    KxQDataSubject *subject = myData[kind].exchange(nullptr);
    if (subject != nullptr)
      subject->destroyLater();
  }
  KxLog::log(KxLog::Normal, "%s~KxQRobotToolkit() toolkit for robot %i destroyed",
             myLogPrefix.c_str(), myRobotId);
}

KxQRobotToolkit *KxQRobotToolkit::getIt(int robotId)
{
  KxQEnv *env = KxQEnv::getIt();
  KxQRobotToolkit *toolkit = env->getRobotToolkit(robotId);
  if (toolkit == nullptr && !env->isRobotIdCleared(robotId))
    qWarning("KxQRobotToolkit::getIt(%i) called before toolkit initialized", robotId);
  return toolkit;
}

void KxQRobotToolkit::setIt(KxQRobotToolkit *it)
{
  if (!KXQ_ASSERT(it != NULL, UNIT))
    return;
  if (!KxQEnv::getIt()->setRobotToolkit(it))
    qWarning("KxQRobotToolkit::setIt(), error setting toolkit for robot %i", it->robotId());
}

int KxQRobotToolkit::robotId() const
{
  return myRobotId;
}

void KxQRobotToolkit::destroyLater()
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DESTROY));
  deleteLater();
}

KxQRobotToolkit::ConnectionState KxQRobotToolkit::connectionState()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myConnectionState;
}

QString KxQRobotToolkit::robotName()
{
  return QString();
}

QString KxQRobotToolkit::fullServerHostName()
{
  return QString();
}

int KxQRobotToolkit::robotModelType()
{
  KxQSafetyStatusData *safety = getSafetyStatusData();
  return safety != nullptr ? safety->robotType() : 0;
}

QString KxQRobotToolkit::robotModel()
{
  KxQSafetyStatusData *safety = getSafetyStatusData();
  return safety != nullptr ? safety->model() : QString();
}

QString KxQRobotToolkit::robotDisplayName(bool capitalised)
{
  if (isCentralServer())
    return tr("%1 %2").arg(KxQEnv::getIt()->centralServerName(), robotName());
  return capitalised ? tr("Robot %1").arg(robotName()) : tr("robot %1").arg(robotName());
}

int KxQRobotToolkit::parentRobotId()
{
  return 0;
}

int KxQRobotToolkit::centralServerId()
{
  return isCentralServer() ? robotId() : parentRobotId();
}

int KxQRobotToolkit::connectionId()
{
  return 0;
}

void KxQRobotToolkit::doSuspendConnection() {}

void KxQRobotToolkit::setStartupComplete() {}

bool KxQRobotToolkit::connectInitialized(QObject *receiver, const char *initializedSlot,
                                         const char *destroyedSlot)
{
  if (receiver != nullptr && destroyedSlot != nullptr)
  {
    disconnect(this, SIGNAL(destroyed()), receiver, destroyedSlot);
    connect(this, SIGNAL(destroyed()), receiver, destroyedSlot);
  }
  if (!isInit() && receiver != nullptr && initializedSlot != nullptr)
  {
    disconnect(this, SIGNAL(initialized()), receiver, initializedSlot);
    connect(this, SIGNAL(initialized()), receiver, initializedSlot);
  }
  return isInit();
}

bool KxQRobotToolkit::isInit()
{
  lock("KxQRobotToolkit::isInit()");
  const bool result = myIsInit;
  unlock("KxQRobotToolkit::isInit()");
  return result;
}

void KxQRobotToolkit::logAwaitedData() {}

void KxQRobotToolkit::setConnectionTimeout(int) {}

bool KxQRobotToolkit::isConnected()
{
  lock("KxQRobotToolkit::isConnected()");
  const bool result = myIsConnected && !myIsShutdownStarted;
  unlock("KxQRobotToolkit::isConnected()");
  return result;
}

bool KxQRobotToolkit::hasPassword()
{
  return false;
}

bool KxQRobotToolkit::isCentralServer()
{
  return false;
}

bool KxQRobotToolkit::isSubRobot()
{
  return false;
}

bool KxQRobotToolkit::isCentralQueueAvailable()
{
  return false;
}

int KxQRobotToolkit::exitErrorCode()
{
  return myExitErrorCode;
}

QString KxQRobotToolkit::errorMessage()
{
  lock("KxQRobotToolkit::errorMessage()");
  const QString result = QString::fromStdString(myErrorMessage);
  unlock("KxQRobotToolkit::errorMessage()");
  return result;
}

bool KxQRobotToolkit::isShuttingDown()
{
  lock("KxQRobotToolkit::isShuttingDown()");
  const bool result = myIsShutdownStarted;
  unlock("KxQRobotToolkit::isShuttingDown()");
  return result;
}

void KxQRobotToolkit::shutdown()
{
  KxLog::log(KxLog::Normal, "%sshutdown in progress", myLogPrefix.c_str());
  startNonBlockingShutdown();
  finishNonBlockingShutdown();
}

bool KxQRobotToolkit::shutdownForRestart()
{
  return false;
}

void KxQRobotToolkit::startNonBlockingShutdown()
{
  lock("KxQRobotToolkit::startNonBlockingShutdown()");
  const bool started = myIsShutdownStarted;
  unlock("KxQRobotToolkit::startNonBlockingShutdown()");
  if (started)
    return;
  emit aboutToShutdown(myRobotId);
  lock("KxQRobotToolkit::startNonBlockingShutdown()");
  myIsShutdownStarted = true;
  unlock("KxQRobotToolkit::startNonBlockingShutdown()");
}

void KxQRobotToolkit::finishNonBlockingShutdown()
{
  lock("KxQRobotToolkit::finishNonBlockingShutdown()");
  const bool finished = myIsShutdownFinished;
  myIsShutdownFinished = true;
  unlock("KxQRobotToolkit::finishNonBlockingShutdown()");
  if (!finished)
    emit shutdownComplete(myRobotId);
}

bool KxQRobotToolkit::isConnectThreadFinished()
{
  return true;
}

bool KxQRobotToolkit::isConnectionClosed()
{
  return true;
}

bool KxQRobotToolkit::isInitResetOnDisconnect()
{
  return true;
}

void KxQRobotToolkit::deleteProducers()
{
  std::vector<KxQDataSubject *> subjects;
  std::vector<KxQDataProducer *> producers;
  KxQRobotCommander *commander = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    for (int kind = 0; kind < DATA_KIND_COUNT; ++kind)
    {
      subjects.push_back(myData[kind].load());
      producers.push_back(myProducers[kind].exchange(nullptr));
    }
    commander = myRobotCommander.exchange(nullptr);
    producers.push_back(myMapProducerPtr.data());
    myMapProducerPtr.clear();
  }
  // Outside the lock: stopping a producer waits for its handlers to end.
  for (KxQDataSubject *subject : subjects)
  {
    if (subject == nullptr)
      continue;
    subject->setProducer(nullptr);
    subject->setInitialized(false);
  }
  for (KxQDataProducer *producer : producers)
  {
    if (producer == nullptr)
      continue;
    producer->stopProduction();
    producer->deleteLater();
  }
  if (commander != nullptr)
    commander->destroyLater();
}

template <class Data, class Producer>
Data *KxQRobotToolkit::dataOf(DataKind kind, Producer *(KxQRobotToolkit::*producerOf)(),
                              bool anyThread, void (*setUp)(Data *))
{
  return dataMadeBy<Data>(kind, producerOf, anyThread,
                          [this, setUp](Producer *producer)
                          {
                            Data *made = new Data(myRobotId, producer);
                            if (setUp != nullptr)
                              setUp(made);
                            return made;
                          });
}

template <class Data, class Producer, class Make>
Data *KxQRobotToolkit::dataMadeBy(DataKind kind, Producer *(KxQRobotToolkit::*producerOf)(),
                                  bool anyThread, const Make &make)
{
  KxQDataSubject *subject = myData[kind].load();
  Producer *producer = nullptr;
  Data *bound = nullptr;
  if (subject == nullptr)
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myData[kind].load() == nullptr)
    {
      producer = (this->*producerOf)();
      if (producer != nullptr)
      {
        bound = make(producer);
        if (QThread::currentThread() != thread())
          bound->moveToThread(thread());
        myData[kind].store(bound);
      }
    }
  }
  else if (anyThread || (QThread::currentThread() == thread() && isConnected()))
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (subject->producer() == nullptr)
    {
      producer = (this->*producerOf)();
      if (producer == nullptr)
        return nullptr;
      subject->setProducer(producer);
      bound = static_cast<Data *>(subject);
    }
  }
  // Bound outside the toolkit lock: a producer starts by asking the
  // environment for its interval, and the environment asks the toolkits.
  if (bound != nullptr)
    producer->startProduction(bound);
  return static_cast<Data *>(myData[kind].load());
}

KxQRobotData *KxQRobotToolkit::getRobotData()
{
  return dataOf<KxQRobotData>(ROBOT_KIND, &KxQRobotToolkit::getRobotProducer, false,
                              [](KxQRobotData *data)
                              {
                                data->setType(QStringLiteral("robotData"));
                                data->setTag(QStringLiteral("robot"));
                              });
}

KxQClientDistanceRemainingData *KxQRobotToolkit::getClientDistanceRemainingData()
{
  return dataOf<KxQClientDistanceRemainingData>(
      DISTANCE_REMAINING_KIND, &KxQRobotToolkit::getClientDistanceRemainingProducer, true);
}

KxQCommMonitorData *KxQRobotToolkit::getCommMonitorData()
{
  return dataOf<KxQCommMonitorData>(COMM_MONITOR_KIND, &KxQRobotToolkit::getCommMonitorProducer,
                                    false);
}

KxQDockingStatusData *KxQRobotToolkit::getDockingStatusData()
{
  return dataOf<KxQDockingStatusData>(DOCKING_STATUS_KIND,
                                      &KxQRobotToolkit::getDockingStatusProducer, false);
}

KxQMappingStatusData *KxQRobotToolkit::getMappingStatusData()
{
  return dataOf<KxQMappingStatusData>(MAPPING_STATUS_KIND,
                                      &KxQRobotToolkit::getMappingStatusProducer, false);
}

KxQRobotStatusData *KxQRobotToolkit::getRobotStatusData()
{
  return dataOf<KxQRobotStatusData>(ROBOT_STATUS_KIND, &KxQRobotToolkit::getRobotStatusProducer,
                                    false);
}

KxQSafetyStatusData *KxQRobotToolkit::getSafetyStatusData()
{
  return dataOf<KxQSafetyStatusData>(SAFETY_STATUS_KIND, &KxQRobotToolkit::getSafetyStatusProducer,
                                     false);
}

KxQQueueData *KxQRobotToolkit::getQueueData()
{
  return dataOf<KxQQueueData>(QUEUE_KIND, &KxQRobotToolkit::getQueueProducer, false,
                              [](KxQQueueData *data) { data->setTreeMode(true); });
}

KxQDebugReplayData *KxQRobotToolkit::getDebugReplayData()
{
  return dataOf<KxQDebugReplayData>(DEBUG_REPLAY_KIND, &KxQRobotToolkit::getDebugReplayProducer,
                                    false);
}

KxQRobotTraceTasksData *KxQRobotToolkit::getRobotTraceTasksData()
{
  return dataOf<KxQRobotTraceTasksData>(
      TRACE_TASKS_KIND, &KxQRobotToolkit::getRobotTraceTasksProducer, false,
      [](KxQRobotTraceTasksData *data)
      { data->setObjectName(QStringLiteral("Robot Trace Tasks Data")); });
}

KxQSubRobotListData *KxQRobotToolkit::getSubRobotListData()
{
  const bool isMade = myData[SUB_ROBOT_LIST_KIND].load() != nullptr;
  KxQSubRobotListData *list = dataOf<KxQSubRobotListData>(
      SUB_ROBOT_LIST_KIND, &KxQRobotToolkit::getSubRobotListProducer, false);
  // New rows after start-up connect their robots.
  if (list != nullptr && !isMade)
    connect(list, SIGNAL(rowsInserted(const QModelIndex &, int, int)), this,
            SLOT(handleSubRobotListRowsInserted(const QModelIndex &, int, int)),
            Qt::UniqueConnection);
  return list;
}

KxQQueueProducer *KxQRobotToolkit::getQueueProducer()
{
  return nullptr;
}

KxQCameraCollectionData *KxQRobotToolkit::getCameraCollectionData()
{
  return dataOf<KxQCameraCollectionData>(CAMERA_COLLECTION_KIND,
                                         &KxQRobotToolkit::getCameraCollectionProducer, false);
}

KxQCameraData *KxQRobotToolkit::getCameraData(const QString &cameraName)
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getCameraData(cameraName) : nullptr;
}

KxQVideoData *KxQRobotToolkit::getVideoData(const QString &cameraName)
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getVideoData(cameraName) : nullptr;
}

KxQCameraCollectionProducer *KxQRobotToolkit::getCameraCollectionProducer()
{
  return nullptr;
}

KxQQueueGoalsStatus *KxQRobotToolkit::getQueueGoalsStatus()
{
  if (myQueueGoalsStatus.isNull())
  {
    KxQQueueData *queue = getQueueData();
    if (queue == nullptr)
      return nullptr;
    // The queue's goals do not wait for the map: a robot's map data comes
    // after its map name, or never. The map is attached whenever it loads.
    KxQMapData *map = getMapData();
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myQueueGoalsStatus.isNull())
    {
      KxQQueueGoalsStatus *goals = new KxQQueueGoalsStatus(queue, map);
      // It follows the queue's signals on the toolkit's (GUI) thread.
      if (QThread::currentThread() != thread())
        goals->moveToThread(thread());
      connect(this, &KxQRobotToolkit::mapDataLoaded, goals,
              [this, goals](const QString &, bool) { goals->setMapData(getMapData()); });
      myQueueGoalsStatus = goals;
    }
  }
  return myQueueGoalsStatus.data();
}

KxQRouteListData *KxQRobotToolkit::getRouteListData()
{
  return dataMadeBy<KxQRouteListData>(
      ROUTE_LIST_KIND, &KxQRobotToolkit::getRouteListProducer, false,
      [this](KxQRouteListProducer *producer)
      {
        KxQRouteListData *made = new KxQRouteListData(myRobotId, producer);
        made->setObjectName(QStringLiteral("Route List Data"));
        return made;
      });
}

KxQRobotTaskData *KxQRobotToolkit::getRobotTaskData()
{
  return dataOf<KxQRobotTaskData>(
      ROBOT_TASK_KIND, &KxQRobotToolkit::getTaskListProducer, false,
      [](KxQRobotTaskData *data) { data->setObjectName(QStringLiteral("Robot Task List Model")); });
}

KxQTaskListData *KxQRobotToolkit::getTaskListData()
{
  return dataMadeBy<KxQTaskListData>(TASK_LIST_KIND, &KxQRobotToolkit::getTaskListProducer, false,
                                     [this](KxQRobotTaskListProducer *)
                                     {
                                       KxQTaskListData *made = new KxQTaskListData(myRobotId);
                                       made->setObjectName(QStringLiteral("Robot Task List"));
                                       return made;
                                     });
}

KxQRouteListProducer *KxQRobotToolkit::getRouteListProducer()
{
  return nullptr;
}

KxQRobotTaskListProducer *KxQRobotToolkit::getTaskListProducer()
{
  return nullptr;
}

KxQClientConfigData *KxQRobotToolkit::getConfigData()
{
  return nullptr;
}

KxQAudioData *KxQRobotToolkit::getAudioData()
{
  return nullptr;
}

KxQClientConfigData *KxQRobotToolkit::getServerConfigData()
{
  return nullptr;
}

KxQClientVolumeData *KxQRobotToolkit::getVolumeData()
{
  return nullptr;
}

KxQDataStoreData *KxQRobotToolkit::getDataStoreData()
{
  const QString name =
      isCentralServer() ? QStringLiteral("Central Data Store") : QStringLiteral("Data Store");
  return dataMadeBy<KxQDataStoreData>(DATA_STORE_KIND, &KxQRobotToolkit::getDataStoreProducer,
                                      false,
                                      [this, name](KxQDataStoreProducer *producer)
                                      { return new KxQDataStoreData(myRobotId, producer, name); });
}

KxQDigitalInputData *KxQRobotToolkit::getDigitalInputData()
{
  return dataOf<KxQDigitalInputData>(DIGITAL_INPUT_KIND, &KxQRobotToolkit::getDigitalInputProducer,
                                     false);
}

KxQDigitalOutputData *KxQRobotToolkit::getDigitalOutputData()
{
  return dataOf<KxQDigitalOutputData>(DIGITAL_OUTPUT_KIND,
                                      &KxQRobotToolkit::getDigitalOutputProducer, false);
}

KxQDownloadStatusData *KxQRobotToolkit::getDownloadStatusData()
{
  KxQDataSubject *subject = myData[DOWNLOAD_STATUS_KIND].load();
  if (subject == nullptr)
  {
    // Made and initialised before the toolkit's lock is taken: the
    // subjects' lock ranks below it.
    auto *made = new KxQDownloadStatusData(myRobotId);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    made->setInitialized(true);
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      subject = myData[DOWNLOAD_STATUS_KIND].load();
      if (subject == nullptr)
      {
        myData[DOWNLOAD_STATUS_KIND].store(made);
        subject = made;
        made = nullptr;
      }
    }
    // Another thread's came first.
    if (made != nullptr)
      made->deleteLater();
  }
  return static_cast<KxQDownloadStatusData *>(subject);
}

KxQDataStoreProducer *KxQRobotToolkit::getDataStoreProducer()
{
  return nullptr;
}

KxQFaultData *KxQRobotToolkit::getFaultData()
{
  return dataOf<KxQFaultData>(FAULT_KIND, &KxQRobotToolkit::getFaultProducer, false);
}

KxQBlockDrivingData *KxQRobotToolkit::getBlockDrivingData()
{
  return dataOf<KxQBlockDrivingData>(BLOCK_DRIVING_KIND, &KxQRobotToolkit::getBlockDrivingProducer,
                                     false);
}

KxQFaultProducer *KxQRobotToolkit::getFaultProducer()
{
  return nullptr;
}

KxQDebugReplayProducer *KxQRobotToolkit::getDebugReplayProducer()
{
  return nullptr;
}

KxQBlockDrivingProducer *KxQRobotToolkit::getBlockDrivingProducer()
{
  return nullptr;
}

KxQDigitalIOProducer *KxQRobotToolkit::getDigitalInputProducer()
{
  return nullptr;
}

KxQClientActionData *KxQRobotToolkit::getClientActionData()
{
  return dataOf<KxQClientActionData>(CLIENT_ACTION_KIND, &KxQRobotToolkit::getClientActionProducer,
                                     true);
}

KxQClientActionProducer *KxQRobotToolkit::getClientActionProducer()
{
  return nullptr;
}

KxQRobotTraceTasksProducer *KxQRobotToolkit::getRobotTraceTasksProducer()
{
  return nullptr;
}

KxQPayloadData *KxQRobotToolkit::getPayloadData()
{
  return dataOf<KxQPayloadData>(PAYLOAD_KIND, &KxQRobotToolkit::getPayloadProducer, false);
}

KxQPayloadProducer *KxQRobotToolkit::getPayloadProducer()
{
  return nullptr;
}

KxQSubRobotListProducer *KxQRobotToolkit::getSubRobotListProducer()
{
  return nullptr;
}

KxQRobotAuxPolyData *KxQRobotToolkit::getPathData()
{
  return dataOf<KxQRobotAuxPolyData>(PATH_KIND, &KxQRobotToolkit::getPathProducer, false,
                                     [](KxQRobotAuxPolyData *data)
                                     {
                                       data->setObjectName(QStringLiteral("Path Data"));
                                       data->setType(QStringLiteral("pathData"));
                                       data->setTag(QStringLiteral("path"));
                                     });
}

KxQRobotAuxPolyData *KxQRobotToolkit::getLocalizationData()
{
  return dataOf<KxQRobotAuxPolyData>(LOCALIZATION_KIND, &KxQRobotToolkit::getLocalizationProducer,
                                     true,
                                     [](KxQRobotAuxPolyData *data)
                                     {
                                       data->setObjectName(QStringLiteral("Localization Data"));
                                       data->setType(QStringLiteral("locData"));
                                       data->setTag(QStringLiteral("localization"));
                                     });
}

KxQRobotAuxPolyData *KxQRobotToolkit::getAuxData(const QString &)
{
  return nullptr;
}

KxQDigitalIOProducer *KxQRobotToolkit::getDigitalOutputProducer()
{
  return nullptr;
}

KxQRobotAuxPolyProducer *KxQRobotToolkit::getPathProducer()
{
  return nullptr;
}

KxQDirData *KxQRobotToolkit::getDirData()
{
  return nullptr;
}

KxQRobotAuxPolyProducer *KxQRobotToolkit::getLocalizationProducer()
{
  return nullptr;
}

KxQFileTransferMgr *KxQRobotToolkit::getFileTransferMgr()
{
  return nullptr;
}

KxQMessageMgr *KxQRobotToolkit::getMessageMgr()
{
  return nullptr;
}

KxQRobotAuxPolyProducer *KxQRobotToolkit::getAuxDataProducer(const QString &)
{
  return nullptr;
}

KxQMapData *KxQRobotToolkit::getMapData(QObject *receiver, const char *slot)
{
  if (!isMapDataAvailable())
    return nullptr;
  KxQEnv *env = KxQEnv::getIt();
  KxQMapData *mapData = env->mapDataOfRobot(myRobotId);
  if (receiver != nullptr && slot != nullptr)
  {
    disconnect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, slot);
    connect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, slot);
  }
  if (mapData != nullptr && isInit())
    return mapData;
  if (mapData != nullptr)
    env->setRobotMap(myRobotId, mapData->mapId());
  if (myMapProducerPtr.isNull())
  {
    KxQMapProducer *producer = getMapProducer();
    if (producer == nullptr)
      return mapData;
    myMapProducerPtr = producer;
    producer->startProduction();
  }
  if (mapData != nullptr)
    return mapData;
  return myMapProducerPtr.isNull() ? nullptr : myMapProducerPtr->mapData();
}

KxQMapProducer *KxQRobotToolkit::getMapProducer()
{
  return myMapProducerPtr.data();
}

KxQMapRobotPrototypeMgr *KxQRobotToolkit::getPrototypeMgr()
{
  KxQMapRobotPrototypeMgr *mgr = myPrototypeMgr.load();
  if (mgr != nullptr)
    return mgr;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mgr = myPrototypeMgr.load();
  if (mgr == nullptr)
  {
    mgr = new KxQMapRobotPrototypeMgr(myRobotId);
    if (QThread::currentThread() != thread())
      mgr->moveToThread(thread());
    if (!isCentralServer())
    {
      KxQMapDefaultPrototypesRobot defaults;
      defaults.registerDefaults(mgr);
    }
    myPrototypeMgr.store(mgr);
  }
  return mgr;
}

int KxQRobotToolkit::queueRobotId()
{
  const int parentId = parentRobotId();
  return parentId != KxQ::NULL_ROBOT_ID ? parentId : myRobotId;
}

bool KxQRobotToolkit::isManagingOwnMapData()
{
  return true;
}

bool KxQRobotToolkit::isMapCategorySupported(const QString &)
{
  return true;
}

bool KxQRobotToolkit::isMapDataAvailable()
{
  return isDataAvailable(QStringLiteral("mapData"));
}

QString KxQRobotToolkit::queueDataName()
{
  return isCentralQueueAvailable() ? QStringLiteral("queueDataCentral")
                                   : QStringLiteral("queueDataLocal");
}

void KxQRobotToolkit::lock(const char *)
{
  myMutex.lock();
}

void KxQRobotToolkit::unlock(const char *)
{
  myMutex.unlock();
}

void KxQRobotToolkit::setConnectionState(KxQRobotToolkit::ConnectionState state)
{
  bool isInitReset = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!changeConnectionStateLocked(state, &isInitReset))
      return;
  }
  announceConnectionState(state, isInitReset);
}

bool KxQRobotToolkit::changeConnectionStateLocked(ConnectionState state, bool *isInitReset)
{
  if (state == myConnectionState && state != STATE_DISCONNECTED)
    return false;
  myConnectionState = state;
  // The flag goes in the same hold of the lock: nobody sees a robot
  // disconnected and still initialised.
  *isInitReset = state == STATE_DISCONNECTED && myIsInit && isInitResetOnDisconnect();
  if (*isInitReset)
    myIsInit = false;
  return true;
}

void KxQRobotToolkit::announceConnectionState(ConnectionState state, bool isInitReset)
{
  qDebug("KxQRobotToolkit: %i State %i", myRobotId, int(state));
  qDebug("%s State %i", KxQ::robotName(myRobotId), int(state));
  if (isInitReset)
  {
    KxLog::log(KxLog::Normal, "%sKxQRobotToolkit::setConnectionState() initialisation reset",
               logPrefix().c_str());
    // Told once the toolkit's lock is let go: the environment's comes first.
    KxQEnv::toolkitInitChanged(this);
  }
  emit connectionStateChanged(myRobotId, connectionState());
}

void KxQRobotToolkit::finishInit() {}

void KxQRobotToolkit::setUserDisconnectPending(bool isPending)
{
  KxLog::log(KxLog::Normal, "%sKxQRobotToolkit::setUserDisconnectPending() %i", myLogPrefix.c_str(),
             int(isPending));
  myIsUserDisconnectPending = isPending;
}

bool KxQRobotToolkit::isUserDisconnectPending()
{
  return myIsUserDisconnectPending;
}

std::string KxQRobotToolkit::logPrefix()
{
  lock("KxQRobotToolkit::logPrefix()");
  const std::string result = myLogPrefix;
  unlock("KxQRobotToolkit::logPrefix()");
  return result;
}

void KxQRobotToolkit::handleSuspendConnection() {}

void KxQRobotToolkit::handleResumeConnection() {}

void KxQRobotToolkit::setInit(bool isInit)
{
  // Asked before taking the toolkit lock: the environment lock is never taken
  // inside it.
  const bool isNamedPrefix = isInit && (isCentralServer() || KxQEnv::getIt()->isMultiRobot());
  lock("KxQRobotToolkit::setInit()");
  if (isInit == myIsInit)
  {
    unlock("KxQRobotToolkit::setInit()");
    return;
  }
  myIsInit = isInit;
  if (isInit)
  {
    // The map data and configuration hand-over joins here with the data
    // getters of the toolkit.
    if (isNamedPrefix)
    {
      std::string prefix;
      const QString name = robotName();
      if (!name.isEmpty())
      {
        char buffer[512];
        snprintf(buffer, sizeof(buffer), "%s[%i]: ", name.toUtf8().constData(), myRobotId);
        prefix = buffer;
      }
      prefix += DEFAULT_PREFIX;
      myLogPrefix = prefix;
    }
    if (myErrorMessage.empty())
      QCoreApplication::postEvent(
          this, new KxQEmitSignalEvent(SIGNAL_STATUS_MESSAGE,
                                       new QVariant(tr("Initialization complete."))));
    QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_INITIALIZED));
  }
  unlock("KxQRobotToolkit::setInit()");
  KxQEnv::toolkitInitChanged(this);
}

void KxQRobotToolkit::setConnected(bool isConnected)
{
  bool isStateChanged = false;
  bool isInitReset = false;
  const ConnectionState state = isConnected ? STATE_CONNECTED : STATE_DISCONNECTED;
  {
    // The flag and the state change together; what they set off runs after
    // the lock is let go.
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (isConnected == myIsConnected || myIsShutdownStarted)
      return;
    KxLog::log(KxLog::Normal, "%ssetConnected() robot = %i, connected = %i", myLogPrefix.c_str(),
               myRobotId, int(isConnected));
    myIsConnected = isConnected;
    if (isConnected ? myConnectionState < STATE_CONNECTED : myConnectionState >= STATE_CONNECTED)
      isStateChanged = changeConnectionStateLocked(state, &isInitReset);
  }
  if (isStateChanged)
    announceConnectionState(state, isInitReset);
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_CONNECTED, new QVariant(isConnected)));
}

void KxQRobotToolkit::setExitErrorCode(int errorCode)
{
  if (myExitErrorCode.exchange(errorCode) == errorCode)
    return;
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_EXIT_ERROR_CODE, new QVariant(errorCode)));
}

void KxQRobotToolkit::setErrorMessage(QString msg)
{
  lock("KxQRobotToolkit::setErrorMessage()");
  myErrorMessage = msg.isNull() ? std::string() : msg.toStdString();
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_ERROR_MESSAGE, new QVariant(msg)));
  unlock("KxQRobotToolkit::setErrorMessage()");
}

void KxQRobotToolkit::setStatusMessage(QString msg)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_STATUS_MESSAGE, new QVariant(msg)));
}

void KxQRobotToolkit::setMapDataLoaded(bool isReload)
{
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_MAP_DATA_LOADED, new QVariant(isReload)));
}

void KxQRobotToolkit::handleSubRobotListRowsInserted(const QModelIndex &, int, int)
{
  // Once for every burst of rows (a list in several packets brings
  // hundreds in one loop turn), not once a row.
  static const char *const PENDING = "kxqSubRobotRowsPending";
  if (property(PENDING).toBool())
    return;
  setProperty(PENDING, true);
  QTimer::singleShot(0, this,
                     [this]
                     {
                       setProperty(PENDING, false);
                       if (isInit() && connectionState() == STATE_READY)
                         finishInit();
                     });
}

void KxQRobotToolkit::handleConfigAboutToRestart(int) {}

void KxQRobotToolkit::handleStartupStateChanged(int, QString, int) {}

void KxQRobotToolkit::customEvent(QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
    return;
  KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (signalEvent == nullptr)
    return;
  const int code = signalEvent->mySignalCode;
  if (code != SIGNAL_DESTROY && isShuttingDown())
  {
    qDebug("%scustomEvent() robot %i dropping event due to shutdown (signal ID = %i)",
           myLogPrefix.c_str(), myRobotId, code);
    return;
  }
  QVariant *arg = signalEvent->myArg1;
  switch (code)
  {
  case SIGNAL_INITIALIZED:
    finishInit();
    emit initialized();
    emit initialized(myRobotId);
    break;
  case SIGNAL_CONNECTED:
  {
    const bool connected = arg != nullptr ? arg->toBool() : false;
    emit connectionChanged(connected);
    emit connectionChanged(myRobotId, connected);
    if (!connected)
      setConnectionState(STATE_DISCONNECTED);
    break;
  }
  case SIGNAL_STATUS_MESSAGE:
  {
    const QString msg = arg != nullptr ? arg->toString() : QString();
    emit statusMessageChanged(msg);
    emit statusMessageChanged(myRobotId, msg);
    break;
  }
  case SIGNAL_ERROR_MESSAGE:
  {
    const QString msg = arg != nullptr ? arg->toString() : QString();
    emit errorMessageChanged(msg);
    emit errorMessageChanged(myRobotId, msg);
    break;
  }
  case SIGNAL_MAP_DATA_LOADED:
  {
    const bool isReload = arg != nullptr ? arg->toBool() : false;
    // The map the robot now uses; empty without map data.
    KxQMapData *mapData = getMapData(nullptr, nullptr);
    emit mapDataLoaded(mapData != nullptr ? mapData->mapId() : QString(""), isReload);
    break;
  }
  case SIGNAL_EXIT_ERROR_CODE:
  {
    const int errorCode = arg != nullptr ? arg->toInt() : 0;
    emit exitErrorCodeChanged(errorCode);
    emit exitErrorCodeChanged(myRobotId, errorCode);
    break;
  }
  case SIGNAL_DESTROY:
    // Not under the toolkit's lock: the environment hears of it.
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}

KxQNullRobotToolkit::KxQNullRobotToolkit(int robotId) : KxQRobotToolkit(robotId) {}

KxQNullRobotToolkit::~KxQNullRobotToolkit() = default;

void KxQNullRobotToolkit::requestRestart()
{
  init();
}

void KxQNullRobotToolkit::init()
{
  setConnected(true);
  setInit(true);
}

KxQMainStatus *KxQNullRobotToolkit::getMainStatus()
{
  return nullptr;
}

KxQRobotCommander *KxQNullRobotToolkit::getRobotCommander()
{
  return nullptr;
}

bool KxQNullRobotToolkit::isDataAvailable(const QString &)
{
  return false;
}

QStringList KxQNullRobotToolkit::auxDataNames()
{
  return QStringList();
}

KxQRobotProducer *KxQNullRobotToolkit::getRobotProducer()
{
  return nullptr;
}

KxQDistanceRemainingProducer *KxQNullRobotToolkit::getClientDistanceRemainingProducer()
{
  return nullptr;
}

KxQCommMonitorProducer *KxQNullRobotToolkit::getCommMonitorProducer()
{
  return nullptr;
}

KxQDockingStatusProducer *KxQNullRobotToolkit::getDockingStatusProducer()
{
  return nullptr;
}

KxQMappingStatusProducer *KxQNullRobotToolkit::getMappingStatusProducer()
{
  return nullptr;
}

KxQRobotStatusProducer *KxQNullRobotToolkit::getRobotStatusProducer()
{
  return nullptr;
}

KxQSafetyStatusProducer *KxQNullRobotToolkit::getSafetyStatusProducer()
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// What the folders below the toolkit ask of robots (KxQHooks), filled in
// with the toolkit the environment works with.

namespace
{
KxQRobotToolkit *makeNullToolkit()
{
  return new KxQNullRobotToolkit(KxQ::NULL_ROBOT_ID);
}

QObject *toolkitMapData(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getMapData() : nullptr;
}

bool sendToolkitCommand(int robotId, int commandId, const QVariantList &args)
{
  KxQRobotCommander *cmdr = KxQRobotCommander::getIt(robotId);
  if (cmdr == nullptr)
    return false;
  const auto isText = [&args](int i) { return args.at(i).type() == QVariant::String; };
  if (args.size() == 1 && isText(0))
    cmdr->sendCommand(commandId, args.at(0).toString());
  else if (args.size() == 2 && isText(0) && isText(1))
    cmdr->sendCommand(commandId, args.at(0).toString(), args.at(1).toString());
  else if (args.size() == 2 && isText(0))
    cmdr->sendCommand(commandId, args.at(0).toString(), args.at(1).toInt());
  else if (args.size() == 4 && isText(0) && isText(1))
    cmdr->sendCommand(commandId, args.at(0).toString(), args.at(1).toString(), args.at(2).toInt(),
                      args.at(3).toInt());
  else
    KXQ_ASSERT_TEXT(false, "command arguments of a sendCommand", UNIT);
  return true;
}

KxQRobotServerUserPrefs *makeServerUserPrefs(QObject *parent, const char *name)
{
  return new KxQRobotServerUserPrefs(true, parent, name);
}

static_assert(
    int(KxQHooks::EXECUTE_MACRO) == KxQRobotCommands::EXECUTE_MACRO &&
        int(KxQHooks::EXECUTE_MACRO_TEMPLATE) == KxQRobotCommands::EXECUTE_MACRO_TEMPLATE &&
        int(KxQHooks::PATROL_ROUTE) == KxQRobotCommands::PATROL_ROUTE &&
        int(KxQHooks::PATROL_ROUTE_WITH_COUNT) == KxQRobotCommands::PATROL_ROUTE_WITH_COUNT &&
        int(KxQHooks::PATROL_ROUTE_FROM_INDEX) == KxQRobotCommands::PATROL_ROUTE_FROM_INDEX,
    "the task commands are the commander's");

const bool robotHooksSet = []
{
  KxQHooks &hooks = KxQHooks::get();
  hooks.makeNullRobotToolkit = &makeNullToolkit;
  hooks.robotMapData = &toolkitMapData;
  hooks.sendRobotCommand = &sendToolkitCommand;
  hooks.makeRobotServerUserPrefs = &makeServerUserPrefs;
  return true;
}();
} // namespace
