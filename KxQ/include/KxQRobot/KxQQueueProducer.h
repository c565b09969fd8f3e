#ifndef KXQQUEUEPRODUCER_H
#define KXQQUEUEPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQQueueData;

/// Producer of a job queue (KxQQueueData): the robot's own queue or a fleet server's.
class KxQQueueProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQQueueProducer(QObject *parent = nullptr);
  ~KxQQueueProducer() override;

  virtual void startProduction(KxQQueueData *queueData) = 0;
};

#endif // KXQQUEUEPRODUCER_H
