// Status, safety, docking, mapping, distance and link-health producers
// against a simulated robot on the fixture server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientCommMonitorProducer.h"
#include "KxQClient/KxQClientDistanceRemainingProducer.h"
#include "KxQClient/KxQClientDockingStatusProducer.h"
#include "KxQClient/KxQClientMappingStatusProducer.h"
#include "KxQClient/KxQClientRobotStatusProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientSafetyStatusProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQClientDistanceRemainingData.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using fwtest::BodyWriter;
using kxqtest::RobotLink;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::State RobotState;

namespace
{
/// Counts the packets of a name that reach the connection.
struct Arrivals
{
  Arrivals() : functor(this, &Arrivals::hit) {}
  void hit(KxNetPacket *) { ++count; }
  std::atomic<int> count{0};
  KxFunctor1C<Arrivals, KxNetPacket *> functor;
};

class LiveStateTest : public kxqtest::RobotProducerFixture
{
protected:
  void SetUp() override
  {
    RobotProducerFixture::SetUp();
    KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
    prefs->setRequestInterval("locState", 300);
    prefs->setRequestInterval("dockData", 300);
    prefs->setRequestInterval("commMonitorData", 500);
  }
  void dropObjects() override
  {
    producer.reset();
    data.reset();
  }

  void connect(const std::vector<std::string> &names, bool isCentral = false)
  {
    link.reset(new RobotLink(names));
    link->toolkit->myIsCentral = isCentral;
    ASSERT_TRUE(link->connect());
  }

  /// Hands the connection to the network thread, then makes the producer
  /// and its data and starts it.
  template <class Producer, class Data>
  Data *start()
  {
    Producer *made = new Producer(&link->client);
    producer.reset(made);
    Data *subject = new Data(1, made);
    data.reset(subject);
    link->serve();
    made->startProduction(subject);
    return subject;
  }

  void push(const std::string &name, const fwtest::Bytes &body)
  {
    ASSERT_TRUE(link->server.push(link->connection(), name, body));
  }

  fwtest::LogCapture log;
  std::unique_ptr<KxQDataProducer> producer;
  std::unique_ptr<KxQDataSubject> data;
};
} // namespace

TEST_F(LiveStateTest, LocalizationStateTable)
{
  connect({"getLocState"});
  auto *status = start<KxQClientRobotStatusProducer, KxQRobotStatusData>();
  ASSERT_TRUE(waitFor([&] { return status->isInitialized(); }));
  EXPECT_EQ(300, link->requestedInterval("getLocState"));
  struct Row
  {
    int state;
    int score;
    int expectedState;
    double expectedScore;
  };
  const Row rows[] = {{2, 750, KxQRobotStatusData::LOST, 0.75},
                      {7, 500, KxQRobotStatusData::INVALID_LOCALIZATION, 0.5},
                      {1, 1200, KxQRobotStatusData::INVALID_LOCALIZATION, 1.2}};
  // Served at its interval from the robot's state.
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.state);
    link->robot.change(
        [&](RobotState &s)
        {
          s.locState = uint8_t(row.state);
          s.locScore = uint16_t(row.score);
        });
    ASSERT_TRUE(waitFor([&] { return status->localizationScore() == row.expectedScore; }));
    EXPECT_EQ(row.expectedState, status->localizationState());
  }
  EXPECT_TRUE(
      log.contains("handleRobotLocStatePacket() invalid localization state = 7 score = 500"));
}

TEST_F(LiveStateTest, StatusWithNothingOfferedIsInitializedAtOnce)
{
  connect({});
  auto *status = start<KxQClientRobotStatusProducer, KxQRobotStatusData>();
  EXPECT_TRUE(status->isInitialized());
  for (int kind = 0; kind < KxQRobotStatusData::STATUS_TYPE_COUNT; ++kind)
    EXPECT_FALSE(status->isStatusAvailable(KxQRobotStatusData::StatusType(kind)));
  EXPECT_TRUE(log.contains("startBroadcastProduction() packetName = robotQMUpdateLite exists = 0"));
}

TEST_F(LiveStateTest, UnrequestedPeriodicKindsDoNotHoldInitializationBack)
{
  // Path planner status and goal name are not requested by default (0).
  connect({"pathPlannerStatus", "goalName", "simpleCallState"});
  auto *status = start<KxQClientRobotStatusProducer, KxQRobotStatusData>();
  ASSERT_TRUE(waitFor([&] { return status->isInitialized(); }));
  EXPECT_EQ(0u, link->server.subscribers("pathPlannerStatus").size());
  // The handler is there all the same.
  link->robot.change([](RobotState &s) { s.goalName = "Dock2"; });
  push("goalName", link->robot.encode("goalName"));
  ASSERT_TRUE(waitFor([&] { return status->goalName() == "Dock2"; }));
}

TEST_F(LiveStateTest, OutOfRangeDeliveryStateLeavesTheKindUnmarked)
{
  connect({"simpleCallState", "simpleCall", "simpleCallChange"});
  link->server.onRequest("simpleCallState", [](const fwtest::RobotServer::Request &,
                                               fwtest::Bytes &) { return false; });
  auto *status = start<KxQClientRobotStatusProducer, KxQRobotStatusData>();
  auto *statusProducer = static_cast<KxQClientRobotStatusProducer *>(producer.get());
  push("simpleCallState", BodyWriter().u8(9).str("a").str("b").u8(1));
  push("simpleCallState", BodyWriter().u8(3).str("Pickup").str("Dropoff").u8(1));
  ASSERT_TRUE(waitFor([&] { return status->isInitialized(); }));
  EXPECT_EQ(3, status->deliveryState());
  EXPECT_EQ(1u, log.count("(state >= 0) && (state < KxQRobotStatusData::DELIVERY_STATE_COUNT)"));

  // A delivery command's reply, once its handler is registered.
  QSignalSpy replies(status, SIGNAL(deliveryRequestStatus(int, int)));
  EXPECT_TRUE(statusProducer->addCommandHandler(22, "simpleCallChange"));
  EXPECT_FALSE(statusProducer->addCommandHandler(30, "simpleCallChange"));
  push("simpleCallChange", BodyWriter().u8(3));
  ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
  EXPECT_EQ(22, replies.at(0).at(0).toInt());
  EXPECT_EQ(3, replies.at(0).at(1).toInt());
}

TEST_F(LiveStateTest, SafetyZoneTable)
{
  connect({"safetyStatusEStop", "safetyStatusSafetyLaser"});
  auto *safety = start<KxQClientSafetyStatusProducer, KxQSafetyStatusData>();
  ASSERT_TRUE(waitFor([&] { return safety->isInitialized(); }));
  EXPECT_EQ(2, safety->robotType());
  struct Row
  {
    std::vector<int> zones;
    bool isContinuous;
    int highest;
  };
  const Row rows[] = {{{1, 2, 3}, true, 3}, {{1, 3}, false, 3}, {{0, 7}, true, 7}};
  int marker = 0;
  for (const Row &row : rows)
  {
    safety->clearSpeedZones();
    for (int zone : row.zones)
    {
      const int speed = ++marker;
      link->robot.change(
          [&](RobotState &s)
          {
            s.safetyLaser.speedZone = zone;
            s.safetyLaser.currentSpeed = speed;
          });
      ASSERT_TRUE(waitFor([&] { return safety->currentSpeed() == speed; }));
    }
    EXPECT_EQ(row.isContinuous, safety->areTriggeredZonesContinuous());
    EXPECT_EQ(row.highest, safety->highestTriggeredZone());
  }
  // An unknown system has no state.
  EXPECT_EQ(KxQSafetyStatusData::SAFETY_UNKNOWN, safety->safetyState(2));
  EXPECT_TRUE(log.contains("(system >= 0) && (system < SAFETY_SYSTEM_COUNT)"));
}

TEST_F(LiveStateTest, SafetyPacketsAreCheckedAndStopRemovesTheHandlers)
{
  connect({"safetyStatusEStop", "safetyStatusSafetyLaser"});
  auto *safety = start<KxQClientSafetyStatusProducer, KxQSafetyStatusData>();
  ASSERT_TRUE(waitFor([&] { return safety->isInitialized(); }));
  // An ESTOP report that names the laser system changes nothing.
  push("safetyStatusEStop", BodyWriter().u16(1).u16(64).str("VANTOR").u8(1).u8(0).str("SN-9"));
  ASSERT_TRUE(log.waitFor("s == KxQSafetyStatusData::ESTOP"));
  EXPECT_EQ(QString("HX"), safety->model());
  // Without the optional texts, and with them.
  push("safetyStatusEStop", BodyWriter().u16(0).u16(64).str("vantor").u8(1).u8(0).str("SN-9"));
  ASSERT_TRUE(waitFor([&] { return safety->isEStopButtonPressed() && safety->robotType() == 1; }));
  EXPECT_TRUE(safety->isEStopButtonPressed());
  EXPECT_EQ(QString("SN-9"), safety->serialNumber());
  EXPECT_TRUE(safety->macAddress().isEmpty());

  // After the stop the producer goes; a later report must not reach it.
  producer->stopProduction();
  producer.reset();
  Arrivals arrivals;
  link->client.addHandler("safetyStatusEStop", &arrivals.functor);
  push("safetyStatusEStop", link->robot.encode("safetyStatusEStop"));
  ASSERT_TRUE(fwtest::waitFor([&] { return arrivals.count > 0; }));
  link->halt();
  link->client.remHandler("safetyStatusEStop", &arrivals.functor);
}

TEST(SafetyRobotInfo, RepeatedTextsAreRecognisedWithoutSettingThem)
{
  KxQSafetyStatusData safety(1, nullptr);
  safety.setRobotInfo(QString("HX"),
                      QString::fromUtf8("SN-\xc3\xa4"
                                        "9"),
                      QString(), QString("x"));
  struct Row
  {
    const char *model;
    const char *serial;
    const char *mac;
    const char *extra;
    bool isSame;
  };
  const Row rows[] = {{"HX",
                       "SN-\xc3\xa4"
                       "9",
                       "", "x", true}, // UTF-8 text compared as such
                      {"HX",
                       "SN-\xc3\xa4"
                       "9",
                       nullptr, "x", true}, // null counts as empty
                      {"hx",
                       "SN-\xc3\xa4"
                       "9",
                       "", "x", false}, // case matters
                      {"HX",
                       "SN-\xc3\xb6"
                       "9",
                       "", "x", false},                // another non-ASCII letter
                      {"HX", "SN-a9", "", "x", false}, // ASCII against the stored non-ASCII
                      {"HX",
                       "SN-\xc3\xa4"
                       "9",
                       "", "", false},
                      {"HX",
                       "SN-\xc3\xa4"
                       "9",
                       "m", "x", false}};
  for (const Row &row : rows)
    EXPECT_EQ(row.isSame, safety.isRobotInfo(row.model, row.serial, row.mac, row.extra))
        << row.model << " " << row.serial << " " << (row.mac ? row.mac : "(null)") << " "
        << row.extra;
}

TEST_F(LiveStateTest, DockingReports)
{
  connect({"dockInfo"});
  auto *dock = start<KxQClientDockingStatusProducer, KxQDockingStatusData>();
  ASSERT_TRUE(waitFor([&] { return dock->isInitialized(); }));
  EXPECT_EQ(300, link->requestedInterval("dockInfo"));
  // Served at its interval from the robot's state: two bytes first.
  link->robot.change(
      [](RobotState &s)
      {
        s.dockState = 1;
        s.hasSecsToShutdown = false;
      });
  ASSERT_TRUE(waitFor([&] { return dock->dockingState() == 1; }));
  EXPECT_EQ(0, dock->secsToShutdown());
  link->robot.change(
      [](RobotState &s)
      {
        s.dockState = 4;
        s.hasSecsToShutdown = true;
        s.secsToShutdown = 30;
      });
  ASSERT_TRUE(log.waitFor("(newState >= 0) && (newState < KxQDockingStatusData::STATE_COUNT)"));
  link->robot.change(
      [](RobotState &s)
      {
        s.dockState = 2;
        s.secsToShutdown = 25;
      });
  ASSERT_TRUE(waitFor([&] { return dock->dockingState() == 2; }));
  EXPECT_EQ(25, dock->secsToShutdown());
  EXPECT_FALSE(log.contains("time until shutdown"));
  link->robot.change([](RobotState &s) { s.secsToShutdown = 30; });
  ASSERT_TRUE(log.waitFor("time until shutdown = 30 secs"));
}

TEST_F(LiveStateTest, MappingResultsAndName)
{
  connect({"mappingStatus", "mappingStart", "mappingEnd"});
  link->robot.change([](RobotState &s) { s.mapFileName = "site.map"; });
  auto *mapping = start<KxQClientMappingStatusProducer, KxQMappingStatusData>();
  ASSERT_TRUE(waitFor([&] { return mapping->mapFileName() == "site.map"; }));
  EXPECT_TRUE(mapping->isMapping());
  for (int ignored : {-1, 3})
    push("mappingStart", BodyWriter().i8(int8_t(ignored)));
  push("mappingStart", BodyWriter().i8(1));
  push("mappingEnd", BodyWriter().i8(2));
  ASSERT_TRUE(waitFor([&] { return mapping->endResult() == 2; }));
  EXPECT_EQ(1, mapping->startResult());
  link->robot.change([](RobotState &s) { s.mapFileName.clear(); });
  ASSERT_TRUE(waitFor([&] { return !mapping->isMapping() && mapping->mapFileName().isEmpty(); }));
}

TEST_F(LiveStateTest, DistanceOfTheRobotAndOfTheFleet)
{
  connect({"goalDistanceRemaining", "centralGoalDistanceRemaining"});
  link->robot.change(
      [](RobotState &s)
      {
        s.goal = "Dock1";
        s.distance = 2500;
      });
  auto *distance = start<KxQClientDistanceRemainingProducer, KxQClientDistanceRemainingData>();
  ASSERT_TRUE(waitFor([&] { return distance->isInitialized(); }));
  int value = 0;
  EXPECT_TRUE(distance->getDistance(&value, "anyone"));
  EXPECT_EQ(2500, value);
  EXPECT_TRUE(link->server.subscribers("centralGoalDistanceRemaining").empty());

  // The stop needs no toolkit any more, and a later report finds no handler
  // of the producer, which is gone.
  delete link->toolkit;
  link->toolkit = nullptr;
  producer->stopProduction();
  producer.reset();
  Arrivals arrivals;
  link->client.addHandler("goalDistanceRemaining", &arrivals.functor);
  push("goalDistanceRemaining", link->robot.encode("goalDistanceRemaining"));
  ASSERT_TRUE(fwtest::waitFor([&] { return arrivals.count > 0; }));
  link->halt();
  link->client.remHandler("goalDistanceRemaining", &arrivals.functor);
}

TEST_F(LiveStateTest, CentralServerReportsEveryRobot)
{
  connect({"goalDistanceRemaining", "centralGoalDistanceRemaining"}, true);
  link->robot.change(
      [](RobotState &s) {
        s.centralDistances = {{"A", "G1", 100}, {"B", "G2", 200}};
      });
  auto *distance = start<KxQClientDistanceRemainingProducer, KxQClientDistanceRemainingData>();
  ASSERT_TRUE(waitFor([&] { return distance->isInitialized(); }));
  EXPECT_TRUE(link->server.subscribers("goalDistanceRemaining").empty());
  int value = 0;
  QString goal;
  EXPECT_TRUE(distance->getDistance(&value, "B"));
  EXPECT_EQ(200, value);
  EXPECT_TRUE(distance->getGoalText(&goal, "A"));
  EXPECT_EQ(QString("G1"), goal);
  EXPECT_FALSE(distance->getDistance(&value, "C"));
  // A count beyond the records that are there drops the report.
  push("centralGoalDistanceRemaining", BodyWriter().u16(3).str("A").str("G9").i32(9));
  ASSERT_TRUE(log.waitFor("count 3 exceeds the packet"));
  EXPECT_TRUE(distance->getDistance(&value, "B"));
  EXPECT_EQ(200, value);
}

TEST_F(LiveStateTest, HeartbeatIntervalLiftsTheThresholds)
{
  connect({"getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp", "ackCommTcp", "ackCommUdp"});
  link->robot.change([](RobotState &s) { s.heartbeatInterval = 1000; });
  auto *monitor = start<KxQClientCommMonitorProducer, KxQCommMonitorData>();
  ASSERT_TRUE(waitFor([&] { return monitor->isInitialized(); }));
  EXPECT_EQ(1000, monitor->heartbeatInterval());
  for (int protocol : {0, 1})
  {
    EXPECT_EQ(2000, monitor->goodThreshold(protocol, KxQCommMonitorData::HEARTBEAT));
    EXPECT_EQ(10000, monitor->failedThreshold(protocol, KxQCommMonitorData::HEARTBEAT));
    EXPECT_EQ(1500, monitor->goodThreshold(protocol, KxQCommMonitorData::COMMAND_RESPONSE));
    EXPECT_EQ(10000, monitor->failedThreshold(protocol, KxQCommMonitorData::COMMAND_RESPONSE));
  }
  EXPECT_TRUE(link->server.waitFor(
      [&]
      {
        return link->requestedInterval("heartbeatTcp") == -1 &&
               link->requestedInterval("heartbeatUdp") == -1;
      }));
  // Acknowledgements are asked for on both protocols, the UDP one over UDP.
  const uint16_t ackUdp = link->server.commandOf("ackCommUdp");
  ASSERT_TRUE(link->server.waitFor(
      [&]
      {
        for (const auto &frame : link->server.received(link->connection(), ackUdp))
          if (frame.udp)
            return true;
        return false;
      }));
  ASSERT_TRUE(fwtest::waitFor([&] { return monitor->responseCount(KxQCommMonitorData::UDP) > 0; }));
}

TEST_F(LiveStateTest, ChannelsAreRatedFromTheFirstSample)
{
  // Nothing pauses or resumes the producer: the first heartbeat starts the
  // rating.
  connect({"getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp", "ackCommTcp", "ackCommUdp"});
  auto *monitor = start<KxQClientCommMonitorProducer, KxQCommMonitorData>();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return monitor->channelStatus(KxQCommMonitorData::TCP, KxQCommMonitorData::HEARTBEAT) ==
               KxQCommMonitorData::STATUS_GOOD;
      }));
  EXPECT_FALSE(monitor->isPaused());
}

TEST_F(LiveStateTest, TcpOnlyConnectionAsksOnlyOverTcp)
{
  connect({"getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp", "ackCommTcp", "ackCommUdp"});
  link->client.setTcpOnlyToServer();
  auto *monitor = start<KxQClientCommMonitorProducer, KxQCommMonitorData>();
  ASSERT_TRUE(link->server.waitFor([&] { return link->onceRequests("ackCommTcp") >= 3; }, 30000));
  EXPECT_EQ(0u, link->onceRequests("ackCommUdp"));
  EXPECT_TRUE(link->server.subscribers("heartbeatUdp").empty());
  EXPECT_FALSE(monitor->isAvailable(KxQCommMonitorData::UDP));
  EXPECT_EQ(KxQCommMonitorData::STATUS_UNAVAILABLE,
            monitor->channelStatus(KxQCommMonitorData::UDP, KxQCommMonitorData::HEARTBEAT));
}

TEST_F(LiveStateTest, PauseAndResumeAreSignalled)
{
  connect({"getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp", "ackCommTcp", "ackCommUdp"});
  auto *monitor = start<KxQClientCommMonitorProducer, KxQCommMonitorData>();
  auto *monitorProducer = static_cast<KxQClientCommMonitorProducer *>(producer.get());
  QSignalSpy paused(monitorProducer, SIGNAL(pausedChanged(bool)));
  monitorProducer->pauseProduction();
  monitorProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return paused.count() >= 2; }));
  kxqtest::flushEvents();
  ASSERT_EQ(2, paused.count());
  EXPECT_TRUE(paused.at(0).at(0).toBool());
  EXPECT_FALSE(paused.at(1).at(0).toBool());
  EXPECT_FALSE(monitorProducer->isPaused());
  // The data followed: it rates its channels again.
  ASSERT_TRUE(waitFor(
      [&]
      {
        return monitor->channelStatus(KxQCommMonitorData::TCP, KxQCommMonitorData::HEARTBEAT) ==
               KxQCommMonitorData::STATUS_GOOD;
      }));
}
