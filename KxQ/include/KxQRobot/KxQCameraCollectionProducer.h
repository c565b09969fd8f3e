#ifndef KXQCAMERACOLLECTIONPRODUCER_H
#define KXQCAMERACOLLECTIONPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

#include <QString>

#include <atomic>

class KxConfigArg;
class KxQCameraCollectionData;
class KxQCameraProducer;
class KxQVideoProducer;

/// Producer of a robot's camera collection; it also makes the producers of
/// each camera's data and pictures.
class KxQCameraCollectionProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQCameraCollectionProducer(QObject *parent = nullptr);
  ~KxQCameraCollectionProducer() override;

  virtual void startProduction(KxQCameraCollectionData *data) = 0;
  /// A new, unstarted producer of the camera's data, or null.
  virtual KxQCameraProducer *createCameraProducer(const QString &cameraName) = 0;
  /// A new, unstarted producer of the camera's pictures, or null.
  virtual KxQVideoProducer *createVideoProducer(const QString &cameraName) = 0;
  virtual bool addCamera(const QString &cameraName, const QString &type, const QString &displayName,
                         const QString &displayType);
  virtual bool addCommand(const QString &cameraName, const QString &command,
                          const QString &packetName, int interval);
  virtual bool addParam(const QString &cameraName, const KxConfigArg &arg);
  virtual bool clearCameras();

protected:
  /// The attached collection. Atomic: the collection asks for its camera
  /// producers while it holds its own lock, so the producer lock is not
  /// taken to read it.
  KxQCameraCollectionData *collection() const { return myCameraCollectionData.load(); }

  std::atomic<KxQCameraCollectionData *> myCameraCollectionData;
};

#endif // KXQCAMERACOLLECTIONPRODUCER_H
