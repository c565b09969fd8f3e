#ifndef KXQQUEUEJOBUPDATESEVENT_H
#define KXQQUEUEJOBUPDATESEVENT_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include <QVector>

#include <utility>

/// The segment updates of one queue answer for the queue model, in the
/// order they came; when asked, the model is marked initialized after them.
class KxQQueueJobUpdatesEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 17001
  };

  KxQQueueJobUpdatesEvent(QVector<KxQQueueJobSegmentRecord> records, bool isInitializedAfter)
      : KxQCustomEvent(EVENT_TYPE), myRecords(std::move(records)),
        myIsInitializedAfter(isInitializedAfter)
  {
  }
  ~KxQQueueJobUpdatesEvent() override = default;

  QVector<KxQQueueJobSegmentRecord> myRecords;
  bool myIsInitializedAfter;
};

#endif // KXQQUEUEJOBUPDATESEVENT_H
