#ifndef KXQROBOTDATA_H
#define KXQROBOTDATA_H

#include "KxQCore/KxQPoseData.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

/// One robot's live state: its pose (the pose data's, x and y in
/// millimetres, heading in degrees) and what its update packets report
/// (status texts, battery, velocities, temperature), its identity,
/// dimensions, battery and temperature thresholds, wireless link, debug log
/// and fleet-server connection. Written by the robot producer on the network
/// thread, read on the GUI thread; every burst of changes gives one
/// subjectChanged once the producer has marked it initialized.
class KxQRobotData : public KxQPoseData
{
  Q_OBJECT
  Q_PROPERTY(QString status READ status)
  Q_PROPERTY(QString mode READ mode)
  Q_PROPERTY(QString extendedStatus READ extendedStatus)
  Q_PROPERTY(int velocity READ velocity)
  Q_PROPERTY(int temperature READ temperature)
  Q_PROPERTY(QString wirelessIpAddressText READ wirelessIpAddressText NOTIFY wirelessInfoChanged)
  Q_PROPERTY(int wirelessLinkQuality READ wirelessLinkQuality NOTIFY wirelessInfoChanged)
  Q_PROPERTY(bool hasWirelessLink READ hasWirelessLink NOTIFY wirelessInfoChanged)
  Q_PROPERTY(bool isExtendedStatusAvailable READ isExtendedStatusAvailable)
  Q_PROPERTY(bool hasTemperature READ hasTemperature)

public:
  enum VoltageType
  {
    VOLTAGE_TYPE_VOLTS = 0,
    VOLTAGE_TYPE_STATE_OF_CHARGE = 1
  };
  Q_ENUM(VoltageType)

  enum SignalCode
  {
    SIGNAL_DM_CONNECTION_INFO_CHANGED = 79200,
    SIGNAL_WIRELESS_INFO_CHANGED = 79201,
    SIGNAL_DEBUG_LOG_INFO_CHANGED = 79202
  };

  /// Temperature value meaning "none".
  static constexpr int NO_TEMPERATURE = -128;

  KxQRobotData(int robotId, QObject *producer);
  ~KxQRobotData() override;

  QMutex *mutex() override;

  using KxQPoseData::setPose;
  /// Stores the pose when a part differs by more than the epsilon; then
  /// posts one change notification.
  virtual void setPose(double x, double y, double th);

  using KxQPoseData::clone;
  using KxQPoseData::copyDataTo;
  /// A copy for the same robot without a producer, already initialized;
  /// identity, fleet-server, wireless and debug-log information are not
  /// copied.
  virtual KxQRobotData *clone();
  virtual void copyDataTo(KxQDataSubject *target);

  Q_INVOKABLE virtual QString identifierDisplayText();
  Q_INVOKABLE virtual QString status();
  Q_INVOKABLE virtual QString mode();
  Q_INVOKABLE virtual bool isExtendedStatusAvailable();
  Q_INVOKABLE virtual QString extendedStatus();
  Q_INVOKABLE virtual void getPosition(int *x, int *y, double *th);
  Q_INVOKABLE virtual KxQRobotData::VoltageType voltageType();
  Q_INVOKABLE virtual double voltage();
  Q_INVOKABLE virtual double stateOfCharge();
  Q_INVOKABLE virtual int velocity();
  Q_INVOKABLE virtual int rotationalVelocity();
  Q_INVOKABLE virtual int lateralVelocity();
  Q_INVOKABLE virtual bool hasTemperature();
  Q_INVOKABLE virtual int temperature();
  Q_INVOKABLE virtual QString robotType();
  Q_INVOKABLE virtual QString robotSubType();
  Q_INVOKABLE virtual int robotWidth();
  Q_INVOKABLE virtual int robotLength();
  Q_INVOKABLE virtual int robotLengthFront();
  Q_INVOKABLE virtual int robotLengthRear();
  Q_INVOKABLE virtual bool hasLateralTrans();
  Q_INVOKABLE virtual double lowVoltage();
  Q_INVOKABLE virtual double shutdownVoltage();
  Q_INVOKABLE virtual double lowStateOfCharge();
  Q_INVOKABLE virtual double shutdownStateOfCharge();
  Q_INVOKABLE virtual int highTemperature();
  Q_INVOKABLE virtual int disabledMotorsTemperature();
  virtual QString wirelessIpAddressText();
  virtual int wirelessLinkQuality();
  virtual bool hasWirelessLink();
  virtual bool isDebugLogInfoAvailable();
  Q_INVOKABLE virtual int debugLogState();
  Q_INVOKABLE virtual double debugLogSeconds();
  Q_INVOKABLE virtual QString debugLogFinalName();
  Q_INVOKABLE virtual bool isUsingDM();
  Q_INVOKABLE virtual bool isConnectedToDM();
  Q_INVOKABLE virtual QString dmAddress();
  Q_INVOKABLE virtual bool wasLastDMMessageForConnection();
  Q_INVOKABLE virtual QString lastDMMessage();

  virtual void postDMConnectionInfoChanged();
  virtual void postWirelessInfoChanged();
  virtual void postDebugLogInfoChanged();

  virtual void setIdentifierDisplayText(const QString &text);
  virtual void setDMConnectionInfo(bool isUsingDM, bool isConnectedToDM, const QString &address,
                                   bool wasLastMessageForConnection, const QString &lastMessage);
  virtual void setWirelessInfo(const QString &ipAddress, bool hasLink, int linkQuality);
  virtual void setDebugLogInfo(int state, double seconds, const QString &finalName);
  virtual void setStatus(const QString &status);
  virtual void setMode(const char *mode);
  virtual void setExtendedStatus(bool isAvailable, const char *extendedStatus);
  virtual void setVoltage(double voltage);
  virtual void setStateOfCharge(double stateOfCharge);
  virtual void setVelocity(int velocity);
  virtual void setRotationalVelocity(int velocity);
  virtual void setLateralVelocity(int velocity);
  virtual void setUpdateStrings(const char *status, const char *mode, bool isExtendedAvailable,
                                const char *extendedStatus);
  virtual void setUpdateNumbers(int x, int y, double th, double voltage, double stateOfCharge,
                                int velocity, int rotationalVelocity, int lateralVelocity,
                                int temperature);
  virtual void setUpdate(const char *status, const char *mode, int x, int y, double th,
                         double voltage, double stateOfCharge, int velocity, int rotationalVelocity,
                         int lateralVelocity, int temperature);
  virtual void setPhysicalInfo(const char *robotType, const char *robotSubType, int width,
                               int lengthFront, int lengthRear, bool hasLateralTrans);
  virtual void setVoltageThresholds(double lowVoltage, double shutdownVoltage);
  virtual void setStateOfChargeThresholds(double lowStateOfCharge, double shutdownStateOfCharge);
  virtual void setHasTemperature(bool hasTemperature);
  virtual void setTemperatureThresholds(int highTemperature, int disabledMotorsTemperature);
  virtual void setVoltageType(KxQRobotData::VoltageType type);

signals:
  void dmConnectionInfoChanged();
  void wirelessInfoChanged();
  void debugLogInfoChanged();

protected:
  void customEvent(QEvent *event) override;

private:
  /// Stores and posts one change notification, every time.
  template <typename F>
  void storeAndPost(F store);
  /// Steps shared by setUpdate and setUpdateNumbers, under the lock.
  bool storeNumbersLocked(int x, int y, double th, double voltage, double stateOfCharge,
                          int velocity, int rotationalVelocity, int lateralVelocity,
                          int temperature);
  static bool storeText(QByteArray *stored, const char *text);

  QMutex myMutex;
  QString myIdentifierDisplayText;
  bool myIsUsingDM;
  bool myIsConnectedToDM;
  QString myDMAddress;
  bool myWasLastDMMessageForConnection;
  QString myLastDMMessage;
  QByteArray myStatus;
  QByteArray myMode;
  bool myIsExtendedStatusAvailable;
  QByteArray myExtendedStatus;
  VoltageType myVoltageType;
  double myVoltage;
  double myStateOfCharge;
  int myVelocity;
  int myRotationalVelocity;
  int myLateralVelocity;
  QByteArray myRobotType;
  QByteArray myRobotSubType;
  int myRobotWidth;
  int myRobotLengthFront;
  int myRobotLengthRear;
  bool myHasLateralTrans;
  double myLowVoltage;
  double myShutdownVoltage;
  double myLowStateOfCharge;
  double myShutdownStateOfCharge;
  bool myHasTemperature;
  int myTemperature;
  int myDisabledMotorsTemperature;
  int myHighTemperature;
  QString myWirelessIpAddressText;
  int myWirelessLinkQuality;
  bool myHasWirelessLink;
  int myDebugLogState;
  double myDebugLogSeconds;
  QString myDebugLogFinalName;
};

#endif // KXQROBOTDATA_H
