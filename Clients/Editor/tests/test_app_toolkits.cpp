// The application's toolkits and commander against the robot-server
// fixture: the commander's signals with the requests that went out, the
// merged task lists of a central server, the initialised flag across a
// lost connection, and a robot whose central server's toolkit is gone.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWEClientRobotCommander.h"
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEClientSubRobotToolkit.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/WireCodec.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::BodyWriter;
using fwtest::SimulatedFleet;
using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQRobotCommands Cmd;
using fwtest::Bytes;

namespace
{
using AppLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;

/// A commander whose active map window keeps the goals of a list
/// local-only.
class LocalGoalCommander : public FWEClientRobotCommander
{
public:
  using FWEClientRobotCommander::FWEClientRobotCommander;
  KxQMapData *map = nullptr;
  QStringList localOnly;

protected:
  KxQMapData *localOnlyGoalMap(const QString &goalName) override
  {
    return localOnly.contains(goalName) ? map : nullptr;
  }
};

KxQGoalData *goalAt(const QString &tag, double x, double y, bool hasHeading)
{
  auto *goal = new KxQGoalData(KxQPoseData::HEADING_OPTIONAL);
  goal->setType(QStringLiteral("Goal"));
  goal->setTag(tag);
  goal->moveBy(x, y);
  goal->setHasHeading(hasHeading);
  if (hasHeading)
    goal->setHeading(45.9);
  return goal;
}

/// A task with a description and a number of parameters.
KxQTaskData *task(const QString &name, const QString &description, int params)
{
  auto *made = new KxQTaskData(name, description, QStringLiteral("Cls"), nullptr);
  for (int i = 0; i < params; ++i)
  {
    KxConfigArg arg(QString("p%1").arg(i).toUtf8().constData(), i, "");
    made->addParam(&arg);
  }
  return made;
}

class AppToolkitTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    link.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }
  std::unique_ptr<AppLink> link;
};
} // namespace

TEST_F(AppToolkitTest, CommanderReportsMovesTurnsAndGoalsWithTheRequestsSent)
{
  link.reset(
      new AppLink({"update", "stop", "driveJoystick", "ratioDrive", "gotoGoal", "gotoPose"}));
  FWEClientRobotToolkit *toolkit = link->connect();
  ASSERT_NE(nullptr, toolkit);
  auto *commander = qobject_cast<FWEClientRobotCommander *>(toolkit->getRobotCommander());
  ASSERT_NE(nullptr, commander);

  struct Case
  {
    const char *what;
    std::function<bool()> send;
    int moves;
    int turns;
    const char *request;
  };
  const Case cases[] = {
      {"drive forward", [&] { return commander->sendCommand(Cmd::DRIVE, 0, 300); }, 1, 0,
       "driveJoystick"},
      {"drive turning", [&] { return commander->sendCommand(Cmd::DRIVE, 20, 0); }, 0, 1,
       "driveJoystick"},
      {"drive still", [&] { return commander->sendCommand(Cmd::DRIVE, 0, 0); }, 0, 0,
       "driveJoystick"},
      {"ratio turning",
       [&] { return commander->sendCommand(Cmd::RATIO_DRIVE, 0.0, 50.0, 0.0, 0.0); }, 0, 1,
       "ratioDrive"},
      {"ratio NaN moves",
       [&] { return commander->sendCommand(Cmd::RATIO_DRIVE, std::nan(""), 0.0, 0.0, 0.0); }, 1, 0,
       "ratioDrive"},
      {"go to point", [&] { return commander->sendCommand(Cmd::GO_TO_POINT, 5, 6); }, 0, 0,
       "gotoPose"},
  };
  for (const Case &c : cases)
  {
    QSignalSpy moves(commander, SIGNAL(moveSent()));
    QSignalSpy turns(commander, SIGNAL(turnSent()));
    QSignalSpy goals(commander, SIGNAL(goToGoalSent(QString)));
    EXPECT_TRUE(c.send()) << c.what;
    const std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
    ASSERT_EQ(1u, sent.size()) << c.what;
    EXPECT_EQ(c.request, sent[0].name) << c.what;
    EXPECT_EQ(c.moves, moves.count()) << c.what;
    EXPECT_EQ(c.turns, turns.count()) << c.what;
    EXPECT_EQ(0, goals.count()) << c.what;
  }

  // Without a map window keeping it local-only, a goal goes out as a goal.
  QSignalSpy goals(commander, SIGNAL(goToGoalSent(QString)));
  QSignalSpy localGoals(commander, SIGNAL(goToLocalOnlyGoalSent(QString)));
  EXPECT_TRUE(commander->sendCommand(Cmd::GO_TO_GOAL, QString("G1")));
  const std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("gotoGoal", sent[0].name);
  ASSERT_EQ(1, goals.count());
  EXPECT_EQ("G1", goals[0][0].toString());
  EXPECT_EQ(0, localGoals.count());
}

TEST_F(AppToolkitTest, LocalOnlyGoalGoesOutAsItsPose)
{
  link.reset(new AppLink({"update", "stop", "gotoGoal", "gotoPose"}));
  ASSERT_NE(nullptr, link->connect());
  KxQMapData map(QStringLiteral("m"), nullptr);
  map.prototypeMgr()->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(0));
  ASSERT_TRUE(map.addObject(QStringLiteral("Goal"), goalAt("Plain", 1234.9, -56.7, false), false,
                            KxQMapData::ACTIVE_OBJECTS));
  ASSERT_TRUE(map.addObject(QStringLiteral("Goal"), goalAt("Headed", -10.5, 20.2, true), false,
                            KxQMapData::ACTIVE_OBJECTS));
  auto *commander = new LocalGoalCommander(1, "R", link->toolkit->clientBase(), nullptr);
  commander->map = &map;
  commander->localOnly = QStringList({"Plain", "Headed", "Unknown"});
  QSignalSpy goals(commander, SIGNAL(goToGoalSent(QString)));
  QSignalSpy localGoals(commander, SIGNAL(goToLocalOnlyGoalSent(QString)));

  struct Case
  {
    const char *goal;
    bool result;
    Bytes body;
  };
  const Case cases[] = {
      {"Plain", true, BodyWriter().i32(1234).i32(-56).data()},
      {"Headed", true, BodyWriter().i32(-10).i32(20).i32(45).data()},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.result, commander->sendCommand(Cmd::GO_TO_GOAL, QString(c.goal))) << c.goal;
    const std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
    ASSERT_EQ(1u, sent.size()) << c.goal;
    EXPECT_EQ("gotoPose", sent[0].name) << c.goal;
    EXPECT_EQ(c.body, sent[0].body) << c.goal;
  }
  EXPECT_EQ(2, localGoals.count());
  EXPECT_EQ(0, goals.count());

  // A local-only goal the map does not know: nothing goes out.
  kxqtest::MessageCapture capture(true);
  EXPECT_FALSE(commander->sendCommand(Cmd::GO_TO_GOAL, QString("Unknown")));
  EXPECT_EQ(1, capture.count("goalData != NULL"));
  EXPECT_TRUE(link->commandsUntilStop().empty());
  EXPECT_EQ(2, localGoals.count());
  commander->destroyLater();
  flushEvents();
}

TEST_F(AppToolkitTest, LostConnectionLeavesTheToolkitInitialised)
{
  link.reset(new AppLink({"update", "stop"}));
  FWEClientRobotToolkit *toolkit = link->connect();
  ASSERT_NE(nullptr, toolkit);
  ASSERT_TRUE(toolkit->isInit());
  EXPECT_FALSE(toolkit->isInitResetOnDisconnect());
  link->server.dropConnection(link->connection());
  ASSERT_TRUE(waitFor([&] { return !toolkit->isConnected(); }));
  flushEvents();
  EXPECT_TRUE(toolkit->isInit());
}

TEST_F(AppToolkitTest, ToolkitsAreMadeOncePerRobotId)
{
  const KxQRobotServerInfo info("127.0.0.1", 7272, "R");
  FWEClientRobotToolkit *made = FWEClientRobotToolkit::create(41, KxQUserInfo("u", "p"), info);
  ASSERT_NE(nullptr, made);
  KxQRobotToolkit::setIt(made);
  EXPECT_EQ(made, FWEClientRobotToolkit::create(41, KxQUserInfo(), info));
  // The id holds a toolkit of another class: none.
  EXPECT_EQ(nullptr, FWEClientSubRobotToolkit::create(41, KxQUserInfo(), info, nullptr));
}

namespace
{
/// A central server with two robots, all three with the application's
/// toolkits, connected and initialised.
class CentralTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fleet.reset(new SimulatedFleet({"identGetConnectionID", "pauseScheduler"}));
    for (const char *name : {"R1", "R2"})
    {
      SimulatedFleet::Entry entry = fleet->startRobot(name, {"identSetConnectionID", "stop"});
      fleet->list(entry);
      entries.push_back(entry);
    }
    ASSERT_TRUE(fleet->startCentral());
    KxQEnv *env = KxQEnv::getIt();
    central = new FWEClientRobotToolkit(
        env->nextRobotId(), KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
    KxQRobotToolkit::setIt(central);
    central->requestRestart();
    ASSERT_TRUE(waitFor([&] { return central->isInit(); }));
    ASSERT_TRUE(central->isCentralServer());
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQSubRobotListData *list = central->getSubRobotListData();
          return list != nullptr && list->robotServerInfoCount() == 2;
        }));
    for (const SimulatedFleet::Entry &entry : entries)
    {
      FWEClientSubRobotToolkit *robot = FWEClientSubRobotToolkit::create(
          env->nextRobotId(), KxQUserInfo("operator", "secret"),
          KxQRobotServerInfo("127.0.0.1", entry.port, QString::fromStdString(entry.robotName)),
          central);
      KxQRobotToolkit::setIt(robot);
      robot->requestRestart();
      robots << robot;
    }
    ASSERT_TRUE(waitFor([&] { return robots[0]->isInit() && robots[1]->isInit(); }));
  }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    flushEvents();
    fleet.reset();
  }

  std::unique_ptr<SimulatedFleet> fleet;
  std::vector<SimulatedFleet::Entry> entries;
  QPointer<FWEClientRobotToolkit> central;
  QList<QPointer<FWEClientSubRobotToolkit>> robots;
};

QStringList taskNames(KxQRobotTaskData *model)
{
  QStringList names;
  for (int row = 0; row < model->rowCount(); ++row)
    names << model->taskForIndex(model->index(row, 0))->taskName();
  return names;
}
} // namespace

TEST_F(CentralTest, MergedTaskListsHoldEachSharedTaskOnceWithTheMostParameters)
{
  EXPECT_EQ(nullptr, central->getRobotTaskData());
  EXPECT_EQ(nullptr, central->getTaskListData());

  KxQRobotTaskData *first = robots[0]->getRobotTaskData();
  ASSERT_NE(nullptr, first);
  first->appendTask(task("Shared", "one param", 1));
  first->appendTask(task("OnlyR1", "r1", 0));
  KxQRobotTaskData *merged = central->getRobotTaskData();
  ASSERT_NE(nullptr, merged);
  EXPECT_EQ(QStringList({"Shared", "OnlyR1"}), taskNames(merged));

  KxQRobotTaskData *second = robots[1]->getRobotTaskData();
  second->appendTask(task("Shared", "three params", 3));
  second->appendTask(task("OnlyR2", "r2", 2));
  // Asked again, the same model is refilled.
  EXPECT_EQ(merged, central->getRobotTaskData());
  EXPECT_EQ(QStringList({"Shared", "OnlyR1", "OnlyR2"}), taskNames(merged));
  KxQTaskData *shared = merged->taskForIndex(merged->index(0, 0));
  EXPECT_EQ("three params", shared->description());
  EXPECT_EQ(3u, shared->params()->args().size());
  // The robots' own tasks are untouched.
  EXPECT_EQ("one param", first->taskForIndex(first->index(0, 0))->description());

  // The same with the task lists; a tie keeps the version seen first.
  robots[0]->getTaskListData()->append(task("Shared", "first", 2), false);
  robots[1]->getTaskListData()->append(task("Shared", "second", 2), false);
  robots[1]->getTaskListData()->append(task("More", "more", 0), false);
  KxQTaskListData *list = central->getTaskListData();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(QStringList({"Shared", "More"}), list->taskNames());
  EXPECT_EQ("first", list->findTask("Shared")->description());
  robots[1]->getTaskListData()->findTask("Shared")->addTaskClass("x");
  KxConfigArg extra("extra", 1, "");
  robots[1]->getTaskListData()->findTask("Shared")->addParam(&extra);
  EXPECT_EQ(list, central->getTaskListData());
  EXPECT_EQ("second", list->findTask("Shared")->description());
  EXPECT_EQ(2, list->taskCount());
}

TEST_F(CentralTest, RobotWithoutItsCentralServerBorrowsNothing)
{
  FWEClientSubRobotToolkit *robot = robots[0];
  EXPECT_EQ(central->robotId(), robot->parentRobotId());
  EXPECT_TRUE(robot->isSubRobot());
  EXPECT_EQ(central->getServerConfigData(), robot->getServerConfigData());
  auto *commander = qobject_cast<FWEClientRobotCommander *>(robot->getRobotCommander());
  ASSERT_NE(nullptr, commander);
  // Only the central server offers pausing the scheduler.
  EXPECT_TRUE(commander->isCommandAvailable(Cmd::PAUSE_SCHEDULER));

  KxQEnv::getIt()->clearRobotToolkit(central->robotId());
  delete central.data();
  flushEvents();
  EXPECT_EQ(0, robot->parentRobotId());
  EXPECT_EQ(nullptr, robot->getServerConfigData());
  EXPECT_EQ(nullptr, robot->getMapData());

  // A commander made now has no parent: only the robot's own commands.
  KxQRobotCommander *later = robots[1]->getRobotCommander();
  ASSERT_NE(nullptr, qobject_cast<FWEClientRobotCommander *>(later));
  EXPECT_TRUE(later->isCommandAvailable(Cmd::STOP));
  EXPECT_FALSE(later->isCommandAvailable(Cmd::PAUSE_SCHEDULER));
}
