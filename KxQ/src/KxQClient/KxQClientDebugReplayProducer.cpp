#include "KxQClient/KxQClientDebugReplayProducer.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDebugReplayData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQClient/KxQClientDebugReplayProducer";
const char *META_DATA = "debugReplayMetaData";
const char *STATE = "debugReplayCurrentState";
const char *POSITION = "debugReplayCurrentTimeSecs";
} // namespace

KxQClientDebugReplayProducer::KxQClientDebugReplayProducer(KxClientBase *client)
    : myClient(client), myDebugReplayData(nullptr), myPositionInterval(POSITION_INTERVAL),
      myMetaDataHandler(this, &KxQClientDebugReplayProducer::handleMetaDataPacket),
      myPositionHandler(this, &KxQClientDebugReplayProducer::handleCurrentTimePacket),
      myStateHandler(this, &KxQClientDebugReplayProducer::handleCurrentStatePacket)
{
}

KxQClientDebugReplayProducer::~KxQClientDebugReplayProducer() = default;

const char *KxQClientDebugReplayProducer::requestName()
{
  return META_DATA;
}

void KxQClientDebugReplayProducer::startProduction(KxQDebugReplayData *debugReplayData)
{
  if (!KXQ_ASSERT_TEXT(debugReplayData != nullptr, "debugReplayData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myDebugReplayData == nullptr,
                         "(myClient != NULL) && (myDebugReplayData == NULL)", UNIT))
      return;
    myDebugReplayData = debugReplayData;
    debugReplayData->setInitialized(true);
    markInitialized();
  }
  resumeProduction();
}

KxQDebugReplayData *KxQClientDebugReplayProducer::boundData()
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT_TEXT(myClient != nullptr && myDebugReplayData != nullptr,
                       "(myClient != NULL) && (myDebugReplayData != NULL)", UNIT))
    return nullptr;
  return myDebugReplayData;
}

KxQDebugReplayData *KxQClientDebugReplayProducer::currentData()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return myDebugReplayData;
}

void KxQClientDebugReplayProducer::resumeProduction()
{
  KxQDebugReplayData *data = boundData();
  if (data == nullptr)
    return;
  if (myClient->dataExists(META_DATA))
  {
    // Registered once, also when resumed without a pause first.
    myClient->remHandler(META_DATA, &myMetaDataHandler);
    myClient->addHandler(META_DATA, &myMetaDataHandler);
    // A known replay keeps its meta data.
    if (data->replayState() == KxQDebugReplayData::ReplayState::NONE)
      myClient->requestOnce(META_DATA);
  }
  if (myClient->dataExists(STATE))
  {
    myClient->remHandler(STATE, &myStateHandler);
    myClient->addHandler(STATE, &myStateHandler);
    myClient->request(STATE, -1);
  }
  if (myClient->dataExists(POSITION))
  {
    myClient->remHandler(POSITION, &myPositionHandler);
    myClient->addHandler(POSITION, &myPositionHandler);
    myClient->request(POSITION, myPositionInterval);
  }
}

void KxQClientDebugReplayProducer::removeHandlers()
{
  myClient->remHandler(META_DATA, &myMetaDataHandler);
  myClient->remHandler(STATE, &myStateHandler);
  myClient->remHandler(POSITION, &myPositionHandler);
}

void KxQClientDebugReplayProducer::pauseProduction()
{
  if (boundData() == nullptr)
    return;
  if (myClient->dataExists(STATE))
    myClient->requestStop(STATE);
  if (myClient->dataExists(POSITION))
    myClient->requestStop(POSITION);
  removeHandlers();
}

void KxQClientDebugReplayProducer::restartProduction()
{
  KxQDebugReplayData *data = boundData();
  if (data == nullptr)
    return;
  stopProduction();
  data->setProducer(this);
  startProduction(data);
}

void KxQClientDebugReplayProducer::stopProduction()
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  KxQDebugReplayData *data = nullptr;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    data = myDebugReplayData;
    myDebugReplayData = nullptr;
    clearInitialized();
  }
  if (data != nullptr)
    data->clearProducer();
  removeHandlers();
}

void KxQClientDebugReplayProducer::handleMetaDataPacket(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT) || packet == nullptr)
    return;
  KxQPacketText text;
  KxQDebugReplayMetaData record;
  record.duration = packet->bufToUByte2();
  record.startTime = uint(packet->bufToUByte8() & 0xffffffffu);
  packet->bufToUByte8();
  record.number = packet->bufToByte4();
  QString *texts[] = {&record.text1, &record.text2, &record.text3,
                      &record.text4, &record.text5, &record.text6};
  for (QString *field : texts)
    *field = QString::fromUtf8(text.read(packet));
  if (!packet->isValid())
  {
    qWarning("KxQClientDebugReplayProducer::handleMetaDataPacket() short packet dropped");
    return;
  }
  KxQDebugReplayData *data = currentData();
  if (data != nullptr)
    data->setMetaData(record);
}

void KxQClientDebugReplayProducer::handleCurrentTimePacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  const int seconds = int(packet->bufToUByte4());
  const int milliseconds = int(packet->bufToUByte4());
  if (!packet->isValid())
    return;
  KxQDebugReplayData *data = currentData();
  if (data != nullptr)
    data->setCurrentTime(seconds + milliseconds / 1000.0);
}

void KxQClientDebugReplayProducer::handleCurrentStatePacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  const int state = packet->bufToUByte();
  if (!packet->isValid())
    return;
  if (!KXQ_ASSERT_TEXT(state <= int(KxQDebugReplayData::ReplayState::MAX_VALUE),
                       "state <= (int)KxQDebugReplayData::ReplayState::MAX_VALUE", UNIT))
    return;
  KxQDebugReplayData *data = currentData();
  if (data != nullptr)
    data->setReplayState(KxQDebugReplayData::ReplayState(state));
}
