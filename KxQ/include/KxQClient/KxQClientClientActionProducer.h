#ifndef KXQCLIENTCLIENTACTIONPRODUCER_H
#define KXQCLIENTCLIENTACTIONPRODUCER_H

#include "KxQRobot/KxQClientActionProducer.h"

#include "base/KxFunctor.h"

#include <atomic>

class KxClientBase;
class KxNetPacket;

/// Hears the server's "beep" and "requestClientScreenshot", where offered,
/// and passes them to the client action data.
class KxQClientClientActionProducer : public KxQClientActionProducer
{
  Q_OBJECT

public:
  explicit KxQClientClientActionProducer(KxClientBase *client);
  ~KxQClientClientActionProducer() override;

  void startProduction(KxQClientActionData *clientActionData) override;
  void stopProduction() override;
  virtual void handleBeepPacket(KxNetPacket *packet);
  /// A file name that is no plain file name is refused.
  virtual void handleScreenshotPacket(KxNetPacket *packet);

private:
  KxClientBase *myClient;
  std::atomic<KxQClientActionData *> myClientActionData;
  KxFunctor1C<KxQClientClientActionProducer, KxNetPacket *> myBeepHandler;
  KxFunctor1C<KxQClientClientActionProducer, KxNetPacket *> myScreenshotHandler;
};

#endif // KXQCLIENTCLIENTACTIONPRODUCER_H
