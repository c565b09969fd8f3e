#ifndef KXQCLIENTDIGITALIOPRODUCER_H
#define KXQCLIENTDIGITALIOPRODUCER_H

#include "KxQRobot/KxQDigitalIOProducer.h"

#include "base/KxFunctor.h"

#include <QString>

class KxClientBase;
class KxNetPacket;

/// Keeps a robot's digital inputs or outputs up to date: names and states
/// once, the states as a broadcast, both again after "IORestart" kind 2.
/// The subclasses name the requests.
class KxQClientDigitalIOProducer : public KxQDigitalIOProducer
{
  Q_OBJECT

public:
  explicit KxQClientDigitalIOProducer(KxClientBase *client);
  ~KxQClientDigitalIOProducer() override;

  void startProduction(KxQDigitalIOData *data) override;
  virtual void handleInfoPacket(KxNetPacket *packet);
  virtual void handleValuesPacket(KxNetPacket *packet);
  virtual void handleIORestartPacket(KxNetPacket *packet);
  virtual void requestDataFromServer(bool isAddHandlers);
  virtual void stopDataFromServer(bool isRemoveHandlers);
  virtual const char *infoRequestName() = 0;
  virtual const char *valuesRequestName() = 0;
  virtual const char *restartRequestName();

  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

private:
  /// The data being produced, null (with the assertion) without it or a
  /// connection.
  KxQDigitalIOData *productionData();

  KxQDigitalIOData *myDigitalIOData;
  KxClientBase *myClient;
  QString myLogPrefix;
  KxFunctor1C<KxQClientDigitalIOProducer, KxNetPacket *> myInfoFunctor;
  KxFunctor1C<KxQClientDigitalIOProducer, KxNetPacket *> myValuesFunctor;
  KxFunctor1C<KxQClientDigitalIOProducer, KxNetPacket *> myRestartFunctor;
};

#endif // KXQCLIENTDIGITALIOPRODUCER_H
