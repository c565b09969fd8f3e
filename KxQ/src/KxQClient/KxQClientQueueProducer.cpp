#include "KxQClient/KxQClientQueueProducer.h"

KxQClientQueueProducer::KxQClientQueueProducer(KxClientBase *client)
    : KxQClientQueueProducerBase(client, true)
{
}

KxQClientQueueProducer::~KxQClientQueueProducer() = default;

const char *KxQClientQueueProducer::jobListRequestName()
{
  return "queueQueryLocal";
}

const char *KxQClientQueueProducer::createRequestName() const
{
  return jobListRequestName();
}

const char *KxQClientQueueProducer::updateRequestName() const
{
  return "queueUpdateLocal";
}

const char *KxQClientQueueProducer::activeRequestName() const
{
  return "queueIsActiveLocal";
}

const char *KxQClientQueueProducer::defaultPrioritiesRequestName() const
{
  return "queueShowDefaultPrioritiesLocal";
}
