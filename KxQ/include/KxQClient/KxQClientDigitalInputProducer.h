#ifndef KXQCLIENTDIGITALINPUTPRODUCER_H
#define KXQCLIENTDIGITALINPUTPRODUCER_H

#include "KxQClient/KxQClientDigitalIOProducer.h"

/// The digital inputs: "digitalInputsInfo" and "digitalInputs".
class KxQClientDigitalInputProducer : public KxQClientDigitalIOProducer
{
  Q_OBJECT

public:
  explicit KxQClientDigitalInputProducer(KxClientBase *client);
  ~KxQClientDigitalInputProducer() override;

  const char *infoRequestName() override;
  const char *valuesRequestName() override;
};

#endif // KXQCLIENTDIGITALINPUTPRODUCER_H
