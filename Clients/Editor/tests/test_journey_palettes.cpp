// The floating palettes on a real X server (ctest runs this under xvfb-run
// with the xcb platform; elsewhere it is skipped): the pan and drive
// palettes of a map window and of the fleet window and the scan processing
// palette each open beside the window they belong to, inside the screen and clear of the
// menu bar; the map's Draw palette lies inside its window. A picture of the
// screen stays in the build folder (xvfb/palettes_*.png).
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEFleet/FWEToolBarFleet.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQGui/KxQToolBarRobotDrive.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <cstdio>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_palettes
{
QRect globalRect(const QWidget *w)
{
  return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

/// What is wrong with where a palette opened, or empty: it lies inside the
/// screen, clear of the main window's menu bar, and touches its window or
/// lies within 40 pixels of it.
QString placementFault(const QWidget *palette, const QWidget *window)
{
  const QRect frame = palette->frameGeometry();
  const QRect screen = palette->screen()->availableGeometry();
  const QRect bar = globalRect(FWEMainWindow::getIt()->menuBar());
  const QRect owner = globalRect(window);
  QStringList faults;
  if (!screen.contains(frame))
    faults << QStringLiteral("outside the screen");
  if (frame.intersects(bar))
    faults << QStringLiteral("over the menu bar");
  if (!owner.adjusted(-40, -40, 40, 40).intersects(frame))
    faults << QStringLiteral("away from its window");
  if (faults.isEmpty())
    return QString();
  return QStringLiteral("%1 at %2,%3 %4x%5 (window %6,%7 %8x%9): %10")
      .arg(palette->windowTitle().trimmed())
      .arg(frame.x())
      .arg(frame.y())
      .arg(frame.width())
      .arg(frame.height())
      .arg(owner.x())
      .arg(owner.y())
      .arg(owner.width())
      .arg(owner.height())
      .arg(faults.join(QStringLiteral(", ")));
}

/// The whole screen, kept in the build folder.
void keepScreen(const QString &name)
{
  flushEvents();
  const QString folder = QStringLiteral(FW_JOURNEY_SHOTS) + QStringLiteral("/../xvfb");
  QDir().mkpath(folder);
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                       QStringLiteral(".png"));
}
} // namespace journey_palettes

using namespace journey_palettes;

TEST(JourneyPalettes, FloatingPalettesOpenBesideTheirWindowInsideTheScreen)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbPalettes)";
  journeyapp::startApplication();
  FWEMainWindow *main = journey::showMainWindow();
  const QRect screen = main->screen()->availableGeometry();
  main->setGeometry(screen.adjusted(60, 40, -60, -40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
  trap.allow(QStringLiteral("\"map != NULL\" in KxQMap/KxQMapViewMousePoseMarkHandler"),
             QStringLiteral("the fleet window's robot gets its send and localize handlers "
                            "before its map view has a map"));
  QStringList faults;

  // A map of the user's own: its Draw palette and its pan palette.
  trap.stage(QStringLiteral("map"));
  fwtest::TempDir root("fwe_journey_palettes");
  root.write("plant.map", journey::plantMap());
  const QString local = QString::fromStdString(root.file("plant.map"));
  journeyapp::answerFileDialog(local);
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")));
  FWEEditMapWindow *map = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        map = journeyapp::windowOf<FWEEditMapWindow>(local);
        return journeyapp::isMapShown(map);
      },
      60000));
  main->activateEditWindow(map);
  QWidget *draw = map->pane(FWEEditMapWindow::DRAW_PANE);
  ASSERT_NE(nullptr, draw);
  map->tabBox()->setCurrentIndex(map->tabBox()->indexOf(draw));
  flushEvents();
  EXPECT_TRUE(globalRect(map).contains(globalRect(draw)));
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  QAction *pan = pane->mapToolBar()->panPaletteAction();
  ASSERT_NE(nullptr, pan);
  pan->setChecked(true);
  ASSERT_TRUE(
      waitFor([&] { return pane->panPalette() != nullptr && pane->panPalette()->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane->panPalette()));
  faults << placementFault(pane->panPalette(), map);
  keepScreen(QStringLiteral("palettes_pan"));
  pan->setChecked(false);

  // A scan log: the scan processing palette.
  trap.stage(QStringLiteral("scan"));
  journeyapp::quietScanner();
  const QString log =
      QString::fromStdString(root.write("corridor.2d", scantest::corridorLoop(20).text));
  FWEEditScanWindow *scan = journeyapp::openScanLog(log);
  ASSERT_NE(nullptr, scan);
  main->activateEditWindow(scan);
  QDockWidget *scanTools = main->scanToolBar();
  ASSERT_NE(nullptr, scanTools);
  ASSERT_TRUE(waitFor([&] { return scanTools->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(scanTools));
  faults << placementFault(scanTools, scan);
  keepScreen(QStringLiteral("palettes_scan"));
  scan->close();
  map->close();
  ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));

  // A robot driven from its map: the drive palette.
  trap.stage(QStringLiteral("drive"));
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret", "commands"});
  ASSERT_NE(0, port);
  const QString server = fixture.server();
  journey::RobotWindows windows =
      journey::connectWithMapAndFleet(server, QStringLiteral("operator"), QStringLiteral("secret"));
  const int robotId = windows.robotId;
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *robotMap = windows.map;
  ASSERT_NE(nullptr, robotMap);
  main->activateEditWindow(robotMap);
  auto *robotPane = qobject_cast<FWEPaneMap *>(robotMap->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, robotPane);
  ASSERT_TRUE(journey::showRobot(robotMap, robotId));
  KxQAction *drive = robotMap->robotActions()->driveAction(false);
  ASSERT_TRUE(waitFor([&] { return drive->isEnabled(); }));
  drive->setChecked(true);
  ASSERT_TRUE(waitFor(
      [&]
      { return robotPane->drivePalette() != nullptr && robotPane->drivePalette()->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(robotPane->drivePalette()));
  faults << placementFault(robotPane->drivePalette(), robotMap);
  keepScreen(QStringLiteral("palettes_drive"));
  drive->setChecked(false);

  // The fleet window's pan and drive palettes.
  trap.stage(QStringLiteral("fleet"));
  FWEEditFleetWindow *fleet = windows.fleet;
  ASSERT_NE(nullptr, fleet);
  ASSERT_TRUE(waitFor(
      [&] { return fleet->fleetPane() != nullptr && fleet->fleetPane()->toolBar() != nullptr; },
      60000));
  main->activateEditWindow(fleet);
  FWEPaneFleet *fleetPane = fleet->fleetPane();
  QAction *fleetPan = fleetPane->toolBar()->panPaletteAction();
  ASSERT_NE(nullptr, fleetPan);
  fleetPan->setChecked(true);
  ASSERT_TRUE(waitFor([&] { return fleetPane->panPalette()->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fleetPane->panPalette()));
  faults << placementFault(fleetPane->panPalette(), fleet);
  keepScreen(QStringLiteral("palettes_fleet_pan"));
  fleetPan->setChecked(false);
  fleetPane->setSelectedRobot(KxQEnv::getIt()->robotName(robotId));
  KxQAction *fleetDrive = fleet->robotActions()->driveAction(false);
  ASSERT_TRUE(waitFor([&] { return fleetDrive->isEnabled(); }));
  fleetDrive->setChecked(true);
  ASSERT_TRUE(waitFor([&] { return fleetPane->driveToolBar()->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fleetPane->driveToolBar()));
  faults << placementFault(fleetPane->driveToolBar(), fleet);
  keepScreen(QStringLiteral("palettes_fleet_drive"));
  fleetDrive->setChecked(false);
  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();

  faults.removeAll(QString());
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  std::printf("%s\n", qPrintable(trap.known()));
}
