#ifndef KXQQUEUEDATAITEMBASE_H
#define KXQQUEUEDATAITEMBASE_H

#include <QDateTime>
#include <QObject>
#include <QString>

/// A row of the job queue: a job or one of its segments. The queue model
/// reads and writes both through this interface.
class KxQQueueDataItemBase : public QObject
{
  Q_OBJECT

public:
  explicit KxQQueueDataItemBase(const QString &id, QObject *parent = nullptr);
  ~KxQQueueDataItemBase() override;

  /// The segment id of a segment, the job id of a job.
  virtual QString id() const;
  virtual int priority() const = 0;
  virtual int jobSegmentState() const = 0;
  virtual QString jobSegmentSubStateString() const = 0;
  virtual QString goalName() const = 0;
  virtual QString robotName() const = 0;
  virtual QDateTime timeQueued() const = 0;
  virtual QDateTime timeCompleted() const = 0;
  virtual int failCount() const = 0;
  virtual int jobSegmentSubState() const = 0;
  virtual QString linkedSegmentId() const = 0;
  virtual int jobSegmentType() const = 0;
  virtual int failureReason() const = 0;
  virtual QString errString() const = 0;
  virtual int jobType() const = 0;
  virtual QString swappedJobId() const = 0;
  virtual int jobState() const = 0;

  virtual void setId(const QString &id) = 0;
  virtual void setPriority(int priority) = 0;
  virtual void setJobSegmentState(int state) = 0;
  virtual void setJobSegmentSubStateString(const QString &text) = 0;
  virtual void setGoalName(const QString &goalName) = 0;
  virtual void setRobotName(const QString &robotName) = 0;
  virtual void setTimeQueued(const QDateTime &time) = 0;
  virtual void setTimeCompleted(const QDateTime &time) = 0;
  virtual void setFailCount(int count) = 0;
  virtual void setJobSegmentSubState(int subState) = 0;
  virtual void setLinkedSegmentId(const QString &id) = 0;
  virtual void setJobSegmentType(int type) = 0;
  virtual void setFailureReason(int reason) = 0;
  virtual void setErrString(const QString &text) = 0;
  virtual void setJobType(int type) = 0;
  virtual void setSwappedJobId(const QString &id) = 0;
  virtual void setJobState(int state) = 0;

  /// A goal or priority change asked of the server and not yet confirmed
  /// hides the server's value until the answer arrives.
  virtual bool isGoalModifiable() const = 0;
  virtual void setModifiedGoalName(const QString &goalName) = 0;
  virtual bool isGoalNameModified() const = 0;
  virtual bool isPriorityModifiable() const = 0;
  virtual void setModifiedPriority(int priority) = 0;
  virtual bool isPriorityModified() const = 0;
  virtual void clearModified() = 0;
  /// No failure reason, no error text, no pending change.
  virtual void clearFailure() = 0;
  virtual bool isCancellable() const = 0;
  virtual void dump(const QString &caller) const;

signals:
  void idChanged();

protected:
  QString myId;
};

#endif // KXQQUEUEDATAITEMBASE_H
