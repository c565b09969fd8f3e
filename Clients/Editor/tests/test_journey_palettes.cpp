// The floating palettes on a real X server (ctest runs this under xvfb-run
// with the xcb platform; elsewhere it is skipped): the pan and drive
// palettes of a map window and of the fleet window, the scan processing
// palette and the Insert Map Tools (the main window maximised) each open
// beside the window they belong to, inside the screen and clear of the menu
// bar and the tool bars, and stay so as the main window is maximised,
// restored or moved with them open; a palette the user drags stays where it
// is put. The map's Draw palette lies inside its window. The
// Route Builder's tabs show whole or elided (never scrolled) in the default
// window, and whole maximised beside the map's whole tool bar. Pictures of
// the screen stay in the build folder (xvfb/palettes_*.png,
// xvfb/route_builder_tabs*.png).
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
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWEWidgets/FWETabWidget.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQGui/KxQToolBarRobotDrive.h"

#include "fwtesting/ChildProcess.h"
#include "fwtesting/scan/ScanLogGen.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <sys/wait.h>

#include <cstdio>
#include <string>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_palettes
{
QRect globalRect(const QWidget *w)
{
  return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

/// What is wrong with where a palette opened, or empty: it lies inside the
/// screen, clear of the main window's menu bar and docked tool bars, and
/// touches its window or lies within 40 pixels of it. Where it lies is its
/// native window's place: a window made before it was placed opens at the
/// screen's corner, wherever its widget's geometry says it is.
QString placementFault(const QWidget *palette, const QWidget *window,
                       bool isClearOfWindowsToolBars = true)
{
  const QRect frame = palette->frameGeometry().translated(palette->mapToGlobal(QPoint(0, 0)) -
                                                          palette->geometry().topLeft());
  const QRect screen = palette->screen()->availableGeometry();
  FWEMainWindow *main = FWEMainWindow::getIt();
  const QRect bar = globalRect(main->menuBar());
  const QRect owner = globalRect(window);
  QStringList faults;
  if (!screen.contains(frame))
    faults << QStringLiteral("outside the screen");
  if (frame.intersects(bar))
    faults << QStringLiteral("over the menu bar");
  for (const QToolBar *tools :
       main->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
    if (tools->isVisible() && !tools->isFloating() && frame.intersects(globalRect(tools)))
      faults << QStringLiteral("over the tool bar %1").arg(tools->windowTitle());
  // Nor over the window's own tool bars (a map's Pan and Zoom buttons).
  for (const QToolBar *tools : window->findChildren<QToolBar *>())
    if (isClearOfWindowsToolBars && tools->isVisible() && !tools->isFloating() &&
        frame.intersects(globalRect(tools)))
      faults << QStringLiteral("over its window's tool bar %1").arg(tools->objectName());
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

/// The main window maximised as a window manager does it; without one (a
/// bare X server) it is given the screen's free area itself.
void maximise(FWEMainWindow *main)
{
  main->showMaximized();
  const QRect area = main->screen()->availableGeometry();
  if (!waitFor([&] { return main->frameGeometry().size() == area.size(); }, 3000))
    main->setGeometry(area);
  waitFor([&] { return main->geometry().width() >= area.width() - 20; });
  flushEvents();
}

/// The main window given its restored place back, as a window manager does
/// on restore; without one it is given the place itself.
void restore(FWEMainWindow *main, const QRect &normal)
{
  main->showNormal();
  if (!waitFor([&] { return main->geometry() == normal; }, 3000))
    main->setGeometry(normal);
  waitFor([&] { return main->geometry() == normal; });
  flushEvents();
}

/// The main window moved by delta, as a window manager moves it; returns
/// once its move has come back from the X server.
void moveBy(FWEMainWindow *main, const QPoint &delta)
{
  struct MoveSeen : QObject
  {
    QPoint at;
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Move)
        at = static_cast<QMoveEvent *>(event)->pos();
      return false;
    }
  } seen;
  const QPoint target = main->pos() + delta;
  main->installEventFilter(&seen);
  main->move(target);
  waitFor([&] { return main->pos() == target && seen.at == main->geometry().topLeft(); }, 3000);
  main->removeEventFilter(&seen);
  flushEvents();
}

QPoint topLeftOf(const QWidget *widget)
{
  return widget->mapToGlobal(QPoint(0, 0));
}

/// What is wrong with where a palette open beside window lies as the main
/// window changes with it open: maximised (where the screen has no room
/// beside the window, it lies over the corner of free, the window's map) and
/// restored (restored first when it is maximised), then moved, which moves
/// the palette by as much. Each place is kept as a picture
/// (xvfb/palettes_<name>_<change>.png).
QStringList followFaults(QWidget *palette, QWidget *window, const QWidget *free,
                         const QString &name, const QRect &normal)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  QStringList faults;
  auto check = [&](const QString &change)
  {
    flushEvents();
    keepScreen(QStringLiteral("palettes_%1_%2").arg(name, change));
    const QString fault = placementFault(palette, window);
    if (!fault.isEmpty())
      faults << QStringLiteral("%1, %2: %3").arg(name, change, fault);
  };
  if (main->geometry() != normal)
  {
    restore(main, normal);
    check(QStringLiteral("restored"));
  }
  maximise(main);
  check(QStringLiteral("maximised"));
  if (!globalRect(free).contains(globalRect(palette)))
    faults << QStringLiteral("%1, maximised: at %2,%3 %4x%5, off the map at %6,%7 %8x%9")
                  .arg(name)
                  .arg(palette->x())
                  .arg(palette->y())
                  .arg(palette->width())
                  .arg(palette->height())
                  .arg(globalRect(free).x())
                  .arg(globalRect(free).y())
                  .arg(free->width())
                  .arg(free->height());
  restore(main, normal);
  check(QStringLiteral("restored_again"));
  const QPoint offset = palette->pos() - topLeftOf(window);
  const QPoint delta(12, 16);
  moveBy(main, delta);
  if (!waitFor([&] { return palette->pos() - topLeftOf(window) == offset; }, 3000))
    faults << QStringLiteral("%1, moved by %2,%3: the palette is %4,%5 from its window, was %6,%7")
                  .arg(name)
                  .arg(delta.x())
                  .arg(delta.y())
                  .arg((palette->pos() - topLeftOf(window)).x())
                  .arg((palette->pos() - topLeftOf(window)).y())
                  .arg(offset.x())
                  .arg(offset.y());
  check(QStringLiteral("moved"));
  moveBy(main, -delta);
  return faults;
}

/// What is wrong once the user has dragged a palette by its title bar on
/// the X server (with XTEST): it must land where it was dragged, stay shown
/// and then stay there when its window moves.
QString userMoveFault(QWidget *palette)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  const QPoint before = palette->pos();
  const QPoint start =
      palette->mapToGlobal(QPoint(palette->width() / 3, 4 + palette->fontMetrics().height() / 2));
  const QPoint delta(-80, 60);
  const QPoint end = start + delta;
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  // Debian's own interpreter, which has the X library module.
  const std::string script = std::string(FW_EDITOR_SOURCE_DIR) + "/tests/drag_pointer_xtest.py";
  if (!fwtest::spawnPiped("/usr/bin/python3",
                          {script, std::to_string(start.x()), std::to_string(start.y()),
                           std::to_string(end.x()), std::to_string(end.y())},
                          &pid, &input, &output))
    return QStringLiteral("the drag did not start");
  close(input);
  const bool isDragged =
      waitFor([&] { return palette->pos() == before + delta && palette->isVisible(); }, 20000);
  int status = 0;
  waitpid(pid, &status, 0);
  close(output);
  flushEvents();
  if (!isDragged || !palette->isVisible())
    return QStringLiteral("dragged from %1,%2 by %3,%4: at %5,%6%7")
        .arg(before.x())
        .arg(before.y())
        .arg(delta.x())
        .arg(delta.y())
        .arg(palette->pos().x())
        .arg(palette->pos().y())
        .arg(palette->isVisible() ? QString() : QStringLiteral(", hidden"));
  keepScreen(QStringLiteral("palettes_user_moved"));
  const QPoint put = palette->pos();
  moveBy(main, QPoint(12, 16));
  const QPoint after = palette->pos();
  moveBy(main, QPoint(-12, -16));
  if (after != put)
    return QStringLiteral("put at %1,%2 by the user, at %3,%4 once its window moved")
        .arg(put.x())
        .arg(put.y())
        .arg(after.x())
        .arg(after.y());
  return QString();
}

/// The tabs of a tab widget that do not show whole: a tab narrower than
/// its text, or one cut by the tab bar's end, its scroll buttons or the tab
/// widget's edge. With isElideAllowed, a tab narrower than its text passes
/// when it is elided visibly (room for a letter and the ellipsis) and tells
/// its whole text in its tool tip. Tabs are never scrolled: the first one
/// starts at the bar's left and no scroll button shows.
QStringList cutTabs(const QTabWidget *tabs, bool isElideAllowed)
{
  QStringList cut;
  const QTabBar *bar = tabs->tabBar();
  const QRect open = tabs->visibleRegion().boundingRect();
  QRect shown = bar->rect().intersected(open.translated(bar->mapFrom(tabs, QPoint(0, 0))));
  for (const QWidget *button : bar->findChildren<QWidget *>())
    if (button->isVisible())
    {
      cut << QStringLiteral("%1 shows a scroll button").arg(tabs->objectName());
      // What lies under it does not show.
      const QRect under = button->geometry();
      if (under.left() <= shown.left() + 1)
        shown.setLeft(qMax(shown.left(), under.right() + 1));
      else
        shown.setRight(qMin(shown.right(), under.left() - 1));
    }
  if (tabs->count() > 0 && bar->tabRect(0).left() != 0)
    cut << QStringLiteral("%1 scrolled: its first tab starts at %2")
               .arg(tabs->objectName())
               .arg(bar->tabRect(0).left());
  const QFontMetrics metrics = bar->fontMetrics();
  for (int i = 0; i < tabs->count(); ++i)
  {
    const QRect tab = bar->tabRect(i);
    const QString text = bar->tabText(i);
    const int textWidth = metrics.horizontalAdvance(text);
    const bool isWhole = tab.width() >= textWidth;
    const bool isElided = isElideAllowed && !isWhole && bar->elideMode() != Qt::ElideNone &&
                          bar->tabToolTip(i) == text &&
                          tab.width() >= metrics.horizontalAdvance(text.left(1) + QChar(0x2026));
    if (!bar->isVisible() || !shown.contains(tab) || !(isWhole || isElided))
      cut << QStringLiteral("%1 \"%2\" at %3..%4 (shown %5..%6, text %7, tool tip \"%8\")")
                 .arg(tabs->objectName(), text)
                 .arg(tab.left())
                 .arg(tab.right())
                 .arg(shown.left())
                 .arg(shown.right())
                 .arg(textWidth)
                 .arg(bar->tabToolTip(i));
  }
  return cut;
}

/// What the map pane's tool bar hides behind its extension button (by the
/// actions' names), or empty when every button shows.
QString foldedToolBar(FWEEditMapWindow *map)
{
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  QToolBar *bar = pane != nullptr ? pane->toolBar() : nullptr;
  if (bar == nullptr || !bar->isVisible())
    return QStringLiteral("no map tool bar");
  QStringList hidden;
  for (QAction *action : bar->actions())
  {
    QWidget *button = bar->widgetForAction(action);
    if (!action->isSeparator() && action->isVisible() && button != nullptr && !button->isVisible())
      hidden << (!action->objectName().isEmpty() ? action->objectName()
                 : action->text().isEmpty()      ? button->objectName()
                                                 : action->text());
  }
  const QWidget *extension = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
  if ((extension == nullptr || !extension->isVisible()) && hidden.isEmpty())
    return QString();
  return QStringLiteral("map pane %1 px, tool bar %2 of %3 px, hidden: %4")
      .arg(pane->width())
      .arg(bar->width())
      .arg(bar->sizeHint().width())
      .arg(hidden.join(QStringLiteral(", ")));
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
  const QRect normal = screen.adjusted(60, 40, -60, -40);
  main->setGeometry(normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
  trap.allow(QStringLiteral("QMainWindowLayout::tabPosition called with out-of-bounds value"),
             QStringLiteral("Qt asks for the dock area's tab position of a palette dragged "
                            "outside every dock area when the drag ends"));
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
  // The scan tools open as the scan window does, before it takes its
  // whole width: they are placed beside the window as it was then.
  faults << placementFault(scanTools, scan, false);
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
  // It goes with its window until the user moves it.
  faults << followFaults(robotPane->drivePalette(), robotMap, robotMap->mapViewWidget(),
                         QStringLiteral("drive"), normal);
  faults << userMoveFault(robotPane->drivePalette());
  EXPECT_TRUE(drive->isChecked()) << "the drive ended by the palette's drag";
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

// Insert Map Tools first with the main window at its first size where the
// screen has no room for them beside the map (they open over the map's
// corner, clear of its tool bar), then maximised.
TEST(JourneyPalettes, InsertMapToolsOpenBesideTheMapAtTheFirstSizeAndMaximised)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbPalettes)";
  journeyapp::startApplication();
  FWEMainWindow *main = journey::showMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
  fwtest::TempDir root("fwe_journey_insert_palette");
  root.write("plant.map", journey::plantMap());
  root.write("annex.map", journey::plantMap());
  QDockWidget *tools = main->insertToolBar();
  ASSERT_NE(nullptr, tools);
  const QRect screen = main->screen()->availableGeometry();
  // The first size (wider where the screen would have room beside it for
  // the tools), in the middle of the screen.
  const int side = qMax(0, qMin((screen.width() - 1000) / 2, tools->sizeHint().width() - 10));
  main->showNormal();
  const QRect normal(screen.left() + side, screen.top() + 40, screen.width() - 2 * side, 600);
  main->setGeometry(normal);
  ASSERT_TRUE(waitFor([&] { return main->width() == screen.width() - 2 * side; }));
  std::printf("Insert Map Tools %dx%d, main window %d,%d %dx%d, screen %dx%d\n",
              tools->sizeHint().width(), tools->sizeHint().height(), main->x(), main->y(),
              main->width(), main->height(), screen.width(), screen.height());
  for (bool isMaximised : {false, true})
  {
    SCOPED_TRACE(isMaximised);
    if (isMaximised)
      maximise(main);
    const QString local = QString::fromStdString(root.file("plant.map"));
    FWEEditMapWindow *map = journeyapp::openMap(local);
    ASSERT_NE(nullptr, map);
    main->activateEditWindow(map);
    flushEvents();

    // File > Insert Map... with another map: the insert starts and its tools open.
    journeyapp::answerFileDialog(QString::fromStdString(root.file("annex.map")));
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Insert Map...")));
    ASSERT_TRUE(waitFor([&] { return tools->isVisible(); }, 60000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    flushEvents();
    keepScreen(isMaximised ? QStringLiteral("insert_map_palette_maximised")
                           : QStringLiteral("insert_map_palette"));
    const QString fault = placementFault(tools, map);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    // Restored (when it opened maximised) and maximised with the tools
    // open, and the window moved: the tools go with it.
    const QStringList moved = followFaults(
        tools, map, map->mapViewWidget(),
        isMaximised ? QStringLiteral("insert_opened_maximised") : QStringLiteral("insert"), normal);
    EXPECT_TRUE(moved.isEmpty()) << moved.join(QLatin1Char('\n')).toStdString();

    auto *insert = qobject_cast<FWEActionsMapInsert *>(main->actionSet(3));
    ASSERT_NE(nullptr, insert);
    insert->cancelAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !tools->isVisible(); }));
    map->close();
    ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));
  }
  main->showNormal();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyPalettes, RouteBuilderTabsShowTheirWholeTexts)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbPalettes)";
  journeyapp::startApplication();
  FWEMainWindow *main = journey::showMainWindow();
  // The main window's size the first time the program runs.
  main->showNormal();
  main->setGeometry(
      QRect(main->screen()->availableGeometry().topLeft() + QPoint(40, 40), QSize(1000, 600)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
  fwtest::TempDir root("fwe_journey_route_tabs");
  root.write("plant.map", journey::plantMap());

  // A map of the user's own and a robot's map (its tool bar holds the
  // robot's buttons too).
  FWEEditMapWindow *local = journeyapp::openMap(QString::fromStdString(root.file("plant.map")));
  ASSERT_NE(nullptr, local);
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  journey::chooseWindows(false, false, true);
  // The robot's boxes (its word that it is about to shut down) would cover
  // the panes.
  journey::Poll answer(
      []
      {
        for (QWidget *widget : QApplication::topLevelWidgets())
          if (widget->isVisible() && widget->inherits("KxQRobotDockingStatusDialog"))
            widget->hide();
          else if (auto *box = qobject_cast<KxQMessageBox *>(widget))
            if (box->isVisible())
              box->done(0);
      });
  const int robotId =
      journey::connectAs(fixture.server(), QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *robotMap = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        robotMap = qobject_cast<FWEEditMapWindow *>(
            main->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
        return robotMap != nullptr && robotMap->mapData() != nullptr &&
               robotMap->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
               robotMap->pane(FWEEditMapWindow::ROUTE_PANE) != nullptr;
      },
      60000));

  // What a map window's Route Builder cuts of its tabs, once it is shown.
  auto cutOf = [&](FWEEditMapWindow *map, bool isElideAllowed)
  {
    main->activateEditWindow(map);
    QWidget *pane = map->pane(FWEEditMapWindow::ROUTE_PANE);
    map->tabBox()->setCurrentIndex(map->tabBox()->indexOf(pane));
    if (!waitFor([&] { return pane->isVisible(); }))
      return std::string("the Route Builder does not show");
    flushEvents();
    const QList<FWETabWidget *> lists = pane->findChildren<FWETabWidget *>();
    QStringList cut;
    if (lists.size() != 2)
      cut << QStringLiteral("%1 tab widgets").arg(lists.size());
    for (const FWETabWidget *tabs : lists)
      cut << cutTabs(tabs, isElideAllowed);
    return cut.join(QLatin1Char('\n')).toStdString();
  };
  // The map's own tool bar fits beside elided tabs: it keeps all its
  // buttons; so does the robot's map, Show Robot among them.
  EXPECT_EQ("", cutOf(local, true)) << "in the default window";
  EXPECT_EQ("", foldedToolBar(local).toStdString()) << "in the default window";
  EXPECT_EQ("", cutOf(robotMap, true)) << "the robot's map in the default window";
  keepScreen(QStringLiteral("route_builder_tabs_robot"));
  EXPECT_EQ("", foldedToolBar(robotMap).toStdString()) << "the robot's map in the default window";
  EXPECT_NE(nullptr, journey::showRobotButton(robotMap)) << "in the default window";
  // The robot shown: Stop, Show Robot and the robot's commands come first
  // and show; the map's own buttons after them may fold away.
  ASSERT_TRUE(journey::showRobot(robotMap, robotId));
  flushEvents();
  keepScreen(QStringLiteral("route_builder_tabs_robot_shown"));
  const QString folded = foldedToolBar(robotMap);
  std::printf("the robot's map with the robot shown: %s\n", qPrintable(folded));
  for (const char *shown :
       {"StopAction", "ShowRobotAction", "SendToPointAction", "SendToGoalAction", "DockAction"})
    EXPECT_FALSE(folded.contains(QLatin1String(shown))) << shown << " in " << folded.toStdString();
  main->activateEditWindow(local);
  keepScreen(QStringLiteral("route_builder_tabs"));

  // Maximised, the Route Builder takes the width of its tabs and leaves the
  // map its whole tool bar (Show Robot among its buttons).
  maximise(main);
  EXPECT_EQ("", cutOf(local, false)) << "maximised";
  EXPECT_EQ("", foldedToolBar(local).toStdString()) << "maximised";
  EXPECT_EQ("", cutOf(robotMap, false)) << "the robot's map maximised";
  EXPECT_EQ("", foldedToolBar(robotMap).toStdString()) << "the robot's map maximised";
  EXPECT_NE(nullptr, journey::showRobotButton(robotMap));
  keepScreen(QStringLiteral("route_builder_tabs_maximised"));

  local->close();
  ASSERT_TRUE(journey::disconnectRobot(fixture.server(), robotId));
  fixture.stop();
  main->showNormal();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
