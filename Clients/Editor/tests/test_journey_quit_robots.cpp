// Quitting with robots connected, end to end in the application's main
// window and inside the application's own event loop: a robot of the
// fixture program (a process of its own, which keeps a connection open
// until the client closes it) or a fleet server with its robots, then the
// close button, File > Exit or SIGTERM. The application ends as soon as the
// robots' connections have closed, each robot told of the end, without
// waiting for the main window's shutdown limit. A robot's map window with
// an edit asks first; Yes sends the map to the robot before the window
// closes. Each ending is a suite of its own: a process quits its
// application once.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/qt/KxQModalAnswerer.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace journeyquitrobots
{
/// Every robot behind a fleet server has its toolkit up.
bool isFleetUp(int centralId, int count)
{
  KxQRobotToolkit *central = KxQRobotToolkit::getIt(centralId);
  if (central == nullptr || !central->isInit() || central->getSubRobotListData() == nullptr ||
      central->getSubRobotListData()->rowCount() != count)
    return false;
  int up = 0;
  for (int id : KxQEnv::getIt()->robotIds(true))
  {
    KxQRobotToolkit *robot = KxQRobotToolkit::getIt(id);
    if (robot != nullptr && robot->isSubRobot() && robot->centralServerId() == centralId)
      ++up;
  }
  return up == count;
}

const int FLEET_ROBOTS = 10;

/// The fixture program's robot (or fleet server) connected through the
/// connect tool bar with its configuration (or fleet) window, then the
/// quit: the loop ends on the environment's word that the robots are shut
/// down, soon after the request, and every robot is told and sees its
/// connection end.
void quitWithRobots(Ending ending, bool isFleet)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitRobots"));
  FWEMainWindow *main = journey::showMainWindow();
  fwtest::TempDir root("fwe_journey_quit_robots");
  const std::string map = root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  int robotId = 0;
  if (isFleet)
  {
    ASSERT_NE(0, fixture.start({"fleet", std::to_string(FLEET_ROBOTS), map, "keepopen"}));
    journey::chooseWindows(true, false, false);
    robotId =
        journey::connectAs(fixture.server(), QStringLiteral("operator"), QStringLiteral("secret"));
    ASSERT_NE(0, robotId);
    ASSERT_TRUE(kxqtest::waitFor([&] { return isFleetUp(robotId, FLEET_ROBOTS); }, 120000));
  }
  else
  {
    // A robot without a password, with its configuration window.
    ASSERT_NE(0, fixture.start({"robot", root.dir(), "", "", "keepopen"}));
    journey::chooseWindows(false, true, false);
    robotId = journey::connectAs(fixture.server(), QString(), QString());
    ASSERT_NE(0, robotId);
  }
  // The robot's windows shown, as the user sees them before quitting.
  ASSERT_TRUE(kxqtest::waitFor(
      []
      {
        const QList<FWEEditWindow *> windows = journey::openEditWindows();
        for (FWEEditWindow *window : windows)
          if (!window->isVisible())
            return false;
        return !windows.isEmpty();
      },
      60000));
  ASSERT_EQ(1, endsAndLogins(fixture).second);

  const Quit quit = runAndQuit(ending);
  std::printf("quit (%s) with %s: the loop ended %lld ms after the request\n", nameOf(ending),
              isFleet ? "a fleet" : "a robot", static_cast<long long>(quit.msec));
  std::fflush(stdout);
  EXPECT_EQ(0, quit.exitCode);
  EXPECT_FALSE(main->isVisible());
  end.expectEndedByShutdown();
  EXPECT_LT(quit.msec, 2000);
  // The end frames are sent; the fixture, another process, reads them in its
  // own time.
  const int told = isFleet ? FLEET_ROBOTS + 1 : 1;
  std::pair<int, int> seen;
  kxqtest::waitFor(
      [&]
      {
        seen = endsAndLogins(fixture);
        return seen.first >= told;
      },
      10000);
  EXPECT_EQ(told, seen.first) << "every robot is told";
  EXPECT_EQ(0, seen.second);
  fixture.stop();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

} // namespace journeyquitrobots

using namespace journeyquitrobots;

[[maybe_unused]] const bool ARE_QUITS_REGISTERED =
    registerQuits("JourneyQuitRobots", "WithARobotEndsAsItsConnectionCloses",
                  {Ending::CLOSE_BUTTON, Ending::FILE_EXIT, Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitWithRobots(ending, false); }) &&
    registerQuits("JourneyQuitRobotsFleet", "WithAFleetEndsAsTheConnectionsClose",
                  {Ending::CLOSE_BUTTON, Ending::FILE_EXIT, Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitWithRobots(ending, true); });

TEST(JourneyQuitRobotsSaveYes, CloseButtonWithAnEditedRobotMapAnsweredYesSendsItAndEnds)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitRobots"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  // The Shelf goal dragged 60 pixels left.
  const EditedRobotMap edited = connectAndEditMap(robot);
  ASSERT_TRUE(edited.isEdited());
  FWEEditMapWindow *map = edited.map;
  ASSERT_TRUE(map->isRemoteFile());
  const double movedX = edited.movedX;
  ASSERT_LT(movedX, 6000 - 100);
  ASSERT_TRUE(map->isModified());
  const QString question = QStringLiteral("Save changes to %1?").arg(map->editWindowName());

  kxqtest::ModalAnswerer answer({QStringLiteral("Yes")});
  const Quit quit = runAndQuit(Ending::CLOSE_BUTTON);
  std::printf("quit (close button) with an edited robot map, Yes: the loop ended %lld ms after "
              "the request\n",
              static_cast<long long>(quit.msec));
  std::fflush(stdout);
  EXPECT_EQ(0, quit.exitCode) << "99: the quit was lost";
  EXPECT_EQ(QStringList{question}, answer.texts);
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(journeyapp::openEditWindows().isEmpty());
  end.expectEndedByShutdown();
  // The robot has the map with the moved goal.
  const std::vector<fwtest::RobotFileService::PutRecord> puts = robot.files.puts();
  ASSERT_EQ(1u, puts.size());
  EXPECT_TRUE(puts[0].ended && !puts[0].aborted);
  EXPECT_NEAR(movedX, robot.storedGoalX("Shelf"), 1.0);
  // Its current map changed: it is told to reload its configuration.
  EXPECT_TRUE(kxqtest::waitFor(
      [&] { return robot.robot.commandBodies("reloadConfig").size() == 1; }, 5000));
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}
