#include "KxQClient/KxQClientConnectThread.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQRobotServerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQUserInfo.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace
{
/// Longest sleep between two looks at the quit flag and the toolkit.
const int PAUSE_SLICE_MSEC = 10;
} // namespace

KxQClientConnectThread::KxQClientConnectThread(KxQClientRobotToolkit* toolkit,
                                               KxClientBase* client, bool retry, int retryPause)
  : myToolkit(toolkit), myRobotId(toolkit != nullptr ? toolkit->robotId() : 0), myClient(client),
    myIsRetry(retry), myRetryPause(retryPause)
{
  setObjectName("ClientConnectThread");
  KxQEnv* env = KxQEnv::getIt();
  // Read here, on the GUI thread, for the messages of a rejection.
  myAppName = env->appName();
  myCentralServerName = env->centralServerName();
  KxQRobotServerUserPrefs* serverPrefs = env->robotServerUserPrefs();
  myIsShowUserDetails = serverPrefs != nullptr && serverPrefs->isShowAndLogPassword();
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, const QString&)));
}

KxQClientConnectThread::~KxQClientConnectThread()
{
  forgetToolkit();
  if (isRunning())
  {
    handleQuit();
    wait();
  }
}

void KxQClientConnectThread::forgetToolkit()
{
  std::lock_guard<std::mutex> locker(myMutex);
  myToolkit = nullptr;
  myRobotId = 0;
}

void KxQClientConnectThread::handleRobotToolkitShutdown(int robotId, const QString&)
{
  if (isQuitting())
    return;
  std::lock_guard<std::mutex> locker(myMutex);
  if (robotId != myRobotId)
    return;
  myToolkit = nullptr;
  myRobotId = 0;
}

bool KxQClientConnectThread::isToolkitGone()
{
  std::lock_guard<std::mutex> locker(myMutex);
  return myToolkit == nullptr;
}

bool KxQClientConnectThread::pause(int msecs)
{
  for (int slept = 0; slept < msecs; slept += PAUSE_SLICE_MSEC)
  {
    if (isQuitting() || isToolkitGone())
      return false;
    msleep(unsigned(std::min(PAUSE_SLICE_MSEC, msecs - slept)));
  }
  return true;
}

QString KxQClientConnectThread::rejectionMessage(int reason, const QString& robotName,
                                                 const QString& text, int* exitCode)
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
    return tr("This version of %1 is not compatible with %2.%3%4")
      .arg(myAppName, robotName, tr("(%1 has rejected the server.)").arg(myAppName), advice);
  case 4:
    *exitCode = 4;
    return tr("This version of %1 is not compatible with %2.%3%4")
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

void KxQClientConnectThread::run()
{
  bool isConnected = false;
  if (pause(FIRST_ATTEMPT_DELAY))
  {
    QString message;
    int dots = 0;
    int logCountdown = 0;
    bool isLog = true;
    while (!isQuitting())
    {
      KxQUserInfo userInfo;
      QByteArray host;
      int port = 0;
      QString robotName;
      std::string prefix;
      bool isSubRobot = false;
      {
        std::lock_guard<std::mutex> locker(myMutex);
        if (myToolkit == nullptr || myToolkit->isShuttingDown())
          break;
        userInfo = myToolkit->userInfo();
        host = myToolkit->serverHostName().toUtf8();
        port = myToolkit->serverPort();
        robotName = myToolkit->robotName();
        prefix = myToolkit->logPrefix();
        isSubRobot = myToolkit->isSubRobot();
      }
      const QByteArray user = userInfo.userName().toUtf8();
      if (isLog)
        KxLog::log(KxLog::Normal, "%sblockingConnect (%s:%i) for user \"%s\"", prefix.c_str(),
                   host.constData(), port, user.constData());
      // The toolkit is not locked meanwhile: it can go (forgetToolkit) while
      // the attempt runs on the connection, which it never deletes before
      // this thread has ended.
      const bool isSuccess = myClient->blockingConnect(host.constData(), port, isLog,
                                                       user.constData(),
                                                       userInfo.passwordBytes().c_str(), nullptr);
      if (isSuccess)
      {
        KxLog::log(KxLog::Normal, "%sblockingConnect success (%s:%i) for user \"%s\"",
                   prefix.c_str(), host.constData(), port, user.constData());
        isConnected = true;
        break;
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
          myToolkit->setErrorMessage(rejection);
          myToolkit->setExitErrorCode(exitCode);
          myToolkit->setInit(true);
        }
        return;
      }
      int pauseMsecs = 0;
      {
        std::lock_guard<std::mutex> locker(myMutex);
        if (myToolkit == nullptr)
          break;
        if (!myIsRetry)
        {
          myToolkit->setErrorMessage(tr("Cannot connect to robot %1.").arg(robotName));
          myToolkit->setExitErrorCode(2);
          myToolkit->setInit(true);
          return;
        }
        KxLog::log(KxLog::Normal,
                   "KxQClientConnectThread::run() cannot connect to robot %s[%i], retrying",
                   robotName.toUtf8().constData(), myRobotId);
        pauseMsecs = myRetryPause;
        if (message.isEmpty())
        {
          message = tr("Could not connect to robot %1.\nRetrying...").arg(robotName);
          myToolkit->setErrorMessage(message);
        }
        else if (dots < MAX_DOTS)
        {
          message += QLatin1Char('.');
          ++dots;
          myToolkit->setErrorMessage(message);
        }
        else if (isSubRobot)
          pauseMsecs = SUB_ROBOT_PAUSE_FACTOR * myRetryPause;
      }
      if (pauseMsecs > 0 && !pause(pauseMsecs))
        break;
      if (++logCountdown > LOG_EVERY)
      {
        isLog = true;
        logCountdown = 0;
      }
      else
        isLog = false;
    }
  }
  std::lock_guard<std::mutex> locker(myMutex);
  if (isConnected && !isQuitting() && myToolkit != nullptr && !myToolkit->isShuttingDown())
    QCoreApplication::postEvent(myToolkit, new QEvent(QEvent::Type(CONNECTED_EVENT)));
}
