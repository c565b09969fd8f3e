#include "KxQRobot/KxQQueueDataJobSegment.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include "config/OxnQMStates.h"

#include <QRegularExpression>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQQueueDataJobSegment";

/// Stores a value and emits its signal when it changed.
template <typename T, typename Signal>
void change(KxQQueueDataJobSegment *segment, T *field, const T &value, Signal signal)
{
  if (*field == value)
    return;
  *field = value;
  emit(segment->*signal)();
}
} // namespace

KxQQueueDataJobSegment::KxQQueueDataJobSegment(
    const QString &id, KxQQueueDataJob *job, int priority, int state, const QString &subStateText,
    const QString &goalName, const QString &robotName, const QDateTime &timeQueued,
    const QDateTime &timeCompleted, int failCount, int subState, const QString &linkedSegmentId,
    int jobType, const QString &swappedJobId, int jobState, int segmentType, QObject *parent)
    : KxQQueueDataItemBase(id, parent), myJob(job), myPriority(priority), myModifiedPriority(0),
      myIsPriorityModified(false), myState(state), mySubStateText(subStateText),
      myGoalName(goalName), myIsGoalNameModified(false), myRobotName(robotName),
      myTimeQueued(timeQueued), myTimeCompleted(timeCompleted), myFailCount(failCount),
      mySubState(subState), myLinkedSegmentId(linkedSegmentId), myFailureReason(0),
      myJobType(jobType), mySwappedJobId(swappedJobId), myJobState(jobState),
      mySegmentType(segmentType)
{
  if (segmentType == -1)
  {
    static const QRegularExpression pickup(QStringLiteral("\\APICKUP(\\d+)\\z"));
    static const QRegularExpression dropoff(QStringLiteral("\\ADROPOFF(\\d+)\\z"));
    if (pickup.match(id).hasMatch())
      setJobSegmentType(OxnQMStates::JST_Pickup);
    else if (dropoff.match(id).hasMatch())
      setJobSegmentType(OxnQMStates::JST_Dropoff);
  }
}

KxQQueueDataJobSegment::~KxQQueueDataJobSegment() = default;

int KxQQueueDataJobSegment::priority() const
{
  return myIsPriorityModified ? myModifiedPriority : myPriority;
}

int KxQQueueDataJobSegment::jobSegmentState() const
{
  return myState;
}

QString KxQQueueDataJobSegment::jobSegmentSubStateString() const
{
  return mySubStateText;
}

QString KxQQueueDataJobSegment::goalName() const
{
  return myIsGoalNameModified ? myModifiedGoalName : myGoalName;
}

QString KxQQueueDataJobSegment::robotName() const
{
  return myRobotName;
}

QDateTime KxQQueueDataJobSegment::timeQueued() const
{
  return myTimeQueued;
}

QDateTime KxQQueueDataJobSegment::timeCompleted() const
{
  return myTimeCompleted;
}

int KxQQueueDataJobSegment::failCount() const
{
  return myFailCount;
}

int KxQQueueDataJobSegment::jobSegmentSubState() const
{
  return mySubState;
}

QString KxQQueueDataJobSegment::linkedSegmentId() const
{
  return myLinkedSegmentId;
}

int KxQQueueDataJobSegment::jobSegmentType() const
{
  return mySegmentType;
}

int KxQQueueDataJobSegment::failureReason() const
{
  return myFailureReason;
}

QString KxQQueueDataJobSegment::errString() const
{
  return myErrString;
}

int KxQQueueDataJobSegment::jobType() const
{
  return myJobType;
}

QString KxQQueueDataJobSegment::swappedJobId() const
{
  return mySwappedJobId;
}

int KxQQueueDataJobSegment::jobState() const
{
  return myJobState;
}

bool KxQQueueDataJobSegment::holdsValues(const KxQQueueJobSegmentRecord &record) const
{
  if (myJob != nullptr &&
      (myJob->jobType() != record.jobType || myJob->jobState() != record.jobState))
    return false;
  return record.segmentId == myId && record.priority == myPriority &&
         record.segmentState == myState && record.subStateText == mySubStateText &&
         record.goalName == myGoalName && record.robotName == myRobotName &&
         record.timeQueued == myTimeQueued && record.timeCompleted == myTimeCompleted &&
         record.failCount == myFailCount && record.subState == mySubState &&
         record.linkedSegmentId == myLinkedSegmentId && record.jobType == myJobType &&
         record.swappedJobId == mySwappedJobId && record.jobState == myJobState;
}

void KxQQueueDataJobSegment::setId(const QString &id)
{
  if (id == myId)
    return;
  qDebug() << "KxQQueueDataJobSegment::setId()"
           << "cannot change from old =" << myId << "to new =" << id;
}

void KxQQueueDataJobSegment::setPriority(int priority)
{
  change(this, &myPriority, priority, &KxQQueueDataJobSegment::priorityChanged);
}

void KxQQueueDataJobSegment::setJobSegmentState(int state)
{
  change(this, &myState, state, &KxQQueueDataJobSegment::jobSegmentStateChanged);
}

void KxQQueueDataJobSegment::setJobSegmentSubStateString(const QString &text)
{
  change(this, &mySubStateText, text, &KxQQueueDataJobSegment::jobSegmentSubStateStringChanged);
}

void KxQQueueDataJobSegment::setGoalName(const QString &goalName)
{
  change(this, &myGoalName, goalName, &KxQQueueDataJobSegment::goalNameChanged);
}

void KxQQueueDataJobSegment::setRobotName(const QString &robotName)
{
  change(this, &myRobotName, robotName, &KxQQueueDataJobSegment::robotNameChanged);
}

void KxQQueueDataJobSegment::setTimeQueued(const QDateTime &time)
{
  change(this, &myTimeQueued, time, &KxQQueueDataJobSegment::timeQueuedChanged);
}

void KxQQueueDataJobSegment::setTimeCompleted(const QDateTime &time)
{
  change(this, &myTimeCompleted, time, &KxQQueueDataJobSegment::timeCompletedChanged);
}

void KxQQueueDataJobSegment::setFailCount(int count)
{
  change(this, &myFailCount, count, &KxQQueueDataJobSegment::failCountChanged);
}

void KxQQueueDataJobSegment::setJobSegmentSubState(int subState)
{
  change(this, &mySubState, subState, &KxQQueueDataJobSegment::jobSegmentSubStateChanged);
}

void KxQQueueDataJobSegment::setLinkedSegmentId(const QString &id)
{
  change(this, &myLinkedSegmentId, id, &KxQQueueDataJobSegment::linkedSegmentIdChanged);
}

void KxQQueueDataJobSegment::setJobSegmentType(int type)
{
  change(this, &mySegmentType, type, &KxQQueueDataJobSegment::jobSegmentTypeChanged);
}

void KxQQueueDataJobSegment::setFailureReason(int reason)
{
  change(this, &myFailureReason, reason, &KxQQueueDataJobSegment::failureReasonChanged);
}

void KxQQueueDataJobSegment::setErrString(const QString &text)
{
  change(this, &myErrString, text, &KxQQueueDataJobSegment::errStringChanged);
}

void KxQQueueDataJobSegment::setJobType(int type)
{
  if (myJob != nullptr)
    myJob->setJobType(type);
  change(this, &myJobType, type, &KxQQueueDataJobSegment::jobTypeChanged);
}

void KxQQueueDataJobSegment::setSwappedJobId(const QString &id)
{
  change(this, &mySwappedJobId, id, &KxQQueueDataJobSegment::swappedJobIdChanged);
}

void KxQQueueDataJobSegment::setJobState(int state)
{
  if (myJob != nullptr)
    myJob->setJobState(state);
  change(this, &myJobState, state, &KxQQueueDataJobSegment::jobStateChanged);
}

bool KxQQueueDataJobSegment::isGoalModifiable() const
{
  if (myState == OxnQMStates::QMC_JSS_InvalidJobState || myState == OxnQMStates::QMC_JSS_Pending)
    return true;
  if (myState != OxnQMStates::QMC_JSS_InProgress)
    return false;
  return (mySubState >= OxnQMStates::JSSS_UnAllocated && mySubState <= OxnQMStates::JSSS_Driving) ||
         mySubState == OxnQMStates::JSSS_Buffering || mySubState == OxnQMStates::JSSS_Buffered;
}

void KxQQueueDataJobSegment::setModifiedGoalName(const QString &goalName)
{
  myModifiedGoalName = goalName;
  myIsGoalNameModified = true;
}

bool KxQQueueDataJobSegment::isGoalNameModified() const
{
  return myIsGoalNameModified;
}

bool KxQQueueDataJobSegment::isPriorityModifiable() const
{
  if (myJob == nullptr || myJob->jobSegmentCount() == 0)
    return false;
  const KxQQueueDataJobSegment *first = myJob->jobSegmentAt(0);
  return first != nullptr && first->id() == myId && isGoalModifiable();
}

void KxQQueueDataJobSegment::setModifiedPriority(int priority)
{
  myModifiedPriority = priority;
  myIsPriorityModified = true;
}

bool KxQQueueDataJobSegment::isPriorityModified() const
{
  return myIsPriorityModified;
}

void KxQQueueDataJobSegment::clearModified()
{
  myIsGoalNameModified = false;
  myIsPriorityModified = false;
}

void KxQQueueDataJobSegment::clearFailure()
{
  myFailureReason = 0;
  myErrString.clear();
  clearModified();
}

bool KxQQueueDataJobSegment::isCancellable() const
{
  return myState == OxnQMStates::QMC_JSS_InvalidJobState ||
         myState == OxnQMStates::QMC_JSS_Pending || myState == OxnQMStates::QMC_JSS_InProgress;
}

void KxQQueueDataJobSegment::dump(const QString &caller) const
{
  if (!KXQ_ASSERT(myJob != NULL, UNIT))
    return;
  qDebug() << QString("KxQQueueDataJobSegment::%1").arg(caller) << "Job ID:" << myJob->id()
           << "Segment ID:" << myId
           << "Job Segment State:" << OxnQMStates::getClientJobSegmentStateName(myState).c_str()
           << "Job Segment Substate:" << mySubStateText << "Goal:" << myGoalName;
}

KxQQueueDataJob *KxQQueueDataJobSegment::job() const
{
  return myJob;
}

QString KxQQueueDataJobSegment::jobId() const
{
  if (!KXQ_ASSERT(myJob != NULL, UNIT))
    return QString("");
  return myJob->id();
}

void KxQQueueDataJobSegment::setJob(KxQQueueDataJob *job)
{
  if (job == myJob)
    return;
  myJob = job;
  emit jobChanged();
}
