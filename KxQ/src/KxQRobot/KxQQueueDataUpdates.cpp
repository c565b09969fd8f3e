// Changes of the job queue: the posted updates, removals, modify answers
// and default priorities applied on the GUI thread, the assembly of jobs
// from segments that arrive one at a time, and the local edits with the
// queue commands they send.

#include "KxQRobot/KxQQueueData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalListContainer.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQQueueJobCleanseEvent.h"
#include "KxQRobot/KxQQueueJobDefaultPrioritiesEvent.h"
#include "KxQRobot/KxQQueueJobModifyEvent.h"
#include "KxQRobot/KxQQueueJobUpdateEvent.h"
#include "KxQRobot/KxQQueueJobUpdatesEvent.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include "config/OxnQMStates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtDebug>

#include <functional>
#include <mutex>
#include <utility>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQQueueData";

typedef std::lock_guard<QMutex> Locker;

QString queueText(const char *utf8)
{
  return utf8 != nullptr ? QString::fromUtf8(utf8) : QString();
}

QDateTime queueTimeOf(unsigned int secondsSinceEpoch)
{
  return QDateTime::fromSecsSinceEpoch(qint64(secondsSinceEpoch));
}

bool isModifyState(int state)
{
  return state == OxnQMStates::QMC_JSS_BeforeModify || state == OxnQMStates::QMC_JSS_AfterModify ||
         state == OxnQMStates::QMC_JSS_InterruptedByModify;
}

bool isFinalState(int state)
{
  return state == OxnQMStates::QMC_JSS_Completed || state == OxnQMStates::QMC_JSS_Cancelled;
}

/// From this many records on, an answer's emptied list goes back to the
/// thread that posts answers, to be freed there.
const int SPENT_HANDOFF = 64;
} // namespace

// ---------------------------------------------------------------------------
// Posts (any thread: they touch no member but the spent lists, under their lock)
// ---------------------------------------------------------------------------

void KxQQueueData::postJobUpdate(const KxQQueueJobSegmentRecord &record)
{
  freeSpentRecords();
  KxQPostBatch::post(this, new KxQQueueJobUpdateEvent(record));
}

void KxQQueueData::freeSpentRecords()
{
  // The lists of answers already applied are freed here, on the thread
  // that made them.
  std::vector<QVector<KxQQueueJobSegmentRecord>> spent;
  {
    std::lock_guard<std::mutex> locker(mySpentMutex);
    if (mySpentRecords.empty())
      return;
    spent.swap(mySpentRecords);
  }
}

void KxQQueueData::postJobUpdates(QVector<KxQQueueJobSegmentRecord> records,
                                  bool isInitializedAfter)
{
  freeSpentRecords();
  KxQPostBatch::post(this, new KxQQueueJobUpdatesEvent(std::move(records), isInitializedAfter));
}

void KxQQueueData::postJobUpdate(const char *segmentId, const char *jobId, int priority,
                                 int segmentState, const char *subStateText, const char *goalName,
                                 const char *robotName, unsigned int timeQueued,
                                 unsigned int timeCompleted, int failCount, int subState,
                                 const char *linkedSegmentId, int jobType, const char *swappedJobId,
                                 int jobState, int segmentType)
{
  KxQQueueJobSegmentRecord record;
  record.segmentId = queueText(segmentId);
  record.jobId = queueText(jobId);
  record.priority = priority;
  record.segmentState = segmentState;
  record.subStateText = queueText(subStateText);
  record.goalName = queueText(goalName);
  record.robotName = queueText(robotName);
  record.timeQueued = queueTimeOf(timeQueued);
  record.timeCompleted = queueTimeOf(timeCompleted);
  record.failCount = failCount;
  record.subState = subState;
  record.linkedSegmentId = queueText(linkedSegmentId);
  record.jobType = jobType;
  record.swappedJobId = queueText(swappedJobId);
  record.jobState = jobState;
  record.segmentType = segmentType;
  postJobUpdate(record);
}

void KxQQueueData::postJobCleanse(const KxQQueueJobSegmentRecord &record)
{
  KxQPostBatch::post(this, new KxQQueueJobCleanseEvent(record));
}

void KxQQueueData::postJobCleanse(const char *segmentId, const char *jobId, int priority,
                                  int segmentState, const char *subStateText, const char *goalName,
                                  const char *robotName, unsigned int timeQueued,
                                  unsigned int timeCompleted, int failCount, int subState)
{
  KxQQueueJobSegmentRecord record;
  record.segmentId = queueText(segmentId);
  record.jobId = queueText(jobId);
  record.priority = priority;
  record.segmentState = segmentState;
  record.subStateText = queueText(subStateText);
  record.goalName = queueText(goalName);
  record.robotName = queueText(robotName);
  record.timeQueued = queueTimeOf(timeQueued);
  record.timeCompleted = queueTimeOf(timeCompleted);
  record.failCount = failCount;
  record.subState = subState;
  postJobCleanse(record);
}

void KxQQueueData::postJobModify(const KxQQueueJobModifyRecord &record)
{
  KxQPostBatch::post(this, new KxQQueueJobModifyEvent(record));
}

void KxQQueueData::postJobModify(const char *segmentId, int modifyType, const char *goalName,
                                 int priority, int failureReason, const char *errorText)
{
  KxQQueueJobModifyRecord record;
  record.segmentId = queueText(segmentId);
  record.modifyType = modifyType;
  record.goalName = queueText(goalName);
  record.priority = priority;
  record.failureReason = failureReason;
  record.errorText = queueText(errorText);
  postJobModify(record);
}

void KxQQueueData::postDefaultPriorities(int pickupPriority, int dropoffPriority)
{
  KxQPostBatch::post(this, new KxQQueueJobDefaultPrioritiesEvent(pickupPriority, dropoffPriority));
}

void KxQQueueData::postClear()
{
  KxQPostBatch::post(this, new KxQCustomEvent(CLEAR_EVENT_TYPE));
}

// ---------------------------------------------------------------------------
// Applying the events (GUI thread)
// ---------------------------------------------------------------------------

void KxQQueueData::logError(const char *error)
{
  qDebug() << robotLabel() << "KxQQueueData::customEvent()" << error;
}

void KxQQueueData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (testFlags(FLAG_DELETE_PENDING))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  PendingChange change;
  change.type = int(event->type());
  switch (change.type)
  {
  case KxQEmitSignalEvent::EVENT_TYPE:
  {
    KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent->mySignalCode == SIGNAL_IN_PROGRESS_SEGMENT_ID_CHANGED)
    {
      {
        Locker locker(myMutex);
        myIsInProgressSignalPending = false;
      }
      emit inProgressSegmentIdChanged();
    }
    else if (signalEvent->mySignalCode == SIGNAL_SET_INITIALIZED && !myPendingChanges.empty() &&
             signalEvent->myArg1 != nullptr)
    {
      // Initialized only once the changes posted before it are in.
      change.first = signalEvent->myArg1->toBool() ? 1 : 0;
      myPendingChanges.push_back(std::move(change));
    }
    else
      KxQDataSubject::customEvent(event);
    return;
  }
  case KxQQueueJobUpdatesEvent::EVENT_TYPE:
  {
    KxQQueueJobUpdatesEvent *updates = dynamic_cast<KxQQueueJobUpdatesEvent *>(event);
    if (updates == nullptr)
    {
      logError("Error in setting the job");
      return;
    }
    // An answer waits for the next turn's slice, behind any that still wait:
    // the answers that reach one turn together (a long list comes as many)
    // share one slice, not one slice each.
    for (KxQQueueJobSegmentRecord &record : updates->myRecords)
    {
      PendingChange update;
      update.type = KxQQueueJobUpdateEvent::EVENT_TYPE;
      update.record = std::move(record);
      myPendingChanges.push_back(std::move(update));
    }
    if (updates->myRecords.size() >= SPENT_HANDOFF)
    {
      // Freed here, the list would wait on the allocations of the thread
      // that made it while that thread reads the next answer (stalls of
      // 50-250 ms on a loaded machine): that thread frees it on its next
      // post.
      std::lock_guard<std::mutex> locker(mySpentMutex);
      mySpentRecords.push_back(std::move(updates->myRecords));
    }
    if (updates->myIsInitializedAfter)
    {
      PendingChange initialized;
      initialized.type = KxQEmitSignalEvent::EVENT_TYPE;
      initialized.first = 1;
      myPendingChanges.push_back(std::move(initialized));
    }
    postContinue();
    return;
  }
  case KxQQueueJobUpdateEvent::EVENT_TYPE:
  {
    KxQQueueJobUpdateEvent *update = dynamic_cast<KxQQueueJobUpdateEvent *>(event);
    if (update == nullptr)
    {
      logError("Error in setting the job");
      return;
    }
    change.record = update->myRecord;
    break;
  }
  case KxQQueueJobCleanseEvent::EVENT_TYPE:
  {
    KxQQueueJobCleanseEvent *cleanse = dynamic_cast<KxQQueueJobCleanseEvent *>(event);
    if (cleanse == nullptr)
    {
      logError("Error in removing the job");
      return;
    }
    change.record = cleanse->myRecord;
    break;
  }
  case KxQQueueJobModifyEvent::EVENT_TYPE:
  {
    KxQQueueJobModifyEvent *answer = dynamic_cast<KxQQueueJobModifyEvent *>(event);
    if (answer == nullptr)
    {
      logError("Error in modifying the job");
      return;
    }
    change.modify = answer->myRecord;
    break;
  }
  case KxQQueueJobDefaultPrioritiesEvent::EVENT_TYPE:
  {
    KxQQueueJobDefaultPrioritiesEvent *priorities =
        dynamic_cast<KxQQueueJobDefaultPrioritiesEvent *>(event);
    if (priorities == nullptr)
    {
      logError("Error in setting the default priorities");
      return;
    }
    change.first = priorities->myPickupPriority;
    change.second = priorities->myDropoffPriority;
    break;
  }
  case CLEAR_EVENT_TYPE:
    break;
  case CONTINUE_EVENT_TYPE:
  {
    myIsContinuePosted = false;
    QElapsedTimer clock;
    clock.start();
    applyPending(clock);
    emitFlushRanges(clock);
    return;
  }
  default:
    KxQDataSubject::customEvent(event);
    return;
  }
  // Behind changes that still wait, or at once.
  if (!myPendingChanges.empty())
    myPendingChanges.push_back(std::move(change));
  else
    applyChange(change);
}

void KxQQueueData::applyChange(const PendingChange &change)
{
  switch (change.type)
  {
  case KxQQueueJobUpdateEvent::EVENT_TYPE:
    if (!(myIsTreeMode ? applyJobUpdateTree(change.record) : applyJobUpdateFlat(change.record)))
      logError("Error in setting the job");
    break;
  case KxQQueueJobCleanseEvent::EVENT_TYPE:
    if (!cleanseJobSegment(change.record))
      logError("Error in removing the job");
    break;
  case KxQQueueJobModifyEvent::EVENT_TYPE:
    if (!modify(change.modify))
      logError("Error in modifying the job");
    break;
  case KxQQueueJobDefaultPrioritiesEvent::EVENT_TYPE:
    if (!setDefaultPriorities(change.first, change.second))
      logError("Error in setting the default priorities");
    break;
  case CLEAR_EVENT_TYPE:
    qDebug("KxQQueueData::customEvent() clearing queue data");
    clear();
    break;
  case KxQEmitSignalEvent::EVENT_TYPE:
    setInitialized(change.first != 0);
    break;
  default:
    break;
  }
}

void KxQQueueData::applyPending(const QElapsedTimer &clock)
{
  // A receiver that runs the event loop meanwhile leaves the rest to the
  // call that is already applying.
  if (myIsApplyingPending)
    return;
  myIsApplyingPending = true;
  while (!myPendingChanges.empty())
  {
    const PendingChange change = std::move(myPendingChanges.front());
    myPendingChanges.pop_front();
    applyChange(change);
    if (testFlags(FLAG_DELETE_PENDING))
    {
      myPendingChanges.clear();
      break;
    }
    if (clock.elapsed() >= SLICE_MSEC)
      break;
  }
  myIsApplyingPending = false;
  // A long answer goes in over several turns: the GUI stays responsive.
  if (!myPendingChanges.empty())
    postContinue();
}

void KxQQueueData::postContinue()
{
  if (myIsContinuePosted)
    return;
  myIsContinuePosted = true;
  QCoreApplication::postEvent(this, new KxQCustomEvent(CONTINUE_EVENT_TYPE));
}

bool KxQQueueData::applyJobUpdateTree(const KxQQueueJobSegmentRecord &record)
{
  if (isModifyState(record.segmentState))
    return false;
  QModelIndex found;
  const int jobState = record.jobState;
  if (jobState == OxnQMStates::QJS_Pending || jobState == OxnQMStates::QJS_Completed ||
      jobState == OxnQMStates::QJS_Cancelled)
    found = jobSegmentIndex(record.segmentId);
  else
  {
    // A running job is looked up by its id: a finished job of the same id
    // is passed over.
    const QModelIndex jobIndex = openJobIndex(record.jobId);
    if (jobIndex.isValid())
      found = jobSegmentIndexInJob(jobIndex, record.segmentId);
  }
  return finishJobUpdate(record, found.isValid(),
                         [&] { return updateJobSegmentAt(found, record); });
}

bool KxQQueueData::applyJobUpdateFlat(const KxQQueueJobSegmentRecord &record)
{
  if (isModifyState(record.segmentState))
    return false;
  return finishJobUpdate(record, hasJobSegment(record.segmentId),
                         [&] { return updateJobSegment(record); });
}

bool KxQQueueData::finishJobUpdate(const KxQQueueJobSegmentRecord &record, bool isFound,
                                   const std::function<bool()> &update)
{
  // A central queue keeps no finished segments.
  const bool isDropped = myIsCentral && isFinalState(record.segmentState);
  if (isFound)
  {
    if (!update())
      return false;
    if (isDropped && !removeJobSegment(record.segmentId))
      return false;
  }
  else
  {
    if (isDropped)
      return true;
    if (!createSegmentAndUpdate(record))
      return false;
  }
  postSubjectChanged();
  return true;
}

bool KxQQueueData::startsNewJob(const QString &jobId, const QString &linkedSegmentId)
{
  if (linkedSegmentId.isEmpty() || linkedSegmentId == QLatin1String("None"))
    return true;
  const KxQQueueDataJobSegment *linked = findJobSegment(linkedSegmentId);
  return linked != nullptr && linked->jobId() != jobId;
}

bool KxQQueueData::createSegmentAndUpdate(const KxQQueueJobSegmentRecord &record)
{
  if (!myIsTreeMode)
  {
    KxQQueueDataJob *job = nullptr;
    if (hasJob(record.jobId))
    {
      job = findJob(record.jobId);
      if (!KXQ_ASSERT_TEXT(job != nullptr, "job != NULL", UNIT))
        return false;
    }
    else
    {
      Locker locker(myMutex);
      job = createJob(record.jobId);
    }
    if (job == nullptr)
      return false;
    // The new row follows the job's last segment, which is the end of the
    // table only for the last job.
    int row = job->jobSegmentCount();
    for (const KxQQueueDataJob *before : myJobs)
    {
      if (before == job)
        break;
      if (before != nullptr)
        row += before->jobSegmentCount();
    }
    beginInsertRows(QModelIndex(), row, row);
    KxQQueueDataJobSegment *segment = nullptr;
    {
      Locker locker(myMutex);
      segment = createJobSegment(record, job);
    }
    endInsertRows();
    if (segment == nullptr)
      return false;
    const QModelIndex index = jobSegmentIndex(record.segmentId);
    if (!index.isValid())
      return false;
    noteRow(index, FIRST_COLUMN);
    return true;
  }

  if (startsNewJob(record.jobId, record.linkedSegmentId))
  {
    const int jobRowNumber = myJobs.size();
    beginInsertRows(QModelIndex(), jobRowNumber, jobRowNumber);
    KxQQueueDataJob *job = nullptr;
    {
      Locker locker(myMutex);
      job = createJob(record.jobId);
    }
    endInsertRows();
    if (job == nullptr)
      return false;
    QModelIndex segmentIndex;
    if (!appendJobSegment(job, record, &segmentIndex) || !segmentIndex.isValid())
      return false;
    noteRow(segmentIndex, FIRST_COLUMN);
    return takeInWaitingSegments(job);
  }

  KxQQueueDataJob *job = findJobByLastSegment(record.jobId, record.linkedSegmentId);
  if (job == nullptr)
    return createUnallocatedJobSegment(record) != nullptr;
  QModelIndex segmentIndex;
  if (!appendJobSegment(job, record, &segmentIndex))
    return false;
  if (!segmentIndex.isValid())
  {
    qDebug() << "KxQQueueData::createSegmentAndUpdate()"
             << "invalid index for segment ID =" << record.segmentId;
    return false;
  }
  noteRow(segmentIndex, FIRST_COLUMN);
  // Segments that arrived before this one and follow it join the job now.
  return takeInWaitingSegments(job);
}

bool KxQQueueData::takeInWaitingSegments(KxQQueueDataJob *job)
{
  for (;;)
  {
    KxQQueueDataJobSegment *waiting = nullptr;
    {
      Locker locker(myMutex);
      const KxQQueueDataJobSegment *last = lastJobSegment(job);
      if (last != nullptr)
      {
        for (KxQQueueDataJobSegment *parked : myUnallocatedSegments)
        {
          if (parked != nullptr && parked->linkedSegmentId() == last->id())
          {
            waiting = parked;
            break;
          }
        }
      }
      if (waiting == nullptr)
        return true;
      myUnallocatedSegments.removeOne(waiting);
    }
    const KxQQueueJobSegmentRecord record = recordOf(waiting);
    waiting->deleteLater();
    QModelIndex segmentIndex;
    if (!appendJobSegment(job, record, &segmentIndex) || !segmentIndex.isValid())
      return false;
    noteRow(segmentIndex, FIRST_COLUMN);
  }
}

bool KxQQueueData::appendJobSegment(KxQQueueDataJob *job, const KxQQueueJobSegmentRecord &record,
                                    QModelIndex *segmentIndex)
{
  const QModelIndex jobIndex = index(jobRow(job), 0);
  const int position = job->jobSegmentCount();
  beginInsertRows(jobIndex, position, position);
  KxQQueueDataJobSegment *segment = nullptr;
  {
    Locker locker(myMutex);
    segment = createJobSegment(record, job);
  }
  endInsertRows();
  if (segment == nullptr)
    return false;
  *segmentIndex = jobSegmentIndexInJob(jobIndex, record.segmentId);
  return true;
}

bool KxQQueueData::updateJobSegmentAt(const QModelIndex &index,
                                      const KxQQueueJobSegmentRecord &record)
{
  QModelIndex segmentIndex;
  bool isChanged = true;
  {
    Locker locker(myMutex);
    KxQQueueDataJobSegment *segment = qobject_cast<KxQQueueDataJobSegment *>(itemForIndex(index));
    if (segment == nullptr)
      return false;
    // The segment keeps the id it has.
    KxQQueueJobSegmentRecord values = record;
    values.segmentId = segment->id();
    // A record that repeats the row (as the second job list does) changes
    // no cell.
    isChanged = !segment->holdsValues(values);
    if (isChanged)
      applyJobSegmentFields(segment, values);
    if (record.segmentState == OxnQMStates::QMC_JSS_InProgress)
      setInProgressSegmentId(record.robotName, segment->id());
    else if (inProgressSegmentId(record.robotName) == segment->id())
      setInProgressSegmentId(record.robotName, QString(""));
    segmentIndex = index;
  }
  if (isChanged)
    noteRow(segmentIndex, JOB_ID_COLUMN);
  return true;
}

bool KxQQueueData::updateJobSegment(const KxQQueueJobSegmentRecord &record)
{
  QModelIndex segmentIndex;
  {
    Locker locker(myMutex);
    KxQQueueDataJobSegment *segment = findJobSegment(record.segmentId);
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment != NULL", UNIT))
      return false;
    segmentIndex = jobSegmentIndex(record.segmentId);
    applyJobSegmentFields(segment, record);
    if (record.segmentState == OxnQMStates::QMC_JSS_InProgress)
      setInProgressSegmentId(record.robotName, record.segmentId);
    else if (inProgressSegmentId(record.robotName) == record.segmentId)
      setInProgressSegmentId(record.robotName, QString(""));
  }
  if (segmentIndex.isValid())
    noteRow(segmentIndex, JOB_ID_COLUMN);
  return true;
}

bool KxQQueueData::applyJobSegmentFields(KxQQueueDataJobSegment *jobSegment,
                                         const KxQQueueJobSegmentRecord &record)
{
  if (!KXQ_ASSERT_TEXT(jobSegment != nullptr, "jobSegment != NULL", UNIT))
    return false;
  jobSegment->setId(record.segmentId);
  jobSegment->setPriority(record.priority);
  jobSegment->setJobSegmentState(record.segmentState);
  jobSegment->setJobSegmentSubStateString(record.subStateText);
  jobSegment->setGoalName(record.goalName);
  jobSegment->setRobotName(record.robotName);
  jobSegment->setTimeQueued(record.timeQueued);
  jobSegment->setTimeCompleted(record.timeCompleted);
  jobSegment->setFailCount(record.failCount);
  jobSegment->setJobSegmentSubState(record.subState);
  jobSegment->setLinkedSegmentId(record.linkedSegmentId);
  jobSegment->setJobType(record.jobType);
  jobSegment->setSwappedJobId(record.swappedJobId);
  jobSegment->setJobState(record.jobState);
  return true;
}

KxQQueueJobSegmentRecord KxQQueueData::recordOf(const KxQQueueDataJobSegment *jobSegment)
{
  KxQQueueJobSegmentRecord record;
  record.segmentId = jobSegment->id();
  record.priority = jobSegment->priority();
  record.segmentState = jobSegment->jobSegmentState();
  record.subStateText = jobSegment->jobSegmentSubStateString();
  record.goalName = jobSegment->goalName();
  record.robotName = jobSegment->robotName();
  record.timeQueued = jobSegment->timeQueued();
  record.timeCompleted = jobSegment->timeCompleted();
  record.failCount = jobSegment->failCount();
  record.subState = jobSegment->jobSegmentSubState();
  record.linkedSegmentId = jobSegment->linkedSegmentId();
  record.jobType = jobSegment->jobType();
  record.swappedJobId = jobSegment->swappedJobId();
  record.jobState = jobSegment->jobState();
  record.segmentType = jobSegment->jobSegmentType();
  return record;
}

KxQQueueDataJob *KxQQueueData::createJob(const QString &jobId)
{
  KxQQueueDataJob *job = new KxQQueueDataJob(jobId);
  connect(job, SIGNAL(idChanged()), this, SLOT(handleJobIdChanged()));
  myJobs.append(job);
  myJobsById[jobId].append(job);
  if (!myIsJobRowsDirty)
    myJobRows.insert(job, myJobs.size() - 1);
  return job;
}

KxQQueueDataJobSegment *KxQQueueData::createJobSegment(const KxQQueueJobSegmentRecord &record,
                                                       KxQQueueDataJob *job)
{
  KxQQueueDataJobSegment *segment = new KxQQueueDataJobSegment(
      record.segmentId, job, record.priority, record.segmentState, record.subStateText,
      record.goalName, record.robotName, record.timeQueued, record.timeCompleted, record.failCount,
      record.subState, record.linkedSegmentId, record.jobType, record.swappedJobId, record.jobState,
      record.segmentType);
  job->addJobSegment(segment);
  addSegmentToIndex(segment);
  // The job's type and state are those its segments report, from the first.
  job->setJobType(record.jobType);
  job->setJobState(record.jobState);
  // A copy that waited for this segment's predecessor is not needed now.
  for (int i = myUnallocatedSegments.size() - 1; i >= 0; --i)
  {
    KxQQueueDataJobSegment *parked = myUnallocatedSegments.at(i);
    if (parked != nullptr && parked->id() == record.segmentId)
    {
      myUnallocatedSegments.removeAt(i);
      parked->deleteLater();
    }
  }
  if (record.segmentState == OxnQMStates::QMC_JSS_InProgress)
    setInProgressSegmentId(record.robotName, record.segmentId);
  return segment;
}

KxQQueueDataJobSegment *
KxQQueueData::createUnallocatedJobSegment(const KxQQueueJobSegmentRecord &record)
{
  KxQQueueDataJobSegment *segment = new KxQQueueDataJobSegment(
      record.segmentId, nullptr, record.priority, record.segmentState, record.subStateText,
      record.goalName, record.robotName, record.timeQueued, record.timeCompleted, record.failCount,
      record.subState, record.linkedSegmentId, record.jobType, record.swappedJobId, record.jobState,
      record.segmentType);
  Locker locker(myMutex);
  // A newer report of a waiting segment replaces the one that waits.
  for (int i = 0; i < myUnallocatedSegments.size(); ++i)
  {
    KxQQueueDataJobSegment *parked = myUnallocatedSegments.at(i);
    if (parked != nullptr && parked->id() == record.segmentId)
    {
      myUnallocatedSegments[i] = segment;
      delete parked;
      return segment;
    }
  }
  myUnallocatedSegments.append(segment);
  if (myUnallocatedSegments.size() > MAX_UNALLOCATED_SEGMENTS)
  {
    KxQQueueDataJobSegment *oldest = myUnallocatedSegments.takeFirst();
    qWarning() << robotLabel() << "KxQQueueData::createUnallocatedJobSegment()"
               << "more than" << int(MAX_UNALLOCATED_SEGMENTS)
               << "segments wait for the segment they follow, dropping segment ID ="
               << (oldest != nullptr ? oldest->id() : QString()) << "linked to"
               << (oldest != nullptr ? oldest->linkedSegmentId() : QString());
    delete oldest;
  }
  return segment;
}

bool KxQQueueData::removeSegmentRows(KxQQueueDataJobSegment *jobSegment)
{
  if (!KXQ_ASSERT_TEXT(jobSegment != nullptr, "jobSegment != NULL", UNIT))
    return false;
  KxQQueueDataJob *job = jobSegment->job();
  if (!KXQ_ASSERT_TEXT(job != nullptr, "job != NULL", UNIT))
    return false;
  QModelIndex parentIndex;
  int row = -1;
  if (myIsTreeMode)
  {
    row = positionInJob(job, jobSegment);
    parentIndex = index(jobRow(job), 0);
  }
  else
    row = flatRow(jobSegment);
  if (row < 0)
    return false;
  beginRemoveRows(parentIndex, row, row);
  {
    Locker locker(myMutex);
    job->removeJobSegment(jobSegment);
    removeSegmentFromIndex(jobSegment);
    jobSegment->deleteLater();
  }
  endRemoveRows();
  if (job->jobSegmentCount() > 0)
    return true;
  const int jobRowNumber = jobRow(job);
  if (jobRowNumber < 0)
    return true;
  if (myIsTreeMode)
    beginRemoveRows(QModelIndex(), jobRowNumber, jobRowNumber);
  {
    Locker locker(myMutex);
    myJobs.removeAt(jobRowNumber);
    auto it = myJobsById.find(job->id());
    if (it != myJobsById.end())
    {
      it->removeOne(job);
      if (it->isEmpty())
        myJobsById.erase(it);
    }
    myIsJobRowsDirty = true;
    job->disconnect(this);
    job->deleteLater();
  }
  if (myIsTreeMode)
    endRemoveRows();
  return true;
}

bool KxQQueueData::cleanseJobSegment(const KxQQueueJobSegmentRecord &record)
{
  if (!hasJobSegment(record.segmentId))
  {
    postSubjectChanged();
    return true;
  }
  if (!removeSegmentRows(findJobSegment(record.segmentId)))
    return false;
  postSubjectChanged();
  return true;
}

bool KxQQueueData::removeJobSegment(const QString &segmentId)
{
  return removeSegmentRows(findJobSegment(segmentId));
}

bool KxQQueueData::applyModification(KxQQueueDataJobSegment *jobSegment,
                                     const KxQQueueJobModifyRecord &record)
{
  if (!KXQ_ASSERT_TEXT(jobSegment != nullptr, "jobSegment != NULL", UNIT))
    return false;
  switch (record.modifyType)
  {
  case -1:
    // A refused change keeps its italics: the user still sees what was asked.
    jobSegment->setFailureReason(record.failureReason);
    jobSegment->setErrString(record.errorText);
    break;
  case 5:
    jobSegment->setGoalName(record.goalName);
    jobSegment->clearModified();
    break;
  case 6:
    jobSegment->setPriority(record.priority);
    jobSegment->clearModified();
    break;
  default:
    break;
  }
  return true;
}

bool KxQQueueData::modify(const KxQQueueJobModifyRecord &record)
{
  if (hasJobSegment(record.segmentId))
  {
    QModelIndex segmentIndex;
    {
      Locker locker(myMutex);
      KxQQueueDataJobSegment *segment = findJobSegment(record.segmentId);
      segmentIndex = jobSegmentIndex(record.segmentId);
      if (!applyModification(segment, record))
        return false;
    }
    const int column = record.modifyType == 6   ? PRIORITY_COLUMN
                       : record.modifyType == 5 ? GOAL_NAME_COLUMN
                                                : ID_COLUMN;
    const QModelIndex cell = segmentIndex.sibling(segmentIndex.row(), column);
    if (cell.isValid())
      noteChangedRange(cell, cell);
  }
  postSubjectChanged();
  return true;
}

bool KxQQueueData::setDefaultPriorities(int pickupPriority, int dropoffPriority)
{
  {
    Locker locker(myMutex);
    myDefaultPickupPriority = pickupPriority;
    myDefaultDropoffPriority = dropoffPriority;
  }
  postSubjectChanged();
  return true;
}

bool KxQQueueData::moveJobSegment(const QString &segmentId, int row)
{
  if (!hasJobSegment(segmentId))
  {
    postSubjectChanged();
    return true;
  }
  QModelIndex segmentIndex;
  {
    Locker locker(myMutex);
    segmentIndex = jobSegmentIndex(segmentId);
    if (!segmentIndex.isValid() || !index(row, 0).isValid())
      return false;
    KxQQueueDataJobSegment *segment = findJobSegment(segmentId);
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment != NULL", UNIT))
      return false;
    segment->job()->moveJobSegment(segment, row);
  }
  const QModelIndex parentIndex = segmentIndex.parent();
  const int low = qMin(segmentIndex.row(), row);
  const int high = qMax(segmentIndex.row(), row);
  noteChangedRange(index(low, FIRST_COLUMN, parentIndex), index(high, LAST_COLUMN, parentIndex));
  postSubjectChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Local edits and their commands
// ---------------------------------------------------------------------------

void KxQQueueData::addJobFromCommand(const QString &command, KxQGoalListContainer *goals,
                                     int segmentState)
{
  KxQQueueDataJob *parsed = KxQQueueDataJob::createJobFromCommand(command, segmentState);
  if (parsed == nullptr)
    return;
  const int count = parsed->jobSegmentCount();
  for (int i = 0; i < count; ++i)
  {
    const KxQQueueDataJobSegment *segment = parsed->jobSegmentAt(i);
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment != NULL", UNIT))
      break;
    KxQQueueJobSegmentRecord record = recordOf(segment);
    record.jobId = parsed->id();
    // Goals the map does not know are left for the user to choose.
    if (goals == nullptr || goals->findGoal(record.goalName) == nullptr)
      record.goalName = QString("");
    applyJobUpdateFlat(record);
    KxQQueueDataJob *jobUpdated = findJob(parsed->id());
    if (!KXQ_ASSERT_TEXT(jobUpdated != nullptr, "jobUpdated != NULL", UNIT))
      break;
    jobUpdated->setJobType(parsed->jobType());
    KxQQueueDataJobSegment *segmentUpdated = findJobSegment(segment->id());
    if (!KXQ_ASSERT_TEXT(segmentUpdated != nullptr, "jobSegmentUpdated != NULL", UNIT))
      break;
    segmentUpdated->setJobSegmentType(segment->jobSegmentType());
  }
  parsed->deleteJobSegments();
  parsed->deleteLater();
}

bool KxQQueueData::submitJob(KxQQueueDataJob *job)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT) || job == nullptr)
    return false;
  const QList<KxQQueueDataJobSegment *> segments = job->jobSegmentList();
  const int type = job->jobType();
  // The segments each kind of job is sent with.
  const int needed = type == 1 || type == 2 || type == 4 ? 1 : type == 3 ? 2 : 0;
  if (needed == 0 || segments.size() < needed || segments.mid(0, needed).contains(nullptr))
  {
    qDebug() << robotLabel() << "KxQQueueData::submitJob() job" << job->id() << "of type" << type
             << "has" << segments.size() << "segments, not sent";
    return false;
  }
  const KxQQueueDataJobSegment *first = segments.at(0);
  switch (type)
  {
  case 1:
    return commander->sendCommand(KxQRobotCommands::QUEUE_PICKUP, first->goalName(), job->id(), 0,
                                  first->priority());
  case 2:
    return commander->sendCommand(KxQRobotCommands::QUEUE_DROPOFF, first->goalName(),
                                  first->jobId(), 0, first->priority());
  case 3:
    return commander->sendCommand(KxQRobotCommands::QUEUE_PICKUPDROPOFF, first->goalName(),
                                  segments.at(1)->goalName(), job->id(), false, false,
                                  first->priority(), segments.at(1)->priority());
  default:
  {
    QStringList goals;
    QList<int> kinds;
    QList<int> priorities;
    for (const KxQQueueDataJobSegment *segment : segments)
    {
      if (segment == nullptr)
        continue;
      goals.append(segment->goalName());
      const int segmentType = segment->jobSegmentType();
      if (segmentType == OxnQMStates::JST_Pickup || segmentType == OxnQMStates::JST_LinkedPickup)
        kinds.append(1);
      else if (segmentType == OxnQMStates::JST_Dropoff ||
               segmentType == OxnQMStates::JST_LinkedDropoff)
        kinds.append(2);
      priorities.append(segment->priority());
    }
    return commander->sendCommand(KxQRobotCommands::QUEUE_MULTI, job->id(), true, goals, kinds,
                                  priorities);
  }
  }
}

bool KxQQueueData::editJobSegment(KxQQueueDataJobSegment *jobSegment, int column,
                                  const std::function<bool(KxQRobotCommander *)> &ask,
                                  const std::function<void()> &change)
{
  if (jobSegment == nullptr)
    return false;
  const QModelIndex segmentIndex = jobSegmentIndex(jobSegment->id());
  if (!segmentIndex.isValid())
    return false;
  if (myRobotId != KxQ::NULL_ROBOT_ID)
  {
    // Marked as pending only once the request can go out.
    KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
    if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
      return false;
    ask(commander);
  }
  else
    change();
  const QModelIndex cell = segmentIndex.sibling(segmentIndex.row(), column);
  noteChangedRange(cell, cell);
  postSubjectChanged();
  return true;
}

void KxQQueueData::modifyGoal(KxQQueueDataJobSegment *jobSegment, const QString &goalName)
{
  editJobSegment(
      jobSegment, GOAL_NAME_COLUMN,
      [&](KxQRobotCommander *commander)
      {
        jobSegment->setModifiedGoalName(goalName);
        return commander->sendCommand(KxQRobotCommands::QUEUE_MODIFY, jobSegment->id(), 5,
                                      goalName);
      },
      [&] { jobSegment->setGoalName(goalName); });
}

void KxQQueueData::modifyPriority(KxQQueueDataJobSegment *jobSegment, int priority)
{
  editJobSegment(
      jobSegment, PRIORITY_COLUMN,
      [&](KxQRobotCommander *commander)
      {
        jobSegment->setModifiedPriority(priority);
        return commander->sendCommand(KxQRobotCommands::QUEUE_MODIFY, jobSegment->id(), 6,
                                      priority);
      },
      [&] { jobSegment->setPriority(priority); });
}

void KxQQueueData::clearJobSegmentFailure(KxQQueueDataJobSegment *jobSegment)
{
  if (jobSegment == nullptr)
    return;
  const QModelIndex segmentIndex = jobSegmentIndex(jobSegment->id());
  if (!segmentIndex.isValid())
    return;
  jobSegment->clearFailure();
  noteRow(segmentIndex, FIRST_COLUMN);
  postSubjectChanged();
}

void KxQQueueData::cancelJobSegment(KxQQueueDataJobSegment *jobSegment, const QString &reason)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT) || jobSegment == nullptr)
    return;
  commander->sendCommand(KxQRobotCommands::QUEUE_CANCEL, 1, jobSegment->id(), QString(""), reason,
                         2);
}

void KxQQueueData::cancelJob(KxQQueueDataJob *job, const QString &reason)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT) || job == nullptr)
    return;
  commander->sendCommand(KxQRobotCommands::QUEUE_CANCEL, 2, job->id(), QString(""), reason, 2);
}
