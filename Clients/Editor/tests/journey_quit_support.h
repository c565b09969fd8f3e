// What the quit journeys share: the three ways a user ends the application,
// the application's loop run until its quit, and what the fixture program's
// servers saw of it.
#ifndef FWE_JOURNEY_QUIT_SUPPORT_H
#define FWE_JOURNEY_QUIT_SUPPORT_H

#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/RobotConfigService.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace journeyquitrobots
{
enum class Ending
{
  CLOSE_BUTTON,
  FILE_EXIT,
  QUIT_SIGNAL
};

inline const char *nameOf(Ending ending)
{
  switch (ending)
  {
  case Ending::CLOSE_BUTTON:
    return "close button";
  case Ending::FILE_EXIT:
    return "File > Exit";
  default:
    return "SIGTERM";
  }
}

inline void requestQuit(Ending ending)
{
  if (ending == Ending::CLOSE_BUTTON)
    FWEMainWindow::getIt()->close();
  else if (ending == Ending::FILE_EXIT)
    journeyapp::pick(QStringLiteral("File"), QStringLiteral("Exit"));
  else
    ::raise(SIGTERM);
}

/// What a quit came to: the event loop's exit code and how long after the
/// request the loop ended.
struct Quit
{
  int exitCode = -1;
  qint64 msec = -1;
};

/// Runs the application's event loop, as the program does, and asks it to
/// quit once the loop turns; a quit that does not end the loop within a
/// minute ends it with 99.
inline Quit runAndQuit(Ending ending)
{
  QElapsedTimer clock;
  Quit quit;
  quit.exitCode = journeyapp::runApplication(
      [&clock, ending]
      {
        clock.start();
        requestQuit(ending);
      },
      60000);
  quit.msec = clock.elapsed();
  return quit;
}

/// The end frames the fixture's servers received and the connections still
/// logged in, as it reports them.
inline std::pair<int, int> endsAndLogins(journey::Fixture &fixture)
{
  int ends = -1;
  int logins = -1;
  for (const std::string &line : fixture.ask("ENDS"))
    if (line.compare(0, 5, "ENDS ") == 0)
      ends = std::atoi(line.c_str() + 5);
  for (const std::string &line : fixture.ask("LOGINS"))
    if (line.compare(0, 7, "LOGINS ") == 0)
      logins = std::atoi(line.c_str() + 7);
  return {ends, logins};
}

/// A robot configuration that names its map file.
inline std::vector<fwtest::ConfigSection> mapFileConfig()
{
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "current.map"));
  return {files};
}

/// Where a stored map has the goal; -1 when it cannot be read.
inline double storedGoalX(const std::string &mapPath, const char *name)
{
  KxMapSimple stored;
  if (!stored.readFile(mapPath.c_str()))
    return -1;
  KxMapObject *goal = stored.findMapObject(name, "Goal");
  return goal != nullptr ? goal->getPose().getX() : -1;
}
} // namespace journeyquitrobots

#endif // FWE_JOURNEY_QUIT_SUPPORT_H
