#include "KxQClient/KxQClientCommMonitorProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCommMonitorData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>
#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientCommMonitorProducer";
const char *DATA_TYPE = "commMonitorData";
const char *HEARTBEAT_INTERVAL = "getHeartbeatInterval";
const char *HEARTBEAT_TCP = "heartbeatTcp";
const char *HEARTBEAT_UDP = "heartbeatUdp";
const char *ACK_TCP = "ackCommTcp";
const char *ACK_UDP = "ackCommUdp";
typedef KxQCommMonitorData Monitor;
} // namespace

KxQClientCommMonitorProducer::KxQClientCommMonitorProducer(KxClientBase *client)
    : myClient(client), myClientPrefs(nullptr), myHeartbeatIntervalFunctor(nullptr),
      myHeartbeatTcpFunctor(nullptr), myHeartbeatUdpFunctor(nullptr), myAckTcpFunctor(nullptr),
      myAckUdpFunctor(nullptr), myCycleFunctor(nullptr), myAckInterval(0), myIsPaused(false)
{
  if (!KXQ_ASSERT(client != NULL, UNIT))
    return;
  myHeartbeatIntervalFunctor =
      new Handler(this, &KxQClientCommMonitorProducer::handleHeartbeatIntervalPacket);
  myHeartbeatTcpFunctor =
      new Handler(this, &KxQClientCommMonitorProducer::handleHeartbeatTcpPacket);
  myHeartbeatUdpFunctor =
      new Handler(this, &KxQClientCommMonitorProducer::handleHeartbeatUdpPacket);
  myAckTcpFunctor = new Handler(this, &KxQClientCommMonitorProducer::handleAckTcpPacket);
  myAckUdpFunctor = new Handler(this, &KxQClientCommMonitorProducer::handleAckUdpPacket);
  myCycleFunctor = new KxFunctorC<KxQClientCommMonitorProducer>(
      this, &KxQClientCommMonitorProducer::cycleCallback);
}

KxQClientCommMonitorProducer::~KxQClientCommMonitorProducer()
{
  delete myHeartbeatIntervalFunctor;
  delete myHeartbeatTcpFunctor;
  delete myHeartbeatUdpFunctor;
  delete myAckTcpFunctor;
  delete myAckUdpFunctor;
  delete myCycleFunctor;
}

bool KxQClientCommMonitorProducer::classFlag()
{
  return true;
}

QByteArray KxQClientCommMonitorProducer::robotName()
{
  return QByteArray(
      KxQ::robotName(myCommMonitorData != nullptr ? myCommMonitorData->robotId() : 0));
}

bool KxQClientCommMonitorProducer::isMonitoringOff()
{
  return myClientPrefs != nullptr && !myClientPrefs->isCommMonitoring();
}

int KxQClientCommMonitorProducer::ackInterval()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return myAckInterval;
}

void KxQClientCommMonitorProducer::startProduction(KxQCommMonitorData *commMonitorData)
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(commMonitorData != NULL, UNIT) ||
        !KXQ_ASSERT(myCommMonitorData == NULL, UNIT))
      return;
    if (isMonitoringOff())
    {
      qDebug("%sKxQClientCommMonitorProducer::startProduction() comm monitoring is off",
             KxQ::robotName(commMonitorData->robotId()));
      return;
    }
    myCommMonitorData = commMonitorData;
    myAckInterval =
        KxQClientRobotToolkit::getRequestInterval(DATA_TYPE, commMonitorData->robotId());
    KxQClientRobotToolkit *toolkit = qobject_cast<KxQClientRobotToolkit *>(
        KxQEnv::getIt()->getRobotToolkit(commMonitorData->robotId()));
    if (toolkit != nullptr)
      myClientPrefs = toolkit->connectRequestIntervalPrefs();
    if (myClientPrefs != nullptr)
    {
      connect(myClientPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()),
              Qt::UniqueConnection);
      handlePrefsChanged();
    }
    markInitialized();
  }
  myClient->addHandler(HEARTBEAT_INTERVAL, myHeartbeatIntervalFunctor);
  myClient->addHandler(HEARTBEAT_TCP, myHeartbeatTcpFunctor);
  myClient->addHandler(ACK_TCP, myAckTcpFunctor);
  if (myClient->isTcpOnlyToServer())
  {
    std::lock_guard<QMutex> locker(producerMutex());
    myCommMonitorData->setAvailable(Monitor::UDP, false);
  }
  else
  {
    myClient->addHandler(HEARTBEAT_UDP, myHeartbeatUdpFunctor);
    myClient->addHandler(ACK_UDP, myAckUdpFunctor);
  }
  myClient->addCycleCallback(myCycleFunctor);
  myClient->requestOnce(HEARTBEAT_INTERVAL);
  if (ackInterval() > 0)
    requestHeartbeats();
}

void KxQClientCommMonitorProducer::requestHeartbeats()
{
  myClient->request(HEARTBEAT_TCP, -1);
  if (!myClient->isTcpOnlyToServer())
    myClient->request(HEARTBEAT_UDP, -1);
}

void KxQClientCommMonitorProducer::stopHeartbeats()
{
  myClient->requestStop(HEARTBEAT_TCP);
  if (!myClient->isTcpOnlyToServer())
    myClient->requestStop(HEARTBEAT_UDP);
}

void KxQClientCommMonitorProducer::cycleCallback()
{
  std::unique_lock<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT(myCommMonitorData != NULL, UNIT))
    return;
  if (myAckInterval <= 0 || myLastAckTime.elapsedMsec() < myAckInterval)
    return;
  if (isMonitoringOff())
  {
    qDebug("%sKxQClientCommMonitorProducer::cycleCallback() comm monitoring is off",
           robotName().constData());
    return;
  }
  locker.unlock();
  myClient->requestOnce(ACK_TCP, nullptr, true);
  locker.lock();
  if (myCommMonitorData != nullptr)
    myCommMonitorData->noteRequestSent(Monitor::TCP);
  if (!myClient->isTcpOnlyToServer())
  {
    locker.unlock();
    // Asked over UDP so that the reply times the UDP channel.
    myClient->requestOnceUdp(ACK_UDP, nullptr, true);
    locker.lock();
    if (myCommMonitorData != nullptr)
      myCommMonitorData->noteRequestSent(Monitor::UDP);
  }
  myLastAckTime.setToNow();
}

void KxQClientCommMonitorProducer::handlePrefsChanged()
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT((myCommMonitorData != NULL) && (myClientPrefs != NULL), UNIT))
    return;
  int degradedHeartbeat = myClientPrefs->getDegradedHeartbeatThreshold();
  int failedHeartbeat = myClientPrefs->getFailedHeartbeatThreshold();
  int degradedAck = myClientPrefs->getDegradedAckThreshold();
  int failedAck = myClientPrefs->getFailedAckThreshold();
  const int heartbeat = myCommMonitorData->heartbeatInterval();
  degradedHeartbeat = std::max(degradedHeartbeat, 2 * heartbeat);
  failedHeartbeat = std::max(failedHeartbeat, 4 * heartbeat);
  if (myAckInterval > 0)
  {
    degradedAck = std::max(degradedAck, 2 * myAckInterval);
    failedAck = std::max(failedAck, 4 * myAckInterval);
  }
  for (int protocol : {int(Monitor::TCP), int(Monitor::UDP)})
  {
    myCommMonitorData->setGoodThreshold(protocol, Monitor::HEARTBEAT, degradedHeartbeat);
    myCommMonitorData->setFailedThreshold(protocol, Monitor::HEARTBEAT, failedHeartbeat);
    myCommMonitorData->setGoodThreshold(protocol, Monitor::COMMAND_RESPONSE, degradedAck);
    myCommMonitorData->setFailedThreshold(protocol, Monitor::COMMAND_RESPONSE, failedAck);
  }
  myCommMonitorData->setResponseRatioThreshold(myClientPrefs->getUdpAckRatio());
}

void KxQClientCommMonitorProducer::handleHeartbeatIntervalPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL), UNIT))
    return;
  const uint32_t interval = packet->bufToUByte4();
  if (!packet->isValid())
  {
    qWarning("%sKxQClientCommMonitorProducer::handleHeartbeatIntervalPacket() short packet "
             "dropped",
             robotName().constData());
    return;
  }
  // A server's interval beyond the int range is taken as the longest.
  myCommMonitorData->setHeartbeatInterval(int(std::min<uint32_t>(interval, 0x7fffffffu / 4)));
  if (myClientPrefs != nullptr)
    handlePrefsChanged();
  myCommMonitorData->setInitialized(true);
}

void KxQClientCommMonitorProducer::handleHeartbeatTcpPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (KXQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL), UNIT))
    myCommMonitorData->noteHeartbeatReceived(Monitor::TCP);
}

void KxQClientCommMonitorProducer::handleHeartbeatUdpPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (KXQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL), UNIT))
    myCommMonitorData->noteHeartbeatReceived(Monitor::UDP);
}

void KxQClientCommMonitorProducer::handleAckTcpPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (KXQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL), UNIT))
    myCommMonitorData->noteResponseReceived(Monitor::TCP);
}

void KxQClientCommMonitorProducer::handleAckUdpPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (KXQ_ASSERT((packet != NULL) && (myCommMonitorData != NULL), UNIT))
    myCommMonitorData->noteResponseReceived(Monitor::UDP);
}

void KxQClientCommMonitorProducer::postPausedChanged()
{
  // The state travels with the event: a pause and a resume before the GUI
  // thread's next turn still give true, then false.
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_PAUSED_CHANGED, new QVariant(isPaused())));
}

void KxQClientCommMonitorProducer::pauseProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT))
      return;
  }
  stopHeartbeats();
  myClient->remCycleCallback(myCycleFunctor);
  {
    std::lock_guard<QMutex> locker(producerMutex());
    myIsPaused = true;
  }
  postPausedChanged();
}

void KxQClientCommMonitorProducer::resumeProduction()
{
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !myIsPaused)
      return;
    if (isMonitoringOff())
    {
      qDebug("%sKxQClientCommMonitorProducer::resumeProduction() comm monitoring is off",
             robotName().constData());
      return;
    }
    interval = myAckInterval;
  }
  if (interval > 0)
  {
    requestHeartbeats();
    myClient->addCycleCallback(myCycleFunctor);
  }
  {
    std::lock_guard<QMutex> locker(producerMutex());
    myIsPaused = false;
  }
  postPausedChanged();
}

void KxQClientCommMonitorProducer::restartProduction()
{
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT((myClient != NULL) && (myCommMonitorData != NULL), UNIT))
      return;
    if (isMonitoringOff())
    {
      qDebug("%sKxQClientCommMonitorProducer::restartProduction() comm monitoring is off",
             robotName().constData());
      return;
    }
    myAckInterval =
        KxQClientRobotToolkit::getRequestInterval(DATA_TYPE, myCommMonitorData->robotId());
    interval = myAckInterval;
  }
  stopHeartbeats();
  if (interval > 0)
    requestHeartbeats();
}

void KxQClientCommMonitorProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remCycleCallback(myCycleFunctor);
  myClient->remHandler(HEARTBEAT_INTERVAL, myHeartbeatIntervalFunctor);
  myClient->remHandler(HEARTBEAT_TCP, myHeartbeatTcpFunctor);
  myClient->remHandler(ACK_TCP, myAckTcpFunctor);
  if (!myClient->isTcpOnlyToServer())
  {
    myClient->remHandler(HEARTBEAT_UDP, myHeartbeatUdpFunctor);
    myClient->remHandler(ACK_UDP, myAckUdpFunctor);
  }
  std::lock_guard<QMutex> locker(producerMutex());
  if (myCommMonitorData != nullptr)
  {
    myCommMonitorData->clearProducer();
    myCommMonitorData = nullptr;
  }
}

bool KxQClientCommMonitorProducer::isPaused()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return myIsPaused;
}

void KxQClientCommMonitorProducer::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE) &&
      static_cast<KxQEmitSignalEvent *>(event)->mySignalCode == SIGNAL_PAUSED_CHANGED)
  {
    const QVariant *state = static_cast<KxQEmitSignalEvent *>(event)->myArg1;
    emit pausedChanged(state != nullptr ? state->toBool() : isPaused());
    return;
  }
  KxQCommMonitorProducer::customEvent(event);
}
