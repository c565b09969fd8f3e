#include "KxQClient/KxQClientDigitalIOProducer.h"

#include "KxQClient/KxQClientDigitalInputProducer.h"
#include "KxQClient/KxQClientDigitalOutputProducer.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDigitalIOData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientDigitalIOProducer";

int remainingBytes(KxNetPacket *packet)
{
  return int(packet->getDataLength()) - int(packet->getDataReadLength());
}
} // namespace

KxQDigitalIOProducer::KxQDigitalIOProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQDigitalIOProducer::~KxQDigitalIOProducer() = default;

KxQClientDigitalIOProducer::KxQClientDigitalIOProducer(KxClientBase *client)
    : myDigitalIOData(nullptr), myClient(client),
      myInfoFunctor(this, &KxQClientDigitalIOProducer::handleInfoPacket),
      myValuesFunctor(this, &KxQClientDigitalIOProducer::handleValuesPacket),
      myRestartFunctor(this, &KxQClientDigitalIOProducer::handleIORestartPacket)
{
}

KxQClientDigitalIOProducer::~KxQClientDigitalIOProducer() = default;

const char *KxQClientDigitalIOProducer::restartRequestName()
{
  return "IORestart";
}

void KxQClientDigitalIOProducer::startProduction(KxQDigitalIOData *data)
{
  if (!KXQ_ASSERT_TEXT(data != nullptr, "digitalIOData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myDigitalIOData == nullptr),
                         "(myClient != NULL) && (myDigitalIOData == NULL)", UNIT))
      return;
    myDigitalIOData = data;
    myLogPrefix = makeLogPrefix(myClient, data->robotId(), "KxQClientDigitalIOProducer");
    markInitialized();
  }
  requestDataFromServer(true);
}

void KxQClientDigitalIOProducer::requestDataFromServer(bool isAddHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  if (isAddHandlers)
  {
    myClient->addHandler(infoRequestName(), &myInfoFunctor);
    myClient->addHandler(valuesRequestName(), &myValuesFunctor);
    myClient->addHandler(restartRequestName(), &myRestartFunctor);
  }
  myClient->request(restartRequestName(), -1);
  myClient->requestOnce(infoRequestName());
  myClient->requestOnce(valuesRequestName());
  myClient->request(valuesRequestName(), -1);
}

void KxQClientDigitalIOProducer::stopDataFromServer(bool isRemoveHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  myClient->requestStop(infoRequestName());
  myClient->requestStop(valuesRequestName());
  myClient->requestStop(restartRequestName());
  if (isRemoveHandlers)
  {
    myClient->remHandler(infoRequestName(), &myInfoFunctor);
    myClient->remHandler(valuesRequestName(), &myValuesFunctor);
    myClient->remHandler(restartRequestName(), &myRestartFunctor);
  }
}

void KxQClientDigitalIOProducer::handleInfoPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || packet == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(myDigitalIOData != nullptr, "myDigitalIOData != NULL", UNIT))
    return;
  const int count = packet->bufToByte2();
  QStringList names;
  // Each name takes at least its terminating byte.
  if (!packet->isValid() || count > remainingBytes(packet))
  {
    KxLog::log(KxLog::Terse, "%shandleInfoPacket() %d names do not fit the packet, dropped",
               myLogPrefix.toUtf8().constData(), count);
    return;
  }
  KxQPacketText name;
  for (int i = 0; i < count; ++i)
  {
    name.read(packet);
    if (!packet->isValid())
    {
      KxLog::log(KxLog::Terse, "%shandleInfoPacket() list ends after %d of %d names, dropped",
                 myLogPrefix.toUtf8().constData(), i, count);
      return;
    }
    names.append(QString::fromUtf8(name.text()));
  }
  myDigitalIOData->postNameList(names);
}

void KxQClientDigitalIOProducer::handleValuesPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || packet == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(myDigitalIOData != nullptr, "myDigitalIOData != NULL", UNIT))
    return;
  const int count = packet->bufToByte2();
  if (!packet->isValid() || count > remainingBytes(packet))
  {
    KxLog::log(KxLog::Terse, "%shandleValuesPacket() %d states do not fit the packet, dropped",
               myLogPrefix.toUtf8().constData(), count);
    return;
  }
  QList<bool> states;
  for (int i = 0; i < count; ++i)
    states.append(packet->bufToByte() != 0);
  myDigitalIOData->postOnList(states);
  // Behind the posted lists: initialized once they are applied.
  if (!myDigitalIOData->isInitialized())
    myDigitalIOData->postSetInitialized(true);
}

void KxQClientDigitalIOProducer::handleIORestartPacket(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  int kind = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!isInitialized())
      return;
    if (!KXQ_ASSERT_TEXT(myDigitalIOData != nullptr, "myDigitalIOData != NULL", UNIT))
      return;
    kind = packet->bufToByte();
    if (!packet->isValid())
      return;
  }
  if (kind == 2)
    requestDataFromServer(false);
}

KxQDigitalIOData *KxQClientDigitalIOProducer::productionData()
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myDigitalIOData != nullptr),
                       "(myClient != NULL) && (myDigitalIOData != NULL)", UNIT))
    return nullptr;
  return myDigitalIOData;
}

void KxQClientDigitalIOProducer::restartProduction()
{
  KxQDigitalIOData *data = productionData();
  if (data == nullptr)
    return;
  stopDataFromServer(false);
  data->clearItems();
  requestDataFromServer(false);
}

void KxQClientDigitalIOProducer::pauseProduction()
{
  if (productionData() != nullptr)
    stopDataFromServer(false);
}

void KxQClientDigitalIOProducer::resumeProduction()
{
  KxQDigitalIOData *data = productionData();
  if (data == nullptr)
    return;
  data->clearItems();
  requestDataFromServer(false);
}

void KxQClientDigitalIOProducer::stopProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
      return;
  }
  stopDataFromServer(true);
  std::lock_guard<QMutex> locker(producerMutex());
  if (myDigitalIOData != nullptr)
  {
    myDigitalIOData->clearProducer();
    myDigitalIOData = nullptr;
  }
  clearInitialized();
}

// ---------------------------------------------------------------------------

KxQClientDigitalInputProducer::KxQClientDigitalInputProducer(KxClientBase *client)
    : KxQClientDigitalIOProducer(client)
{
}

KxQClientDigitalInputProducer::~KxQClientDigitalInputProducer() = default;

const char *KxQClientDigitalInputProducer::infoRequestName()
{
  return "digitalInputsInfo";
}

const char *KxQClientDigitalInputProducer::valuesRequestName()
{
  return "digitalInputs";
}

KxQClientDigitalOutputProducer::KxQClientDigitalOutputProducer(KxClientBase *client)
    : KxQClientDigitalIOProducer(client)
{
}

KxQClientDigitalOutputProducer::~KxQClientDigitalOutputProducer() = default;

const char *KxQClientDigitalOutputProducer::infoRequestName()
{
  return "digitalOutputsInfo";
}

const char *KxQClientDigitalOutputProducer::valuesRequestName()
{
  return "digitalOutputs";
}
