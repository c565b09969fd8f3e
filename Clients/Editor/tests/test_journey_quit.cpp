// Quitting, end to end in the application's main window: robots of the
// robot-server fixture (in this process, on loopback) connect through the
// connect tool bar, two with configuration and map windows (the robot
// shown on its map), three without windows; two map files are opened and
// edited, the layout changed. The main window's close asks about each
// unsaved window: Cancel keeps everything; then Yes saves one (the core
// reader finds the edit) and No leaves the other's file as it was; the
// windows close, every robot connection ends (the fixture sees them go)
// within the shutdown's limit, without its timer. A second main window
// comes back with the layout. A Qt warning or an assertion fails the
// journey.
//
// The picture of the robots' map window (journeys/journey_quit_robots.png
// in the build folder) is the one in the README.
#include "journey_app_support.h"

#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsRoute.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/MapData.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQModalAnswerer.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeyquit
{
/// A hall 20 m by 15 m: walls as scan points and lines, two inner walls,
/// goals, a dock and a forbidden area.
std::string hallMapText()
{
  std::vector<std::pair<int, int>> points;
  std::vector<std::array<int, 4>> walls = {{0, 0, 20000, 0},         {20000, 0, 20000, 15000},
                                           {20000, 15000, 0, 15000}, {0, 15000, 0, 0},
                                           {5000, 0, 5000, 9000},    {12000, 6000, 12000, 15000}};
  for (const auto &w : walls)
  {
    const int steps = std::max(std::abs(w[2] - w[0]), std::abs(w[3] - w[1])) / 100;
    for (int i = 0; i <= steps; ++i)
      points.emplace_back(w[0] + (w[2] - w[0]) * i / steps, w[1] + (w[3] - w[1]) * i / steps);
  }
  std::string out =
      "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 20000 15000\nNumPoints: " + std::to_string(points.size()) +
      "\nPointsAreSorted: false\nResolution: 100\n"
      "LineMinPos: 0 0\nLineMaxPos: 20000 15000\nNumLines: " +
      std::to_string(walls.size()) +
      "\nLinesAreSorted: false\n"
      "Cairn: Goal 2500 2500 0.000000 \"\" ICON \"Loading\"\n"
      "Cairn: Goal 17000 12000 90.000000 \"\" ICON \"Packing\"\n"
      "Cairn: Goal 9000 11500 180.000000 \"\" ICON \"Inspection\"\n"
      "Cairn: Dock 1500 13000 0.000000 \"\" ID=1 \"Dock1\"\n"
      "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"Press\" 7000 2000 10000 4500\n";
  fwtest::appendMapLines(&out, "", walls);
  fwtest::appendMapPoints(&out, "", points);
  return out;
}

std::vector<fwtest::ConfigSection> quitRobotConfig()
{
  fwtest::ConfigSection motion;
  motion.name = "Motion";
  motion.category = "Robot Operation";
  motion.params.push_back(fwtest::ConfigParam::Int("MaxSpeed", 500, 0, 5000));
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "current.map"));
  return {motion, files};
}

/// A robot on the fixture with its map and configuration; the tool bar
/// logs in with an empty user and password.
struct QuitRobot
{
  QuitRobot()
  {
    dir.write("current.map", hallMapText());
    server.login().protocolVersion = "4VYQ";
    server.login().user = "";
    server.login().password = "";
    robot.offer({"update", "stop", "getLocState", "idleProcessingPending", "queryMotors",
                 "pathPlannerStatus"});
    server.start();
  }
  QString text() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

  fwtest::TempDir dir{"journey_quit_robot"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir()};
  fwtest::RobotConfigService config{server, quitRobotConfig(), quitRobotConfig(),
                                    fwtest::RobotConfigService::allNames()};
};

/// A main window of its own, as the next start makes it.
class NextStartMainWindow : public FWEMainWindow
{
public:
  NextStartMainWindow() = default;
  using FWEMainWindow::init;
};

FWEToolBarRobotServer *connectBar()
{
  return qobject_cast<FWEToolBarRobotServer *>(FWEMainWindow::getIt()->toolBar(0));
}

/// The configuration and map windows checked on the connect tool bar.
void checkConfigAndMap()
{
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    if (KxQCheckToolButton *button = connectBar()->targetButton(target))
      button->setOn(target == FWEFileFormats::MAP_TARGET ||
                    target == FWEFileFormats::CONFIG_TARGET);
}

/// The robot's item on its map window, once there.
KxQMapCoordItem *robotItemOf(FWEEditMapWindow *window, int robotId)
{
  auto *pane = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
  KxQRobotMapMgr *manager = pane != nullptr ? pane->robotMapMgr(robotId) : nullptr;
  return manager != nullptr ? manager->robotItem() : nullptr;
}

/// Drags a map file's goal by dx pixels; returns where it went.
QPointF dragGoal(FWEEditMapWindow *window, const QString &name, int dx)
{
  KxQGoalData *goal = window->mapData()->findGoal(name);
  if (goal == nullptr)
    return QPointF();
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
  journeyapp::drag(view, at, at + QPoint(dx, 0));
  return QPointF(goal->x(), goal->y());
}
} // namespace journeyquit

using namespace journeyquit;

TEST(JourneyQuit, UnsavedWindowsAskRobotsEndInTimeAndTheNextStartHasTheLayout)
{
  journeyapp::WarningTrap trap;
  // Faults this journey found in a robot's windows, reported and left to
  // their owners; any other warning fails it.
  trap.allow(QStringLiteral("\"myWidgetStack != NULL\" in src/FWEMap/FWEPaneRobot"),
             QStringLiteral("the robot pane is told of its robot before it is built"));
  trap.watch(QStringLiteral("FWEMainWindow::handleEnvShutdownComplete()"));
  trap.watch(QStringLiteral("FWEMainWindow::handleShutdownTimeout()"));
  kxqtest::resetEnv(QStringLiteral("JourneyQuit"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1180, 820);
  main->show();
  flushEvents();
  ASSERT_NE(nullptr, connectBar());
  FWEToolkitInitializer::getIt()->setInitStatusTarget(nullptr);

  trap.stage(QStringLiteral("robots connected"));
  // Two robots through the connect tool bar, each with its map window.
  std::vector<std::unique_ptr<QuitRobot>> robots;
  for (int i = 0; i < 5; ++i)
    robots.emplace_back(new QuitRobot);
  robots[0]->robot.change([](fwtest::SimulatedRobot::State &s) { s.pose = {6500, 5500, 30}; });
  robots[1]->robot.change([](fwtest::SimulatedRobot::State &s) { s.pose = {15000, 9000, 180}; });
  std::vector<int> robotIds;
  std::vector<FWEEditMapWindow *> robotMaps;
  checkConfigAndMap();
  for (int i = 0; i < 2; ++i)
  {
    connectBar()->serverComboBox()->setEditText(robots[i]->text());
    connectBar()->connectButton()->click();
    ASSERT_TRUE(waitFor([&] { return connectBar()->currentRobotId() != 0; }, 60000));
    const int robotId = connectBar()->currentRobotId();
    robotIds.push_back(robotId);
    FWEEditMapWindow *map = nullptr;
    ASSERT_TRUE(waitFor(
        [&]
        {
          map = qobject_cast<FWEEditMapWindow *>(
              main->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
          return journeyapp::isMapShown(map);
        },
        120000));
    // The robot shown in its map window, as the window's show-robot
    // button does.
    main->activateEditWindow(map);
    flushEvents();
    auto *route = qobject_cast<FWEActionsRoute *>(main->actionSet(5));
    ASSERT_NE(nullptr, route);
    route->handleShowMiniVigilux(true);
    ASSERT_TRUE(waitFor([&] { return robotItemOf(map, robotId) != nullptr; }, 60000))
        << "robot " << i << ": map window " << (map != nullptr) << ", shown "
        << journeyapp::isMapShown(map) << "; " << trap.warnings().toStdString();
    robotMaps.push_back(map);
  }
  // The first robot drives a little; its item follows.
  robots[0]->robot.change([](fwtest::SimulatedRobot::State &s) { s.pose = {7000, 6000, 45}; });
  ASSERT_TRUE(waitFor(
      [&]
      {
        auto *pose = qobject_cast<KxQPoseData *>(robotItemOf(robotMaps[0], robotIds[0])->subject());
        return pose != nullptr && pose->x() == 7000;
      }));
  main->activateEditWindow(robotMaps[0]);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(robotMaps[0]->parentWidget()))
    sub->showMaximized();
  flushEvents();
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Map"), QStringLiteral("Fit in Window")));
  journeyapp::keepShot(QStringLiteral("journey_quit_robots"));

  // Three more robots connected without a window.
  for (int i = 2; i < 5; ++i)
  {
    const int id = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo(QString(), QString()), KxQRobotServerInfo(robots[i]->text()));
    ASSERT_NE(0, id);
    robotIds.push_back(id);
  }
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (const auto &robot : robots)
          if (robot->server.loggedInConnections().empty())
            return false;
        return true;
      },
      60000));

  trap.stage(QStringLiteral("maps edited"));
  // Two map files, each edited and left unsaved.
  fwtest::TempDir dir("journey_quit");
  const QString kept = QString::fromStdString(dir.write("kept.map", hallMapText()));
  const QString dropped = QString::fromStdString(dir.write("dropped.map", hallMapText()));
  const QByteArray droppedBytes = journeyapp::fileBytes(dropped);
  std::vector<FWEEditMapWindow *> files;
  QPointF keptGoal;
  for (const QString &path : {dropped, kept})
  {
    FWEEditMapWindow *window = journeyapp::openMap(path);
    ASSERT_NE(nullptr, window);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
      sub->showMaximized();
    main->activateEditWindow(window);
    flushEvents();
    keptGoal = dragGoal(window, QStringLiteral("Packing"), -60);
    ASSERT_TRUE(window->windowTitle().endsWith(QLatin1Char('*'))) << path.toStdString();
    files.push_back(window);
  }
  QPointer<FWEEditMapWindow> droppedWindow(files[0]);
  QPointer<FWEEditMapWindow> keptWindow(files[1]);

  // The layout: another size, the Edit tools hidden from the tool bars'
  // own menu entry.
  main->resize(1230, 860);
  QToolBar *editTools = main->findChild<QToolBar *>(QStringLiteral("EditTools"));
  ASSERT_NE(nullptr, editTools);
  editTools->toggleViewAction()->trigger();
  ASSERT_TRUE(editTools->isHidden());
  flushEvents();
  const QSize layoutSize = main->size();

  trap.stage(QStringLiteral("quit cancelled"));
  // Quit, Cancel at the first question: nothing closes.
  {
    kxqtest::ModalAnswerer answer({QStringLiteral("Cancel")});
    main->close();
    ASSERT_TRUE(waitFor([&] { return answer.texts.size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !main->isClosing(); }));
    flushEvents();
    EXPECT_EQ(QStringLiteral("Save changes to kept.map?"), answer.texts.value(0));
  }
  EXPECT_TRUE(main->isVisible());
  ASSERT_FALSE(keptWindow.isNull());
  ASSERT_FALSE(droppedWindow.isNull());
  EXPECT_TRUE(keptWindow->windowTitle().endsWith(QLatin1Char('*')));
  for (const auto &robot : robots)
    EXPECT_FALSE(robot->server.loggedInConnections().empty()) << "still connected";

  trap.stage(QStringLiteral("quit"));
  // Quit again: Yes for the active window, No for the other; then every
  // window and every robot connection goes.
  kxqtest::ModalAnswerer answer({QStringLiteral("Yes"), QStringLiteral("No")});
  QElapsedTimer clock;
  clock.start();
  qint64 windowsGoneMs = -1;
  main->close();
  ASSERT_TRUE(waitFor(
      [&]
      {
        if (windowsGoneMs < 0 && journeyapp::openEditWindows().isEmpty())
          windowsGoneMs = clock.elapsed();
        return !main->isVisible();
      },
      60000));
  const qint64 quitMs = clock.elapsed();
  EXPECT_EQ(2, answer.texts.size()) << answer.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(keptWindow.isNull() && droppedWindow.isNull());
  EXPECT_TRUE(trap.logged(QStringLiteral("FWEMainWindow::handleEnvShutdownComplete()")));
  EXPECT_FALSE(trap.logged(QStringLiteral("FWEMainWindow::handleShutdownTimeout()")))
      << "the robots ended before the shutdown's limit";
  EXPECT_LE(quitMs - windowsGoneMs, qint64(main->shutdownTimeoutMs()));
  for (const auto &robot : robots)
    EXPECT_TRUE(waitFor([&] { return robot->server.loggedInConnections().empty(); }, 5000));
  for (int id : robotIds)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    EXPECT_TRUE(toolkit == nullptr || toolkit->isShuttingDown()) << id;
  }
  std::printf("journey 7: %zu robots connected; quit took %lld ms, the robots' part %lld ms "
              "(limit %d ms)\n",
              robots.size(), static_cast<long long>(quitMs),
              static_cast<long long>(quitMs - windowsGoneMs), main->shutdownTimeoutMs());
  std::fflush(stdout);

  // What was answered: the saved file holds the moved goal, the other file
  // is as it was.
  {
    KxMapSimple stored;
    ASSERT_TRUE(stored.readFile(kept.toUtf8().constData()));
    KxMapObject *goal = stored.findMapObject("Packing", "Goal");
    ASSERT_NE(nullptr, goal);
    EXPECT_NEAR(keptGoal.x(), goal->getPose().getX(), 1.0);
    EXPECT_LT(goal->getPose().getX(), 17000 - 100);
  }
  EXPECT_EQ(droppedBytes, journeyapp::fileBytes(dropped));

  trap.stage(QStringLiteral("next start"));
  // The end of the application's event loop keeps the window's state.
  main->saveMainWindowState();

  // The next start: the size and the hidden tool bar come back.
  {
    NextStartMainWindow next;
    QToolBar *probe = nullptr;
    next.init();
    probe = next.findChild<QToolBar *>(QStringLiteral("EditTools"));
    ASSERT_NE(nullptr, probe);
    EXPECT_TRUE(probe->isHidden());
    // The size as it was left (a window opens no larger than the screen,
    // and the offscreen screen is smaller than the window was).
    auto settings = kxqtest::settingsStore();
    const QSize stored(settings->value("/MainWindow/Dimensions/width").toInt(),
                       settings->value("/MainWindow/Dimensions/height").toInt());
    const QSize screen = QApplication::desktop()->size();
    EXPECT_EQ(std::min(layoutSize.width(), screen.width() - 20), stored.width())
        << layoutSize.width() << " on a screen " << screen.width() << " wide";
    EXPECT_EQ(stored, next.size());
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  if (!trap.known().isEmpty())
    std::printf("journey 7, known warnings:\n%s\n", qPrintable(trap.known()));
}
