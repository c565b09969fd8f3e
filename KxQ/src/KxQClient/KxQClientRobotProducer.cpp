#include "KxQClient/KxQClientRobotProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotProducer";
const char *ROBOT_DATA_TYPE = "robotData";
const char *UPDATE = "update";

const char *const REQUEST_NAMES[KxQClientRobotProducer::KIND_COUNT] = {
    "updateNumbers",  "updateStrings", "getIdentifier",   "getDominorManagerConnectionInfo",
    "physicalInfo",   "batteryInfo",   "temperatureInfo", "vyqWirelessInfo",
    "getDebugLogInfo"};

// The optional kinds in the order in which their handlers are added.
const int OPTIONAL_ORDER[] = {
    KxQClientRobotProducer::IDENTIFIER,       KxQClientRobotProducer::DM_CONNECTION_INFO,
    KxQClientRobotProducer::PHYSICAL_INFO,    KxQClientRobotProducer::BATTERY_INFO,
    KxQClientRobotProducer::TEMPERATURE_INFO, KxQClientRobotProducer::DEBUG_LOG_INFO,
    KxQClientRobotProducer::WIRELESS_INFO};

std::unique_lock<QMutex> lockOf(KxQDataProducer *producer)
{
  return std::unique_lock<QMutex>(producer->producerMutex());
}
} // namespace

KxQClientRobotProducer::KxQClientRobotProducer(KxClientBase *client)
    : myIsPaused(false), myClient(client), myUpdateFunctor(nullptr)
{
  KXQ_ASSERT(client != NULL, UNIT);
  for (int i = 0; i < KIND_COUNT; ++i)
  {
    myFunctors[i] = nullptr;
    myIsOffered[i] = i <= UPDATE_STRINGS;
    myIsReceived[i] = false;
  }
}

KxQClientRobotProducer::~KxQClientRobotProducer()
{
  KXQ_ASSERT(myClient != NULL, UNIT);
  delete myUpdateFunctor;
  for (Handler *functor : myFunctors)
    delete functor;
}

const char *KxQClientRobotProducer::requestName(int kind)
{
  return kind >= 0 && kind < KIND_COUNT ? REQUEST_NAMES[kind] : "";
}

KxQClientRobotProducer::Handler::Method KxQClientRobotProducer::handlerOf(int kind)
{
  switch (kind)
  {
  case UPDATE_NUMBERS:
    return &KxQClientRobotProducer::handleUpdateNumbersPacket;
  case UPDATE_STRINGS:
    return &KxQClientRobotProducer::handleUpdateStringsPacket;
  case IDENTIFIER:
    return &KxQClientRobotProducer::handleRobotIdentifierPacket;
  case DM_CONNECTION_INFO:
    return &KxQClientRobotProducer::handleDMConnectionInfoPacket;
  case PHYSICAL_INFO:
    return &KxQClientRobotProducer::handlePhysicalInfoPacket;
  case BATTERY_INFO:
    return &KxQClientRobotProducer::handleBatteryInfoPacket;
  case TEMPERATURE_INFO:
    return &KxQClientRobotProducer::handleTemperatureInfoPacket;
  case WIRELESS_INFO:
    return &KxQClientRobotProducer::handleWirelessInfoPacket;
  default:
    return &KxQClientRobotProducer::handleDebugLogInfoPacket;
  }
}

bool KxQClientRobotProducer::classFlag()
{
  return true;
}

bool KxQClientRobotProducer::isSplitUpdate()
{
  auto locker = lockOf(this);
  return myFunctors[UPDATE_NUMBERS] != nullptr;
}

int KxQClientRobotProducer::currentInterval(bool isScaled)
{
  return isScaled
             ? KxQClientRobotToolkit::getRequestInterval(ROBOT_DATA_TYPE, myRobotData->robotId())
             : KxQClientRobotToolkit::getRequestInterval(ROBOT_DATA_TYPE);
}

void KxQClientRobotProducer::startProduction(KxQRobotData *robotData)
{
  auto locker = lockOf(this);
  if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(robotData != NULL, UNIT) ||
      !KXQ_ASSERT(myRobotData == NULL, UNIT))
    return;
  myRobotData = robotData;
  myLogPrefix = makeLogPrefix(myClient, robotData->robotId(), "KxQClientRobotProducer");
  const int interval = currentInterval(true);
  markInitialized();
  locker.unlock();

  bool isOffered[KIND_COUNT] = {};
  for (int kind : OPTIONAL_ORDER)
  {
    if (!myClient->dataExists(REQUEST_NAMES[kind]))
      continue;
    if (myFunctors[kind] == nullptr)
      myFunctors[kind] = new Handler(this, handlerOf(kind));
    myClient->addHandler(REQUEST_NAMES[kind], myFunctors[kind]);
    isOffered[kind] = true;
  }
  locker.lock();
  for (int kind = IDENTIFIER; kind < KIND_COUNT; ++kind)
    myIsOffered[kind] = isOffered[kind];
  locker.unlock();

  if (myClient->dataExists(REQUEST_NAMES[UPDATE_NUMBERS]) &&
      myClient->dataExists(REQUEST_NAMES[UPDATE_STRINGS]))
  {
    for (int kind : {UPDATE_NUMBERS, UPDATE_STRINGS})
    {
      if (myFunctors[kind] == nullptr)
        myFunctors[kind] = new Handler(this, handlerOf(kind));
      myClient->addHandler(REQUEST_NAMES[kind], myFunctors[kind]);
    }
  }
  else
  {
    if (myUpdateFunctor == nullptr)
      myUpdateFunctor = new Handler(this, &KxQClientRobotProducer::handleUpdatePacket);
    myClient->addHandler(UPDATE, myUpdateFunctor);
  }
  requestOptionalData(false);
  if (isRequestInterval(interval))
    requestUpdate(interval, currentInterval(false), false);
  else
  {
    // Nothing asks for the update: the robot counts as initialized, unless
    // its debug-log information is still to come.
    locker.lock();
    myRobotData->setInitialized(!myIsOffered[DEBUG_LOG_INFO]);
  }
}

void KxQClientRobotProducer::requestUpdate(int interval, int unscaledInterval, bool isStopFirst)
{
  if (myFunctors[UPDATE_NUMBERS] != nullptr)
  {
    if (isStopFirst)
      myClient->requestStop(REQUEST_NAMES[UPDATE_NUMBERS]);
    myClient->request(REQUEST_NAMES[UPDATE_NUMBERS], unscaledInterval);
    if (isStopFirst)
      myClient->requestStop(REQUEST_NAMES[UPDATE_STRINGS]);
    myClient->requestOnce(REQUEST_NAMES[UPDATE_STRINGS]);
    myClient->request(REQUEST_NAMES[UPDATE_STRINGS], -1);
  }
  else
  {
    if (isStopFirst)
      myClient->requestStop(UPDATE);
    myClient->request(UPDATE, interval);
  }
}

void KxQClientRobotProducer::requestOptionalData(bool isStopFirst)
{
  for (int kind = IDENTIFIER; kind < KIND_COUNT; ++kind)
  {
    const char *name = REQUEST_NAMES[kind];
    const bool exists = myClient->dataExists(name);
    {
      auto locker = lockOf(this);
      myIsOffered[kind] = exists;
    }
    if (!exists)
      continue;
    if (isStopFirst)
      myClient->requestStop(name);
    const bool isPeriodic = kind == WIRELESS_INFO || kind == DEBUG_LOG_INFO;
    myClient->request(name, isPeriodic ? INFO_INTERVAL : -1);
    myClient->requestOnce(name);
  }
}

bool KxQClientRobotProducer::hasDebugLogInfo()
{
  return myClient != nullptr && myClient->dataExists(REQUEST_NAMES[DEBUG_LOG_INFO]);
}

void KxQClientRobotProducer::restartProduction()
{
  auto locker = lockOf(this);
  if (!KXQ_ASSERT((myClient != NULL) && (myRobotData != NULL), UNIT))
    return;
  const int interval = currentInterval(true);
  locker.unlock();
  requestOptionalData(true);
  // Only an interval that asks for data is requested again; the Part's
  // "whatever the value" would ask the server for a period of 0.
  if (isRequestInterval(interval))
    requestUpdate(interval, currentInterval(false), true);
  else if (myFunctors[UPDATE_NUMBERS] != nullptr)
  {
    myClient->requestStop(REQUEST_NAMES[UPDATE_NUMBERS]);
    myClient->requestStop(REQUEST_NAMES[UPDATE_STRINGS]);
  }
  else
    myClient->requestStop(UPDATE);
}

void KxQClientRobotProducer::pauseProduction()
{
  auto locker = lockOf(this);
  if (myIsPaused)
    return;
  myIsPaused = true;
  if (!KXQ_ASSERT(myClient != NULL, UNIT))
    return;
  locker.unlock();
  if (myFunctors[UPDATE_NUMBERS] != nullptr)
  {
    myClient->requestStop(REQUEST_NAMES[UPDATE_NUMBERS]);
    myClient->requestStop(REQUEST_NAMES[UPDATE_STRINGS]);
  }
  else
    myClient->requestStop(UPDATE);
}

void KxQClientRobotProducer::resumeProduction()
{
  auto locker = lockOf(this);
  if (!myIsPaused)
    return;
  myIsPaused = false;
  if (!KXQ_ASSERT((myClient != NULL) && (myRobotData != NULL), UNIT))
    return;
  const int interval = currentInterval(true);
  locker.unlock();
  requestOptionalData(false);
  if (isRequestInterval(interval))
    requestUpdate(interval, currentInterval(false), false);
}

void KxQClientRobotProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  if (myUpdateFunctor != nullptr)
    myClient->remHandler(UPDATE, myUpdateFunctor);
  for (int kind = 0; kind < KIND_COUNT; ++kind)
  {
    if (myFunctors[kind] != nullptr)
      myClient->remHandler(REQUEST_NAMES[kind], myFunctors[kind]);
  }
  auto locker = lockOf(this);
  if (myRobotData != nullptr)
  {
    myRobotData->clearProducer();
    myRobotData = nullptr;
  }
}

bool KxQClientRobotProducer::isPaused()
{
  auto locker = lockOf(this);
  return myIsPaused;
}

void KxQClientRobotProducer::markReceived(int kind)
{
  if (kind < 0 || kind >= KIND_COUNT)
    return;
  auto locker = lockOf(this);
  myIsReceived[kind] = true;
  checkInitialized();
}

bool KxQClientRobotProducer::isReceived(int kind)
{
  auto locker = lockOf(this);
  return kind >= 0 && kind < KIND_COUNT && myIsReceived[kind];
}

void KxQClientRobotProducer::checkInitialized()
{
  auto locker = lockOf(this);
  if (!KXQ_ASSERT(myRobotData != NULL, UNIT))
    return;
  if (myRobotData->isInitialized())
  {
    myRobotData->setInitialized(true);
    return;
  }
  bool isComplete = true;
  for (int kind = 0; kind < KIND_COUNT; ++kind)
  {
    if (myIsOffered[kind] && !myIsReceived[kind])
      isComplete = false;
  }
  myRobotData->setInitialized(isComplete);
}

bool KxQClientRobotProducer::isReady(KxNetPacket *packet, const char *notReadyText)
{
  if (!isInitialized())
  {
    KxLog::log(KxLog::Terse, "%s", notReadyText);
    return false;
  }
  return KXQ_ASSERT((myRobotData != NULL) && (packet != NULL), UNIT);
}

void KxQClientRobotProducer::readNumbers(KxNetPacket *packet, int *x, int *y, double *th,
                                         double *voltage, double *stateOfCharge, int *velocity,
                                         int *rotationalVelocity, int *lateralVelocity,
                                         int *temperature)
{
  const double battery = packet->bufToByte2() / 10.0;
  const bool isStateOfCharge =
      myRobotData->voltageType() == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE;
  *voltage = isStateOfCharge ? 0 : battery;
  *stateOfCharge = isStateOfCharge ? battery : 0;
  *x = packet->bufToByte4();
  *y = packet->bufToByte4();
  *th = packet->bufToByte2();
  *velocity = packet->bufToByte2();
  *rotationalVelocity = packet->bufToByte2();
  *lateralVelocity = packet->bufToByte2();
  *temperature = myRobotData->hasTemperature() ? packet->bufToByte() : KxQRobotData::NO_TEMPERATURE;
}

void KxQClientRobotProducer::handleUpdatePacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet, "KxQClientRobotProducer: handleUpdatePacket called before initialized"))
    return;
  myStatusBuffer.read(packet);
  myModeBuffer.read(packet);
  int x, y, velocity, rotationalVelocity, lateralVelocity, temperature;
  double th, voltage, stateOfCharge;
  readNumbers(packet, &x, &y, &th, &voltage, &stateOfCharge, &velocity, &rotationalVelocity,
              &lateralVelocity, &temperature);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%shandleUpdatePacket() short packet dropped",
               myLogPrefix.toUtf8().constData());
    return;
  }
  myRobotData->setUpdate(myStatusBuffer.text(), myModeBuffer.text(), x, y, th, voltage,
                         stateOfCharge, velocity, rotationalVelocity, lateralVelocity, temperature);
  markReceived(UPDATE_NUMBERS);
  markReceived(UPDATE_STRINGS);
}

void KxQClientRobotProducer::handleUpdateNumbersPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet, "KxQClientRobotProducer: handleUpdatePacket called before initialized"))
    return;
  int x, y, velocity, rotationalVelocity, lateralVelocity, temperature;
  double th, voltage, stateOfCharge;
  readNumbers(packet, &x, &y, &th, &voltage, &stateOfCharge, &velocity, &rotationalVelocity,
              &lateralVelocity, &temperature);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%shandleUpdateNumbersPacket() short packet dropped",
               myLogPrefix.toUtf8().constData());
    return;
  }
  myRobotData->setUpdateNumbers(x, y, th, voltage, stateOfCharge, velocity, rotationalVelocity,
                                lateralVelocity, temperature);
  markReceived(UPDATE_NUMBERS);
}

void KxQClientRobotProducer::handleUpdateStringsPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer: handleUpdateStringsPacket called before initialized"))
    return;
  myStatusBuffer.read(packet);
  myModeBuffer.read(packet);
  myExtendedStatusBuffer.clear();
  const bool isExtended = packet->getDataReadLength() < packet->getDataLength();
  if (isExtended)
    myExtendedStatusBuffer.read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%shandleUpdateStringsPacket() short packet dropped",
               myLogPrefix.toUtf8().constData());
    return;
  }
  myRobotData->setUpdateStrings(myStatusBuffer.text(), myModeBuffer.text(), isExtended,
                                myExtendedStatusBuffer.text());
  markReceived(UPDATE_STRINGS);
}

void KxQClientRobotProducer::handleRobotIdentifierPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer::handleRobotIdentifierPacket called before initialized"))
    return;
  const QString identifier = QString::fromUtf8(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  KxLog::log(KxLog::Normal,
             "KxQClientRobotProducer::handleRobotIdentifierPacket set identifier display text: %s",
             myTextBuffer.text());
  myRobotData->setIdentifierDisplayText(identifier);
  markReceived(IDENTIFIER);
}

void KxQClientRobotProducer::handleDMConnectionInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer::handleDMConnectionInfoPacket called before initialized"))
    return;
  const bool isUsingDM = packet->bufToUByte() == 1;
  const bool isConnectedToDM = packet->bufToUByte() == 1;
  const QString address = QString::fromUtf8(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  const bool wasLastForConnection = packet->bufToUByte() == 1;
  const QString lastMessage = QString::fromUtf8(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setDMConnectionInfo(isUsingDM, isConnectedToDM, address, wasLastForConnection,
                                   lastMessage);
  markReceived(DM_CONNECTION_INFO);
}

void KxQClientRobotProducer::handlePhysicalInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer: handlePhysicalInfoPacket called before initialized"))
    return;
  const QByteArray type(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  const QByteArray subType(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  const int width = packet->bufToByte2();
  const int lengthFront = packet->bufToByte2();
  const int lengthRear = packet->bufToByte2();
  const bool hasLateralTrans = packet->bufToByte() == 1;
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setPhysicalInfo(type.constData(), subType.constData(), width, lengthFront,
                               lengthRear, hasLateralTrans);
  markReceived(PHYSICAL_INFO);
}

void KxQClientRobotProducer::handleBatteryInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet, "KxQClientRobotProducer: handleBatteryInfoPacket called before initialized"))
    return;
  const double low = packet->bufToDouble();
  const double shutdown = packet->bufToDouble();
  const bool hasFlag = packet->getDataReadLength() < packet->getDataLength();
  const int flag = hasFlag ? packet->bufToUByte() : 0;
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setVoltageType(flag == 1 ? KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE
                                        : KxQRobotData::VOLTAGE_TYPE_VOLTS);
  myRobotData->setVoltageThresholds(low, shutdown);
  // A robot that reports its charge gives the thresholds of its charge.
  if (flag == 1)
    myRobotData->setStateOfChargeThresholds(low, shutdown);
  markReceived(BATTERY_INFO);
}

void KxQClientRobotProducer::handleTemperatureInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer: handleTemperatureInfoPacket called before initialized"))
    return;
  const int high = packet->bufToByte();
  const int disabledMotors = packet->bufToByte();
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setHasTemperature(true);
  myRobotData->setTemperatureThresholds(high, disabledMotors);
  markReceived(TEMPERATURE_INFO);
}

void KxQClientRobotProducer::handleWirelessInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer: handleWirelessInfoPacket called before initialized"))
    return;
  const QString address = QString::fromUtf8(myTextBuffer.read(packet));
  const int link = packet->bufToByte4();
  const int quality = packet->bufToByte4();
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setWirelessInfo(address, link != -1, quality);
  markReceived(WIRELESS_INFO);
}

void KxQClientRobotProducer::handleDebugLogInfoPacket(KxNetPacket *packet)
{
  auto locker = lockOf(this);
  if (!isReady(packet,
               "KxQClientRobotProducer: handleDebugLogInfoPacket called before initialized"))
    return;
  const int state = packet->bufToByte();
  const double seconds = packet->bufToDouble();
  const QString finalName = QString::fromUtf8(myTextBuffer.read(packet));
  if (!KXQ_ASSERT(packet->isValid(), UNIT))
    return;
  myRobotData->setDebugLogInfo(state, seconds, finalName);
  markReceived(DEBUG_LOG_INFO);
}
