#ifndef KXQCLIENTCENTRALQUEUEPRODUCER_H
#define KXQCLIENTCENTRALQUEUEPRODUCER_H

#include "KxQClient/KxQClientQueueProducerBase.h"

/// The queue of a central fleet server ("queueShowJobs", "queueUpdate").
class KxQClientCentralQueueProducer : public KxQClientQueueProducerBase
{
  Q_OBJECT

public:
  explicit KxQClientCentralQueueProducer(KxClientBase *client);
  ~KxQClientCentralQueueProducer() override;

  /// The job list's name: only a fleet server's queue manager lists it.
  static const char *jobListRequestName();

  const char *createRequestName() const override;
  const char *updateRequestName() const override;
  const char *activeRequestName() const override;
  const char *defaultPrioritiesRequestName() const override;
};

#endif // KXQCLIENTCENTRALQUEUEPRODUCER_H
