#ifndef KXQDIGITALIOPRODUCER_H
#define KXQDIGITALIOPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQDigitalIOData;

/// Producer of a robot's digital inputs or outputs (KxQDigitalIOData).
class KxQDigitalIOProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQDigitalIOProducer(QObject *parent = nullptr);
  ~KxQDigitalIOProducer() override;

  virtual void startProduction(KxQDigitalIOData *data) = 0;
};

#endif // KXQDIGITALIOPRODUCER_H
