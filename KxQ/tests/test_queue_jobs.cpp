// Jobs and segments of the queue: queue command texts into jobs and back,
// the completeness rules behind them, and the segment type taken from ids.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Stop
{
  QString goal;
  int type;
  int priority;
};

struct RoundTripCase
{
  const char *command;
  int jobType;
  const char *jobId;
  std::vector<Stop> stops;
};

KxQQueueDataJobSegment *newSegment(KxQQueueDataJob *job, const QString &id, const QString &goal,
                                   int priority, int type)
{
  return new KxQQueueDataJobSegment(id, job, priority, 1, QString(), goal, QString(), QDateTime(),
                                    QDateTime(), 0, -1, QString(), -1, QString(), -1, type);
}
} // namespace

TEST(QueueJobCommand, TextsRoundTripThroughJobs)
{
  const std::vector<RoundTripCase> cases = {
      {"queuePickup G1 5 J1", 1, "J1", {{"G1", 1, 5}}},
      {"queuePickup G1 5", 1, "", {{"G1", 1, 5}}},
      {"queueDropoff G2 7 J2", 2, "J2", {{"G2", 2, 7}}},
      {"queuePickupDropoff \"Dock A\" G2 3 4 J3", 3, "J3", {{"Dock A", 1, 3}, {"G2", 2, 4}}},
      {"queuePickupDropoff G1 \"Bay 2\" 3 4", 3, "", {{"G1", 1, 3}, {"Bay 2", 2, 4}}},
      {"queueMulti 3 2 G1 pickup 5 G2 dropoff 7 \"G 3\" dropoff 9 J4",
       4,
       "J4",
       {{"G1", 1, 5}, {"G2", 2, 7}, {"G 3", 2, 9}}},
      {"queueMulti 3 2 G1 pickup 5 G2 dropoff 7 G3 dropoff 9",
       4,
       "",
       {{"G1", 1, 5}, {"G2", 2, 7}, {"G3", 2, 9}}},
  };
  for (const RoundTripCase &c : cases)
  {
    SCOPED_TRACE(c.command);
    std::unique_ptr<KxQQueueDataJob> job(KxQQueueDataJob::createJobFromCommand(c.command, 1));
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(c.jobType, job->jobType());
    EXPECT_EQ(QString(c.jobId), job->id());
    ASSERT_EQ(int(c.stops.size()), job->jobSegmentCount());
    for (int k = 0; k < job->jobSegmentCount(); ++k)
    {
      const KxQQueueDataJobSegment *segment = job->jobSegmentAt(k);
      EXPECT_EQ(c.stops[k].goal, segment->goalName());
      EXPECT_EQ(c.stops[k].type, segment->jobSegmentType());
      EXPECT_EQ(c.stops[k].priority, segment->priority());
      EXPECT_EQ((c.stops[k].type == 1 ? "PICKUP" : "DROPOFF") + QString::number(k + 1),
                segment->id());
    }
    EXPECT_TRUE(job->isComplete());
    EXPECT_EQ(QString(c.command), job->commandText());
  }
}

TEST(QueueJobCommand, IncompleteOrUnknownTextsGiveNoJob)
{
  kxqtest::MessageCapture warnings;
  for (const char *text : {"queueMulti 2 2 G1 pickup 5", "queueMulti 2 2 G1 pickup 5 G2 dropoff",
                           "queuePickup \"Dock A 5 J1", "queueMulti 2 3 G1 pickup 5 G2 dropoff 7",
                           "queueCancel G1", "QueuePickup G1 5"})
  {
    SCOPED_TRACE(text);
    std::unique_ptr<KxQQueueDataJob> job(KxQQueueDataJob::createJobFromCommand(text, 1));
    EXPECT_EQ(nullptr, job);
  }
}

TEST(QueueJobCommand, CompletenessAndPendingChanges)
{
  kxqtest::MessageCapture warnings;
  KxQQueueDataJob job("J");
  // Any other type needs nothing.
  EXPECT_TRUE(job.isComplete());
  EXPECT_EQ(QString(), job.commandText());
  job.setJobType(3);
  KxQQueueDataJobSegment *pickup = newSegment(&job, "PICKUP1", "G1", 2, 1);
  job.addJobSegment(pickup);
  EXPECT_FALSE(job.isComplete());
  EXPECT_EQ(QString(), job.commandText());
  KxQQueueDataJobSegment *dropoff = newSegment(&job, "DROPOFF2", "", 3, 2);
  job.addJobSegment(dropoff);
  EXPECT_FALSE(job.isComplete());
  // A pending goal name counts, in the text too.
  dropoff->setModifiedGoalName("Bay 9");
  pickup->setModifiedPriority(8);
  EXPECT_TRUE(job.isComplete());
  EXPECT_EQ(QString("queuePickupDropoff G1 \"Bay 9\" 8 3 J"), job.commandText());
  pickup->clearModified();
  EXPECT_EQ(QString("queuePickupDropoff G1 \"Bay 9\" 2 3 J"), job.commandText());

  // A multi-goal job must start with a pickup.
  KxQQueueDataJob multi("");
  multi.setJobType(4);
  EXPECT_FALSE(multi.isComplete());
  multi.addJobSegment(newSegment(&multi, "DROPOFF1", "G1", 1, 2));
  EXPECT_FALSE(multi.isComplete());
  EXPECT_EQ(QString(), multi.commandText());
  KxQQueueDataJob linked("");
  linked.setJobType(4);
  linked.addJobSegment(newSegment(&linked, "S1", "G1", 1, 3));
  linked.addJobSegment(newSegment(&linked, "S2", "G2", 2, 4));
  EXPECT_TRUE(linked.isComplete());
  EXPECT_EQ(QString("queueMulti 2 2 G1 pickup 1 G2 dropoff 2"), linked.commandText());

  EXPECT_EQ(QString("G1"), KxQQueueDataJob::quoteIfSpaced("G1"));
  EXPECT_EQ(QString("\"G 1\""), KxQQueueDataJob::quoteIfSpaced("G 1"));
}

TEST(QueueJobSegment, TypeFromTheId)
{
  const struct
  {
    const char *id;
    int type;
  } cases[] = {{"PICKUP12", 1},   {"DROPOFF3", 2}, {"pickup12", -1},
               {"PICKUP12x", -1}, {"DROPOFF", -1}, {"xPICKUP1", -1}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.id);
    KxQQueueDataJobSegment segment(c.id, nullptr, 0, 1, QString(), "G", QString(), QDateTime(),
                                   QDateTime(), 0, -1, QString(), -1, QString(), -1, -1);
    EXPECT_EQ(c.type, segment.jobSegmentType());
  }
}
