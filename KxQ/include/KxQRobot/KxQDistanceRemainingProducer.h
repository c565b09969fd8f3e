#ifndef KXQDISTANCEREMAININGPRODUCER_H
#define KXQDISTANCEREMAININGPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQClientDistanceRemainingData;

/// Producer of the distance a robot has left to its goal
/// (KxQClientDistanceRemainingData).
class KxQDistanceRemainingProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQDistanceRemainingProducer(QObject *parent = nullptr) : KxQDataProducer(parent) {}
  ~KxQDistanceRemainingProducer() override = default;

  virtual void startProduction(KxQClientDistanceRemainingData *data) = 0;
};

#endif // KXQDISTANCEREMAININGPRODUCER_H
