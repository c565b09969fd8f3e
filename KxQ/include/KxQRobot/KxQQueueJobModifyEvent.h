#ifndef KXQQUEUEJOBMODIFYEVENT_H
#define KXQQUEUEJOBMODIFYEVENT_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQRobot/KxQQueueJobModifyRecord.h"

/// A modify answer for the queue model.
class KxQQueueJobModifyEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 19000
  };

  explicit KxQQueueJobModifyEvent(const KxQQueueJobModifyRecord &record)
      : KxQCustomEvent(EVENT_TYPE), myRecord(record)
  {
  }
  ~KxQQueueJobModifyEvent() override = default;

  KxQQueueJobModifyRecord myRecord;
};

#endif // KXQQUEUEJOBMODIFYEVENT_H
