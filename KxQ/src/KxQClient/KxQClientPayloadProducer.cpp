#include "KxQClient/KxQClientPayloadProducer.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQPayloadData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientPayloadProducer";
const char *PAYLOAD_REQUEST = "payloadPresentCount";
typedef std::lock_guard<QMutex> MutexGuard;
} // namespace

KxQClientPayloadProducer::KxQClientPayloadProducer(KxClientBase *client)
    : myClient(client), myPayloadData(nullptr),
      myHandler(this, &KxQClientPayloadProducer::handlePayloadPacket)
{
}

KxQClientPayloadProducer::~KxQClientPayloadProducer() = default;

void KxQClientPayloadProducer::startProduction(KxQPayloadData *payloadData)
{
  if (!KXQ_ASSERT(payloadData != NULL, UNIT))
    return;
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myPayloadData == nullptr),
                         "(myClient != NULL) && (myPayloadData == NULL)", UNIT))
      return;
    myPayloadData = payloadData;
    markInitialized();
  }
  myClient->addHandler(PAYLOAD_REQUEST, &myHandler);
  myClient->request(PAYLOAD_REQUEST, -1);
}

bool KxQClientPayloadProducer::isBound()
{
  KxQPayloadData *data = nullptr;
  {
    MutexGuard guard(producerMutex());
    data = myPayloadData;
  }
  return KXQ_ASSERT_TEXT((myClient != nullptr) && (data != nullptr),
                         "(myClient != NULL) && (myPayloadData != NULL)", UNIT);
}

void KxQClientPayloadProducer::restartProduction()
{
  if (!isBound())
    return;
  myClient->requestStop(PAYLOAD_REQUEST);
  myClient->request(PAYLOAD_REQUEST, -1);
}

void KxQClientPayloadProducer::pauseProduction()
{
  if (isBound())
    myClient->requestStop(PAYLOAD_REQUEST);
}

void KxQClientPayloadProducer::resumeProduction()
{
  if (isBound())
    myClient->request(PAYLOAD_REQUEST, -1);
}

void KxQClientPayloadProducer::stopProduction()
{
  if (!KXQ_ASSERT(myClient != NULL, UNIT))
    return;
  myClient->requestStop(PAYLOAD_REQUEST);
  myClient->remHandler(PAYLOAD_REQUEST, &myHandler);
  MutexGuard guard(producerMutex());
  if (myPayloadData != nullptr)
    myPayloadData->clearProducer();
  myPayloadData = nullptr;
  clearInitialized();
}

void KxQClientPayloadProducer::handlePayloadPacket(KxNetPacket *packet)
{
  MutexGuard guard(producerMutex());
  if (!isInitialized() || myPayloadData == nullptr || packet == nullptr)
    return;
  const int detected = packet->bufToByte4();
  const int configured = packet->bufToByte4();
  const int maximum = packet->bufToByte4();
  if (!packet->isValid())
  {
    qWarning("%sKxQClientPayloadProducer::handlePayloadPacket() short packet dropped; the counts "
             "stay",
             KxQ::robotName(myPayloadData->robotId()));
    return;
  }
  myPayloadData->postCounts(detected, configured, maximum);
  myPayloadData->postSetInitialized(true);
}
