#ifndef KXQDOCKINGSTATUSPRODUCER_H
#define KXQDOCKINGSTATUSPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQDockingStatusData;

/// Producer of a robot's docking status (KxQDockingStatusData).
class KxQDockingStatusProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQDockingStatusProducer(QObject *parent = nullptr);
  ~KxQDockingStatusProducer() override;

  virtual void startProduction(KxQDockingStatusData *data) = 0;
};

#endif // KXQDOCKINGSTATUSPRODUCER_H
