// The data side of a client toolkit: which kinds the server offers, the
// producers, the requests after connecting, the awaited names and the
// server's lists (commands, drawings, map categories).

#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientBlockDrivingProducer.h"
#include "KxQClient/KxQClientCameraCollectionProducer.h"
#include "KxQClient/KxQClientCentralQueueProducer.h"
#include "KxQClient/KxQClientClientActionProducer.h"
#include "KxQClient/KxQClientCommMonitorProducer.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQClient/KxQClientDataStoreProducer.h"
#include "KxQClient/KxQClientDebugReplayProducer.h"
#include "KxQClient/KxQClientDigitalInputProducer.h"
#include "KxQClient/KxQClientDigitalOutputProducer.h"
#include "KxQClient/KxQClientDistanceRemainingProducer.h"
#include "KxQClient/KxQClientDockingStatusProducer.h"
#include "KxQClient/KxQClientFaultProducer.h"
#include "KxQClient/KxQClientMapProducer.h"
#include "KxQClient/KxQClientMappingStatusProducer.h"
#include "KxQClient/KxQClientPayloadProducer.h"
#include "KxQClient/KxQClientQueueProducer.h"
#include "KxQClient/KxQClientRobotAuxPolyProducer.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientRobotProducer.h"
#include "KxQClient/KxQClientRobotStatusProducer.h"
#include "KxQClient/KxQClientRobotTaskListProducer.h"
#include "KxQClient/KxQClientRobotTraceTasksProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientRouteListProducer.h"
#include "KxQClient/KxQClientSafetyStatusProducer.h"
#include "KxQClient/KxQMapPrototypeEvent.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQPayloadData.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotToolkit";

/// The server request whose presence makes a kind available ("" where the
/// check decides otherwise). Kinds without a row are not checked.
struct AvailabilityRow
{
  const char *dataTypeName;
  const char *requestName;
};

const AvailabilityRow AVAILABILITY[] = {
    {"robotData", "update"},
    {"auxPolyData", "getDrawingList"},
    {"blockDrivingData", "getBlockDriving"},
    {"ClientActionData", ""},
    {"cameraCollectionData", "getCameraList"},
    {"cameraData", ""},
    {"commMonitorData", "getHeartbeatInterval"},
    {"configData", "getConfig"},
    {"dataStoreData", "getDataLogItems"},
    {"debugReplayData", "debugReplayMetaData"},
    {"digitalInputData", "digitalInputs"},
    {"digitalOutputData", "digitalOutputs"},
    {"dirData", "getDirListing"},
    {"dockData", "dockInfo"},
    {"faultData", "getFaultsWithFlags"},
    {"locData", "getLocPoints"},
    {"mapCategoryList", "getMapCategoryList"},
    {"mapData", KxQClientMapProducer::mapRequestName()},
    {"mappingData", "mappingStatus"},
    {"pathData", "getPath"},
    {"payloadData", "payloadPresentCount"},
    // Each kind by its own job list: a robot's own queue manager also lists
    // the modify request.
    {"queueDataLocal", KxQClientQueueProducer::jobListRequestName()},
    {"queueDataCentral", KxQClientCentralQueueProducer::jobListRequestName()},
    {"routeListData", "getRoutes"},
    {"safetyStatusEStop", "safetyStatusEStop"},
    {"safetyStatusSafetyLaser", "safetyStatusSafetyLaser"},
    {"scheduleData", "getSchedule"},
    {"schedTaskListData", "getSchedTaskList"},
    {"subRobotListData", "clientList"},
    {"taskListData", "getRobotTaskList"},
    {"videoData", ""},
    {"slowVideoData", ""},
};

/// Requests tried in order while "mapData" is still unavailable.
const char *const MAP_FALLBACKS[] = {"getMapMultiScans", "getMapBinary", "getMap"};

/// The data subjects requested after connecting, in order; a data-type name
/// means "awaited when required", none means "always awaited".
struct SubjectRow
{
  const char *dataTypeName;
  KxQDataSubject *(*subject)(KxQClientRobotToolkit *toolkit);
};

const SubjectRow SUBJECTS[] = {
    {nullptr,
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getConfigData()); }},
    {nullptr,
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getServerConfigData()); }},
    {"commMonitorData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getCommMonitorData()); }},
    {"dataStoreData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getDataStoreData()); }},
    {"digitalInputData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getDigitalInputData()); }},
    {"digitalOutputData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getDigitalOutputData()); }},
    {"dockData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getDockingStatusData()); }},
    {"faultData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getFaultData()); }},
    {"mappingData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getMappingStatusData()); }},
    {"locData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getLocalizationData()); }},
    {"payloadData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getPayloadData()); }},
    {"debugReplayData",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getDebugReplayData()); }},
    {"traceTasks",
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getRobotTraceTasksData()); }},
    {nullptr,
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getRobotStatusData()); }},
    {nullptr,
     [](KxQClientRobotToolkit *t) -> KxQDataSubject *
     { return static_cast<KxQDataSubject *>(t->getSafetyStatusData()); }},
};
} // namespace

// ---------------------------------------------------------------------------
// Producers
// ---------------------------------------------------------------------------

template <class Producer, class Made, class... Args>
Producer *KxQClientRobotToolkit::producerOf(DataKind kind, const char *gate, const char *tableName,
                                            Args... args)
{
  if (gate != nullptr && !isDataAvailable(QString::fromLatin1(gate)))
    return nullptr;
  KxQDataProducer *producer = myProducers[kind].load();
  if (producer != nullptr)
    return static_cast<Producer *>(producer);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  producer = myProducers[kind].load();
  if (producer == nullptr && myClient != nullptr)
  {
    Made *made = new Made(myClient, args...);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    producer = made;
    myProducers[kind].store(producer);
    if (tableName != nullptr && !myProducerTable.contains(QString::fromLatin1(tableName)))
      myProducerTable.insert(QString::fromLatin1(tableName), producer);
  }
  return static_cast<Producer *>(producer);
}

KxQRobotProducer *KxQClientRobotToolkit::getRobotProducer()
{
  return producerOf<KxQRobotProducer, KxQClientRobotProducer>(ROBOT_KIND, "robotData", "robotData");
}

KxQClientDistanceRemainingProducer *KxQClientRobotToolkit::getClientDistanceRemainingProducer()
{
  return producerOf<KxQClientDistanceRemainingProducer, KxQClientDistanceRemainingProducer>(
      DISTANCE_REMAINING_KIND, nullptr, "distRemaining");
}

KxQCommMonitorProducer *KxQClientRobotToolkit::getCommMonitorProducer()
{
  return producerOf<KxQCommMonitorProducer, KxQClientCommMonitorProducer>(
      COMM_MONITOR_KIND, "commMonitorData", "commMonitorData");
}

KxQDockingStatusProducer *KxQClientRobotToolkit::getDockingStatusProducer()
{
  return producerOf<KxQDockingStatusProducer, KxQClientDockingStatusProducer>(
      DOCKING_STATUS_KIND, "dockData", "dockData");
}

KxQMappingStatusProducer *KxQClientRobotToolkit::getMappingStatusProducer()
{
  return producerOf<KxQMappingStatusProducer, KxQClientMappingStatusProducer>(
      MAPPING_STATUS_KIND, "mappingData", "mappingData");
}

KxQRobotStatusProducer *KxQClientRobotToolkit::getRobotStatusProducer()
{
  KxLog::log(KxLog::Verbose, "KxQClientRobotToolkit::getRobotStatusProducer()");
  bool isAny = false;
  // The status kinds are the status producer's; those the availability
  // check does not list are never available.
  for (const QByteArray &kind : KxQClientRobotStatusProducer::dataTypeNames())
    isAny = isAny || isDataAvailable(QString::fromLatin1(kind));
  if (!isAny)
  {
    KxLog::log(KxLog::Verbose,
               "KxQClientRobotToolkit::getRobotStatusProducer() no robot status data, returning "
               "NULL");
    return nullptr;
  }
  if (myProducers[ROBOT_STATUS_KIND].load() == nullptr)
    KxLog::log(KxLog::Verbose,
               "KxQClientRobotToolkit::getRobotStatusProducer() creating status producer");
  return producerOf<KxQRobotStatusProducer, KxQClientRobotStatusProducer>(ROBOT_STATUS_KIND,
                                                                          nullptr, nullptr);
}

KxQSafetyStatusProducer *KxQClientRobotToolkit::getSafetyStatusProducer()
{
  if (!isDataAvailable(QStringLiteral("safetyStatusEStop")) &&
      !isDataAvailable(QStringLiteral("safetyStatusSafetyLaser")))
    return nullptr;
  return producerOf<KxQSafetyStatusProducer, KxQClientSafetyStatusProducer>(SAFETY_STATUS_KIND,
                                                                            nullptr, nullptr);
}

KxQDataStoreProducer *KxQClientRobotToolkit::getDataStoreProducer()
{
  return producerOf<KxQDataStoreProducer, KxQClientDataStoreProducer>(
      DATA_STORE_KIND, "dataStoreData", "dataStoreData");
}

KxQDigitalIOProducer *KxQClientRobotToolkit::getDigitalInputProducer()
{
  return producerOf<KxQDigitalIOProducer, KxQClientDigitalInputProducer>(
      DIGITAL_INPUT_KIND, "digitalInputData", "digitalInputData");
}

KxQDigitalIOProducer *KxQClientRobotToolkit::getDigitalOutputProducer()
{
  return producerOf<KxQDigitalIOProducer, KxQClientDigitalOutputProducer>(
      DIGITAL_OUTPUT_KIND, "digitalOutputData", "digitalOutputData");
}

KxQQueueProducer *KxQClientRobotToolkit::getQueueProducer()
{
  // One member for both kinds: the one made first stays.
  if (isCentralQueueAvailable())
    return producerOf<KxQQueueProducer, KxQClientCentralQueueProducer>(QUEUE_KIND,
                                                                       "queueDataCentral", nullptr);
  return producerOf<KxQQueueProducer, KxQClientQueueProducer>(QUEUE_KIND, "queueDataLocal",
                                                              nullptr);
}

KxQRobotTraceTasksProducer *KxQClientRobotToolkit::getRobotTraceTasksProducer()
{
  KxLog::log(KxLog::Verbose, "KxQClientRobotToolkit::getRobotTraceTasksProducer()");
  if (myProducers[TRACE_TASKS_KIND].load() == nullptr)
    KxLog::log(KxLog::Verbose,
               "KxQClientRobotToolkit::getRobotTraceTasksProducer() creating status producer");
  return producerOf<KxQRobotTraceTasksProducer, KxQClientRobotTraceTasksProducer>(
      TRACE_TASKS_KIND, nullptr, "traceTasks");
}

KxQDebugReplayProducer *KxQClientRobotToolkit::getDebugReplayProducer()
{
  return producerOf<KxQDebugReplayProducer, KxQClientDebugReplayProducer>(
      DEBUG_REPLAY_KIND, "debugReplayData", "debugReplayData");
}

KxQRouteListProducer *KxQClientRobotToolkit::getRouteListProducer()
{
  if (!isDataAvailable(QStringLiteral("routeListData")))
    return nullptr;
  KxQDataProducer *producer = myProducers[ROUTE_LIST_KIND].load();
  if (producer != nullptr)
    return static_cast<KxQRouteListProducer *>(producer);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myProducers[ROUTE_LIST_KIND].load() == nullptr && myClient != nullptr)
  {
    KxQClientRouteListProducer *made = new KxQClientRouteListProducer(myRobotId, myClient);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    myProducers[ROUTE_LIST_KIND].store(made);
    myProducerTable.insert(QStringLiteral("routeListData"), made);
  }
  return static_cast<KxQRouteListProducer *>(myProducers[ROUTE_LIST_KIND].load());
}

KxQRobotTaskListProducer *KxQClientRobotToolkit::getTaskListProducer()
{
  if (!isDataAvailable(QStringLiteral("taskListData")))
    return nullptr;
  KxQDataProducer *producer = myProducers[ROBOT_TASK_KIND].load();
  if (producer != nullptr)
    return static_cast<KxQRobotTaskListProducer *>(producer);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myProducers[ROBOT_TASK_KIND].load() == nullptr && myClient != nullptr)
  {
    // One producer serves the task model and the task list.
    KxQClientRobotTaskListProducer *made = new KxQClientRobotTaskListProducer(myRobotId, myClient);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    myProducers[ROBOT_TASK_KIND].store(made);
    myProducerTable.insert(QStringLiteral("taskListData"), made);
  }
  return static_cast<KxQRobotTaskListProducer *>(myProducers[ROBOT_TASK_KIND].load());
}

KxQClientConfigData *KxQClientRobotToolkit::getConfigData()
{
  return configDataOf(false);
}

KxQClientConfigData *KxQClientRobotToolkit::getServerConfigData()
{
  return configDataOf(true);
}

KxQClientConfigData *KxQClientRobotToolkit::configDataOf(bool isServer)
{
  if (!isDataAvailable(QStringLiteral("configData")) || isCentralServer() != isServer)
    return nullptr;
  KxQClientConfigData *config = static_cast<KxQClientConfigData *>(myData[CONFIG_KIND].load());
  bool isStart = false;
  if (config != nullptr)
  {
    // A configuration that lost its connection gets the current one.
    if (config->hasClientHandler() || QThread::currentThread() != thread() || !isConnected())
      return config;
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myClient == nullptr)
      return config;
    config->setClient(myClient);
    isStart = true;
  }
  else
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    config = static_cast<KxQClientConfigData *>(myData[CONFIG_KIND].load());
    if (config == nullptr && myClient != nullptr)
    {
      config = new KxQClientConfigData(myRobotId, myClient);
      config->setObjectName(isServer ? QStringLiteral("Server Config Data")
                                     : QStringLiteral("Config Data"));
      if (QThread::currentThread() != thread())
        config->moveToThread(thread());
      myData[CONFIG_KIND].store(config);
      isStart = true;
    }
  }
  // Outside the toolkit lock: the download goes through the connection.
  if (isStart)
    config->startInit();
  return config;
}

KxQCameraCollectionProducer *KxQClientRobotToolkit::getCameraCollectionProducer()
{
  return producerOf<KxQCameraCollectionProducer, KxQClientCameraCollectionProducer>(
      CAMERA_COLLECTION_KIND, "cameraCollectionData", nullptr);
}

KxQFaultProducer *KxQClientRobotToolkit::getFaultProducer()
{
  return producerOf<KxQFaultProducer, KxQClientFaultProducer>(FAULT_KIND, "faultData", "faultData");
}

KxQBlockDrivingProducer *KxQClientRobotToolkit::getBlockDrivingProducer()
{
  return producerOf<KxQBlockDrivingProducer, KxQClientBlockDrivingProducer>(
      BLOCK_DRIVING_KIND, "blockDrivingData", "blockDrivingData");
}

KxQClientActionProducer *KxQClientRobotToolkit::getClientActionProducer()
{
  return producerOf<KxQClientActionProducer, KxQClientClientActionProducer>(
      CLIENT_ACTION_KIND, "ClientActionData", "ClientActionData");
}

KxQPayloadProducer *KxQClientRobotToolkit::getPayloadProducer()
{
  return producerOf<KxQPayloadProducer, KxQClientPayloadProducer>(PAYLOAD_KIND, "payloadData",
                                                                  "payloadData");
}

KxQRobotAuxPolyProducer *KxQClientRobotToolkit::getPathProducer()
{
  return producerOf<KxQRobotAuxPolyProducer, KxQClientRobotAuxPolyProducer>(
      PATH_KIND, "pathData", "pathData", QStringLiteral("getPath"), -1, true);
}

KxQRobotAuxPolyProducer *KxQClientRobotToolkit::getLocalizationProducer()
{
  return producerOf<KxQRobotAuxPolyProducer, KxQClientRobotAuxPolyProducer>(
      LOCALIZATION_KIND, "locData", "locData", QStringLiteral("getLocPoints"), -1, true);
}

KxQRobotAuxPolyProducer *KxQClientRobotToolkit::getAuxDataProducer(const QString &name)
{
  if (name.isEmpty())
    return nullptr;
  KxQClientRobotUserPrefs *prefs = connectRequestIntervalPrefs();
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  KxQDataProducer *held = myAuxProducers.value(name).data();
  if (held != nullptr)
    return static_cast<KxQRobotAuxPolyProducer *>(held);
  if (myClient == nullptr)
    return nullptr;
  const QByteArray key = name.toUtf8();
  for (const QPair<QByteArray, int> &drawing : myDrawingList)
  {
    if (drawing.first != key)
      continue;
    const int refresh = drawing.second;
    if (prefs != nullptr)
      prefs->setDefaultRequestInterval(name, refresh);
    KxQClientRobotAuxPolyProducer *made =
        new KxQClientRobotAuxPolyProducer(myClient, name, refresh, false);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    myAuxProducers.insert(name, made);
    if (prefs != nullptr && prefs->getRequestInterval(name) < 0)
      prefs->setRequestInterval(name, refresh);
    return made;
  }
  return nullptr;
}

KxQRobotAuxPolyData *KxQClientRobotToolkit::getAuxData(const QString &name)
{
  if (name.isEmpty())
    return nullptr;
  KxQRobotAuxPolyProducer *producer = nullptr;
  KxQRobotAuxPolyData *bound = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    KxQRobotAuxPolyData *data = myAuxData.value(name).data();
    if (data == nullptr)
    {
      producer = getAuxDataProducer(name);
      if (producer == nullptr)
        return nullptr;
      data = new KxQRobotAuxPolyData(myRobotId, producer);
      if (QThread::currentThread() != thread())
        data->moveToThread(thread());
      data->setObjectName(name);
      data->setType(name);
      data->setTag(name);
      myAuxData.insert(name, data);
      bound = data;
    }
    else if (data->producer() == nullptr && QThread::currentThread() == thread() && isConnected())
    {
      producer = getAuxDataProducer(name);
      if (producer == nullptr)
        return nullptr;
      data->setProducer(producer);
      bound = data;
    }
    if (bound == nullptr)
      return data;
  }
  // Bound outside the lock, as the other kinds are.
  producer->startProduction(bound);
  return bound;
}

// ---------------------------------------------------------------------------
// Availability
// ---------------------------------------------------------------------------

bool KxQClientRobotToolkit::isDataAvailable(const QString &dataTypeName)
{
  if (dataTypeName.isEmpty())
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myAvailability.value(dataTypeName, false);
}

QStringList KxQClientRobotToolkit::auxDataNames()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QStringList names;
  for (const QPair<QByteArray, int> &drawing : myDrawingList)
    names.append(QString::fromUtf8(drawing.first));
  return names;
}

void KxQClientRobotToolkit::checkDataExists()
{
  QMap<QString, QByteArray> requests;
  for (const AvailabilityRow &row : AVAILABILITY)
    requests.insert(QString::fromLatin1(row.dataTypeName), QByteArray(row.requestName));
  // The delivery state has no request of its own here: the status
  // producer decides it.
  for (const QByteArray &kind : KxQClientRobotStatusProducer::dataTypeNames())
  {
    const QByteArray request = KxQClientRobotStatusProducer::requestNameOfType(kind);
    if (!request.isEmpty() && kind != "deliveryState")
      requests.insert(QString::fromLatin1(kind), request);
  }
  const QStringList names = KxQClientDataTypes::getIt()->dataTypeNames();
  const bool isCentral = isCentralServer();

  std::lock_guard<std::recursive_mutex> locker(myMutex);
  KxClientBase *client = myClient;
  if (client == nullptr)
    return;
  const char *prefix = myLogPrefix.c_str();
  for (const QString &name : names)
  {
    const QByteArray nameBytes = name.toUtf8();
    auto it = requests.constFind(name);
    if (it == requests.constEnd())
    {
      KxLog::log(KxLog::Verbose, "%scheckDataExists() did not find packet name for %s", prefix,
                 nameBytes.constData());
      continue;
    }
    if (!it->isEmpty())
    {
      const bool exists = client->dataExists(it->constData());
      myAvailability[name] = exists;
      if ((isCentral && name == QLatin1String("queueDataCentral")) ||
          (!isCentral && name == QLatin1String("queueDataLocal")))
        KxLog::log(KxLog::Normal, "%scheckDataExists(%s) = %i, packetName = %s", prefix,
                   nameBytes.constData(), int(exists), it->constData());
    }
    else if (name == QLatin1String("ClientActionData"))
    {
      const bool exists =
          client->dataExists("beep") || client->dataExists("requestClientScreenshot");
      myAvailability[name] = exists;
      KxLog::log(KxLog::Normal, "%scheckDataExists() CLIENT_ACTION_DATA = %i", prefix, int(exists));
    }
  }
  for (const char *request : MAP_FALLBACKS)
  {
    if (!myAvailability.value(QStringLiteral("mapData"), false))
      myAvailability[QStringLiteral("mapData")] = client->dataExists(request);
  }
  if (!myAvailability.value(QStringLiteral("taskListData"), false))
    myAvailability[QStringLiteral("taskListData")] = client->dataExists("getTaskList");
  if (!myAvailability.value(QStringLiteral("auxPolyData"), false))
    myAvailability[QStringLiteral("auxPolyData")] = client->dataExists("listDrawings");
}

bool KxQClientRobotToolkit::isDataRequired(const QString &dataTypeName)
{
  if (myExcludedDataNames.contains(dataTypeName))
    return false;
  if (dataTypeName != queueDataName())
    return true;
  if (isCentralServer() || isDataAvailable(QStringLiteral("queueDataCentral")) || isSubRobot())
    return true;
  KxLog::log(KxLog::Normal, "%sisDataRequired local queue data not required, connectionId = %i",
             logPrefix().c_str(), connectionId());
  return false;
}

// ---------------------------------------------------------------------------
// Requests after connecting
// ---------------------------------------------------------------------------

void KxQClientRobotToolkit::requestData()
{
  requestData(true, true, true, true, true, true);
}

void KxQClientRobotToolkit::requestData(bool isMapData, bool isRouteList, bool isDrawings,
                                        bool isCameras, bool isPath, bool isTaskList)
{
  // Reports of subjects that are initialised already are counted while the
  // request-complete flag is clear; the counts are tested again at the end.
  requestDataObject(getSubRobotListData(), true);
  requestDataObject(getRobotData(), true);

  KxClientBase *client = clientBase();
  const bool isCentral = isCentralServer();
  if (client != nullptr && isCentral && client->dataExists("identGetConnectionID"))
  {
    client->addHandler("identGetConnectionID", &myConnectionIdHandler);
    client->requestOnce("identGetConnectionID");
  }
  else if (client != nullptr && !isCentral && isSubRobot() &&
           client->dataExists("identSetConnectionID"))
  {
    const int id = connectionId();
    if (id != 0)
    {
      // Sized for its one number: a fleet's robots make one each as they
      // connect.
      KxNetPacket packet(KxNetPacket::sizeFor(4));
      packet.uByte4ToBuf(unsigned(id));
      client->requestOnce("identSetConnectionID", &packet);
      KxLog::log(KxLog::Normal, "%srequestData() set connection id %i", logPrefix().c_str(), id);
    }
    else
      KxLog::log(KxLog::Normal, "%srequestData() set connection id is available, but id not set",
                 logPrefix().c_str());
  }

  // The commander is bound now, so the producers that follow can register
  // the replies of its commands.
  KxQClientRobotCommander *commander = qobject_cast<KxQClientRobotCommander *>(getRobotCommander());
  if (commander != nullptr)
    commander->setClientBase(client);
  getDownloadStatusData();

  if ((isMapData || !isManagingOwnMapData()) && isMapDataAvailable())
  {
    KxQMapData *mapData = getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    if (mapData != nullptr)
      requestDataObject(mapData, isDataRequired(QStringLiteral("mapData")));
    else if (isManagingOwnMapData())
    {
      // The map producer downloads it; the map data reports when it is in.
      addDataToInitList(QStringLiteral("Map Data"));
      connect(this, SIGNAL(downloadMapDataComplete(int)), this, SLOT(handleMapDownloadEnded(int)),
              Qt::UniqueConnection);
    }
  }
  else
    qDebug("KxQClientRobotToolkit::requestData() %s not getting map data",
           robotName().toUtf8().constData());

  if (isDrawings && !requestList("getDrawingList", "auxPolyData", &myDrawingListHandler))
    requestList("listDrawings", "auxPolyData", &myListDrawingsHandler);
  requestList("listCommands", "Command List", &myListCommandsHandler);
  requestList("listStringCommands", "String Command List", &myListStringCommandsHandler);
  requestList("getMapCategoryList", "mapCategoryList", &myMapCategoryListHandler);
  if (isCameras)
  {
    // The empty stand-in collection of a server without cameras is nothing
    // to wait for.
    KxQCameraCollectionData *cameras = getCameraCollectionData();
    requestDataObject(cameras, isDataRequired(QStringLiteral("cameraCollectionData")) &&
                                   (isDataAvailable(QStringLiteral("cameraCollectionData")) ||
                                    (cameras != nullptr && !cameras->isEmpty())));
  }

  for (const SubjectRow &row : SUBJECTS)
  {
    const bool isAwaited =
        row.dataTypeName == nullptr || isDataRequired(QString::fromLatin1(row.dataTypeName));
    requestDataObject(row.subject(this), isAwaited);
  }
  // The robot's own queue is awaited only where a queue manager serves it.
  requestDataObject(getQueueData(), isDataRequired(queueDataName()));
  if (isRouteList)
    requestDataObject(getRouteListData(), isDataRequired(QStringLiteral("routeListData")));
  if (isTaskList)
    requestDataObject(getRobotTaskData(), isDataRequired(QStringLiteral("taskListData")));

  requestDataObject(getDirData(), isDataRequired(QStringLiteral("dirData")));
  getMessageMgr();
  if (isPath)
    requestDataObject(getPathData(), isDataRequired(QStringLiteral("pathData")));
  requestDataObject(getClientActionData(), false);

  bool isAllReported = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsRequestComplete = true;
    isAllReported = myAddedCount > 0 && myReceivedCount >= myAddedCount;
  }
  if (isAllReported && !isInit())
    setInit(true);
}

void KxQClientRobotToolkit::requestDataObject(KxQDataSubject *subject, bool isAwaited)
{
  if (subject == nullptr)
    return;
  const QString name = subject->objectName();
  KxLog::log(KxLog::Normal, "%srequestDataObject for %s", logPrefix().c_str(),
             name.toUtf8().constData());
  if (!isAwaited || name.isEmpty())
    return;
  addDataToInitList(name);
  if (subject->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
    handleDataInitialized(name);
}

bool KxQClientRobotToolkit::requestList(const char *requestName, const char *dataName,
                                        KxFunctor1<KxNetPacket *> *handler)
{
  KxClientBase *client = clientBase();
  if (!KXQ_ASSERT_TEXT(client != nullptr && handler != nullptr && requestName != nullptr &&
                           dataName != nullptr,
                       "myClientBase && handlerCB && packetName && dataName", UNIT))
    return false;
  if (!client->dataExists(requestName))
    return false;
  client->addHandler(requestName, handler);
  client->requestOnce(requestName);
  addDataToInitList(QString::fromLatin1(dataName));
  KxLog::log(KxLog::Normal, "%srequestList for %s", logPrefix().c_str(), dataName);
  return true;
}

// ---------------------------------------------------------------------------
// Awaited names
// ---------------------------------------------------------------------------

void KxQClientRobotToolkit::addDataToInitList(const QString &dataName)
{
  if (!KXQ_ASSERT_TEXT(!dataName.isEmpty(), "!KxQ::isStringEmpty(dataName)", UNIT))
    return;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const QByteArray key = dataName.toUtf8();
  if (myInitList.contains(key))
    return;
  ++myAddedCount;
  myInitList.insert(key, 1);
}

void KxQClientRobotToolkit::remDataFromInitList(const QString &dataName)
{
  if (!KXQ_ASSERT_TEXT(!dataName.isEmpty(), "!KxQ::isStringEmpty(dataName)", UNIT))
    return;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myInitList.remove(dataName.toUtf8()) > 0)
    ++myReceivedCount;
}

void KxQClientRobotToolkit::handleDataInitialized(const QString &dataName)
{
  if (isInit())
    return;
  if (!KXQ_ASSERT_TEXT(!dataName.isEmpty(), "!KxQ::isStringEmpty(dataName)", UNIT))
    return;
  bool isComplete = false;
  bool isWaiting = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    KxLog::log(KxLog::Normal, "%shandleDataInitialized for %s", myLogPrefix.c_str(),
               dataName.toUtf8().constData());
    remDataFromInitList(dataName);
    if (myReceivedCount >= myAddedCount)
      isComplete = myIsRequestComplete;
    else if (myReceivedCount >= myAddedCount - 5)
      isWaiting = true;
  }
  if (isComplete)
    setInit(true);
  else if (isWaiting)
  {
    logAwaitedData();
    setStatusMessage(tr("Waiting for data... Press 'Esc' to cancel."));
    checkWaitingForQueueData();
  }
}

void KxQClientRobotToolkit::checkWaitingForQueueData()
{
  QString lastName;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myInitList.size() != 1)
      return;
    lastName = QString::fromUtf8(myInitList.firstKey());
  }
  KxQQueueData *queue = getQueueData();
  KxClientBase *client = clientBase();
  KxQClientQueueProducerBase *producer =
      queue != nullptr ? qobject_cast<KxQClientQueueProducerBase *>(queue->producer()) : nullptr;
  if (client == nullptr || producer == nullptr)
    return;
  // A queue manager that reports itself active will send its jobs.
  if (client->dataExists(producer->activeRequestName()) || queue->objectName() != lastName)
    return;
  KxLog::log(KxLog::Normal,
             "%scheckWaitingForQueueData skipping queueData initialization (will simulate)...",
             logPrefix().c_str());
  handleDataInitialized(lastName);
}

void KxQClientRobotToolkit::handleDataInitialized()
{
  QObject *from = sender();
  const QString name = from != nullptr ? from->objectName() : QString("unknown");
  KxQDataSubject *subject = qobject_cast<KxQDataSubject *>(from);
  KxQDataProducer *producer =
      subject != nullptr ? qobject_cast<KxQDataProducer *>(subject->producer()) : nullptr;
  if (subject != nullptr && producer != nullptr && subject->canPauseProduction())
  {
    KxLog::log(KxLog::Normal, "%shandleDataInitialized() pausing production of %s",
               logPrefix().c_str(), name.toUtf8().constData());
    producer->pauseProduction();
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myPausedSubjects.append(subject);
  }
  handleDataInitialized(name);
}

void KxQClientRobotToolkit::setStartupComplete()
{
  KxLog::log(KxLog::Normal, "%ssetStartupComplete() called..", logPrefix().c_str());
  QList<QPointer<KxQDataSubject>> paused;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    paused = myPausedSubjects;
  }
  for (const QPointer<KxQDataSubject> &subject : paused)
  {
    if (!KXQ_ASSERT_TEXT(!subject.isNull(), "dataSubject != NULL", UNIT))
      continue;
    KxQDataProducer *producer = qobject_cast<KxQDataProducer *>(subject->producer());
    if (producer == nullptr)
      continue;
    KxLog::log(KxLog::Normal, "%shandleDataInitialized() resuming production of %s",
               logPrefix().c_str(), subject->objectName().toUtf8().constData());
    producer->resumeProduction();
  }
}

void KxQClientRobotToolkit::resetDataState()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  resetDataStateLocked();
}

void KxQClientRobotToolkit::resetDataStateLocked()
{
  myIsRequestComplete = false;
  myIsAllSubRobotsInit = false;
  myAddedCount = 0;
  myReceivedCount = 0;
  myAvailability.clear();
  myInitList.clear();
  // The drawings are those of the next connection's list.
  myDrawingList.clear();
}

// ---------------------------------------------------------------------------
// The server's lists
// ---------------------------------------------------------------------------

void KxQClientRobotToolkit::postPacket(int code, KxNetPacket *packet)
{
  QCoreApplication::postEvent(this, new KxQPacketEvent(code, packet));
}

void KxQClientRobotToolkit::handleListDrawingsPacket(KxNetPacket *packet)
{
  postPacket(LIST_DRAWINGS_EVENT, packet);
}

void KxQClientRobotToolkit::handleDrawingListPacket(KxNetPacket *packet)
{
  postPacket(DRAWING_LIST_EVENT, packet);
}

void KxQClientRobotToolkit::handleListCommandsPacket(KxNetPacket *packet)
{
  postPacket(COMMAND_LIST_EVENT, packet);
}

void KxQClientRobotToolkit::handleListStringCommandsPacket(KxNetPacket *packet)
{
  postPacket(STRING_COMMAND_LIST_EVENT, packet);
}

void KxQClientRobotToolkit::handleMapCategoryListPacket(KxNetPacket *packet)
{
  postPacket(MAP_CATEGORY_LIST_EVENT, packet);
}

void KxQClientRobotToolkit::handleCommandList(KxNetPacket *packet, bool isStringCommands)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  KxQClientRobotCommander *commander = qobject_cast<KxQClientRobotCommander *>(getRobotCommander());
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  const int count = packet->bufToByte2();
  KxLog::log(KxLog::Normal, "%shandleCommandList received list of %d commands\n",
             logPrefix().c_str(), count);
  KxQPacketText name;
  KxQPacketText description;
  for (int i = 0; i < count; ++i)
  {
    name.read(packet);
    description.read(packet);
    if (!packet->isValid())
    {
      KxLog::log(KxLog::Normal, "%shandleCommandList list ends after %d of its %d commands",
                 logPrefix().c_str(), i, count);
      break;
    }
    commander->addCustomCommand(QString::fromUtf8(name.text()),
                                QString::fromUtf8(description.text()), isStringCommands);
  }
}

void KxQClientRobotToolkit::processCommandList(KxNetPacket *packet)
{
  handleCommandList(packet, false);
  handleDataInitialized(QStringLiteral("Command List"));
}

void KxQClientRobotToolkit::processStringCommandList(KxNetPacket *packet)
{
  handleCommandList(packet, true);
  handleDataInitialized(QStringLiteral("String Command List"));
}

void KxQClientRobotToolkit::unpackMapCategoryList(KxNetPacket *packet)
{
  if (KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
  {
    QStringList categories;
    const int count = packet->bufToByte2();
    KxQPacketText text;
    for (int i = 0; i < count; ++i)
    {
      text.read(packet);
      if (!packet->isValid())
        break;
      if (text.text()[0] != '\0')
        categories.append(QString::fromUtf8(text.text()));
    }
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myMapCategories = categories;
  }
  handleDataInitialized(QStringLiteral("mapCategoryList"));
}

bool KxQClientRobotToolkit::readDrawing(KxNetPacket *packet, bool hasVisibility)
{
  KxQPacketText name;
  KxQPacketText shape;
  name.read(packet);
  shape.read(packet);
  const int primary = int(packet->bufToUByte4());
  const int size = int(packet->bufToUByte4());
  const int layer = int(packet->bufToUByte4());
  const int refresh = int(packet->bufToUByte4());
  const int secondary = int(packet->bufToUByte4());
  KxQPacketText visibilityText;
  int visibility = 1;
  if (hasVisibility)
  {
    visibilityText.read(packet);
    visibility = KxQMapPrototypeMgr::toVisibility(QString::fromUtf8(visibilityText.text()));
  }
  if (!packet->isValid())
    return false;
  KxLog::log(KxLog::Normal, "%sAdding data item: %s\n", logPrefix().c_str(), name.text());
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myDrawingList.append(qMakePair(QByteArray(name.text()), refresh));
  }
  requestDataObject(getAuxData(QString::fromUtf8(name.text())), false);
  QColor primaryColor = QColor::fromRgb(QRgb(unsigned(primary)));
  primaryColor.setAlpha(255);
  const QColor secondaryColor = QColor::fromRgb(QRgb(unsigned(secondary)));
  QCoreApplication::postEvent(this, new KxQMapPrototypeEvent(QString::fromUtf8(name.text()),
                                                             QString::fromUtf8(shape.text()),
                                                             primaryColor, secondaryColor, size,
                                                             layer, visibility));
  return true;
}

void KxQClientRobotToolkit::handleAuxDataList(KxNetPacket *packet)
{
  if (KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
  {
    const int count = int(packet->bufToUByte4());
    KxLog::log(KxLog::Normal, "%shandleAuxDataList received list of %d data items",
               logPrefix().c_str(), count);
    for (int i = 0; i < count && readDrawing(packet, false); ++i)
    {
    }
  }
  handleDataInitialized(QStringLiteral("auxPolyData"));
}

void KxQClientRobotToolkit::handleAuxDataListItem(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  if (packet->getDataLength() == 0)
    handleDataInitialized(QStringLiteral("auxPolyData"));
  else
    readDrawing(packet, true);
}

bool KxQClientRobotToolkit::registerAuxDataPrototype(const QString &name, const QString &,
                                                     const QColor &, const QColor &, int size,
                                                     int layer, int)
{
  if (!KXQ_ASSERT_TEXT(size > 0 && layer >= -100 && layer <= 200,
                       "(size > 0) && (layer >= KxQ::NULL_LAYER_ID) && (layer <= KxQ::UI_LAYER)",
                       UNIT))
    return false;
  // A drawing becomes a map item type through the robot's prototype
  // manager and the map's polygon items, which are not part of this
  // library yet: the drawing is listed (auxDataNames) but not registered.
  qDebug("%sregisterAuxDataPrototype(%s) no prototype manager", logPrefix().c_str(),
         name.toUtf8().constData());
  return false;
}
