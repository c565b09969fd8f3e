#ifndef KXQCOMMMONITORPRODUCER_H
#define KXQCOMMMONITORPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQCommMonitorData;

/// Producer of a connection's health (KxQCommMonitorData).
class KxQCommMonitorProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQCommMonitorProducer(QObject *parent = nullptr);
  ~KxQCommMonitorProducer() override;

  virtual void startProduction(KxQCommMonitorData *commMonitorData) = 0;

signals:
  void pausedChanged(bool isPaused);

protected:
  KxQCommMonitorData *myCommMonitorData;
};

#endif // KXQCOMMMONITORPRODUCER_H
