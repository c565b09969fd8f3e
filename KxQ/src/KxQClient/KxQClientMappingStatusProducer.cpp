#include "KxQClient/KxQClientMappingStatusProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQMappingStatusData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientMappingStatusProducer";
const char *MAPPING_DATA_TYPE = "mappingData";
const char *STATUS = "mappingStatus";
const char *START = "mappingStart";
const char *END = "mappingEnd";
} // namespace

KxQClientMappingStatusProducer::KxQClientMappingStatusProducer(KxClientBase *client)
    : myMappingStatusData(nullptr), myClient(client),
      myStatusFunctor(this, &KxQClientMappingStatusProducer::handleMappingStatusPacket),
      myStartFunctor(this, &KxQClientMappingStatusProducer::handleMappingStartPacket),
      myEndFunctor(this, &KxQClientMappingStatusProducer::handleMappingEndPacket)
{
  KXQ_ASSERT(client != NULL, UNIT);
}

KxQClientMappingStatusProducer::~KxQClientMappingStatusProducer() = default;

const char *KxQClientMappingStatusProducer::requestName()
{
  return STATUS;
}

void KxQClientMappingStatusProducer::startProduction(KxQMappingStatusData *mappingData)
{
  if (!KXQ_ASSERT(myClient != NULL, UNIT))
    return;
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(mappingData != NULL, UNIT) || !KXQ_ASSERT(myMappingStatusData == NULL, UNIT))
      return;
    myMappingStatusData = mappingData;
    interval = KxQClientRobotToolkit::getRequestInterval(MAPPING_DATA_TYPE, mappingData->robotId());
    markInitialized();
  }
  myClient->addHandler(STATUS, &myStatusFunctor);
  myClient->addHandler(START, &myStartFunctor);
  myClient->addHandler(END, &myEndFunctor);
  myClient->request(STATUS, interval);
}

void KxQClientMappingStatusProducer::restartProduction()
{
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT((myClient != NULL) && (myMappingStatusData != NULL), UNIT))
      return;
    interval = KxQClientRobotToolkit::getRequestInterval(MAPPING_DATA_TYPE,
                                                         myMappingStatusData->robotId());
  }
  myClient->requestStop(STATUS);
  if (interval > 0)
    myClient->request(STATUS, interval);
}

void KxQClientMappingStatusProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(STATUS, &myStatusFunctor);
  myClient->remHandler(START, &myStartFunctor);
  myClient->remHandler(END, &myEndFunctor);
  std::lock_guard<QMutex> locker(producerMutex());
  if (myMappingStatusData != nullptr)
  {
    myMappingStatusData->clearProducer();
    myMappingStatusData = nullptr;
  }
}

void KxQClientMappingStatusProducer::handleMappingStatusPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || packet == nullptr || !KXQ_ASSERT(myMappingStatusData != NULL, UNIT))
    return;
  myFileName.read(packet);
  if (!packet->isValid())
  {
    qWarning("%sKxQClientMappingStatusProducer::handleMappingStatusPacket() short packet dropped",
             KxQ::robotName(myMappingStatusData->robotId()));
    return;
  }
  const bool isMapping = myFileName.text()[0] != '\0';
  myMappingStatusData->setMapping(isMapping);
  myMappingStatusData->setMapFileName(myFileName.text());
  myMappingStatusData->setInitialized(true);
}

bool KxQClientMappingStatusProducer::readResult(KxNetPacket *packet, int *result)
{
  *result = packet->bufToByte();
  return packet->isValid() && *result >= 0 && *result <= 2;
}

void KxQClientMappingStatusProducer::handleMappingStartPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || packet == nullptr || !KXQ_ASSERT(myMappingStatusData != NULL, UNIT))
    return;
  int result = 0;
  if (readResult(packet, &result))
    myMappingStatusData->setStartResult(result);
}

void KxQClientMappingStatusProducer::handleMappingEndPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || packet == nullptr || !KXQ_ASSERT(myMappingStatusData != NULL, UNIT))
    return;
  int result = 0;
  if (readResult(packet, &result))
    myMappingStatusData->setEndResult(result);
}
