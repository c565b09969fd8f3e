#ifndef KXQCLIENTDISTANCEREMAININGPRODUCER_H
#define KXQCLIENTDISTANCEREMAININGPRODUCER_H

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQDistanceRemainingProducer.h"

#include "base/KxFunctor.h"

#include <QByteArray>

class KxClientBase;
class KxNetPacket;
class KxQClientDistanceRemainingData;

/// Fills KxQClientDistanceRemainingData from "goalDistanceRemaining", or,
/// for a central server, from "centralGoalDistanceRemaining".
class KxQClientDistanceRemainingProducer : public KxQDistanceRemainingProducer
{
  Q_OBJECT

public:
  explicit KxQClientDistanceRemainingProducer(KxClientBase *client);
  ~KxQClientDistanceRemainingProducer() override;

  virtual void handleGoalDistancePacket(KxNetPacket *packet);
  virtual void handleCentralGoalDistancePacket(KxNetPacket *packet);
  void startProduction(KxQClientDistanceRemainingData *data) override;
  void restartProduction() override;
  void stopProduction() override;

private:
  typedef KxFunctor1C<KxQClientDistanceRemainingProducer, KxNetPacket *> Handler;

  /// The request and handler for the data's robot; false without toolkit.
  bool chooseRequest(QByteArray *name, Handler **functor);

  KxQClientDistanceRemainingData *myDistanceRemainingData;
  KxClientBase *myClient;
  Handler myLocalFunctor;
  Handler myCentralFunctor;
  /// The request whose handler is registered (empty when none).
  QByteArray myRegisteredName;
  Handler *myRegisteredFunctor;
  KxQPacketText myRobotName;
  KxQPacketText myGoal;
};

#endif // KXQCLIENTDISTANCEREMAININGPRODUCER_H
