// The task trace and debug replay producers against the fixture: trace
// records are followed live, the replay's meta data, state and position
// arrive, and the replay obeys its commands.

#include "KxQRobotLink.h"
#include "KxQTestUtil.h"

#include "KxQClient/KxQClientDebugReplayProducer.h"
#include "KxQClient/KxQClientRobotTraceTasksProducer.h"
#include "KxQClient/KxQLog.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"

#include "fwtesting/RobotTaskService.h"
#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::RobotTaskService;
using kxqtest::RobotLink;
using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQDebugReplayData::ReplayState ReplayState;

namespace
{
const std::vector<std::string> REPLAY_NAMES = {"debugReplayMetaData", "debugReplayCurrentState",
                                               "debugReplayCurrentTimeSecs"};

class TraceReplayTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    qInstallMessageHandler(&KxQLog::handleQtMessage);
  }
  void TearDown() override
  {
    if (link)
      link->halt();
    if (traceProducer)
      traceProducer->stopProduction();
    if (replayProducer)
      replayProducer->stopProduction();
    flushEvents();
    trace.reset();
    replay.reset();
    traceProducer.reset();
    replayProducer.reset();
    service.reset();
    link.reset();
    qInstallMessageHandler(nullptr);
    kxqtest::resetEnv();
  }

  void connect(const std::vector<std::string>& offered)
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotTaskService(link->server, offered));
    RobotTaskService::Replay r;
    r.duration = 100;
    r.startTime = 1700000000;
    r.value = 3;
    r.texts[0] = "server 6.1";
    r.texts[3] = "10.0.0.9";
    r.texts[5] = "run.log";
    service->setReplay(r);
    ASSERT_TRUE(link->connect());
    link->serve();
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotLink> link;
  std::unique_ptr<RobotTaskService> service;
  std::unique_ptr<KxQClientRobotTraceTasksProducer> traceProducer;
  std::unique_ptr<KxQClientDebugReplayProducer> replayProducer;
  std::unique_ptr<KxQRobotTraceTasksData> trace;
  std::unique_ptr<KxQDebugReplayData> replay;
};
} // namespace

TEST_F(TraceReplayTest, TraceRecordsAreFollowedLive)
{
  connect({"traceTasks"});
  traceProducer.reset(new KxQClientRobotTraceTasksProducer(&link->client));
  trace.reset(new KxQRobotTraceTasksData(1, traceProducer.get()));
  // Not started: pausing only warns.
  traceProducer->pauseProduction();
  EXPECT_TRUE(log.contains("(myClient != NULL) && (myRobotTraceTasksData != NULL)"));
  traceProducer->startProduction(trace.get());
  EXPECT_TRUE(trace->isInitialized());
  EXPECT_TRUE(trace->isTraceAvailable());
  // The trace is sent while someone listens to it.
  QSignalSpy traced(trace.get(), SIGNAL(taskTrace(QDateTime, bool, int, QString, QString, bool,
                                                  KxQRobotTraceTasksData::ZormTaskReturnType,
                                                  QString)));
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == -1; }));
  const std::string longName(300, 'n');
  service->pushTrace(fwtest::Bytes());
  service->pushTrace(
    RobotTaskService::traceRecord(1700000000, true, 2, longName, "G1", true, -1, "blocked"));
  service->pushTrace(RobotTaskService::traceRecord(1700000001, false, 3, "say", "", false, 2, ""));
  ASSERT_TRUE(waitFor([&] { return traced.count() == 2; }));
  flushEvents();
  EXPECT_EQ(2, traced.count());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000), traced.at(0).at(0).toDateTime());
  EXPECT_TRUE(traced.at(0).at(1).toBool());
  EXPECT_EQ(2, traced.at(0).at(2).toInt());
  EXPECT_EQ(QString::fromStdString(longName), traced.at(0).at(3).toString());
  EXPECT_EQ(QString("blocked"), traced.at(0).at(7).toString());
  // Status byte 0xFF is failed; 2 is unknown.
  EXPECT_EQ(KxQRobotTraceTasksData::FAILED,
            traced.at(0).at(6).value<KxQRobotTraceTasksData::ZormTaskReturnType>());
  EXPECT_EQ(2, trace->lastTaskStatus());
  EXPECT_EQ(QString("UNKNOWN"), KxQRobotTraceTasksData::resultText(trace->lastTaskStatus()));

  traceProducer->pauseProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == 0; }));
  traceProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == -1; }));
}

TEST_F(TraceReplayTest, ReplayStateAndPositionArrive)
{
  connect(REPLAY_NAMES);
  replayProducer.reset(new KxQClientDebugReplayProducer(&link->client));
  replay.reset(new KxQDebugReplayData(1, replayProducer.get()));
  QSignalSpy meta(replay.get(), SIGNAL(replayMetaDataChanged()));
  replayProducer->startProduction(replay.get());
  EXPECT_TRUE(replay->isInitialized());
  ASSERT_TRUE(waitFor([&] { return meta.count() == 1; }));
  EXPECT_EQ(100, replay->replayDuration());
  EXPECT_EQ(QString("server 6.1"), replay->sourceVersion());
  EXPECT_EQ(QString("10.0.0.9"), replay->sourceAddress());
  EXPECT_EQ(QString("run.log"), replay->replayFileName());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000), replay->startTime());
  EXPECT_EQ(200, link->requestedInterval("debugReplayCurrentTimeSecs"));
  EXPECT_EQ(-1, link->requestedInterval("debugReplayCurrentState"));

  RobotTaskService::Replay r = service->replay();
  r.seconds = 12;
  r.milliseconds = 500;
  service->setReplay(r);
  // 12.5 s, shown rounded.
  ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 13; }));
  r.milliseconds = 400;
  service->setReplay(r);
  ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 12; }));

  service->setReplayState(5);
  ASSERT_TRUE(log.waitFor("state <= (int)KxQDebugReplayData::ReplayState::MAX_VALUE"));
  service->setReplayState(4);
  ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::STOPPING; }));
  service->setReplayState(2);
  ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::RUNNING; }));

  // Resumed while running: state and position again, no meta data.
  const size_t metaRequests = link->onceRequests("debugReplayMetaData");
  replayProducer->pauseProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("debugReplayCurrentTimeSecs") == 0; }));
  replayProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("debugReplayCurrentTimeSecs") == 200; }));
  EXPECT_EQ(-1, link->requestedInterval("debugReplayCurrentState"));
  flushEvents();
  EXPECT_EQ(metaRequests, link->onceRequests("debugReplayMetaData"));
}

TEST(TraceReplayToolkit, ReplayObeysItsCommands)
{
  kxqtest::resetEnv("TraceReplayToolkit");
  qInstallMessageHandler(&KxQLog::handleQtMessage);
  {
    kxqtest::ToolkitLink link({"update", "stop"});
    std::vector<std::string> names = REPLAY_NAMES;
    for (const char* command : {"debugReplayRun", "debugReplayPause", "debugReplaySetTimeSecs",
                                "debugReplayAdjustTimeSecs", "traceTasks"})
      names.push_back(command);
    RobotTaskService service(link.server, names);
    RobotTaskService::Replay r;
    r.duration = 60;
    r.state = 3;
    service.setReplay(r);
    KxQClientRobotToolkit* toolkit = link.connect();
    ASSERT_NE(nullptr, toolkit);
    KxQDebugReplayData* replay = toolkit->getDebugReplayData();
    ASSERT_NE(nullptr, replay);
    EXPECT_NE(nullptr, qobject_cast<KxQClientDebugReplayProducer*>(replay->producer()));
    KxQRobotTraceTasksData* trace = toolkit->getRobotTraceTasksData();
    ASSERT_NE(nullptr, trace);
    EXPECT_TRUE(trace->isTraceAvailable());
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::PAUSED; }));
    ASSERT_TRUE(waitFor([&] { return replay->replayDuration() == 60; }));
    replay->play();
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::RUNNING; }));
    replay->setReplayTime(30);
    ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 30; }));
    replay->adjustReplayTime(-10);
    ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 20; }));
    replay->pause();
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::PAUSED; }));
    link.drop();
  }
  qInstallMessageHandler(nullptr);
  kxqtest::clearToolkits();
  kxqtest::resetEnv();
}
