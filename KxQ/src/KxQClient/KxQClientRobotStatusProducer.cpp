#include "KxQClient/KxQClientRobotStatusProducer.h"

#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotStatusProducer";

typedef KxQRobotStatusData Status;
typedef void (KxQClientRobotStatusProducer::*HandlerMethod)(KxNetPacket *);

enum Mode
{
  PERIODIC,
  BROADCAST
};

struct KindRow
{
  Status::StatusType kind;
  const char *dataTypeName;
  const char *requestName;
  Mode mode;
  bool isOnce;
  HandlerMethod handler;
};

// The status kinds in the order in which they are started.
const KindRow KINDS[] = {
    {Status::SAFE_DRIVE, "statusSafeDriveData", "getSafeDrive", PERIODIC, false,
     &KxQClientRobotStatusProducer::handleSafeDrivePacket},
    {Status::WAIT_STATE, "waitState", "waitTaskState", BROADCAST, false,
     &KxQClientRobotStatusProducer::handleWaitStatePacket},
    {Status::PAUSE_STATE, "pauseState", "pauseTaskState", BROADCAST, false,
     &KxQClientRobotStatusProducer::handlePauseStatePacket},
    {Status::PATH_PLANNER_STATUS, "pathPlannerStatus", "pathPlannerStatus", PERIODIC, false,
     &KxQClientRobotStatusProducer::handlePathPlannerStatusPacket},
    {Status::GOAL_NAME, "goalName", "goalName", PERIODIC, false,
     &KxQClientRobotStatusProducer::handleGoalNamePacket},
    {Status::MOTORS, "queryMotors", "queryMotors", BROADCAST, false,
     &KxQClientRobotStatusProducer::handleMotorsStatePacket},
    {Status::LOCALIZATION_STATE, "locState", "getLocState", PERIODIC, false,
     &KxQClientRobotStatusProducer::handleRobotLocStatePacket},
    {Status::AUTO_DOCK, "autoDockInfo", "getAutoDock", PERIODIC, false,
     &KxQClientRobotStatusProducer::handleAutoDockPacket},
    {Status::DELIVERY_STATE, "DeliveryCompleteNotice", "simpleCallCompleted", BROADCAST, false,
     &KxQClientRobotStatusProducer::handleDeliveryCompletePacket},
    {Status::DELIVERY_STATE, "deliveryState", "simpleCallState", PERIODIC, false,
     &KxQClientRobotStatusProducer::handleDeliveryStatePacket},
    {Status::BUSY_STATE, "modeBusyChanged", "modeBusyChanged", BROADCAST, true,
     &KxQClientRobotStatusProducer::handleBusyChangedPacket},
    {Status::IDLE_PROCESSING_PENDING, "idleProcessingPending", "idleProcessingPending", BROADCAST,
     true, &KxQClientRobotStatusProducer::handleIdleProcessingPendingPacket},
    {Status::MAP_CHANGE_IN_PROGRESS, "mapChangeInProgress", "mapChangesInProgress", BROADCAST, true,
     &KxQClientRobotStatusProducer::handleMapChangeInProgressPacket},
    {Status::STARTUP_STATE, "startupGetState", "startupGetState", BROADCAST, true,
     &KxQClientRobotStatusProducer::handleStartupStatePacket},
    {Status::CONFIG_ABOUT_TO_RESTART, "configCausingRestart", "configCausingRestart", BROADCAST,
     true, &KxQClientRobotStatusProducer::handleConfigCausingRestartPacket},
    {Status::QM_STATE, "robotQMLUpdateLite", "robotQMUpdateLite", BROADCAST, true,
     &KxQClientRobotStatusProducer::handleRobotStateLitePacket},
};

// Kinds whose mark is set when production starts: their broadcasts report
// changes only.
const Status::StatusType MARKED_AT_START[] = {Status::BUSY_STATE, Status::IDLE_PROCESSING_PENDING,
                                              Status::MAP_CHANGE_IN_PROGRESS, Status::STARTUP_STATE,
                                              Status::CONFIG_ABOUT_TO_RESTART};
} // namespace

KxQClientRobotStatusProducer::KxQClientRobotStatusProducer(KxClientBase *client)
    : myStatusData(nullptr), myRobotId(0), myClient(client),
      myTypeToCBMap(new QMap<QByteArray, Handler *>()), myCmdToCBMap(new QMap<int, Handler *>()),
      myCmdToPacketNameMap(new QMap<int, QByteArray>())
{
  KXQ_ASSERT(myClient != NULL, UNIT);
  for (bool &isReceived : myIsReceived)
    isReceived = false;
  for (const KindRow &row : KINDS)
    myTypeToCBMap->insert(QByteArray(row.dataTypeName), new Handler(this, row.handler));
  myCmdToCBMap->insert(CALL_TO_DELIVER,
                       new Handler(this, &KxQClientRobotStatusProducer::handleCallToDeliverPacket));
  myCmdToCBMap->insert(
      CHANGE_DELIVERY,
      new Handler(this, &KxQClientRobotStatusProducer::handleChangeDeliveryPacket));
  myCmdToCBMap->insert(
      CANCEL_DELIVERY,
      new Handler(this, &KxQClientRobotStatusProducer::handleCancelDeliveryPacket));
}

KxQClientRobotStatusProducer::~KxQClientRobotStatusProducer()
{
  if (!KXQ_ASSERT((myTypeToCBMap != NULL) && (myCmdToCBMap != NULL), UNIT))
    return;
  qDeleteAll(*myTypeToCBMap);
  qDeleteAll(*myCmdToCBMap);
  delete myTypeToCBMap;
  delete myCmdToCBMap;
  delete myCmdToPacketNameMap;
}

QByteArray KxQClientRobotStatusProducer::requestNameOfType(const QByteArray &dataTypeName)
{
  static std::mutex mutex;
  static QMap<QByteArray, QByteArray> *table = nullptr;
  std::lock_guard<std::mutex> locker(mutex);
  if (table == nullptr)
  {
    table = new QMap<QByteArray, QByteArray>();
    for (const KindRow &row : KINDS)
      table->insert(QByteArray(row.dataTypeName), QByteArray(row.requestName));
  }
  return table->value(dataTypeName);
}

QList<QByteArray> KxQClientRobotStatusProducer::dataTypeNames()
{
  // Asked several times for each robot a fleet connects: made once.
  static const QList<QByteArray> names = []
  {
    QList<QByteArray> made;
    for (const KindRow &row : KINDS)
      if (!made.contains(row.dataTypeName))
        made.append(QByteArray(row.dataTypeName));
    return made;
  }();
  return names;
}

QByteArray KxQClientRobotStatusProducer::prefix()
{
  return myLogPrefix.toUtf8();
}

void KxQClientRobotStatusProducer::startProduction(KxQRobotStatusData *statusData)
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(statusData != NULL, UNIT) ||
        !KXQ_ASSERT(myStatusData == NULL, UNIT))
      return;
    myStatusData = statusData;
    myRobotId = statusData->robotId();
    myLogPrefix = makeLogPrefix(myClient, myRobotId, "KxQClientRobotStatusProducer");
    markInitialized();
  }
  startAllProduction(false);
}

void KxQClientRobotStatusProducer::restartProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(myStatusData != NULL, UNIT))
      return;
  }
  startAllProduction(true);
}

void KxQClientRobotStatusProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  for (auto it = myTypeToCBMap->constBegin(); it != myTypeToCBMap->constEnd(); ++it)
  {
    if (it.value() != nullptr)
      myClient->remHandler(requestNameOfType(it.key()).constData(), it.value());
  }
  for (auto it = myCmdToCBMap->constBegin(); it != myCmdToCBMap->constEnd(); ++it)
  {
    const QByteArray name = myCmdToPacketNameMap->value(it.key());
    if (it.value() != nullptr && !name.isEmpty())
      myClient->remHandler(name.constData(), it.value());
  }
  std::lock_guard<QMutex> locker(producerMutex());
  if (myStatusData != nullptr)
  {
    myStatusData->clearProducer();
    myStatusData = nullptr;
  }
}

void KxQClientRobotStatusProducer::startAllProduction(bool isRestart)
{
  for (const KindRow &row : KINDS)
  {
    if (row.mode == PERIODIC)
      startPeriodicProduction(row.kind, row.dataTypeName, isRestart);
    else
      startBroadcastProduction(row.kind, row.dataTypeName, isRestart, row.isOnce);
  }
  bool isDelivery = false;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    for (Status::StatusType kind : MARKED_AT_START)
      markReceived(kind);
    isDelivery = !isRestart && myStatusData != nullptr &&
                 myStatusData->isStatusAvailable(Status::DELIVERY_STATE);
  }
  // The replies of the delivery commands come under the requests the
  // robot's commander sends them with.
  if (isDelivery)
  {
    addCommandHandler(CALL_TO_DELIVER);
    addCommandHandler(CANCEL_DELIVERY);
    addCommandHandler(CHANGE_DELIVERY);
  }
}

KxQClientRobotStatusProducer::Handler *KxQClientRobotStatusProducer::kindHandler(
    std::unique_lock<QMutex> &locker, KxQRobotStatusData::StatusType kind, const char *dataTypeName,
    bool isRestart, bool isBroadcast, QByteArray *requestName)
{
  const char *caller = isBroadcast ? "startBroadcastProduction" : "startPeriodicProduction";
  if (!KXQ_ASSERT((myClient != NULL) && (myStatusData != NULL) && (myTypeToCBMap != NULL), UNIT))
    return nullptr;
  *requestName = requestNameOfType(dataTypeName);
  locker.unlock();
  const bool exists = myClient->dataExists(requestName->constData());
  locker.lock();
  if (!isRestart)
    myStatusData->setStatusAvailable(kind, exists);
  if (!myStatusData->isStatusAvailable(kind))
  {
    // A broadcast says why it is not asked for.
    if (isBroadcast)
      qDebug("%s%s() packetName = %s exists = %i", prefix().constData(), caller,
             requestName->constData(), int(exists));
    return nullptr;
  }
  Handler *functor = myTypeToCBMap->value(QByteArray(dataTypeName), nullptr);
  if (functor == nullptr)
    qDebug("%s%s() cannot find handler for %s", prefix().constData(), caller, dataTypeName);
  return functor;
}

void KxQClientRobotStatusProducer::startPeriodicProduction(KxQRobotStatusData::StatusType kind,
                                                           const char *dataTypeName, bool isRestart)
{
  std::unique_lock<QMutex> locker(producerMutex());
  QByteArray requestName;
  Handler *functor = kindHandler(locker, kind, dataTypeName, isRestart, false, &requestName);
  if (functor == nullptr)
    return;
  const int interval = KxQClientRobotToolkit::getRequestInterval(dataTypeName, myRobotId);
  locker.unlock();
  if (isRestart)
    myClient->requestStop(requestName.constData());
  else
    myClient->addHandler(requestName.constData(), functor);
  if (interval > 0)
  {
    qDebug("%sstartPeriodicProduction() requesting %s interval = %i", prefix().constData(),
           dataTypeName, interval);
    myClient->request(requestName.constData(), interval);
  }
  else if (!isRestart)
  {
    // Not requested: the kind does not hold back the initialization.
    locker.lock();
    markReceived(kind);
  }
}

void KxQClientRobotStatusProducer::startBroadcastProduction(KxQRobotStatusData::StatusType kind,
                                                            const char *dataTypeName,
                                                            bool isRestart, bool isRequestOnce)
{
  std::unique_lock<QMutex> locker(producerMutex());
  QByteArray requestName;
  Handler *functor = kindHandler(locker, kind, dataTypeName, isRestart, true, &requestName);
  if (functor == nullptr)
    return;
  locker.unlock();
  if (isRestart)
    myClient->requestStop(requestName.constData());
  else
    myClient->addHandler(requestName.constData(), functor);
  if (isRequestOnce)
    myClient->requestOnce(requestName.constData());
  myClient->request(requestName.constData(), -1);
}

void KxQClientRobotStatusProducer::markReceived(KxQRobotStatusData::StatusType kind)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT(myStatusData != NULL, UNIT))
    return;
  if (myStatusData->isInitialized())
  {
    myStatusData->setInitialized(true);
    return;
  }
  if (int(kind) < 0 || int(kind) >= Status::STATUS_TYPE_COUNT || myIsReceived[kind])
    return;
  myIsReceived[kind] = true;
  for (int other = 0; other < Status::STATUS_TYPE_COUNT; ++other)
  {
    if (!myIsReceived[other] && myStatusData->isStatusAvailable(Status::StatusType(other)))
      return;
  }
  myStatusData->setInitialized(true);
}

bool KxQClientRobotStatusProducer::addCommandHandler(int command)
{
  KxQClientRobotCommander *commander =
      qobject_cast<KxQClientRobotCommander *>(KxQRobotCommander::getIt(myRobotId));
  if (!KXQ_ASSERT_TEXT((commander != nullptr) && (myClient != nullptr),
                       "(robotCommander != NULL) && (myClient != NULL)", UNIT))
    return false;
  if (!commander->isCommandAvailable(command))
    return false;
  const QByteArray requestName = commander->getPacketName(command).toUtf8();
  if (!KXQ_ASSERT_TEXT(!requestName.isEmpty(), "!packetNameStr.empty()", UNIT))
    return false;
  return addCommandHandler(command, requestName);
}

bool KxQClientRobotStatusProducer::addCommandHandler(int command, const QByteArray &requestName)
{
  Handler *functor = nullptr;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    functor = myCmdToCBMap->value(command, nullptr);
    if (functor == nullptr)
    {
      qDebug("%saddCommandHandler() cannot find handler for %i", prefix().constData(), command);
      return false;
    }
    myCmdToPacketNameMap->insert(command, requestName);
  }
  return myClient != nullptr && myClient->addHandler(requestName.constData(), functor);
}

template <typename Read, typename Apply>
void KxQClientRobotStatusProducer::handlePacket(KxNetPacket *packet, const char *handlerName,
                                                Read read, Apply apply)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT((packet != NULL) && (myStatusData != NULL), UNIT))
    return;
  read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%s%s() short packet dropped", prefix().constData(), handlerName);
    return;
  }
  apply();
}

void KxQClientRobotStatusProducer::handleSafeDrivePacket(KxNetPacket *packet)
{
  bool isOn = false;
  handlePacket(
      packet, "handleSafeDrivePacket", [&](KxNetPacket *p) { isOn = p->bufToUByte() != 0; },
      [&]
      {
        myStatusData->setSafeDriveEnabled(isOn);
        markReceived(Status::SAFE_DRIVE);
      });
}

void KxQClientRobotStatusProducer::handleWait(KxNetPacket *packet, int waitType,
                                              const char *handlerName)
{
  int value = 0;
  handlePacket(
      packet, handlerName, [&](KxNetPacket *p) { value = p->bufToByte4(); },
      [&]
      {
        myStatusData->setWaitState(Status::WaitType(waitType), value);
        markReceived(waitType == Status::WAIT ? Status::WAIT_STATE : Status::PAUSE_STATE);
      });
}

void KxQClientRobotStatusProducer::handleWaitStatePacket(KxNetPacket *packet)
{
  handleWait(packet, Status::WAIT, "handleWaitStatePacket");
}

void KxQClientRobotStatusProducer::handlePauseStatePacket(KxNetPacket *packet)
{
  handleWait(packet, Status::PAUSE, "handlePauseStatePacket");
}

void KxQClientRobotStatusProducer::handleText(KxNetPacket *packet, int kind,
                                              const char *handlerName)
{
  handlePacket(
      packet, handlerName, [&](KxNetPacket *p) { myText.read(p); },
      [&]
      {
        if (kind == Status::GOAL_NAME)
          myStatusData->setGoalName(myText.text());
        else
          myStatusData->setPathPlannerStatus(myText.text());
        markReceived(Status::StatusType(kind));
      });
}

void KxQClientRobotStatusProducer::handlePathPlannerStatusPacket(KxNetPacket *packet)
{
  handleText(packet, Status::PATH_PLANNER_STATUS, "handlePathPlannerStatusPacket");
}

void KxQClientRobotStatusProducer::handleGoalNamePacket(KxNetPacket *packet)
{
  handleText(packet, Status::GOAL_NAME, "handleGoalNamePacket");
}

void KxQClientRobotStatusProducer::handleMotorsStatePacket(KxNetPacket *packet)
{
  int s = 0;
  handlePacket(
      packet, "handleMotorsStatePacket", [&](KxNetPacket *p) { s = p->bufToUByte(); },
      [&]
      {
        if (!KXQ_ASSERT_TEXT((s >= 0) && (s < Status::MOTORS_STATE_COUNT),
                             "(s >= 0) && (s < KxQRobotStatusData::MOTORS_STATE_COUNT)", UNIT))
          return;
        myStatusData->setMotorsState(s);
        markReceived(Status::MOTORS);
      });
}

void KxQClientRobotStatusProducer::handleRobotLocStatePacket(KxNetPacket *packet)
{
  int state = 0;
  int tempScore = 0;
  handlePacket(
      packet, "handleRobotLocStatePacket",
      [&](KxNetPacket *p)
      {
        state = p->bufToUByte();
        tempScore = p->bufToUByte2();
      },
      [&]
      {
        if (!KXQ_ASSERT_TEXT(
                (state >= 0) && (state < Status::LOCALIZATION_STATE_COUNT) && (tempScore >= 0) &&
                    (tempScore <= 1000),
                "(state >= 0) && (state < KxQRobotStatusData::LOCALIZATION_STATE_COUNT) && "
                "(tempScore >= 0) && (tempScore <= 1000)",
                UNIT))
        {
          qWarning("%shandleRobotLocStatePacket() invalid localization state = %i score = %i",
                   prefix().constData(), state, tempScore);
          state = Status::INVALID_LOCALIZATION;
        }
        myStatusData->setLocalizationState(state);
        myStatusData->setLocalizationScore(tempScore / 1000.0);
        markReceived(Status::LOCALIZATION_STATE);
      });
}

void KxQClientRobotStatusProducer::handleAutoDockPacket(KxNetPacket *packet)
{
  bool isOn = false;
  handlePacket(
      packet, "handleAutoDockPacket", [&](KxNetPacket *p) { isOn = p->bufToUByte() != 0; },
      [&]
      {
        myStatusData->setAutoDockEnabled(isOn);
        markReceived(Status::AUTO_DOCK);
      });
}

void KxQClientRobotStatusProducer::handleDeliveryStatePacket(KxNetPacket *packet)
{
  int state = 0;
  bool flag = false;
  handlePacket(
      packet, "handleDeliveryStatePacket",
      [&](KxNetPacket *p)
      {
        state = p->bufToUByte();
        // The texts follow only a state in range.
        if (state < Status::DELIVERY_STATE_COUNT)
        {
          myText.read(p);
          mySecondText.read(p);
          flag = p->bufToUByte() != 0;
        }
      },
      [&]
      {
        if (!KXQ_ASSERT_TEXT((state >= 0) && (state < Status::DELIVERY_STATE_COUNT),
                             "(state >= 0) && (state < KxQRobotStatusData::DELIVERY_STATE_COUNT)",
                             UNIT))
          return;
        myStatusData->setDeliveryState(flag, state, myText.text(), mySecondText.text());
        markReceived(Status::DELIVERY_STATE);
      });
}

void KxQClientRobotStatusProducer::handleDeliveryCompletePacket(KxNetPacket *packet)
{
  bool isSuccess = false;
  handlePacket(
      packet, "handleDeliveryCompletePacket",
      [&](KxNetPacket *p) { isSuccess = p->bufToUByte() != 0; },
      [&] { myStatusData->postDeliveryComplete(isSuccess); });
}

void KxQClientRobotStatusProducer::handleDeliveryRequestStatus(int command, KxNetPacket *packet)
{
  int status = 0;
  handlePacket(
      packet, "handleDeliveryRequestStatus", [&](KxNetPacket *p) { status = p->bufToUByte(); },
      [&]
      {
        if (!KXQ_ASSERT_TEXT(
                (status >= 0) && (status < Status::DELIVERY_REQUEST_STATUS_COUNT),
                "(status >= 0) && (status < KxQRobotStatusData::DELIVERY_REQUEST_STATUS_COUNT)",
                UNIT))
          return;
        myStatusData->postDeliveryRequestStatus(command, status);
      });
}

void KxQClientRobotStatusProducer::handleCallToDeliverPacket(KxNetPacket *packet)
{
  handleDeliveryRequestStatus(CALL_TO_DELIVER, packet);
}

void KxQClientRobotStatusProducer::handleChangeDeliveryPacket(KxNetPacket *packet)
{
  handleDeliveryRequestStatus(CHANGE_DELIVERY, packet);
}

void KxQClientRobotStatusProducer::handleCancelDeliveryPacket(KxNetPacket *packet)
{
  handleDeliveryRequestStatus(CANCEL_DELIVERY, packet);
}

void KxQClientRobotStatusProducer::handleBusyChangedPacket(KxNetPacket *packet)
{
  bool isBusy = false;
  handlePacket(
      packet, "handleBusyChangedPacket", [&](KxNetPacket *p) { isBusy = p->bufToByte() != 0; },
      [&] { myStatusData->setBusy(isBusy); });
}

void KxQClientRobotStatusProducer::handleIdleProcessingPendingPacket(KxNetPacket *packet)
{
  bool isPending = false;
  handlePacket(
      packet, "handleIdleProcessingPendingPacket",
      [&](KxNetPacket *p) { isPending = p->bufToByte() != 0; },
      [&] { myStatusData->setIdleProcessingPending(isPending); });
}

void KxQClientRobotStatusProducer::handleMapChangeInProgressPacket(KxNetPacket *packet)
{
  int value = 0;
  handlePacket(
      packet, "handleMapChangeInProgressPacket", [&](KxNetPacket *p) { value = p->bufToByte(); },
      [&]
      {
        qDebug("%shandleMapChangeInProgressPacket() in-progress = %i", prefix().constData(), value);
        myStatusData->setMapChangeInProgress(value != 0);
      });
}

void KxQClientRobotStatusProducer::handleStartupStatePacket(KxNetPacket *packet)
{
  int state = 0;
  int secs = 0;
  handlePacket(
      packet, "handleStartupStatePacket",
      [&](KxNetPacket *p)
      {
        state = p->bufToUByte();
        myText.read(p);
        secs = p->bufToUByte2();
      },
      [&]
      {
        qDebug("%shandleStartupStatePacket() state = %s (%i) sub = %s secs to restart = %i",
               prefix().constData(), qPrintable(Status::toString(Status::StartupState(state))),
               state, myText.text(), secs);
        if (!KXQ_ASSERT_TEXT((state >= Status::STARTING) && (state <= Status::LAST_STARTUP_STATE),
                             "(state >= KxQRobotStatusData::STARTING) && (state <= "
                             "KxQRobotStatusData::LAST_STARTUP_STATE)",
                             UNIT))
          return;
        myStatusData->setStartupState(state, QString::fromLatin1(myText.text()), secs);
      });
}

void KxQClientRobotStatusProducer::handleConfigCausingRestartPacket(KxNetPacket *packet)
{
  int restartTypeVal = 0;
  handlePacket(
      packet, "handleConfigCausingRestartPacket",
      [&](KxNetPacket *p) { restartTypeVal = p->bufToByte(); },
      [&]
      {
        qDebug("%shandleConfigCausingRestartPacket() restart = %i", prefix().constData(),
               restartTypeVal);
        if (!KXQ_ASSERT_TEXT((restartTypeVal >= Status::SOFTWARE_RESTART) &&
                                 (restartTypeVal <= Status::LAST_RESTART_TYPE),
                             "(restartTypeVal >= KxQRobotStatusData::SOFTWARE_RESTART) && "
                             "(restartTypeVal <= KxQRobotStatusData::LAST_RESTART_TYPE)",
                             UNIT))
          return;
        myStatusData->setConfigCausingRestart(true, restartTypeVal);
      });
}

void KxQClientRobotStatusProducer::handleRobotStateLitePacket(KxNetPacket *packet)
{
  int values[3] = {0, 0, 0};
  handlePacket(
      packet, "handleRobotStateLitePacket",
      [&](KxNetPacket *p)
      {
        for (int &value : values)
          value = p->bufToUByte();
      },
      [&]
      {
        myStatusData->setRobotState(values[0], values[1], values[2]);
        markReceived(Status::QM_STATE);
      });
}
