// The queue producers against the fixture's queue manager: the job list
// and the pushed changes reach the model, for the robot's own queue and a
// fleet server's; and the toolkit that serves the queue.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientCentralQueueProducer.h"
#include "KxQClient/KxQClientQueueProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"
#include "KxQMap/KxQMapData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/RobotQueueService.h"
#include "fwtesting/TestUtil.h"

#include <QScopeGuard>
#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <memory>

using fwtest::RobotQueueService;
using kxqtest::RobotLink;
using kxqtest::waitFor;
typedef RobotQueueService::Segment Segment;
typedef RobotQueueService::Mode Mode;

namespace
{
Segment seg(const std::string &id, const std::string &jobId, const std::string &goal,
            uint8_t state = 1, const std::string &linked = "None")
{
  Segment s;
  s.id = id;
  s.jobId = jobId;
  s.goal = goal;
  s.state = state;
  s.linkedId = linked;
  s.robot = "R1";
  s.timeQueued = 1700000000;
  return s;
}

class QueueProducerTest : public kxqtest::RobotProducerFixture
{
protected:
  void stopProduction() override
  {
    if (producer)
      producer->stopProduction();
  }
  void dropObjects() override
  {
    tester.reset();
    data.reset();
    producer.reset();
  }
  void dropServices() override { service.reset(); }

  /// Connects a producer of the mode to a queue manager holding segments;
  /// waits for the model's first download unless the job list is held.
  void start(Mode mode, bool hasActive, std::vector<Segment> segments, bool isHeld = false)
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotQueueService(link->server, mode, hasActive));
    service->setSegments(std::move(segments));
    service->holdJobLists(isHeld);
    ASSERT_TRUE(link->connect());
    link->serve();
    if (mode == Mode::Local)
      producer.reset(new KxQClientQueueProducer(&link->client));
    else
      producer.reset(new KxQClientCentralQueueProducer(&link->client));
    data.reset(new KxQQueueData(1, producer.get(), mode == Mode::Central));
    data->setTreeMode(true);
    tester.reset(new QAbstractItemModelTester(
        data.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    producer->startProduction(data.get());
    if (!isHeld)
    {
      ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
    }
    ASSERT_TRUE(waitFor([&] { return link->requestedInterval(service->updateName()) == -1; }));
  }

  KxQQueueDataJobSegment *find(const QString &id) { return data->findJobSegment(id); }

  /// Waits until the model holds the segment and the check holds for it.
  bool waitSegment(const QString &id,
                   const std::function<bool(KxQQueueDataJobSegment *)> &check = nullptr)
  {
    return waitFor(
        [&]
        {
          KxQQueueDataJobSegment *s = find(id);
          return s != nullptr && (!check || check(s));
        });
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotQueueService> service;
  std::unique_ptr<KxQClientQueueProducerBase> producer;
  std::unique_ptr<KxQQueueData> data;
  std::unique_ptr<QAbstractItemModelTester> tester;
};
} // namespace

TEST_F(QueueProducerTest, JobListAndPushedChangesFollowTheServer)
{
  const std::string longGoal(300, 'g');
  for (Mode mode : {Mode::Local, Mode::Central})
  {
    SCOPED_TRACE(mode == Mode::Local ? "local" : "central");
    Segment s2 = seg("DROPOFF2", "J1", "Bay 2", 1, "PICKUP1");
    s2.segmentType = 2;
    s2.jobType = 3;
    s2.jobState = 2;
    s2.swappedJobId = "J9";
    start(mode, true, {seg("PICKUP1", "J1", longGoal, 2), s2, seg("PICKUP3", "J2", "\"Dock A\"")});
    EXPECT_EQ(mode == Mode::Local ? "queueQueryLocal" : "queueShowJobs",
              std::string(producer->createRequestName()));
    // The job list is asked for with the mode byte (the robot's own queue)
    // and two empty texts.
    const std::vector<fwtest::RobotServer::Received> asked = link->server.received(
        link->connection(), link->server.commandOf(producer->createRequestName()));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(mode == Mode::Local ? fwtest::Bytes({3, 0, 0}) : fwtest::Bytes({0, 0}),
              asked.front().body);
    ASSERT_TRUE(waitFor([&] { return data->rowCount() == 2; }));
    KxQQueueDataJobSegment *first = find("PICKUP1");
    ASSERT_NE(nullptr, first);
    // Texts arrive whole; a quoted goal loses its quotes.
    EXPECT_EQ(QString::fromStdString(longGoal), first->goalName());
    EXPECT_EQ(2, first->jobSegmentState());
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000), first->timeQueued());
    ASSERT_TRUE(waitSegment("PICKUP3"));
    EXPECT_EQ(QString("Dock A"), find("PICKUP3")->goalName());
    KxQQueueDataJobSegment *second = find("DROPOFF2");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(QString("PICKUP1"), second->linkedSegmentId());
    EXPECT_EQ(2, second->jobSegmentType());
    EXPECT_EQ(3, second->jobType());
    EXPECT_EQ(QString("J9"), second->swappedJobId());
    EXPECT_EQ(1, second->jobSegmentSubState());

    // Pushed changes: update, modify answers, cleanse, default priorities.
    service->changeSegment("PICKUP1", [](Segment &s) { s.state = 3; });
    ASSERT_TRUE(waitSegment("PICKUP1",
                            [](KxQQueueDataJobSegment *s) { return s->jobSegmentState() == 3; }));
    service->pushModify(RobotQueueService::modifyGoal(0, "DROPOFF2", "\"Bay 7\""));
    ASSERT_TRUE(waitSegment("DROPOFF2",
                            [](KxQQueueDataJobSegment *s) { return s->goalName() == "Bay 7"; }));
    service->pushModify(RobotQueueService::modifyPriority(0, "DROPOFF2", 42));
    ASSERT_TRUE(
        waitSegment("DROPOFF2", [](KxQQueueDataJobSegment *s) { return s->priority() == 42; }));
    // Another type changes nothing; the answer after it is still read.
    service->pushModify(RobotQueueService::modifyOther(0, "DROPOFF2", 9));
    service->pushModify(RobotQueueService::modifyError(3, "not allowed", "DROPOFF2"));
    ASSERT_TRUE(
        waitSegment("DROPOFF2", [](KxQQueueDataJobSegment *s) { return s->failureReason() == 3; }));
    EXPECT_EQ(QString("not allowed"), find("DROPOFF2")->errString());
    EXPECT_EQ(QString("Bay 7"), find("DROPOFF2")->goalName());
    EXPECT_EQ(42, find("DROPOFF2")->priority());
    ASSERT_TRUE(service->cleanse("PICKUP3"));
    ASSERT_TRUE(waitFor([&] { return find("PICKUP3") == nullptr; }));
    EXPECT_EQ(1, data->rowCount());
    EXPECT_EQ(10, data->defaultPickupPriority());
    EXPECT_EQ(20, data->defaultDropoffPriority());
    TearDown();
    SetUp();
  }
}

TEST_F(QueueProducerTest, ALongJobListInSeveralAnswersArrivesWhole)
{
  // Texts of every length, short ones after long ones, over answers that
  // each fill a packet: each record's texts are its own.
  const int count = 200;
  std::vector<Segment> segments;
  for (int i = 0; i < count; ++i)
  {
    const std::string n = std::to_string(i);
    Segment s = seg((i % 2 == 0 ? "PICKUP" : "DROPOFF") + n, "J" + std::to_string(i / 2),
                    "G" + std::string(size_t(i * 13 % 301), 'x') + n, 1,
                    i % 2 == 0 ? "None" : "PICKUP" + std::to_string(i - 1));
    s.robot = "R" + std::string(size_t(i % 5 == 0 ? 120 : 0), 'r') + n;
    segments.push_back(s);
  }
  size_t bytes = 0;
  for (const Segment &s : segments)
    bytes += s.id.size() + s.jobId.size() + s.goal.size() + s.robot.size() + s.linkedId.size();
  const size_t packetBody = RobotQueueService::MAX_BODY;
  ASSERT_GT(bytes, packetBody);
  for (Mode mode : {Mode::Local, Mode::Central})
  {
    SCOPED_TRACE(mode == Mode::Local ? "local" : "central");
    start(mode, true, segments);
    // The records are applied in order: the last one comes last.
    ASSERT_TRUE(waitSegment(QString::fromStdString(segments.back().id)));
    EXPECT_EQ(count / 2, data->rowCount());
    for (const Segment &s : segments)
    {
      KxQQueueDataJobSegment *found = find(QString::fromStdString(s.id));
      ASSERT_NE(nullptr, found) << s.id;
      EXPECT_EQ(QString::fromStdString(s.goal), found->goalName()) << s.id;
      EXPECT_EQ(QString::fromStdString(s.robot), found->robotName()) << s.id;
      EXPECT_EQ(QString::fromStdString(s.linkedId), found->linkedSegmentId()) << s.id;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(QueueProducerTest, RecordsWithoutActiveNameOrTrailingFields)
{
  // Without the active name: no fields 12 to 17.
  start(Mode::Local, false, {seg("S1", "J1", "G1", 1, "S0")});
  EXPECT_TRUE(log.contains("assuming active"));
  EXPECT_TRUE(producer->isActive());
  EXPECT_EQ(0, link->requestedInterval("queueIsActiveLocal"));
  ASSERT_TRUE(waitSegment("S1"));
  EXPECT_EQ(QString(""), find("S1")->linkedSegmentId());
  EXPECT_EQ(-1, find("S1")->jobSegmentSubState());
  EXPECT_EQ(-1, find("S1")->jobSegmentType());
  TearDown();
  SetUp();

  // With it, fields 14 to 17 are read as far as the record goes.
  start(Mode::Central, true, {});
  Segment partial = seg("S2", "J2", "G2", 1, "None");
  partial.jobType = 4;
  partial.swappedJobId = "JX";
  service->setTrailingFields(2);
  service->addSegment(partial);
  ASSERT_TRUE(waitSegment("S2"));
  EXPECT_EQ(QString("None"), find("S2")->linkedSegmentId());
  EXPECT_EQ(4, find("S2")->jobType());
  EXPECT_EQ(QString("JX"), find("S2")->swappedJobId());
  EXPECT_EQ(-1, find("S2")->jobState());
  EXPECT_EQ(-1, find("S2")->jobSegmentType());
}

TEST_F(QueueProducerTest, AnUpdateBeforeTheJobListWins)
{
  start(Mode::Local, false, {seg("S1", "J1", "G1"), seg("S2", "J1", "G2", 1, "S1")}, true);
  ASSERT_TRUE(waitFor([&] { return service->jobListRequests() == 1; }));
  service->changeSegment("S1", [](Segment &s) { s.state = 2; });
  ASSERT_TRUE(waitSegment("S1"));
  // The held list still says Pending for S1: that record is dropped.
  service->releaseJobLists();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
  ASSERT_TRUE(waitSegment("S2"));
  EXPECT_EQ(2, find("S1")->jobSegmentState());
  EXPECT_TRUE(log.contains("received previous update packet for"));
  // Later updates apply normally.
  service->changeSegment("S1", [](Segment &s) { s.state = 4; });
  ASSERT_TRUE(
      waitSegment("S1", [](KxQQueueDataJobSegment *s) { return s->jobSegmentState() == 4; }));
}

TEST_F(QueueProducerTest, TheQueueIsInitialisedOnlyWithItsJobs)
{
  start(Mode::Local, false, {seg("S1", "J1", "G1"), seg("S2", "J2", "G2")}, true);
  kxqtest::PacketSeen seen(link->client, producer->createRequestName());
  service->releaseJobLists();
  // The job list has been handled; its jobs reach the model in a turn of
  // the event loop that has not come yet, and so does the initialised state.
  ASSERT_TRUE(fwtest::waitFor([&] { return seen.count() == 1; }));
  EXPECT_FALSE(data->isInitialized());
  ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
  EXPECT_EQ(2, data->rowCount());
  EXPECT_NE(nullptr, find("S1"));
  EXPECT_NE(nullptr, find("S2"));
}

TEST_F(QueueProducerTest, BadJobListsStillInitialise)
{
  // An error status adds nothing and still initialises.
  link.reset();
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotQueueService(link->server, Mode::Local, true));
    service->setSegments({seg("S1", "J1", "G1")});
    service->setJobListStatus(-2);
    ASSERT_TRUE(link->connect());
    link->serve();
    producer.reset(new KxQClientQueueProducer(&link->client));
    data.reset(new KxQQueueData(1, producer.get()));
    producer->startProduction(data.get());
    ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
    EXPECT_TRUE(log.waitFor("error reported, status ="));
    EXPECT_EQ(0, data->rowCount());
  }
  // A count that promises more than the packet holds: the whole records
  // are taken, the rest dropped with a line.
  fwtest::BodyWriter list;
  list.i8(0).u32(1000000).bytes(service->encodeRecord(seg("S5", "J5", "G5"), true));
  list.str("S6").str("J6");
  link->server.push(link->connection(), "queueQueryLocal", list);
  ASSERT_TRUE(log.waitFor("ends early, rest dropped"));
  ASSERT_TRUE(waitSegment("S5"));
  EXPECT_EQ(nullptr, find("S6"));
  // A second start keeps the first model.
  KxQQueueData other(1, nullptr);
  producer->startProduction(&other);
  EXPECT_TRUE(log.waitFor("(myClient != NULL) && (myQueueData == NULL)"));
}

TEST_F(QueueProducerTest, PauseAndResumeClearAndDownloadAgain)
{
  start(Mode::Local, true, {seg("S1", "J1", "G1"), seg("S2", "J2", "G2")});
  // The active answer made the producer ask for the list once more.
  ASSERT_TRUE(waitFor([&] { return service->jobListRequests() == 2; }));
  ASSERT_TRUE(waitFor([&] { return data->rowCount() == 2; }));
  producer->pauseProduction();
  EXPECT_FALSE(producer->isActive());
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("queueUpdateLocal") == 0; }));
  // The second list may still be on its way; a list pushed after it marks
  // when it has been read, so no old row can arrive after the resume.
  fwtest::BodyWriter marker;
  marker.i8(0).u32(1).bytes(service->encodeRecord(seg("SM", "JM", "GM"), true));
  link->server.push(link->connection(), "queueQueryLocal", marker);
  ASSERT_TRUE(waitSegment("SM"));
  // While paused the server changes; resuming empties the model and asks
  // for the list again (and once more on the active answer).
  service->setSegments({seg("S3", "J3", "G3")});
  producer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return service->jobListRequests() == 4; }));
  ASSERT_TRUE(waitFor([&] { return data->rowCount() == 1 && find("S3") != nullptr; }));
  EXPECT_EQ(nullptr, find("S1"));
  EXPECT_EQ(nullptr, find("SM"));
  EXPECT_TRUE(producer->isActive());
}

TEST_F(QueueProducerTest, LateListsFromBeforeAClearAddNoRows)
{
  // Job lists asked for before a clear are answered after it: their rows
  // are gone from the server and must not reach the emptied model.
  for (Mode mode : {Mode::Local, Mode::Central})
    for (bool isRestart : {false, true})
    {
      SCOPED_TRACE(std::string(mode == Mode::Local ? "local" : "central") +
                   (isRestart ? " restart" : " pause and resume"));
      start(mode, true, {seg("OLD1", "J1", "G1"), seg("OLD2", "J2", "G2")}, true);
      // The first list and the one asked for on the active answer.
      ASSERT_TRUE(waitFor([&] { return service->jobListRequests() == 2; }));
      service->setSegments({seg("NEW1", "J3", "G3")});
      if (isRestart)
        producer->restartProduction();
      else
      {
        producer->pauseProduction();
        producer->resumeProduction();
      }
      ASSERT_TRUE(waitFor([&] { return service->jobListRequests() == 4; }));
      {
        kxqtest::PacketSeen seen(link->client, producer->createRequestName());
        service->releaseJobLists();
        ASSERT_TRUE(waitFor([&] { return seen.count() == 4 && data->isInitialized(); }));
      }
      ASSERT_TRUE(waitSegment("NEW1"));
      kxqtest::flushEvents();
      EXPECT_EQ(nullptr, find("OLD1"));
      EXPECT_EQ(nullptr, find("OLD2"));
      EXPECT_EQ(1, data->rowCount());
      // The lists asked for after the clear are taken, and a later one too.
      fwtest::BodyWriter list;
      list.i8(0);
      if (mode == Mode::Central)
        list.str("");
      list.u32(1).bytes(service->encodeRecord(seg("NEW2", "J4", "G4"), true));
      link->server.push(link->connection(), producer->createRequestName(), list);
      EXPECT_TRUE(waitSegment("NEW2"));
      TearDown();
      SetUp();
    }
}

// ---------------------------------------------------------------------------
// Through the toolkit
// ---------------------------------------------------------------------------

namespace
{
class QueueToolkitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("QueueToolkitTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
  }
  void TearDown() override
  {
    link.reset();
    service.reset();
    kxqtest::flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  KxQClientRobotToolkit *connect(Mode mode, bool isHeld)
  {
    link.reset(new kxqtest::ToolkitLink({"update", "stop"}));
    // Both kinds list "queueModify": the robot's own queue obeys it too.
    service.reset(new RobotQueueService(link->server, mode, true));
    service->holdJobLists(isHeld);
    return link->connect();
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotQueueService> service;
  std::unique_ptr<kxqtest::ToolkitLink> link;
  static int ourRun;
};

int QueueToolkitTest::ourRun = 0;
} // namespace

TEST_F(QueueToolkitTest, CentralQueueFollowsTheCommandsItSends)
{
  KxQClientRobotToolkit *toolkit = connect(Mode::Central, false);
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ(QString("queueDataCentral"), toolkit->queueDataName());
  KxQQueueData *queue = toolkit->getQueueData();
  ASSERT_NE(nullptr, queue);
  EXPECT_TRUE(queue->isInitialized());
  EXPECT_NE(nullptr, qobject_cast<KxQClientCentralQueueProducer *>(queue->producer()));
  QAbstractItemModelTester tester(queue, QAbstractItemModelTester::FailureReportingMode::Fatal);

  std::unique_ptr<KxQQueueDataJob> job(
      KxQQueueDataJob::createJobFromCommand("queuePickupDropoff G1 \"Bay 2\" 3 4 J7", -3));
  ASSERT_NE(nullptr, job);
  ASSERT_TRUE(queue->submitJob(job.get()));
  ASSERT_TRUE(waitFor(
      [&] { return queue->hasJob("J7") && queue->jobSegmentIdsForGoal("Bay 2").size() == 1; }));
  const QString dropoff = queue->jobSegmentIdsForGoal("Bay 2").first();
  queue->modifyGoal(queue->findJobSegment(dropoff), "G9");
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQQueueDataJobSegment *s = queue->findJobSegment(dropoff);
        return s != nullptr && s->goalName() == "G9" && !s->isGoalNameModified();
      }));
  queue->cancelJob(queue->findJob("J7"), "done");
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQQueueDataJobSegment *s = queue->findJobSegment(dropoff);
        return s != nullptr && s->jobSegmentState() == 5;
      }));
}

TEST_F(QueueToolkitTest, RobotsOwnQueueIsNotAwaited)
{
  // The job list never comes, yet the toolkit gets ready.
  KxQClientRobotToolkit *toolkit = connect(Mode::Local, true);
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ(QString("queueDataLocal"), toolkit->queueDataName());
  KxQQueueData *queue = toolkit->getQueueData();
  ASSERT_NE(nullptr, queue);
  EXPECT_NE(nullptr, qobject_cast<KxQClientQueueProducer *>(queue->producer()));
  EXPECT_FALSE(queue->isInitialized());
  EXPECT_TRUE(log.contains("isDataRequired local queue data not required"));
  service->releaseJobLists();
  EXPECT_TRUE(waitFor([&] { return queue->isInitialized(); }));
}

TEST_F(QueueToolkitTest, GoalsStatusOfALiveRobotWithOrWithoutItsMap)
{
  {
    // A robot whose server offers no map: the goals follow the queue.
    SCOPED_TRACE("no map");
    KxQClientRobotToolkit *toolkit = connect(Mode::Local, false);
    ASSERT_NE(nullptr, toolkit);
    EXPECT_EQ(nullptr, toolkit->getMapData());
    service->addSegment(seg("S1", "J1", "G1", 7));
    KxQQueueGoalsStatus *goals = toolkit->getQueueGoalsStatus();
    ASSERT_NE(nullptr, goals);
    EXPECT_EQ(toolkit->getQueueData(), goals->queueData());
    ASSERT_TRUE(waitFor([&] { return goals->goalState("G1") == 7; }));
    EXPECT_EQ(goals, toolkit->getQueueGoalsStatus());
  }
  TearDown();
  SetUp();
  {
    // The map data comes after the goals status: it is attached then.
    SCOPED_TRACE("map later");
    fwtest::TempDir dir;
    fwtest::MapRecipe recipe;
    recipe.points = 40;
    recipe.lines = 8;
    recipe.objects = 2;
    link.reset(new kxqtest::ToolkitLink({"update", "stop"}));
    service.reset(new RobotQueueService(link->server, Mode::Local, true));
    service->setSegments({seg("S1", "J1", "G1", 2)});
    fwtest::MapDownloadService maps(link->server, {"getMapBinary"});
    // The server's thread calls the service until the link is gone.
    auto linkFirst = qScopeGuard([&] { link.reset(); });
    ASSERT_TRUE(maps.setMap("late.map", dir.write("late.map", fwtest::generateMap(recipe))));
    // The map's name is answered only when the test says so.
    link->server.onRequest("getMapName", [](const fwtest::RobotServer::Request &, fwtest::Bytes &)
                           { return false; });
    KxQClientRobotToolkit *toolkit = link->make();
    ASSERT_NE(nullptr, toolkit);
    toolkit->requestRestart();
    const uint16_t nameCommand = link->server.commandOf("getMapName");
    ASSERT_TRUE(waitFor(
        [&]
        {
          return !link->server.received(link->connection(), nameCommand).empty() &&
                 toolkit->getQueueData() != nullptr;
        }));
    EXPECT_EQ(nullptr, toolkit->getMapData());
    KxQQueueGoalsStatus *goals = toolkit->getQueueGoalsStatus();
    ASSERT_NE(nullptr, goals);
    EXPECT_EQ(nullptr, goals->mapData());
    link->server.push(link->connection(), "getMapName", fwtest::BodyWriter().str("late.map"));
    ASSERT_TRUE(link->waitReady());
    ASSERT_NE(nullptr, toolkit->getMapData());
    ASSERT_TRUE(waitFor([&] { return goals->mapData() == toolkit->getMapData(); }));
    EXPECT_EQ(goals, toolkit->getQueueGoalsStatus());
    EXPECT_TRUE(waitFor([&] { return goals->goalState("G1") == 2; }));
  }
}
