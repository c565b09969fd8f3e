#ifndef KXQCLIENTCAMERAPRODUCER_H
#define KXQCLIENTCAMERAPRODUCER_H

#include "KxQRobot/KxQCameraProducer.h"

#include "base/KxFunctor.h"

#include <QByteArray>

#include <memory>

class KxClientBase;
class KxNetPacket;
class KxQCameraCollectionData;
class KxQRobotData;

/// Keeps one camera's KxQCameraData filled: pan, tilt and zoom at the
/// camera's interval, limits and modes once, the current mode whenever the
/// robot reports it. The requests are those the camera lists.
class KxQClientCameraProducer : public KxQCameraProducer
{
  Q_OBJECT

public:
  KxQClientCameraProducer(const QString &cameraName, KxQCameraCollectionData *collection,
                          KxClientBase *client);
  ~KxQClientCameraProducer() override;

  bool classFlag() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() override;
  void startProduction(KxQCameraData *cameraData) override;

  virtual void handleDataPacket(KxNetPacket *packet);
  virtual void handleInfoPacket(KxNetPacket *packet);
  virtual void handleIntDataPacket(KxNetPacket *packet);
  virtual void handleIntInfoPacket(KxNetPacket *packet);
  virtual void handleModeListPacket(KxNetPacket *packet);
  virtual void handleModeUpdatedPacket(KxNetPacket *packet);

private:
  typedef KxFunctor1C<KxQClientCameraProducer, KxNetPacket *> Handler;

  /// Both data replies: values in hundredths or whole.
  void readData(KxNetPacket *packet, double scale, const char *handlerName);
  void readInfo(KxNetPacket *packet, double scale, const char *handlerName);
  /// Whether an optional request is made: the camera lists it and the
  /// server offers it.
  bool hasOptional(const QByteArray &name, Handler *handler);
  void startOptional(const QByteArray &name, Handler *handler, bool isBroadcast);
  /// The guards of a handler (lock held): started (when isInitNeeded), a
  /// packet and camera data.
  bool isReady(KxNetPacket *packet, const char *handlerName, bool isInitNeeded);
  /// A packet read past its end: dropped with a warning.
  bool isShort(KxNetPacket *packet, const char *handlerName);
  void checkInit();
  int lookUpInterval();

  bool myIsPaused;
  QByteArray myCameraName;
  KxQCameraCollectionData *myCameraCollection;
  KxClientBase *myClient;
  QByteArray myDataCommand;
  QByteArray myDataPacketName;
  QByteArray myInfoPacketName;
  QByteArray myDataKindName;
  QByteArray myModeListPacketName;
  QByteArray myModePacketName;
  int myRequestInterval;
  std::unique_ptr<Handler> myDataHandler;
  std::unique_ptr<Handler> myInfoHandler;
  std::unique_ptr<Handler> myModeListHandler;
  std::unique_ptr<Handler> myModeHandler;
  bool myIsInfoRequested;
  bool myIsModeListRequested;
  bool myIsModeRequested;
  bool myIsInfoReceived;
  bool myIsModeListReceived;
  bool myIsModeReceived;
  KxQRobotData *myRobotData;
  bool myIsStopped;
};

#endif // KXQCLIENTCAMERAPRODUCER_H
