#include "KxQClient/KxQClientCentralQueueProducer.h"

KxQClientCentralQueueProducer::KxQClientCentralQueueProducer(KxClientBase *client)
    : KxQClientQueueProducerBase(client, false)
{
}

KxQClientCentralQueueProducer::~KxQClientCentralQueueProducer() = default;

const char *KxQClientCentralQueueProducer::jobListRequestName()
{
  return "queueShowJobs";
}

const char *KxQClientCentralQueueProducer::createRequestName() const
{
  return jobListRequestName();
}

const char *KxQClientCentralQueueProducer::updateRequestName() const
{
  return "queueUpdate";
}

const char *KxQClientCentralQueueProducer::activeRequestName() const
{
  return "queueIsActive";
}

const char *KxQClientCentralQueueProducer::defaultPrioritiesRequestName() const
{
  return "queueShowDefaultPriorities";
}
