#include "KxQClient/KxQClientConnectThread.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQUserInfo.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "platform/KxWake.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

/// The threads that run the connection attempts of every toolkit: a job
/// waits in the queue until it is due, takes a thread for one attempt, and
/// goes back to the queue with its pause or ends. The pool lives until the
/// process ends, its threads stopped and joined then.
class KxQClientConnectPool
{
public:
  typedef std::chrono::steady_clock Clock;

  static KxQClientConnectPool &get()
  {
    static KxQClientConnectPool pool;
    return pool;
  }

  ~KxQClientConnectPool()
  {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myIsStopping = true;
      threads.swap(myThreads);
    }
    myWake.wakeAll();
    for (std::thread &thread : threads)
      thread.join();
  }

  void schedule(KxQClientConnectThread *job, int delayMsec)
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      if (myIsStopping || job->myPoolState == KxQClientConnectThread::POOL_QUEUED ||
          job->myPoolState == KxQClientConnectThread::POOL_ATTEMPTING)
        return;
      job->myPoolState = KxQClientConnectThread::POOL_QUEUED;
      job->myDue = Clock::now() + std::chrono::milliseconds(std::max(0, delayMsec));
      myQueue.push_back(job);
      // A thread more while the queue holds more jobs than there are idle
      // threads, up to the bound: a fleet's logins run side by side, not
      // one after the other on the one thread that was idle.
      if (int(myQueue.size()) > myIdleCount &&
          int(myThreads.size()) < KxQClientConnectThread::POOL_THREADS)
        myThreads.emplace_back([this] { work(); });
    }
    // The GUI thread schedules: a condition variable's notify can block
    // while woken threads wait for a processor; this wake does not.
    myWake.wakeOne();
  }

  /// Ends a job that waits for its turn; one in an attempt ends after it.
  void endWaiting(KxQClientConnectThread *job)
  {
    std::lock_guard<std::mutex> locker(myMutex);
    if (job->myPoolState != KxQClientConnectThread::POOL_QUEUED)
      return;
    myQueue.erase(std::remove(myQueue.begin(), myQueue.end(), job), myQueue.end());
    finishLocked(job);
  }

  /// Waits until the job is neither queued nor in an attempt.
  void wait(KxQClientConnectThread *job)
  {
    std::unique_lock<std::mutex> locker(myMutex);
    myAttemptEnded.wait(locker,
                        [job]
                        {
                          return job->myPoolState != KxQClientConnectThread::POOL_QUEUED &&
                                 job->myPoolState != KxQClientConnectThread::POOL_ATTEMPTING;
                        });
  }

  /// Takes the job out for good (its destructor): no thread touches it
  /// after this returns.
  void withdraw(KxQClientConnectThread *job)
  {
    std::unique_lock<std::mutex> locker(myMutex);
    myQueue.erase(std::remove(myQueue.begin(), myQueue.end(), job), myQueue.end());
    myAttemptEnded.wait(locker, [job]
                        { return job->myPoolState != KxQClientConnectThread::POOL_ATTEMPTING; });
    job->myPoolState = KxQClientConnectThread::POOL_FINISHED;
  }

  bool isRunning(const KxQClientConnectThread *job)
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return job->myPoolState == KxQClientConnectThread::POOL_QUEUED ||
           job->myPoolState == KxQClientConnectThread::POOL_ATTEMPTING;
  }

  int threadCount()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return int(myThreads.size());
  }

private:
  KxQClientConnectPool() = default;

  void finishLocked(KxQClientConnectThread *job)
  {
    job->myPoolState = KxQClientConnectThread::POOL_FINISHED;
    // Posted under the pool lock: the job's destructor takes it first, so
    // the job is still there.
    if (QCoreApplication::instance() != nullptr)
      QCoreApplication::postEvent(job,
                                  new QEvent(QEvent::Type(KxQClientConnectThread::FINISHED_EVENT)));
    myAttemptEnded.notify_all();
  }

  void work()
  {
    std::unique_lock<std::mutex> locker(myMutex);
    ++myIdleCount;
    while (!myIsStopping)
    {
      auto next =
          std::min_element(myQueue.begin(), myQueue.end(),
                           [](const KxQClientConnectThread *a, const KxQClientConnectThread *b)
                           { return a->myDue < b->myDue; });
      if (next == myQueue.end())
      {
        waitForWake(locker, nullptr);
        continue;
      }
      KxQClientConnectThread *job = *next;
      if (job->myDue > Clock::now())
      {
        // A copy: the job may go while this thread waits.
        const Clock::time_point due = job->myDue;
        waitForWake(locker, &due);
        continue;
      }
      myQueue.erase(next);
      job->myPoolState = KxQClientConnectThread::POOL_ATTEMPTING;
      --myIdleCount;
      locker.unlock();
      const int pause = job->attempt();
      locker.lock();
      ++myIdleCount;
      if (pause < 0 || job->myIsQuitting.load())
        finishLocked(job);
      else
      {
        job->myPoolState = KxQClientConnectThread::POOL_QUEUED;
        job->myDue = Clock::now() + std::chrono::milliseconds(pause);
        myQueue.push_back(job);
        myAttemptEnded.notify_all();
      }
    }
    --myIdleCount;
  }

  /// Waits, the lock let go, for a wake or until the due time if any.
  void waitForWake(std::unique_lock<std::mutex> &locker, const Clock::time_point *due)
  {
    const uint32_t seen = myWake.serial();
    locker.unlock();
    if (due != nullptr)
      myWake.waitUntil(seen, *due);
    else
      myWake.wait(seen);
    locker.lock();
  }

  std::mutex myMutex;
  KxWake myWake;
  std::condition_variable myAttemptEnded;
  std::vector<KxQClientConnectThread *> myQueue;
  std::vector<std::thread> myThreads;
  int myIdleCount = 0;
  bool myIsStopping = false;
};

KxQClientConnectThread::KxQClientConnectThread(KxQClientRobotToolkit *toolkit, KxClientBase *client,
                                               bool retry, int retryPause)
    : myToolkit(toolkit), myRobotId(toolkit != nullptr ? toolkit->robotId() : 0), myClient(client),
      myIsRetry(retry), myRetryPause(retryPause), myIsQuitting(false), myDots(0), myLogCountdown(0),
      myIsLog(true), myPoolState(POOL_IDLE)
{
  setObjectName("ClientConnectThread");
  KxQEnv *env = KxQEnv::getIt();
  // Read here, on the GUI thread, for the messages of a rejection.
  myAppName = env->appName();
  myCentralServerName = env->centralServerName();
  KxQRobotServerUserPrefs *serverPrefs = env->robotServerUserPrefs();
  myIsShowUserDetails = serverPrefs != nullptr && serverPrefs->isShowAndLogPassword();
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, const QString &)));
  if (QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(handleQuit()));
}

KxQClientConnectThread::~KxQClientConnectThread()
{
  forgetToolkit();
  myIsQuitting.store(true);
  KxQClientConnectPool::get().withdraw(this);
}

void KxQClientConnectThread::start()
{
  KxQClientConnectPool::get().schedule(this, FIRST_ATTEMPT_DELAY);
}

bool KxQClientConnectThread::isRunning() const
{
  return KxQClientConnectPool::get().isRunning(this);
}

bool KxQClientConnectThread::isQuitting() const
{
  return myIsQuitting.load();
}

void KxQClientConnectThread::wait()
{
  KxQClientConnectPool::get().wait(this);
}

int KxQClientConnectThread::poolThreadCount()
{
  return KxQClientConnectPool::get().threadCount();
}

void KxQClientConnectThread::handleQuit()
{
  myIsQuitting.store(true);
  KxQClientConnectPool::get().endWaiting(this);
}

void KxQClientConnectThread::customEvent(QEvent *event)
{
  if (event != nullptr && int(event->type()) == FINISHED_EVENT)
  {
    emit finished();
    return;
  }
  QObject::customEvent(event);
}

void KxQClientConnectThread::forgetToolkit()
{
  {
    std::lock_guard<std::mutex> locker(myMutex);
    myToolkit = nullptr;
    myRobotId = 0;
  }
  // Without a toolkit there is nothing left to attempt.
  KxQClientConnectPool::get().endWaiting(this);
}

void KxQClientConnectThread::handleRobotToolkitShutdown(int robotId, const QString &)
{
  if (isQuitting())
    return;
  {
    std::lock_guard<std::mutex> locker(myMutex);
    if (robotId != myRobotId)
      return;
    myToolkit = nullptr;
    myRobotId = 0;
  }
  KxQClientConnectPool::get().endWaiting(this);
}

QString KxQClientConnectThread::rejectionMessage(int reason, const QString &robotName,
                                                 const QString &text, int *exitCode)
{
  const QString advice = tr("\n\nPlease consult your robot administrator for assistance.");
  switch (reason)
  {
  case 1:
    *exitCode = 1;
    return tr("Invalid user/password for %1").arg(robotName);
  case 2:
    *exitCode = 3;
    return tr("Robot %1 does not allow direct connections. Use the %2 (%3) instead.")
        .arg(robotName, myCentralServerName, text);
  case 3:
    *exitCode = 4;
    return tr("This version of %1 is not compatible with %2.  %3%4")
        .arg(myAppName, robotName, tr("(%1 has rejected the server.)").arg(myAppName), advice);
  case 4:
    *exitCode = 4;
    return tr("This version of %1 is not compatible with %2.  %3%4")
        .arg(myAppName, robotName, tr("(The server has rejected %1.)").arg(myAppName), advice);
  default:
    *exitCode = 5;
    if (robotName.isEmpty())
      return tr("The connection was rejected for unknown reasons.  Please consult your robot "
                "administrator.");
    return tr("The connection to %1 was rejected for unknown reasons.  Please consult your "
              "robot administrator.")
        .arg(robotName);
  }
}

int KxQClientConnectThread::attempt()
{
  if (isQuitting())
    return -1;
  KxQUserInfo userInfo;
  QByteArray host;
  int port = 0;
  QString robotName;
  std::string prefix;
  bool isSubRobot = false;
  {
    std::lock_guard<std::mutex> locker(myMutex);
    if (myToolkit == nullptr || myToolkit->isShuttingDown())
      return -1;
    userInfo = myToolkit->userInfo();
    host = myToolkit->serverHostName().toUtf8();
    port = myToolkit->serverPort();
    robotName = myToolkit->robotName();
    prefix = myToolkit->logPrefix();
    isSubRobot = myToolkit->isSubRobot();
  }
  const QByteArray user = userInfo.userName().toUtf8();
  if (myIsLog)
    KxLog::log(KxLog::Normal, "%sblockingConnect (%s:%i) for user \"%s\"", prefix.c_str(),
               host.constData(), port, user.constData());
  // The toolkit is not locked meanwhile: it can go (forgetToolkit) while the
  // attempt runs on the connection, which it never deletes before the
  // attempts have ended.
  const bool isSuccess = myClient->blockingConnect(
      host.constData(), port, myIsLog, user.constData(), userInfo.passwordBytes().c_str(), nullptr);
  if (isSuccess)
  {
    KxLog::log(KxLog::Normal, "%sblockingConnect success (%s:%i) for user \"%s\"", prefix.c_str(),
               host.constData(), port, user.constData());
    std::lock_guard<std::mutex> locker(myMutex);
    if (!isQuitting() && myToolkit != nullptr && !myToolkit->isShuttingDown())
      QCoreApplication::postEvent(myToolkit, new QEvent(QEvent::Type(CONNECTED_EVENT)));
    return -1;
  }
  if (myClient->getState() == KxClientBase::STATE_REJECTED)
  {
    const int reason = myClient->getRejected();
    int exitCode = 0;
    const QString rejection = rejectionMessage(
        reason, robotName, QString::fromUtf8(myClient->getRejectedString()), &exitCode);
    if (!rejection.isEmpty())
      KxLog::log(KxLog::Normal, "KxQClientRobotToolkit::blockingConnect() error: %s",
                 rejection.toUtf8().constData());
    // Robot and user only: the password and its characters are never
    // written anywhere.
    if (reason == 1 && myIsShowUserDetails)
      KxLog::log(KxLog::Normal, "Robot %s rejected connection for user \"%s\"",
                 robotName.toUtf8().constData(), user.constData());
    std::lock_guard<std::mutex> locker(myMutex);
    if (myToolkit != nullptr)
    {
      // The code first: whoever reads the message can tell the refusal.
      myToolkit->setExitErrorCode(exitCode);
      myToolkit->setErrorMessage(rejection);
      myToolkit->setInit(true);
    }
    return -1;
  }
  int pauseMsecs = 0;
  {
    std::lock_guard<std::mutex> locker(myMutex);
    if (myToolkit == nullptr)
      return -1;
    if (!myIsRetry)
    {
      myToolkit->setErrorMessage(tr("Cannot connect to robot %1.").arg(robotName));
      myToolkit->setExitErrorCode(2);
      myToolkit->setInit(true);
      return -1;
    }
    KxLog::log(KxLog::Normal,
               "KxQClientConnectThread::run() cannot connect to robot %s[%i], retrying",
               robotName.toUtf8().constData(), myRobotId);
    pauseMsecs = myRetryPause;
    // The toolkit gets a copy of its own: the message it posts to the GUI
    // thread must not share the text this thread appends to on its next try.
    if (myMessage.isEmpty())
    {
      myMessage = tr("Could not connect to robot %1.\nRetrying...").arg(robotName);
      myToolkit->setErrorMessage(QString(myMessage.constData(), myMessage.size()));
    }
    else if (myDots < MAX_DOTS)
    {
      myMessage += QLatin1Char('.');
      ++myDots;
      myToolkit->setErrorMessage(QString(myMessage.constData(), myMessage.size()));
    }
    else if (isSubRobot)
      pauseMsecs = SUB_ROBOT_PAUSE_FACTOR * myRetryPause;
  }
  if (++myLogCountdown > LOG_EVERY)
  {
    myIsLog = true;
    myLogCountdown = 0;
  }
  else
    myIsLog = false;
  return std::max(0, pauseMsecs);
}
