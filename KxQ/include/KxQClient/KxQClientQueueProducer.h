#ifndef KXQCLIENTQUEUEPRODUCER_H
#define KXQCLIENTQUEUEPRODUCER_H

#include "KxQClient/KxQClientQueueProducerBase.h"

/// The queue of the robot server itself ("queueQueryLocal" and the other
/// Local requests).
class KxQClientQueueProducer : public KxQClientQueueProducerBase
{
  Q_OBJECT

public:
  explicit KxQClientQueueProducer(KxClientBase *client);
  ~KxQClientQueueProducer() override;

  /// The job list's name: only the robot's own queue manager lists it.
  static const char *jobListRequestName();

  const char *createRequestName() const override;
  const char *updateRequestName() const override;
  const char *activeRequestName() const override;
  const char *defaultPrioritiesRequestName() const override;
};

#endif // KXQCLIENTQUEUEPRODUCER_H
