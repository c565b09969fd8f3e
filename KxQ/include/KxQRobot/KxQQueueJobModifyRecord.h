#ifndef KXQQUEUEJOBMODIFYRECORD_H
#define KXQQUEUEJOBMODIFYRECORD_H

#include <QString>

/// The queue manager's answer to a goal (type 5) or priority (type 6)
/// change, or a failure (type -1).
struct KxQQueueJobModifyRecord
{
  QString segmentId;
  int modifyType = 0;
  QString goalName;
  int priority = 0;
  int failureReason = 0;
  QString errorText;
};

#endif // KXQQUEUEJOBMODIFYRECORD_H
