#include "KxQClient/KxQClientDockingStatusProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDockingStatusData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientDockingStatusProducer";
const char *DOCKING_DATA_TYPE = "dockData";
const char *DOCKING_REQUEST = "dockInfo";
} // namespace

KxQClientDockingStatusProducer::KxQClientDockingStatusProducer(KxClientBase *client)
    : myDockingStatusData(nullptr), myClient(client),
      myFunctor(this, &KxQClientDockingStatusProducer::handleUpdatePacket)
{
  KXQ_ASSERT(client != NULL, UNIT);
}

KxQClientDockingStatusProducer::~KxQClientDockingStatusProducer() = default;

const char *KxQClientDockingStatusProducer::requestName()
{
  return DOCKING_REQUEST;
}

void KxQClientDockingStatusProducer::startProduction(KxQDockingStatusData *dockingStatusData)
{
  if (!KXQ_ASSERT(dockingStatusData != NULL, UNIT))
    return;
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(myDockingStatusData == NULL, UNIT))
      return;
    myDockingStatusData = dockingStatusData;
    interval =
        KxQClientRobotToolkit::getRequestInterval(DOCKING_DATA_TYPE, dockingStatusData->robotId());
    markInitialized();
  }
  myClient->addHandler(DOCKING_REQUEST, &myFunctor);
  if (interval < 1)
  {
    std::lock_guard<QMutex> locker(producerMutex());
    myDockingStatusData->setInitialized(true);
  }
  else
    myClient->request(DOCKING_REQUEST, interval);
}

void KxQClientDockingStatusProducer::restartProduction()
{
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT((myClient != NULL) && (myDockingStatusData != NULL), UNIT))
      return;
    interval = KxQClientRobotToolkit::getRequestInterval(DOCKING_DATA_TYPE,
                                                         myDockingStatusData->robotId());
  }
  myClient->requestStop(DOCKING_REQUEST);
  if (interval > 0)
    myClient->request(DOCKING_REQUEST, interval);
}

void KxQClientDockingStatusProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(DOCKING_REQUEST, &myFunctor);
  std::lock_guard<QMutex> locker(producerMutex());
  if (myDockingStatusData != nullptr)
  {
    myDockingStatusData->clearProducer();
    myDockingStatusData = nullptr;
  }
}

void KxQClientDockingStatusProducer::handleUpdatePacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myDockingStatusData == nullptr || packet == nullptr)
    return;
  const int newState = packet->bufToUByte();
  if (!KXQ_ASSERT_TEXT((newState >= 0) && (newState < KxQDockingStatusData::STATE_COUNT),
                       "(newState >= 0) && (newState < KxQDockingStatusData::STATE_COUNT)", UNIT))
    return;
  const bool isLowBattery = packet->bufToUByte() != 0;
  const bool hasSeconds = packet->getDataReadLength() < packet->getDataLength();
  const int seconds = hasSeconds ? packet->bufToUByte2() : 0;
  if (!packet->isValid())
  {
    qWarning("%sKxQClientDockingStatusProducer::handleUpdatePacket() short packet dropped",
             KxQ::robotName(myDockingStatusData->robotId()));
    return;
  }
  if (seconds != 0 && seconds % 10 == 0)
    qDebug("%sKxQClientDockingStatusProducer::handleUpdatePacket() time until shutdown = %i secs",
           KxQ::robotName(myDockingStatusData->robotId()), seconds);
  myDockingStatusData->setDockingStatus(newState, isLowBattery, seconds);
  myDockingStatusData->setInitialized(true);
}
