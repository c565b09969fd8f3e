#ifndef KXQSAFETYSTATUSPRODUCER_H
#define KXQSAFETYSTATUSPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQSafetyStatusData;

/// Producer of a robot's safety status (KxQSafetyStatusData).
class KxQSafetyStatusProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQSafetyStatusProducer(QObject *parent = nullptr);
  ~KxQSafetyStatusProducer() override;

  virtual void startProduction(KxQSafetyStatusData *statusData) = 0;
};

#endif // KXQSAFETYSTATUSPRODUCER_H
