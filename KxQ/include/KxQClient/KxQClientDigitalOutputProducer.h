#ifndef KXQCLIENTDIGITALOUTPUTPRODUCER_H
#define KXQCLIENTDIGITALOUTPUTPRODUCER_H

#include "KxQClient/KxQClientDigitalIOProducer.h"

/// The digital outputs: "digitalOutputsInfo" and "digitalOutputs".
class KxQClientDigitalOutputProducer : public KxQClientDigitalIOProducer
{
  Q_OBJECT

public:
  explicit KxQClientDigitalOutputProducer(KxClientBase *client);
  ~KxQClientDigitalOutputProducer() override;

  const char *infoRequestName() override;
  const char *valuesRequestName() override;
};

#endif // KXQCLIENTDIGITALOUTPUTPRODUCER_H
