#ifndef KXQQUEUEJOBCLEANSEEVENT_H
#define KXQQUEUEJOBCLEANSEEVENT_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

/// A segment's removal from the queue, for the queue model.
class KxQQueueJobCleanseEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 18000
  };

  explicit KxQQueueJobCleanseEvent(const KxQQueueJobSegmentRecord &record)
      : KxQCustomEvent(EVENT_TYPE), myRecord(record)
  {
  }
  ~KxQQueueJobCleanseEvent() override = default;

  KxQQueueJobSegmentRecord myRecord;
};

#endif // KXQQUEUEJOBCLEANSEEVENT_H
