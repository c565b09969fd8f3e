#include "KxQRobot/KxQRobotToolkit.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQNullRobotToolkit.h"

#include "base/KxLog.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cstdio>

namespace
{
const char* UNIT = "KxQRobot/KxQRobotToolkit";
const char* DEFAULT_PREFIX = "KxQRobotToolkit: ";
} // namespace

KxQRobotToolkit::KxQRobotToolkit(int robotId)
  : QObject(nullptr), myConnectionState(STATE_NONE), myIsInit(false),
    myIsConnected(false), myIsShutdownStarted(false), myIsShutdownFinished(false),
    myExitErrorCode(0), myRobotId(robotId), myLogPrefix(DEFAULT_PREFIX),
    myIsUserDisconnectPending(false)
{
  static const int typeId =
    qRegisterMetaType<KxQRobotToolkit::ConnectionState>("KxQRobotToolkit::ConnectionState");
  (void)typeId;
}

KxQRobotToolkit::~KxQRobotToolkit()
{
  KxLog::log(KxLog::Normal, "%s~KxQRobotToolkit() destroying toolkit for robot %i",
             myLogPrefix.c_str(), myRobotId);
  KxLog::log(KxLog::Normal, "%s~KxQRobotToolkit() toolkit for robot %i destroyed",
             myLogPrefix.c_str(), myRobotId);
}

KxQRobotToolkit* KxQRobotToolkit::getIt(int robotId)
{
  KxQEnv* env = KxQEnv::getIt();
  KxQRobotToolkit* toolkit = env->getRobotToolkit(robotId);
  if (toolkit == nullptr && !env->isRobotIdCleared(robotId))
    qWarning("KxQRobotToolkit::getIt(%i) called before toolkit initialized", robotId);
  return toolkit;
}

KxQMapData* KxQRobotToolkit::getMapData(QObject*, const char*)
{
  // A toolkit with a connection downloads the robot's map.
  return nullptr;
}

void KxQRobotToolkit::setIt(KxQRobotToolkit* it)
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

void KxQRobotToolkit::doSuspendConnection()
{
}

void KxQRobotToolkit::setStartupComplete()
{
}

bool KxQRobotToolkit::connectInitialized(QObject* receiver, const char* initializedSlot,
                                         const char* destroyedSlot)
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

void KxQRobotToolkit::logAwaitedData()
{
}

void KxQRobotToolkit::setConnectionTimeout(int)
{
}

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

bool KxQRobotToolkit::isInitResetOnDisconnect()
{
  return true;
}

void KxQRobotToolkit::lock(const char*)
{
  myMutex.lock();
}

void KxQRobotToolkit::unlock(const char*)
{
  myMutex.unlock();
}

void KxQRobotToolkit::setConnectionState(KxQRobotToolkit::ConnectionState state)
{
  lock("KxQRobotToolkit::setConnectionState()");
  if (state == myConnectionState && state != STATE_DISCONNECTED)
  {
    unlock("KxQRobotToolkit::setConnectionState()");
    return;
  }
  myConnectionState = state;
  const bool resetInit = state == STATE_DISCONNECTED && myIsInit;
  unlock("KxQRobotToolkit::setConnectionState()");
  qDebug("KxQRobotToolkit: %i State %i", myRobotId, int(state));
  qDebug("%s State %i", KxQ::robotName(myRobotId), int(state));
  if (resetInit && isInitResetOnDisconnect())
    setInit(false);
  emit connectionStateChanged(myRobotId, connectionState());
}

void KxQRobotToolkit::finishInit()
{
}

void KxQRobotToolkit::setUserDisconnectPending(bool isPending)
{
  KxLog::log(KxLog::Normal, "%sKxQRobotToolkit::setUserDisconnectPending() %i",
             myLogPrefix.c_str(), int(isPending));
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

void KxQRobotToolkit::handleSuspendConnection()
{
}

void KxQRobotToolkit::handleResumeConnection()
{
}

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
}

void KxQRobotToolkit::setConnected(bool isConnected)
{
  lock("KxQRobotToolkit::setConnected()");
  if (isConnected != myIsConnected && !myIsShutdownStarted)
  {
    KxLog::log(KxLog::Normal, "%ssetConnected() robot = %i, connected = %i", myLogPrefix.c_str(),
               myRobotId, int(isConnected));
    myIsConnected = isConnected;
    if (isConnected && myConnectionState < STATE_CONNECTED)
      setConnectionState(STATE_CONNECTED);
    else if (!isConnected && myConnectionState >= STATE_CONNECTED)
      setConnectionState(STATE_DISCONNECTED);
    QCoreApplication::postEvent(this,
                                new KxQEmitSignalEvent(SIGNAL_CONNECTED, new QVariant(isConnected)));
  }
  unlock("KxQRobotToolkit::setConnected()");
}

void KxQRobotToolkit::setExitErrorCode(int errorCode)
{
  if (errorCode == myExitErrorCode)
    return;
  myExitErrorCode = errorCode;
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_EXIT_ERROR_CODE, new QVariant(errorCode)));
}

void KxQRobotToolkit::setErrorMessage(QString msg)
{
  lock("KxQRobotToolkit::setErrorMessage()");
  myErrorMessage = msg.isNull() ? std::string() : msg.toStdString();
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_ERROR_MESSAGE, new QVariant(msg)));
  unlock("KxQRobotToolkit::setErrorMessage()");
}

void KxQRobotToolkit::setStatusMessage(QString msg)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_STATUS_MESSAGE, new QVariant(msg)));
}

void KxQRobotToolkit::setMapDataLoaded(bool isReload)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_MAP_DATA_LOADED, new QVariant(isReload)));
}

void KxQRobotToolkit::handleSubRobotListRowsInserted(const QModelIndex&, int, int)
{
  if (isInit() && connectionState() == STATE_READY)
    finishInit();
}

void KxQRobotToolkit::handleConfigAboutToRestart(int)
{
}

void KxQRobotToolkit::handleStartupStateChanged(int, QString, int)
{
}

void KxQRobotToolkit::customEvent(QEvent* event)
{
  if (event == nullptr || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
    return;
  KxQEmitSignalEvent* signalEvent = dynamic_cast<KxQEmitSignalEvent*>(event);
  if (signalEvent == nullptr)
    return;
  const int code = signalEvent->mySignalCode;
  if (code != SIGNAL_DESTROY && isShuttingDown())
  {
    qDebug("%scustomEvent() robot %i dropping event due to shutdown (signal ID = %i)",
           myLogPrefix.c_str(), myRobotId, code);
    return;
  }
  QVariant* arg = signalEvent->myArg1;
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
    // Without map data of its own the map id is empty.
    emit mapDataLoaded(QString(""), isReload);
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
    lock(nullptr);
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    unlock(nullptr);
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}

KxQNullRobotToolkit::KxQNullRobotToolkit(int robotId) : KxQRobotToolkit(robotId)
{
}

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

KxQMainStatus* KxQNullRobotToolkit::getMainStatus()
{
  return nullptr;
}

KxQRobotCommander* KxQNullRobotToolkit::getRobotCommander()
{
  return nullptr;
}

bool KxQNullRobotToolkit::isDataAvailable(const QString&)
{
  return false;
}
