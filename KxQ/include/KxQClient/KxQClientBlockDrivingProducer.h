#ifndef KXQCLIENTBLOCKDRIVINGPRODUCER_H
#define KXQCLIENTBLOCKDRIVINGPRODUCER_H

#include "KxQRobot/KxQBlockDrivingProducer.h"

#include "base/KxFunctor.h"

#include <memory>

class KxClientBase;
class KxNetPacket;
template <class Data>
class KxQDescriptiveListRequest;

/// Keeps the causes that block a robot from driving from "getBlockDriving",
/// sent whole on every change.
class KxQClientBlockDrivingProducer : public KxQBlockDrivingProducer
{
  Q_OBJECT

public:
  explicit KxQClientBlockDrivingProducer(KxClientBase *client);
  ~KxQClientBlockDrivingProducer() override;

  static const char *requestName();

  void startProduction(KxQBlockDrivingData *blockDrivingData) override;
  /// Asks again; the list is emptied until the answer.
  void restartProduction() override;
  /// The handler goes; the server keeps sending.
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  virtual void handleBlockDrivingPacket(KxNetPacket *packet);

private:
  KxFunctor1C<KxQClientBlockDrivingProducer, KxNetPacket *> myHandler;
  std::unique_ptr<KxQDescriptiveListRequest<KxQBlockDrivingData>> myRequest;
};

#endif // KXQCLIENTBLOCKDRIVINGPRODUCER_H
