#ifndef KXQCLIENTSAFETYSTATUSPRODUCER_H
#define KXQCLIENTSAFETYSTATUSPRODUCER_H

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "KxQRobot/KxQSafetyStatusProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Fills a robot's KxQSafetyStatusData from the broadcasts
/// "safetyStatusEStop" and "safetyStatusSafetyLaser"; initialized once both
/// systems have reported.
class KxQClientSafetyStatusProducer : public KxQSafetyStatusProducer
{
  Q_OBJECT

public:
  explicit KxQClientSafetyStatusProducer(KxClientBase *client);
  ~KxQClientSafetyStatusProducer() override;

  static const char *requestNameOfSystem(int system);

  void startProduction(KxQSafetyStatusData *statusData) override;
  void restartProduction() override;
  void stopProduction() override;

  virtual void handleEStopPacket(KxNetPacket *packet);
  virtual void handleSafetyLaserPacket(KxNetPacket *packet);
  virtual void startAllProduction(bool isRestart);
  virtual void startSystemProduction(int system, const char *dataTypeName, bool isRestart,
                                     bool isRequestOnce);
  virtual void checkInitialized();

private:
  typedef KxFunctor1C<KxQClientSafetyStatusProducer, KxNetPacket *> Handler;

  /// The frame of both reports: system, state and model, the system's own
  /// fields (read), serial number and the optional texts; then the robot
  /// information and the system's status (apply, given the state).
  template <typename Read, typename Apply>
  void handleSystemPacket(KxNetPacket *packet, int system, const char *systemText, Read read,
                          Apply apply);

  KxQSafetyStatusData *myStatusData;
  int myRobotId;
  KxQPacketText myModel;
  KxQPacketText mySerialNumber;
  KxQPacketText myMacAddress;
  KxQPacketText myExtraInfo;
  bool myIsReceived[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  KxClientBase *myClient;
  Handler *myFunctors[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  bool myIsHandlerAdded[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
};

#endif // KXQCLIENTSAFETYSTATUSPRODUCER_H
