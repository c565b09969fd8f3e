#ifndef KXQQUEUEDATAJOBSEGMENT_H
#define KXQQUEUEDATAJOBSEGMENT_H

#include "KxQRobot/KxQQueueDataItemBase.h"

class KxQQueueDataJob;
struct KxQQueueJobSegmentRecord;

/// One stop of a job: a pickup or a dropoff at a goal, with its state,
/// robot, times and failure. Its id never changes after construction.
class KxQQueueDataJobSegment : public KxQQueueDataItemBase
{
  Q_OBJECT
  Q_PROPERTY(QString jobId READ jobId CONSTANT)
  Q_PROPERTY(QString jobSegmentId READ id CONSTANT)
  Q_PROPERTY(int priority READ priority NOTIFY priorityChanged)
  Q_PROPERTY(QString goalName READ goalName NOTIFY goalNameChanged)
  Q_PROPERTY(QString robotName READ robotName NOTIFY robotNameChanged)
  Q_PROPERTY(QDateTime timeQueued READ timeQueued NOTIFY timeQueuedChanged)
  Q_PROPERTY(QDateTime timeCompleted READ timeCompleted NOTIFY timeCompletedChanged)
  Q_PROPERTY(int jobState READ jobState NOTIFY jobStateChanged)
  Q_PROPERTY(int jobSegmentType READ jobSegmentType NOTIFY jobSegmentTypeChanged)
  Q_PROPERTY(int jobSegmentSubState READ jobSegmentSubState NOTIFY jobSegmentSubStateChanged)

public:
  /// A segment type of -1 is taken from the id ("PICKUP<n>" 1, "DROPOFF<n>" 2).
  KxQQueueDataJobSegment(const QString &id, KxQQueueDataJob *job, int priority, int state,
                         const QString &subStateText, const QString &goalName,
                         const QString &robotName, const QDateTime &timeQueued,
                         const QDateTime &timeCompleted, int failCount, int subState,
                         const QString &linkedSegmentId, int jobType, const QString &swappedJobId,
                         int jobState, int segmentType, QObject *parent = nullptr);
  ~KxQQueueDataJobSegment() override;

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

  /// Refuses to change the id (logs the attempt).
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
  /// Sets the job's type first.
  void setJobType(int type) override;
  void setSwappedJobId(const QString &id) override;
  /// Sets the job's state first.
  void setJobState(int state) override;

  bool isGoalModifiable() const override;
  void setModifiedGoalName(const QString &goalName) override;
  bool isGoalNameModified() const override;
  bool isPriorityModifiable() const override;
  void setModifiedPriority(int priority) override;
  bool isPriorityModified() const override;
  void clearModified() override;
  void clearFailure() override;
  bool isCancellable() const override;
  void dump(const QString &caller) const override;

  /// Whether the record's values are those the segment holds already, so
  /// that applying them (all but the segment type, the failure and the
  /// pending edits) would change nothing, its job's type and state included.
  bool holdsValues(const KxQQueueJobSegmentRecord &record) const;

  KxQQueueDataJob *job() const;
  QString jobId() const;
  void setJob(KxQQueueDataJob *job);

signals:
  void jobChanged();
  void priorityChanged();
  void jobSegmentStateChanged();
  void jobSegmentSubStateStringChanged();
  void goalNameChanged();
  void robotNameChanged();
  void timeQueuedChanged();
  void timeCompletedChanged();
  void failCountChanged();
  void jobSegmentSubStateChanged();
  void linkedSegmentIdChanged();
  void jobSegmentTypeChanged();
  void failureReasonChanged();
  void errStringChanged();
  void jobTypeChanged();
  void swappedJobIdChanged();
  void jobStateChanged();

private:
  KxQQueueDataJob *myJob;
  int myPriority;
  int myModifiedPriority;
  bool myIsPriorityModified;
  int myState;
  QString mySubStateText;
  QString myGoalName;
  QString myModifiedGoalName;
  bool myIsGoalNameModified;
  QString myRobotName;
  QDateTime myTimeQueued;
  QDateTime myTimeCompleted;
  int myFailCount;
  int mySubState;
  QString myLinkedSegmentId;
  int myFailureReason;
  QString myErrString;
  int myJobType;
  QString mySwappedJobId;
  int myJobState;
  int mySegmentType;
};

#endif // KXQQUEUEDATAJOBSEGMENT_H
