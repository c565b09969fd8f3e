// The job queue model: rows, cells, texts, lookups, the in-progress
// segment per robot and the batching of cell changes.

#include "KxQRobot/KxQQueueData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQQueue.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQQueueProducer.h"

#include "config/OxnQMStates.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QMetaEnum>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQQueueData";

typedef std::lock_guard<QMutex> Locker;

QDateTime epochStart()
{
  static const QDateTime start = QDateTime::fromSecsSinceEpoch(0);
  return start;
}

/// The time of day of a time, nothing for the start of the epoch.
QVariant timeText(const QDateTime &time)
{
  if (time == epochStart())
    return QVariant();
  return time.time().toString(Qt::ISODate);
}

QString fold(const QString &id)
{
  return id.toCaseFolded();
}
} // namespace

KxQQueueData::KxQQueueData(int robotId, QObject *producer, bool isCentral)
    : KxQDataSubject(nullptr, "Queue Data", nullptr), myRobotId(robotId),
      myMutex(QMutex::Recursive), myIsCentral(isCentral), myIsTreeMode(false),
      myDefaultPickupPriority(10), myDefaultDropoffPriority(20), myUpdateTimer(nullptr),
      myIsInProgressSignalPending(false), myIsJobRowsDirty(false), myIsContinuePosted(false),
      myIsApplyingPending(false)
{
  if (producer != nullptr)
    setProducer(producer);
  myUpdateTimer = new QTimer(this);
  myUpdateTimer->setSingleShot(true);
  myUpdateTimer->setInterval(UPDATE_INTERVAL);
  connect(myUpdateTimer, SIGNAL(timeout()), this, SLOT(onUpdateTimer()));
}

KxQQueueData::~KxQQueueData()
{
  clear();
  delete myUpdateTimer;
  myUpdateTimer = nullptr;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

QString KxQQueueData::jobStatusText(int state)
{
  static const char *const texts[] = {QT_TRANSLATE_NOOP("KxQQueue", "Requested"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Planned"),
                                      QT_TRANSLATE_NOOP("KxQQueue", ""),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Unknown"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Pending"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "In Progress"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Interrupted"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Completed"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Cancelled"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Cancelling"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Failed"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Before Modify"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "After Modify"),
                                      QT_TRANSLATE_NOOP("KxQQueue", "Interrupted By Modify")};
  // -3 .. 10; 0 has no text of its own.
  const char *text = state >= -3 && state <= 10 && state != 0 ? texts[state + 3] : texts[3];
  return KxQQueue::tr(text);
}

QString KxQQueueData::segmentSubstateText(int subState)
{
  static const char *const texts[] = {
      QT_TRANSLATE_NOOP("KxQQueue", "Unallocated"),
      QT_TRANSLATE_NOOP("KxQQueue", "Allocated"),
      QT_TRANSLATE_NOOP("KxQQueue", "Before Pickup"),
      QT_TRANSLATE_NOOP("KxQQueue", "Before Dropoff"),
      QT_TRANSLATE_NOOP("KxQQueue", "Before Every"),
      QT_TRANSLATE_NOOP("KxQQueue", "Before"),
      QT_TRANSLATE_NOOP("KxQQueue", "Driving"),
      QT_TRANSLATE_NOOP("KxQQueue", "After"),
      QT_TRANSLATE_NOOP("KxQQueue", "After Every"),
      QT_TRANSLATE_NOOP("KxQQueue", "After Pickup"),
      QT_TRANSLATE_NOOP("KxQQueue", "After Dropoff"),
      QT_TRANSLATE_NOOP("KxQQueue", "Buffering"),
      QT_TRANSLATE_NOOP("KxQQueue", "Buffered"),
      QT_TRANSLATE_NOOP("KxQQueue", "None"),
      QT_TRANSLATE_NOOP("KxQQueue", "Substate Contains Cancel Reason"),
      QT_TRANSLATE_NOOP("KxQQueue", "Substate Contains Linked ID"),
      QT_TRANSLATE_NOOP("KxQQueue", "Assigned Robot Offline"),
      QT_TRANSLATE_NOOP("KxQQueue", "No Matching Robot For Linked Job"),
      QT_TRANSLATE_NOOP("KxQQueue", "No Matching Robot For Other Segment"),
      QT_TRANSLATE_NOOP("KxQQueue", "No Matching Robot")};
  if (subState == -1)
    return KxQQueue::tr("");
  if (subState >= 1 && subState <= 20)
    return KxQQueue::tr(texts[subState - 1]);
  return KxQQueue::tr("Unknown");
}

QString KxQQueueData::segmentTypeText(int type)
{
  switch (type)
  {
  case -1:
    return KxQQueue::tr("");
  case 1:
    return KxQQueue::tr("Pickup");
  case 2:
    return KxQQueue::tr("Dropoff");
  case 3:
    return KxQQueue::tr("Linked Pickup");
  case 4:
    return KxQQueue::tr("Linked Dropoff");
  default:
    return KxQQueue::tr("Unknown");
  }
}

QString KxQQueueData::clientJobSegmentStateName(int state)
{
  return QString::fromStdString(OxnQMStates::getClientJobSegmentStateName(state));
}

QString KxQQueueData::jobSegmentSubStateName(int subState)
{
  return QString::fromStdString(OxnQMStates::getJobSegmentSubStateName(subState));
}

QString KxQQueueData::queueErrorName(int code)
{
  return QString::fromStdString(OxnQMStates::getErrorName(code));
}

int KxQQueueData::columnToSettingsIndex(int column)
{
  static const int indexes[] = {3, 1, 0, 2, 5, 4};
  if (column >= 0 && column < 6)
    return indexes[column];
  if (column >= 6 && column <= LAST_COLUMN)
    return column;
  KxQ::assertWarning("false", UNIT, __LINE__);
  return -1;
}

int KxQQueueData::settingsIndexToColumn(int index)
{
  static const int columns[] = {2, 1, 3, 0, 5, 4};
  if (index >= 0 && index < 6)
    return columns[index];
  if (index >= 6 && index <= LAST_COLUMN)
    return index;
  KxQ::assertWarning("false", UNIT, __LINE__);
  return -1;
}

QString KxQQueueData::roleName(int role) const
{
  const QMetaEnum roles = QMetaEnum::fromType<Roles>();
  const char *key = roles.valueToKey(role);
  return key != nullptr ? QString::fromLatin1(key) : QString("");
}

// ---------------------------------------------------------------------------
// Data subject
// ---------------------------------------------------------------------------

int KxQQueueData::robotId() const
{
  return myRobotId;
}

QMutex *KxQQueueData::mutex()
{
  return &myMutex;
}

void KxQQueueData::clearProducer()
{
  KxQDataSubject::clearProducer();
  clear();
}

void KxQQueueData::destroyLater()
{
  if (myUpdateTimer != nullptr && myUpdateTimer->isActive())
    myUpdateTimer->stop();
  {
    Locker locker(myMutex);
    myChangedRanges.clear();
    myChangedRangeKeys.clear();
    myUnmergedRanges.clear();
    myFlushRanges.clear();
  }
  myPendingChanges.clear();
  KxQDataSubject::destroyLater();
}

QList<KxQQueueDataJob *> KxQQueueData::jobList() const
{
  return myJobs;
}

bool KxQQueueData::isTreeMode() const
{
  return myIsTreeMode;
}

void KxQQueueData::setTreeMode(bool isTreeMode)
{
  myIsTreeMode = isTreeMode;
}

int KxQQueueData::defaultPickupPriority()
{
  Locker locker(myMutex);
  return myDefaultPickupPriority;
}

int KxQQueueData::defaultDropoffPriority()
{
  Locker locker(myMutex);
  return myDefaultDropoffPriority;
}

bool KxQQueueData::hasJob(const QString &jobId)
{
  return findJob(jobId) != nullptr;
}

bool KxQQueueData::hasJobSegment(const QString &segmentId)
{
  return findJobSegment(segmentId) != nullptr;
}

KxQQueueProducer *KxQQueueData::queueProducer()
{
  return qobject_cast<KxQQueueProducer *>(producer());
}

QString KxQQueueData::robotLabel()
{
  if (myRobotId == KxQ::NULL_ROBOT_ID)
    return QStringLiteral("[Null Robot]");
  return QStringLiteral("%1[%2]").arg(KxQEnv::getIt()->robotName(myRobotId)).arg(myRobotId);
}

int KxQQueueData::unallocatedSegmentCount()
{
  Locker locker(myMutex);
  return myUnallocatedSegments.size();
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

int KxQQueueData::positionInJob(const KxQQueueDataJob *job,
                                const KxQQueueDataJobSegment *jobSegment)
{
  const int count = job->jobSegmentCount();
  for (int i = 0; i < count; ++i)
    if (job->jobSegmentAt(i) == jobSegment)
      return i;
  return -1;
}

int KxQQueueData::jobRow(const KxQQueueDataJob *job) const
{
  if (myIsJobRowsDirty)
  {
    myJobRows.clear();
    myJobRows.reserve(myJobs.size());
    for (int row = 0; row < myJobs.size(); ++row)
      myJobRows.insert(myJobs.at(row), row);
    myIsJobRowsDirty = false;
  }
  return myJobRows.value(job, -1);
}

bool KxQQueueData::isJobIndex(const QModelIndex &index) const
{
  const int row = index.row();
  return index.isValid() && row >= 0 && row < myJobs.size() &&
         static_cast<void *>(myJobs.at(row)) == index.internalPointer();
}

int KxQQueueData::flatRow(const KxQQueueDataJobSegment *jobSegment) const
{
  int row = 0;
  for (const KxQQueueDataJob *job : myJobs)
  {
    if (job == nullptr)
      continue;
    const int count = job->jobSegmentCount();
    for (int i = 0; i < count; ++i)
    {
      const KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
      if (segment == nullptr)
        continue;
      if (segment == jobSegment)
        return row;
      ++row;
    }
  }
  return -1;
}

KxQQueueDataJobSegment *KxQQueueData::flatSegmentAt(int row) const
{
  if (row < 0)
    return nullptr;
  int count = 0;
  for (const KxQQueueDataJob *job : myJobs)
  {
    if (!KXQ_ASSERT_TEXT(job != nullptr, "j != NULL", UNIT))
      continue;
    const int segments = job->jobSegmentCount();
    if (count + segments <= row)
    {
      count += segments;
      continue;
    }
    for (int i = 0; i < segments; ++i)
    {
      KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
      if (!KXQ_ASSERT_TEXT(segment != nullptr, "js != NULL", UNIT))
        continue;
      if (count == row)
        return segment;
      ++count;
    }
  }
  return nullptr;
}

QModelIndex KxQQueueData::index(int row, int column, const QModelIndex &parent) const
{
  if (!myIsTreeMode)
  {
    // A table: the segments have no children.
    if (parent.isValid())
      return QModelIndex();
    KxQQueueDataJobSegment *segment = flatSegmentAt(row);
    return segment != nullptr ? createIndex(row, column, segment) : QModelIndex();
  }
  if (parent.isValid())
  {
    // Segments hang under the first cell of their job's row.
    if (!isJobIndex(parent) || parent.column() != 0)
      return QModelIndex();
    const KxQQueueDataJob *job = myJobs.at(parent.row());
    if (job == nullptr || row < 0 || row >= job->jobSegmentCount())
      return QModelIndex();
    KxQQueueDataJobSegment *segment = job->jobSegmentAt(row);
    return segment != nullptr ? createIndex(row, column, segment) : QModelIndex();
  }
  if (row < 0 || row >= myJobs.size() || myJobs.at(row) == nullptr)
    return QModelIndex();
  return createIndex(row, column, myJobs.at(row));
}

QModelIndex KxQQueueData::parent(const QModelIndex &index) const
{
  if (!myIsTreeMode || !index.isValid() || isJobIndex(index))
    return QModelIndex();
  const KxQQueueDataJobSegment *segment =
      static_cast<const KxQQueueDataJobSegment *>(index.internalPointer());
  const KxQQueueDataJob *job = segment != nullptr ? segment->job() : nullptr;
  if (!KXQ_ASSERT_TEXT(job != nullptr, "j != NULL", UNIT))
    return QModelIndex();
  const int row = jobRow(job);
  if (!KXQ_ASSERT(row >= 0, UNIT))
    return QModelIndex();
  // The first cell of the job's row, where its segments hang, whatever
  // the segment cell's column (views and proxies expect it there).
  return createIndex(row, 0, myJobs.at(row));
}

int KxQQueueData::rowCount(const QModelIndex &parent) const
{
  if (!myIsTreeMode)
  {
    // A table: rows only under the root.
    if (parent.isValid())
      return 0;
    int count = 0;
    for (const KxQQueueDataJob *job : myJobs)
    {
      if (!KXQ_ASSERT_TEXT(job != nullptr, "j != NULL", UNIT))
        continue;
      const int segments = job->jobSegmentCount();
      for (int i = 0; i < segments; ++i)
        if (job->jobSegmentAt(i) != nullptr)
          ++count;
    }
    return count;
  }
  if (!parent.isValid())
    return myJobs.size();
  if (!isJobIndex(parent) || parent.column() != 0)
    return 0;
  const KxQQueueDataJob *job = myJobs.at(parent.row());
  return job != nullptr ? job->jobSegmentCount() : 0;
}

int KxQQueueData::columnCount(const QModelIndex &) const
{
  return COLUMNS_COUNT;
}

QModelIndex KxQQueueData::indexOfItem(KxQQueueDataItemBase *item, int column) const
{
  if (item == nullptr)
    return QModelIndex();
  KxQQueueDataJob *job = qobject_cast<KxQQueueDataJob *>(item);
  if (job != nullptr)
  {
    const int row = jobRow(job);
    return row >= 0 ? createIndex(row, column, job) : QModelIndex();
  }
  KxQQueueDataJobSegment *segment = static_cast<KxQQueueDataJobSegment *>(item);
  job = segment->job();
  if (job == nullptr || jobRow(job) < 0)
    return QModelIndex();
  if (!myIsTreeMode)
  {
    const int row = flatRow(segment);
    return row >= 0 ? createIndex(row, column, segment) : QModelIndex();
  }
  const int row = positionInJob(job, segment);
  return row >= 0 ? createIndex(row, column, segment) : QModelIndex();
}

KxQQueueDataItemBase *KxQQueueData::itemForIndex(const QModelIndex &index)
{
  if (!index.isValid())
    return nullptr;
  Locker locker(myMutex);
  if (!myIsTreeMode)
    return index.parent().isValid() ? nullptr : flatSegmentAt(index.row());
  if (isJobIndex(index))
    return myJobs.at(index.row());
  const QModelIndex jobIndex = parent(index);
  if (!jobIndex.isValid())
    return nullptr;
  KxQQueueDataJob *job = myJobs.at(jobIndex.row());
  if (job == nullptr)
    return nullptr;
  return job->jobSegmentAt(index.row());
}

KxQQueueDataJobSegment *KxQQueueData::jobSegmentForIndex(const QModelIndex &index)
{
  if (!index.isValid())
    return nullptr;
  return findJobSegment(data(index, SegmentIdRole).toString());
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

QVariant KxQQueueData::data(const QModelIndex &index, int role) const
{
  KxQQueueDataItemBase *item = nullptr;
  if (myIsTreeMode)
  {
    if (!KXQ_ASSERT(index.isValid(), UNIT))
      return QVariant();
    item = static_cast<KxQQueueDataItemBase *>(index.internalPointer());
    if (!KXQ_ASSERT(item != NULL, UNIT))
      return QVariant();
  }
  else
  {
    if (!index.isValid() || index.row() < 0 || index.parent().isValid())
      return QVariant();
    item = flatSegmentAt(index.row());
    if (item == nullptr)
      return QVariant();
  }
  // A job row has no segment type, fail count or linked segment.
  const bool isJob = myIsTreeMode && isJobIndex(index);
  switch (role)
  {
  case Qt::DisplayRole:
    return displayData(item, index);
  case Qt::FontRole:
    return fontData(item, index);
  case Qt::TextAlignmentRole:
    return alignmentData(item, index);
  case Qt::ForegroundRole:
    return foregroundData(item, index);
  case SegmentIdRole:
    return item->id();
  case JobIdRole:
    return isJob ? item->id() : static_cast<KxQQueueDataJobSegment *>(item)->jobId();
  case PriorityRole:
    return item->priority();
  case JobSegmentStateRole:
    return item->jobSegmentState();
  case JobSegmentSubStateStringRole:
    return item->jobSegmentSubStateString();
  case GoalNameRole:
    return item->goalName();
  case RobotNameRole:
    return item->robotName();
  case TimeQueuedRole:
    return item->timeQueued();
  case TimeCompletedRole:
    return item->timeCompleted();
  case FailCountRole:
    return isJob ? 0 : item->failCount();
  case JobSegmentSubStateRole:
    return item->jobSegmentSubState();
  case LinkedSegmentIdRole:
    return isJob ? QString("") : item->linkedSegmentId();
  case JobSegmentTypeRole:
    return isJob ? -1 : item->jobSegmentType();
  case JobSegmentStateStringRole:
    return jobStatusText(item->jobSegmentState());
  case FailureReasonRole:
    return item->failureReason();
  case ErrorStringRole:
    return item->errString();
  case JobTypeRole:
    return item->jobType();
  case SwappedJobIdRole:
    return item->swappedJobId();
  case JobStateRole:
    return item->jobState();
  default:
    return QVariant();
  }
}

QVariant KxQQueueData::displayData(KxQQueueDataItemBase *item, const QModelIndex &index) const
{
  if (item == nullptr)
    return QVariant();
  const bool isJob = myIsTreeMode && isJobIndex(index);
  switch (index.column())
  {
  case ID_COLUMN:
    return item->id();
  case JOB_ID_COLUMN:
    return isJob ? item->id() : static_cast<KxQQueueDataJobSegment *>(item)->jobId();
  case ICON_COLUMN:
    return QString("");
  case JOB_SEGMENT_TYPE_COLUMN:
    return segmentTypeText(isJob ? -1 : item->jobSegmentType());
  case GOAL_NAME_COLUMN:
    return item->goalName();
  case PRIORITY_COLUMN:
    return item->priority();
  case ROBOT_NAME_COLUMN:
    return item->robotName();
  case JOB_SEGMENT_STATE_COLUMN:
    return jobStatusText(item->jobSegmentState());
  case JOB_SEGMENT_SUB_STATE_COLUMN:
  {
    const int subState = item->jobSegmentSubState();
    if (subState == OxnQMStates::JSSS_None ||
        subState == OxnQMStates::JSSS_SubStateContainsCancelReason ||
        subState == OxnQMStates::JSSS_SubStateContainsLinkedId)
      return QString("");
    return segmentSubstateText(subState);
  }
  case TIME_QUEUED_COLUMN:
    return timeText(item->timeQueued());
  case TIME_COMPLETED_COLUMN:
    return timeText(item->timeCompleted());
  case FAIL_COUNT_COLUMN:
  {
    const int count = isJob ? 0 : item->failCount();
    return count >= 1 ? QVariant(count) : QVariant();
  }
  case LINKED_SEGMENT_ID_COLUMN:
    return isJob ? QString("") : item->linkedSegmentId();
  default:
    return QVariant();
  }
}

QVariant KxQQueueData::fontData(KxQQueueDataItemBase *item, const QModelIndex &) const
{
  if (item == nullptr || (!item->isGoalNameModified() && !item->isPriorityModified()))
    return QVariant();
  // Italic until the queue manager confirms the change.
  QFont font;
  font.setItalic(true);
  return font;
}

QVariant KxQQueueData::foregroundData(KxQQueueDataItemBase *item, const QModelIndex &) const
{
  if (item == nullptr)
    return QVariant();
  switch (item->jobSegmentState())
  {
  case OxnQMStates::QMC_JSS_InProgress:
    return QBrush(Qt::darkBlue);
  case OxnQMStates::QMC_JSS_Interrupted:
  case OxnQMStates::QMC_JSS_InterruptedByModify:
    return QBrush(Qt::darkRed);
  case OxnQMStates::QMC_JSS_Completed:
  case OxnQMStates::QMC_JSS_Cancelled:
  case OxnQMStates::QMC_JSS_Failed:
    return QBrush(QColor("#555555"));
  default:
    return QVariant();
  }
}

QVariant KxQQueueData::alignmentData(KxQQueueDataItemBase *, const QModelIndex &index) const
{
  if (index.column() == TIME_QUEUED_COLUMN || index.column() == TIME_COMPLETED_COLUMN)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return QVariant();
}

QVariant KxQQueueData::iconFileName(KxQQueueDataItemBase *item, const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.column() == ICON_COLUMN, "index.column() == KxQQueueData::ICON_COLUMN",
                       UNIT) ||
      item == nullptr)
    return QVariant();
  const int state = item->jobSegmentState();
  if (item->failureReason() != 0 || state == OxnQMStates::QMC_JSS_Failed)
    return QStringLiteral("box_failure.png");
  const bool isJob = myIsTreeMode && isJobIndex(index);
  // The picture of a pickup, a dropoff or a whole job.
  auto byKind = [&](const char *pickup, const char *dropoff, const char *job) -> QVariant
  {
    if (isJob)
      return QString::fromLatin1(job);
    const int type = item->jobSegmentType();
    if (type == OxnQMStates::JST_Pickup || type == OxnQMStates::JST_LinkedPickup)
      return QString::fromLatin1(pickup);
    if (type == OxnQMStates::JST_Dropoff || type == OxnQMStates::JST_LinkedDropoff)
      return QString::fromLatin1(dropoff);
    KxQ::assertWarning("false", UNIT, __LINE__);
    return QString::fromLatin1(job);
  };
  switch (state)
  {
  case OxnQMStates::QMC_JSS_Pending:
    return byKind("pending_pickup.png", "pending_dropoff.png", "pending.png");
  case OxnQMStates::QMC_JSS_InProgress:
    return byKind("in_progress_pickup.png", "in_progress_dropoff.png", "in_progress.png");
  case OxnQMStates::QMC_JSS_Interrupted:
    return QStringLiteral("interrupted.png");
  case OxnQMStates::QMC_JSS_Completed:
    return byKind("completed_pickup.png", "completed_dropoff.png", "completed.png");
  case OxnQMStates::QMC_JSS_Cancelled:
    return QStringLiteral("cancelled.png");
  default:
    return QStringLiteral("box_failure.png");
  }
}

QVariant KxQQueueData::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  switch (section)
  {
  case ID_COLUMN:
    return myIsTreeMode ? tr("ID") : tr("Segment");
  case JOB_ID_COLUMN:
    return tr("Job");
  case ICON_COLUMN:
    return QVariant();
  case JOB_SEGMENT_TYPE_COLUMN:
    return tr("Type");
  case GOAL_NAME_COLUMN:
    return tr("Goal");
  case PRIORITY_COLUMN:
    return tr("Pri");
  case ROBOT_NAME_COLUMN:
    return tr("Robot");
  case JOB_SEGMENT_STATE_COLUMN:
    return tr("State");
  case JOB_SEGMENT_SUB_STATE_COLUMN:
    return tr("Substate");
  case TIME_QUEUED_COLUMN:
    return tr("Queued");
  case TIME_COMPLETED_COLUMN:
    return tr("Finished");
  case FAIL_COUNT_COLUMN:
    return tr("Fail Count");
  case LINKED_SEGMENT_ID_COLUMN:
    return tr("Linked Segment");
  default:
    KxQ::assertWarning("false", UNIT, __LINE__);
    return QVariant();
  }
}

Qt::ItemFlags KxQQueueData::flags(const QModelIndex &index) const
{
  Qt::ItemFlags result = QAbstractItemModel::flags(index);
  if (!index.isValid())
    return result;
  const KxQQueueDataItemBase *item =
      myIsTreeMode ? static_cast<const KxQQueueDataItemBase *>(index.internalPointer())
                   : flatSegmentAt(index.row());
  if (item == nullptr)
  {
    if (myIsTreeMode)
      KxQ::assertWarning("item != NULL", UNIT, __LINE__);
    return result;
  }
  if ((index.column() == GOAL_NAME_COLUMN && item->isGoalModifiable()) ||
      (index.column() == PRIORITY_COLUMN && item->isPriorityModifiable()))
    result |= Qt::ItemIsEditable;
  return result;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

KxQQueueDataJob *KxQQueueData::findJob(const QString &jobId)
{
  Locker locker(myMutex);
  KxQQueueDataJob *found = nullptr;
  int foundRow = -1;
  for (KxQQueueDataJob *job : myJobsById.value(jobId))
  {
    const int row = jobRow(job);
    if (row >= 0 && job->id() == jobId && (found == nullptr || row < foundRow))
    {
      found = job;
      foundRow = row;
    }
  }
  return found;
}

KxQQueueDataJobSegment *KxQQueueData::findJobSegmentLocked(const QString &segmentId,
                                                           Qt::CaseSensitivity sensitivity) const
{
  KxQQueueDataJobSegment *found = nullptr;
  int foundRow = -1;
  int foundPosition = -1;
  for (KxQQueueDataJobSegment *segment : mySegmentsById.value(fold(segmentId)))
  {
    if (segment->id().compare(segmentId, sensitivity) != 0)
      continue;
    const KxQQueueDataJob *job = segment->job();
    const int row = job != nullptr ? jobRow(job) : -1;
    if (row < 0)
      continue;
    // The first in walk order: jobs in order, segments in order.
    const int position = positionInJob(job, segment);
    if (found == nullptr || row < foundRow || (row == foundRow && position < foundPosition))
    {
      found = segment;
      foundRow = row;
      foundPosition = position;
    }
  }
  return found;
}

KxQQueueDataJobSegment *KxQQueueData::findJobSegment(const QString &segmentId)
{
  Locker locker(myMutex);
  return findJobSegmentLocked(segmentId, Qt::CaseSensitive);
}

KxQQueueDataJob *KxQQueueData::findJobByLastSegment(const QString &jobId, const QString &segmentId)
{
  Locker locker(myMutex);
  KxQQueueDataJob *found = nullptr;
  int foundRow = -1;
  for (KxQQueueDataJob *job : myJobsById.value(jobId))
  {
    const int row = jobRow(job);
    if (row < 0 || job->id() != jobId || job->jobSegmentCount() == 0 ||
        (found != nullptr && row > foundRow))
      continue;
    const KxQQueueDataJobSegment *last = job->jobSegmentAt(job->jobSegmentCount() - 1);
    if (!KXQ_ASSERT_TEXT(last != nullptr, "lastSegment != NULL", UNIT))
      continue;
    if (last->id() == segmentId)
    {
      found = job;
      foundRow = row;
    }
  }
  return found;
}

KxQQueueDataJobSegment *KxQQueueData::lastJobSegment(KxQQueueDataJob *job) const
{
  if (job == nullptr || job->jobSegmentCount() == 0)
    return nullptr;
  KxQQueueDataJobSegment *last = job->jobSegmentAt(job->jobSegmentCount() - 1);
  KXQ_ASSERT_TEXT(last != nullptr, "lastSegment != NULL", UNIT);
  return last;
}

QModelIndex KxQQueueData::openJobIndex(const QString &jobId)
{
  Locker locker(myMutex);
  int foundRow = -1;
  for (KxQQueueDataJob *job : myJobsById.value(jobId))
  {
    const int row = jobRow(job);
    const int state = job->jobState();
    if (row >= 0 && job->id() == jobId && state != OxnQMStates::QJS_Completed &&
        state != OxnQMStates::QJS_Cancelled && (foundRow < 0 || row < foundRow))
      foundRow = row;
  }
  return foundRow >= 0 ? index(foundRow, 0) : QModelIndex();
}

QModelIndex KxQQueueData::jobSegmentIndexInJob(const QModelIndex &jobIndex,
                                               const QString &segmentId)
{
  if (!KXQ_ASSERT_TEXT(jobIndex.isValid(), "parentIndex.isValid()", UNIT))
    return QModelIndex();
  Locker locker(myMutex);
  if (!isJobIndex(jobIndex))
    return QModelIndex();
  const KxQQueueDataJob *job = myJobs.at(jobIndex.row());
  const int count = job->jobSegmentCount();
  for (int i = 0; i < count; ++i)
  {
    const KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
    if (segment != nullptr && segment->id() == segmentId)
      return index(i, 0, jobIndex);
  }
  return QModelIndex();
}

QModelIndex KxQQueueData::jobSegmentIndex(const QString &segmentId)
{
  Locker locker(myMutex);
  if (!myIsTreeMode)
  {
    int row = 0;
    for (const KxQQueueDataJob *job : myJobs)
    {
      if (job == nullptr)
        continue;
      const int count = job->jobSegmentCount();
      for (int i = 0; i < count; ++i)
      {
        const KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
        if (segment == nullptr)
          continue;
        if (segment->id() == segmentId)
          return index(row, 0);
        ++row;
      }
    }
    return QModelIndex();
  }
  // The first job, in order, that holds the segment (ids compared as the
  // job compares them); then its first such segment.
  const KxQQueueDataJobSegment *any = findJobSegmentLocked(segmentId, Qt::CaseInsensitive);
  if (any == nullptr)
    return QModelIndex();
  KxQQueueDataJob *job = any->job();
  const KxQQueueDataJobSegment *segment = job->findJobSegment(segmentId);
  const int position = segment != nullptr ? positionInJob(job, segment) : -1;
  if (position < 0)
    return QModelIndex();
  return index(position, 0, index(jobRow(job), 0));
}

QString KxQQueueData::findState(int state, const QString &robotName)
{
  Locker locker(myMutex);
  for (const KxQQueueDataJob *job : myJobs)
  {
    if (job == nullptr)
      continue;
    const int count = job->jobSegmentCount();
    for (int i = 0; i < count; ++i)
    {
      const KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
      if (segment != nullptr && segment->jobSegmentState() == state &&
          (robotName.isEmpty() || segment->robotName() == robotName))
        return segment->id();
    }
  }
  return QString("");
}

QString KxQQueueData::findState(int state)
{
  return findState(state, QString());
}

QString KxQQueueData::findPending()
{
  return findState(OxnQMStates::QMC_JSS_Pending);
}

QString KxQQueueData::findInProgress()
{
  return findState(OxnQMStates::QMC_JSS_InProgress);
}

QString KxQQueueData::findInProgress(const QString &robotName)
{
  return findState(OxnQMStates::QMC_JSS_InProgress, robotName);
}

QStringList KxQQueueData::jobSegmentIdsForGoal(const QString &goalName, int segmentType)
{
  QStringList ids;
  if (goalName.isEmpty())
    return ids;
  Locker locker(myMutex);
  for (const KxQQueueDataJob *job : myJobs)
  {
    if (job == nullptr)
      continue;
    const int count = job->jobSegmentCount();
    for (int i = 0; i < count; ++i)
    {
      const KxQQueueDataJobSegment *segment = job->jobSegmentAt(i);
      if (segment != nullptr && segment->goalName() == goalName &&
          (segmentType == -1 || segment->jobSegmentType() == segmentType))
        ids.append(segment->id());
    }
  }
  return ids;
}

int KxQQueueData::jobCount(int state)
{
  Locker locker(myMutex);
  int count = 0;
  for (const KxQQueueDataJob *job : myJobs)
    if (job != nullptr && job->jobSegmentState() == state)
      ++count;
  return count;
}

bool KxQQueueData::jobCounts(int &completed, int &pending, int &inProgress, int &cancelled,
                             int &interrupted, int &failed, int &other)
{
  completed = pending = inProgress = cancelled = interrupted = failed = other = 0;
  Locker locker(myMutex);
  for (const KxQQueueDataJob *job : myJobs)
  {
    if (job == nullptr)
      continue;
    switch (job->jobSegmentState())
    {
    case OxnQMStates::QMC_JSS_Pending:
      ++pending;
      break;
    case OxnQMStates::QMC_JSS_InProgress:
      ++inProgress;
      break;
    case OxnQMStates::QMC_JSS_Interrupted:
      ++interrupted;
      break;
    case OxnQMStates::QMC_JSS_Completed:
      ++completed;
      break;
    case OxnQMStates::QMC_JSS_Cancelled:
      ++cancelled;
      break;
    case OxnQMStates::QMC_JSS_Failed:
      ++failed;
      break;
    default:
      ++other;
      break;
    }
  }
  return true;
}

bool KxQQueueData::isJobSegmentBefore(KxQQueueDataJobSegment *left, KxQQueueDataJobSegment *right,
                                      bool isDescending)
{
  KxQQueueDataJob *jobLeft = left != nullptr ? left->job() : nullptr;
  KxQQueueDataJob *jobRight = right != nullptr ? right->job() : nullptr;
  if (!KXQ_ASSERT_TEXT(jobLeft != nullptr, "jobLeft != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(jobRight != nullptr, "jobRight != NULL", UNIT) || jobLeft != jobRight)
    return false;
  return jobLeft->isJobSegmentBefore(left, right, isDescending);
}

// ---------------------------------------------------------------------------
// The in-progress segment of each robot
// ---------------------------------------------------------------------------

QString KxQQueueData::inProgressSegmentId(const QString &robotName)
{
  Locker locker(myMutex);
  return myInProgressSegmentIds.value(robotName, QString(""));
}

QString KxQQueueData::inProgressSegmentId()
{
  return inProgressSegmentId(KxQEnv::getIt()->robotName(myRobotId));
}

void KxQQueueData::setInProgressSegmentId(const QString &robotName, const QString &segmentId)
{
  {
    Locker locker(myMutex);
    if (inProgressSegmentId(robotName) == segmentId)
      return;
    myInProgressSegmentIds.insert(robotName, segmentId);
    // One notice for any number of changes in one turn of the event loop.
    if (myIsInProgressSignalPending)
      return;
    myIsInProgressSignalPending = true;
  }
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_IN_PROGRESS_SEGMENT_ID_CHANGED));
}

void KxQQueueData::setInProgressSegmentId(const QString &segmentId)
{
  setInProgressSegmentId(KxQEnv::getIt()->robotName(myRobotId), segmentId);
}

// ---------------------------------------------------------------------------
// Batched cell changes
// ---------------------------------------------------------------------------

void KxQQueueData::recordRange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
  // The items behind the corners stand for persistent indexes: a range
  // whose rows leave the model is skipped when the timer fires.
  KxQQueueDataItemBase *first = static_cast<KxQQueueDataItemBase *>(topLeft.internalPointer());
  KxQQueueDataItemBase *last = static_cast<KxQQueueDataItemBase *>(bottomRight.internalPointer());
  QByteArray key;
  key.reserve(32);
  const quintptr corners[4] = {quintptr(first), quintptr(topLeft.column()), quintptr(last),
                               quintptr(bottomRight.column())};
  key.append(reinterpret_cast<const char *>(corners), sizeof(corners));
  if (myChangedRangeKeys.contains(key))
    return;
  myChangedRangeKeys.insert(key);
  myChangedRanges.append({first, topLeft.column(), last, bottomRight.column()});
}

void KxQQueueData::noteChangedRange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
  if (!myIsTreeMode)
  {
    emit dataChanged(topLeft, bottomRight, QVector<int>());
    return;
  }
  {
    Locker locker(myMutex);
    recordRange(topLeft, bottomRight);
    if (!myUpdateTimer->isActive())
      myUpdateTimer->start();
  }
  const QModelIndex topLeftParent = topLeft.parent();
  const QModelIndex bottomRightParent = bottomRight.parent();
  if (!KXQ_ASSERT_TEXT(topLeftParent.isValid(), "topLeftParent.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(bottomRightParent.isValid(), "bottomRightParent.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(topLeftParent.row() == bottomRightParent.row(),
                       "topLeftParent.row() == bottomRightParent.row()", UNIT))
    return;
  // The job row shows values of its segments: its cells change with them.
  Locker locker(myMutex);
  recordRange(index(topLeftParent.row(), topLeft.column()),
              index(topLeftParent.row(), bottomRight.column()));
}

void KxQQueueData::noteRow(const QModelIndex &index, int firstColumn)
{
  noteChangedRange(index.sibling(index.row(), firstColumn),
                   index.sibling(index.row(), LAST_COLUMN));
}

void KxQQueueData::onUpdateTimer()
{
  QElapsedTimer clock;
  clock.start();
  {
    Locker locker(myMutex);
    myUnmergedRanges.append(myChangedRanges);
    myChangedRanges.clear();
    myChangedRangeKeys.clear();
  }
  emitFlushRanges(clock);
}

void KxQQueueData::mergeChangedRanges(int count)
{
  Locker locker(myMutex);
  QList<ChangedRange> ranges;
  if (myUnmergedRanges.size() <= count)
    ranges.swap(myUnmergedRanges);
  else
  {
    ranges = myUnmergedRanges.mid(0, count);
    myUnmergedRanges.erase(myUnmergedRanges.begin(), myUnmergedRanges.begin() + count);
  }
  // Ranges of one row gather by parent and columns, in the order the
  // first of each group was noted; a range of several rows stays alone.
  struct Row
  {
    int row;
    ChangedRange range;
  };
  std::vector<std::vector<Row>> groups;
  std::map<std::tuple<const void *, int, int>, size_t> groupOf;
  for (const ChangedRange &range : ranges)
  {
    const QModelIndex topLeft = indexOfItem(range.topLeft.data(), range.topLeftColumn);
    const QModelIndex bottomRight = indexOfItem(range.bottomRight.data(), range.bottomRightColumn);
    if (!topLeft.isValid() || !bottomRight.isValid())
      continue;
    const QModelIndex parentIndex = topLeft.parent();
    if (topLeft.row() != bottomRight.row() || parentIndex != bottomRight.parent())
    {
      groups.push_back({{topLeft.row(), range}});
      continue;
    }
    const auto key = std::make_tuple(parentIndex.internalPointer(), range.topLeftColumn,
                                     range.bottomRightColumn);
    auto found = groupOf.find(key);
    if (found == groupOf.end())
    {
      found = groupOf.emplace(key, groups.size()).first;
      groups.emplace_back();
    }
    groups[found->second].push_back({topLeft.row(), range});
  }
  for (std::vector<Row> &group : groups)
  {
    if (group.size() == 1)
    {
      myFlushRanges.append(group.front().range);
      continue;
    }
    std::sort(group.begin(), group.end(), [](const Row &a, const Row &b) { return a.row < b.row; });
    // One signal for each run of neighbouring rows, cut so that no one
    // signal keeps its receivers long.
    size_t start = 0;
    for (size_t i = 1; i <= group.size(); ++i)
    {
      if (i < group.size() && group[i].row == group[i - 1].row + 1 &&
          int(i - start) < MAX_SIGNALLED_ROWS)
        continue;
      ChangedRange run = group[start].range;
      run.bottomRight = group[i - 1].range.bottomRight;
      run.bottomRightColumn = group[i - 1].range.bottomRightColumn;
      myFlushRanges.append(run);
      start = i;
    }
  }
}

void KxQQueueData::emitFlushRanges(const QElapsedTimer &clock)
{
  Locker locker(myMutex);
  for (;;)
  {
    if (myFlushRanges.isEmpty())
    {
      if (myUnmergedRanges.isEmpty())
        return;
      mergeChangedRanges(MERGED_RANGES_PER_SLICE);
      continue;
    }
    const ChangedRange range = myFlushRanges.takeFirst();
    QModelIndex topLeft = indexOfItem(range.topLeft.data(), range.topLeftColumn);
    QModelIndex bottomRight = indexOfItem(range.bottomRight.data(), range.bottomRightColumn);
    if (topLeft.isValid() && bottomRight.isValid())
    {
      const QModelIndex parentIndex = topLeft.parent();
      // Rows moved since they were noted: the range starts at the lower.
      if (topLeft.row() > bottomRight.row() && parentIndex == bottomRight.parent())
      {
        const int top = bottomRight.row();
        const int bottom = topLeft.row();
        topLeft = index(top, range.topLeftColumn, parentIndex);
        bottomRight = index(bottom, range.bottomRightColumn, parentIndex);
      }
      emit dataChanged(topLeft, bottomRight, QVector<int>());
    }
    // Many changes are signalled over several turns.
    if ((!myFlushRanges.isEmpty() || !myUnmergedRanges.isEmpty()) && clock.elapsed() >= SLICE_MSEC)
    {
      postContinue();
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Structure
// ---------------------------------------------------------------------------

void KxQQueueData::clear()
{
  if (myUpdateTimer != nullptr && myUpdateTimer->isActive())
    myUpdateTimer->stop();
  QList<KxQQueueDataJobSegment *> parked;
  {
    Locker locker(myMutex);
    myChangedRanges.clear();
    myChangedRangeKeys.clear();
    myUnmergedRanges.clear();
    myFlushRanges.clear();
    myInProgressSegmentIds.clear();
    parked.swap(myUnallocatedSegments);
  }
  if (!parked.isEmpty())
  {
    qDebug("KxQQeueuData::clear() found unallocated segments");
    qDeleteAll(parked);
  }
  const int rows = rowCount();
  if (rows > 0)
    beginRemoveRows(QModelIndex(), 0, rows - 1);
  QList<KxQQueueDataJob *> jobs;
  {
    Locker locker(myMutex);
    jobs.swap(myJobs);
    myJobsById.clear();
    mySegmentsById.clear();
    myJobRows.clear();
    myIsJobRowsDirty = false;
  }
  qDeleteAll(jobs);
  if (rows > 0)
    endRemoveRows();
}

void KxQQueueData::addSegmentToIndex(KxQQueueDataJobSegment *jobSegment)
{
  mySegmentsById[fold(jobSegment->id())].append(jobSegment);
}

void KxQQueueData::removeSegmentFromIndex(KxQQueueDataJobSegment *jobSegment)
{
  auto it = mySegmentsById.find(fold(jobSegment->id()));
  if (it == mySegmentsById.end())
    return;
  it->removeOne(jobSegment);
  if (it->isEmpty())
    mySegmentsById.erase(it);
}

void KxQQueueData::rebuildJobIndex()
{
  myJobsById.clear();
  for (KxQQueueDataJob *job : myJobs)
    if (job != nullptr)
      myJobsById[job->id()].append(job);
}

void KxQQueueData::handleJobIdChanged()
{
  Locker locker(myMutex);
  rebuildJobIndex();
}

void KxQQueueData::dump()
{
  const char *rule = "####################################################";
  const char *line = "----------------------------------------------------";
  qDebug("%s", rule);
  const int parents = rowCount();
  qDebug() << "Parent Indexes Count" << parents;
  for (int row = 0; row < parents; ++row)
  {
    const QModelIndex parentIndex = index(row, 0);
    if (!parentIndex.isValid())
    {
      qDebug() << "Error: invalid parent at row" << row;
      continue;
    }
    qDebug() << "+ Parent at row" << row;
    const int children = rowCount(parentIndex);
    qDebug() << "  Child Indexes Count" << children;
    for (int child = 0; child < children; ++child)
    {
      if (index(child, 0, parentIndex).isValid())
        qDebug() << "  + Child at row" << child;
      else
        qDebug() << "  Error: invalid child at row" << child;
    }
  }
  qDebug("%s", line);
  Locker locker(myMutex);
  qDebug() << "Jobs Count" << myJobs.size();
  for (int i = 0; i < myJobs.size(); ++i)
  {
    const KxQQueueDataJob *job = myJobs.at(i);
    if (job == nullptr)
    {
      qDebug() << "Error: invalid job at row" << i;
      continue;
    }
    qDebug() << "+ Job" << i << ":" << job->id();
    qDebug() << "  Segments Count" << job->jobSegmentCount();
    for (int k = 0; k < job->jobSegmentCount(); ++k)
    {
      const KxQQueueDataJobSegment *segment = job->jobSegmentAt(k);
      if (segment == nullptr)
        qDebug() << "  Error: invalid job segment at row" << k;
      else
        qDebug() << "  + Segment" << k << ":" << segment->id();
    }
  }
  qDebug("%s", line);
  qDebug() << "Unallocated Segments Count" << myUnallocatedSegments.size();
  for (int i = 0; i < myUnallocatedSegments.size(); ++i)
  {
    const KxQQueueDataJobSegment *segment = myUnallocatedSegments.at(i);
    if (segment == nullptr)
      qDebug() << "Error: invalid job segment at row" << i;
    else
      qDebug() << "Unallocated Segment" << i << ":" << segment->id();
  }
  qDebug("%s", rule);
}
