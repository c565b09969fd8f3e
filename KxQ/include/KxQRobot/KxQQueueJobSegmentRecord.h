#ifndef KXQQUEUEJOBSEGMENTRECORD_H
#define KXQQUEUEJOBSEGMENTRECORD_H

#include <QDateTime>
#include <QString>

/// The values of one job segment as the queue manager reports them. A
/// removal notice carries the first eleven.
struct KxQQueueJobSegmentRecord
{
  QString segmentId;
  QString jobId;
  int priority = 0;
  int segmentState = -1;
  QString subStateText;
  QString goalName;
  QString robotName;
  QDateTime timeQueued;
  QDateTime timeCompleted;
  int failCount = 0;
  int subState = -1;
  QString linkedSegmentId;
  int jobType = -1;
  QString swappedJobId;
  int jobState = -1;
  int segmentType = -1;
};

#endif // KXQQUEUEJOBSEGMENTRECORD_H
