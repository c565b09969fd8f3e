#ifndef KXQSAFETYSTATUSDATA_H
#define KXQSAFETYSTATUSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QString>

/// What a robot reports about its two safety systems, the ESTOP circuit and
/// the safety laser: commissioning states, buttons, motors, the laser's
/// drive mode, speed zone and speeds, the zones triggered since the last
/// clearing, and the robot's model and serial number.
class KxQSafetyStatusData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum SafetySystem
  {
    ESTOP = 0,
    SAFETY_LASER = 1,
    SAFETY_SYSTEM_COUNT = 2
  };

  enum SafetyState
  {
    SAFETY_UNKNOWN = 0,
    SAFETY_FAILED = 16,
    SAFETY_WARNING = 32,
    SAFETY_TEST = 48,
    SAFETY_COMMISSIONED = 64,
    SAFETY_DISABLED = 80
  };

  enum
  {
    SAFETY_LASER_SPEED_ZONE_COUNT = 8
  };

  KxQSafetyStatusData(int robotId, QObject *producer);
  ~KxQSafetyStatusData() override;

  int robotId() const override;

  static QString safetySystemText(int system);
  static QString safetyStateText(int state);

  /// The state of a system; a system other than ESTOP or SAFETY_LASER is
  /// refused with an assertion and answers SAFETY_UNKNOWN.
  virtual int safetyState(int system);
  virtual int robotType();
  virtual QString model();
  virtual QString serialNumber();
  virtual QString macAddress();
  virtual QString extraRobotInfo();
  virtual bool isEStopButtonPressed();
  virtual bool areMotorsEnabled();
  virtual bool isDriveMode();
  virtual bool isEStopLaser();
  virtual bool isSteady();
  virtual int speedZone();
  virtual int currentSpeed();
  virtual int maximumSpeed();
  virtual int zoneDivider();
  virtual bool isZoneTriggered(int zone);
  virtual int highestTriggeredZone();
  virtual bool areTriggeredZonesContinuous();
  virtual bool isAnySafetySystemEnabled();
  virtual void clearSpeedZones();
  virtual void setRobotInfo(const QString &model, const QString &serialNumber,
                            const QString &macAddress, const QString &extraInfo);
  /// Whether the robot information equals these UTF-8 texts (null counts
  /// as empty): a report that repeats it needs no texts made to be set.
  bool isRobotInfo(const char *model, const char *serialNumber, const char *macAddress,
                   const char *extraInfo);
  virtual void setEStopSafetyStatus(int system, int state, bool isEStopButtonPressed,
                                    bool areMotorsEnabled);
  virtual void setSafetyLaserStatus(int system, int state, bool isEStopButtonPressed,
                                    bool isDriveMode, bool isEStopLaser, bool isSteady,
                                    int speedZone, int currentSpeed, int maximumSpeed,
                                    int zoneDivider, bool areMotorsEnabled);

private:
  int myRobotId;
  int mySafetyState[SAFETY_SYSTEM_COUNT];
  QString myModel;
  int myRobotType;
  QString mySerialNumber;
  QString myMacAddress;
  QString myExtraRobotInfo;
  bool myIsEStopButtonPressed;
  bool myAreMotorsEnabled;
  bool myIsDriveMode;
  bool myIsEStopLaser;
  bool myIsSteady;
  int mySpeedZone;
  int myCurrentSpeed;
  int myMaximumSpeed;
  int myZoneDivider;
  bool myIsZoneTriggered[SAFETY_LASER_SPEED_ZONE_COUNT];
};

#endif // KXQSAFETYSTATUSDATA_H
