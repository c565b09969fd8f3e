// The end of a client toolkit's connection: loss, cancel, restart, suspend,
// resume, robot restarts and the non-blocking shutdown.

#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/ClientBaseDestroyer.h"
#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientConnectThread.h"
#include "KxQClient/KxQClientDirData.h"
#include "KxQClient/KxQAudioData.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientVolumeData.h"
#include "KxQCore/KxQDataProducer.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQMainStatus.h"

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace
{
/// A connected client gets this many disconnect requests, this far apart.
const int KILL_TRIES = 10;
const int KILL_WAIT_MSEC = 25;
/// A client with its own thread gets this many looks, this far apart.
const int FINISH_TRIES = 10;
const int FINISH_WAIT_MSEC = 5;
/// Beyond the connect time-out, for the attempt's own start.
const int CONNECT_WAIT_SLACK_MSEC = 1000;

/// What finishing shutdowns does in one turn of the loop at most.
const int FINISH_TURN_MSEC = 20;
/// How often a finish due looks again whether its connection has closed.
const int CLOSE_LOOK_MSEC = 25;

/// Whether the toolkit's connection is still closing on the network
/// thread, which serves it until it has closed: its finish then waits for
/// the close, not a clock. The thread runs in the idle class, which a busy
/// machine leaves without a processor for seconds. A suspended toolkit
/// finishes at once.
bool isClosingOnNetworkThread(KxQClientRobotToolkit *toolkit)
{
  KxClientBase *client = toolkit->clientBase();
  return client != nullptr && !toolkit->isSuspended() &&
         client->getState() == KxClientBase::STATE_CONNECTED && !client->isStopRequested() &&
         KxQClientBaseManager::isServingByAll() && !KxQClientBaseManager::isLetGoByAll(client);
}

/// Finishes the shutdowns that are due a share per turn of the loop: a
/// fleet's robots, shut down with their fleet server, all come due at once,
/// and a thousand finished in one turn held the GUI thread. One whose
/// connection is still closing is finished once it has closed. On the GUI
/// thread only, where the toolkits' timers run.
class ShutdownFinisher : public QObject
{
public:
  static ShutdownFinisher *getIt()
  {
    static QPointer<ShutdownFinisher> finisher;
    if (finisher.isNull())
      finisher = new ShutdownFinisher(QCoreApplication::instance());
    return finisher.data();
  }

  void add(KxQClientRobotToolkit *toolkit)
  {
    myDue.append(toolkit);
    if (!myTimer.isActive())
      myTimer.start(0);
  }

private:
  explicit ShutdownFinisher(QObject *parent) : QObject(parent)
  {
    myTimer.setSingleShot(true);
    connect(&myTimer, &QTimer::timeout, this, &ShutdownFinisher::finishSome);
    myLookTimer.setSingleShot(true);
    connect(&myLookTimer, &QTimer::timeout, this, &ShutdownFinisher::lookAgain);
  }

  void finishSome()
  {
    QElapsedTimer turn;
    turn.start();
    // Taken one at a time: a finish may turn the loop, which adds more.
    while (!myDue.isEmpty() && turn.elapsed() < FINISH_TURN_MSEC)
    {
      const QPointer<KxQClientRobotToolkit> toolkit = myDue.takeFirst();
      if (toolkit.isNull())
        continue;
      if (isClosingOnNetworkThread(toolkit.data()))
      {
        KxLog::log(KxLog::Normal,
                   "%sfinishNonBlockingShutdown (%i) waits for the connection to close...",
                   toolkit->logPrefix().c_str(), toolkit->robotId());
        KxQClientBaseManager::closeSoonByAll(toolkit->clientBase());
        myClosing.append(toolkit);
        continue;
      }
      toolkit->finishNonBlockingShutdown();
    }
    if (!myDue.isEmpty() && !myTimer.isActive())
      myTimer.start(0);
    if (!myClosing.isEmpty() && !myLookTimer.isActive())
      myLookTimer.start(CLOSE_LOOK_MSEC);
  }

  void lookAgain()
  {
    for (auto it = myClosing.begin(); it != myClosing.end();)
    {
      if (!it->isNull() && isClosingOnNetworkThread(it->data()))
      {
        ++it;
        continue;
      }
      if (!it->isNull())
        add(it->data());
      it = myClosing.erase(it);
    }
    if (!myClosing.isEmpty())
      myLookTimer.start(CLOSE_LOOK_MSEC);
  }

  QTimer myTimer;
  QList<QPointer<KxQClientRobotToolkit>> myDue;
  /// Due, their connections still closing.
  QList<QPointer<KxQClientRobotToolkit>> myClosing;
  QTimer myLookTimer;
};

/// Stops each producer that still exists and deletes it later.
template <class Producers>
void retireProducers(const Producers &producers)
{
  for (const QPointer<KxQDataProducer> &producer : producers)
  {
    if (producer.isNull())
      continue;
    producer->stopProduction();
    producer->deleteLater();
  }
}
} // namespace

void KxQClientRobotToolkit::removeClientCallbacks(KxClientBase *client)
{
  // Each removal waits for a call in progress on the network thread.
  client->remDisconnectOnErrorCB(&myDisconnectOnErrorCB);
  client->remServerShutdownCB(&myServerShutdownCB);
  client->remHandler("listDrawings", &myListDrawingsHandler);
  client->remHandler("getDrawingList", &myDrawingListHandler);
  client->remHandler("listCommands", &myListCommandsHandler);
  client->remHandler("listStringCommands", &myListStringCommandsHandler);
  client->remHandler("getMapCategoryList", &myMapCategoryListHandler);
  client->remHandler("identGetConnectionID", &myConnectionIdHandler);
}

void KxQClientRobotToolkit::stopThreadCalls()
{
  stopConnectAttempts();
  if (KxClientBase *client = clientBase())
    removeClientCallbacks(client);
}

void KxQClientRobotToolkit::stopConnectAttempts()
{
  if (myConnectThread.isNull())
    return;
  // From here on the thread neither calls nor posts to this toolkit.
  myConnectThread->forgetToolkit();
  myConnectThread->handleQuit();
}

KxQClientRobotToolkit::~KxQClientRobotToolkit()
{
  KxLog::log(KxLog::Normal, "%s~KxQClientRobotToolkit(%%1) begin", logPrefix().c_str());
  stopThreadCalls();
  releaseConnectionData();
  KxTime started;
  startShutdownClient();
  KxLog::log(KxLog::Normal, "KxQClientRobotToolkit startShutdownClient PerfMetric took %dms",
             started.elapsedMsec());
  releaseServices();
  if (!myDirData.isNull())
    myDirData->destroyLater();
  // The connection's destroyer waits for its disconnect, not this thread:
  // the connections of a fleet close together, not one after another. It
  // deletes the connection later, which joins the connection's own thread.
  handOverShutdownClient();
  destroyClientBase();
  // A thread whose connection went earlier, or that never had one here.
  if (!myConnectThread.isNull())
    new ClientBaseDestroyer(nullptr, robotName(), myConnectThread.data(), CONNECT_WAIT_SLACK_MSEC);
  retireProducers(myAuxProducers);
  KxQMainStatus *mainStatus = myMainStatus.exchange(nullptr);
  if (mainStatus != nullptr)
    mainStatus->deleteLater();
  for (const QPointer<KxQRobotAuxPolyData> &data : myAuxData)
  {
    if (!data.isNull())
      data->destroyLater();
  }
}

void KxQClientRobotToolkit::releaseConnectionData()
{
  // Deleted before the connection they hold: its destroyer waits for them
  // (destroyClientBase).
  QPointer<KxQDataSubject> subjects[2];
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    subjects[0] = myAudioData.data();
    subjects[1] = myVolumeData.data();
    myAudioData.clear();
    myVolumeData.clear();
    for (const QPointer<KxQDataSubject> &subject : subjects)
    {
      if (!subject.isNull())
        myConnectionHolders.append(subject.data());
    }
  }
  for (const QPointer<KxQDataSubject> &subject : subjects)
  {
    if (!subject.isNull())
      subject->destroyLater();
  }
}

void KxQClientRobotToolkit::handleServerShutdown()
{
  // The message is made before the lock: the environment is never entered
  // holding it.
  const QString name = robotName();
  const QString message =
      isCentralServer()
          ? tr("Connection closed by %1 %2.").arg(KxQEnv::getIt()->centralServerName(), name)
          : tr("Connection closed by robot %1.").arg(name);
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsClientShutdownStarted)
      return;
    myIsClientShutdownStarted = true;
  }
  setErrorMessage(message);
  setConnected(false);
  setInitAfterLoss();
}

void KxQClientRobotToolkit::setInitAfterLoss()
{
  // Queued behind the disconnection's own notification, which clears the
  // initialised flag when it reaches the GUI thread: set at once, the flag
  // would end up set or cleared by chance.
  QMetaObject::invokeMethod(
      this,
      [this]
      {
        bool isStillLost = false;
        {
          std::lock_guard<std::recursive_mutex> locker(myMutex);
          isStillLost = myIsClientShutdownStarted;
        }
        // Not after a cancel, which starts the toolkit over.
        if (isStillLost)
          setInit(true);
      },
      Qt::QueuedConnection);
}

void KxQClientRobotToolkit::handleServerDisconnectOnError()
{
  if (!isConnected())
  {
    KxLog::log(KxLog::Normal,
               "%sKxQClientRobotToolkit::handleServerDisconnectOnError() not connected",
               KxQ::robotName(myRobotId));
    return;
  }
  const QString message = tr("%1 disconnected after an error.").arg(robotDisplayName(true));
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsClientShutdownStarted)
      return;
    KxLog::log(KxLog::Normal, "%shandleServerDisconnectOnError() id = %i", myLogPrefix.c_str(),
               myRobotId);
    myIsClientShutdownStarted = true;
    myIsClientShutdown = true;
  }
  setErrorMessage(message);
  setConnected(false);
  setInitAfterLoss();
}

void KxQClientRobotToolkit::handleAboutToQuit()
{
  shutdown();
}

void KxQClientRobotToolkit::handleBeginShutdown()
{
  shutdown();
}

void KxQClientRobotToolkit::shutdown()
{
  if (isShuttingDown())
    return;
  startNonBlockingShutdown();
  QTimer::singleShot(isSuspended() ? 0 : int(FINISH_SHUTDOWN_MSEC), this,
                     SLOT(handleFinishShutdown()));
}

bool KxQClientRobotToolkit::shutdownForRestart()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsRestartPending = true;
  }
  shutdown();
  return true;
}

void KxQClientRobotToolkit::startNonBlockingShutdown()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsShutdownStarted)
      return;
    myIsShutdownStarted = true;
  }
  emit aboutToShutdown(myRobotId);
  startShutdownClient();
  bool isClearingConnected = false;
  bool isThreadToQuit = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsInit && myIsConnected)
    {
      KxLog::log(KxLog::Normal, "%sstartNonBlockingShutdown: clearing connected",
                 myLogPrefix.c_str());
      myIsConnected = false;
      isClearingConnected = true;
    }
    else if (!myIsInit && !myConnectThread.isNull())
    {
      KxLog::log(KxLog::Normal, "%sshutdown(%i) connect thread in progress, quitting...",
                 myLogPrefix.c_str(), myRobotId);
      isThreadToQuit = true;
    }
  }
  if (isClearingConnected)
  {
    emit connectionChanged(false);
    emit connectionChanged(myRobotId, false);
  }
  if (isThreadToQuit)
    myConnectThread->handleQuit();
}

void KxQClientRobotToolkit::handleFinishShutdown()
{
  ShutdownFinisher::getIt()->add(this);
}

void KxQClientRobotToolkit::finishNonBlockingShutdown()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsShutdownFinished)
      return;
    myIsShutdownFinished = true;
  }
  finishShutdownClient();
  setConnectionState(STATE_DISCONNECTED);
  emit shutdownComplete(myRobotId);
}

bool KxQClientRobotToolkit::isConnectionClosed()
{
  KxClientBase *client = clientBase();
  if (client == nullptr)
    return true;
  // From the socket's opening until it closes.
  const int state = client->getState();
  return state != KxClientBase::STATE_OPENED_SOCKET &&
         state != KxClientBase::STATE_EXCHANGED_INTROS &&
         state != KxClientBase::STATE_WAITING_LIST && state != KxClientBase::STATE_CONNECTED;
}

void KxQClientRobotToolkit::startShutdownClient()
{
  KxClientBase *client = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsClientShutdownStarted)
      return;
    myIsClientShutdownStarted = true;
    client = myClient;
  }
  if (client == nullptr)
    return;
  KxLog::log(KxLog::Normal, "%sstartShutdownClient calling client base's disconnectSoon...",
             logPrefix().c_str());
  KxQClientBaseManager::closeSoonByAll(client);
}

bool KxQClientRobotToolkit::finishShutdownClient()
{
  KxClientBase *client = nullptr;
  bool isUsingManager = true;
  const std::string prefix = logPrefix();
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsAllSubRobotsInit = false;
    if (myIsClientShutdown)
    {
      KxLog::log(KxLog::Normal, "%sfinishShutdownClient (%i) already shutdown...", prefix.c_str(),
                 myRobotId);
      return true;
    }
    myIsClientShutdown = true;
    client = myClient;
    isUsingManager = myIsUsingClientBaseManager;
  }
  if (client == nullptr)
  {
    KxLog::log(KxLog::Normal, "%sfinishShutdownClient (%i) no client base...", prefix.c_str(),
               myRobotId);
    return true;
  }
  // A fleet's connections are told to end together and end together: the
  // GUI thread waits once for a burst of them, not once for every robot
  // (a thousand robots took minutes). GUI thread only.
  static KxTime lastWaitEnded;
  static bool hasWaited = false;
  const bool isInBurst = hasWaited && lastWaitEnded.elapsedMsec() < KILL_TRIES * KILL_WAIT_MSEC;
  for (int i = 0;
       !isInBurst && i < KILL_TRIES && client->getState() == KxClientBase::STATE_CONNECTED; ++i)
  {
    KxLog::log(KxLog::Normal,
               "%sfinishShutdownClient (%i) trying to kill client base connection...",
               prefix.c_str(), myRobotId);
    KxQClientBaseManager::closeSoonByAll(client);
    QThread::msleep(KILL_WAIT_MSEC);
  }
  if (!isInBurst)
  {
    lastWaitEnded.setToNow();
    hasWaited = true;
  }
  if (client->getState() == KxClientBase::STATE_CONNECTED)
    KxLog::log(KxLog::Normal, "%sfinishShutdownClient failed to kill client base connection...",
               prefix.c_str());
  if (!isUsingManager)
  {
    KxLog::log(KxLog::Normal, "%sfinishShutdownClient calling client base's stopRunning...",
               prefix.c_str());
    client->stopRunning();
    for (int i = 0; i < FINISH_TRIES && client->isThreadStarted() && !client->isThreadFinished();
         ++i)
    {
      KxLog::log(KxLog::Normal, "%sfinishShutdownClient waiting for client base to finish...",
                 prefix.c_str());
      QThread::msleep(FINISH_WAIT_MSEC);
    }
    if (client->isThreadStarted() && !client->isThreadFinished())
    {
      KxLog::log(KxLog::Normal, "%sfinishShutdownClient (%i) client base failed to finish.",
                 prefix.c_str(), myRobotId);
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      myIsClientShutdown = false;
      return false;
    }
    if (client->isThreadStarted())
      KxLog::log(KxLog::Normal, "%sfinishShutdownClient (%i) client base has finished.",
                 prefix.c_str(), myRobotId);
    else
      KxLog::log(KxLog::Normal, "%sfinishShutdownClient (%i) client base was not started .",
                 prefix.c_str(), myRobotId);
  }
  else
    KxQClientBaseManager::getIt()->remClientBase(client);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  resetDataStateLocked();
  return true;
}

void KxQClientRobotToolkit::handOverShutdownClient()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myIsAllSubRobotsInit = false;
  if (myIsClientShutdown || myClient == nullptr)
    return;
  myIsClientShutdown = true;
  myIsClientWindingDown = true;
  resetDataStateLocked();
}

void KxQClientRobotToolkit::destroyClientBase()
{
  KxClientBase *client = nullptr;
  bool isUsingManager = false;
  bool isWindingDown = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    client = myClient;
    myClient = nullptr;
    myIsCallbacksAdded = false;
    isUsingManager = myIsUsingClientBaseManager;
    isWindingDown = myIsClientWindingDown;
    myIsClientWindingDown = false;
  }
  if (client == nullptr)
    return;
  // A lost connection skips the shutdown that takes it off the network
  // thread: it must not be run there once it is deleted. One winding down
  // is taken off by its destroyer.
  if (isUsingManager && !isWindingDown)
    KxQClientBaseManager::getIt()->remClientBase(client);
  // Nothing of the dropped connection reaches this toolkit any more, nor
  // its producers, which go with it while the connection winds down.
  removeClientCallbacks(client);
  client->remAllHandlers();

  KxQClientConnectThread *thread = nullptr;
  if (!myConnectThread.isNull() && myConnectThread->client() == client)
  {
    thread = myConnectThread.data();
    myConnectThread = nullptr;
  }
  const int waitMsecs = client->getConnectTimeoutTime() * 1000 + CONNECT_WAIT_SLACK_MSEC;
  QList<QPointer<QObject>> holders;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    holders.swap(myConnectionHolders);
  }
  ClientBaseDestroyer *destroyer = new ClientBaseDestroyer(client, robotName(), thread, waitMsecs);
  for (const QPointer<QObject> &holder : holders)
    destroyer->waitFor(holder.data());
  if (isWindingDown)
    destroyer->windDown(isUsingManager);
  if (isInit() && isInitResetOnDisconnect())
  {
    KxLog::log(KxLog::Normal, "%sKxQClientRobotToolkit::destroyClientBase() still isInit()==true",
               KxQ::robotName(myRobotId));
    KxQRobotToolkit::setInit(false);
  }
}

void KxQClientRobotToolkit::handleBeginCancelConnection()
{
  KxQRobotToolkit::setInit(false);
  setErrorMessage(QString(""));
  myExitErrorCode.store(0);
  KxClientBase *client = nullptr;
  bool isUsingManager = true;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsShutdownStarted = false;
    myIsShutdownFinished = false;
    myIsClientShutdownStarted = false;
    myIsClientShutdown = false;
  }
  setConnected(false);
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsRestartPending = false;
    client = myClient;
    isUsingManager = myIsUsingClientBaseManager;
  }
  deleteProducers();
  if (isUsingManager && client != nullptr)
    KxQClientBaseManager::getIt()->remClientBase(client);
  else if (client != nullptr)
    client->stopRunning();
  setConnectionState(STATE_DISCONNECTED);
  if (client != nullptr)
    destroyClientBase();
}

void KxQClientRobotToolkit::deleteProducers()
{
  KxQClientRobotCommander *commander =
      qobject_cast<KxQClientRobotCommander *>(myRobotCommander.load());
  if (commander != nullptr)
    commander->setClientBase(nullptr);
  releaseServices();
  KxQRobotToolkit::deleteProducers();
  QList<QPointer<KxQDataProducer>> auxProducers;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    // The drawings' point lists stay, without producer, until the next
    // connection binds them again.
    for (const QPointer<KxQRobotAuxPolyData> &data : myAuxData)
    {
      if (data.isNull())
        continue;
      data->setProducer(nullptr);
      data->setInitialized(false);
    }
    auxProducers = myAuxProducers.values();
    myAuxProducers.clear();
    myProducerTable.clear();
  }
  retireProducers(auxProducers);
  releaseConnectionData();
}

void KxQClientRobotToolkit::restartConnection()
{
  handleBeginCancelConnection();
  // Its whole delay: a coarse timer of two seconds may fire a tenth early.
  QTimer::singleShot(int(RESTART_DELAY_MSEC), Qt::PreciseTimer, this, SLOT(handleBeginRestart()));
}

void KxQClientRobotToolkit::handleBeginRestart()
{
  // A connection the robot ended (shutdown or error) is kept until it is
  // dropped: asked to restart, the toolkit drops it and connects anew, as
  // after a cancel.
  bool isLost = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    isLost =
        myClient != nullptr && myIsClientShutdownStarted && !myIsShutdownStarted && !myIsConnected;
  }
  if (isLost)
    handleBeginCancelConnection();
  if (clientBase() == nullptr)
    init();
}

void KxQClientRobotToolkit::handleSuspendConnection()
{
  if (!isSubRobot())
    doSuspendConnection();
}

void KxQClientRobotToolkit::doSuspendConnection()
{
  KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::doSuspendConnection: ThreadId= %p %i %s",
             static_cast<void *>(QThread::currentThread()), myRobotId,
             robotName().toUtf8().constData());
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsRestartPending = false;
    myIsSuspended = true;
  }
  shutdown();
}

void KxQClientRobotToolkit::handleResumeConnection()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsSuspended = false;
  }
  if (isSubRobot())
  {
    KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::handleResumeConnection subRobot: %i",
               myRobotId);
    return;
  }
  restartConnection();
  KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::handleResumeConnection: %i", myRobotId);
}

void KxQClientRobotToolkit::handleConfigAboutToRestart(int restartState)
{
  QList<int> subRobotIds;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIsRestartPending = true;
    myIsSuspended = false;
    subRobotIds = mySubRobotIds;
  }
  for (int id : subRobotIds)
  {
    KxQClientRobotToolkit *toolkit =
        qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(id));
    if (toolkit != nullptr)
      toolkit->handleConfigAboutToRestart(restartState);
  }
  setStatusMessage(tr("Robot restarting due to config change"));
}

void KxQClientRobotToolkit::handleStartupStateChanged(int state, QString subStateInfo, int)
{
  // 3: about to run (the robot restarts), 4: running.
  if (state == 3)
  {
    shutdownForRestart();
    setStatusMessage(subStateInfo);
  }
  else if (state != 4)
    setStatusMessage(subStateInfo);
}
