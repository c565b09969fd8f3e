#ifndef KXQCLIENTDEBUGREPLAYPRODUCER_H
#define KXQCLIENTDEBUGREPLAYPRODUCER_H

#include "KxQRobot/KxQDebugReplayProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Follows a robot server's debug replay: its meta data once, its state on
/// change and its position every 200 ms, into the KxQDebugReplayData.
class KxQClientDebugReplayProducer : public KxQDebugReplayProducer
{
  Q_OBJECT

public:
  enum
  {
    POSITION_INTERVAL = 200
  };

  explicit KxQClientDebugReplayProducer(KxClientBase *client);
  ~KxQClientDebugReplayProducer() override;

  static const char *requestName();

  void startProduction(KxQDebugReplayData *debugReplayData) override;
  virtual void handleMetaDataPacket(KxNetPacket *packet);
  virtual void handleCurrentTimePacket(KxNetPacket *packet);
  virtual void handleCurrentStatePacket(KxNetPacket *packet);

  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

private:
  typedef KxFunctor1C<KxQClientDebugReplayProducer, KxNetPacket *> Handler;

  /// The replay data when client and data are both set (assertion
  /// otherwise), else null.
  KxQDebugReplayData *boundData();
  KxQDebugReplayData *currentData();
  void removeHandlers();

  KxClientBase *myClient;
  KxQDebugReplayData *myDebugReplayData;
  int myPositionInterval;
  Handler myMetaDataHandler;
  Handler myPositionHandler;
  Handler myStateHandler;
};

#endif // KXQCLIENTDEBUGREPLAYPRODUCER_H
