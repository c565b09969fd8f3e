#ifndef KXQPAYLOADPRODUCER_H
#define KXQPAYLOADPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQPayloadData;

/// Producer of a robot's payload counts (KxQPayloadData).
class KxQPayloadProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQPayloadProducer(QObject *parent = nullptr);
  ~KxQPayloadProducer() override;

  virtual void startProduction(KxQPayloadData *payloadData) = 0;
};

#endif // KXQPAYLOADPRODUCER_H
