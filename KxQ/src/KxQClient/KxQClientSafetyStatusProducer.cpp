#include "KxQClient/KxQClientSafetyStatusProducer.h"

#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientSafetyStatusProducer";
typedef KxQSafetyStatusData Safety;
} // namespace

KxQClientSafetyStatusProducer::KxQClientSafetyStatusProducer(KxClientBase *client)
    : myStatusData(nullptr), myRobotId(0), myClient(client)
{
  myFunctors[Safety::ESTOP] = new Handler(this, &KxQClientSafetyStatusProducer::handleEStopPacket);
  myFunctors[Safety::SAFETY_LASER] =
      new Handler(this, &KxQClientSafetyStatusProducer::handleSafetyLaserPacket);
  for (int system = 0; system < Safety::SAFETY_SYSTEM_COUNT; ++system)
  {
    myIsReceived[system] = false;
    myIsHandlerAdded[system] = false;
  }
}

KxQClientSafetyStatusProducer::~KxQClientSafetyStatusProducer()
{
  for (Handler *functor : myFunctors)
    delete functor;
}

const char *KxQClientSafetyStatusProducer::requestNameOfSystem(int system)
{
  switch (system)
  {
  case Safety::ESTOP:
    return "safetyStatusEStop";
  case Safety::SAFETY_LASER:
    return "safetyStatusSafetyLaser";
  default:
    return "";
  }
}

void KxQClientSafetyStatusProducer::startProduction(KxQSafetyStatusData *statusData)
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(statusData != NULL, UNIT) ||
        !KXQ_ASSERT(myStatusData == NULL, UNIT))
      return;
    myStatusData = statusData;
    myRobotId = statusData->robotId();
    markInitialized();
  }
  startAllProduction(false);
}

void KxQClientSafetyStatusProducer::restartProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(myStatusData != NULL, UNIT))
      return;
  }
  startAllProduction(true);
}

void KxQClientSafetyStatusProducer::startAllProduction(bool isRestart)
{
  startSystemProduction(Safety::ESTOP, "safetyStatusEStop", isRestart, true);
  startSystemProduction(Safety::SAFETY_LASER, "safetyStatusSafetyLaser", isRestart, true);
}

void KxQClientSafetyStatusProducer::startSystemProduction(int system, const char *, bool isRestart,
                                                          bool isRequestOnce)
{
  Handler *functor = nullptr;
  const char *requestName = requestNameOfSystem(system);
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT((myClient != NULL) && (myStatusData != NULL), UNIT))
      return;
    if (system < 0 || system >= Safety::SAFETY_SYSTEM_COUNT)
      return;
    functor = myFunctors[system];
  }
  if (isRestart)
    myClient->requestStop(requestName);
  else
  {
    const bool isAdded = myClient->addHandler(requestName, functor);
    std::lock_guard<QMutex> locker(producerMutex());
    myIsHandlerAdded[system] = isAdded;
  }
  if (isRequestOnce)
    myClient->requestOnce(requestName);
  myClient->request(requestName, -1);
}

void KxQClientSafetyStatusProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  // The handlers go with the data: a packet after the stop finds no handler.
  for (int system = 0; system < Safety::SAFETY_SYSTEM_COUNT; ++system)
  {
    bool isAdded = false;
    {
      std::lock_guard<QMutex> locker(producerMutex());
      isAdded = myIsHandlerAdded[system];
      myIsHandlerAdded[system] = false;
    }
    if (isAdded)
      myClient->remHandler(requestNameOfSystem(system), myFunctors[system]);
  }
  std::lock_guard<QMutex> locker(producerMutex());
  if (myStatusData != nullptr)
  {
    myStatusData->clearProducer();
    myStatusData = nullptr;
  }
}

void KxQClientSafetyStatusProducer::checkInitialized()
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT(myStatusData != NULL, UNIT))
    return;
  if (!myStatusData->isInitialized() &&
      (!myIsReceived[Safety::ESTOP] || !myIsReceived[Safety::SAFETY_LASER]))
    return;
  myStatusData->setInitialized(true);
}

template <typename Read, typename Apply>
void KxQClientSafetyStatusProducer::handleSystemPacket(KxNetPacket *packet, int system,
                                                       const char *systemText, Read read,
                                                       Apply apply)
{
  if (!KXQ_ASSERT(packet != NULL, UNIT))
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  // Nothing to fill once the data has gone.
  if (myStatusData == nullptr)
    return;
  for (KxQPacketText *text : {&myModel, &mySerialNumber, &myMacAddress, &myExtraInfo})
    text->clear();
  const int s = packet->bufToUByte2();
  if (!KXQ_ASSERT_TEXT(s == system, systemText, UNIT))
    return;
  const int state = packet->bufToUByte2();
  myModel.read(packet);
  read(packet);
  mySerialNumber.read(packet);
  if (packet->getDataReadLength() < packet->getDataLength())
    myMacAddress.read(packet);
  if (packet->getDataReadLength() < packet->getDataLength())
    myExtraInfo.read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%s KxQClientSafetyStatusProducer: %s report too short, dropped",
               KxQ::robotName(myRobotId), qPrintable(Safety::safetySystemText(system)));
    return;
  }
  // Every report repeats the robot's information: only a change is set.
  if ((!KxUtil::isStrEmpty(myModel.text()) || !KxUtil::isStrEmpty(mySerialNumber.text()) ||
       !KxUtil::isStrEmpty(myMacAddress.text()) || !KxUtil::isStrEmpty(myExtraInfo.text())) &&
      !myStatusData->isRobotInfo(myModel.text(), mySerialNumber.text(), myMacAddress.text(),
                                 myExtraInfo.text()))
    myStatusData->setRobotInfo(
        QString::fromUtf8(myModel.text()), QString::fromUtf8(mySerialNumber.text()),
        QString::fromUtf8(myMacAddress.text()), QString::fromUtf8(myExtraInfo.text()));
  apply(state);
  myIsReceived[system] = true;
  checkInitialized();
}

void KxQClientSafetyStatusProducer::handleEStopPacket(KxNetPacket *packet)
{
  bool isButton = false;
  bool areMotors = false;
  handleSystemPacket(
      packet, Safety::ESTOP, "s == KxQSafetyStatusData::ESTOP",
      [&](KxNetPacket *p)
      {
        isButton = p->bufToUByte() != 0;
        areMotors = p->bufToUByte() != 0;
      },
      [&](int state)
      { myStatusData->setEStopSafetyStatus(Safety::ESTOP, state, isButton, areMotors); });
}

void KxQClientSafetyStatusProducer::handleSafetyLaserPacket(KxNetPacket *packet)
{
  bool flags[4] = {false, false, false, false};
  int numbers[4] = {0, 0, 0, 0};
  bool areMotors = false;
  handleSystemPacket(
      packet, Safety::SAFETY_LASER, "s == KxQSafetyStatusData::SAFETY_LASER",
      [&](KxNetPacket *p)
      {
        // ESTOP button, drive mode, ESTOP laser, steady; zone, speeds, divider.
        for (bool &flag : flags)
          flag = p->bufToUByte() != 0;
        for (int &number : numbers)
          number = p->bufToByte4();
        areMotors = p->bufToUByte() != 0;
      },
      [&](int state)
      {
        myStatusData->setSafetyLaserStatus(Safety::SAFETY_LASER, state, flags[0], flags[1],
                                           flags[2], flags[3], numbers[0], numbers[1], numbers[2],
                                           numbers[3], areMotors);
      });
}
