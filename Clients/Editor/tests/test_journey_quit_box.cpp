// Quitting with a box or a dialog up, end to end in the application's main
// window and inside the application's own event loop, as the program runs
// it: a map file the reader refuses puts up its error box, or a goal of a
// map opens its Edit Item dialog; then the session ends, through the quit
// signals (SIGTERM, as a logout sends it) or the main window's close. The
// window under the box goes while the box is up; the event loop then ends
// in order, and nothing touches the window that went (the address checker
// would stop the program). Each ending is a suite of its own: a process
// quits its application once.
#include "journey_app_support.h"

#include "FWECore/FWEQuitSignalNotifier.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace journeyquitbox
{
enum class Ending
{
  QUIT_SIGNAL,
  MAIN_WINDOW_CLOSE
};

/// What a run saw: the text of the box or the title of the dialog the
/// session ended under, and the event loop's exit code.
struct Seen
{
  QString modal;
  int exitCode = -1;
};

/// The main window as the application shows it, with its quit signals.
FWEMainWindow *showMainWindow()
{
  kxqtest::resetEnv(QStringLiteral("JourneyQuitBox"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1100, 800);
  main->show();
  kxqtest::flushEvents();
  return main;
}

/// Ends the session from inside the modal's own event loop.
void endSession(Ending ending)
{
  if (ending == Ending::QUIT_SIGNAL)
    ::raise(SIGTERM);
  else
    FWEMainWindow::getIt()->close();
}

/// Runs the application's event loop, as the program does, until the
/// session ends; start runs once the loop turns. A session that does not
/// end within the limit ends the loop with 99.
int runApplication(const std::function<void()> &start)
{
  FWEQuitSignalNotifier quitSignals;
  QObject::connect(&quitSignals, &FWEQuitSignalNotifier::quitRequested,
                   &FWEMainWindow::quitRequested);
  quitSignals.listen();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(180000);
  QTimer::singleShot(0, start);
  return QApplication::exec();
}

/// A map file the reader refuses: File > Open puts up the map window's
/// error box, and the session ends under it.
Seen quitUnderMapErrorBox(Ending ending)
{
  FWEMainWindow *main = showMainWindow();
  fwtest::TempDir dir("journey_quit_box");
  const QString refused = QString::fromStdString(dir.write("refused.map", ""));
  Seen seen;
  kxqtest::whenModal<QMessageBox>(
      [&seen, ending](QMessageBox *box)
      {
        seen.modal = box->text();
        endSession(ending);
      });
  seen.exitCode = runApplication(
      [refused]
      {
        journeyapp::answerFileDialog(refused);
        journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open..."));
      });
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(journeyapp::openEditWindows().isEmpty());
  return seen;
}

/// A map with goals: Return on a chosen one opens its Edit Item dialog, and
/// the session ends under it.
Seen quitUnderEditItemDialog(Ending ending)
{
  FWEMainWindow *main = showMainWindow();
  fwtest::TempDir dir("journey_quit_dialog");
  const QString plant = QString::fromStdString(
      dir.write("plant.map", "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 0\n"
                             "PointsAreSorted: false\nResolution: 100\n"
                             "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                             "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\nDATA\n"));
  Seen seen;
  kxqtest::whenModal<FWEEditDialogMapItem>(
      [&seen, ending](FWEEditDialogMapItem *dialog)
      {
        seen.modal = dialog->windowTitle();
        endSession(ending);
      });
  seen.exitCode = runApplication(
      [plant]
      {
        FWEEditMapWindow *window = journeyapp::openMap(plant);
        if (window == nullptr)
          return;
        KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Shelf"));
        if (goal == nullptr)
          return;
        KxQMapViewWidget *view = window->mapViewWidget();
        const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
        journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        journeyapp::click(view, at);
        QTest::keyClick(view, Qt::Key_Return);
      });
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(journeyapp::openEditWindows().isEmpty());
  return seen;
}
} // namespace journeyquitbox

using namespace journeyquitbox;

TEST(JourneyQuitBoxSignal, SigtermWithTheMapErrorBoxUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  const Seen seen = quitUnderMapErrorBox(Ending::QUIT_SIGNAL);
  EXPECT_EQ(0, seen.exitCode);
  EXPECT_TRUE(
      seen.modal.startsWith(QStringLiteral("An error occurred while opening \"refused.map\"")))
      << seen.modal.toStdString();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyQuitBoxClose, MainWindowCloseWithTheMapErrorBoxUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  const Seen seen = quitUnderMapErrorBox(Ending::MAIN_WINDOW_CLOSE);
  EXPECT_EQ(0, seen.exitCode);
  EXPECT_TRUE(
      seen.modal.startsWith(QStringLiteral("An error occurred while opening \"refused.map\"")))
      << seen.modal.toStdString();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyQuitBoxDialog, SigtermWithTheEditItemDialogUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  const Seen seen = quitUnderEditItemDialog(Ending::QUIT_SIGNAL);
  EXPECT_EQ(0, seen.exitCode);
  EXPECT_FALSE(seen.modal.isEmpty()) << "the Edit Item dialog came up";
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
