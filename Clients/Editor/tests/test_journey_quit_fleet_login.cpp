// SIGTERM or the close button while a fleet of 50 robots comes up, end to
// end in the real main window inside the application's own event loop: the
// fleet server and its robots a program of their own, which keeps a
// connection open until the client closes it. The quit comes at one moment
// after the login dialog's Connect (a table: at once, with the fleet server
// up, as the fleet window is made, once it is shown, once a map is in its
// view). The close button's close message is the window system's (under an
// X server, sent through it): while the login's box is up it does nothing,
// and the user closes again once the box has gone, which is when the fleet
// window builds its map. The application ends through the environment's
// shutdown, with no connection left open as the loop ends and nothing used
// after it was freed (the address checker would stop the program). Each
// moment is a suite of its own: a process quits its application once.
#include "journey_app_support.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQClient/KxQClientBaseManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace journeyquitfleetlogin
{
const int ROBOTS = 50;

FWEEditFleetWindow *fleetWindow()
{
  for (FWEEditWindow *window : journey::openEditWindows())
    if (auto *fleet = qobject_cast<FWEEditFleetWindow *>(window))
      return fleet;
  return nullptr;
}

/// The fleet server's toolkit, once it is made.
KxQRobotToolkit *centralToolkit()
{
  for (int id : KxQEnv::getIt()->robotIds(false))
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (toolkit != nullptr && toolkit->isCentralServer())
      return toolkit;
  }
  return nullptr;
}

/// The fleet's robots whose toolkits are up.
int robotsUp()
{
  int up = 0;
  for (int id : KxQEnv::getIt()->robotIds(true))
  {
    KxQRobotToolkit *robot = KxQRobotToolkit::getIt(id);
    if (robot != nullptr && robot->isSubRobot())
      ++up;
  }
  return up;
}

/// A moment of the fleet's coming up, after the login dialog's Connect:
/// what the journey prints, the end of its suites' names and the middle of
/// their tests' names, and when it has come.
struct Moment
{
  const char *name;
  const char *suite;
  const char *test;
  std::function<bool()> isReached;
};

const Moment MOMENTS[] = {
    {"right after the login", "AtLogin", "RightAfterTheLogin", [] { return true; }},
    {"the fleet server up", "AtServer", "WithTheFleetServerUp",
     []
     {
       KxQRobotToolkit *central = centralToolkit();
       return central != nullptr && central->isInit();
     }},
    {"the fleet window made", "AtWindow", "AsTheFleetWindowIsMade",
     [] { return fleetWindow() != nullptr; }},
    {"the first robot up", "AtFirstRobot", "WithTheFirstRobotUp", [] { return robotsUp() >= 1; }},
    {"half the robots up", "AtHalf", "WithHalfTheRobotsUp",
     [] { return robotsUp() >= ROBOTS / 2; }},
    {"the fleet window shown", "AtShow", "AsTheFleetWindowIsShown",
     []
     {
       FWEEditFleetWindow *window = fleetWindow();
       return window != nullptr && window->isVisible();
     }},
    {"a map in the fleet view", "AtMap", "AsTheFirstMapIsShown",
     []
     {
       FWEEditFleetWindow *window = fleetWindow();
       FWEPaneFleet *pane = window != nullptr ? window->fleetPane() : nullptr;
       return pane != nullptr && pane->mapViewWidget() != nullptr &&
              pane->mapViewWidget()->map() != nullptr;
     }},
};

int answerOf(journey::Fixture &fixture, const std::string &command)
{
  for (const std::string &line : fixture.ask(command))
    if (line.compare(0, command.size() + 1, command + " ") == 0)
      return std::atoi(line.c_str() + command.size() + 1);
  return -1;
}

using journeyquitrobots::Ending;

/// Inside the application's loop, the fleet server connected through the
/// connect tool bar with the Fleet window chosen and its login answered,
/// then the quit once the moment is reached: the loop ends on the
/// environment's word that the robots are shut down, with no connection
/// left open by then.
void quitAt(const Moment &moment, Ending ending)
{
  journeyquitrobots::EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitFleetLogin"));
  FWEMainWindow *main = journey::showMainWindow();
  fwtest::TempDir root("fwe_journey_quit_fleet_login");
  const std::string map = root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"fleet", std::to_string(ROBOTS), map, "keepopen"}));
  journey::chooseWindows(true, false, false);
  FWEToolBarRobotServer *bar = journey::connectBar();

  journey::LoginAnswer login(QStringLiteral("operator"), QStringLiteral("secret"));
  int up = -1;
  journeyquitrobots::UserQuit user(ending, journeyquitrobots::UserQuit::WAIT_BOXES);
  const auto quitWhenReached = [&]
  {
    if (up >= 0)
    {
      user.step();
      return;
    }
    if (!login.isAnswered() || !moment.isReached())
      return;
    up = robotsUp();
    user.step();
  };
  // Looked at also inside the connect's own waits, and as a window comes.
  journey::Poll quit(quitWhenReached);
  const QMetaObject::Connection added =
      QObject::connect(main, &FWEMainWindow::editWindowAdded, quitWhenReached);
  // The loop's own watchdog only stops a quit that never ends.
  const int exitCode = journeyapp::runApplication(
      [&]
      {
        bar->serverComboBox()->setEditText(fixture.server());
        bar->connectButton()->click();
      },
      120000);
  QObject::disconnect(added);
  std::printf("%s with %s (%d of %d robots up); %d closes under a box (%s)\n",
              journeyquitrobots::nameOf(ending), moment.name, up, ROBOTS, user.closesUnderBoxes,
              qPrintable(user.boxes.join(QStringLiteral(" | "))));
  std::fflush(stdout);
  EXPECT_GE(up, 0) << "the moment never came";
  EXPECT_FALSE(user.isCloseTakenUnderABox) << "a close went through a modal box";
  EXPECT_EQ(0, exitCode) << "99: the quit did not end the loop";
  EXPECT_FALSE(main->isVisible());
  end.expectEndedByShutdown();
  // Closed from a thread out of the idle class, which a busy machine starves.
  if (up > 0)
  {
    EXPECT_TRUE(KxQClientBaseManager::getIt()->isHurried());
  }
  EXPECT_EQ(0, KxQEnv::getIt()->robotCount(false));
  // Asked as the loop has ended: no connection outlived it.
  EXPECT_EQ(0, answerOf(fixture, "LOGINS"));
  fixture.stop();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// SIGTERM at each moment, then the close button at the same moments; each
/// a suite of its own (a process quits its application once), named
/// JourneyQuitFleetLogin[Close]<moment>.
[[maybe_unused]] const bool ARE_QUITS_REGISTERED = []
{
  for (Ending ending : {Ending::QUIT_SIGNAL, Ending::CLOSE_BUTTON})
    for (const Moment &moment : MOMENTS)
      journeyquitrobots::registerJourney(
          std::string("JourneyQuitFleetLogin") + (ending == Ending::CLOSE_BUTTON ? "Close" : "") +
              moment.suite,
          std::string(journeyquitrobots::wordsOf(ending).test) + moment.test + "EndsCleanly",
          [&moment, ending] { quitAt(moment, ending); });
  return true;
}();
} // namespace journeyquitfleetlogin
