#ifndef KXQQUEUEJOBDEFAULTPRIORITIESEVENT_H
#define KXQQUEUEJOBDEFAULTPRIORITIESEVENT_H

#include "KxQCore/KxQCustomEvent.h"

/// The queue manager's default pickup and dropoff priorities.
class KxQQueueJobDefaultPrioritiesEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 20000
  };

  KxQQueueJobDefaultPrioritiesEvent(int pickupPriority, int dropoffPriority)
      : KxQCustomEvent(EVENT_TYPE), myPickupPriority(pickupPriority),
        myDropoffPriority(dropoffPriority)
  {
  }
  ~KxQQueueJobDefaultPrioritiesEvent() override = default;

  int myPickupPriority;
  int myDropoffPriority;
};

#endif // KXQQUEUEJOBDEFAULTPRIORITIESEVENT_H
