// The task trace and the debug replay: records and reports from another
// thread reach the GUI thread in order; the replay's controls send their
// commands, which the simulated robot records.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using fwtest::BodyWriter;
using fwtest::Bytes;
using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQDebugReplayData::ReplayState ReplayState;

TEST(TaskTrace, RecordsArriveInOrderOnTheGuiThread)
{
  kxqtest::resetEnv();
  QObject producer;
  KxQRobotTraceTasksData trace(1, &producer);
  trace.setInitialized(true);
  flushEvents();
  QSignalSpy traced(&trace, SIGNAL(taskTrace(QDateTime, bool, int, QString, QString, bool,
                                             KxQRobotTraceTasksData::ZormTaskReturnType, QString)));
  QSignalSpy changed(&trace, SIGNAL(subjectChanged()));
  std::thread worker(
      [&]
      {
        trace.postTrace(1000, true, 2, nullptr, nullptr, true, 1, nullptr);
        trace.postTrace(1001, false, 3, "Goto", "G1", false, -1, "blocked");
      });
  worker.join();
  flushEvents();
  ASSERT_EQ(2, traced.count());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1000), traced.at(0).at(0).toDateTime());
  EXPECT_TRUE(traced.at(0).at(3).toString().isNull());
  EXPECT_TRUE(traced.at(0).at(7).toString().isNull());
  EXPECT_EQ(QString("Goto"), traced.at(1).at(3).toString());
  EXPECT_EQ(QString("blocked"), traced.at(1).at(7).toString());
  EXPECT_GE(changed.count(), 1);
  EXPECT_LE(changed.count(), 2);
  EXPECT_EQ(QString("Goto"), trace.lastTaskItemName());
  EXPECT_EQ(-1, trace.lastTaskStatus());
  // Without a trace producer the robot's trace is not available.
  EXPECT_FALSE(trace.isTraceAvailable());
  EXPECT_EQ(QString("SUCCEEDED"), KxQRobotTraceTasksData::resultText(1));
  EXPECT_EQ(QString("INTERRUPTED"), KxQRobotTraceTasksData::resultText(0));
  EXPECT_EQ(QString("FAILED"), KxQRobotTraceTasksData::resultText(-1));
  EXPECT_EQ(QString("UNKNOWN"), KxQRobotTraceTasksData::resultText(2));
}

TEST(DebugReplay, ReportsFromAnotherThread)
{
  kxqtest::resetEnv();
  QObject producer;
  KxQDebugReplayData replay(1, &producer);
  EXPECT_EQ(0, replay.currentTimeSecs());
  // Signals reach their receivers on the replay's own thread.
  int wrongThread = 0;
  auto onGuiThread = [&]
  {
    if (QThread::currentThread() != replay.thread())
      ++wrongThread;
  };
  QObject::connect(&replay, &KxQDebugReplayData::replayStateChanged, onGuiThread);
  QObject::connect(&replay, &KxQDebugReplayData::replayMetaDataChanged, onGuiThread);
  QObject::connect(&replay, &KxQDebugReplayData::replayPositionChanged, onGuiThread);
  QSignalSpy state(&replay, SIGNAL(replayStateChanged()));
  QSignalSpy meta(&replay, SIGNAL(replayMetaDataChanged()));
  QSignalSpy position(&replay, SIGNAL(replayPositionChanged()));
  KxQDebugReplayMetaData record;
  record.duration = 100;
  record.startTime = 1700000000;
  record.text1 = "4.7";
  record.text4 = "10.0.0.7";
  record.text6 = "run.rep";
  std::thread worker(
      [&]
      {
        replay.setMetaData(record);
        replay.setReplayState(ReplayState::RUNNING);
        replay.setReplayState(ReplayState::RUNNING);
        replay.setCurrentTime(12.5);
      });
  worker.join();
  EXPECT_EQ(0, state.count());
  flushEvents();
  EXPECT_EQ(1, meta.count());
  EXPECT_EQ(1, state.count());
  EXPECT_EQ(1, position.count());
  EXPECT_EQ(0, wrongThread);
  EXPECT_EQ(13, replay.currentTimeSecs());
  EXPECT_EQ(ReplayState::RUNNING, replay.replayState());
  EXPECT_EQ(QString("10.0.0.7"), replay.sourceAddress());
  EXPECT_EQ(QString("run.rep"), replay.replayFileName());
  KxQDebugReplayMetaData copy;
  EXPECT_TRUE(replay.metaData(copy));
  EXPECT_EQ(QString("4.7"), copy.text1);
  replay.setCurrentTime(12.4);
  EXPECT_EQ(12, replay.currentTimeSecs());
  // Beyond the duration only warns; the same position changes nothing.
  kxqtest::MessageCapture capture(true);
  replay.setCurrentTime(101);
  EXPECT_TRUE(capture.contains("timeInSeconds >= 0 && timeInSeconds <= replayDuration()"));
  position.clear();
  replay.setCurrentTime(12.4);
  flushEvents();
  EXPECT_EQ(0, position.count());
  // Losing the producer returns to the start.
  replay.clearProducer();
  flushEvents();
  EXPECT_EQ(0, replay.currentTimeSecs());
  EXPECT_EQ(ReplayState::NONE, replay.replayState());
  EXPECT_TRUE(replay.isMetaDataEmpty());
  EXPECT_EQ(2, meta.count());
}

namespace
{
class ReplayCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("ReplayCommandTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    link.reset(new kxqtest::ToolkitLink({"update", "stop", "debugReplayRun", "debugReplayPause",
                                         "debugReplaySetTimeSecs", "debugReplayAdjustTimeSecs"}));
    ASSERT_NE(nullptr, link->connect());
    replay.reset(new KxQDebugReplayData(1, &producer));
  }
  void TearDown() override
  {
    replay.reset();
    link.reset();
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  std::vector<fwtest::SimulatedRobot::Command> sent() { return link->commandsUntilStop(); }

  void setUp(int duration, double position, ReplayState state)
  {
    KxQDebugReplayMetaData record;
    record.duration = duration;
    replay->setMetaData(record);
    if (position >= 0)
      replay->setCurrentTime(position);
    replay->setReplayState(state);
    flushEvents();
  }

  QObject producer;
  std::unique_ptr<kxqtest::ToolkitLink> link;
  std::unique_ptr<KxQDebugReplayData> replay;
  static int ourRun;
};

int ReplayCommandTest::ourRun = 0;
} // namespace

TEST_F(ReplayCommandTest, SkipsAndJumps)
{
  struct Row
  {
    const char *what;
    int duration;
    double position;
    std::function<void(KxQDebugReplayData *)> control;
    std::string request;
    Bytes body;
    ReplayState state;
  };
  const Row rows[] = {
      {"skip past the end", 100, 95, [](KxQDebugReplayData *r) { r->adjustReplayTime(10); },
       "debugReplaySetTimeSecs", BodyWriter().i16(100).data(), ReplayState::STOPPING},
      {"skip to the end", 100, 95, [](KxQDebugReplayData *r) { r->adjustReplayTime(5); },
       "debugReplayAdjustTimeSecs", BodyWriter().i16(5).data(), ReplayState::RUNNING},
      {"skip before the start", 100, 95, [](KxQDebugReplayData *r) { r->adjustReplayTime(-100); },
       "debugReplaySetTimeSecs", BodyWriter().i16(0).data(), ReplayState::RUNNING},
      {"jump", 100, 95, [](KxQDebugReplayData *r) { r->setReplayTime(30); },
       "debugReplaySetTimeSecs", BodyWriter().i16(30).data(), ReplayState::RUNNING},
      {"jump to 0 of an empty replay", 0, -1, [](KxQDebugReplayData *r) { r->setReplayTime(0); },
       "debugReplaySetTimeSecs", BodyWriter().i16(0).data(), ReplayState::STOPPING},
      {"play", 100, 95, [](KxQDebugReplayData *r) { r->play(); }, "debugReplayRun", Bytes(),
       ReplayState::RUNNING},
      {"pause", 100, 95, [](KxQDebugReplayData *r) { r->pause(); }, "debugReplayPause", Bytes(),
       ReplayState::RUNNING},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    setUp(row.duration, row.position, ReplayState::RUNNING);
    row.control(replay.get());
    const std::vector<fwtest::SimulatedRobot::Command> got = sent();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(row.request, got[0].name);
    EXPECT_EQ(row.body, got[0].body);
    EXPECT_EQ(row.state, replay->replayState());
  }
  // A negative jump sends nothing.
  replay->setReplayTime(-1);
  EXPECT_TRUE(sent().empty());
}
