#ifndef KXQROBOTSTATUSPRODUCER_H
#define KXQROBOTSTATUSPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRobotStatusData;

/// Producer of a robot's status (KxQRobotStatusData).
class KxQRobotStatusProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRobotStatusProducer(QObject *parent = nullptr);
  ~KxQRobotStatusProducer() override;

  virtual void startProduction(KxQRobotStatusData *statusData) = 0;
};

#endif // KXQROBOTSTATUSPRODUCER_H
