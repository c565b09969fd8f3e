#ifndef KXQROBOTAUXPOLYPRODUCER_H
#define KXQROBOTAUXPOLYPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRobotAuxPolyData;

/// Producer of one of a robot's point lists (KxQRobotAuxPolyData).
class KxQRobotAuxPolyProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRobotAuxPolyProducer(QObject *parent = nullptr);
  ~KxQRobotAuxPolyProducer() override;

  virtual void startProduction(KxQRobotAuxPolyData *polyData) = 0;
};

#endif // KXQROBOTAUXPOLYPRODUCER_H
