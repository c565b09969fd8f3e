#ifndef KXQCLIENTMAPPINGSTATUSPRODUCER_H
#define KXQCLIENTMAPPINGSTATUSPRODUCER_H

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQMappingStatusProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Fills a robot's KxQMappingStatusData from the periodic "mappingStatus"
/// and the replies to "mappingStart" and "mappingEnd".
class KxQClientMappingStatusProducer : public KxQMappingStatusProducer
{
  Q_OBJECT

public:
  explicit KxQClientMappingStatusProducer(KxClientBase *client);
  ~KxQClientMappingStatusProducer() override;

  static const char *requestName();

  void startProduction(KxQMappingStatusData *mappingData) override;
  void restartProduction() override;
  void stopProduction() override;
  virtual void handleMappingStatusPacket(KxNetPacket *packet);
  virtual void handleMappingStartPacket(KxNetPacket *packet);
  virtual void handleMappingEndPacket(KxNetPacket *packet);

private:
  typedef KxFunctor1C<KxQClientMappingStatusProducer, KxNetPacket *> Handler;

  /// Reads a command result; -1 for a packet without one.
  bool readResult(KxNetPacket *packet, int *result);

  KxQMappingStatusData *myMappingStatusData;
  KxClientBase *myClient;
  Handler myStatusFunctor;
  Handler myStartFunctor;
  Handler myEndFunctor;
  KxQPacketText myFileName;
};

#endif // KXQCLIENTMAPPINGSTATUSPRODUCER_H
