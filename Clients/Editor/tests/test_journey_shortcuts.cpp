// Every key of the real main window reaches one thing: in each state a user
// meets (no document, a map window, a scan window, a robot's map window
// before and after its robot is shown, the fleet window), with each tab of a map window
// shown and the focus on any widget that can take it, no key is answered by
// two enabled actions, shortcuts or mnemonics at once. Alt+Y and Alt+N answer
// the question on an unusually small item. And Alt+S, pressed on a robot's
// map window, stops the robot.
#include "journey_app_support.h"
#include "journey_robot_support.h"
#include "shortcut_clashes.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_shortcuts
{
FWEMainWindow *mainWin()
{
  return FWEMainWindow::getIt();
}

/// The clashes of the main window as it stands, each line with the state.
QStringList clashesIn(const QString &state)
{
  flushEvents();
  QApplication::setActiveWindow(mainWin());
  QStringList lines;
  for (const QString &line : fwetest::shortcutClashes(mainWin()))
    lines << QStringLiteral("[%1] %2").arg(state, line);
  return lines;
}

/// The clashes of a map window with each of its tabs shown in turn.
QStringList clashesOfMapWindow(FWEEditMapWindow *window, const QString &state)
{
  mainWin()->activateEditWindow(window);
  if (window->mapViewWidget() != nullptr)
    window->mapViewWidget()->setFocus(Qt::OtherFocusReason);
  QStringList lines;
  KxQPseudoTabWidget *tabs = window->tabBox();
  if (tabs == nullptr)
    return clashesIn(state);
  const int current = tabs->currentIndex();
  for (int i = 0; tabs->widget(i) != nullptr; ++i)
  {
    if (!tabs->isTabVisible(i))
      continue;
    tabs->setCurrentIndex(i);
    lines << clashesIn(
        QStringLiteral("%1, tab %2").arg(state, journeyapp::plainText(tabs->tabText(i))));
  }
  tabs->setCurrentIndex(current);
  return lines;
}

bool has(const std::vector<std::string> &names, const std::string &name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// What the question on an unusually small item saw when answered with a
/// key letter (Alt plus key) as a user presses it.
struct SmallItemAnswer
{
  QString asked;
  bool isStillUp = false; ///< the key left the box up (Escape closed it)
  bool isMade = false;    ///< the item was made
};

/// Draws a forbidden line a pixel long on the map window and answers the
/// question that comes up inside the release; the line, if made, is taken
/// back.
SmallItemAnswer answerSmallLine(FWEEditMapWindow *window, Qt::Key key)
{
  // Shared with the watch for the box, which outlives this call when no box comes.
  auto seen = std::make_shared<SmallItemAnswer>();
  const QString type = QStringLiteral("ForbiddenLine");
  const int before = window->mapData()->objects(type, 0).size();
  window->drawActions()->drawAction(type)->trigger();
  KxQAction *snap = window->drawActions()->snapAction();
  if (snap != nullptr && snap->isChecked())
    snap->trigger();
  kxqtest::whenModal<KxQOptionalMessageBox>(
      [seen, key](KxQOptionalMessageBox *box)
      {
        seen->asked = box->text();
        // The window manager gives the new box the focus.
        QApplication::setActiveWindow(box);
        QTest::keyClick(box, key, Qt::AltModifier);
        // A key letter clicks its button as a click animates it.
        QPointer<KxQOptionalMessageBox> asking(box);
        seen->isStillUp = !waitFor([&] { return asking.isNull() || !asking->isVisible(); }, 10000);
        if (seen->isStillUp)
          QTest::keyClick(box, Qt::Key_Escape);
      });
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, 4000, 3000);
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  journeyapp::drag(view, at, at + QPoint(1, 0));
  waitFor([&] { return !seen->asked.isEmpty() && QApplication::activeModalWidget() == nullptr; },
          30000);
  seen->isMade = window->mapData()->objects(type, 0).size() == before + 1;
  if (seen->isMade)
  {
    window->undoStack()->undo();
    window->undoStack()->setClean();
  }
  window->drawActions()->selectAction()->trigger();
  flushEvents();
  return *seen;
}
} // namespace journey_shortcuts

using namespace journey_shortcuts;

TEST(JourneyShortcuts, NoKeyReachesTwoThingsInAnyStateAndAltSStopsTheRobot)
{
  journeyapp::startApplication();
  journey::showMainWindow();
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("\"map != NULL\" in KxQMap/KxQMapViewMousePoseMarkHandler"),
             QStringLiteral("the fleet window's robot gets its send and localize handlers "
                            "before its map view has a map"));
  trap.stage(QStringLiteral("no document"));
  QStringList clashes;
  clashes << clashesIn(QStringLiteral("no document"));

  // A map file of the user's own.
  fwtest::TempDir root("fwe_journey_shortcuts");
  root.write("plant.map", journey::plantMap());
  const QString local = QString::fromStdString(root.file("plant.map"));
  journeyapp::answerFileDialog(local);
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")));
  FWEEditMapWindow *localMap = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        localMap = journeyapp::windowOf<FWEEditMapWindow>(local);
        return journeyapp::isMapShown(localMap);
      },
      60000));
  trap.stage(QStringLiteral("a map window"));
  clashes << clashesOfMapWindow(localMap, QStringLiteral("a map window"));
  // Select's own key, on the map with the Draw tab shown.
  KxQAction *select = localMap->drawActions()->selectAction();
  localMap->tabBox()->setCurrentIndex(
      localMap->tabBox()->indexOf(localMap->pane(FWEEditMapWindow::DRAW_PANE)));
  localMap->mapViewWidget()->setFocus(Qt::OtherFocusReason);
  flushEvents();
  // The eraser takes over; Select's key takes it back.
  QTest::keyClick(localMap->mapViewWidget(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(localMap->drawActions()->eraserAction()->isChecked());
  ASSERT_FALSE(select->isChecked());
  QTest::keyClick(localMap->mapViewWidget(), Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(select->isChecked());
  EXPECT_FALSE(localMap->drawActions()->eraserAction()->isChecked());

  // The question on an unusually small item: Alt+N keeps it from being
  // made, Alt+Y makes it.
  trap.stage(QStringLiteral("the small-item question"));
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/verySmallObjectMsg"), true);
  for (const bool isYes : {false, true})
  {
    SCOPED_TRACE(isYes ? "Alt+Y" : "Alt+N");
    const SmallItemAnswer seen = answerSmallLine(localMap, isYes ? Qt::Key_Y : Qt::Key_N);
    EXPECT_TRUE(seen.asked.contains(QStringLiteral("You have just created an unusually small")))
        << seen.asked.toStdString();
    EXPECT_FALSE(seen.isStillUp) << "the key left the box up";
    EXPECT_EQ(isYes, seen.isMade);
  }

  // A scan log in its window.
  trap.stage(QStringLiteral("a scan window"));
  journeyapp::quietScanner();
  const QString log =
      QString::fromStdString(root.write("corridor.2d", scantest::corridorLoop(20).text));
  FWEEditScanWindow *scan = journeyapp::openScanLog(log);
  ASSERT_NE(nullptr, scan);
  mainWin()->activateEditWindow(scan);
  clashes << clashesIn(QStringLiteral("a scan window"));
  scan->close();
  localMap->close();
  ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));

  // The robot, which takes every command of the robot menu and tool bars;
  trap.stage(QStringLiteral("a robot"));
  // its map and fleet windows open on connect.
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret", "commands"});
  ASSERT_NE(0, port);
  const QString server = fixture.server();
  journey::RobotWindows windows =
      journey::connectWithMapAndFleet(server, QStringLiteral("operator"), QStringLiteral("secret"));
  const int robotId = windows.robotId;
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *map = windows.map;
  ASSERT_NE(nullptr, map);
  FWEEditFleetWindow *fleet = windows.fleet;
  ASSERT_NE(nullptr, fleet);
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(waitFor([&] { return map->robotActions()->isStopAvailable(); }));
  // The robot's map, still to be drawn on, before its robot is shown.
  if (map->robotIdOfMiniVigilux() != robotId)
    clashes << clashesOfMapWindow(map, QStringLiteral("a robot's map window, robot not shown"));
  ASSERT_TRUE(journey::showRobot(map, robotId));
  clashes << clashesOfMapWindow(map, QStringLiteral("a robot's map window"));
  mainWin()->activateEditWindow(fleet);
  clashes << clashesIn(QStringLiteral("the fleet window"));

  for (const QString &line : clashes)
    std::printf("clash: %s\n", qPrintable(line));
  EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();

  // Alt+S on the robot's map window, with its Draw tab shown: the robot
  // stops.
  trap.stage(QStringLiteral("Alt+S"));
  mainWin()->activateEditWindow(map);
  map->tabBox()->setCurrentIndex(map->tabBox()->indexOf(map->pane(FWEEditMapWindow::DRAW_PANE)));
  QApplication::setActiveWindow(mainWin());
  map->mapViewWidget()->setFocus(Qt::OtherFocusReason);
  flushEvents();
  ASSERT_FALSE(has(fixture.commandNames(), "stop"));
  QTest::keyClick(map->mapViewWidget(), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(waitFor([&] { return has(fixture.commandNames(), "stop"); }));

  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  std::printf("%s\n", qPrintable(trap.known()));
}
