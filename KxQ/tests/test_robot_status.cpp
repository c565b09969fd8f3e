// A robot's status data against a simulated robot (the wait countdown, the
// motors), its main status derived from status and queue, and the rating of
// its connection's channels.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientRobotStatusProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQBlockDrivingItem.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQCommMonitorProducer.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQRobotStatusData Status;

namespace
{
std::vector<int> intsOf(const QSignalSpy &spy, int argument = 0)
{
  std::vector<int> values;
  for (const QList<QVariant> &call : spy)
    values.push_back(call.at(argument).toInt());
  return values;
}

class RobotStatusTest : public kxqtest::RobotProducerFixture
{
protected:
  void dropObjects() override
  {
    producer.reset();
    status.reset();
  }

  fwtest::LogCapture log;
  std::unique_ptr<KxQClientRobotStatusProducer> producer;
  std::unique_ptr<KxQRobotStatusData> status;
};
} // namespace

TEST_F(RobotStatusTest, WaitCountdownAndMotorsFollowTheRobot)
{
  link.reset(new kxqtest::RobotLink({"waitTaskState", "pauseTaskState", "queryMotors"}));
  ASSERT_TRUE(link->connect());
  producer.reset(new KxQClientRobotStatusProducer(&link->client));
  status.reset(new KxQRobotStatusData(1, producer.get()));
  link->serve();
  producer->startProduction(status.get());
  ASSERT_TRUE(waitFor([&] { return status->isInitialized(); }));
  flushEvents();
  QSignalSpy started(status.get(), SIGNAL(waitStarted(int, int)));
  QSignalSpy completed(status.get(), SIGNAL(waitComplete(int, int)));
  QSignalSpy remaining(status.get(), SIGNAL(waitRemainingChanged(int)));
  QSignalSpy motors(status.get(), SIGNAL(motorsStateChanged(int)));

  // A wait of 5 s counts down once a second to 0, then the timer stops.
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.waitState = 5; });
  ASSERT_TRUE(waitFor([&] { return !remaining.isEmpty() && remaining.last().at(0) == 0; }));
  flushEvents();
  EXPECT_EQ(std::vector<int>({5, 4, 3, 2, 1, 0}), intsOf(remaining));
  ASSERT_EQ(1, started.count());
  EXPECT_EQ(std::vector<int>({1}), intsOf(started));
  EXPECT_EQ(std::vector<int>({5}), intsOf(started, 1));
  EXPECT_TRUE(status->isWaitingOrPaused());

  // Waiting forever counts nothing down.
  remaining.clear();
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.waitState = -1; });
  ASSERT_TRUE(waitFor([&] { return started.count() == 2; }));
  flushEvents();
  EXPECT_EQ(-1, started.last().at(1).toInt());
  EXPECT_TRUE(remaining.isEmpty());
  EXPECT_EQ(-1, status->waitRemaining());

  // Paused forever: the countdown shows 0, the remaining time reads -1.
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.pauseState = -1; });
  ASSERT_TRUE(waitFor([&] { return started.count() == 3; }));
  flushEvents();
  EXPECT_EQ(2, started.last().at(0).toInt());
  EXPECT_EQ(std::vector<int>({0}), intsOf(remaining));
  EXPECT_EQ(-1, status->waitRemaining());

  // The wait ends.
  link->robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.waitState = 0;
        s.pauseState = -5;
        s.motors = 1;
      });
  ASSERT_TRUE(waitFor([&] { return completed.count() == 1 && motors.count() == 1; }));
  EXPECT_EQ(std::vector<int>({0}), intsOf(completed, 1));
  EXPECT_EQ(std::vector<int>({1}), intsOf(motors));
  EXPECT_FALSE(status->isWaitingOrPaused());
}

TEST(RobotStatusData, SameValueTwicePostsOnce)
{
  kxqtest::resetEnv();
  QObject producer;
  KxQRobotStatusData status(1, &producer);
  status.setInitialized(true);
  flushEvents();
  QSignalSpy changed(&status, SIGNAL(subjectChanged()));
  QSignalSpy started(&status, SIGNAL(waitStarted(int, int)));
  QSignalSpy busy(&status, SIGNAL(busyChanged(bool)));
  for (int i = 0; i < 2; ++i)
  {
    status.setWaitState(Status::WAIT, 3);
    status.setBusy(true);
    status.setGoalName("G1");
    flushEvents();
  }
  EXPECT_EQ(1, started.count());
  EXPECT_EQ(1, busy.count());
  EXPECT_EQ(1, changed.count());
  // Not waiting posts only the change notice.
  status.setWaitState(Status::WAIT, Status::NOT_WAITING);
  flushEvents();
  EXPECT_EQ(1, started.count());
  EXPECT_EQ(2, changed.count());
}

TEST(RobotStatusData, FleetStateTexts)
{
  EXPECT_EQ(QString("RS_AVAILABLE"), Status::toString(OxnQMStates::RS_Available));
  EXPECT_EQ(QString("RS_AVAILABLE_FOR_JOBS"), Status::toString(OxnQMStates::RS_AvailableForJobs));
  EXPECT_EQ(QString("Unknown"), Status::toString(OxnQMStates::RobotState(7)));
  EXPECT_EQ(QString("Available"), Status::toDisplay(OxnQMStates::RS_AvailableForJobs));
  EXPECT_EQ(QString("Busy"), Status::toDisplay(OxnQMStates::RS_UnAvailableBusy));
  EXPECT_TRUE(Status::toDisplay(OxnQMStates::RobotState(0)).isNull());
  EXPECT_EQ(QString("Resuming soon"), Status::toDisplay(OxnQMStates::RSS_InterruptedButNotYetIdle));
  EXPECT_EQ(QString("Buffered"), Status::toDisplay(OxnQMStates::RSS_Buffered));
  EXPECT_EQ(QString("Available"), Status::toDisplay(OxnQMStates::RSS_AvailableForJobs));
  EXPECT_TRUE(Status::toDisplay(OxnQMStates::RobotSubstate(33)).isNull());
}

// ---------------------------------------------------------------------------
// Main status
// ---------------------------------------------------------------------------

namespace
{
/// A connected, initialised robot whose data the test holds.
class RobotStatusToolkit : public kxqtest::FakeToolkit
{
public:
  RobotStatusToolkit() : kxqtest::FakeToolkit(7, "R1") {}
  KxQRobotData *getRobotData() override { return robotData; }
  KxQRobotStatusData *getRobotStatusData() override { return statusData; }
  KxQQueueData *getQueueData() override { return queue; }
  KxQBlockDrivingData *getBlockDrivingData() override { return blockDriving; }
  KxQFaultData *getFaultData() override { return faults; }

  KxQBlockDrivingData *blockDriving = nullptr;
  KxQFaultData *faults = nullptr;
  KxQRobotData *robotData = nullptr;
  KxQRobotStatusData *statusData = nullptr;
  KxQQueueData *queue = nullptr;
};
} // namespace

TEST(MainStatus, DerivedFromStatusAndQueue)
{
  kxqtest::resetEnv();
  struct Row
  {
    const char *what;
    int robotState; // 0: no fleet state
    int robotSubstate;
    int motors;
    int startup;                 // -2: no start-up state
    const char *segmentSubState; // null: no segment in progress
    const char *segmentRobot;
    int segmentType;
    bool hasRobotData;
    const char *status;
    const char *subStatus;
    const char *blockingCause = nullptr; // a cause that blocks driving
  };
  const Row rows[] = {
      {"available", 1, 1, 0, -2, nullptr, "", 0, true, "Available", ""},
      {"busy, resuming soon", 4, 24, 0, -2, nullptr, "", 0, true, "Busy General",
       "Resuming soon..."},
      {"busy", 4, 3, 0, -2, nullptr, "", 0, true, "Busy General", ""},
      {"needs assistance", 5, 1, 0, -2, nullptr, "", 0, true, "Needs Assistance", ""},
      {"unavailable", 3, 1, 0, -2, nullptr, "", 0, true, "Unavailable", ""},
      {"estop", 1, 1, 1, -2, nullptr, "", 0, true, "EStop", "ESTOP is pressed"},
      {"motors disabled by estop", 1, 1, 2, -2, nullptr, "", 0, true, "EStop",
       "Motors disabled by ESTOP"},
      {"running", 0, 1, 0, 4, nullptr, "", 0, true, "Available", ""},
      {"failed to start", 0, 1, 0, 1, nullptr, "", 0, true, "Needs Assistance", ""},
      {"starting", 0, 1, 0, 0, nullptr, "", 0, true, "Busy General", ""},
      {"estop while running", 0, 1, 1, 4, nullptr, "", 0, true, "EStop", "ESTOP is pressed"},
      {"after pickup", 1, 1, 0, -2, "AfterPickup", "R1", 1, true, "Busy Load", "Doing Pickup"},
      {"after dropoff", 1, 1, 0, -2, "AfterDropoff", "R1", 2, true, "Busy Unload", "Doing Dropoff"},
      {"driving to a dropoff", 2, 9, 0, -2, "Driving", "R1", 2, true, "Busy General",
       "Going To Dropoff"},
      {"estop after pickup", 1, 1, 1, -2, "AfterPickup", "R1", 1, true, "EStop",
       "ESTOP is pressed"},
      // Another robot's segment in the same queue says nothing about this one.
      {"another robot after pickup", 1, 1, 0, -2, "AfterPickup", "R2", 1, true, "Available", ""},
      {"no robot data", 1, 1, 0, -2, nullptr, "", 0, false, "", ""},
      {"available, driving blocked", 1, 1, 0, -2, nullptr, "", 0, true, "Alert",
       "Alert Block Driving", "Brake released"},
      {"busy, driving blocked", 4, 3, 0, -2, nullptr, "", 0, true, "Alert", "Alert Block Driving",
       "Brake released"},
      // Assistance and the e-stop come before an alert.
      {"needs assistance, driving blocked", 5, 1, 0, -2, nullptr, "", 0, true, "Needs Assistance",
       "", "Brake released"},
      {"estop, driving blocked", 1, 1, 1, -2, nullptr, "", 0, true, "EStop", "ESTOP is pressed",
       "Brake released"},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    QObject producer;
    KxQRobotStatusData statusData(7, &producer);
    KxQRobotData robotData(7, &producer);
    KxQQueueData queue(7, &producer);
    queue.setTreeMode(true);
    if (row.robotState != 0)
    {
      statusData.setStatusAvailable(Status::QM_STATE, true);
      statusData.setRobotState(row.robotState, row.robotSubstate, 1);
    }
    if (row.startup != -2)
    {
      statusData.setStatusAvailable(Status::STARTUP_STATE, true);
      statusData.setStartupState(row.startup, QString(), 0);
    }
    statusData.setMotorsState(row.motors);
    RobotStatusToolkit *toolkit = new RobotStatusToolkit();
    toolkit->statusData = &statusData;
    toolkit->robotData = row.hasRobotData ? &robotData : nullptr;
    toolkit->queue = &queue;
    KxQBlockDrivingData blockDriving(7, &producer);
    KxQFaultData faults(7, &producer);
    toolkit->blockDriving = &blockDriving;
    toolkit->faults = &faults;
    KxQBlockDrivingItem cause("brake", row.blockingCause, "The brake is released.", 0);
    if (row.blockingCause != nullptr)
      blockDriving.updateItems({&cause});
    KxQRobotToolkit::setIt(toolkit);
    toolkit->setConnected(true);
    toolkit->setInit(true);
    {
      KxQMainStatus mainStatus(7);
      flushEvents();
      if (row.segmentSubState != nullptr)
      {
        QSignalSpy cells(&queue, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
        KxQQueueJobSegmentRecord segment;
        segment.segmentId = "S1";
        segment.jobId = "J1";
        segment.segmentState = 2;
        segment.jobState = 2;
        segment.subStateText = row.segmentSubState;
        segment.robotName = row.segmentRobot;
        segment.goalName = "G5";
        segment.segmentType = row.segmentType;
        queue.postJobUpdate(segment);
        ASSERT_TRUE(waitFor([&] { return !cells.isEmpty(); }, 5000));
        flushEvents();
      }
      EXPECT_EQ(QString(row.status), KxQMainStatus::statusText(mainStatus.status()));
      EXPECT_EQ(QString(row.subStatus), KxQMainStatus::subStatusText(mainStatus.subStatus()));
      if (QString(row.what) == "driving to a dropoff")
      {
        EXPECT_EQ(QString("G5"), mainStatus.destinationName());
      }
    }
    kxqtest::clearToolkits();
    flushEvents();
  }
}

TEST(MainStatus, TextsAndColours)
{
  kxqtest::MessageCapture capture(true);
  EXPECT_EQ(QString(""), KxQMainStatus::statusText(9));
  EXPECT_TRUE(capture.contains("ASSERT"));
  EXPECT_EQ(QString(""), KxQMainStatus::subStatusText(1));
  EXPECT_EQ(QColor(Qt::darkGray), KxQMainStatus::statusColor(KxQMainStatus::majorStatusFlag(8)));
  EXPECT_EQ(QColor("#ed1c24"), KxQMainStatus::statusColor(KxQMainStatus::ROBOT_ESTOP));
  EXPECT_EQ(QColor("#17699B").lighter(125), KxQMainStatus::statusColor(KxQMainStatus::ROBOT_BUSY));
  EXPECT_EQ(int(KxQMainStatus::ROBOT_NEEDS_ASSISTANCE), KxQMainStatus::majorStatusFlag(5));
  // A main status of no robot is unavailable.
  KxQMainStatus none(0);
  EXPECT_EQ(QString("Unavailable"), KxQMainStatus::statusText(none.status()));
}

// ---------------------------------------------------------------------------
// Communication monitor
// ---------------------------------------------------------------------------

namespace
{
class IdleMonitorProducer : public KxQCommMonitorProducer
{
public:
  void startProduction(KxQCommMonitorData *) override {}
  void stopProduction() override {}
};
} // namespace

TEST(CommMonitor, ChannelsRatedByTheTimeSinceTheirLastArrival)
{
  kxqtest::resetEnv();
  fwtest::LogCapture log;
  IdleMonitorProducer producer;
  KxQCommMonitorData monitor(1, &producer);
  // A clock the test sets, starting just before a day's end: the time since
  // an arrival is a plain difference, midnight or not.
  int64_t clock = 86400000 - 1000;
  monitor.setClock([&] { return clock; });
  monitor.setAvailable(KxQCommMonitorData::UDP, false);
  monitor.resetCounters();
  monitor.noteHeartbeatReceived(KxQCommMonitorData::TCP);
  monitor.noteResponseReceived(KxQCommMonitorData::TCP);
  struct Row
  {
    int elapsed;
    int status;
  };
  const Row rows[] = {{1499, KxQCommMonitorData::STATUS_GOOD},
                      {1500, KxQCommMonitorData::STATUS_DEGRADED},
                      {9999, KxQCommMonitorData::STATUS_DEGRADED},
                      {10000, KxQCommMonitorData::STATUS_FAILED},
                      {20000, KxQCommMonitorData::STATUS_FAILED}};
  const int64_t arrival = clock;
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.elapsed);
    clock = arrival + row.elapsed;
    monitor.handleTimeout();
    EXPECT_EQ(row.elapsed,
              monitor.msecsSinceReceived(KxQCommMonitorData::TCP, KxQCommMonitorData::HEARTBEAT));
    for (int kind = 0; kind < 2; ++kind)
      EXPECT_EQ(row.status, monitor.channelStatus(KxQCommMonitorData::TCP, kind));
    // The unavailable protocol stays so.
    for (int kind = 0; kind < 2; ++kind)
      EXPECT_EQ(int(KxQCommMonitorData::STATUS_UNAVAILABLE),
                monitor.channelStatus(KxQCommMonitorData::UDP, kind));
  }
  EXPECT_EQ(2u, log.count("downgraded to failed."));
  // Failed to good logs once; degraded to good nothing.
  monitor.noteHeartbeatReceived(KxQCommMonitorData::TCP);
  monitor.handleTimeout();
  monitor.handleTimeout();
  EXPECT_EQ(1u, log.count("status[TCP][Heartbeat] upgraded to good from failed."));
  EXPECT_EQ(1u, log.count("upgraded to good from failed."));
  monitor.resetCounters();
  EXPECT_EQ(int(KxQCommMonitorData::STATUS_UNAVAILABLE),
            monitor.channelStatus(KxQCommMonitorData::UDP, KxQCommMonitorData::HEARTBEAT));
  EXPECT_FALSE(monitor.isAvailable(KxQCommMonitorData::UDP));
}

TEST(CommMonitor, APausedMonitorIsNotStartedByASample)
{
  kxqtest::resetEnv();
  IdleMonitorProducer producer;
  KxQCommMonitorData monitor(1, &producer);
  monitor.pause();
  monitor.noteHeartbeatReceived(KxQCommMonitorData::TCP);
  kxqtest::flushEvents();
  EXPECT_TRUE(monitor.isPaused());
  EXPECT_EQ(int(KxQCommMonitorData::STATUS_UNKNOWN),
            monitor.channelStatus(KxQCommMonitorData::TCP, KxQCommMonitorData::HEARTBEAT));
}

TEST(CommMonitor, UdpResponseRatio)
{
  kxqtest::resetEnv();
  IdleMonitorProducer producer;
  KxQCommMonitorData monitor(1, &producer);
  int64_t clock = 5000;
  monitor.setClock([&] { return clock; });
  monitor.resetCounters();
  monitor.setResponseRatioThreshold(0.5);
  const int udp = KxQCommMonitorData::UDP;
  const int commands = KxQCommMonitorData::COMMAND_RESPONSE;
  // Ten requests without responses: timing alone decides.
  for (int i = 0; i < 10; ++i)
    monitor.noteRequestSent(udp);
  monitor.handleTimeout();
  EXPECT_EQ(int(KxQCommMonitorData::STATUS_GOOD), monitor.channelStatus(udp, commands));
  // The eleventh, with responses in time but too few of them.
  monitor.noteRequestSent(udp);
  monitor.noteResponseReceived(udp);
  monitor.handleTimeout();
  EXPECT_EQ(int(KxQCommMonitorData::STATUS_DEGRADED), monitor.channelStatus(udp, commands));
}
