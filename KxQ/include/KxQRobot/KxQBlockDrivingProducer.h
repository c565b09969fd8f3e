#ifndef KXQBLOCKDRIVINGPRODUCER_H
#define KXQBLOCKDRIVINGPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQBlockDrivingData;

/// Producer of a robot's KxQBlockDrivingData.
class KxQBlockDrivingProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQBlockDrivingProducer(QObject *parent = nullptr);
  ~KxQBlockDrivingProducer() override;

  virtual void startProduction(KxQBlockDrivingData *blockDrivingData) = 0;
};

#endif // KXQBLOCKDRIVINGPRODUCER_H
