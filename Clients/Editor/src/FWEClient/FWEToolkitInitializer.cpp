#include "FWEClient/FWEToolkitInitializer.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEClientSubRobotToolkit.h"
#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitStatusMonitor.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEQuitWatch.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace
{
const char *const UNIT = "FWEClient/FWEToolkitInitializer";

QMutex ourToolkitCreateMutex(QMutex::Recursive);
FWEToolkitInitializer *ourToolkitInitializer = nullptr;
} // namespace

FWEToolkitInitializer *FWEToolkitInitializer::getIt()
{
  if (ourToolkitInitializer != nullptr)
    return ourToolkitInitializer;
  QMutexLocker locker(&ourToolkitCreateMutex);
  if (ourToolkitInitializer == nullptr)
    ourToolkitInitializer = new FWEToolkitInitializer();
  return ourToolkitInitializer;
}

void FWEToolkitInitializer::dropIt()
{
  FWEToolkitInitializer *initializer = nullptr;
  {
    QMutexLocker locker(&ourToolkitCreateMutex);
    initializer = ourToolkitInitializer;
    ourToolkitInitializer = nullptr;
  }
  delete initializer;
}

FWEToolkitInitializer::FWEToolkitInitializer()
    : myStatusShower(nullptr), myWaitTimeoutMs(-1),
      myDefaultWaitTimeoutMs(DEFAULT_WAIT_TIMEOUT_MSEC),
      myMapDownloadWaitTimeoutMs(MAP_DOWNLOAD_WAIT_TIMEOUT_MSEC), myPollMs(POLL_MSEC),
      myPostponePauseMs(POSTPONE_PAUSE_MSEC), myWaitingRobotId(0), myIsCancelled(false),
      myIsAbortRequested(false)
{
  myStatusMonitor = new FWEToolkitInitStatusMonitor(this);
  KxQEnv *env = KxQEnv::getIt();
  connect(env, SIGNAL(robotConnectionChanged(int, bool)), this,
          SLOT(handleRobotConnectionChanged(int, bool)));
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, QString)));
}

FWEToolkitInitializer::~FWEToolkitInitializer() = default;

void FWEToolkitInitializer::setWaitTimeouts(int defaultMs, int mapDownloadMs)
{
  QMutexLocker locker(&myMutex);
  myDefaultWaitTimeoutMs = defaultMs;
  myMapDownloadWaitTimeoutMs = mapDownloadMs;
}

void FWEToolkitInitializer::setPollInterval(int pollMs, int postponePauseMs)
{
  QMutexLocker locker(&myMutex);
  myPollMs = pollMs;
  myPostponePauseMs = postponePauseMs;
}

FWEShowsToolkitInitStatus *FWEToolkitInitializer::setInitStatusTarget(QObject *target)
{
  QMutexLocker locker(&myMutex);
  if (target != nullptr)
  {
    myStatusTarget = target;
    myStatusShower = dynamic_cast<FWEShowsToolkitInitStatus *>(target);
    if (target->metaObject()->indexOfSignal("loginDialogDisplayedChanged(QString)") >= 0)
      connect(target, SIGNAL(loginDialogDisplayedChanged(QString)), this,
              SIGNAL(loginDialogDisplayedChanged(QString)), Qt::UniqueConnection);
  }
  else
  {
    myStatusTarget = myStatusMonitor.data();
    myStatusShower = myStatusMonitor.data();
  }
  return myStatusShower;
}

void FWEToolkitInitializer::removeStatusConnections(KxQRobotToolkit *toolkit)
{
  if (toolkit != nullptr && !myStatusTarget.isNull())
    disconnect(toolkit, nullptr, myStatusTarget.data(), nullptr);
}

void FWEToolkitInitializer::pause(int msec)
{
  // The event loop runs through the pause: the GUI thread never sleeps. A
  // quit ends it at once; the wait it is part of then sees the quit.
  FWEQuitWatch quit;
  QEventLoop loop;
  QTimer::singleShot(std::max(0, msec), &loop, &QEventLoop::quit);
  connect(&quit, &FWEQuitWatch::quitting, &loop, &QEventLoop::quit);
  if (loop.exec(QEventLoop::AllEvents) != 0)
  {
    // No loop runs once the application quits: the pause is kept all the
    // same, so that the wait does not spin.
    QThread::msleep(static_cast<unsigned long>(std::max(0, msec)));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool FWEToolkitInitializer::isMainWindowClosing()
{
  FWEMainWindowServices *window = FWEMainWindowServices::existingIt();
  return window != nullptr && (window->isClosing() || window->isQuitRequested());
}

bool FWEToolkitInitializer::isLoginDialogDisplayed(const QString &serverName)
{
  // The connect tool bar keeps the login dialog of a refused login.
  Q_UNUSED(serverName);
  FWEMainWindowServices *window = FWEMainWindowServices::existingIt();
  return window != nullptr && window->isLoginDialogDisplayed();
}

int FWEToolkitInitializer::connectToServer(const KxQUserInfo &userInfo,
                                           const KxQRobotServerInfo &serverInfo)
{
  {
    QMutexLocker locker(&myMutex);
    myIsCancelled = false;
    myPendingToolkits.clear();
  }
  // Not under the lock: the connect's waits let the event loop run.
  return connectToRobot(userInfo, serverInfo, nullptr);
}

int FWEToolkitInitializer::connectToRobot(const KxQUserInfo &userInfo,
                                          const KxQRobotServerInfo &serverInfo,
                                          QObject *parentObject)
{
  QPointer<KxQRobotToolkit> parent = qobject_cast<KxQRobotToolkit *>(parentObject);
  const bool hasParent = parentObject != nullptr;
  KxQEnv *env = KxQEnv::getIt();
  QPointer<KxQRobotToolkit> toolkit;
  int newId = 0;
  {
    QMutexLocker locker(&myMutex);
    const QString name = serverInfo.displayName();
    const int existingId = hasParent && !parent.isNull() ? env->subRobotId(name, parent->robotId())
                                                         : env->findRobotId(name, false);
    if (existingId != 0)
    {
      KxQRobotToolkit *existing = env->getRobotToolkit(existingId);
      if (existing != nullptr)
      {
        if (!existing->isInit())
        {
          qDebug() << "FWEToolkitInitializer::connectToRobot() will wait for initialization of "
                   << name << "alreadyRobotId =" << existingId;
          return existingId;
        }
        qDebug() << "FWEToolkitInitializer::connectToRobot() replacing" << name
                 << "alreadyRobotId =" << existingId;
        // A live connection replaced by a new one is not a restart: nothing
        // may reconnect it behind the new one.
        if (!existing->isShuttingDown())
          FWERobotRestartManager::getIt()->removeRestartingRobot(name);
        existing->shutdown();
      }
    }
    else
    {
      for (const QPointer<KxQRobotToolkit> &pending : myPendingToolkits)
      {
        if (!KXQ_ASSERT_TEXT(!pending.isNull(), "curToolkitPtr", UNIT))
          continue;
        auto *client = qobject_cast<KxQClientRobotToolkit *>(pending.data());
        if (client != nullptr && client->robotName() == name)
          qDebug() << "FWEToolkitInitializer::connectToRobot() found toolkit for" << name;
      }
    }

    newId = env->nextRobotId();
    if (!serverInfo.serverHostName().isEmpty())
    {
      if (hasParent)
        toolkit = FWEClientSubRobotToolkit::create(newId, userInfo, serverInfo, parent.data());
      else
      {
        toolkit = FWEClientRobotToolkit::create(newId, userInfo, serverInfo);
        myPendingToolkits.append(toolkit);
      }
    }
    if (!toolkit.isNull())
    {
      KxQRobotToolkit::setIt(toolkit.data());
      connect(toolkit.data(), SIGNAL(downloadingMapData(int)), this,
              SLOT(handleDownloadingMapData(int)));
      if (!myStatusTarget.isNull())
      {
        connect(toolkit.data(), SIGNAL(statusMessageChanged(QString)), myStatusTarget.data(),
                SLOT(handleStatusMessageChanged(QString)), Qt::UniqueConnection);
        connect(toolkit.data(), SIGNAL(errorMessageChanged(QString)), myStatusTarget.data(),
                SLOT(handleErrorMessageChanged(QString)), Qt::UniqueConnection);
      }
      emit connectingToRobotId(newId);
      toolkit->init();
    }
  }

  if (hasParent && !parent.isNull())
    return newId;
  if (waitsForInitialization())
  {
    const bool ok = waitForInitialization(toolkit.data(), parent.data());
    if (!ok)
    {
      cancelPendingConnections();
      return 0;
    }
  }
  if (toolkit.isNull())
    return 0;
  if (toolkit->isConnected())
  {
    if (toolkit->connectInitialized(nullptr, nullptr, nullptr) &&
        !finishInitialization(toolkit.data()))
      return 0;
    removeStatusConnections(toolkit.data());
    return newId;
  }
  if (toolkit->isInit())
    connectFailed(toolkit.data());
  return 0;
}

bool FWEToolkitInitializer::waitsForInitialization()
{
  return true;
}

bool FWEToolkitInitializer::waitForInitialization(KxQRobotToolkit *toolkitIn,
                                                  KxQRobotToolkit *parentIn)
{
  if (!KXQ_ASSERT_TEXT(toolkitIn != nullptr, "toolkit != NULL", UNIT))
    return false;
  QPointer<KxQRobotToolkit> toolkit = toolkitIn;
  QPointer<KxQRobotToolkit> parent = parentIn;
  QElapsedTimer elapsed;
  elapsed.start();
  QMutexLocker locker(&myMutex);
  myWaitingRobotId = toolkit->robotId();
  myIsAbortRequested = false;
  bool isTimedOut = false;
  while (!myIsCancelled)
  {
    // A quit ends the wait as Esc does: the connect is given up.
    if (isMainWindowClosing())
      myIsAbortRequested = true;
    if (myIsAbortRequested || toolkit.isNull() || toolkit->isInit() || isTimedOut ||
        toolkit->isShuttingDown())
      break;
    locker.unlock();
    pause(myPollMs);
    if (!parent.isNull() && myWaitTimeoutMs >= 0 && elapsed.elapsed() > myWaitTimeoutMs)
      isTimedOut = true;
    locker.relock();
  }
  myWaitingRobotId = 0;
  const bool isAborted = myIsAbortRequested;
  const bool result = !myIsCancelled && !myIsAbortRequested;
  // What follows may let the event loop run: no lock is held across it.
  locker.unlock();
  if (isAborted)
  {
    if (!parent.isNull())
      parent->shutdown();
    else if (!toolkit.isNull())
      toolkit->shutdown();
  }
  if (isTimedOut)
    postponeInitialization(toolkit.data());
  return result;
}

bool FWEToolkitInitializer::finishInitialization(KxQRobotToolkit *toolkitIn)
{
  if (!KXQ_ASSERT_TEXT(toolkitIn != nullptr, "toolkit != NULL", UNIT))
    return false;
  QPointer<KxQRobotToolkit> toolkit = toolkitIn;
  disconnect(toolkitIn, SIGNAL(initialized()), this, nullptr);
  disconnect(toolkitIn, SIGNAL(downloadingMapData(int)), this, nullptr);

  KxQRobotStatusData *status = toolkitIn->getRobotStatusData();
  const int state =
      status != nullptr ? status->startupState() : int(KxQRobotStatusData::UNKNOWN_STARTUP_STATE);
  const bool isConcluded = status != nullptr &&
                           state != KxQRobotStatusData::UNKNOWN_STARTUP_STATE &&
                           state != KxQRobotStatusData::RUNNING;
  {
    QMutexLocker locker(&myMutex);
    myPendingToolkits.removeAll(toolkit);
  }
  clearPostponed(toolkitIn);

  auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkitIn);
  const QString name = client != nullptr ? client->robotName() : toolkitIn->robotName();
  if (!myStatusTarget.isNull())
  {
    removeStatusConnections(toolkitIn);
    if (myStatusShower != nullptr)
      myStatusShower->handleStatusMessageChanged(isConcluded
                                                     ? tr("%1 startup phase concluded.").arg(name)
                                                     : tr("%1 initialization complete.").arg(name));
  }

  bool result = true;
  KxQSubRobotListData *list = toolkitIn->getSubRobotListData();
  if (list != nullptr)
  {
    connect(list, SIGNAL(subRobotAdded(QString, QString)), this,
            SLOT(handleSubRobotAdded(QString, QString)), Qt::UniqueConnection);
    connect(list, SIGNAL(aboutToRemoveSubRobot(QString, QString)), this,
            SLOT(handleAboutToRemoveSubRobot(QString, QString)), Qt::UniqueConnection);
    const KxQUserInfo userInfo = client != nullptr ? client->userInfo() : KxQUserInfo();
    result = connectToRobots(userInfo, list, toolkit.data());
  }
  if (!toolkit.isNull())
    toolkit->setStartupComplete();
  return result;
}

void FWEToolkitInitializer::handleToolkitInitialized()
{
  finishInitialization(qobject_cast<KxQRobotToolkit *>(sender()));
}

bool FWEToolkitInitializer::connectToRobots(const KxQUserInfo &userInfo,
                                            KxQHasRobotServerInfo *serverInfoList,
                                            QObject *parentToolkit)
{
  if (!KXQ_ASSERT_TEXT(serverInfoList != nullptr, "serverInfoList != NULL", UNIT))
    return true;
  QPointer<QObject> parent = parentToolkit;
  QPointer<QObject> listObject = dynamic_cast<QObject *>(serverInfoList);
  const bool hasParent = parentToolkit != nullptr;
  QList<int> ids;
  bool isSomeInit = false;
  int count = serverInfoList->robotServerInfoCount();
  QElapsedTimer slice;
  slice.start();
  for (int i = 0; i < count; ++i)
  {
    if (hasParent && slice.elapsed() >= MAKE_SLICE_MSEC)
    {
      // The robots of a fleet are made a slice at a time, the event loop
      // turning between: a thousand made at once would hold the GUI thread
      // for seconds. The list may change meanwhile.
      pause(0);
      slice.restart();
      if (parent.isNull() || listObject.isNull() || isCancelled() || isMainWindowClosing())
        break;
      count = serverInfoList->robotServerInfoCount();
      if (i >= count)
        break;
    }
    const KxQRobotServerInfo info = serverInfoList->robotServerInfo(i);
    myWaitTimeoutMs = (hasParent || i < count - 1 || isSomeInit) ? myDefaultWaitTimeoutMs : -1;
    const int id = connectToRobot(userInfo, info, parent.data());
    if (id == 0)
      break;
    if (hasParent)
      ids.append(id);
    else
    {
      if (!isSomeInit)
      {
        KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(id);
        isSomeInit = toolkit != nullptr && toolkit->isInit();
      }
      if (i == count - 1)
        return true;
    }
  }
  if (hasParent)
  {
    if (ids.isEmpty())
      return count == 0;
    waitForSubRobots(ids, qobject_cast<KxQRobotToolkit *>(parent.data()));
    return true;
  }
  cancelPendingConnections();
  if (!myStatusTarget.isNull() && myStatusTarget.data() != parentToolkit &&
      myStatusShower != nullptr)
    myStatusShower->reset();
  return false;
}

bool FWEToolkitInitializer::waitForSubRobots(const QList<int> &robotIds, KxQRobotToolkit *centralIn)
{
  QPointer<KxQRobotToolkit> central = centralIn;
  QList<QPointer<KxQRobotToolkit>> toolkits;
  for (int id : robotIds)
    toolkits.append(KxQEnv::getIt()->getRobotToolkit(id));
  QElapsedTimer elapsed;
  elapsed.start();
  QMutexLocker locker(&myMutex);
  myWaitingRobotId = robotIds.isEmpty() ? 0 : robotIds.first();
  myIsAbortRequested = false;
  for (;;)
  {
    const bool isTimedOut =
        !central.isNull() && myWaitTimeoutMs >= 0 && elapsed.elapsed() > myWaitTimeoutMs;
    bool isWaiting = false;
    bool isPostponed = false;
    for (const QPointer<KxQRobotToolkit> &toolkit : toolkits)
    {
      if (toolkit.isNull())
        continue;
      if (toolkit->isInit())
        removeStatusConnections(toolkit.data());
      else if (!toolkit->isShuttingDown())
      {
        isWaiting = true;
        if (!isTimedOut)
          break;
        // Every slow robot is named, but the pause to read it is taken
        // once: a large fleet would otherwise wait a pause per robot.
        isPostponed = notePostponed(toolkit.data()) || isPostponed;
      }
    }
    if (isPostponed)
    {
      locker.unlock();
      QElapsedTimer shown;
      shown.start();
      while (shown.elapsed() < myPostponePauseMs && !isMainWindowClosing())
        pause(qMin(myPollMs, myPostponePauseMs));
      locker.relock();
    }
    if (isMainWindowClosing())
      myIsAbortRequested = true;
    if (myIsCancelled || !isWaiting || isTimedOut || myIsAbortRequested)
      break;
    locker.unlock();
    pause(myPollMs);
    locker.relock();
  }
  myWaitingRobotId = 0;
  const bool isAborted = myIsAbortRequested;
  const bool result = !myIsCancelled && !myIsAbortRequested;
  // The shutdown and the failed connects' posted signals let the event
  // loop run: no lock is held across them.
  locker.unlock();
  // Its robots go with it: each holds a connection of its own, which the
  // central server's end does not close.
  if (isAborted && !central.isNull())
    shutdownToolkit(central.data());
  for (const QPointer<KxQRobotToolkit> &toolkit : toolkits)
  {
    if (toolkit.isNull())
      continue;
    if (toolkit->isConnected())
    {
      if (toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr))
        finishInitialization(toolkit.data());
    }
    else if (toolkit->isInit())
      connectFailed(toolkit.data());
  }
  // Given up: the robots that finished meanwhile said so above, which would
  // read as if the connect went on.
  if (!result && !myStatusTarget.isNull() && myStatusShower != nullptr)
    myStatusShower->clear();
  return result;
}

void FWEToolkitInitializer::shutdownToolkit(KxQRobotToolkit *toolkit)
{
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQSubRobotListData *list = toolkit->getSubRobotListData();
  if (list != nullptr)
  {
    const int centralId = toolkit->robotId();
    for (int i = 0; i < list->robotServerInfoCount(); ++i)
    {
      const int id = KxQEnv::getIt()->subRobotId(list->robotServerInfo(i).displayName(), centralId);
      KxQRobotToolkit *robot = id != 0 ? KxQEnv::getIt()->getRobotToolkit(id) : nullptr;
      if (robot != nullptr)
        shutdownToolkit(robot);
    }
  }
  toolkit->shutdown();
}

void FWEToolkitInitializer::cancelPendingConnections()
{
  QMutexLocker locker(&myMutex);
  if (myIsCancelled)
    return;
  myIsCancelled = true;
  QList<QPointer<KxQRobotToolkit>> pending;
  pending.swap(myPendingToolkits);
  for (const QPointer<KxQRobotToolkit> &toolkit : pending)
  {
    if (KXQ_ASSERT_TEXT(!toolkit.isNull(), "tempToolkitPtr", UNIT))
      shutdownToolkit(toolkit.data());
  }
}

void FWEToolkitInitializer::abortWait()
{
  QMutexLocker locker(&myMutex);
  myIsAbortRequested = true;
}

bool FWEToolkitInitializer::isCancelled()
{
  QMutexLocker locker(&myMutex);
  return myIsCancelled;
}

void FWEToolkitInitializer::postponeInitialization(KxQRobotToolkit *toolkit)
{
  if (!notePostponed(toolkit))
    return;
  // Long enough to be read; the event loop keeps running.
  QElapsedTimer shown;
  shown.start();
  while (shown.elapsed() < myPostponePauseMs && !isMainWindowClosing())
    pause(qMin(myPollMs, myPostponePauseMs));
}

bool FWEToolkitInitializer::notePostponed(KxQRobotToolkit *toolkit)
{
  if (toolkit == nullptr || myIsCancelled || myIsAbortRequested)
    return false;
  auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  const QString name = client != nullptr ? client->robotName() : toolkit->robotName();
  myPostponedToolkits[name] = toolkit;
  if (myStatusTarget.isNull())
    return false;
  removeStatusConnections(toolkit);
  if (myStatusShower == nullptr)
    return false;
  myStatusShower->handleStatusMessageChanged(
      tr("Postponing initialization of robot %1.").arg(name));
  return true;
}

void FWEToolkitInitializer::clearPostponed(KxQRobotToolkit *toolkit)
{
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  const QString name = client != nullptr ? client->robotName() : toolkit->robotName();
  QMutexLocker locker(&myMutex);
  if (myPostponedToolkits.contains(name))
  {
    qDebug("FWEToolkitInitializer::handleToolkitInitialized() %s is no longer pending",
           qPrintable(name));
    myPostponedToolkits.remove(name);
  }
}

void FWEToolkitInitializer::connectFailed(KxQRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return;
  // The wait may see the toolkit done before the signals it posted on the
  // way (its refusal among them) are delivered: they reach their receivers
  // now, before the shutdown drops them.
  QPointer<KxQRobotToolkit> guard = toolkit;
  QCoreApplication::sendPostedEvents(toolkit, KxQEmitSignalEvent::EVENT_TYPE);
  if (guard.isNull())
    return;
  const int code = toolkit->exitErrorCode();
  if (myStatusShower != nullptr)
    myStatusShower->handleErrorMessageChanged(toolkit->errorMessage());
  {
    QMutexLocker locker(&myMutex);
    myPendingToolkits.removeAll(QPointer<KxQRobotToolkit>(toolkit));
  }
  // A refused login keeps the toolkit so that the user can log in again:
  // the display offers the login (and drops the refused connection).
  if (code != 1)
    toolkit->shutdown();
  else if (myStatusShower != nullptr && !myStatusTarget.isNull())
    myStatusShower->handleInvalidUserInfo(toolkit->robotId());
}

void FWEToolkitInitializer::handleSubRobotAdded(QString fullServerHostName, QString robotName)
{
  // A list that comes in several packets brings its robots in bursts of
  // hundreds: their toolkits are made a slice at a time, in order.
  auto *list = qobject_cast<KxQSubRobotListData *>(sender());
  myJoiningRobots.append({list, list != nullptr, fullServerHostName, robotName});
  if (myIsJoiningScheduled)
    return;
  myIsJoiningScheduled = true;
  QTimer::singleShot(0, this, &FWEToolkitInitializer::connectJoiningRobots);
}

void FWEToolkitInitializer::connectJoiningRobots()
{
  myIsJoiningScheduled = false;
  // No robot joins a quitting application.
  if (isMainWindowClosing() || KxQEnv::getIt()->isShuttingDown())
  {
    myJoiningRobots.clear();
    return;
  }
  QElapsedTimer slice;
  slice.start();
  while (!myJoiningRobots.isEmpty() && slice.elapsed() < MAKE_SLICE_MSEC)
  {
    const JoiningRobot robot = myJoiningRobots.takeFirst();
    if (!robot.isFromList || !robot.list.isNull())
      connectJoiningRobot(robot.list.data(), robot.fullServerHostName, robot.robotName);
  }
  if (myJoiningRobots.isEmpty() || myIsJoiningScheduled)
    return;
  myIsJoiningScheduled = true;
  QTimer::singleShot(0, this, &FWEToolkitInitializer::connectJoiningRobots);
}

void FWEToolkitInitializer::connectJoiningRobot(KxQSubRobotListData *list,
                                                const QString &fullServerHostName,
                                                const QString &robotName)
{
  auto *parent =
      list != nullptr
          ? qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(list->robotId()))
          : nullptr;
  KxQUserInfo userInfo;
  if (parent == nullptr)
    qWarning("FWEToolkitInitializer::handleSubRobotAdded(%s) could not find parent toolkit",
             qPrintable(robotName));
  else
    userInfo = parent->userInfo();
  const KxQRobotServerInfo info(KxQRobotServerInfo::hostOfFullName(fullServerHostName),
                                KxQRobotServerInfo::portOfFullName(fullServerHostName), robotName);
  const int id = connectToRobot(userInfo, info, parent);
  if (id == 0)
    qDebug("FWEToolkitInitializer::handleSubRobotAdded(%s) error connecting to robot",
           qPrintable(robotName));
  KxQRobotToolkit *toolkit = id != 0 ? KxQEnv::getIt()->getRobotToolkit(id) : nullptr;
  if (toolkit == nullptr)
    return;
  if (!toolkit->isInit())
  {
    toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr);
    removeStatusConnections(toolkit);
  }
  else if (finishInitialization(toolkit))
    removeStatusConnections(toolkit);
}

void FWEToolkitInitializer::handleAboutToRemoveSubRobot(QString fullServerHostName,
                                                        QString robotName)
{
  Q_UNUSED(fullServerHostName);
  auto *list = qobject_cast<KxQSubRobotListData *>(sender());
  // A robot that leaves before its toolkit was made gets none.
  for (int i = myJoiningRobots.size() - 1; i >= 0; --i)
    if (myJoiningRobots[i].list.data() == list && myJoiningRobots[i].robotName == robotName)
      myJoiningRobots.removeAt(i);
  const int id = KxQEnv::getIt()->findRobotId(robotName, false);
  KxQRobotToolkit *toolkit = id != 0 ? KxQEnv::getIt()->getRobotToolkit(id) : nullptr;
  if (toolkit == nullptr || list == nullptr)
  {
    qDebug() << "FWEToolkitInitializer::handleAboutToRemoveSubRobot"
             << "robotName = " << robotName << "toolkit not found";
    return;
  }
  if (toolkit->centralServerId() == list->robotId())
  {
    qDebug() << "FWEToolkitInitializer::handleAboutToRemoveSubRobot"
             << "robotName = " << robotName << "about to shutdown toolkit for robotId = " << id;
    shutdownToolkit(toolkit);
  }
  else
    qDebug() << "FWEToolkitInitializer::handleAboutToRemoveSubRobot"
             << "robotName = " << robotName << "mismatched central ID"
             << "actual =" << list->robotId() << "expected =" << toolkit->centralServerId();
}

void FWEToolkitInitializer::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  qDebug() << "FWEToolkitInitializer::handleRobotConnectionChanged()"
           << "robotID =" << robotId << "isConnected =" << isConnected;
}

void FWEToolkitInitializer::handleRobotToolkitShutdown(int robotId, QString robotName)
{
  Q_UNUSED(robotName);
  for (const QPointer<KxQRobotToolkit> &toolkit : myPendingToolkits)
  {
    if (!toolkit.isNull() && toolkit->robotId() == robotId)
    {
      QPointer<KxQRobotToolkit> found = toolkit;
      clearPostponed(found.data());
      QMutexLocker locker(&myMutex);
      myPendingToolkits.removeAll(found);
      return;
    }
  }
}

void FWEToolkitInitializer::handleDownloadingMapData(int robotId)
{
  // A robot that downloads its map gets longer.
  if (robotId == myWaitingRobotId && myWaitTimeoutMs >= 0)
    myWaitTimeoutMs = myMapDownloadWaitTimeoutMs;
}
