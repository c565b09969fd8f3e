#ifndef KXQCLIENTROBOTPRODUCER_H
#define KXQCLIENTROBOTPRODUCER_H

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQRobotProducer.h"

#include "base/KxFunctor.h"

#include <QString>

class KxClientBase;
class KxNetPacket;

/// Keeps a robot's KxQRobotData filled from its server: the periodic update
/// ("update", or "updateNumbers" with "updateStrings" when both are offered)
/// and the optional identity, fleet-server, physical, battery, temperature,
/// wireless and debug-log information.
class KxQClientRobotProducer : public KxQRobotProducer
{
  Q_OBJECT

public:
  /// Indexes of the data kinds.
  enum Kind
  {
    UPDATE_NUMBERS = 0,
    UPDATE_STRINGS = 1,
    IDENTIFIER = 2,
    DM_CONNECTION_INFO = 3,
    PHYSICAL_INFO = 4,
    BATTERY_INFO = 5,
    TEMPERATURE_INFO = 6,
    WIRELESS_INFO = 7,
    DEBUG_LOG_INFO = 8,
    KIND_COUNT = 9
  };

  /// Interval of the wireless and debug-log requests.
  static constexpr int INFO_INTERVAL = 500;

  explicit KxQClientRobotProducer(KxClientBase *client);
  ~KxQClientRobotProducer() override;

  /// The request name of a data kind ("update" kinds by their halves).
  static const char *requestName(int kind);

  bool classFlag() override;
  void startProduction(KxQRobotData *robotData) override;
  bool hasDebugLogInfo() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() override;

  virtual void handleUpdatePacket(KxNetPacket *packet);
  virtual void handleUpdateNumbersPacket(KxNetPacket *packet);
  virtual void handleUpdateStringsPacket(KxNetPacket *packet);
  virtual void handleRobotIdentifierPacket(KxNetPacket *packet);
  virtual void handleDMConnectionInfoPacket(KxNetPacket *packet);
  virtual void handleWirelessInfoPacket(KxNetPacket *packet);
  virtual void handleDebugLogInfoPacket(KxNetPacket *packet);
  virtual void handlePhysicalInfoPacket(KxNetPacket *packet);
  virtual void handleBatteryInfoPacket(KxNetPacket *packet);
  virtual void handleTemperatureInfoPacket(KxNetPacket *packet);
  virtual void markReceived(int kind);
  virtual bool isReceived(int kind);
  virtual void checkInitialized();
  virtual void requestOptionalData(bool isStopFirst);

  /// Whether the updateNumbers/updateStrings pair was chosen at start.
  bool isSplitUpdate();

private:
  typedef KxFunctor1C<KxQClientRobotProducer, KxNetPacket *> Handler;

  /// The handler method of a kind.
  static Handler::Method handlerOf(int kind);
  /// The common start of every handler: true when the packet may be
  /// decoded (the lock is then held by the caller's guard).
  bool isReady(KxNetPacket *packet, const char *notReadyText);
  /// Reads battery, pose, velocities and temperature of an update.
  void readNumbers(KxNetPacket *packet, int *x, int *y, double *th, double *voltage,
                   double *stateOfCharge, int *velocity, int *rotationalVelocity,
                   int *lateralVelocity, int *temperature);
  /// Requests the update at the interval (split or single variant).
  void requestUpdate(int interval, int unscaledInterval, bool isStopFirst);
  int currentInterval(bool isScaled);

  bool myIsPaused;
  KxClientBase *myClient;
  QString myLogPrefix;
  Handler *myUpdateFunctor;
  KxQPacketText myStatusBuffer;
  KxQPacketText myModeBuffer;
  KxQPacketText myExtendedStatusBuffer;
  KxQPacketText myTextBuffer;
  Handler *myFunctors[KIND_COUNT];
  bool myIsOffered[KIND_COUNT];
  bool myIsReceived[KIND_COUNT];
};

#endif // KXQCLIENTROBOTPRODUCER_H
