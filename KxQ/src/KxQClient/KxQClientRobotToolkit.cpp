#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientConnectThread.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQMapPrototypeEvent.h"
#include "KxQCore/KxQAppLifeCycleController.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQRobotCommands.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "startup/Kestrix.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <utility>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotToolkit";
const char *OWN_PREFIX = "KxQClientRobotToolkit: ";
const char *PROTOCOL_VERSION = "4VYQ";

/// Work for GUI-thread objects done a few milliseconds a loop turn, in
/// order: the robots of a fleet come up together, and handling them all in
/// one turn would hold the GUI thread for the whole fleet. GUI thread only.
class TurnQueue
{
public:
  static void add(QObject *context, std::function<void()> work)
  {
    TurnQueue &queue = get();
    queue.myItems.emplace_back(QPointer<QObject>(context), std::move(work));
    queue.schedule();
  }

private:
  static TurnQueue &get()
  {
    static TurnQueue queue;
    return queue;
  }

  void schedule()
  {
    if (myIsScheduled || myItems.empty() || QCoreApplication::instance() == nullptr)
      return;
    myIsScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { get().runOne(); });
  }

  void runOne()
  {
    myIsScheduled = false;
    QElapsedTimer clock;
    clock.start();
    while (!myItems.empty() && clock.elapsed() < TURN_MSEC)
    {
      std::pair<QPointer<QObject>, std::function<void()>> item = std::move(myItems.front());
      myItems.pop_front();
      if (!item.first.isNull())
        item.second();
    }
    schedule();
  }

  /// The work done in one turn, at most (and at least one item).
  static constexpr qint64 TURN_MSEC = 4;

  std::deque<std::pair<QPointer<QObject>, std::function<void()>>> myItems;
  bool myIsScheduled = false;
};
} // namespace

KxQClientRobotToolkit *KxQClientRobotToolkit::create(int robotId, const KxQUserInfo &userInfo,
                                                     const KxQRobotServerInfo &serverInfo,
                                                     const QStringList &excludedDataNames)
{
  KxQRobotToolkit *existing = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (existing != nullptr)
    return qobject_cast<KxQClientRobotToolkit *>(existing);
  return new KxQClientRobotToolkit(robotId, userInfo, serverInfo, excludedDataNames);
}

KxQClientRobotToolkit::KxQClientRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                                             const KxQRobotServerInfo &serverInfo,
                                             const QStringList &excludedDataNames)
    : KxQRobotToolkit(robotId), myServerInfo(serverInfo), myUserInfo(userInfo),
      myHasPassword(userInfo.hasPassword()), myExcludedDataNames(excludedDataNames)
{
  construct();
  KxLog::log(KxLog::Normal, "-------------------------------------------------------------------");
  KxLog::log(KxLog::Normal, "%screating toolkit for robot id %i name %s server %s:%i",
             myLogPrefix.c_str(), robotId, serverInfo.robotName().toUtf8().constData(),
             serverInfo.serverHostName().toUtf8().constData(), serverInfo.serverPort());
  KXQ_ASSERT(robotId != KxQ::NULL_ROBOT_ID, UNIT);
  KXQ_ASSERT_TEXT(!serverInfo.serverHostName().isEmpty(), "serverInfo.serverHostName()", UNIT);
}

KxQClientRobotToolkit::KxQClientRobotToolkit(int robotId)
    : KxQRobotToolkit(robotId), myHasPassword(false)
{
  construct();
}

void KxQClientRobotToolkit::construct()
{
  myConnectionTimeout = DEFAULT_CONNECTION_TIMEOUT;
  myIsRestartPending = false;
  myIsSuspended = false;
  myConnectionId = 0;
  myClient = nullptr;
  myIsUsingClientBaseManager = true;
  myAddedCount = 0;
  myReceivedCount = 0;
  myConnectionIdHandler = PacketHandler(this, &KxQClientRobotToolkit::handleConnectionId);
  myListDrawingsHandler = PacketHandler(this, &KxQClientRobotToolkit::handleListDrawingsPacket);
  myDrawingListHandler = PacketHandler(this, &KxQClientRobotToolkit::handleDrawingListPacket);
  myListCommandsHandler = PacketHandler(this, &KxQClientRobotToolkit::handleListCommandsPacket);
  myListStringCommandsHandler =
      PacketHandler(this, &KxQClientRobotToolkit::handleListStringCommandsPacket);
  myMapCategoryListHandler =
      PacketHandler(this, &KxQClientRobotToolkit::handleMapCategoryListPacket);
  myIsRequestComplete = false;
  myIsClientShutdownStarted = false;
  myIsClientShutdown = false;
  myDisconnectOnErrorCB = KxFunctorC<KxQClientRobotToolkit>(
      this, &KxQClientRobotToolkit::handleServerDisconnectOnError);
  myServerShutdownCB =
      KxFunctorC<KxQClientRobotToolkit>(this, &KxQClientRobotToolkit::handleServerShutdown);
  myIsCallbacksAdded = false;
  myManagesSubRobots = false;
  myIsAllSubRobotsInit = false;
  myDataProductionFlags = ALL_PRODUCTION;
  myIsAboutToQuitConnected = false;
  myLogPrefix = OWN_PREFIX;

  connect(this, SIGNAL(beginShutdown()), this, SLOT(handleBeginShutdown()));
  connect(this, SIGNAL(beginRestart()), this, SLOT(handleBeginRestart()));
  connect(this, SIGNAL(beginCancelConnection()), this, SLOT(handleBeginCancelConnection()));
  KxQAppLifeCycleController *lifeCycle = KxQAppLifeCycleController::getIt();
  connect(lifeCycle, SIGNAL(beginSuspend()), this, SLOT(handleSuspendConnection()));
  connect(lifeCycle, SIGNAL(beginResume()), this, SLOT(handleResumeConnection()));
}

void KxQClientRobotToolkit::setManagesSubRobots(bool isManaging)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!myIsInit)
    myManagesSubRobots = isManaging;
}

bool KxQClientRobotToolkit::updateServerInfo(const KxQRobotServerInfo &serverInfo)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myConnectionState != STATE_NONE && myConnectionState != STATE_DISCONNECTED)
      return true;
    myServerInfo = serverInfo;
  }
  // The environment finds robots by their names.
  KxQEnv::getIt()->robotNamesChanged(myRobotId);
  return true;
}

void KxQClientRobotToolkit::requestRestart()
{
  emit beginRestart();
}

void KxQClientRobotToolkit::init()
{
  if (clientBase() == nullptr)
    resetDataState();
  initInternal(nullptr);
}

void KxQClientRobotToolkit::setConnectionTimeout(int milliseconds)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myConnectionTimeout = milliseconds;
}

QString KxQClientRobotToolkit::robotName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myServerInfo.displayName();
}

QString KxQClientRobotToolkit::fullServerHostName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myServerInfo.fullServerHostName();
}

QString KxQClientRobotToolkit::serverHostName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myServerInfo.serverHostName();
}

int KxQClientRobotToolkit::serverPort()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myServerInfo.serverPort();
}

int KxQClientRobotToolkit::connectionId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myConnectionId;
}

KxQUserInfo KxQClientRobotToolkit::userInfo()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myUserInfo;
}

void KxQClientRobotToolkit::setUserInfo(const KxQUserInfo &userInfo)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myUserInfo = userInfo;
}

bool KxQClientRobotToolkit::hasPassword()
{
  return myHasPassword;
}

KxClientBase *KxQClientRobotToolkit::clientBase()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myClient;
}

bool KxQClientRobotToolkit::isCentralServer()
{
  // Once initialised: whether the robot list of a central server is
  // served; before: whether the server offers it.
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myIsInit)
    return myAvailability.value(QStringLiteral("subRobotListData"), false);
  return myClient != nullptr && myClient->dataExists("clientList");
}

bool KxQClientRobotToolkit::isCentralQueueAvailable()
{
  return isDataAvailable(QStringLiteral("queueDataCentral"));
}

bool KxQClientRobotToolkit::isConnectThreadFinished()
{
  return myConnectThread.isNull() || !myConnectThread->isRunning();
}

bool KxQClientRobotToolkit::isManagingOwnMapData()
{
  KxClientBase *client = clientBase();
  const QByteArray name = robotName().toUtf8();
  if (client != nullptr && client->dataExists("centralServerPushMap"))
  {
    KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::isManagingOwnMapData() %s %s",
               name.constData(), "is using central map data");
    return false;
  }
  KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::isManagingOwnMapData() %s %s", name.constData(),
             "is managing own map data");
  return true;
}

bool KxQClientRobotToolkit::isMapCategorySupported(const QString &category)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myMapCategories.contains(category);
}

bool KxQClientRobotToolkit::isRestartPending()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myIsRestartPending;
}

bool KxQClientRobotToolkit::isSuspended()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myIsSuspended;
}

int KxQClientRobotToolkit::dataProductionFlags()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myDataProductionFlags;
}

void KxQClientRobotToolkit::cancelConnection()
{
  emit beginCancelConnection();
}

void KxQClientRobotToolkit::requestShutdown()
{
  emit beginShutdown();
}

KxQMainStatus *KxQClientRobotToolkit::getMainStatus()
{
  KxQMainStatus *mainStatus = myMainStatus.load();
  if (mainStatus != nullptr)
    return mainStatus;
  // Made outside the lock: it looks its toolkit up in the environment,
  // which is never entered holding the lock.
  KxQMainStatus *made = new KxQMainStatus(myRobotId);
  if (QThread::currentThread() != thread())
    made->moveToThread(thread());
  KxQMainStatus *expected = nullptr;
  if (!myMainStatus.compare_exchange_strong(expected, made))
  {
    made->deleteLater();
    return expected;
  }
  return made;
}

KxQRobotCommander *KxQClientRobotToolkit::getRobotCommander()
{
  KxQRobotCommander *commander = myRobotCommander.load();
  if (commander != nullptr)
    return commander;
  // Made outside the lock: the commander looks its toolkit up in the
  // environment, which is never entered holding the lock.
  KxClientBase *client = nullptr;
  QString name;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    name = myServerInfo.displayName();
  }
  return adoptCommander(new KxQClientRobotCommander(myRobotId, name, client));
}

KxQRobotCommander *KxQClientRobotToolkit::adoptCommander(KxQClientRobotCommander *made)
{
  if (QThread::currentThread() != thread())
    made->moveToThread(thread());
  KxQRobotCommander *expected = nullptr;
  if (!myRobotCommander.compare_exchange_strong(expected, made))
  {
    made->destroyLater();
    return expected;
  }
  KxQLogUserPrefs *logPrefs = KxQEnv::getIt()->logUserPrefs(false);
  if (logPrefs != nullptr && logPrefs->isTraceCommands())
    made->setTraceCommands(true);
  return made;
}

void KxQClientRobotToolkit::connectLogPrefs()
{
  KxQLogUserPrefs *logPrefs = KxQEnv::getIt()->logUserPrefs(false);
  if (!KXQ_ASSERT_TEXT(logPrefs != nullptr, "logUserPrefs != NULL", UNIT))
    return;
  connect(logPrefs, SIGNAL(prefsChanged()), this, SLOT(handleLogPrefsChanged()),
          Qt::UniqueConnection);
}

void KxQClientRobotToolkit::initInternal(KxClientBase *client)
{
  if (isInit())
  {
    qWarning("KxQClientRobotToolkit::initInternal() already initialized, exiting");
    if (isInitResetOnDisconnect())
    {
      if (clientBase() != nullptr)
        return;
      KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::initInternal() %s",
                 "isInit()==true but myClientBase == NULL");
      KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::initInternal() %s",
                 "forcing isInit() == false");
      KxQRobotToolkit::setInit(false);
    }
  }
  // The environment and the preferences are asked before the toolkit is
  // locked.
  connectLogPrefs();
  KxQClientRobotUserPrefs *prefs = connectRequestIntervalPrefs();
  KxQEnv::getIt()->robotServerUserPrefs();

  // A new connection is made outside the toolkit lock: it takes locks of
  // its own, which the network thread holds while it calls the toolkit.
  KxClientBase *made = nullptr;
  if (client == nullptr)
  {
    std::unique_lock<std::recursive_mutex> locker(myMutex);
    const bool isNeeded = myClient == nullptr;
    locker.unlock();
    if (isNeeded)
      made = new KxClientBase();
  }
  KxClientBase *connection = nullptr;
  int pause = DEFAULT_CONNECTION_TIMEOUT;
  QString name;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    Kestrix::init(Kestrix::SIGHANDLE_NONE, true, true);
    name = myServerInfo.displayName();
    std::string prefix;
    if (!name.isEmpty())
    {
      char buffer[512];
      std::snprintf(buffer, sizeof(buffer), "%s[%i]: ", name.toUtf8().constData(), myRobotId);
      prefix = buffer;
    }
    KxQ::setRobotName(myRobotId, prefix.c_str());
    myLogPrefix = prefix + OWN_PREFIX;

    if (client != nullptr)
      myClient = client;
    else if (myClient == nullptr)
    {
      myClient = made;
      made = nullptr;
    }
    connection = myClient;
    pause = myConnectionTimeout;
  }
  // Unused when a connection was bound meanwhile.
  delete made;
  setConnectionState(STATE_CONNECTING);

  connection->setRobotName(name.toUtf8().constData(), false, myRobotId);
  connection->enforceProtocolVersion(PROTOCOL_VERSION, true);
  if (!myIsCallbacksAdded)
  {
    connection->addDisconnectOnErrorCB(&myDisconnectOnErrorCB, KxClientBase::CB_POSITION_LAST);
    connection->addServerShutdownCB(&myServerShutdownCB, KxClientBase::CB_POSITION_LAST);
    myIsCallbacksAdded = true;
  }
  setStatusMessage(tr("Connecting to %1... Press 'Esc' to cancel.").arg(name));
  if (prefs != nullptr)
  {
    connection->setConnectTimeoutTime(prefs->getConnectTimeout());
    connection->setBackupTimeout(prefs->getBackupTimeout());
  }

  if (!myConnectThread.isNull())
  {
    if (myConnectThread->isRunning())
    {
      // One connection, one attempt at a time: a second thread on the same
      // connection would run its cycle twice over.
      KxLog::log(KxLog::Normal, "%sinit() connect thread already running.", logPrefix().c_str());
      return;
    }
    myConnectThread->deleteLater();
    myConnectThread = nullptr;
  }
  myConnectThread = new KxQClientConnectThread(this, connection, true, pause);
  myConnectThread->start();
}

void KxQClientRobotToolkit::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  const int type = int(event->type());
  if (isShuttingDown())
  {
    if (type == CONNECTED_EVENT)
    {
      KxLog::log(KxLog::Normal, "%scustomEvent() robot %i shutdown has already started",
                 logPrefix().c_str(), myRobotId);
      closeConnectionMadeInShutdown();
    }
    KxQRobotToolkit::customEvent(event);
    return;
  }
  // A fleet's robots finish initialising together too.
  const KxQEmitSignalEvent *signalEvent =
      type == KxQEmitSignalEvent::EVENT_TYPE ? dynamic_cast<KxQEmitSignalEvent *>(event) : nullptr;
  if (signalEvent != nullptr && signalEvent->mySignalCode == SIGNAL_INITIALIZED && isSubRobot())
  {
    QPointer<KxQClientRobotToolkit> self = this;
    TurnQueue::add(this,
                   [self]
                   {
                     KxQEmitSignalEvent initialized(SIGNAL_INITIALIZED);
                     if (!self.isNull())
                       self->KxQRobotToolkit::customEvent(&initialized);
                   });
    return;
  }
  if (type == CONNECTED_EVENT)
  {
    QPointer<KxQClientRobotToolkit> self = this;
    TurnQueue::add(this,
                   [self]
                   {
                     if (self.isNull())
                       return;
                     if (self->isShuttingDown())
                     {
                       KxLog::log(KxLog::Normal,
                                  "%scustomEvent() robot %i shutdown has already started",
                                  self->logPrefix().c_str(), self->myRobotId);
                       self->closeConnectionMadeInShutdown();
                       return;
                     }
                     self->handleConnected();
                   });
    KxQRobotToolkit::customEvent(event);
    return;
  }
  if (type == KxQPacketEvent::EVENT_TYPE)
  {
    KxQPacketEvent *packetEvent = dynamic_cast<KxQPacketEvent *>(event);
    if (!KXQ_ASSERT_TEXT(packetEvent != nullptr, "packetEvt != NULL", UNIT))
      return;
    switch (packetEvent->eventId())
    {
    case LIST_DRAWINGS_EVENT:
      handleAuxDataList(packetEvent->packet());
      return;
    case DRAWING_LIST_EVENT:
      handleAuxDataListItem(packetEvent->packet());
      return;
    case COMMAND_LIST_EVENT:
      processCommandList(packetEvent->packet());
      return;
    case STRING_COMMAND_LIST_EVENT:
      processStringCommandList(packetEvent->packet());
      return;
    case MAP_CATEGORY_LIST_EVENT:
      unpackMapCategoryList(packetEvent->packet());
      return;
    default:
      break;
    }
  }
  else if (type == KxQMapPrototypeEvent::EVENT_TYPE)
  {
    KxQMapPrototypeEvent *protoEvent = dynamic_cast<KxQMapPrototypeEvent *>(event);
    if (!KXQ_ASSERT_TEXT(protoEvent != nullptr, "protoEvt != NULL", UNIT))
      return;
    if (protoEvent->myName.endsWith(QLatin1String("Cumulative")))
      KxLog::log(KxLog::Normal, "%sregistering %s with vis %i", logPrefix().c_str(),
                 protoEvent->myName.toUtf8().constData(), protoEvent->myVisibility);
    registerAuxDataPrototype(protoEvent->myName, protoEvent->myShape, protoEvent->myPrimaryColor,
                             protoEvent->mySecondaryColor, protoEvent->mySize, protoEvent->myLayer,
                             protoEvent->myVisibility);
  }
  KxQRobotToolkit::customEvent(event);
}

void KxQClientRobotToolkit::closeConnectionMadeInShutdown()
{
  // The shutdown's word to close came while the connect was still under
  // way, and the connect starts its connection afresh: the connection it
  // made is served and closed now, the robot told, or nothing would ever
  // close it.
  KxClientBase *client = nullptr;
  bool isUsingManager = true;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    isUsingManager = myIsUsingClientBaseManager;
  }
  if (client == nullptr || client->getState() != KxClientBase::STATE_CONNECTED)
    return;
  if (isUsingManager)
  {
    KxQClientBaseManager::getIt()->addClientBase(myRobotId, client);
    KxQClientBaseManager::closeSoonByAll(client);
  }
  else
  {
    client->disconnectSoon();
    client->runAsync();
  }
}

void KxQClientRobotToolkit::handleConnected()
{
  KxClientBase *client = nullptr;
  QString name;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    name = myServerInfo.displayName();
  }
  if (client == nullptr)
  {
    KxLog::log(KxLog::Normal, "%scustomEvent() client base is null, aborting connection",
               logPrefix().c_str());
    return;
  }
  KxQClientRobotUserPrefs *prefs = connectRequestIntervalPrefs();
  if (prefs != nullptr && prefs->isTcpOnly())
    client->setTcpOnlyToServer();

  setErrorMessage(QString(""));
  setStatusMessage(tr("Connected to %1, waiting for data...").arg(name));
  setConnected(true);

  checkDataExists();
  setConnectionState(STATE_LOADING_DATA);
  requestData();
  bool isNothingAwaited = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isNothingAwaited = myAddedCount == 0;
  }
  if (isNothingAwaited)
  {
    KxLog::log(KxLog::Normal, "%scustomEvent() there is no data to download", logPrefix().c_str());
    setInit(true);
  }
  setLocationInfo(false);

  if (isDataAvailable(QStringLiteral("subRobotListData")))
  {
    KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::customEvent() connected to central server, "
                              "running own client thread");
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsUsingClientBaseManager = false;
  }
  bool isUsingManager = true;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isUsingManager = myIsUsingClientBaseManager;
  }
  if (isUsingManager)
    KxQClientBaseManager::getIt()->addClientBase(myRobotId, client);
  else
  {
    KxLog::log(KxLog::Normal, "%scustomEvent() calling client base runAsync...",
               logPrefix().c_str());
    client->runAsync();
  }

  if (!myIsAboutToQuitConnected && QCoreApplication::instance() != nullptr)
  {
    connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(handleAboutToQuit()));
    myIsAboutToQuitConnected = true;
  }
  KxLog::log(KxLog::Normal, "%scustomEvent() (%i) connection complete", logPrefix().c_str(),
             myRobotId);
}

void KxQClientRobotToolkit::handleConnectionId(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const unsigned int id = packet->bufToUByte4();
  if (!packet->isValid())
    return;
  myConnectionId = int(id);
  KxLog::log(KxLog::Normal, "%shandleConnectionId received connection id %i", myLogPrefix.c_str(),
             myConnectionId);
}

void KxQClientRobotToolkit::setInit(bool isInit)
{
  if (isInit)
  {
    if (clientBase() == nullptr)
    {
      qWarning("KxQClientRobotToolkit::setInit() trying to set true, but myClientBase==NULL so "
               "aborting");
      return;
    }
    if (KxQDataStoreData *dataStore =
            static_cast<KxQDataStoreData *>(myData[DATA_STORE_KIND].load()))
      dataStore->logServerInfo();
  }
  else
    KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::setInit() %s", "reset to false");
  KxQRobotToolkit::setInit(isInit);
}

void KxQClientRobotToolkit::setMapDataLoaded(bool isReload)
{
  KxQRobotToolkit::setMapDataLoaded(isReload);
}

void KxQClientRobotToolkit::handleMapDataLoaded(const QString &, bool)
{
  KxQMapData *mapData = getMapData();
  if (mapData != nullptr &&
      mapData->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
    handleDataInitialized(mapData->objectName());
}

void KxQClientRobotToolkit::handleMapDownloadEnded(int)
{
  // A failed download leaves the map data uninitialised; the error is
  // shown, and the connection must not wait for it forever.
  handleDataInitialized(QStringLiteral("Map Data"));
}

void KxQClientRobotToolkit::finishInit()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    // A login that was refused initialises the toolkit too, but it is no
    // ready connection.
    if (myIsClientShutdownStarted || myConnectionState == STATE_NONE ||
        myConnectionState == STATE_DISCONNECTED || !myIsConnected)
      return;
  }
  KxQClientRobotCommander *commander = qobject_cast<KxQClientRobotCommander *>(getRobotCommander());
  if (commander != nullptr)
    commander->setClientBase(clientBase());
  connectSubRobots();
  setConnectionState(STATE_READY);
  setStartupComplete();
}

void KxQClientRobotToolkit::handleSubRobotMessageChanged(int, QString msg)
{
  emit statusMessageChanged(myRobotId, msg);
}

void KxQClientRobotToolkit::handleSubRobotErrorChanged(int robotId, QString msg)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (toolkit == nullptr)
    return;
  bool isAllInit = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isAllInit = myIsAllSubRobotsInit;
  }
  if (!msg.isEmpty() && !toolkit->isInit() && !isAllInit)
    handleSubRobotInitialized(robotId);
  emit errorMessageChanged(myRobotId, msg);
}

bool KxQClientRobotToolkit::isEverySubRobotSettled()
{
  QList<int> ids;
  int from = 0;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    ids = mySubRobotIds;
    from = std::min(mySettledSubRobots, int(ids.size()));
  }
  KxQEnv *env = KxQEnv::getIt();
  auto isSettled = [env](int id)
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
    return toolkit != nullptr && (toolkit->isInit() || !toolkit->errorMessage().isEmpty());
  };
  // Each robot that settles asks: a walk from the first robot each time
  // cost the square of the fleet's size. The robots before the mark are
  // looked at again only once all after it have settled, since one may
  // have lost its connection meanwhile.
  int unsettled = -1;
  for (int i = from; i < ids.size() && unsettled < 0; ++i)
    if (!isSettled(ids.at(i)))
      unsettled = i;
  for (int i = 0; i < from && unsettled < 0; ++i)
    if (!isSettled(ids.at(i)))
      unsettled = i;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (mySubRobotIds == ids)
    mySettledSubRobots = unsettled < 0 ? int(ids.size()) : unsettled;
  return unsettled < 0;
}

void KxQClientRobotToolkit::handleSubRobotInitialized(int robotId)
{
  // Counted only when the answer is used: while the robots' toolkits are
  // still being made (the last one made announces the fleet), and once the
  // fleet is announced, it is not.
  auto isCounting = [this]
  {
    if (property("kxqSubRobotsConnecting").toBool())
      return false;
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    return !myIsAllSubRobotsInit;
  };
  const bool isCountedBefore = isCounting();
  bool isAllSettled = isCountedBefore && isEverySubRobotSettled();
  emit subRobotInitialized(myRobotId, robotId);
  if (property("kxqSubRobotsConnecting").toBool())
    return;
  if (!isCountedBefore && isCounting())
    isAllSettled = isEverySubRobotSettled();
  bool isNewlyAll = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (isAllSettled && !myIsAllSubRobotsInit)
    {
      myIsAllSubRobotsInit = true;
      isNewlyAll = true;
    }
  }
  if (isNewlyAll)
    emit allSubRobotsInitialized(myRobotId);
}

void KxQClientRobotToolkit::handleSubRobotShuttingDown(int robotId)
{
  KxQClientRobotToolkit *toolkit =
      qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(robotId));
  if (toolkit == nullptr || toolkit->isSuspended())
    return;
  disconnect(toolkit, nullptr, this, nullptr);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mySubRobotIds.removeAll(robotId);
  mySettledSubRobots = 0;
}

void KxQClientRobotToolkit::setLocationInfo(bool isPrefsChange)
{
  KxQRobotCommander *commander = getRobotCommander();
  if (commander == nullptr || (!commander->isCommandAvailable(KxQRobotCommands::SET_SELF_ID) &&
                               !commander->isCommandAvailable(KxQRobotCommands::SET_NEAREST_GOAL)))
    return;
  KxQLocationUserPrefs *locationPrefs = KxQEnv::getIt()->locationUserPrefs();
  if (!KXQ_ASSERT_TEXT(locationPrefs != nullptr, "locationPrefs != NULL", UNIT))
    return;
  if (!isPrefsChange)
  {
    disconnect(locationPrefs, nullptr, this, nullptr);
    connect(locationPrefs, SIGNAL(prefsChanged()), this, SLOT(handleLocationPrefsChanged()));
  }
  const std::string selfId = locationPrefs->getComputerName().toStdString();
  if (selfId != myLastSelfId)
  {
    KxLog::log(KxLog::Normal, "%ssetLocationInfo setting self ID to '%s'", logPrefix().c_str(),
               selfId.c_str());
    commander->sendCommand(KxQRobotCommands::SET_SELF_ID, QString::fromStdString(selfId));
    myLastSelfId = selfId;
  }
  const std::string goal = locationPrefs->getNearestGoalName().toStdString();
  if (goal != myLastNearestGoal)
  {
    KxLog::log(KxLog::Normal, "%ssetLocationInfo setting nearest goal name to '%s'",
               logPrefix().c_str(), goal.c_str());
    commander->sendCommand(KxQRobotCommands::SET_NEAREST_GOAL, QString::fromStdString(goal));
    myLastNearestGoal = goal;
  }
}

void KxQClientRobotToolkit::handleLocationPrefsChanged()
{
  setLocationInfo(true);
}

void KxQClientRobotToolkit::handleLogPrefsChanged()
{
  KxQLogUserPrefs *logPrefs = KxQEnv::getIt()->logUserPrefs(false);
  if (!KXQ_ASSERT_TEXT(logPrefs != nullptr, "logUserPrefs != NULL", UNIT))
    return;
  if (!logPrefs->isTraceCommands() || clientBase() == nullptr)
    return;
  KxQClientRobotCommander *commander = qobject_cast<KxQClientRobotCommander *>(getRobotCommander());
  if (commander != nullptr)
    commander->setTraceCommands(true);
}

void KxQClientRobotToolkit::logAwaitedData()
{
  QList<QByteArray> names;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    names = myInitList.keys();
  }
  for (const QByteArray &name : names)
    KxLog::log(KxLog::Normal, "%sKxQClientRobotToolkit: %s not yet received",
               KxQ::robotName(myRobotId), name.constData());
}
