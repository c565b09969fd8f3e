#ifndef KXQCLIENTCENTRALQUEUEPRODUCER_H
#define KXQCLIENTCENTRALQUEUEPRODUCER_H

#include "KxQClient/KxQClientQueueProducerBase.h"

/// The queue of a central fleet server ("queueShowJobs", "queueUpdate").
class KxQClientCentralQueueProducer : public KxQClientQueueProducerBase
{
  Q_OBJECT

public:
  explicit KxQClientCentralQueueProducer(KxClientBase* client);
  ~KxQClientCentralQueueProducer() override;

  const char* createRequestName() const override;
  const char* updateRequestName() const override;
  const char* activeRequestName() const override;
  const char* defaultPrioritiesRequestName() const override;
};

#endif // KXQCLIENTCENTRALQUEUEPRODUCER_H
