#include "KxQRobot/KxQQueueGoalsStatus.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQQueueData.h"

#include <QtDebug>

#include <iterator>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQQueueGoalsStatus";
/// The goal shows the first state of this list that one of its segments is
/// in.
const int STATE_ORDER[] = {7, 3, 10, 9, 8, 6, 2, 1, 5, 4};
} // namespace

KxQQueueGoalsStatus::KxQQueueGoalsStatus(KxQQueueData *queueData, KxQMapData *mapData,
                                         QObject *parent)
    : QAbstractItemModel(parent), myQueueDataPtr(queueData), myMapDataPtr(mapData)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  connect(queueData, &QAbstractItemModel::dataChanged, this,
          &KxQQueueGoalsStatus::handleQueueDataChanged);
  connect(queueData, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &KxQQueueGoalsStatus::handleQueueRowsAboutToBeRemoved);
  connect(queueData, &QAbstractItemModel::rowsInserted, this,
          &KxQQueueGoalsStatus::handleQueueRowsInserted);
  // Segments already in the queue are recorded at once, not only when
  // they next change.
  const int rows = queueData->rowCount();
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex jobIndex = queueData->index(row, 0);
    const int children = queueData->rowCount(jobIndex);
    if (children > 0)
      handleQueueRowsInserted(jobIndex, 0, children - 1);
  }
}

KxQQueueGoalsStatus::~KxQQueueGoalsStatus() = default;

// ---------------------------------------------------------------------------
// Item model: one row per goal, no data of its own
// ---------------------------------------------------------------------------

QModelIndex KxQQueueGoalsStatus::index(int row, int column, const QModelIndex &parent) const
{
  if (parent.isValid() || row < 0 || row >= myGoals.size() || column < 0 || column >= columnCount())
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex KxQQueueGoalsStatus::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQQueueGoalsStatus::rowCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : myGoals.size();
}

int KxQQueueGoalsStatus::columnCount(const QModelIndex &) const
{
  return 2;
}

QVariant KxQQueueGoalsStatus::data(const QModelIndex &, int) const
{
  return QVariant();
}

KxQQueueData *KxQQueueGoalsStatus::queueData() const
{
  return myQueueDataPtr.data();
}

int KxQQueueGoalsStatus::goalState(const QString &goalName) const
{
  auto it = myGoals.constFind(goalName);
  return it != myGoals.constEnd() ? it->state : -1;
}

QStringList KxQQueueGoalsStatus::segmentIdsForGoal(const QString &goalName) const
{
  auto it = myGoals.constFind(goalName);
  return it != myGoals.constEnd() ? it->segmentStates.keys() : QStringList();
}

int KxQQueueGoalsStatus::robotId() const
{
  return myQueueDataPtr.isNull() ? 0 : myQueueDataPtr->robotId();
}

int KxQQueueGoalsStatus::rowOf(const QString &goalName) const
{
  auto it = myGoals.constFind(goalName);
  if (it == myGoals.constEnd())
    return -1;
  return int(std::distance(myGoals.constBegin(), it));
}

void KxQQueueGoalsStatus::emitRowChanged(int row)
{
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------------------
// Reading the queue's rows
// ---------------------------------------------------------------------------

QString KxQQueueGoalsStatus::segmentIdForQueueDataRow(int row, const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return QString();
  const QModelIndex segmentIndex = myQueueDataPtr->index(row, KxQQueueData::ID_COLUMN, parent);
  if (!KXQ_ASSERT_TEXT(segmentIndex.isValid(), "segmentIndex.isValid()", UNIT))
    return QString();
  return segmentIndex.data().toString();
}

QString KxQQueueGoalsStatus::findGoalNameForQueueDataRow(int row, const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return QString();
  const QModelIndex goalIndex = myQueueDataPtr->index(row, KxQQueueData::GOAL_NAME_COLUMN, parent);
  if (!KXQ_ASSERT_TEXT(goalIndex.isValid(), "goalIndex.isValid()", UNIT))
    return QString();
  const QString goalName = goalIndex.data().toString();
  if (goalName.isEmpty())
  {
    const QModelIndex jobIndex = myQueueDataPtr->index(row, KxQQueueData::JOB_ID_COLUMN, parent);
    const QModelIndex idIndex = myQueueDataPtr->index(row, KxQQueueData::ID_COLUMN, parent);
    qDebug() << "KxQQueueGoalsStatus::findGoalNameForQueueDataRow()"
             << "no goal name found for row =" << row
             << "parentIndex.isValid = " << parent.isValid() << "parentIndex = " << parent.row()
             << "," << parent.column()
             << "jobId = " << (jobIndex.isValid() ? jobIndex.data().toString() : QString("Unknown"))
             << "id = " << (idIndex.isValid() ? idIndex.data().toString() : QString("Unknown"));
  }
  return goalName;
}

int KxQQueueGoalsStatus::stateForQueueDataRow(int row, const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return -1;
  const QModelIndex stateIndex =
      myQueueDataPtr->index(row, KxQQueueData::JOB_SEGMENT_STATE_COLUMN, parent);
  if (!KXQ_ASSERT_TEXT(stateIndex.isValid(), "stateIndex.isValid()", UNIT))
    return -1;
  const QVariant js = stateIndex.data(KxQQueueData::JobSegmentStateRole);
  if (!KXQ_ASSERT_TEXT(js.isValid(), "js.isValid()", UNIT))
    return -1;
  return js.toInt();
}

bool KxQQueueGoalsStatus::readSegmentRow(int row, const QModelIndex &parent, QString *goalName,
                                         QString *segmentId, int *state) const
{
  *goalName = findGoalNameForQueueDataRow(row, parent);
  if (!KXQ_ASSERT_TEXT(!goalName->isEmpty(), "!KxQ::isStringEmpty(goalName)", UNIT))
    return false;
  *segmentId = segmentIdForQueueDataRow(row, parent);
  if (!KXQ_ASSERT_TEXT(!segmentId->isEmpty(), "!KxQ::isStringEmpty(segmentId)", UNIT))
    return false;
  *state = stateForQueueDataRow(row, parent);
  return KXQ_ASSERT_TEXT(*state != -1, "state != -1", UNIT);
}

// ---------------------------------------------------------------------------
// Goal records
// ---------------------------------------------------------------------------

void KxQQueueGoalsStatus::GoalStatus::setSegmentState(const QString &segmentId, int newState)
{
  auto it = segmentStates.find(segmentId);
  if (it != segmentStates.end())
  {
    if (it.value() >= 1 && it.value() <= 10)
      --stateCounts[it.value()];
    it.value() = newState;
  }
  else
    segmentStates.insert(segmentId, newState);
  if (newState >= 1 && newState <= 10)
    ++stateCounts[newState];
}

bool KxQQueueGoalsStatus::GoalStatus::removeSegment(const QString &segmentId)
{
  auto it = segmentStates.find(segmentId);
  if (it == segmentStates.end())
    return false;
  if (it.value() >= 1 && it.value() <= 10)
    --stateCounts[it.value()];
  segmentStates.erase(it);
  return true;
}

bool KxQQueueGoalsStatus::updateGoalState(GoalStatus *status)
{
  if (!KXQ_ASSERT_TEXT(status != nullptr, "status != NULL", UNIT))
    return false;
  // The counts of the states stand for a walk over the segments.
  int aggregate = -1;
  for (int state : STATE_ORDER)
    if (status->stateCounts[state] > 0)
    {
      aggregate = state;
      break;
    }
  const bool isChanged = aggregate != status->state;
  status->state = aggregate;
  return isChanged;
}

KxQMapData *KxQQueueGoalsStatus::mapData() const
{
  return myMapDataPtr.data();
}

void KxQQueueGoalsStatus::setMapData(KxQMapData *mapData)
{
  if (myMapDataPtr.data() == mapData)
    return;
  myMapDataPtr = mapData;
  for (auto it = myGoals.constBegin(); it != myGoals.constEnd(); ++it)
    notifyGoal(it.key());
}

void KxQQueueGoalsStatus::notifyGoal(const QString &goalName)
{
  if (myMapDataPtr.isNull())
    return;
  KxQGoalData *goal = myMapDataPtr->findGoal(goalName);
  if (goal != nullptr)
    goal->postSubjectChanged();
}

void KxQQueueGoalsStatus::recordSegment(const QString &goalName, const QString &segmentId)
{
  const QString recorded = mySegmentGoals.value(segmentId);
  if (!recorded.isEmpty() && recorded != goalName)
    removeJobSegmentForGoal(recorded, segmentId);
  if (!KXQ_ASSERT_TEXT(!segmentId.isEmpty() && !goalName.isEmpty(),
                       "(!KxQ::isStringEmpty(segmentId)) && (!KxQ::isStringEmpty(goalName))", UNIT))
    return;
  mySegmentGoals.insert(segmentId, goalName);
}

void KxQQueueGoalsStatus::setJobSegmentForGoal(const QString &goalName, const QString &segmentId,
                                               int state)
{
  recordSegment(goalName, segmentId);
  auto it = myGoals.find(goalName);
  if (it != myGoals.end())
  {
    const int row = rowOf(goalName);
    if (!KXQ_ASSERT_TEXT(row >= 0, "row >= 0", UNIT))
      return;
    it->setSegmentState(segmentId, state);
    updateGoalState(&*it);
    emitRowChanged(row);
  }
  else
  {
    // Rows are in name order: the new row goes where the name sorts.
    const int row = int(std::distance(myGoals.begin(), myGoals.lowerBound(goalName)));
    beginInsertRows(QModelIndex(), row, row);
    GoalStatus status;
    status.goalName = goalName;
    status.state = state;
    status.setSegmentState(segmentId, state);
    myGoals.insert(goalName, status);
    endInsertRows();
  }
  notifyGoal(goalName);
}

void KxQQueueGoalsStatus::updateJobSegmentForGoal(const QString &goalName, const QString &segmentId,
                                                  int state)
{
  if (!myGoals.contains(goalName))
  {
    setJobSegmentForGoal(goalName, segmentId, state);
    return;
  }
  recordSegment(goalName, segmentId);
  GoalStatus &status = myGoals[goalName];
  status.setSegmentState(segmentId, state);
  if (updateGoalState(&status))
  {
    // The row is looked for only when it is told about.
    const int row = rowOf(goalName);
    if (!KXQ_ASSERT_TEXT(row >= 0, "row >= 0", UNIT))
      return;
    emitRowChanged(row);
    notifyGoal(goalName);
  }
}

void KxQQueueGoalsStatus::removeJobSegmentForGoal(const QString &goalName, const QString &segmentId)
{
  auto recorded = mySegmentGoals.find(segmentId);
  if (recorded != mySegmentGoals.end() && recorded.value() == goalName)
    mySegmentGoals.erase(recorded);
  if (!KXQ_ASSERT_TEXT(!goalName.isEmpty(), "!KxQ::isStringEmpty(goalName)", UNIT))
    return;
  auto it = myGoals.find(goalName);
  if (!KXQ_ASSERT_TEXT(it != myGoals.end(), "status != NULL", UNIT))
    return;
  const int row = rowOf(goalName);
  if (!KXQ_ASSERT_TEXT(row >= 0, "row >= 0", UNIT))
    return;
  if (!it->removeSegment(segmentId))
    qDebug() << "KxQQueueGoalsStatus::removeJobSegmentForGoal()"
             << "failed to find segment ID =" << segmentId << "for goal name =" << goalName;
  if (updateGoalState(&*it))
  {
    emitRowChanged(row);
    notifyGoal(goalName);
  }
}

void KxQQueueGoalsStatus::removeJobSegmentForAllGoals(const QString &segmentId)
{
  QStringList holders;
  for (const GoalStatus &status : myGoals)
    if (status.segmentStates.contains(segmentId))
    {
      qDebug() << "KxQQueueGoalsStatus::removeJobSegmentForAllGoals()"
               << "found segmentId =" << segmentId << "on goal =" << status.goalName;
      holders.append(status.goalName);
    }
  for (const QString &goalName : holders)
    removeJobSegmentForGoal(goalName, segmentId);
}

void KxQQueueGoalsStatus::findAndRemoveSegmentFromGoal(int row, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  const QString segmentId = segmentIdForQueueDataRow(row, parent);
  if (!KXQ_ASSERT_TEXT(!segmentId.isEmpty(), "!KxQ::isStringEmpty(segmentId)", UNIT))
  {
    qDebug() << "KxQQueueGoalsStatus::findAndRemoveSegmentFromGoal"
             << "no segment ID for row =" << row;
    return;
  }
  const QString goalName = findGoalNameForQueueDataRow(row, parent);
  const QString recorded = mySegmentGoals.value(segmentId);
  if (!goalName.isEmpty())
    removeJobSegmentForGoal(goalName, segmentId);
  if (!recorded.isEmpty() && recorded != goalName)
    removeJobSegmentForGoal(recorded, segmentId);
  else if (goalName.isEmpty())
  {
    qDebug() << "KxQQueueGoalsStatus::findAndRemoveSegmentFromGoal"
             << "no goal information for segmentID =" << segmentId;
    removeJobSegmentForAllGoals(segmentId);
  }
}

// ---------------------------------------------------------------------------
// The queue's signals
// ---------------------------------------------------------------------------

void KxQQueueGoalsStatus::handleQueueDataChanged(const QModelIndex &topLeft,
                                                 const QModelIndex &bottomRight)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  const int first = qMin(topLeft.row(), bottomRight.row());
  const int last = qMax(topLeft.row(), bottomRight.row());
  auto handleSegmentRow = [this](int row, const QModelIndex &parent)
  {
    QString goalName;
    QString segmentId;
    int state = -1;
    if (readSegmentRow(row, parent, &goalName, &segmentId, &state))
      updateJobSegmentForGoal(goalName, segmentId, state);
  };
  const QModelIndex parent = topLeft.parent();
  for (int row = first; row <= last; ++row)
  {
    if (parent.isValid())
    {
      handleSegmentRow(row, parent);
      continue;
    }
    // A job row: its segments are its child rows.
    const QModelIndex jobIndex = myQueueDataPtr->index(row, 0);
    const int children = myQueueDataPtr->rowCount(jobIndex);
    for (int child = 0; child < children; ++child)
      handleSegmentRow(child, jobIndex);
  }
}

void KxQQueueGoalsStatus::handleQueueRowsAboutToBeRemoved(const QModelIndex &parent, int start,
                                                          int end)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  for (int row = start; row <= end; ++row)
  {
    if (parent.isValid())
    {
      findAndRemoveSegmentFromGoal(row, parent);
      continue;
    }
    const QModelIndex jobIndex = myQueueDataPtr->index(row, 0);
    const int children = myQueueDataPtr->rowCount(jobIndex);
    for (int child = 0; child < children; ++child)
    {
      qDebug() << "KxQQueueGoalsStatus::handleQueueRowsAboutToBeRemoved()"
               << "attempting auto-removal of child row due to removed parent at row" << row;
      findAndRemoveSegmentFromGoal(child, jobIndex);
    }
  }
}

void KxQQueueGoalsStatus::handleQueueRowsInserted(const QModelIndex &parent, int start, int end)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  // Job rows record nothing: their segments arrive as child rows.
  if (!parent.isValid())
    return;
  for (int row = start; row <= end; ++row)
  {
    QString goalName;
    QString segmentId;
    int state = -1;
    if (readSegmentRow(row, parent, &goalName, &segmentId, &state))
      setJobSegmentForGoal(goalName, segmentId, state);
  }
}
