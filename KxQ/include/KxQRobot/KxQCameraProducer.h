#ifndef KXQCAMERAPRODUCER_H
#define KXQCAMERAPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQCameraData;

/// Producer of one robot camera's KxQCameraData.
class KxQCameraProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQCameraProducer(QObject *parent = nullptr);
  ~KxQCameraProducer() override;

  virtual void startProduction(KxQCameraData *cameraData) = 0;

protected:
  KxQCameraData *myCameraData;
};

#endif // KXQCAMERAPRODUCER_H
