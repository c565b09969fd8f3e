// The client robot commander against simulated robots on the fixture
// server: the request bodies the robot records, which commands are offered,
// the mode locks, mode infos while the GUI thread is busy, camera commands,
// replies, and a robot's commands passed to its central server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientSubRobotCommander.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using fwtest::BodyWriter;
using fwtest::Bytes;
using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;
typedef KxQRobotCommands Cmd;
typedef fwtest::SimulatedRobot::State RobotState;

namespace
{
/// A commander whose robot has one camera, "Camera", with the whole-number
/// absolute move and the mode command.
class CameraCommander : public KxQClientRobotCommander
{
public:
  using KxQClientRobotCommander::KxQClientRobotCommander;

protected:
  bool hasCameraCollection() override { return true; }
  QString cameraCommandName(const QString &camera, const QString &command) override
  {
    if (camera != "Camera")
      return QString("");
    if (command == "setCameraAbsInt" || command == "setCameraMode")
      return command;
    return QString("");
  }
};

/// The body of a text followed by other fields.
Bytes body(const BodyWriter &writer)
{
  return writer.data();
}

class RobotCommanderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("RobotCommanderTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
  }
  void TearDown() override
  {
    link.reset();
    centralLink.reset();
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  KxQClientRobotCommander *connect(const std::vector<std::string> &names,
                                   const std::function<void(RobotState &)> &edit = nullptr)
  {
    link.reset(new ToolkitLink(names));
    if (edit)
      link->robot.change(edit);
    if (link->connect() == nullptr)
      return nullptr;
    return qobject_cast<KxQClientRobotCommander *>(link->toolkit->getRobotCommander());
  }

  /// The requests that reached the robot up to a "stop" sent after them.
  std::vector<fwtest::SimulatedRobot::Command> requestsUntilStop(KxQRobotCommander *commander)
  {
    return link->commandsUntilStop(commander);
  }

  fwtest::LogCapture log;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<ToolkitLink> centralLink;
  static int ourRun;
};

int RobotCommanderTest::ourRun = 0;
} // namespace

TEST_F(RobotCommanderTest, RequestBodiesTheRobotRecords)
{
  KxQClientRobotCommander *commander = connect(
      {"update", "stop", "gotoPose", "driveJoystick", "acknowledgeFault", "digitalOutputOn",
       "digitalOutputOff", "queueMultiGoalTwoArgPer", "queueModify", "startupSetRestartDelay",
       "simpleCall", "simpleCallState", "switchToRoute", "patrol", "setSafeDrive", "getSafeDrive"});
  ASSERT_NE(nullptr, commander);
  struct Row
  {
    const char *what;
    std::function<bool()> send;
    bool isSent;
    std::vector<std::pair<std::string, Bytes>> requests;
  };
  const Row rows[] = {
      {"go to point with heading",
       [&] { return commander->sendCommand(Cmd::GO_TO_POINT, 100, -200, 90); },
       true,
       {{"gotoPose", body(BodyWriter().i32(100).i32(-200).i32(90))}}},
      {"go to point",
       [&] { return commander->sendCommand(Cmd::GO_TO_POINT, 5, 6); },
       true,
       {{"gotoPose", body(BodyWriter().i32(5).i32(6))}}},
      {"drive: translation first",
       [&] { return commander->sendCommand(Cmd::DRIVE, 5, 300); },
       true,
       {{"driveJoystick", body(BodyWriter().i16(300).i16(5))}}},
      {"acknowledge every fault",
       [&] { return commander->sendCommand(Cmd::ACKNOWLEDGE_FAULT, QString()); },
       true,
       {{"acknowledgeFault", body(BodyWriter().u8(1).str(""))}}},
      {"acknowledge the empty fault",
       [&] { return commander->sendCommand(Cmd::ACKNOWLEDGE_FAULT, QString("")); },
       true,
       {{"acknowledgeFault", body(BodyWriter().u8(0).str(""))}}},
      {"output on",
       [&] { return commander->sendCommand(Cmd::SET_DIGITAL_OUTPUT, QString("out1"), 1); },
       true,
       {{"digitalOutputOn", body(BodyWriter().str("out1"))}}},
      {"output off",
       [&] { return commander->sendCommand(Cmd::SET_DIGITAL_OUTPUT, QString("out1"), 0); },
       true,
       {{"digitalOutputOff", body(BodyWriter().str("out1"))}}},
      {"queue multi with lists of 2, 2 and 3",
       [&]
       {
         return commander->sendCommand(Cmd::QUEUE_MULTI, QString("job"), true,
                                       QStringList({"G1", "G2"}), QList<int>({1, 2}),
                                       QList<int>({5, 7, 9}));
       },
       false,
       {}},
      {"queue multi",
       [&]
       {
         return commander->sendCommand(Cmd::QUEUE_MULTI, QString("job"), true,
                                       QStringList({"G1", "G2"}), QList<int>({1, 2}),
                                       QList<int>({5, 7}));
       },
       true,
       {{"queueMultiGoalTwoArgPer",
         body(
             BodyWriter().i32(2).u8(1).str("job").str("G1").u8(1).i32(5).str("G2").u8(2).i32(7))}}},
      {"queue modify with the wrong field",
       [&] { return commander->sendCommand(Cmd::QUEUE_MODIFY, QString("job"), 5, 9); },
       false,
       {}},
      {"restart delay beyond 16 bits",
       [&] { return commander->sendCommand(Cmd::STARTUP_POSTPONE_RESTART, 70000); },
       true,
       {{"startupSetRestartDelay", body(BodyWriter().u16(65535))}}},
      {"negative restart delay",
       [&] { return commander->sendCommand(Cmd::STARTUP_POSTPONE_RESTART, -3); },
       true,
       {{"startupSetRestartDelay", body(BodyWriter().u16(0))}}},
      {"restart now",
       [&] { return commander->sendCommand(Cmd::STARTUP_RESTART_NOW); },
       true,
       {{"startupSetRestartDelay", body(BodyWriter().u16(0))}}},
      {"safe drive and its follow-up",
       [&] { return commander->sendCommand(Cmd::SET_SAFE_DRIVE, 7); },
       true,
       {{"setSafeDrive", body(BodyWriter().u8(1))}}},
      {"patrol a route",
       [&] { return commander->sendCommand(Cmd::PATROL_ROUTE, QString("R1")); },
       true,
       {{"switchToRoute", body(BodyWriter().str("R1"))}, {"patrol", Bytes()}}},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.isSent, row.send());
    const std::vector<fwtest::SimulatedRobot::Command> got = requestsUntilStop(commander);
    ASSERT_EQ(row.requests.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
      EXPECT_EQ(row.requests[i].first, got[i].name);
      EXPECT_EQ(row.requests[i].second, got[i].body);
    }
  }
  // A delivery call carries the connection's command key after its texts.
  EXPECT_TRUE(commander->sendCommand(Cmd::CALL_TO_DELIVER, QString("A"), QString("B")));
  EXPECT_EQ(Cmd::CALL_TO_DELIVER, commander->lastCommand());
  const std::vector<fwtest::SimulatedRobot::Command> call = requestsUntilStop(commander);
  ASSERT_LE(1u, call.size());
  EXPECT_EQ("simpleCall", call[0].name);
  ASSERT_EQ(4u + 16u, call[0].body.size());
  EXPECT_EQ(Bytes({'A', 0, 'B', 0}), Bytes(call[0].body.begin(), call[0].body.begin() + 4));
}

TEST_F(RobotCommanderTest, RepeatedRatioDrivesGoQuietly)
{
  KxQClientRobotCommander *commander = connect({"update", "stop", "ratioDrive"});
  ASSERT_NE(nullptr, commander);
  commander->setTraceCommands(true);
  log.clear();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(commander->sendCommand(Cmd::RATIO_DRIVE, 10.0, 0.0, 0.0, 0.0));
  EXPECT_TRUE(commander->sendCommand(Cmd::RATIO_DRIVE, 10.0, 0.0, 0.0, 1e-9));
  EXPECT_TRUE(commander->sendCommand(Cmd::RATIO_DRIVE, 10.0, 0.0, 0.0, 1e-7));
  EXPECT_EQ(5u, requestsUntilStop(commander).size());
  // Two new value sets, one repeat traced, the repeats not logged as sent.
  EXPECT_EQ(3u, log.count("ratioDrive(10.000000, 0.000000, 0.000000, 0.000000"));
  EXPECT_EQ(1u, log.count("0.000000) is repeating..."));
  EXPECT_EQ(2u, log.count("Requesting data once for \"ratioDrive\""));
}

TEST_F(RobotCommanderTest, AvailabilityNeedsBothRequestsOfACommand)
{
  KxQClientRobotCommander *commander =
      connect({"update", "setSafeDrive", "switchToRoute", "patrol", "stop"});
  ASSERT_NE(nullptr, commander);
  EXPECT_FALSE(commander->isCommandAvailable(Cmd::SET_SAFE_DRIVE));
  EXPECT_FALSE(commander->isCommandEnabled(Cmd::SET_SAFE_DRIVE));
  EXPECT_TRUE(commander->isCommandAvailable(Cmd::PATROL_ROUTE));
  EXPECT_FALSE(commander->isCommandAvailable(Cmd::GO_TO_ROUTE_GOAL));
  EXPECT_TRUE(commander->isCommandAvailable(Cmd::STOP));
  EXPECT_FALSE(commander->isCommandAvailable(Cmd::STOP_ALL_ROBOTS));
  EXPECT_EQ(Cmd::PATROL_ROUTE, commander->findCommandId("switchToRoute"));
  EXPECT_EQ(Cmd::CALL_TO_DELIVER, commander->findCommandId("simpleCallState"));
  EXPECT_EQ(-1, commander->findCommandId("noSuchRequest"));

  // Binding the connection again rebuilds the tables and reports them.
  KxClientBase *client = commander->clientBase();
  QSignalSpy enabled(commander, SIGNAL(commandEnabledChanged(int, int, bool)));
  commander->setClientBase(client);
  flushEvents();
  EXPECT_EQ(0, enabled.count());
  commander->setClientBase(nullptr);
  EXPECT_FALSE(commander->isCommandAvailable(Cmd::STOP));
  EXPECT_FALSE(commander->sendCommand(Cmd::STOP));
  commander->setClientBase(client);
  flushEvents();
  QList<int> ids;
  for (const QList<QVariant> &signal : enabled)
    ids.append(signal.at(1).toInt());
  EXPECT_EQ(QList<int>({Cmd::STOP, Cmd::PATROL_ROUTE}), ids);
}

TEST_F(RobotCommanderTest, ModeLocksEnableOnlyTheActiveModesCommands)
{
  KxQClientRobotCommander *commander =
      connect({"update", "stop", "home", "dock", "switchToRoute", "patrol", "gotoRouteGoal",
               "getModeDataList", "getModeInfo"},
              [](RobotState &s) {
                s.modeList = {{"A", "stop"}, {"B", "home"}, {"B", "switchToRoute"}};
              });
  ASSERT_NE(nullptr, commander);
  KxQEnv::getIt()->setCurrentRobotId(1, true);
  flushEvents();
  struct Row
  {
    const char *mode;
    uint8_t locked;
    uint8_t willUnlock;
    bool stop, home, dock, patrol, routeGoal;
  };
  // Each row changes something, so its state is seen when it holds.
  const Row rows[] = {
      {"A", 1, 0, true, false, true, false, true},  {"A", 1, 1, true, true, true, true, true},
      {"a", 1, 0, false, false, true, false, true}, {"", 1, 0, true, true, true, true, true},
      {"B", 1, 0, false, true, true, true, true},   {"B", 0, 0, true, true, true, true, true},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.locked) + " " +
                 std::to_string(row.willUnlock));
    link->robot.change(
        [&](RobotState &s)
        {
          s.activeMode = row.mode;
          s.modeLocked = row.locked;
          s.modeWillUnlock = row.willUnlock;
        });
    EXPECT_TRUE(waitFor(
        [&]
        {
          return commander->isCommandEnabled(Cmd::STOP) == row.stop &&
                 commander->isCommandEnabled(Cmd::HOME) == row.home &&
                 commander->isCommandEnabled(Cmd::DOCK) == row.dock &&
                 commander->isCommandEnabled(Cmd::PATROL_ROUTE) == row.patrol &&
                 commander->isCommandEnabled(Cmd::GO_TO_ROUTE_GOAL) == row.routeGoal;
        }));
  }
  // Another robot current: the mode info stops coming; back again: it comes.
  KxQEnv::getIt()->setCurrentRobotId(KxQ::NULL_ROBOT_ID, true);
  flushEvents();
  EXPECT_TRUE(waitFor([&] { return link->server.subscribers("getModeInfo").empty(); }));
  KxQEnv::getIt()->setCurrentRobotId(1, true);
  EXPECT_TRUE(waitFor([&] { return !link->server.subscribers("getModeInfo").empty(); }));
}

TEST_F(RobotCommanderTest, ModeInfosWhileTheGuiThreadIsBusyKeepTheNewest)
{
  KxQClientRobotCommander *commander =
      connect({"update", "stop", "home", "getModeDataList", "getModeInfo",
               "requestOnceReturnIsAlwaysTcp", "startupSetRestartDelay"},
              [](RobotState &s)
              {
                s.modeList = {{"A", "stop"}, {"C", "home"}};
                s.activeMode = "A";
                s.modeLocked = 1;
                s.modeWillUnlock = 0;
              });
  ASSERT_NE(nullptr, commander);
  ASSERT_TRUE(waitFor([&] { return !commander->isCommandEnabled(Cmd::HOME); }));
  flushEvents();
  std::vector<std::pair<int, bool>> changes;
  QObject::connect(commander, &KxQRobotCommander::commandEnabledChanged,
                   [&](int, int id, bool isEnabled) {
                     changes.push_back({id, isEnabled});
                   });

  // Seven infos reach the network thread while this thread handles no
  // event: five are queued, the newest of the last two is kept. A reply
  // behind them shows that the thread has handled them.
  for (const char *mode : {"B", "A", "B", "A", "B", "A", "C"})
    ASSERT_TRUE(link->server.push(link->connection(), "getModeInfo",
                                  BodyWriter().str(mode).u8(1).u8(0).data()));
  ASSERT_TRUE(
      link->server.push(link->connection(), "startupSetRestartDelay", BodyWriter().u8(1).data()));
  ASSERT_TRUE(
      fwtest::waitFor([&] { return log.contains("handleStartupSetRestartDelay() success"); }));
  ASSERT_TRUE(waitFor([&] { return commander->isCommandEnabled(Cmd::HOME); }));
  flushEvents();
  const std::vector<std::pair<int, bool>> expected = {{Cmd::STOP, false}, {Cmd::STOP, true},
                                                      {Cmd::STOP, false}, {Cmd::STOP, true},
                                                      {Cmd::STOP, false}, {Cmd::HOME, true}};
  EXPECT_EQ(expected, changes);
  EXPECT_EQ(1u, log.count("backup detected, skipping packets"));
  EXPECT_EQ(1u, log.count("reposting most recent mode info packet"));
}

TEST_F(RobotCommanderTest, RepliesReachTheGuiThread)
{
  KxQClientRobotCommander *commander =
      connect({"update", "stop", "setMOTD", "getSafeDrive", "simpleCallState", "simpleCallChange"},
              [](RobotState &s)
              {
                s.motdResult = 1;
                s.deliveryRequestStatus = 3;
              });
  ASSERT_NE(nullptr, commander);
  QSignalSpy complete(commander, SIGNAL(commandComplete(int, bool)));
  QSignalSpy sent(commander, SIGNAL(robotCommandSent(int)));
  EXPECT_TRUE(commander->sendCommand(Cmd::SET_MESSAGE_OF_THE_DAY, QString("Hello")));
  ASSERT_TRUE(waitFor([&] { return complete.count() == 1; }));
  EXPECT_EQ(Cmd::SET_MESSAGE_OF_THE_DAY, complete.at(0).at(0).toInt());
  EXPECT_FALSE(complete.at(0).at(1).toBool());
  link->robot.change([](RobotState &s) { s.motdResult = 0; });
  EXPECT_TRUE(commander->sendCommand(Cmd::SET_MESSAGE_OF_THE_DAY, QString("Bye")));
  ASSERT_TRUE(waitFor([&] { return complete.count() == 2; }));
  EXPECT_TRUE(complete.at(1).at(1).toBool());
  EXPECT_EQ(0, sent.count());

  // A delivery change's reply goes to the status data as (command, status).
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_NE(nullptr, status);
  QSignalSpy delivery(status, SIGNAL(deliveryRequestStatus(int, int)));
  EXPECT_TRUE(commander->sendCommand(Cmd::CHANGE_DELIVERY, QString("A"), QString("B")));
  ASSERT_TRUE(waitFor([&] { return delivery.count() == 1; }));
  EXPECT_EQ(QList<QVariant>({Cmd::CHANGE_DELIVERY, 3}), delivery.at(0));
}

TEST_F(RobotCommanderTest, CameraCommandsFollowTheCamerasRequests)
{
  ASSERT_NE(nullptr, connect({"update", "stop", "setCameraAbsInt", "setCameraMode"}));
  KxClientBase *client = link->toolkit->clientBase();
  CameraCommander *camera = new CameraCommander(1, "R", client);
  camera->setClientBase(client);
  QSignalSpy sent(camera, SIGNAL(cameraCommandSent(int, QString)));
  EXPECT_TRUE(camera->isCameraCommandAvailable(Cmd::SET_CAMERA_ABSOLUTE, "Camera"));
  EXPECT_FALSE(camera->isCameraCommandAvailable(Cmd::SET_CAMERA_PERCENT, "Camera"));
  // Without hundredths: one byte per axis, truncated.
  EXPECT_TRUE(camera->sendCameraCommand(Cmd::SET_CAMERA_ABSOLUTE, "Camera", 1.9, -2.5, 3.0));
  // Looking at a point without the point sends nothing and fails.
  EXPECT_FALSE(camera->sendCameraCommand(Cmd::SET_CAMERA_MODE, "Camera", "LookAtPoint",
                                         new QVariant(5), nullptr));
  EXPECT_TRUE(camera->sendCameraCommand(Cmd::SET_CAMERA_MODE, "Camera", "LookAtPoint",
                                        new QVariant(5), new QVariant(-7)));
  EXPECT_FALSE(camera->sendCameraCommand(Cmd::SET_CAMERA_PERCENT, "Camera"));
  const std::vector<fwtest::SimulatedRobot::Command> got = requestsUntilStop(camera);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(Bytes({1, 0xfe, 3}), got[0].body);
  EXPECT_EQ(body(BodyWriter().str("LookAtPoint").i32(5).i32(-7)), got[1].body);
  flushEvents();
  EXPECT_EQ(2, sent.count());
  camera->destroyLater();
  // The plain commander has no cameras.
  EXPECT_FALSE(link->toolkit->getRobotCommander()->isCameraCommandAvailable(
      Cmd::SET_CAMERA_ABSOLUTE, "Camera"));
}

TEST_F(RobotCommanderTest, SubRobotPassesTheCentralServersCommandsOn)
{
  // The connections of earlier tests wind down on their own first.
  ASSERT_TRUE(waitFor([] { return KxQClientBaseManager::getIt()->clientBaseCount() == 0; }));
  const int served = KxQClientBaseManager::getIt()->clientBaseCount();
  centralLink.reset(new ToolkitLink(
      {"update", "clientList", "stop", "queuePickup", "pauseScheduler", "ratioDrive"}, 1, "C"));
  KxQClientRobotToolkit *central = centralLink->connect();
  ASSERT_NE(nullptr, central);
  EXPECT_TRUE(central->isCentralServer());
  // The central server's connection runs on a thread of its own.
  EXPECT_EQ(served, KxQClientBaseManager::getIt()->clientBaseCount());
  link.reset(new ToolkitLink({"update", "stop", "gotoGoal"}, 2, "S"));
  KxQClientRobotToolkit *robot = link->connect();
  ASSERT_NE(nullptr, robot);

  KxQRobotCommander *parent = central->getRobotCommander();
  auto *sub = new KxQClientSubRobotCommander(2, "S", robot->clientBase(), parent);
  sub->setClientBase(robot->clientBase());
  EXPECT_FALSE(sub->isCommandAvailable(Cmd::QUEUE_PICKUP));
  EXPECT_TRUE(sub->isCommandEnabled(Cmd::QUEUE_PICKUP));
  EXPECT_TRUE(sub->isCommandAvailable(Cmd::PAUSE_SCHEDULER));
  EXPECT_TRUE(sub->isCommandAvailable(Cmd::GO_TO_GOAL));

  QSignalSpy parentSent(parent, SIGNAL(robotCommandSent(int)));
  QSignalSpy ownSent(sub, SIGNAL(robotCommandSent(int)));
  EXPECT_TRUE(sub->sendCommand(Cmd::QUEUE_PICKUP, QString("G1"), QString("job"), 1, 5));
  // A ratio drive goes on the robot's own connection, which lacks it.
  sub->sendCommand(Cmd::RATIO_DRIVE, 1.0, 2.0, 3.0, 4.0);
  EXPECT_TRUE(sub->sendCommand(Cmd::GO_TO_GOAL, QString("G2")));
  parent->sendCommand(Cmd::STOP);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return !centralLink->robot.commandBodies("stop").empty() &&
               !link->robot.commandBodies("gotoGoal").empty();
      }));
  const std::vector<fwtest::SimulatedRobot::Command> atCentral = centralLink->robot.commands();
  ASSERT_EQ(2u, atCentral.size());
  EXPECT_EQ("queuePickup", atCentral[0].name);
  EXPECT_EQ(body(BodyWriter().str("G1").u8(1).i32(5).str("job")), atCentral[0].body);
  EXPECT_TRUE(link->robot.commandBodies("queuePickup").empty());
  EXPECT_TRUE(link->robot.commandBodies("ratioDrive").empty());
  EXPECT_TRUE(centralLink->robot.commandBodies("ratioDrive").empty());
  flushEvents();
  ASSERT_EQ(2, parentSent.count());
  EXPECT_EQ(Cmd::QUEUE_PICKUP, parentSent.at(0).at(0).toInt());
  ASSERT_EQ(2, ownSent.count());
  EXPECT_EQ(Cmd::RATIO_DRIVE, ownSent.at(0).at(0).toInt());
  EXPECT_EQ(Cmd::GO_TO_GOAL, ownSent.at(1).at(0).toInt());
  sub->destroyLater();
}
