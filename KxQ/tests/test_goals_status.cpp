// The queue seen per goal: each goal's segments and the one state it shows,
// following the queue model as segments arrive, change and go.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
KxQQueueJobSegmentRecord goalSegment(const QString &id, const QString &jobId, const QString &goal,
                                     int state, const QString &linked = "None")
{
  KxQQueueJobSegmentRecord r;
  r.segmentId = id;
  r.jobId = jobId;
  r.goalName = goal;
  r.segmentState = state;
  r.linkedSegmentId = linked;
  r.robotName = "R1";
  r.jobType = 1;
  r.jobState = 1;
  r.segmentType = 1;
  r.timeQueued = QDateTime::fromSecsSinceEpoch(1700000000);
  return r;
}

class GoalsStatusTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    queue.reset(new KxQQueueData(1, nullptr));
    queue->setTreeMode(true);
    queueTester.reset(new QAbstractItemModelTester(
        queue.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
  }
  void TearDown() override
  {
    tester.reset();
    status.reset();
    queueTester.reset();
    queue.reset();
    flushEvents();
  }

  void makeStatus()
  {
    status.reset(new KxQQueueGoalsStatus(queue.get(), nullptr));
    tester.reset(new QAbstractItemModelTester(
        status.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
  }

  void update(const KxQQueueJobSegmentRecord &record)
  {
    queue->postJobUpdate(record);
    flushEvents();
  }

  void cleanse(const KxQQueueJobSegmentRecord &record)
  {
    queue->postJobCleanse(record);
    flushEvents();
  }

  QStringList goalRows()
  {
    QStringList names;
    for (const char *goal : {"A", "B", "G1", "G2", "Z"})
      if (status->goalState(goal) != -1 || !status->segmentIdsForGoal(goal).isEmpty())
        names.append(goal);
    return names;
  }

  std::unique_ptr<KxQQueueData> queue;
  std::unique_ptr<QAbstractItemModelTester> queueTester;
  std::unique_ptr<KxQQueueGoalsStatus> status;
  std::unique_ptr<QAbstractItemModelTester> tester;
};
} // namespace

TEST_F(GoalsStatusTest, TheGoalShowsItsMostUrgentSegmentState)
{
  makeStatus();
  EXPECT_EQ(2, status->columnCount());
  const KxQQueueJobSegmentRecord failed = goalSegment("S1", "J1", "G1", 7);
  const KxQQueueJobSegmentRecord done = goalSegment("S2", "J2", "G1", 4);
  update(failed);
  update(done);
  ASSERT_EQ(1, status->rowCount());
  EXPECT_EQ(7, status->goalState("G1"));
  EXPECT_EQ(QStringList({"S1", "S2"}), status->segmentIdsForGoal("G1"));
  EXPECT_FALSE(status->data(status->index(0, 0)).isValid());

  QSignalSpy changed(status.get(), &QAbstractItemModel::dataChanged);
  cleanse(failed);
  EXPECT_EQ(4, status->goalState("G1"));
  ASSERT_GE(changed.count(), 1);
  // A goal row's change covers its two columns.
  const QModelIndex left = changed.last().at(0).toModelIndex();
  const QModelIndex right = changed.last().at(1).toModelIndex();
  EXPECT_EQ(0, left.column());
  EXPECT_EQ(1, right.column());
  EXPECT_EQ(0, right.row());

  cleanse(done);
  EXPECT_EQ(-1, status->goalState("G1"));
  EXPECT_TRUE(status->segmentIdsForGoal("G1").isEmpty());
  EXPECT_EQ(1, status->rowCount());
  EXPECT_EQ(-1, status->goalState("unknown"));
}

TEST_F(GoalsStatusTest, FirstStateIsTheSegmentsOwnThenRecomputed)
{
  makeStatus();
  update(goalSegment("S1", "J1", "G1", -3));
  EXPECT_EQ(-3, status->goalState("G1"));
  KxQQueueJobSegmentRecord moving = goalSegment("S1", "J1", "G1", 2);
  update(moving);
  ASSERT_TRUE(waitFor([&] { return status->goalState("G1") == 2; }));
  // The goal name changes from G1 to G2.
  moving.goalName = "G2";
  update(moving);
  ASSERT_TRUE(waitFor([&] { return status->goalState("G2") == 2; }));
  EXPECT_EQ(-1, status->goalState("G1"));
  EXPECT_TRUE(status->segmentIdsForGoal("G1").isEmpty());
  EXPECT_EQ(QStringList({"S1"}), status->segmentIdsForGoal("G2"));
  EXPECT_EQ(2, status->rowCount());
}

TEST_F(GoalsStatusTest, GoalsAreRowsInNameOrder)
{
  makeStatus();
  update(goalSegment("S1", "J1", "G1", 1));
  update(goalSegment("S2", "J2", "Z", 1));
  QSignalSpy inserted(status.get(), &QAbstractItemModel::rowsInserted);
  update(goalSegment("S3", "J3", "A", 1));
  ASSERT_EQ(1, inserted.count());
  EXPECT_EQ(0, inserted.at(0).at(1).toInt());
  update(goalSegment("S4", "J4", "B", 1));
  EXPECT_EQ(1, inserted.at(1).at(1).toInt());
  EXPECT_EQ(4, status->rowCount());
  EXPECT_EQ(QStringList({"A", "B", "G1", "Z"}), goalRows());
}

TEST_F(GoalsStatusTest, RemovedJobsAndTheQueueAlreadyFilled)
{
  // Segments already in the queue count from the start.
  update(goalSegment("S1", "J1", "G1", 2));
  update(goalSegment("S2", "J1", "G2", 1, "S1"));
  makeStatus();
  EXPECT_EQ(2, status->goalState("G1"));
  EXPECT_EQ(1, status->goalState("G2"));
  // Emptying the queue removes every job row and with it its segments.
  queue->postClear();
  flushEvents();
  EXPECT_EQ(-1, status->goalState("G1"));
  EXPECT_EQ(-1, status->goalState("G2"));
  EXPECT_EQ(2, status->rowCount());
  // A queue that goes away leaves an empty status.
  queue.reset();
  queueTester.reset();
  kxqtest::MessageCapture warnings;
  EXPECT_EQ(nullptr, status->queueData());
  EXPECT_EQ(0, status->robotId());
}

namespace
{
/// Segments on three goals whose states change several times, the last
/// change of each deciding its goal's state.
QVector<KxQQueueJobSegmentRecord> goalsStatusStream()
{
  QVector<KxQQueueJobSegmentRecord> records;
  const char *goals[] = {"A", "B", "G1"};
  const int states[] = {1, 7, 3, 4, 2, 10, 6};
  for (int round = 0; round < 3; ++round)
    for (int s = 0; s < 12; ++s)
      records.append(goalSegment(QStringLiteral("S%1").arg(s), QStringLiteral("J%1").arg(s),
                                 goals[s % 3], states[(s + round * 5) % 7]));
  return records;
}

QStringList goalsStatusRows(KxQQueueGoalsStatus *status)
{
  QStringList rows;
  for (const char *goal : {"A", "B", "G1"})
    rows.append(QStringLiteral("%1 %2 %3")
                    .arg(goal)
                    .arg(status->goalState(goal))
                    .arg(status->segmentIdsForGoal(goal).join(',')));
  return rows;
}
} // namespace

TEST_F(GoalsStatusTest, ABatchEndsAsTheSameGoalStatesOneAtATime)
{
  makeStatus();
  for (const KxQQueueJobSegmentRecord &record : goalsStatusStream())
    update(record);
  const QStringList oneAtATime = goalsStatusRows(status.get());

  KxQQueueData batchQueue(1, nullptr);
  batchQueue.setTreeMode(true);
  KxQQueueGoalsStatus batchStatus(&batchQueue, nullptr);
  QAbstractItemModelTester batchTester(&batchStatus,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
  batchQueue.postJobUpdates(goalsStatusStream(), true);
  ASSERT_TRUE(waitFor([&] { return batchQueue.isInitialized(); }));
  flushEvents();
  EXPECT_EQ(oneAtATime, goalsStatusRows(&batchStatus));
  // A's last states are 4, 6, 3 and 10: the most urgent of them shows.
  EXPECT_EQ(QStringLiteral("A 3 S0,S3,S6,S9"), oneAtATime.at(0));
}
