// The robot command actions against simulated robots on the fixture's
// server: what each action sends, when it is enabled, the continue action
// by the pushed wait and pause states, docking, stop all and come here.

#include "fwtesting/FileAudioDevice.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQAudioData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/TestUtil.h"

#include <QPointer>
#include <QScopeGuard>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::State ActionsRobotState;

namespace
{
const std::vector<std::string> ACTIONS_ROBOT_NAMES = {
    "update",          "stop",     "home",          "dock",           "undock",
    "follow",          "wander",   "tourGoals",     "stay",           "go",
    "netSay",          "gotoGoal", "waitTaskState", "pauseTaskState", "waitTaskCancel",
    "pauseTaskCancel", "dockInfo"};

class RobotActionsTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("RobotActionsTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    actions.reset();
    second.reset();
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  static int ourRun;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<ToolkitLink> second;
  std::unique_ptr<KxQActionsRobot> actions;
};

int RobotActionsTest::ourRun = 0;

fwtest::Bytes zeroTerminated(const std::string &text)
{
  fwtest::Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}
} // namespace

TEST_F(RobotActionsTest, EachActionSendsItsRequestAndFollowsTheRobotsList)
{
  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  actions.reset(new KxQActionsRobot(0, nullptr, nullptr));
  struct Case
  {
    std::function<KxQAction *()> action;
    std::string request;
    fwtest::Bytes body;
  };
  KxQActionsRobot *set = actions.get();
  const std::vector<Case> cases = {
      {[set] { return set->homeAction(); }, "home", {}},
      {[set] { return set->plainDockAction(); }, "dock", {}},
      {[set] { return set->undockAction(); }, "undock", {}},
      {[set] { return set->followAction(); }, "follow", {}},
      {[set] { return set->wanderAction(); }, "wander", {}},
      {[set] { return set->tourGoalsAction(); }, "tourGoals", {}},
      {[set] { return set->stayAction(); }, "stay", {}},
      {[set] { return set->goAction(); }, "go", {}},
      {[set] { return set->identifyAction(); }, "netSay", zeroTerminated("I am R")},
  };
  for (const Case &c : cases)
    c.action();
  actions->setRobotId(1);
  for (const Case &c : cases)
  {
    KxQAction *action = c.action();
    ASSERT_TRUE(action->isEnabled()) << c.request;
    action->trigger();
    const std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
    ASSERT_EQ(1u, sent.size()) << c.request;
    EXPECT_EQ(c.request, sent[0].name);
    EXPECT_EQ(c.body, sent[0].body) << c.request;
  }
  // Stop: the record holds it at once.
  ASSERT_TRUE(actions->stopAction()->isEnabled());
  actions->stopAction()->trigger();
  EXPECT_TRUE(waitFor([&] { return link->robot.commandBodies("stop").size() == 1; }));
  link->robot.clearCommands();
  EXPECT_EQ(actions->stopAction(true), actions->stopAction(true));
  EXPECT_NE(actions->stopAction(true), actions->stopAction(false));

  // A second robot that lists neither "home" nor "follow".
  second.reset(new ToolkitLink({"update", "stop", "go"}, 2, "S"));
  ASSERT_NE(nullptr, second->connect());
  actions->setRobotId(2);
  EXPECT_FALSE(actions->homeAction()->isEnabled());
  EXPECT_FALSE(actions->followAction()->isEnabled());
  EXPECT_TRUE(actions->goAction()->isEnabled());
  EXPECT_FALSE(actions->isDriveAvailable());
  EXPECT_FALSE(actions->driveAction()->isEnabled());
  actions->setRobotId(0);
  EXPECT_FALSE(actions->goAction()->isEnabled());
  actions->setRobotId(1);
  EXPECT_TRUE(actions->homeAction()->isEnabled());
}

TEST_F(RobotActionsTest, ContinueCancelsThePauseOrTheWaitAsPushed)
{
  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor([&] { return status->isStatusAvailable(KxQRobotStatusData::WAIT_STATE); }));
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *cont = actions->cancelWaitAction();
  actions->setRobotId(1);
  EXPECT_FALSE(cont->isEnabled());

  link->robot.change([](ActionsRobotState &s) { s.waitState = 30; });
  ASSERT_TRUE(waitFor([&] { return cont->isEnabled(); }));
  cont->trigger();
  std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("waitTaskCancel", sent[0].name);

  link->robot.change(
      [](ActionsRobotState &s)
      {
        s.waitState = -5;
        s.pauseState = -1;
      });
  ASSERT_TRUE(waitFor(
      [&]
      {
        return actions->pauseBox() != nullptr &&
               status->currentWaitState(KxQRobotStatusData::WAIT) ==
                   KxQRobotStatusData::NOT_WAITING;
      }));
  cont->trigger();
  sent = link->commandsUntilStop();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("pauseTaskCancel", sent[0].name);

  // The box keeps its answer in the set: it does not outlive it.
  QPointer<QWidget> box = actions->pauseBox();
  ASSERT_FALSE(box.isNull());
  actions.reset();
  EXPECT_TRUE(box.isNull());
}

TEST_F(RobotActionsTest, APauseForeverBlinksSeventeenTimesEndingOnThePauseIcon)
{
  fwtest::TempDir icons;
  const QString robotDir = QString::fromStdString(icons.path().string()) + "/robot";
  QDir().mkpath(robotDir);
  QImage wait(8, 8, QImage::Format_RGB32);
  wait.fill(Qt::green);
  wait.save(robotDir + "/cancel_wait.png");
  QImage pause(8, 8, QImage::Format_RGB32);
  pause.fill(Qt::red);
  pause.save(robotDir + "/cancel_pause.png");
  kxqtest::settingsStore()->setValue("/Paths/icons",
                                     QString::fromStdString(icons.path().string()) + "/");

  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor([&] { return status->isStatusAvailable(KxQRobotStatusData::PAUSE_STATE); }));
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *cont = actions->cancelWaitAction();
  actions->setRobotId(1);
  int changes = 0;
  QObject::connect(cont, &QAction::changed, [&] { ++changes; });
  link->robot.change([](ActionsRobotState &s) { s.pauseState = -1; });
  ASSERT_TRUE(waitFor([&] { return actions->pauseBox() != nullptr; }));
  EXPECT_TRUE(actions->pauseBox()->isVisible());
  QTimer *timer = actions->findChild<QTimer *>("RobotActionsTimer");
  ASSERT_NE(nullptr, timer);
  EXPECT_EQ(500, timer->interval());
  changes = 0;
  int ticks = 0;
  while (timer->isActive() && ticks < 100)
  {
    QMetaObject::invokeMethod(actions.get(), "handleTimeout");
    ++ticks;
  }
  EXPECT_EQ(17, ticks);
  EXPECT_EQ(17, changes);
  EXPECT_EQ(QColor(Qt::red).rgb(), cont->icon().pixmap(8, 8).toImage().pixel(2, 2));

  // The pause ends: the wait icon is back and the box goes.
  link->robot.change([](ActionsRobotState &s) { s.pauseState = -5; });
  ASSERT_TRUE(waitFor([&] { return !actions->pauseBox()->isVisible(); }));
  EXPECT_EQ(QColor(Qt::green).rgb(), cont->icon().pixmap(8, 8).toImage().pixel(2, 2));
}

TEST_F(RobotActionsTest, DockingStateTwoForcedDisablesDockAndUndock)
{
  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *dock = actions->dockAction();
  KxQAction *undock = actions->undockAction();
  actions->setRobotId(1);
  ASSERT_TRUE(waitFor([&] { return dock->isEnabled(); }));
  link->robot.change(
      [](ActionsRobotState &s)
      {
        s.dockState = 2;
        s.lowBatteryDock = 1;
      });
  ASSERT_TRUE(waitFor([&] { return !dock->isEnabled() && !undock->isEnabled(); }));
  EXPECT_TRUE(dock->isChecked());
  // Following the robot's state sent nothing.
  EXPECT_TRUE(link->commandsUntilStop().empty());
}

TEST_F(RobotActionsTest, StopAllAsksAndStopsEveryRobot)
{
  link.reset(new ToolkitLink({"update", "stop"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  second.reset(new ToolkitLink({"update", "stop"}, 2, "S"));
  ASSERT_NE(nullptr, second->connect());
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *stopAll = actions->stopAllAction();
  actions->setRobotId(1);
  ASSERT_TRUE(stopAll->isEnabled());

  kxqtest::whenModal<KxQOptionalMessageBox>([](KxQOptionalMessageBox *box)
                                            { box->button(1)->click(); });
  stopAll->trigger();
  EXPECT_TRUE(link->commandsUntilStop().empty());
  EXPECT_TRUE(second->commandsUntilStop().empty());

  kxqtest::whenModal<KxQOptionalMessageBox>([](KxQOptionalMessageBox *box)
                                            { box->button(0)->click(); });
  stopAll->trigger();
  EXPECT_TRUE(waitFor(
      [&]
      {
        return link->robot.commandBodies("stop").size() == 1 &&
               second->robot.commandBodies("stop").size() == 1;
      }));
}

TEST_F(RobotActionsTest, ComeHereWithoutANearestGoalWarnsAndSendsNothing)
{
  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *comeHere = actions->comeHereAction();
  actions->setRobotId(1);
  EXPECT_FALSE(comeHere->isEnabled());
  KxQEnv::getIt()->locationUserPrefs()->setNearestGoalName("Dock1");
  flushEvents();
  EXPECT_TRUE(comeHere->isEnabled());
  KxQEnv::getIt()->locationUserPrefs()->setNearestGoalName(QString());
  flushEvents();
  kxqtest::BoxAnswerer answerer("OK");
  actions->handleComeHere();
  ASSERT_EQ(1, answerer.texts.size());
  EXPECT_TRUE(answerer.texts[0].contains("requires a defined nearest goal name"));
  EXPECT_TRUE(link->commandsUntilStop().empty());
}

TEST_F(RobotActionsTest, ComeHereSendsTheNearestGoalOfTheRobotsMap)
{
  fwtest::TempDir dir;
  link.reset(new ToolkitLink(ACTIONS_ROBOT_NAMES, 1, "R"));
  fwtest::MapDownloadService maps(link->server, {"getMapBinary"});
  // The server's thread calls the service until the link is gone.
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  fwtest::MapRecipe recipe;
  recipe.category = "2D-Map-Ex2";
  recipe.points = 50;
  recipe.lines = 10;
  recipe.objects = 4;
  recipe.clientForm = true;
  std::string text = fwtest::generateMap(recipe);
  const size_t at = text.find("Cairn: ");
  ASSERT_NE(std::string::npos, at);
  text.insert(at, "Cairn: Goal 100 200 0.000000 \"\" ICON \"Dock1\"\n");
  ASSERT_TRUE(maps.setMap("site.map", dir.write("site.map", text)));
  ASSERT_NE(nullptr, link->connect());
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQMapData *map = link->toolkit->getMapData();
        return map != nullptr && map->findGoal("Dock1") != nullptr;
      }));
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  actions->setRobotId(1);
  KxQEnv::getIt()->locationUserPrefs()->setNearestGoalName("Dock1");
  flushEvents();
  ASSERT_TRUE(actions->comeHereAction()->isEnabled());
  link->robot.clearCommands();
  actions->comeHereAction()->trigger();
  const std::vector<fwtest::SimulatedRobot::Command> sent = link->commandsUntilStop();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("gotoGoal", sent[0].name);
  EXPECT_EQ(zeroTerminated("Dock1"), sent[0].body);
}

TEST_F(RobotActionsTest, ListenFindsLocalAudio)
{
  // Without a sound device the action stays off.
  link.reset(new ToolkitLink({"update", "serveAudioNB"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  actions.reset(new KxQActionsRobot(1, nullptr, nullptr));
  KxQAction *listen = actions->listenAction();
  actions->setRobotId(1);
  EXPECT_FALSE(listen->isEnabled());

  // A robot met while a device exists can be heard.
  fwtest::TempDir dir;
  fwtest::FileAudioDevice files(dir.dir(), true);
  second.reset(new ToolkitLink({"update", "serveAudioNB"}, 2, "S"));
  ASSERT_NE(nullptr, second->connect());
  actions->setRobotId(2);
  EXPECT_TRUE(listen->isEnabled());
  listen->setChecked(true);
  EXPECT_TRUE(second->toolkit->getAudioData()->isListening());
  listen->setChecked(false);
  EXPECT_FALSE(second->toolkit->getAudioData()->isListening());
}
