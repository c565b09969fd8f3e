// The job queue model: its texts, the assembly of jobs from segments that
// arrive in any order from a worker thread, the queue events, its cells and
// lookups, and the queue commands the robot records.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQGoalListContainer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using fwtest::BodyWriter;
using fwtest::Bytes;
using kxqtest::flushEvents;
using kxqtest::MessageCapture;
using kxqtest::waitFor;
typedef KxQQueueJobSegmentRecord Record;

namespace
{
Record queueSegment(const QString &id, const QString &jobId, const QString &linked = "None",
                    int state = 1, int jobState = 1, const QString &robot = "R1",
                    const QString &goal = "G1", int segmentType = 1)
{
  Record record;
  record.segmentId = id;
  record.jobId = jobId;
  record.linkedSegmentId = linked;
  record.segmentState = state;
  record.jobState = jobState;
  record.robotName = robot;
  record.goalName = goal;
  record.priority = 10;
  record.timeQueued = QDateTime::fromSecsSinceEpoch(1000);
  record.timeCompleted = QDateTime::fromSecsSinceEpoch(0);
  record.jobType = 3;
  record.segmentType = segmentType;
  return record;
}

/// Posts the updates from a thread of their own, then applies them.
void postFromWorker(KxQQueueData *queue, const std::vector<Record> &records)
{
  std::thread worker(
      [&]
      {
        for (const Record &record : records)
          queue->postJobUpdate(record);
      });
  worker.join();
  flushEvents();
}

/// The segment ids of every job row, in order.
std::vector<QStringList> queueRows(KxQQueueData &queue)
{
  std::vector<QStringList> result;
  for (int row = 0; row < queue.rowCount(); ++row)
  {
    const QModelIndex job = queue.index(row, 0);
    QStringList ids;
    for (int child = 0; child < queue.rowCount(job); ++child)
      ids.append(queue.index(child, 0, job).data().toString());
    result.push_back(ids);
  }
  return result;
}

/// A model in tree mode with a tester watching it.
struct TreeQueue
{
  explicit TreeQueue(int robotId = 0, bool isCentral = false) : queue(robotId, nullptr, isCentral)
  {
    queue.setTreeMode(true);
    tester.reset(new QAbstractItemModelTester(
        &queue, QAbstractItemModelTester::FailureReportingMode::Warning));
  }
  MessageCapture capture{true};
  KxQQueueData queue;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

/// Goals a map knows.
class Goals : public KxQGoalListContainer
{
public:
  explicit Goals(const QStringList &names) : myNames(names), myGoal(0) {}
  bool connectInitialized(QObject *, const char *, const char *) override { return true; }
  bool isInitialized() override { return true; }
  int goalCount() override { return myNames.size(); }
  QList<KxQCoordDataSubject *> goals() override { return QList<KxQCoordDataSubject *>(); }
  KxQGoalData *findGoal(const QString &name) override
  {
    return myNames.contains(name) ? &myGoal : nullptr;
  }
  bool isRouteGoalList() override { return false; }

private:
  QStringList myNames;
  KxQGoalData myGoal;
};
} // namespace

TEST(QueueTexts, StateSubstateAndTypeTables)
{
  struct Row
  {
    int value;
    const char *status;
    const char *substate;
    const char *type;
  };
  const Row rows[] = {{-3, "Requested", "Unknown", "Unknown"},
                      {-2, "Planned", "Unknown", "Unknown"},
                      {-1, "", "", ""},
                      {0, "Unknown", "Unknown", "Unknown"},
                      {1, "Pending", "Unallocated", "Pickup"},
                      {2, "In Progress", "Allocated", "Dropoff"},
                      {3, "Interrupted", "Before Pickup", "Linked Pickup"},
                      {4, "Completed", "Before Dropoff", "Linked Dropoff"},
                      {5, "Cancelled", "Before Every", "Unknown"},
                      {7, "Failed", "Driving", "Unknown"},
                      {10, "Interrupted By Modify", "After Pickup", "Unknown"},
                      {11, "Unknown", "After Dropoff", "Unknown"},
                      {14, "Unknown", "None", "Unknown"},
                      {17, "Unknown", "Assigned Robot Offline", "Unknown"},
                      {20, "Unknown", "No Matching Robot", "Unknown"},
                      {21, "Unknown", "Unknown", "Unknown"}};
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(QString(row.status), KxQQueueData::jobStatusText(row.value));
    EXPECT_EQ(QString(row.substate), KxQQueueData::segmentSubstateText(row.value));
    EXPECT_EQ(QString(row.type), KxQQueueData::segmentTypeText(row.value));
  }
  EXPECT_EQ(QString("AfterPickup"), KxQQueueData::jobSegmentSubStateName(10));
  EXPECT_EQ(QString("JSSS_InvalidState"), KxQQueueData::jobSegmentSubStateName(99));
  EXPECT_EQ(QString("QMC_JSS_InvalidState"), KxQQueueData::clientJobSegmentStateName(99));
  EXPECT_EQ(QString("QMC_ERR_InvalidState"), KxQQueueData::queueErrorName(999));
}

TEST(QueueData, AssemblyFromSegmentsInAnyOrder)
{
  struct Case
  {
    const char *what;
    std::vector<Record> arrivals;
    std::vector<QStringList> rows;
    int waiting;
  };
  const Record s1 = queueSegment("S1", "J");
  const Record s2 = queueSegment("S2", "J", "S1");
  const Record s3 = queueSegment("S3", "J", "S2");
  const Case cases[] = {
      {"1-2-3", {s1, s2, s3}, {{"S1", "S2", "S3"}}, 0},
      {"3-2-1", {s3, s2, s1}, {{"S1", "S2", "S3"}}, 0},
      // The third waits until the second has joined the job.
      {"1-3-2", {s1, s3, s2}, {{"S1", "S2", "S3"}}, 0},
      {"a link to another job's segment", {s1, queueSegment("T1", "K", "S1")}, {{"S1"}, {"T1"}}, 0},
      {"a link to a segment that is not the last",
       {s1, s2, queueSegment("S3", "J", "S1")},
       {{"S1", "S2"}},
       1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    TreeQueue tree;
    postFromWorker(&tree.queue, c.arrivals);
    EXPECT_EQ(c.rows, queueRows(tree.queue));
    EXPECT_EQ(c.waiting, tree.queue.unallocatedSegmentCount());
    EXPECT_EQ(0, tree.capture.count("FAIL!"));
  }
}

TEST(QueueData, WaitingCopiesDoNotPileUp)
{
  TreeQueue tree;
  // The same waiting segment reported twice waits once, with its newest values.
  Record third = queueSegment("S3", "J", "S2");
  postFromWorker(&tree.queue, {third});
  third.priority = 99;
  postFromWorker(&tree.queue, {third});
  EXPECT_EQ(1, tree.queue.unallocatedSegmentCount());
  postFromWorker(&tree.queue, {queueSegment("S1", "J"), queueSegment("S2", "J", "S1")});
  EXPECT_EQ(std::vector<QStringList>({{"S1", "S2", "S3"}}), queueRows(tree.queue));
  EXPECT_EQ(0, tree.queue.unallocatedSegmentCount());
  EXPECT_EQ(99, tree.queue.findJobSegment("S3")->priority());
  // The list is capped; what it drops is logged.
  std::vector<Record> orphans;
  for (int i = 0; i <= KxQQueueData::MAX_UNALLOCATED_SEGMENTS; ++i)
    orphans.push_back(queueSegment(QString("O%1").arg(i), "X", QString("missing%1").arg(i)));
  postFromWorker(&tree.queue, orphans);
  EXPECT_EQ(int(KxQQueueData::MAX_UNALLOCATED_SEGMENTS), tree.queue.unallocatedSegmentCount());
  EXPECT_EQ(1, tree.capture.count("dropping segment ID = \"O0\""));
  tree.capture.messages.clear();
  MessageCapture cleared;
  tree.queue.clear();
  EXPECT_EQ(1, cleared.count("KxQQeueuData::clear() found unallocated segments"));
  EXPECT_EQ(0, tree.queue.rowCount());
}

TEST(QueueData, RunningJobIsFoundByItsOpenJob)
{
  TreeQueue tree;
  Record done = queueSegment("S1", "J", "None", 4, 3);
  postFromWorker(&tree.queue, {done});
  // Job state 2: the completed job of the same id is passed over.
  Record running = queueSegment("S1", "J", "None", 2, 2);
  postFromWorker(&tree.queue, {running});
  ASSERT_EQ(2, tree.queue.rowCount());
  EXPECT_EQ(4, tree.queue.index(0, 0).data(KxQQueueData::JobSegmentStateRole).toInt());
  EXPECT_EQ(2, tree.queue.index(1, 0).data(KxQQueueData::JobSegmentStateRole).toInt());
  // Job state 1 finds the segment by its id.
  postFromWorker(&tree.queue, {queueSegment("S1", "J", "None", 7, 1)});
  EXPECT_EQ(2, tree.queue.rowCount());
  EXPECT_EQ(7, tree.queue.index(0, 0).data(KxQQueueData::JobSegmentStateRole).toInt());
  // Updates in the modify states are refused.
  MessageCapture refused;
  postFromWorker(&tree.queue, {queueSegment("S1", "J", "None", 8, 1)});
  EXPECT_EQ(1, refused.count("Error in setting the job"));
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, InProgressSegmentPerRobot)
{
  TreeQueue tree;
  QSignalSpy changed(&tree.queue, SIGNAL(inProgressSegmentIdChanged()));
  // Three segments of R1 in progress in one turn: one signal, the last id.
  postFromWorker(&tree.queue,
                 {queueSegment("S1", "J1", "None", 2, 2), queueSegment("S2", "J2", "None", 2, 2),
                  queueSegment("S3", "J3", "None", 2, 2)});
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(QString("S3"), tree.queue.inProgressSegmentId("R1"));
  EXPECT_EQ(QString(""), tree.queue.inProgressSegmentId("R2"));
  // findState: any robot, or one robot's.
  postFromWorker(&tree.queue, {queueSegment("T1", "J4", "None", 2, 2, "R2")});
  EXPECT_EQ(QString("S1"), tree.queue.findInProgress());
  EXPECT_EQ(QString("T1"), tree.queue.findInProgress("R2"));
  EXPECT_EQ(QString("T1"), tree.queue.inProgressSegmentId("R2"));
  // The recorded segment finishing empties the robot's entry.
  postFromWorker(&tree.queue, {queueSegment("S3", "J3", "None", 4, 2)});
  EXPECT_EQ(QString(""), tree.queue.inProgressSegmentId("R1"));
  // The same id again sends nothing.
  changed.clear();
  tree.queue.setInProgressSegmentId("R2", "T1");
  flushEvents();
  EXPECT_EQ(0, changed.count());
  // The producer's clear empties the model and the robots' entries.
  MessageCapture cleared;
  std::thread worker([&] { tree.queue.postClear(); });
  worker.join();
  flushEvents();
  EXPECT_EQ(1, cleared.count("KxQQueueData::customEvent() clearing queue data"));
  EXPECT_EQ(0, tree.queue.rowCount());
  EXPECT_EQ(QString(""), tree.queue.inProgressSegmentId("R2"));
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, CentralQueueDropsFinishedSegments)
{
  TreeQueue tree(0, true);
  postFromWorker(&tree.queue, {queueSegment("S1", "J"), queueSegment("S2", "J", "S1")});
  ASSERT_EQ(1, tree.queue.rowCount());
  postFromWorker(&tree.queue, {queueSegment("S1", "J", "None", 4, 1)});
  EXPECT_EQ(std::vector<QStringList>({{"S2"}}), queueRows(tree.queue));
  postFromWorker(&tree.queue, {queueSegment("S2", "J", "S1", 5, 4)});
  EXPECT_EQ(0, tree.queue.rowCount());
  // A finished segment the model never had is not added.
  postFromWorker(&tree.queue, {queueSegment("S9", "K", "None", 4, 3)});
  EXPECT_EQ(0, tree.queue.rowCount());
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, CleanseRemovesTheSegmentThenItsJob)
{
  TreeQueue tree;
  postFromWorker(&tree.queue, {queueSegment("S1", "J"), queueSegment("T1", "K")});
  QSignalSpy removed(&tree.queue, SIGNAL(rowsRemoved(QModelIndex, int, int)));
  std::thread worker(
      [&]
      {
        tree.queue.postJobCleanse("S1", "J", 10, 4, "", "G1", "R1", 1000, 0, 0, -1);
        tree.queue.postJobCleanse("nothing", "J", 10, 4, "", "G1", "R1", 1000, 0, 0, -1);
      });
  worker.join();
  flushEvents();
  ASSERT_EQ(2, removed.count());
  EXPECT_TRUE(removed.at(0).at(0).value<QModelIndex>().isValid());  // the segment row
  EXPECT_FALSE(removed.at(1).at(0).value<QModelIndex>().isValid()); // then the job row
  EXPECT_EQ(std::vector<QStringList>({{"T1"}}), queueRows(tree.queue));
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, ModifyAnswers)
{
  TreeQueue tree;
  postFromWorker(&tree.queue, {queueSegment("S1", "J")});
  KxQQueueDataJobSegment *s1 = tree.queue.findJobSegment("S1");
  ASSERT_NE(nullptr, s1);
  const QModelIndex priorityCell =
      tree.queue.index(0, KxQQueueData::PRIORITY_COLUMN, tree.queue.index(0, 0));
  // A change asked of the queue manager shows in italics until answered.
  s1->setModifiedPriority(3);
  EXPECT_EQ(3, priorityCell.data().toInt());
  EXPECT_TRUE(priorityCell.data(Qt::FontRole).value<QFont>().italic());
  tree.queue.postJobModify("S1", 6, "", 3, 0, "");
  flushEvents();
  EXPECT_EQ(3, priorityCell.data().toInt());
  EXPECT_FALSE(priorityCell.data(Qt::FontRole).isValid());
  // A failure keeps the italics and shows the failure icon.
  s1->setModifiedGoalName("G2");
  tree.queue.postJobModify("S1", -1, "", 0, 6, "No such goal");
  tree.queue.postJobModify("unknown", 6, "", 1, 0, "");
  flushEvents();
  const QModelIndex icon = priorityCell.sibling(0, KxQQueueData::ICON_COLUMN);
  EXPECT_EQ(QString("box_failure.png"), tree.queue.iconFileName(s1, icon).toString());
  EXPECT_TRUE(priorityCell.sibling(0, KxQQueueData::GOAL_NAME_COLUMN)
                  .data(Qt::FontRole)
                  .value<QFont>()
                  .italic());
  EXPECT_EQ(QString("No such goal"), s1->errString());
  tree.queue.clearJobSegmentFailure(s1);
  EXPECT_EQ(QString("pending_pickup.png"), tree.queue.iconFileName(s1, icon).toString());
  EXPECT_EQ(QString("G1"), s1->goalName());
  // Default priorities.
  tree.queue.postDefaultPriorities(3, 4);
  flushEvents();
  EXPECT_EQ(3, tree.queue.defaultPickupPriority());
  EXPECT_EQ(4, tree.queue.defaultDropoffPriority());
}

TEST(QueueData, ChangedCellsAreSignalledTogether)
{
  TreeQueue tree;
  postFromWorker(&tree.queue, {queueSegment("S1", "J")});
  ASSERT_TRUE(waitFor([&] { return tree.queue.rowCount() == 1; }));
  QSignalSpy changed(&tree.queue, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  // Let the notes of the insertion go first.
  ASSERT_TRUE(waitFor([&] { return changed.count() > 0; }, 5000));
  flushEvents();
  changed.clear();
  const QModelIndex job = tree.queue.index(0, 0);
  const QModelIndex first = tree.queue.index(0, 1, job);
  const QModelIndex last = tree.queue.index(0, 12, job);
  tree.queue.noteChangedRange(first, last);
  tree.queue.noteChangedRange(first, last);
  EXPECT_EQ(0, changed.count());
  ASSERT_TRUE(waitFor([&] { return changed.count() >= 2; }, 5000));
  flushEvents();
  // Once for the segment's cells, once for its job row's.
  ASSERT_EQ(2, changed.count());
  EXPECT_EQ(first, changed.at(0).at(0).value<QModelIndex>());
  EXPECT_EQ(last, changed.at(0).at(1).value<QModelIndex>());
  EXPECT_EQ(tree.queue.index(0, 1), changed.at(1).at(0).value<QModelIndex>());
  // A range whose row went is skipped.
  changed.clear();
  tree.queue.noteChangedRange(first, last);
  tree.queue.removeJobSegment("S1");
  tree.queue.onUpdateTimer();
  EXPECT_EQ(0, changed.count());
}

namespace
{
/// Every cell of every row of the tree in the roles the model answers, the
/// flags, the waiting segments and the robots' in-progress segments.
QStringList queueContents(KxQQueueData &queue)
{
  QStringList lines;
  std::function<void(const QModelIndex &, const QString &)> walk =
      [&](const QModelIndex &parent, const QString &path)
  {
    for (int row = 0; row < queue.rowCount(parent); ++row)
    {
      for (int column = 0; column < queue.columnCount(parent); ++column)
      {
        const QModelIndex cell = queue.index(row, column, parent);
        QString values;
        QDebug out(&values);
        for (int role : {int(Qt::DisplayRole), int(Qt::FontRole), int(Qt::ForegroundRole),
                         int(Qt::TextAlignmentRole)})
          out << cell.data(role);
        if (column == 0)
          for (int role = KxQQueueData::SegmentIdRole; role <= KxQQueueData::LastRoleValue; ++role)
            out << cell.data(role);
        out << int(queue.flags(cell));
        lines << QString("%1/%2,%3 %4").arg(path).arg(row).arg(column).arg(values);
      }
      walk(queue.index(row, 0, parent), QString("%1/%2").arg(path).arg(row));
    }
  };
  walk(QModelIndex(), QString());
  lines << QString("waiting %1").arg(queue.unallocatedSegmentCount());
  for (const char *robot : {"R0", "R1", "R2"})
    lines << QString("%1 in progress %2").arg(robot).arg(queue.inProgressSegmentId(robot));
  return lines;
}

/// A queue answer of many jobs with the cases the assembly knows: chains
/// in and out of order, repeats, changes, running and finished segments.
std::vector<Record> longAnswer()
{
  std::vector<Record> records;
  for (int job = 0; job < 150; ++job)
  {
    const QString n = QString::number(job);
    const QString robot = QString("R%1").arg(job % 3);
    const QString goal = QString("G%1").arg(job % 7);
    const Record pickup =
        queueSegment("P" + n, "J" + n, "None", job % 9 == 0 ? 2 : 1, 1, robot, goal, 1);
    const Record dropoff = queueSegment("D" + n, "J" + n, "P" + n, 1, 1, robot, goal, 2);
    if (job % 50 == 0)
    {
      records.push_back(dropoff);
      records.push_back(pickup);
    }
    else
    {
      records.push_back(pickup);
      records.push_back(dropoff);
    }
  }
  // The same answer once more, with a few rows changed.
  const std::vector<Record> first = records;
  for (Record record : first)
  {
    if (record.segmentId == "P3")
      record.priority = 77;
    if (record.segmentId == "D4" || record.segmentId == "P5")
      record.segmentState = 4;
    if (record.segmentId == "D6")
      record.segmentState = 8;
    if (record.segmentId == "P9")
      record.segmentState = 1;
    if (record.segmentId == "P7")
    {
      record.jobState = 2;
      record.segmentState = 2;
    }
    records.push_back(record);
  }
  // Chains of three in the orders 3-2-1 and 1-3-2, a link to a segment that
  // is not the last, and a finished segment the model never had.
  records.push_back(queueSegment("C3", "JC", "C2"));
  records.push_back(queueSegment("C2", "JC", "C1"));
  records.push_back(queueSegment("C1", "JC"));
  records.push_back(queueSegment("E1", "JE"));
  records.push_back(queueSegment("E3", "JE", "E2"));
  records.push_back(queueSegment("E2", "JE", "E1"));
  records.push_back(queueSegment("F2", "J1", "P1"));
  records.push_back(queueSegment("X1", "JX", "None", 5, 4));
  return records;
}
} // namespace

TEST(QueueData, ABatchEndsAsTheSameRowsOneAtATime)
{
  for (bool isCentral : {false, true})
  {
    SCOPED_TRACE(isCentral ? "central" : "robot");
    const std::vector<Record> records = longAnswer();
    // One at a time, a turn of the event loop each.
    KxQQueueData single(0, nullptr, isCentral);
    single.setTreeMode(true);
    QAbstractItemModelTester singleTester(&single,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Record &record : records)
    {
      single.postJobUpdate(record);
      QCoreApplication::processEvents();
    }
    single.postJobCleanse("P11", "J11", 10, 4, "", "G4", "R2", 1000, 0, 0, -1);
    flushEvents();

    // The whole answer as one event from a worker, applied a slice of time
    // a turn; the removal posted after it waits for it.
    KxQQueueData batched(0, nullptr, isCentral);
    batched.setTreeMode(true);
    QAbstractItemModelTester batchedTester(&batched,
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::thread worker(
        [&]
        {
          batched.postJobUpdates(QVector<Record>(records.begin(), records.end()), true);
          batched.postJobCleanse("P11", "J11", 10, 4, "", "G4", "R2", 1000, 0, 0, -1);
        });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return batched.isInitialized(); }, 60000));
    flushEvents();
    EXPECT_EQ(nullptr, batched.findJobSegment("P11"));
    EXPECT_EQ(queueContents(single), queueContents(batched));
    EXPECT_EQ(queueRows(single), queueRows(batched));
    EXPECT_FALSE(single.isInitialized());
  }
}

TEST(QueueData, CellChangesAreSignalledOneRangeOfRowsAtATime)
{
  TreeQueue tree;
  std::vector<Record> records;
  for (int job = 0; job < 300; ++job)
  {
    const QString n = QString::number(job);
    records.push_back(queueSegment("P" + n, "J" + n));
    records.push_back(queueSegment("D" + n, "J" + n, "P" + n));
  }
  QSignalSpy changed(&tree.queue, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  // The rows each signal covers: job rows, and segment rows by job.
  std::vector<int> jobRowsSignalled(300, 0);
  std::vector<int> segmentRowsSignalled(300, 0);
  int seen = 0;
  auto count = [&]
  {
    for (; seen < changed.count(); ++seen)
    {
      const QModelIndex topLeft = changed.at(seen).at(0).value<QModelIndex>();
      const QModelIndex bottomRight = changed.at(seen).at(1).value<QModelIndex>();
      EXPECT_EQ(topLeft.parent(), bottomRight.parent());
      EXPECT_LE(topLeft.row(), bottomRight.row());
      EXPECT_LE(bottomRight.row() - topLeft.row(), 255);
      for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (topLeft.parent().isValid())
          ++segmentRowsSignalled[size_t(topLeft.parent().row())];
        else
          ++jobRowsSignalled[size_t(row)];
    }
    return std::count(jobRowsSignalled.begin(), jobRowsSignalled.end(), 0) == 0 &&
           std::count(segmentRowsSignalled.begin(), segmentRowsSignalled.end(), 2) == 300;
  };
  tree.queue.postJobUpdates(QVector<Record>(records.begin(), records.end()), true);
  // A hang guard: the load goes in slices between the loop's turns, which a
  // loaded machine spaces out.
  ASSERT_TRUE(waitFor([&] { return tree.queue.isInitialized(); }, 120000));
  ASSERT_EQ(300, tree.queue.rowCount());
  // Every row, and neighbouring rows together: far fewer signals than the
  // 900 segment and job rows that changed (a timer that fires during the
  // load may signal a job row a second time).
  ASSERT_TRUE(waitFor(count, 10000));
  EXPECT_LT(changed.count(), 450);

  // The same answer again changes no cell but the one that differs.
  changed.clear();
  records[11].priority = 99;
  tree.queue.postJobUpdates(QVector<Record>(records.begin(), records.end()), true);
  // Updates note the cells from column 1 on; the load's notes start at 0.
  auto updatesSignalled = [&]
  {
    std::vector<QModelIndex> cells;
    for (const QList<QVariant> &signal : changed)
      if (signal.at(0).value<QModelIndex>().column() == 1)
        cells.push_back(signal.at(0).value<QModelIndex>());
    return cells;
  };
  ASSERT_TRUE(waitFor([&] { return updatesSignalled().size() >= 2; }, 10000));
  flushEvents();
  const QModelIndex job5 = tree.queue.index(5, 0);
  EXPECT_EQ(std::vector<QModelIndex>({tree.queue.index(1, 1, job5), tree.queue.index(5, 1)}),
            updatesSignalled());
  EXPECT_EQ(99, tree.queue.findJobSegment("D5")->priority());
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, CellsHeadersAndLookups)
{
  TreeQueue tree;
  KxQQueueData &queue = tree.queue;
  Record first = queueSegment("PICKUP1", "J", "None", 2, 2);
  first.subState = 14;
  first.failCount = 0;
  Record second = queueSegment("DROPOFF2", "J", "PICKUP1", 1, 2);
  // Types from the ids.
  first.segmentType = -1;
  second.segmentType = -1;
  second.subState = 0;
  second.failCount = 2;
  second.timeQueued = QDateTime::fromSecsSinceEpoch(0);
  postFromWorker(&queue,
                 {first, second, queueSegment("S1", "K", "None", 6, 5), queueSegment("P", "L")});
  const QModelIndex job = queue.index(0, 0);
  const QModelIndex pickup = queue.index(0, 0, job);
  const QModelIndex dropoff = queue.index(1, 0, job);
  auto cell = [](const QModelIndex &index, int column)
  { return index.sibling(index.row(), column); };
  EXPECT_EQ(QString("J"), cell(pickup, KxQQueueData::JOB_ID_COLUMN).data().toString());
  EXPECT_EQ(QString("Pickup"),
            cell(pickup, KxQQueueData::JOB_SEGMENT_TYPE_COLUMN).data().toString());
  EXPECT_EQ(QString(""),
            cell(pickup, KxQQueueData::JOB_SEGMENT_SUB_STATE_COLUMN).data().toString());
  EXPECT_EQ(QString("Unknown"),
            cell(dropoff, KxQQueueData::JOB_SEGMENT_SUB_STATE_COLUMN).data().toString());
  EXPECT_FALSE(cell(pickup, KxQQueueData::FAIL_COUNT_COLUMN).data().isValid());
  EXPECT_EQ(2, cell(dropoff, KxQQueueData::FAIL_COUNT_COLUMN).data().toInt());
  EXPECT_FALSE(cell(dropoff, KxQQueueData::TIME_QUEUED_COLUMN).data().isValid());
  EXPECT_FALSE(cell(pickup, KxQQueueData::TIME_COMPLETED_COLUMN).data().isValid());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1000).time().toString(Qt::ISODate),
            cell(pickup, KxQQueueData::TIME_QUEUED_COLUMN).data().toString());
  EXPECT_EQ(int(Qt::AlignRight | Qt::AlignVCenter),
            cell(pickup, KxQQueueData::TIME_QUEUED_COLUMN).data(Qt::TextAlignmentRole).toInt());
  EXPECT_EQ(QColor(Qt::darkBlue), cell(pickup, 7).data(Qt::ForegroundRole).value<QBrush>().color());
  // The job row shows its current segment's state and its last goal.
  EXPECT_EQ(QString("In Progress"),
            cell(job, KxQQueueData::JOB_SEGMENT_STATE_COLUMN).data().toString());
  // Only the first segment's priority and a pending or driving goal are editable.
  const QModelIndex waiting = queue.index(0, 0, queue.index(2, 0));
  EXPECT_TRUE(queue.flags(cell(waiting, KxQQueueData::PRIORITY_COLUMN)) & Qt::ItemIsEditable);
  EXPECT_FALSE(queue.flags(cell(pickup, KxQQueueData::PRIORITY_COLUMN)) & Qt::ItemIsEditable);
  EXPECT_FALSE(queue.flags(cell(dropoff, KxQQueueData::PRIORITY_COLUMN)) & Qt::ItemIsEditable);
  EXPECT_TRUE(queue.flags(cell(dropoff, KxQQueueData::GOAL_NAME_COLUMN)) & Qt::ItemIsEditable);
  EXPECT_FALSE(queue.flags(cell(job, KxQQueueData::GOAL_NAME_COLUMN)) & Qt::ItemIsEditable);
  // Segments hang under the first cell of their job's row.
  EXPECT_EQ(job, cell(pickup, 7).parent());
  EXPECT_EQ(0, queue.rowCount(cell(job, 7)));
  EXPECT_EQ(0, queue.rowCount(pickup));
  // Headers.
  EXPECT_EQ(QString("ID"), queue.headerData(0, Qt::Horizontal).toString());
  EXPECT_FALSE(queue.headerData(2, Qt::Horizontal).isValid());
  EXPECT_FALSE(queue.headerData(0, Qt::Vertical).isValid());
  // Lookups.
  EXPECT_EQ(dropoff, queue.jobSegmentIndex("DROPOFF2"));
  EXPECT_EQ(pickup, queue.jobSegmentIndex("pickup1"));
  EXPECT_EQ(nullptr, queue.findJobSegment("pickup1"));
  EXPECT_EQ(QStringList({"PICKUP1", "DROPOFF2", "S1", "P"}), queue.jobSegmentIdsForGoal("G1"));
  EXPECT_EQ(QStringList({"DROPOFF2"}), queue.jobSegmentIdsForGoal("G1", 2));
  EXPECT_EQ(QString("DROPOFF2"), queue.findPending());
  EXPECT_TRUE(queue.isJobSegmentBefore(queue.findJobSegment("PICKUP1"),
                                       queue.findJobSegment("DROPOFF2"), false));
  EXPECT_EQ(nullptr, queue.itemForIndex(queue.index(5, 0)));
  EXPECT_TRUE(queue.mutex()->tryLock());
  queue.mutex()->unlock();
  int completed, pending, inProgress, cancelled, interrupted, failed, other;
  EXPECT_TRUE(
      queue.jobCounts(completed, pending, inProgress, cancelled, interrupted, failed, other));
  EXPECT_EQ(1, inProgress);
  EXPECT_EQ(1, pending);
  EXPECT_EQ(1, other); // state 6, cancelling
  EXPECT_EQ(1, queue.jobCount(2));
  EXPECT_EQ(QString("SegmentIdRole"), queue.roleName(257));
  EXPECT_EQ(QString("LastRoleValue"), queue.roleName(276));
  EXPECT_EQ(QString(""), queue.roleName(1000));
  EXPECT_EQ(-1, KxQQueueData::columnToSettingsIndex(13));
  for (int column = 0; column < KxQQueueData::COLUMNS_COUNT; ++column)
    EXPECT_EQ(column,
              KxQQueueData::settingsIndexToColumn(KxQQueueData::columnToSettingsIndex(column)));
  EXPECT_EQ(0, tree.capture.count("FAIL!"));
}

TEST(QueueData, FlatTableOfTheComposingDialog)
{
  MessageCapture capture(true);
  KxQQueueData queue(0, nullptr);
  QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::Warning);
  Goals goals({"G1", "Dock 1"});
  queue.addJobFromCommand("queuePickupDropoff \"Dock 1\" G2 5 7 J9", &goals, -2);
  ASSERT_EQ(2, queue.rowCount());
  EXPECT_EQ(QString("Segment"), queue.headerData(0, Qt::Horizontal).toString());
  const QModelIndex first = queue.index(0, 0);
  EXPECT_EQ(QString("PICKUP1"), first.data().toString());
  EXPECT_EQ(QString("Dock 1"), first.sibling(0, KxQQueueData::GOAL_NAME_COLUMN).data().toString());
  // A goal the map does not know is left empty.
  EXPECT_EQ(QString(""), queue.index(1, KxQQueueData::GOAL_NAME_COLUMN).data().toString());
  EXPECT_EQ(7, queue.index(1, KxQQueueData::PRIORITY_COLUMN).data().toInt());
  EXPECT_EQ(3, queue.findJob("J9")->jobType());
  EXPECT_EQ(2, queue.findJobSegment("DROPOFF2")->jobSegmentType());
  // A table: no rows under a row.
  EXPECT_EQ(0, queue.rowCount(first));
  EXPECT_FALSE(queue.index(0, 0, first).isValid());
  EXPECT_FALSE(first.parent().isValid());
  // Without a robot an edit takes effect at once.
  queue.modifyGoal(queue.findJobSegment("DROPOFF2"), "G1");
  EXPECT_EQ(QString("G1"), queue.index(1, KxQQueueData::GOAL_NAME_COLUMN).data().toString());
  // A second job, then a segment of the first job: it is inserted after the
  // first job's segments, not at the end.
  postFromWorker(&queue, {queueSegment("X1", "K"), queueSegment("EXTRA", "J9", "DROPOFF2")});
  EXPECT_EQ(QString("EXTRA"), queue.index(2, 0).data().toString());
  EXPECT_EQ(QString("X1"), queue.index(3, 0).data().toString());
  EXPECT_TRUE(queue.moveJobSegment("EXTRA", 0));
  EXPECT_EQ(QString("EXTRA"), queue.index(0, 0).data().toString());
  EXPECT_TRUE(queue.removeJobSegment("X1"));
  EXPECT_EQ(3, queue.rowCount());
  EXPECT_EQ(nullptr, queue.findJob("K"));
  // Texts that are not queue commands, or are incomplete, give nothing.
  for (const char *text : {"queueNothing G1", "queueMulti 2 2 G1 pickup 5", "queuePickup \"G1 5"})
    queue.addJobFromCommand(text, &goals, -2);
  EXPECT_EQ(3, queue.rowCount());
  // Without its producer the model is empty.
  queue.clearProducer();
  EXPECT_EQ(0, queue.rowCount());
  EXPECT_EQ(0, capture.count("FAIL!"));
}

// ---------------------------------------------------------------------------
// Commands through the robot's commander
// ---------------------------------------------------------------------------

namespace
{
class QueueCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("QueueCommandTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    link.reset(new kxqtest::ToolkitLink({"update", "stop", "queuePickup", "queueDropoff",
                                         "queuePickupDropoff", "queueMultiGoalTwoArgPer",
                                         "queueCancel", "queueCancelLocal", "queueModify"}));
    ASSERT_NE(nullptr, link->connect());
    queue.reset(new KxQQueueData(1, nullptr));
    queue->setTreeMode(true);
  }
  void TearDown() override
  {
    queue.reset();
    link.reset();
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  std::vector<fwtest::SimulatedRobot::Command> sent() { return link->commandsUntilStop(); }

  /// A job to submit, its segments of the given types.
  static KxQQueueDataJob *job(const QString &id, int type, const std::vector<int> &segmentTypes)
  {
    KxQQueueDataJob *made = new KxQQueueDataJob(id);
    for (size_t i = 0; i < segmentTypes.size(); ++i)
      made->addJobSegment(new KxQQueueDataJobSegment(
          QString("S%1").arg(i + 1), made, int(5 + i), -2, "", QString("G%1").arg(i + 1), "",
          QDateTime(), QDateTime(), 0, -1, "", type, "", -1, segmentTypes[i]));
    made->setJobType(type);
    return made;
  }

  std::unique_ptr<kxqtest::ToolkitLink> link;
  std::unique_ptr<KxQQueueData> queue;
  static int ourRun;
};

int QueueCommandTest::ourRun = 0;
} // namespace

TEST_F(QueueCommandTest, SubmittedJobsByType)
{
  struct Row
  {
    const char *what;
    int type;
    std::vector<int> segmentTypes;
    bool isSent;
    std::string request;
    Bytes body;
  };
  const Row rows[] = {
      {"pickup", 1, {1}, true, "queuePickup", BodyWriter().str("G1").u8(0).i32(5).str("J").data()},
      {"dropoff",
       2,
       {2},
       true,
       "queueDropoff",
       BodyWriter().str("G1").u8(0).i32(5).str("J").data()},
      {"pickup then dropoff",
       3,
       {1, 2},
       true,
       "queuePickupDropoff",
       BodyWriter().str("G1").str("G2").u8(0).u8(0).i32(5).i32(6).str("J").data()},
      {"several goals",
       4,
       {1, 2, 2},
       true,
       "queueMultiGoalTwoArgPer",
       BodyWriter()
           .i32(3)
           .u8(1)
           .str("J")
           .str("G1")
           .u8(1)
           .i32(5)
           .str("G2")
           .u8(2)
           .i32(6)
           .str("G3")
           .u8(2)
           .i32(7)
           .data()},
      {"pickup then dropoff without its dropoff", 3, {1}, false, "", Bytes()},
      {"no segments", 1, {}, false, "", Bytes()},
      {"no type", -1, {1}, false, "", Bytes()},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    std::unique_ptr<KxQQueueDataJob> made(job("J", row.type, row.segmentTypes));
    EXPECT_EQ(row.isSent, queue->submitJob(made.get()));
    const std::vector<fwtest::SimulatedRobot::Command> got = sent();
    ASSERT_EQ(row.isSent ? 1u : 0u, got.size());
    if (row.isSent)
    {
      EXPECT_EQ(row.request, got[0].name);
      EXPECT_EQ(row.body, got[0].body);
    }
    // The model waits for the queue manager's report.
    EXPECT_EQ(0, queue->rowCount());
  }
}

TEST_F(QueueCommandTest, EditsSendTheirCommands)
{
  postFromWorker(queue.get(), {queueSegment("S1", "J"), queueSegment("S2", "J", "S1")});
  KxQQueueDataJobSegment *s1 = queue->findJobSegment("S1");
  ASSERT_NE(nullptr, s1);
  queue->modifyGoal(s1, "G7");
  queue->modifyPriority(s1, 3);
  queue->cancelJobSegment(s1, "late");
  queue->cancelJob(queue->findJob("J"), "gone");
  const std::vector<fwtest::SimulatedRobot::Command> got = sent();
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ("queueModify", got[0].name);
  EXPECT_EQ(BodyWriter().str("S1").u8(5).str("G7").data(), got[0].body);
  EXPECT_EQ(BodyWriter().str("S1").u8(6).i32(3).data(), got[1].body);
  EXPECT_EQ("queueCancel", got[2].name);
  EXPECT_EQ(BodyWriter().u8(1).str("S1").str("").str("late").u8(2).data(), got[2].body);
  EXPECT_EQ(BodyWriter().u8(2).str("J").str("").str("gone").u8(2).data(), got[3].body);
  // Pending until the answer: the server's values are hidden.
  EXPECT_EQ(QString("G7"), s1->goalName());
  EXPECT_TRUE(s1->isGoalNameModified());
  EXPECT_EQ(3, s1->priority());
  // A model without a robot changes at once and sends nothing.
  KxQQueueData local(0, nullptr);
  postFromWorker(&local, {queueSegment("S1", "J")});
  local.modifyGoal(local.findJobSegment("S1"), "G8");
  EXPECT_EQ(QString("G8"), local.findJobSegment("S1")->goalName());
  EXPECT_FALSE(local.findJobSegment("S1")->isGoalNameModified());
  EXPECT_TRUE(sent().empty());
}
