#ifndef KXQCLIENTDOCKINGSTATUSPRODUCER_H
#define KXQCLIENTDOCKINGSTATUSPRODUCER_H

#include "KxQRobot/KxQDockingStatusProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Fills a robot's KxQDockingStatusData from the periodic "dockInfo".
class KxQClientDockingStatusProducer : public KxQDockingStatusProducer
{
  Q_OBJECT

public:
  explicit KxQClientDockingStatusProducer(KxClientBase *client);
  ~KxQClientDockingStatusProducer() override;

  static const char *requestName();

  void startProduction(KxQDockingStatusData *dockingStatusData) override;
  void restartProduction() override;
  void stopProduction() override;
  virtual void handleUpdatePacket(KxNetPacket *packet);

private:
  KxQDockingStatusData *myDockingStatusData;
  KxClientBase *myClient;
  KxFunctor1C<KxQClientDockingStatusProducer, KxNetPacket *> myFunctor;
};

#endif // KXQCLIENTDOCKINGSTATUSPRODUCER_H
