#include "KxQRobot/KxQRobotData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotProducer.h"

#include "base/KxUtil.h"

#include <QMutexLocker>

#include <cmath>
#include <cstring>

namespace
{
const char *UNIT = "KxQRobot/KxQRobotData";

/// Unordered values (NaN) count as different.
bool robotValueDiffers(double a, double b)
{
  return !(a == b);
}

bool differsBeyondEpsilon(double a, double b)
{
  return !(std::fabs(a - b) <= KxUtil::epsilon());
}
} // namespace

KxQRobotData::KxQRobotData(int robotId, QObject *producer)
    : KxQPoseData(robotId, HEADING_REQUIRED, false, nullptr, "Robot Data", producer),
      myMutex(QMutex::Recursive), myIsUsingDM(false), myIsConnectedToDM(false),
      myWasLastDMMessageForConnection(false), myIsExtendedStatusAvailable(false),
      myVoltageType(VOLTAGE_TYPE_VOLTS), myVoltage(0), myStateOfCharge(0), myVelocity(0),
      myRotationalVelocity(0), myLateralVelocity(0), myRobotWidth(-1), myRobotLengthFront(-1),
      myRobotLengthRear(-1), myHasLateralTrans(false), myLowVoltage(11.5), myShutdownVoltage(11.0),
      myLowStateOfCharge(32.0), myShutdownStateOfCharge(22.0), myHasTemperature(false),
      myTemperature(NO_TEMPERATURE), myDisabledMotorsTemperature(NO_TEMPERATURE),
      myHighTemperature(NO_TEMPERATURE), myWirelessLinkQuality(0), myHasWirelessLink(false),
      myDebugLogState(0), myDebugLogSeconds(-1.0)
{
  setProducer(producer);
  setWaitForInitialized(true);
}

KxQRobotData::~KxQRobotData() = default;

QMutex *KxQRobotData::mutex()
{
  return &myMutex;
}

void KxQRobotData::setPose(double x, double y, double th)
{
  {
    QMutexLocker locker(&myMutex);
    QPointF &position = myPoints[0];
    if (!differsBeyondEpsilon(x, position.x()) && !differsBeyondEpsilon(y, position.y()) &&
        !differsBeyondEpsilon(th, myHeading))
      return;
    position = QPointF(x, y);
    myHeading = th;
  }
  postSubjectChanged();
}

KxQRobotData *KxQRobotData::clone()
{
  KxQRobotData *copy = new KxQRobotData(robotId(), nullptr);
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  copy->setInitialized(true);
  return copy;
}

void KxQRobotData::copyDataTo(KxQDataSubject *target)
{
  KxQRobotData *robotTarget = qobject_cast<KxQRobotData *>(target);
  if (!KXQ_ASSERT(robotTarget != NULL, UNIT))
    return;
  QMutexLocker sourceLocker(&myMutex);
  QMutexLocker targetLocker(robotTarget->mutex());
  robotTarget->setPose(myPoints[0].x(), myPoints[0].y(), myHeading);
  // The texts are copied as the bytes they are, not through a conversion.
  robotTarget->storeAndPost(
      [&]
      {
        robotTarget->myStatus = myStatus;
        robotTarget->myMode = myMode;
        robotTarget->myIsExtendedStatusAvailable = myIsExtendedStatusAvailable;
        robotTarget->myExtendedStatus = myExtendedStatus;
      });
  robotTarget->myVoltageType = myVoltageType;
  robotTarget->myVoltage = myVoltage;
  robotTarget->myStateOfCharge = myStateOfCharge;
  robotTarget->myVelocity = myVelocity;
  robotTarget->myRotationalVelocity = myRotationalVelocity;
  robotTarget->myLateralVelocity = myLateralVelocity;
  if (robotTarget != this)
  {
    robotTarget->myRobotType = myRobotType;
    robotTarget->myRobotSubType = myRobotSubType;
  }
  robotTarget->myRobotWidth = myRobotWidth;
  robotTarget->myRobotLengthFront = myRobotLengthFront;
  robotTarget->myRobotLengthRear = myRobotLengthRear;
  robotTarget->myHasLateralTrans = myHasLateralTrans;
  robotTarget->myLowVoltage = myLowVoltage;
  robotTarget->myShutdownVoltage = myShutdownVoltage;
  robotTarget->myLowStateOfCharge = myLowStateOfCharge;
  robotTarget->myShutdownStateOfCharge = myShutdownStateOfCharge;
  robotTarget->myHasTemperature = myHasTemperature;
  robotTarget->myTemperature = myTemperature;
  robotTarget->myHighTemperature = myHighTemperature;
  robotTarget->myDisabledMotorsTemperature = myDisabledMotorsTemperature;
}

QString KxQRobotData::identifierDisplayText()
{
  QMutexLocker locker(&myMutex);
  return myIdentifierDisplayText;
}

QString KxQRobotData::status()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myStatus);
}

QString KxQRobotData::mode()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myMode);
}

bool KxQRobotData::isExtendedStatusAvailable()
{
  QMutexLocker locker(&myMutex);
  return myIsExtendedStatusAvailable;
}

QString KxQRobotData::extendedStatus()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myExtendedStatus);
}

void KxQRobotData::getPosition(int *x, int *y, double *th)
{
  QMutexLocker locker(&myMutex);
  if (x != nullptr)
    *x = int(myPoints[0].x());
  if (y != nullptr)
    *y = int(myPoints[0].y());
  if (th != nullptr)
    *th = myHeading;
}

KxQRobotData::VoltageType KxQRobotData::voltageType()
{
  QMutexLocker locker(&myMutex);
  return myVoltageType;
}

double KxQRobotData::voltage()
{
  QMutexLocker locker(&myMutex);
  return myVoltage;
}

double KxQRobotData::stateOfCharge()
{
  QMutexLocker locker(&myMutex);
  return myStateOfCharge;
}

int KxQRobotData::velocity()
{
  QMutexLocker locker(&myMutex);
  return myVelocity;
}

int KxQRobotData::rotationalVelocity()
{
  QMutexLocker locker(&myMutex);
  return myRotationalVelocity;
}

int KxQRobotData::lateralVelocity()
{
  QMutexLocker locker(&myMutex);
  return myLateralVelocity;
}

bool KxQRobotData::hasTemperature()
{
  QMutexLocker locker(&myMutex);
  return myHasTemperature;
}

int KxQRobotData::temperature()
{
  QMutexLocker locker(&myMutex);
  return myHasTemperature ? myTemperature : NO_TEMPERATURE;
}

QString KxQRobotData::robotType()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myRobotType);
}

QString KxQRobotData::robotSubType()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myRobotSubType);
}

int KxQRobotData::robotWidth()
{
  QMutexLocker locker(&myMutex);
  return myRobotWidth;
}

int KxQRobotData::robotLength()
{
  QMutexLocker locker(&myMutex);
  if (myRobotLengthFront < 0 || myRobotLengthRear < 0)
    return -1;
  return myRobotLengthFront + myRobotLengthRear;
}

int KxQRobotData::robotLengthFront()
{
  QMutexLocker locker(&myMutex);
  return myRobotLengthFront;
}

int KxQRobotData::robotLengthRear()
{
  QMutexLocker locker(&myMutex);
  return myRobotLengthRear;
}

bool KxQRobotData::hasLateralTrans()
{
  QMutexLocker locker(&myMutex);
  return myHasLateralTrans;
}

double KxQRobotData::lowVoltage()
{
  QMutexLocker locker(&myMutex);
  return myLowVoltage;
}

double KxQRobotData::shutdownVoltage()
{
  QMutexLocker locker(&myMutex);
  return myShutdownVoltage;
}

double KxQRobotData::lowStateOfCharge()
{
  QMutexLocker locker(&myMutex);
  return myLowStateOfCharge;
}

double KxQRobotData::shutdownStateOfCharge()
{
  QMutexLocker locker(&myMutex);
  return myShutdownStateOfCharge;
}

int KxQRobotData::highTemperature()
{
  QMutexLocker locker(&myMutex);
  return myHasTemperature ? myHighTemperature : NO_TEMPERATURE;
}

int KxQRobotData::disabledMotorsTemperature()
{
  QMutexLocker locker(&myMutex);
  return myHasTemperature ? myDisabledMotorsTemperature : NO_TEMPERATURE;
}

QString KxQRobotData::wirelessIpAddressText()
{
  QMutexLocker locker(&myMutex);
  return myWirelessIpAddressText;
}

int KxQRobotData::wirelessLinkQuality()
{
  QMutexLocker locker(&myMutex);
  return myWirelessLinkQuality;
}

bool KxQRobotData::hasWirelessLink()
{
  QMutexLocker locker(&myMutex);
  return myHasWirelessLink;
}

bool KxQRobotData::isDebugLogInfoAvailable()
{
  KxQRobotProducer *robotProducer = qobject_cast<KxQRobotProducer *>(producer());
  return robotProducer != nullptr && robotProducer->hasDebugLogInfo();
}

int KxQRobotData::debugLogState()
{
  QMutexLocker locker(&myMutex);
  return myDebugLogState;
}

double KxQRobotData::debugLogSeconds()
{
  QMutexLocker locker(&myMutex);
  return myDebugLogSeconds;
}

QString KxQRobotData::debugLogFinalName()
{
  QMutexLocker locker(&myMutex);
  return myDebugLogFinalName;
}

bool KxQRobotData::isUsingDM()
{
  QMutexLocker locker(&myMutex);
  return myIsUsingDM;
}

bool KxQRobotData::isConnectedToDM()
{
  QMutexLocker locker(&myMutex);
  return myIsConnectedToDM;
}

QString KxQRobotData::dmAddress()
{
  QMutexLocker locker(&myMutex);
  return myDMAddress;
}

bool KxQRobotData::wasLastDMMessageForConnection()
{
  QMutexLocker locker(&myMutex);
  return myWasLastDMMessageForConnection;
}

QString KxQRobotData::lastDMMessage()
{
  QMutexLocker locker(&myMutex);
  return myLastDMMessage;
}

void KxQRobotData::postDMConnectionInfoChanged()
{
  postEvent(new KxQEmitSignalEvent(SIGNAL_DM_CONNECTION_INFO_CHANGED));
}

void KxQRobotData::postWirelessInfoChanged()
{
  postEvent(new KxQEmitSignalEvent(SIGNAL_WIRELESS_INFO_CHANGED));
}

void KxQRobotData::postDebugLogInfoChanged()
{
  postEvent(new KxQEmitSignalEvent(SIGNAL_DEBUG_LOG_INFO_CHANGED));
}

void KxQRobotData::setIdentifierDisplayText(const QString &text)
{
  {
    QMutexLocker locker(&myMutex);
    if (text == myIdentifierDisplayText)
      return;
    myIdentifierDisplayText = text;
  }
  postSubjectChanged();
}

void KxQRobotData::setDMConnectionInfo(bool isUsingDM, bool isConnectedToDM, const QString &address,
                                       bool wasLastMessageForConnection, const QString &lastMessage)
{
  {
    QMutexLocker locker(&myMutex);
    if (isUsingDM == myIsUsingDM && isConnectedToDM == myIsConnectedToDM &&
        address == myDMAddress && wasLastMessageForConnection == myWasLastDMMessageForConnection &&
        lastMessage == myLastDMMessage)
      return;
    myIsUsingDM = isUsingDM;
    myIsConnectedToDM = isConnectedToDM;
    myDMAddress = address;
    myWasLastDMMessageForConnection = wasLastMessageForConnection;
    myLastDMMessage = lastMessage;
  }
  postDMConnectionInfoChanged();
  postSubjectChanged();
}

void KxQRobotData::setWirelessInfo(const QString &ipAddress, bool hasLink, int linkQuality)
{
  {
    QMutexLocker locker(&myMutex);
    if (ipAddress == myWirelessIpAddressText && hasLink == myHasWirelessLink &&
        linkQuality == myWirelessLinkQuality)
      return;
    myWirelessIpAddressText = ipAddress;
    myHasWirelessLink = hasLink;
    myWirelessLinkQuality = linkQuality;
  }
  postWirelessInfoChanged();
  postSubjectChanged();
}

void KxQRobotData::setDebugLogInfo(int state, double seconds, const QString &finalName)
{
  {
    QMutexLocker locker(&myMutex);
    if (state == myDebugLogState && !robotValueDiffers(seconds, myDebugLogSeconds) &&
        finalName == myDebugLogFinalName)
      return;
    myDebugLogState = state;
    myDebugLogSeconds = seconds;
    myDebugLogFinalName = finalName;
  }
  postDebugLogInfoChanged();
  postSubjectChanged();
}

template <typename F>
void KxQRobotData::storeAndPost(F store)
{
  {
    QMutexLocker locker(&myMutex);
    store();
  }
  postSubjectChanged();
}

void KxQRobotData::setStatus(const QString &status)
{
  // Kept in the form the getters read back (Latin-1), so a text survives the
  // round trip.
  storeAndPost([&] { myStatus = status.toLatin1(); });
}

void KxQRobotData::setMode(const char *mode)
{
  storeAndPost([&] { myMode = QByteArray(mode != nullptr ? mode : ""); });
}

void KxQRobotData::setExtendedStatus(bool isAvailable, const char *extendedStatus)
{
  storeAndPost(
      [&]
      {
        myIsExtendedStatusAvailable = isAvailable;
        myExtendedStatus = QByteArray(extendedStatus != nullptr ? extendedStatus : "");
      });
}

void KxQRobotData::setVoltage(double voltage)
{
  storeAndPost([&] { myVoltage = voltage; });
}

void KxQRobotData::setStateOfCharge(double stateOfCharge)
{
  storeAndPost([&] { myStateOfCharge = stateOfCharge; });
}

void KxQRobotData::setVelocity(int velocity)
{
  storeAndPost([&] { myVelocity = velocity; });
}

void KxQRobotData::setRotationalVelocity(int velocity)
{
  storeAndPost([&] { myRotationalVelocity = velocity; });
}

void KxQRobotData::setLateralVelocity(int velocity)
{
  storeAndPost([&] { myLateralVelocity = velocity; });
}

void KxQRobotData::setUpdateStrings(const char *status, const char *mode, bool isExtendedAvailable,
                                    const char *extendedStatus)
{
  storeAndPost(
      [&]
      {
        myStatus = QByteArray(status != nullptr ? status : "");
        myMode = QByteArray(mode != nullptr ? mode : "");
        myIsExtendedStatusAvailable = isExtendedAvailable;
        myExtendedStatus = QByteArray(extendedStatus != nullptr ? extendedStatus : "");
      });
}

bool KxQRobotData::storeText(QByteArray *stored, const char *text)
{
  if (text == nullptr)
  {
    if (stored->isEmpty())
      return false;
    stored->clear();
    return true;
  }
  const size_t length = std::strlen(text);
  if (size_t(stored->size()) == length && std::memcmp(stored->constData(), text, length) == 0)
    return false;
  *stored = QByteArray(text, int(length));
  return true;
}

bool KxQRobotData::storeNumbersLocked(int x, int y, double th, double voltage, double stateOfCharge,
                                      int velocity, int rotationalVelocity, int lateralVelocity,
                                      int temperature)
{
  bool isChanged = false;
  const double newX = x;
  const double newY = y;
  QPointF &position = myPoints[0];
  if (robotValueDiffers(newX, position.x()) || robotValueDiffers(newY, position.y()))
  {
    position = QPointF(newX, newY);
    isChanged = true;
  }
  if (robotValueDiffers(th, myHeading))
  {
    myHeading = th;
    isChanged = true;
  }
  if (robotValueDiffers(voltage, myVoltage))
  {
    myVoltage = voltage;
    isChanged = true;
  }
  if (robotValueDiffers(stateOfCharge, myStateOfCharge))
  {
    myStateOfCharge = stateOfCharge;
    isChanged = true;
  }
  for (auto pair : {std::make_pair(&myVelocity, velocity),
                    std::make_pair(&myRotationalVelocity, rotationalVelocity),
                    std::make_pair(&myLateralVelocity, lateralVelocity),
                    std::make_pair(&myTemperature, temperature)})
  {
    if (*pair.first != pair.second)
    {
      *pair.first = pair.second;
      isChanged = true;
    }
  }
  return isChanged;
}

void KxQRobotData::setUpdateNumbers(int x, int y, double th, double voltage, double stateOfCharge,
                                    int velocity, int rotationalVelocity, int lateralVelocity,
                                    int temperature)
{
  bool isChanged = false;
  {
    QMutexLocker locker(&myMutex);
    isChanged = storeNumbersLocked(x, y, th, voltage, stateOfCharge, velocity, rotationalVelocity,
                                   lateralVelocity, temperature);
  }
  if (isChanged)
    postSubjectChanged();
}

void KxQRobotData::setUpdate(const char *status, const char *mode, int x, int y, double th,
                             double voltage, double stateOfCharge, int velocity,
                             int rotationalVelocity, int lateralVelocity, int temperature)
{
  bool isChanged = false;
  {
    QMutexLocker locker(&myMutex);
    isChanged = storeNumbersLocked(x, y, th, voltage, stateOfCharge, velocity, rotationalVelocity,
                                   lateralVelocity, temperature);
    const bool isStatusChanged = storeText(&myStatus, status);
    const bool isModeChanged = storeText(&myMode, mode);
    isChanged = isChanged || isStatusChanged || isModeChanged;
  }
  if (isChanged)
    postSubjectChanged();
}

void KxQRobotData::setPhysicalInfo(const char *robotType, const char *robotSubType, int width,
                                   int lengthFront, int lengthRear, bool hasLateralTrans)
{
  storeAndPost(
      [&]
      {
        myRobotType = QByteArray(robotType != nullptr ? robotType : "");
        myRobotSubType = QByteArray(robotSubType != nullptr ? robotSubType : "");
        myRobotWidth = width;
        myRobotLengthFront = lengthFront;
        myRobotLengthRear = lengthRear;
        myHasLateralTrans = hasLateralTrans;
      });
}

void KxQRobotData::setVoltageThresholds(double lowVoltage, double shutdownVoltage)
{
  if (!KXQ_ASSERT((lowVoltage >= 0) && (shutdownVoltage >= 0), UNIT))
    return;
  storeAndPost(
      [&]
      {
        myLowVoltage = lowVoltage;
        myShutdownVoltage = shutdownVoltage;
      });
}

void KxQRobotData::setStateOfChargeThresholds(double lowStateOfCharge, double shutdownStateOfCharge)
{
  if (!KXQ_ASSERT((lowStateOfCharge >= 0) && (shutdownStateOfCharge >= 0), UNIT))
    return;
  storeAndPost(
      [&]
      {
        myLowStateOfCharge = lowStateOfCharge;
        myShutdownStateOfCharge = shutdownStateOfCharge;
      });
}

void KxQRobotData::setHasTemperature(bool hasTemperature)
{
  storeAndPost([&] { myHasTemperature = hasTemperature; });
}

void KxQRobotData::setTemperatureThresholds(int highTemperature, int disabledMotorsTemperature)
{
  storeAndPost(
      [&]
      {
        myHighTemperature = highTemperature;
        myDisabledMotorsTemperature = disabledMotorsTemperature;
      });
}

void KxQRobotData::setVoltageType(KxQRobotData::VoltageType type)
{
  storeAndPost([&] { myVoltageType = type; });
}

void KxQRobotData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    switch (static_cast<KxQEmitSignalEvent *>(event)->mySignalCode)
    {
    case SIGNAL_DM_CONNECTION_INFO_CHANGED:
      emit dmConnectionInfoChanged();
      return;
    case SIGNAL_WIRELESS_INFO_CHANGED:
      emit wirelessInfoChanged();
      return;
    case SIGNAL_DEBUG_LOG_INFO_CHANGED:
      emit debugLogInfoChanged();
      return;
    default:
      break;
    }
  }
  KxQPoseData::customEvent(event);
}
