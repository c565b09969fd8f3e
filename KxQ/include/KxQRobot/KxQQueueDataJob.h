#ifndef KXQQUEUEDATAJOB_H
#define KXQQUEUEDATAJOB_H

#include "KxQRobot/KxQQueueDataItemBase.h"

#include <QList>
#include <QMutex>

class KxQQueueDataJobSegment;

/// A job of the queue: its segments in queue order, owned. Most of its
/// values are those of its current segment.
class KxQQueueDataJob : public KxQQueueDataItemBase
{
  Q_OBJECT

public:
  explicit KxQQueueDataJob(const QString &id, QObject *parent = nullptr);
  ~KxQQueueDataJob() override;

  /// A new job with its segments from a queue command text ("queuePickup",
  /// "queueDropoff", "queuePickupDropoff", "queueMulti"), each segment in
  /// the given state; null for any other or an incomplete text.
  static KxQQueueDataJob *createJobFromCommand(const QString &command, int segmentState);

  int priority() const override;
  int jobSegmentState() const override;
  QString jobSegmentSubStateString() const override;
  QString goalName() const override;
  QString robotName() const override;
  QDateTime timeQueued() const override;
  QDateTime timeCompleted() const override;
  int failCount() const override;
  int jobSegmentSubState() const override;
  QString linkedSegmentId() const override;
  int jobSegmentType() const override;
  int failureReason() const override;
  QString errString() const override;
  int jobType() const override;
  QString swappedJobId() const override;
  int jobState() const override;

  void setId(const QString &id) override;
  void setPriority(int priority) override;
  void setJobSegmentState(int state) override;
  void setJobSegmentSubStateString(const QString &text) override;
  void setGoalName(const QString &goalName) override;
  void setRobotName(const QString &robotName) override;
  void setTimeQueued(const QDateTime &time) override;
  void setTimeCompleted(const QDateTime &time) override;
  void setFailCount(int count) override;
  void setJobSegmentSubState(int subState) override;
  void setLinkedSegmentId(const QString &id) override;
  void setJobSegmentType(int type) override;
  void setFailureReason(int reason) override;
  void setErrString(const QString &text) override;
  void setJobType(int type) override;
  void setSwappedJobId(const QString &id) override;
  void setJobState(int state) override;

  bool isGoalModifiable() const override;
  void setModifiedGoalName(const QString &goalName) override;
  bool isGoalNameModified() const override;
  bool isPriorityModifiable() const override;
  void setModifiedPriority(int priority) override;
  bool isPriorityModified() const override;
  void clearModified() override;
  void clearFailure() override;
  /// True when any of its segments is.
  bool isCancellable() const override;
  void dump(const QString &caller) const override;

  /// A copy of the segment list.
  QList<KxQQueueDataJobSegment *> jobSegmentList() const;
  /// The list's size and entries, read without the lock (GUI thread).
  int jobSegmentCount() const;
  KxQQueueDataJobSegment *jobSegmentAt(int index) const;
  void addJobSegment(KxQQueueDataJobSegment *jobSegment);
  void moveJobSegment(KxQQueueDataJobSegment *jobSegment, int index);
  /// Takes the segment out of the list without deleting it.
  void removeJobSegment(KxQQueueDataJobSegment *jobSegment);
  void deleteJobSegments();
  /// The first segment whose id equals, ignoring case.
  KxQQueueDataJobSegment *findJobSegment(const QString &segmentId);
  KxQQueueDataJobSegment *findJobSegmentByLinkedId(const QString &linkedSegmentId) const;
  bool isJobSegmentBefore(KxQQueueDataJobSegment *left, KxQQueueDataJobSegment *right,
                          bool isReverse);
  /// The first segment not completed; the last one when all are.
  KxQQueueDataJobSegment *currentJobSegment() const;
  /// Whether the job has the segments and goals its type needs.
  bool isComplete() const;
  /// The queue command that makes this job ("queuePickup", ...), with the
  /// pending goal names and priorities; empty for an incomplete job.
  QString commandText() const;
  /// The goal name in double quotes when it holds a space.
  static QString quoteIfSpaced(const QString &goalName);

signals:
  void jobSegmentListChanged();
  void jobTypeChanged();
  void jobStateChanged();

private:
  static QString parseGoalName(const QStringList &parts, int *index, QString *remainingText,
                               bool *isOk);

  QMutex myJobSegmentListMutex;
  QList<KxQQueueDataJobSegment *> myJobSegmentList;
  int myJobType;
  int myJobState;
};

#endif // KXQQUEUEDATAJOB_H
