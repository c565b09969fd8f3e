#ifndef KXQQUEUEJOBUPDATEEVENT_H
#define KXQQUEUEJOBUPDATEEVENT_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

/// A segment update for the queue model.
class KxQQueueJobUpdateEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 17000
  };

  explicit KxQQueueJobUpdateEvent(const KxQQueueJobSegmentRecord &record)
      : KxQCustomEvent(EVENT_TYPE), myRecord(record)
  {
  }
  ~KxQQueueJobUpdateEvent() override = default;

  KxQQueueJobSegmentRecord myRecord;
};

#endif // KXQQUEUEJOBUPDATEEVENT_H
