#ifndef KXQFAULTPRODUCER_H
#define KXQFAULTPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQFaultData;

/// Producer of a robot's KxQFaultData.
class KxQFaultProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQFaultProducer(QObject *parent = nullptr);
  ~KxQFaultProducer() override;

  virtual void startProduction(KxQFaultData *faultData) = 0;
};

#endif // KXQFAULTPRODUCER_H
