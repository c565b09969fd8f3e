// The robot restart manager: a robot whose server restarts is reconnected
// once, with the same login, under a new robot id that the main window
// takes over; its restart bookkeeping, start-up texts and retry rule.

#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWEGui/FWEMainWindow.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <gtest/gtest.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// A manager of the test's own, on a clock of the test's own.
class TimedManager : public FWERobotRestartManager
{
public:
  KxTime clock;
  KxTime now() override { return clock; }
  void setReconnectAge(int robotId, int ageMs)
  {
    KxTime started = clock;
    started.addMSec(-ageMs);
    myReconnectingRobotIdToTimeMap[robotId] = started;
  }
  bool hasReconnectTime(int robotId) { return myReconnectingRobotIdToTimeMap.count(robotId) != 0; }
  bool isTimerActive() { return myToolkitInitTimer->isActive(); }
  using FWERobotRestartManager::handleConnectingToRobotId;
  /// The timer runs out.
  void expire()
  {
    myToolkitInitTimer->stop();
    handleToolkitInitTimeout();
  }
};

/// A robot on the fixture's server: user "planner", password "pw-7".
void serve(fwtest::RobotServer &server, fwtest::SimulatedRobot &robot)
{
  server.login().protocolVersion = "4VYQ";
  server.login().user = "planner";
  server.login().password = "pw-7";
  robot.offer({"update", "stop"});
}

class RestartTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    window = FWEMainWindow::getIt();
    manager = FWERobotRestartManager::getIt();
    init = FWEToolkitInitializer::getIt();
    init->setPollInterval(10, 10);
    manager->setToolkitInitTimeouts(FWERobotRestartManager::TOOLKIT_INIT_TIMER_MSEC,
                                    FWERobotRestartManager::TOOLKIT_INIT_RETRY_MSEC);
  }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    flushEvents();
  }

  FWEMainWindow *window = nullptr;
  FWERobotRestartManager *manager = nullptr;
  FWEToolkitInitializer *init = nullptr;
};
} // namespace

TEST_F(RestartTest, RestartingRobotReconnectsOnceUnderANewId)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  serve(server, robot);
  ASSERT_TRUE(server.start());
  const QString serverName = QString("127.0.0.1:%1").arg(server.port());

  const int firstId =
      init->connectToServer(KxQUserInfo("planner", "pw-7"), KxQRobotServerInfo(serverName));
  ASSERT_NE(0, firstId);
  // A robot without status data is expected to restart once initialised.
  ASSERT_TRUE(waitFor([&] { return manager->findRestartingRobotId(serverName) == firstId; }));
  EXPECT_TRUE(manager->isRobotRestarting(firstId));

  QSignalSpy replaced(window, SIGNAL(replacingRobotId(int, int)));
  QSignalSpy connecting(init, SIGNAL(connectingToRobotId(int)));
  server.clearReceived();
  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
  const int newId = replaced[0][1].toInt();
  EXPECT_EQ(firstId, replaced[0][0].toInt());
  EXPECT_NE(firstId, newId);
  ASSERT_EQ(1, connecting.count());
  EXPECT_EQ(newId, connecting[0][0].toInt());
  // One new login, with the stored user.
  EXPECT_EQ(1u, server.loggedInConnections().size());
  KxQClientRobotToolkit *toolkit =
      qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(newId));
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ("planner", toolkit->userInfo().userName());
  EXPECT_TRUE(toolkit->isInit());
  // Recorded again under the new id, for its next restart; reconnecting.
  ASSERT_TRUE(waitFor([&] { return manager->findRestartingRobotId(serverName) == newId; }));
  EXPECT_TRUE(manager->isRobotReconnecting(newId, -1));
  EXPECT_TRUE(manager->isRobotReconnecting(newId, 180));
  EXPECT_FALSE(manager->isRobotReconnecting(firstId, -1));
  flushEvents();
  EXPECT_EQ(1, replaced.count());

  // The user disconnects: the restart is over.
  manager->removeRestartingRobot(serverName);
  EXPECT_FALSE(manager->isServerRestarting(serverName));
  EXPECT_FALSE(manager->isRobotRestarting(newId));
}

TEST_F(RestartTest, RobotConnectedUnderANameReconnectsToItsHostAndPort)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  serve(server, robot);
  ASSERT_TRUE(server.start());

  // Known by its robot name: the name alone says nothing of where it is.
  const int firstId = init->connectToServer(
      KxQUserInfo("planner", "pw-7"), KxQRobotServerInfo("127.0.0.1", server.port(), "Alpha"));
  ASSERT_NE(0, firstId);
  ASSERT_TRUE(waitFor([&] { return manager->findRestartingRobotId("Alpha") == firstId; }));

  QSignalSpy replaced(window, SIGNAL(replacingRobotId(int, int)));
  server.clearReceived();
  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
  const int newId = replaced[0][1].toInt();
  EXPECT_EQ(firstId, replaced[0][0].toInt());
  EXPECT_EQ(1u, server.loggedInConnections().size());
  auto *toolkit = qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(newId));
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ("Alpha", toolkit->robotName()) << "the same name in every window";
  EXPECT_EQ("127.0.0.1", toolkit->serverHostName());
  EXPECT_EQ(server.port(), toolkit->serverPort());
  ASSERT_TRUE(waitFor([&] { return manager->findRestartingRobotId("Alpha") == newId; }));
  manager->removeRestartingRobot("Alpha");
}

TEST_F(RestartTest, RecordWithoutHostReadsTheServerNameAsHostAndPort)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  serve(server, robot);
  ASSERT_TRUE(server.start());
  const QString serverName = QString("127.0.0.1:%1").arg(server.port());

  // A toolkit that knows no host of its own gives a record of the name only.
  auto *old = new kxqtest::FakeClientToolkit(KxQEnv::getIt()->nextRobotId(), serverName);
  KxQRobotToolkit::setIt(old);
  ASSERT_TRUE(manager->addRestartingRobot(old->robotId(), serverName,
                                          KxQUserInfo("planner", "pw-7"), 2, nullptr, nullptr));
  // Its toolkit went down with the connection.
  KxQEnv::getIt()->clearRobotToolkit(old->robotId());
  delete old;
  QSignalSpy connecting(init, SIGNAL(connectingToRobotId(int)));
  QCoreApplication::postEvent(
      manager,
      new KxQEmitSignalEvent(FWERobotRestartManager::RECONNECT_SIGNAL_ID, new QVariant(serverName),
                             new QVariant("planner"), new QVariant("pw-7")));
  ASSERT_TRUE(waitFor([&] { return connecting.count() == 1; }));
  const int newId = connecting[0][0].toInt();
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(newId);
        return toolkit != nullptr && toolkit->isInit();
      }));
  EXPECT_EQ(1u, server.loggedInConnections().size());
  ASSERT_TRUE(waitFor([&] { return manager->findRestartingRobotId(serverName) == newId; }));
  manager->removeRestartingRobot(serverName);
}

TEST_F(RestartTest, BookkeepingAndBadInput)
{
  kxqtest::MessageCapture capture(true);
  EXPECT_EQ(0, manager->findRestartingRobotId(QString()));
  EXPECT_EQ(1, capture.count("!KxQ::isStringEmpty(serverName)"));
  EXPECT_FALSE(manager->isServerRestarting(QString()));
  manager->removeRestartingRobot(QString());
  EXPECT_FALSE(manager->addRestartingRobot(0, "x", KxQUserInfo(), 0, nullptr, nullptr));
  // No toolkit for the id.
  EXPECT_FALSE(manager->addRestartingRobot(987, "x", KxQUserInfo(), 0, nullptr, nullptr));
  EXPECT_EQ(1, capture.count("toolkit != NULL"));
  EXPECT_FALSE(manager->isRobotReconnecting(987, -1));

  // Recording a robot again replaces its record; the server names the
  // latest id.
  auto *a = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "A");
  auto *b = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "B");
  KxQRobotToolkit::setIt(a);
  KxQRobotToolkit::setIt(b);
  QSignalSpy about(manager, SIGNAL(robotAboutToRestart(int, QString)));
  EXPECT_TRUE(manager->addRestartingRobot(a->robotId(), "srv", KxQUserInfo(), 2, nullptr, nullptr));
  EXPECT_TRUE(manager->addRestartingRobot(b->robotId(), "srv", KxQUserInfo(), 2, nullptr, nullptr));
  EXPECT_EQ(2, about.count());
  EXPECT_EQ(b->robotId(), manager->findRestartingRobotId("srv"));
  EXPECT_TRUE(manager->isRobotRestarting(a->robotId()));
  manager->removeRestartingRobot("srv");
  EXPECT_FALSE(manager->isRobotRestarting(a->robotId()));
  EXPECT_FALSE(manager->isRobotRestarting(b->robotId()));

  // A configuration restart of type 0 changes nothing; another records the
  // robot and says so.
  manager->noteConfigRestart(a->robotId(), 0);
  EXPECT_FALSE(manager->isRobotRestarting(a->robotId()));

  auto *c = new kxqtest::FakeClientToolkit(KxQEnv::getIt()->nextRobotId(), "C");
  KxQRobotToolkit::setIt(c);
  manager->noteConfigRestart(c->robotId(), 1);
  EXPECT_EQ(QString("%1 is about to restart due to a configuration change.")
                .arg(KxQEnv::getIt()->robotName(c->robotId())),
            window->statusBar()->currentMessage());
  EXPECT_EQ(c->robotId(), manager->findRestartingRobotId("C"));
  manager->removeRestartingRobot("C");
}

TEST_F(RestartTest, StartupStatesOnTheStatusBar)
{
  auto *c = new kxqtest::FakeClientToolkit(KxQEnv::getIt()->nextRobotId(), "Robo");
  KxQRobotToolkit::setIt(c);
  KxQRobotStatusData status(c->robotId(), nullptr);
  struct Case
  {
    int state;
    const char *info;
    int secs;
    const char *text;
  } cases[] = {
      {KxQRobotStatusData::STARTING, "", 0, "Robo is starting."},
      {KxQRobotStatusData::STARTING, "maps", 0, "Robo is starting.  (maps)"},
      {KxQRobotStatusData::FAILED_TO_START, "", 30,
       "Robo failed to start.  Will restart in 30 seconds..."},
      {KxQRobotStatusData::FAILED_TO_START, "x", 0, "Robo failed to start.  (x)"},
      {KxQRobotStatusData::ABOUT_TO_RESTART, "", 0, "Robo is about to restart."},
      {KxQRobotStatusData::ABOUT_TO_RUN, "", 0, "Robo is initialized."},
      {KxQRobotStatusData::RUNNING, "", 0, "Robo is running."},
      {KxQRobotStatusData::UNKNOWN_STARTUP_STATE, "x", 0, "Robo's state is not yet known"},
      {17, "", 0, ""},
  };
  for (const Case &row : cases)
  {
    window->statusBar()->showMessage("before");
    manager->showStartupState(&status, row.state, row.info, row.secs);
    EXPECT_EQ(row.text, window->statusBar()->currentMessage()) << row.state;
  }
}

TEST_F(RestartTest, UninitialisedReconnectionsAreRetriedOnceOldEnough)
{
  TimedManager timed;
  auto *old = new kxqtest::FakeClientToolkit(KxQEnv::getIt()->nextRobotId(), "Old");
  auto *young = new kxqtest::FakeClientToolkit(KxQEnv::getIt()->nextRobotId(), "Young");
  KxQRobotToolkit::setIt(old);
  KxQRobotToolkit::setIt(young);
  const int goneId = KxQEnv::getIt()->nextRobotId();
  // One millisecond short of the retry age: not yet.
  timed.setReconnectAge(old->robotId(), FWERobotRestartManager::TOOLKIT_INIT_RETRY_MSEC - 1);
  timed.setReconnectAge(young->robotId(), FWERobotRestartManager::TOOLKIT_INIT_TIMER_MSEC);
  timed.setReconnectAge(goneId, FWERobotRestartManager::TOOLKIT_INIT_RETRY_MSEC);
  EXPECT_TRUE(timed.isRobotReconnecting(old->robotId(), 121));
  window->statusBar()->showMessage("before");
  timed.expire();
  EXPECT_EQ(QString("before"), window->statusBar()->currentMessage());
  EXPECT_FALSE(timed.isRobotRestarting(old->robotId()));
  EXPECT_FALSE(timed.isTimerActive());
  EXPECT_FALSE(timed.hasReconnectTime(goneId));

  timed.clock.addMSec(1);
  EXPECT_TRUE(timed.isRobotReconnecting(old->robotId(), 180));
  EXPECT_FALSE(timed.isRobotReconnecting(old->robotId(), 121));
  EXPECT_TRUE(timed.isRobotReconnecting(old->robotId(), 122));

  timed.expire();
  EXPECT_EQ(QString("Client intitialization failed for %1. Retrying...")
                .arg(KxQEnv::getIt()->robotName(old->robotId())),
            window->statusBar()->currentMessage());
  EXPECT_TRUE(timed.isRobotRestarting(old->robotId()));
  EXPECT_FALSE(timed.isRobotRestarting(young->robotId()));
  // The retried robot keeps its time; a robot without toolkit lost it.
  EXPECT_TRUE(timed.hasReconnectTime(old->robotId()));
  EXPECT_TRUE(timed.isTimerActive());

  // Outside a reconnection a connection restarts the timer but stores no
  // time; with nothing to retry the timer stays off.
  timed.removeRestartingRobot("Old");
  timed.removeReconnectingRobot(old->robotId());
  timed.removeReconnectingRobot(young->robotId());
  timed.handleConnectingToRobotId(young->robotId());
  EXPECT_FALSE(timed.hasReconnectTime(young->robotId()));
  EXPECT_TRUE(timed.isTimerActive());
  timed.expire();
  EXPECT_FALSE(timed.isTimerActive());
}
