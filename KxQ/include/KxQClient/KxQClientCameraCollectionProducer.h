#ifndef KXQCLIENTCAMERACOLLECTIONPRODUCER_H
#define KXQCLIENTCAMERACOLLECTIONPRODUCER_H

#include "KxQRobot/KxQCameraCollectionProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Fills a robot's camera collection from "getCameraList", reads it again
/// on "cameraListUpdated", keeps the cameras' parameters in step with the
/// robot both ways ("cameraParamUpdated", "setCameraParams") and makes the
/// cameras' producers.
class KxQClientCameraCollectionProducer : public KxQCameraCollectionProducer
{
  Q_OBJECT

public:
  explicit KxQClientCameraCollectionProducer(KxClientBase *client);
  ~KxQClientCameraCollectionProducer() override;

  /// Attaches a collection without producing (a server without a camera
  /// list, whose fixed camera the toolkit fills in).
  void setCameraCollectionData(KxQCameraCollectionData *data);

  bool classFlag() override;
  void restartProduction() override;
  bool isPaused() override;
  void stopProduction() override;
  void startProduction(KxQCameraCollectionData *data) override;
  KxQCameraProducer *createCameraProducer(const QString &cameraName) override;
  KxQVideoProducer *createVideoProducer(const QString &cameraName) override;

  virtual void handleCollectionDataPacket(KxNetPacket *packet);
  virtual void handleCameraListUpdatedPacket(KxNetPacket *packet);
  virtual void handleCameraParamUpdatedPacket(KxNetPacket *packet);
  virtual void handleSetCameraParamsPacket(KxNetPacket *packet);

protected slots:
  virtual void handleParamChanged(const QString &cameraName, const QString &paramName);

protected:
  virtual void handleParamsUpdatedPacket(KxNetPacket *packet, bool isSetReply);

private:
  /// The request that serves a camera's command, or its fallback command.
  QString servingRequest(const QString &cameraName, const char *command, const char *fallback);
  /// Reads one camera of the list; false ends the list.
  bool readCamera(KxNetPacket *packet, class KxQClientRobotToolkit *toolkit, const char *prefix);

  typedef KxFunctor1C<KxQClientCameraCollectionProducer, KxNetPacket *> Handler;

  KxClientBase *myClient;
  Handler myCollectionHandler;
  Handler myListUpdatedHandler;
  Handler myParamUpdatedHandler;
  Handler mySetParamsHandler;
};

#endif // KXQCLIENTCAMERACOLLECTIONPRODUCER_H
