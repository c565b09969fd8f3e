#include "KxQRobot/KxQSafetyStatusData.h"

#include "KxQCore/KxQGlobal.h"

#include <QMutex>
#include <QtDebug>

#include <cstring>
#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQSafetyStatusData";

int robotTypeOfModel(const QString &model)
{
  if (model.compare(QLatin1String("HX"), Qt::CaseInsensitive) == 0)
    return 2;
  if (model.compare(QLatin1String("VANTOR"), Qt::CaseInsensitive) == 0)
    return 1;
  return 0;
}

const char *onOff(bool value)
{
  return value ? "true" : "false";
}

/// Compares without making a string where the text is plain ASCII.
bool isSameText(const QString &value, const char *utf8)
{
  const char *text = utf8 != nullptr ? utf8 : "";
  const int length = int(std::strlen(text));
  for (int i = 0; i < length; ++i)
  {
    if (static_cast<unsigned char>(text[i]) >= 0x80)
      return value == QString::fromUtf8(text, length);
  }
  return value == QLatin1String(text, length);
}
} // namespace

KxQSafetyStatusData::KxQSafetyStatusData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, nullptr, nullptr), myRobotId(robotId), myRobotType(0),
      myIsEStopButtonPressed(false), myAreMotorsEnabled(true), myIsDriveMode(false),
      myIsEStopLaser(false), myIsSteady(false), mySpeedZone(0), myCurrentSpeed(0),
      myMaximumSpeed(0), myZoneDivider(-1)
{
  mySafetyState[ESTOP] = SAFETY_UNKNOWN;
  mySafetyState[SAFETY_LASER] = SAFETY_UNKNOWN;
  for (bool &isTriggered : myIsZoneTriggered)
    isTriggered = false;
  if (producer != nullptr)
    setProducer(producer);
}

KxQSafetyStatusData::~KxQSafetyStatusData() = default;

int KxQSafetyStatusData::robotId() const
{
  return myRobotId;
}

QString KxQSafetyStatusData::safetySystemText(int system)
{
  switch (system)
  {
  case ESTOP:
    return QStringLiteral("ESTOP");
  case SAFETY_LASER:
    return QStringLiteral("SAFETY_LASER");
  default:
    return QStringLiteral("Unknown");
  }
}

QString KxQSafetyStatusData::safetyStateText(int state)
{
  switch (state)
  {
  case SAFETY_UNKNOWN:
    return QStringLiteral("SAFETY_UNKNOWN");
  case SAFETY_FAILED:
    return QStringLiteral("SAFETY_FAILED");
  case SAFETY_WARNING:
    return QStringLiteral("SAFETY_WARNING");
  case SAFETY_TEST:
    return QStringLiteral("SAFETY_TEST");
  case SAFETY_COMMISSIONED:
    return QStringLiteral("SAFETY_COMMISSIONED");
  case SAFETY_DISABLED:
    return QStringLiteral("SAFETY_DISABLED");
  default:
    return QStringLiteral("Unknown");
  }
}

int KxQSafetyStatusData::safetyState(int system)
{
  // The Part reads the array with any index; an unknown system has no state.
  if (!KXQ_ASSERT((system >= 0) && (system < SAFETY_SYSTEM_COUNT), UNIT))
    return SAFETY_UNKNOWN;
  std::lock_guard<QMutex> locker(*mutex());
  return mySafetyState[system];
}

int KxQSafetyStatusData::robotType()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myRobotType;
}

QString KxQSafetyStatusData::model()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myModel;
}

QString KxQSafetyStatusData::serialNumber()
{
  std::lock_guard<QMutex> locker(*mutex());
  return mySerialNumber;
}

QString KxQSafetyStatusData::macAddress()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myMacAddress;
}

QString KxQSafetyStatusData::extraRobotInfo()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myExtraRobotInfo;
}

bool KxQSafetyStatusData::isEStopButtonPressed()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsEStopButtonPressed;
}

bool KxQSafetyStatusData::areMotorsEnabled()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myAreMotorsEnabled;
}

bool KxQSafetyStatusData::isDriveMode()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsDriveMode;
}

bool KxQSafetyStatusData::isEStopLaser()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsEStopLaser;
}

bool KxQSafetyStatusData::isSteady()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsSteady;
}

int KxQSafetyStatusData::speedZone()
{
  std::lock_guard<QMutex> locker(*mutex());
  return mySpeedZone;
}

int KxQSafetyStatusData::currentSpeed()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myCurrentSpeed;
}

int KxQSafetyStatusData::maximumSpeed()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myMaximumSpeed;
}

int KxQSafetyStatusData::zoneDivider()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myZoneDivider;
}

bool KxQSafetyStatusData::isZoneTriggered(int zone)
{
  if (!KXQ_ASSERT((zone >= 0) && (zone < SAFETY_LASER_SPEED_ZONE_COUNT), UNIT))
    return false;
  std::lock_guard<QMutex> locker(*mutex());
  return myIsZoneTriggered[zone];
}

int KxQSafetyStatusData::highestTriggeredZone()
{
  std::lock_guard<QMutex> locker(*mutex());
  for (int zone = SAFETY_LASER_SPEED_ZONE_COUNT - 1; zone >= 1; --zone)
  {
    if (myIsZoneTriggered[zone])
      return zone;
  }
  return 0;
}

bool KxQSafetyStatusData::areTriggeredZonesContinuous()
{
  std::lock_guard<QMutex> locker(*mutex());
  int first = -1;
  int last = -1;
  for (int zone = 0; zone < SAFETY_LASER_SPEED_ZONE_COUNT - 1; ++zone)
  {
    if (!myIsZoneTriggered[zone])
      continue;
    if (first < 0)
      first = zone;
    last = zone;
  }
  if (first < 0)
    return false;
  for (int zone = first; zone <= last; ++zone)
  {
    if (!myIsZoneTriggered[zone])
      return false;
  }
  return true;
}

bool KxQSafetyStatusData::isAnySafetySystemEnabled()
{
  std::lock_guard<QMutex> locker(*mutex());
  return !(mySafetyState[ESTOP] == SAFETY_DISABLED &&
           mySafetyState[SAFETY_LASER] == SAFETY_DISABLED);
}

void KxQSafetyStatusData::clearSpeedZones()
{
  bool wasSet = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    wasSet = myMaximumSpeed != 0;
    myMaximumSpeed = 0;
    for (bool &isTriggered : myIsZoneTriggered)
    {
      wasSet = wasSet || isTriggered;
      isTriggered = false;
    }
  }
  if (wasSet)
    postSubjectChanged();
}

bool KxQSafetyStatusData::isRobotInfo(const char *model, const char *serialNumber,
                                      const char *macAddress, const char *extraInfo)
{
  std::lock_guard<QMutex> locker(*mutex());
  return isSameText(myModel, model) && isSameText(mySerialNumber, serialNumber) &&
         isSameText(myMacAddress, macAddress) && isSameText(myExtraRobotInfo, extraInfo);
}

void KxQSafetyStatusData::setRobotInfo(const QString &model, const QString &serialNumber,
                                       const QString &macAddress, const QString &extraInfo)
{
  bool isChanged = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    if (model != myModel)
    {
      myModel = model;
      myRobotType = robotTypeOfModel(model);
      isChanged = true;
    }
    for (auto pair : {std::make_pair(&mySerialNumber, &serialNumber),
                      std::make_pair(&myMacAddress, &macAddress),
                      std::make_pair(&myExtraRobotInfo, &extraInfo)})
    {
      if (*pair.first != *pair.second)
      {
        *pair.first = *pair.second;
        isChanged = true;
      }
    }
  }
  if (!isChanged)
    return;
  qDebug("%s KxQSafetyStatusData::setRobotInfo() model = %s serialNumber = %s",
         KxQ::robotName(myRobotId), qPrintable(model), qPrintable(serialNumber));
  postSubjectChanged();
}

void KxQSafetyStatusData::setEStopSafetyStatus(int, int state, bool isEStopButtonPressed,
                                               bool areMotorsEnabled)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    const bool isChanged = state != mySafetyState[ESTOP] ||
                           isEStopButtonPressed != myIsEStopButtonPressed ||
                           areMotorsEnabled != myAreMotorsEnabled;
    mySafetyState[ESTOP] = state;
    myIsEStopButtonPressed = isEStopButtonPressed;
    myAreMotorsEnabled = areMotorsEnabled;
    if (isChanged)
      qDebug("%s KxQSafetyStatusData::setEStopSafetyStatus() estop btn = %s motors = %s",
             KxQ::robotName(myRobotId), onOff(isEStopButtonPressed), onOff(areMotorsEnabled));
  }
  postSubjectChanged();
}

void KxQSafetyStatusData::setSafetyLaserStatus(int system, int state, bool isEStopButtonPressed,
                                               bool isDriveMode, bool isEStopLaser, bool isSteady,
                                               int speedZone, int currentSpeed, int maximumSpeed,
                                               int zoneDivider, bool areMotorsEnabled)
{
  bool isChanged = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    isChanged = state != mySafetyState[SAFETY_LASER] ||
                isEStopButtonPressed != myIsEStopButtonPressed || isDriveMode != myIsDriveMode ||
                isEStopLaser != myIsEStopLaser || isSteady != myIsSteady ||
                areMotorsEnabled != myAreMotorsEnabled;
    mySafetyState[SAFETY_LASER] = state;
    myIsEStopButtonPressed = isEStopButtonPressed;
    myIsDriveMode = isDriveMode;
    myIsEStopLaser = isEStopLaser;
    myIsSteady = isSteady;
    mySpeedZone = speedZone;
    myCurrentSpeed = currentSpeed;
    myMaximumSpeed = maximumSpeed;
    myZoneDivider = zoneDivider;
    myAreMotorsEnabled = areMotorsEnabled;
    if (speedZone >= 0 && speedZone < SAFETY_LASER_SPEED_ZONE_COUNT)
      myIsZoneTriggered[speedZone] = true;
    else
      qDebug("%s KxQSafetyStatusData::setSafetyLaserStatus() invalid zone = %i",
             KxQ::robotName(myRobotId), speedZone);
  }
  if (isChanged)
    qDebug("%s KxQSafetyStatusData::setSafetyLaserStatus() for %s to %s ,  estop btn = %s drive "
           "mode = %s estop laser = %s steady = %s motors = %s",
           KxQ::robotName(myRobotId), qPrintable(safetySystemText(system)),
           qPrintable(safetyStateText(state)), onOff(isEStopButtonPressed), onOff(isDriveMode),
           onOff(isEStopLaser), onOff(isSteady), onOff(areMotorsEnabled));
  postSubjectChanged();
}
