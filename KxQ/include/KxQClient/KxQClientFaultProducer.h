#ifndef KXQCLIENTFAULTPRODUCER_H
#define KXQCLIENTFAULTPRODUCER_H

#include "KxQRobot/KxQFaultProducer.h"

#include "base/KxFunctor.h"

#include <memory>

class KxClientBase;
class KxNetPacket;
template <class Data>
class KxQDescriptiveListRequest;

/// Keeps a robot's fault list from "getFaultsWithFlags", sent whole on
/// every change.
class KxQClientFaultProducer : public KxQFaultProducer
{
  Q_OBJECT

public:
  explicit KxQClientFaultProducer(KxClientBase *client);
  ~KxQClientFaultProducer() override;

  static const char *requestName();

  void startProduction(KxQFaultData *faultData) override;
  /// Asks again; the list is emptied until the answer.
  void restartProduction() override;
  /// The handler goes; the server keeps sending.
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  virtual void handleFaultPacket(KxNetPacket *packet);

private:
  KxFunctor1C<KxQClientFaultProducer, KxNetPacket *> myHandler;
  std::unique_ptr<KxQDescriptiveListRequest<KxQFaultData>> myRequest;
};

#endif // KXQCLIENTFAULTPRODUCER_H
