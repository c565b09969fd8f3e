#include "KxQClient/KxQClientConfigData.h"

#include "KxQClient/KxQClientHandlerConfig.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDownloadInfoEvent.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientConfigData";
const char *CONFIG_UPDATED = "configUpdated";
const char *DEFAULTS_UPDATED = "configDefaultsUpdated";

/// The configuration's lock (the client's data mutex, then the data's own)
/// for std::unique_lock.
class ConfigLock
{
public:
  ConfigLock(KxQClientConfigData *data, const char *caller) : myData(data), myCaller(caller) {}
  void lock() { myData->lockConfig(myCaller); }
  void unlock() { myData->unlockConfig(myCaller); }

private:
  KxQClientConfigData *myData;
  const char *myCaller;
};

/// What the user reads when a save could not be sent whole.
QString notSentText()
{
  return QCoreApplication::translate("KxQClientConfigData",
                                     "The configuration could not be sent to the robot.");
}
} // namespace

KxQClientConfigData::KxQClientConfigData(int robotId, KxClientBase *client)
    : KxQConfigData(robotId), myClient(client), myClientHandler(nullptr), myIsGotConfig(false),
      myIsGotDefaults(false), myPendingUpdateNotices(0), myPendingDefaultNotices(0),
      myIsResetToCurrentPending(false), myIsDefaultsRequested(false),
      myGotConfigCB(this, &KxQClientConfigData::handleConfigDataReceived),
      myGotDefaultsCB(this, &KxQClientConfigData::handleDefaultConfigDataReceived),
      myResetCB(this, &KxQClientConfigData::handleConfigResetToDefault),
      mySaveSucceededCB(this, &KxQClientConfigData::handleConfigSaveSucceeded),
      mySaveFailedCB(this, &KxQClientConfigData::handleConfigSaveFailed),
      myUpdateCB(this, &KxQClientConfigData::handleConfigUpdatePacket),
      myDefaultUpdateCB(this, &KxQClientConfigData::handleDefaultConfigUpdatePacket),
      myIsDownloadInProgress(false), myIsUpdateDuringDownload(false), myIsCachedEmpty(true),
      myRequestTimer(nullptr)
{
  myAge.start();
  qDebug("%sKxQClientConfigData::ctor()", KxQ::robotName(robotId));
  setObjectName(QStringLiteral("Config Data"));
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  qDebug("KxQClientConfigData::ctor() setting up callbacks");
  makeHandler();
  qDebug("KxQClientConfigData::ctor() end");
}

KxQClientConfigData::~KxQClientConfigData()
{
  qDebug("%sKxQClientConfigData::dtor()", KxQ::robotName(robotId()));
  delete myClientHandler;
  myClientHandler = nullptr;
  qDebug("%sKxQClientConfigData::dtor() completed in %lld", KxQ::robotName(robotId()),
         static_cast<long long>(myAge.elapsed()));
  KxLog::log(KxLog::Normal, "KxQClientConfigData delete PerfMetric took %dms",
             int(myAge.elapsed()));
}

void KxQClientConfigData::makeHandler()
{
  qDebug("KxQClientConfigData::ctor() creating KxClientHandlerConfig");
  myClientHandler = new KxQClientHandlerConfig(myClient, this);
  qDebug("KxQClientConfigData::ctor() adding handlers to KxClientHandlerConfig");
  myClientHandler->addGotConfigCB(&myGotConfigCB, 2);
  myClientHandler->addGotConfigDefaultsCB(&myGotDefaultsCB, 2);
  myClientHandler->addSaveConfigSucceededCB(&mySaveSucceededCB, 2);
  myClientHandler->addSaveConfigFailedCB(&mySaveFailedCB, 2);
  setCanRequestDefaults(myClientHandler->canRequestDefaults());
}

void KxQClientConfigData::removeCallbacks()
{
  if (myClientHandler == nullptr)
    return;
  myClientHandler->remGotConfigCB(&myGotConfigCB);
  myClientHandler->remGotConfigDefaultsCB(&myGotDefaultsCB);
  myClientHandler->remGotConfigDefaultsCB(&myResetCB);
  myClientHandler->remSaveConfigSucceededCB(&mySaveSucceededCB);
  myClientHandler->remSaveConfigFailedCB(&mySaveFailedCB);
}

KxQClientHandlerConfig *KxQClientConfigData::clientHandler()
{
  return myClientHandler;
}

bool KxQClientConfigData::hasClientHandler()
{
  return myClientHandler != nullptr;
}

void KxQClientConfigData::setClient(KxClientBase *client)
{
  detachClient();
  myClient = client;
  if (myClient != nullptr)
    makeHandler();
}

void KxQClientConfigData::setProducer(QObject *producer)
{
  // The toolkit lets go of its connection: nothing may reach it any more.
  if (producer == nullptr)
    detachClient();
}

void KxQClientConfigData::detachClient()
{
  removeCallbacks();
  delete myClientHandler;
  myClientHandler = nullptr;
  if (myClient != nullptr)
  {
    myClient->remHandler(CONFIG_UPDATED, &myUpdateCB);
    myClient->remHandler(DEFAULTS_UPDATED, &myDefaultUpdateCB);
  }
  myClient = nullptr;
}

void KxQClientConfigData::destroyLater()
{
  qDebug("%sKxQClientConfigData::destroy()", KxQ::robotName(robotId()));
  detachClient();
  KxQConfigData::destroyLater();
}

void KxQClientConfigData::lockConfig(const char *)
{
  if (myClientHandler != nullptr)
    myClientHandler->lock();
  lock();
}

void KxQClientConfigData::unlockConfig(const char *)
{
  unlock();
  if (myClientHandler != nullptr)
    myClientHandler->unlock();
}

// ---------------------------------------------------------------------------
// Download

void KxQClientConfigData::startInit()
{
  qDebug("%sKxQClientConfigData::startInit()", KxQ::robotName(robotId()));
  if (!KXQ_ASSERT_TEXT((myClientHandler != nullptr) && (myClient != nullptr),
                       "(myClientHandler != NULL) && (myClient != NULL)", UNIT))
    return;
  const bool canSave = myClientHandler->canSaveConfig();
  const bool canDefaults = myClientHandler->canRequestDefaults();
  {
    ConfigLock configLock(this, "KxQClientConfigData::startInit()");
    std::lock_guard<ConfigLock> locker(configLock);
    myIsActionAvailable[ACTION_SAVE] = canSave;
    myIsActionAvailable[ACTION_RESET_TO_DEFAULT] = canDefaults;
    myIsDownloadInProgress = true;
    myIsGotConfig = false;
  }
  myClientHandler->requestConfigFromServer();
  if (myClient->dataExists(CONFIG_UPDATED))
  {
    myClient->addHandler(CONFIG_UPDATED, &myUpdateCB);
    myClient->request(CONFIG_UPDATED, -1);
  }
  if (myClient->dataExists(DEFAULTS_UPDATED))
  {
    myClient->addHandler(DEFAULTS_UPDATED, &myDefaultUpdateCB);
    myClient->request(DEFAULTS_UPDATED, -1);
  }
  qDebug("KxQClientConfigData::startInit() end");
}

void KxQClientConfigData::handleConfigDataReceived()
{
  KxQClientHandlerConfig *handler = myClientHandler;
  if (handler == nullptr)
    return;
  qDebug("%sKxQClientConfigData::handleConfigDataReceived() gotConfigs[%d,%d]",
         KxQ::robotName(robotId()), int(handler->haveGottenConfig()),
         int(handler->haveGottenDefaults()));
  ConfigLock configLock(this, "KxQClientConfigData::handleConfigDataReceived()");
  std::unique_lock<ConfigLock> locker(configLock);
  const bool canDefaults = handler->canRequestDefaults();
  if (canDefaults)
  {
    myIsGotDefaults = false;
    locker.unlock();
    const bool isAccepted = handler->requestDefaultConfigFromServer();
    locker.lock();
    if (isAccepted)
      myIsDefaultsRequested = true;
  }
  else
    myIsGotDefaults = true;
  // The model is the GUI thread's (it loads the new values there): it is
  // not read here, on the connection's thread; isEmpty keeps its cache.
  myIsGotConfig = true;
  checkConfigComplete();
  myIsResetToCurrentPending = false;
  if (myPendingUpdateNotices > 0)
  {
    --myPendingUpdateNotices;
    locker.unlock();
    const QString server = KxQEnv::getIt()->centralServerName();
    notifyDownloadInfo(tr("Configuration download complete"),
                       tr("%1 configuration download complete").arg(server),
                       KxQDownloadStatusData::ADD_TYPE_COMPLETE);
    locker.lock();
  }
  myIsDownloadInProgress = false;
  if (myIsUpdateDuringDownload)
  {
    handleConfigUpdatePacket(nullptr);
    myIsUpdateDuringDownload = false;
  }
}

void KxQClientConfigData::handleDefaultConfigDataReceived()
{
  qDebug("%sKxQClientConfigData::handleDefaultConfigDataReceived() gotDefaultConfig[%d]",
         KxQ::robotName(robotId()),
         int(myClientHandler != nullptr && myClientHandler->haveGottenDefaults()));
  bool isNotice = false;
  {
    ConfigLock configLock(this, "KxQClientConfigData::handleDefaultConfigDataReceived()");
    std::lock_guard<ConfigLock> locker(configLock);
    myIsGotDefaults = true;
    checkConfigComplete();
    myIsDefaultsRequested = false;
    if (myPendingDefaultNotices >= 1)
    {
      --myPendingDefaultNotices;
      isNotice = true;
    }
  }
  if (isNotice)
    notifyDownloadInfo(
        tr("Default configuration received"),
        tr("%1 default configuration received").arg(KxQEnv::getIt()->centralServerName()),
        KxQDownloadStatusData::ADD_TYPE_COMPLETE);
}

void KxQClientConfigData::handleConfigResetToDefault()
{
  qDebug("%sKxQClientConfigData::handleConfigResetToDefault()", KxQ::robotName(robotId()));
  qDebug("KxQClientConfigData::handleConfigResetToDefault() end");
}

void KxQClientConfigData::checkConfigComplete()
{
  if (!myIsGotConfig || !myIsGotDefaults)
    return;
  postSetInitialized(true);
  setConfigModified(true, true);
}

void KxQClientConfigData::setConfigModified(bool isModified, bool isAlreadyLocked)
{
  ConfigLock configLock(this, "KxQClientConfigData::setConfigModified()");
  std::unique_lock<ConfigLock> locker(configLock, std::defer_lock);
  if (!isAlreadyLocked)
    locker.lock();
  if (!isModified)
    return;
  postRequest(new KxQEmitSignalEvent(CONFIG_CHANGED_CODE));
  postEvent(new KxQEmitSignalEvent(SIGNAL_SUBJECT_CHANGED));
}

bool KxQClientConfigData::isEmpty()
{
  ConfigLock configLock(this, "KxQClientConfigData::isEmpty()");
  std::lock_guard<ConfigLock> locker(configLock);
  if (myIsDownloadInProgress)
  {
    KxLog::log(KxLog::Verbose,
               "%sKxQClientConfigData::isEmpty() called while config being updated; returning "
               "prev %i",
               KxQ::robotName(robotId()), int(myIsCachedEmpty));
    return myIsCachedEmpty;
  }
  myIsCachedEmpty = isModelEmpty();
  return myIsCachedEmpty;
}

void KxQClientConfigData::handleConfigUpdatePacket(KxNetPacket *)
{
  qDebug("%sKxQClientConfigData::handleConfigUpdatePacket()", KxQ::robotName(robotId()));
  bool isPost = false;
  {
    ConfigLock configLock(this, "KxQClientConfigData::handleConfigUpdatePacket()");
    std::lock_guard<ConfigLock> locker(configLock);
    if (myIsDownloadInProgress)
      myIsUpdateDuringDownload = true;
    else
    {
      myIsDownloadInProgress = true;
      isPost = true;
    }
  }
  if (isPost)
    postRequest(new KxQCustomEvent(CONFIG_UPDATED_EVENT));
}

void KxQClientConfigData::handleDefaultConfigUpdatePacket(KxNetPacket *)
{
  qDebug("%sKxQClientConfigData::handleDefaultConfigUpdatePacket()", KxQ::robotName(robotId()));
  postRequest(new KxQCustomEvent(DEFAULTS_UPDATED_EVENT));
}

void KxQClientConfigData::handleRequestConfigTimeout()
{
  if (robotId() != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId());
    KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
    if (status != nullptr && status->isConfigCausingRestart())
    {
      qDebug("%sKxQClientConfigData::handleRequestConfigTimeout() skipping update because about "
             "to restart",
             KxQ::robotName(robotId()));
      return;
    }
  }
  if (myClientHandler == nullptr)
    return;
  {
    ConfigLock configLock(this, "KxQClientConfigData::handleRequestConfigTimeout()");
    std::lock_guard<ConfigLock> locker(configLock);
    myIsGotConfig = false;
  }
  emit aboutToDownload();
  myClientHandler->requestConfigFromServer();
}

// ---------------------------------------------------------------------------
// Download notices

void KxQClientConfigData::postDownloadInfo(int robotId, const QString &text, int infoType)
{
  postRequest(new KxQDownloadInfoEvent(robotId, text, infoType));
}

void KxQClientConfigData::notifyDownloadInfo(const QString &title, const QString &message,
                                             int infoType)
{
  postDownloadInfo(robotId(), title, infoType);
  KxQEnv *env = KxQEnv::getIt();
  KxQRobotToolkit *toolkit = env->getRobotToolkit(robotId());
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  if (!toolkit->isCentralServer())
    return;
  // The robots behind this fleet server see the message that names it.
  const int related = infoType == KxQDownloadStatusData::ADD_TYPE_NOTICE
                          ? KxQDownloadStatusData::ADD_TYPE_RELATED_NOTICE
                          : infoType;
  for (int id : env->robotIds(false))
  {
    KxQRobotToolkit *subRobot = env->getRobotToolkit(id);
    if (id == robotId() || subRobot == nullptr || subRobot->parentRobotId() != robotId())
      continue;
    const int subRobotId = env->subRobotId(subRobot->robotName(), robotId());
    if (!KXQ_ASSERT_TEXT(subRobotId != KxQ::NULL_ROBOT_ID, "subRobotId != KxQ::NULL_ROBOT_ID",
                         UNIT))
      continue;
    postDownloadInfo(subRobotId, message, related);
  }
}

// ---------------------------------------------------------------------------
// Save and reset

bool KxQClientConfigData::save()
{
  if (!KXQ_ASSERT_TEXT(myClientHandler != nullptr, "myClientHandler != NULL", UNIT))
    return false;
  qDebug("%sKxQClientConfigData::save() emitting aboutToSave()", KxQ::robotName(robotId()));
  emit aboutToSave();
  bool isHandedOver = false;
  {
    ConfigLock configLock(this, "KxQClientConfigData::save()");
    std::lock_guard<ConfigLock> locker(configLock);
    // The packets are built and sent on the client's save thread. A save
    // that could not be sent whole has no end and gets no reply: its
    // failure comes back here as an event.
    isHandedOver = myClientHandler->saveConfigToServerLater(
        [this](bool isSent)
        {
          if (!isSent)
            postRequest(new KxQEmitSignalEvent(SAVE_NOT_SENT_CODE));
        });
    if (isHandedOver)
      ++mySavesInProgress;
  }
  if (!isHandedOver)
  {
    emit saveFailure(QString(), notSentText());
    return false;
  }
  return true;
}

bool KxQClientConfigData::resetToDefault(const QString &sectionName)
{
  if (!KXQ_ASSERT_TEXT(myClientHandler != nullptr, "myClientHandler != NULL", UNIT))
    return false;
  emit aboutToResetToDefault();
  if (sectionName.isEmpty())
  {
    KxLog::log(KxLog::Normal,
               "%sKxQClientConfigData::resetToDefault() about to requestConfigDefaults",
               KxQ::robotName(robotId()));
    myClientHandler->requestConfigDefaults();
  }
  else
  {
    KxLog::log(KxLog::Normal,
               "%sKxQClientConfigData::resetToDefault() about to requestSectionDefaults for %s",
               KxQ::robotName(robotId()), sectionName.toUtf8().constData());
    myClientHandler->requestSectionDefaults(sectionName.toUtf8().constData());
  }
  return true;
}

bool KxQClientConfigData::resetToCurrent()
{
  if (!KXQ_ASSERT_TEXT(myClientHandler != nullptr, "myClientHandler != NULL", UNIT))
    return false;
  if (isSaveInProgress())
  {
    KxLog::log(KxLog::Normal,
               "%sKxQClientConfigData::resetToCurrent() config is currently being saved, using "
               "cached copy",
               KxQ::robotName(robotId()));
    return true;
  }
  {
    ConfigLock configLock(this, "KxQClientConfigData::resetToCurrent()");
    std::lock_guard<ConfigLock> locker(configLock);
    myIsResetToCurrentPending = true;
    myIsDownloadInProgress = true;
    myIsGotConfig = false;
  }
  emit aboutToDownload();
  myClientHandler->requestConfigFromServer();
  return true;
}

void KxQClientConfigData::handleConfigSaveSucceeded()
{
  postRequest(new KxQEmitSignalEvent(SAVE_SUCCEEDED_CODE));
}

void KxQClientConfigData::handleConfigSaveFailed(const char *text)
{
  postRequest(new KxQEmitSignalEvent(SAVE_FAILED_CODE,
                                     new QVariant(QString::fromUtf8(text != nullptr ? text : ""))));
}

void KxQClientConfigData::splitSaveError(const QString &text, QString *paramName,
                                         QString *extraInfo)
{
  *paramName = QString();
  *extraInfo = QString();
  if (text == QLatin1String("Error Processing"))
    return;
  const int blank = text.indexOf(QLatin1Char(' '));
  if (blank < 0)
  {
    *paramName = text;
    return;
  }
  *paramName = text.left(blank);
  if (blank + 1 < text.size())
    *extraInfo = text;
}

// ---------------------------------------------------------------------------
// Events

void KxQClientConfigData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  const int type = int(event->type());
  if (type == KxQEmitSignalEvent::EVENT_TYPE)
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    const int code = signalEvent != nullptr ? signalEvent->mySignalCode : 0;
    if (code == SAVE_NOT_SENT_CODE)
    {
      {
        ConfigLock configLock(this, "KxQClientConfigData::customEvent()");
        std::lock_guard<ConfigLock> locker(configLock);
        if (mySavesInProgress > 0)
          --mySavesInProgress;
      }
      emit saveFailure(QString(), notSentText());
      return;
    }
    if (code == SAVE_SUCCEEDED_CODE || code == SAVE_FAILED_CODE)
    {
      // The reply ends the save whether or not the robot is still
      // connected: the count must come down and the outcome be told.
      QString paramName;
      QString extraInfo;
      if (code == SAVE_FAILED_CODE)
      {
        QString text;
        if (KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr, "param != NULL", UNIT))
          text = signalEvent->myArg1->toString();
        splitSaveError(text, &paramName, &extraInfo);
      }
      {
        ConfigLock configLock(this, "KxQClientConfigData::customEvent()");
        std::lock_guard<ConfigLock> locker(configLock);
        if (mySavesInProgress > 0)
          --mySavesInProgress;
      }
      if (code == SAVE_SUCCEEDED_CODE)
      {
        qDebug("%sKxQClientConfigData::customEvent() emitting saveSuccess()",
               KxQ::robotName(robotId()));
        emit saveSuccess();
      }
      else
        emit saveFailure(paramName, extraInfo);
      return;
    }
    KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId());
    if (code == CONFIG_CHANGED_CODE && toolkit != nullptr && toolkit->isConnected())
    {
      emit configChanged();
      return;
    }
    KxQConfigData::customEvent(event);
    return;
  }
  if (type == CONFIG_UPDATED_EVENT)
  {
    notifyDownloadInfo(tr("Configuration updated"),
                       tr("%1 configuration updated").arg(KxQEnv::getIt()->centralServerName()),
                       KxQDownloadStatusData::ADD_TYPE_NOTICE);
    {
      ConfigLock configLock(this, "KxQClientConfigData::customEvent()");
      std::lock_guard<ConfigLock> locker(configLock);
      ++myPendingUpdateNotices;
    }
    if (myRequestTimer == nullptr)
    {
      myRequestTimer = new QTimer(this);
      myRequestTimer->setSingleShot(true);
      connect(myRequestTimer, SIGNAL(timeout()), this, SLOT(handleRequestConfigTimeout()));
    }
    myRequestTimer->stop();
    myRequestTimer->start(REQUEST_DELAY_MSEC);
    return;
  }
  if (type == DEFAULTS_UPDATED_EVENT)
  {
    if (myClientHandler == nullptr)
      return;
    {
      ConfigLock configLock(this, "KxQClientConfigData::customEvent()");
      std::lock_guard<ConfigLock> locker(configLock);
      myIsGotDefaults = false;
    }
    if (!myClientHandler->requestDefaultConfigFromServer())
    {
      KxLog::log(KxLog::Normal,
                 "%sKxQClientConfigData::customEvent() cannot request default config from "
                 "server, may already be in progress",
                 KxQ::robotName(robotId()));
      return;
    }
    notifyDownloadInfo(
        tr("Default configuration updated"),
        tr("%1 default configuration updated").arg(KxQEnv::getIt()->centralServerName()),
        KxQDownloadStatusData::ADD_TYPE_NOTICE);
    ConfigLock configLock(this, "KxQClientConfigData::customEvent()");
    std::lock_guard<ConfigLock> locker(configLock);
    myIsDefaultsRequested = true;
    ++myPendingDefaultNotices;
    return;
  }
  if (type == KxQDownloadInfoEvent::EVENT_TYPE)
  {
    KxQDownloadInfoEvent *infoEvent = dynamic_cast<KxQDownloadInfoEvent *>(event);
    KxQRobotToolkit *toolkit =
        infoEvent != nullptr ? KxQEnv::getIt()->getRobotToolkit(infoEvent->myRobotId) : nullptr;
    KxQDownloadStatusData *status = toolkit != nullptr ? toolkit->getDownloadStatusData() : nullptr;
    if (status != nullptr)
      status->addDownloadInfo(infoEvent->myText, infoEvent->myInfoType);
  }
  KxQConfigData::customEvent(event);
}
