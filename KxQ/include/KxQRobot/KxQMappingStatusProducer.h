#ifndef KXQMAPPINGSTATUSPRODUCER_H
#define KXQMAPPINGSTATUSPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQMappingStatusData;

/// Producer of a robot's mapping status (KxQMappingStatusData).
class KxQMappingStatusProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQMappingStatusProducer(QObject *parent = nullptr);
  ~KxQMappingStatusProducer() override;

  virtual void startProduction(KxQMappingStatusData *data) = 0;
};

#endif // KXQMAPPINGSTATUSPRODUCER_H
