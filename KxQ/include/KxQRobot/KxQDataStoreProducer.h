#ifndef KXQDATASTOREPRODUCER_H
#define KXQDATASTOREPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQDataStoreData;

/// Producer of a robot's data store (KxQDataStoreData).
class KxQDataStoreProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQDataStoreProducer(QObject *parent = nullptr);
  ~KxQDataStoreProducer() override;

  virtual void startProduction(KxQDataStoreData *data) = 0;
};

#endif // KXQDATASTOREPRODUCER_H
