#ifndef KXQCLIENTPAYLOADPRODUCER_H
#define KXQCLIENTPAYLOADPRODUCER_H

#include "KxQRobot/KxQPayloadProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Keeps a robot's payload counts from "payloadPresentCount", which the
/// server sends whenever they change.
class KxQClientPayloadProducer : public KxQPayloadProducer
{
  Q_OBJECT

public:
  explicit KxQClientPayloadProducer(KxClientBase *client);
  ~KxQClientPayloadProducer() override;

  void startProduction(KxQPayloadData *payloadData) override;
  void restartProduction() override;
  /// The server stops sending; the handler stays.
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  virtual void handlePayloadPacket(KxNetPacket *packet);

private:
  /// Client and data are set (the assertion otherwise).
  bool isBound();

  KxClientBase *myClient;
  KxQPayloadData *myPayloadData;
  KxFunctor1C<KxQClientPayloadProducer, KxNetPacket *> myHandler;
};

#endif // KXQCLIENTPAYLOADPRODUCER_H
