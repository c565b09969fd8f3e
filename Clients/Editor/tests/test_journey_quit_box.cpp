// Quitting with a box or a dialog up, end to end in the application's main
// window and inside the application's own event loop, as the program runs
// it: an error box, an item editor, the small-item question, a file dialog,
// the login dialog, the save question, or a save under way; then the session
// ends, through the quit signals (SIGTERM, as a logout sends it, or SIGINT).
// What runs modally ends first, answered as its close button answers it; a
// question on unsaved work stays up for its answer. The windows then close
// from the top-level loop, and nothing touches a window that went (the
// address checker would stop the program). The main window's close button
// (the window system's close message) does nothing under a modal box: its
// Esc comes first. Each ending is a suite of its own: a process quits its
// application once.
#include "journey_app_support.h"

#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWEClient/FWEToolkitInitializer.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWETransfer/FWEFileTransferConfirmDialog.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QFileDialog>
#include <QTableWidget>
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
  INTERRUPT_SIGNAL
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
  ::raise(ending == Ending::QUIT_SIGNAL ? SIGTERM : SIGINT);
}

/// Runs act once, on the first shown modal that isIt takes.
void whenModalIs(const std::function<bool(QWidget *)> &isIt,
                 const std::function<void(QWidget *)> &act)
{
  QTimer *poll = kxqtest::armedPoll();
  QObject::connect(poll, &QTimer::timeout,
                   [poll, isIt, act]
                   {
                     QWidget *modal = QApplication::activeModalWidget();
                     if (modal == nullptr || !modal->isVisible() || !isIt(modal))
                       return;
                     poll->stop();
                     poll->deleteLater();
                     act(modal);
                   });
  poll->start(10);
}

/// The text of a box of either kind, else the window's title.
QString modalText(QWidget *modal)
{
  if (auto *box = qobject_cast<QMessageBox *>(modal))
    return box->text();
  if (auto *box = qobject_cast<KxQMessageBox *>(modal))
    return box->text();
  return modal->windowTitle();
}

/// A box whose text starts so.
std::function<bool(QWidget *)> boxSaying(const QString &start)
{
  return [start](QWidget *modal) { return modalText(modal).startsWith(start); };
}

/// Ends the session under the first modal that isIt takes; its text or
/// title is what was seen.
void endSessionUnder(Seen *seen, Ending ending, const std::function<bool(QWidget *)> &isIt)
{
  whenModalIs(isIt,
              [seen, ending](QWidget *modal)
              {
                seen->modal = modalText(modal);
                endSession(ending);
              });
}

/// Runs the application's event loop until the session ends; start runs
/// once the loop turns.
int runApplication(const std::function<void()> &start)
{
  return journeyapp::runApplication(start, journeyapp::envNumber("FW_QUIT_BOX_LIMIT_MS", 180000));
}

/// A small hall with two named goals.
const char *const PLANT_MAP = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 0\n"
                              "PointsAreSorted: false\nResolution: 100\n"
                              "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                              "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\nDATA\n";

/// After the session ended: the main window and every map window went.
void expectAllClosed(FWEMainWindow *main)
{
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(journeyapp::openEditWindows().isEmpty());
}

/// Ends the session under the first modal that isIt takes, once start has
/// brought it up; the session's exit code and what was seen.
Seen quitUnder(Ending ending, const std::function<bool(QWidget *)> &isIt,
               const std::function<void()> &start)
{
  FWEMainWindow *main = showMainWindow();
  Seen seen;
  endSessionUnder(&seen, ending, isIt);
  seen.exitCode = runApplication(start);
  expectAllClosed(main);
  return seen;
}

template <class D>
std::function<bool(QWidget *)> isA()
{
  return [](QWidget *modal) { return qobject_cast<D *>(modal) != nullptr; };
}

/// A map file the reader refuses: File > Open puts up the map window's
/// error box, and the session ends under it.
Seen quitUnderMapErrorBox(Ending ending)
{
  fwtest::TempDir dir("journey_quit_box");
  const QString refused = QString::fromStdString(dir.write("refused.map", ""));
  return quitUnder(ending, isA<QMessageBox>(),
                   [refused]
                   {
                     journeyapp::answerFileDialog(refused);
                     journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open..."));
                   });
}

/// The view of the plant map opened through File > Open; null when it did
/// not open.
KxQMapViewWidget *openPlant(const QString &plant, FWEEditMapWindow **opened = nullptr)
{
  FWEEditMapWindow *window = journeyapp::openMap(plant);
  if (opened != nullptr)
    *opened = window;
  return window != nullptr ? window->mapViewWidget() : nullptr;
}

/// A map with goals: Return on a chosen one opens its Edit Item dialog, and
/// the session ends under it.
Seen quitUnderEditItemDialog(Ending ending)
{
  fwtest::TempDir dir("journey_quit_dialog");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  return quitUnder(ending, isA<FWEEditDialogMapItem>(),
                   [plant]
                   {
                     FWEEditMapWindow *window = nullptr;
                     KxQMapViewWidget *view = openPlant(plant, &window);
                     KxQGoalData *goal = view != nullptr
                                             ? window->mapData()->findGoal(QStringLiteral("Shelf"))
                                             : nullptr;
                     if (goal == nullptr)
                       return;
                     const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
                     journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
                     journeyapp::click(view, at);
                     QTest::keyClick(view, Qt::Key_Return);
                   });
}

/// Draws with the map window's draw tool of that type, from one map point
/// to another; the tool's boxes come up inside the release.
void drawWith(FWEEditMapWindow *window, const QString &type, QPointF from, QPoint offset)
{
  KxQAction *draw = window->drawActions()->drawAction(type);
  if (draw == nullptr || !draw->isEnabled())
    return;
  draw->trigger();
  KxQAction *snap = window->drawActions()->snapAction();
  if (snap != nullptr && snap->isChecked())
    snap->trigger();
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, from.x(), from.y());
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  if (offset.isNull())
    journeyapp::click(view, at);
  else
    journeyapp::drag(view, at, at + offset);
}

/// Draw > Goal, a click in the map: the new goal's editor comes up on the
/// draw handler's own stack, and the session ends under it.
Seen quitUnderNewGoalEditor(Ending ending)
{
  fwtest::TempDir dir("journey_quit_draw");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  return quitUnder(ending, isA<FWEEditDialogMapItem>(),
                   [plant]
                   {
                     FWEEditMapWindow *window = nullptr;
                     if (openPlant(plant, &window) != nullptr)
                       drawWith(window, QStringLiteral("Goal"), QPointF(4000, 4500), QPoint(30, 0));
                   });
}

/// A forbidden line a pixel long: the question on an unusually small item
/// comes up inside the mouse release, and the session ends under it.
Seen quitUnderSmallLineQuestion(Ending ending)
{
  fwtest::TempDir dir("journey_quit_small");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  return quitUnder(ending, boxSaying(QStringLiteral("You have just created an unusually small")),
                   [plant]
                   {
                     FWEEditMapWindow *window = nullptr;
                     if (openPlant(plant, &window) != nullptr)
                       drawWith(window, QStringLiteral("ForbiddenLine"), QPointF(4000, 4500),
                                QPoint(1, 0));
                   });
}

/// File > Insert Map... with a file the reader refuses: the inserter's
/// error box, and the session ends under it.
Seen quitUnderInsertErrorBox(Ending ending)
{
  fwtest::TempDir dir("journey_quit_insert");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  const QString refused = QString::fromStdString(dir.write("refused.map", "not a map\n"));
  return quitUnder(ending, isA<QMessageBox>(),
                   [plant, refused]
                   {
                     if (openPlant(plant) == nullptr)
                       return;
                     journeyapp::answerFileDialog(refused);
                     journeyapp::pick(QStringLiteral("File"), QStringLiteral("Insert Map..."));
                   });
}

/// The file dialog of File > Open, and the session ends under it.
Seen quitUnderFileDialog(Ending ending)
{
  return quitUnder(ending, isA<QFileDialog>(),
                   [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")); });
}

/// Drags the plant map's Shelf goal 60 pixels left: the window is edited.
bool editPlant(FWEEditMapWindow *window)
{
  KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Shelf"));
  if (goal == nullptr)
    return false;
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  journeyapp::drag(view, at, at - QPoint(60, 0));
  return window->isModified();
}

/// Where the stored plant map's Shelf goal is; -1 when it cannot be read.
double storedShelfX(const QString &path)
{
  KxMapSimple stored;
  if (!stored.readFile(path.toUtf8().constData()))
    return -1;
  KxMapObject *goal = stored.findMapObject("Shelf", "Goal");
  return goal != nullptr ? goal->getPose().getX() : -1;
}

/// A robot server on loopback that wants a password.
struct LoginRobot
{
  LoginRobot()
  {
    server.login().protocolVersion = "4VYQ";
    server.login().user = "operator";
    server.login().password = "Kq4.shift";
    server.start();
  }
  QString text() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

  fwtest::RobotServer server;
};

/// A robot with a file service over a folder that holds the file the
/// local folder also holds: its download asks before it overwrites.
struct TransferRobot
{
  TransferRobot()
  {
    dir.write("robot/report.txt", "from the robot");
    dir.write("local/report.txt", "kept here");
    server.login().protocolVersion = "4VYQ";
    robot.offer({"update", "stop"});
    server.start();
  }
  QString localFile() const { return QString::fromStdString(dir.dir()) + "/local/report.txt"; }

  fwtest::TempDir dir{"journey_quit_transfer"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir() + "/robot"};
};

/// Selects the file's row in a listing once it is there, then clicks the
/// listing's transfer button.
void transferWhenListed(FWEFileTransferDialog *dialog, int box, const QString &name)
{
  auto *poll = new QTimer(dialog);
  QObject::connect(poll, &QTimer::timeout,
                   [poll, dialog, box, name]
                   {
                     QTableWidget *table = dialog->dirBox(box)->fileTable();
                     for (int row = 0; row < table->rowCount(); ++row)
                       if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == name)
                       {
                         poll->stop();
                         table->clearSelection();
                         table->selectRow(row);
                         dialog->transferButton(box)->click();
                         return;
                       }
                   });
  poll->start(10);
}
} // namespace journeyquitbox

using namespace journeyquitbox;

/// The cases where the session ends under a box or dialog that a close
/// answers: the event loop ends with 0, after every window went.
void expectEndedUnder(const Seen &seen, const QString &modalStart, journeyapp::WarningTrap &trap)
{
  EXPECT_EQ(0, seen.exitCode) << "99: the session did not end";
  EXPECT_TRUE(seen.modal.startsWith(modalStart)) << "under \"" << seen.modal.toStdString() << "\"";
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyQuitBoxSignal, SigtermWithTheMapErrorBoxUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderMapErrorBox(Ending::QUIT_SIGNAL),
                   QStringLiteral("An error occurred while opening \"refused.map\""), trap);
}

TEST(JourneyQuitBoxClose, TheCloseButtonUnderTheMapErrorBoxWaitsForItsEscThenEnds)
{
  // The close button while the box is up: nothing happens (the box stays,
  // no quit starts); the box's Esc, then the close button again ends it.
  journeyapp::WarningTrap trap;
  journeyquitrobots::allowXServerFocusNote(trap);
  FWEMainWindow *main = showMainWindow();
  fwtest::TempDir dir("journey_quit_box");
  const QString refused = QString::fromStdString(dir.write("refused.map", ""));
  journeyquitrobots::UserQuit user(journeyquitrobots::Ending::CLOSE_BUTTON);
  bool isBoxUp = false;
  journey::Poll step(
      [&]
      {
        isBoxUp = isBoxUp || isA<QMessageBox>()(QApplication::activeModalWidget());
        if (isBoxUp)
          user.step();
      });
  const int exitCode = runApplication(
      [refused]
      {
        journeyapp::answerFileDialog(refused);
        journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open..."));
      });
  EXPECT_EQ(0, exitCode) << "99: the session did not end";
  ASSERT_EQ(1, user.boxes.size()) << user.boxes.join('|').toStdString();
  EXPECT_TRUE(user.boxes[0].startsWith(QStringLiteral("An error occurred while opening")))
      << user.boxes[0].toStdString();
  EXPECT_EQ(1, user.closesUnderBoxes);
  EXPECT_FALSE(user.isCloseTakenUnderABox) << "the close under the box quit before its Esc";
  EXPECT_GE(user.requests, 1) << "the close after the box";
  expectAllClosed(main);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyQuitBoxDialog, SigtermWithTheEditItemDialogUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderEditItemDialog(Ending::QUIT_SIGNAL), QStringLiteral("Edit Goal"), trap);
}

TEST(JourneyQuitBoxDrawGoal, SigtermWithANewGoalsEditorUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderNewGoalEditor(Ending::QUIT_SIGNAL), QStringLiteral("Edit Goal"), trap);
}

TEST(JourneyQuitBoxDrawGoalInterrupt, SigintWithANewGoalsEditorUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderNewGoalEditor(Ending::INTERRUPT_SIGNAL), QStringLiteral("Edit Goal"),
                   trap);
}

TEST(JourneyQuitBoxSmallLine, SigtermWithTheSmallItemQuestionUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderSmallLineQuestion(Ending::QUIT_SIGNAL),
                   QStringLiteral("You have just created an unusually small"), trap);
}

TEST(JourneyQuitBoxInsertMap, SigtermWithInsertMapsErrorBoxUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  const Seen seen = quitUnderInsertErrorBox(Ending::QUIT_SIGNAL);
  expectEndedUnder(seen, QString(), trap);
  EXPECT_TRUE(seen.modal.contains(QStringLiteral("refused.map"))) << seen.modal.toStdString();
}

TEST(JourneyQuitBoxFileDialog, SigtermWithTheOpenFileDialogUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderFileDialog(Ending::QUIT_SIGNAL), QString(), trap);
}

TEST(JourneyQuitBoxSmallLineInterrupt, SigintWithTheSmallItemQuestionUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  expectEndedUnder(quitUnderSmallLineQuestion(Ending::INTERRUPT_SIGNAL),
                   QStringLiteral("You have just created an unusually small"), trap);
}

TEST(JourneyQuitBoxLogin, SigtermWithTheLoginDialogUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  LoginRobot robot;
  const QString server = robot.text();
  const Seen seen = quitUnder(Ending::QUIT_SIGNAL, isA<FWERobotLoginDialog>(),
                              [server]
                              {
                                FWEToolBarRobotServer *bar = journey::connectBar();
                                bar->serverComboBox()->setEditText(server);
                                bar->connectButton()->click();
                              });
  expectEndedUnder(seen, QString(), trap);
  EXPECT_FALSE(seen.modal.isEmpty()) << "the login dialog came up";
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
}

/// The session ended (99: it did not), every window went, and the plant
/// map's file holds the moved goal.
void expectEndedWithTheEditSaved(int exitCode, FWEMainWindow *main, const QString &plant,
                                 journeyapp::WarningTrap &trap)
{
  EXPECT_EQ(0, exitCode) << "99: the session did not end";
  expectAllClosed(main);
  const double shelfX = storedShelfX(plant);
  EXPECT_GT(shelfX, 0);
  EXPECT_LT(shelfX, 6000 - 100) << "the moved goal was not saved";
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneyQuitBoxSaveQuestion, SigtermLeavesTheSaveQuestionUpAndQuitsAfterItsAnswer)
{
  // File > Close of an edited map asks; a quit signal while it is up waits
  // for the answer (a silent No would lose the edit), then goes on.
  journeyapp::WarningTrap trap;
  FWEMainWindow *main = showMainWindow();
  fwtest::TempDir dir("journey_quit_question");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  QString asked;
  bool isUpAfterTheQuit = false;
  whenModalIs(boxSaying(QStringLiteral("Save changes to plant.map?")),
              [&](QWidget *modal)
              {
                asked = modalText(modal);
                QPointer<QMessageBox> box(qobject_cast<QMessageBox *>(modal));
                ::raise(SIGTERM);
                // Once the quit is taken, and every deletion it posted done:
                // the question is still up; the user answers Yes.
                QTimer *poll = kxqtest::armedPoll();
                QObject::connect(poll, &QTimer::timeout,
                                 [poll, box, main, &isUpAfterTheQuit]
                                 {
                                   if (!main->isCloseDeferred())
                                     return;
                                   poll->stop();
                                   poll->deleteLater();
                                   kxqtest::flushEvents();
                                   isUpAfterTheQuit = !box.isNull() && box->isVisible();
                                   if (isUpAfterTheQuit)
                                     box->button(QMessageBox::Yes)->click();
                                 });
                poll->start(10);
              });
  const int exitCode = runApplication(
      [plant]
      {
        FWEEditMapWindow *window = nullptr;
        if (openPlant(plant, &window) != nullptr && editPlant(window))
          journeyapp::pick(QStringLiteral("File"), QStringLiteral("Close"));
      });
  EXPECT_EQ(QStringLiteral("Save changes to plant.map?"), asked);
  EXPECT_TRUE(isUpAfterTheQuit) << "the question went without an answer";
  expectEndedWithTheEditSaved(exitCode, main, plant, trap);
}

TEST(JourneyQuitBoxSaveUnderWay, FileExitDuringASaveEndsOnceTheFileIsWritten)
{
  // File > Exit in the turn that starts a save: the window refuses to close
  // while it saves; it closes once the file is written, and the quit goes on.
  journeyapp::WarningTrap trap;
  FWEMainWindow *main = showMainWindow();
  fwtest::TempDir dir("journey_quit_saving");
  const QString plant = QString::fromStdString(dir.write("plant.map", PLANT_MAP));
  bool wasSaving = false;
  const int exitCode = runApplication(
      [plant, &wasSaving]
      {
        FWEEditMapWindow *window = nullptr;
        if (openPlant(plant, &window) == nullptr || !editPlant(window))
          return;
        window->save();
        wasSaving = window->isSaveInProgress();
        journeyapp::pick(QStringLiteral("File"), QStringLiteral("Exit"));
      });
  EXPECT_TRUE(wasSaving);
  expectEndedWithTheEditSaved(exitCode, main, plant, trap);
}

TEST(JourneyQuitBoxTransfer, SigtermWithADownloadsOverwriteQuestionUpEndsInOrder)
{
  journeyapp::WarningTrap trap;
  TransferRobot robot;
  const std::string root = robot.dir.dir();
  const int port = robot.server.port();
  const Seen seen = quitUnder(
      Ending::QUIT_SIGNAL, isA<FWEFileTransferConfirmDialog>(),
      [root, port]
      {
        const int robotId = FWEToolkitInitializer::getIt()->connectToServer(
            KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", port, "R"));
        if (robotId == 0 || !kxqtest::waitFor(
                                [robotId]
                                {
                                  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
                                  return toolkit != nullptr && toolkit->isInit();
                                }))
          return;
        auto *prefs =
            qobject_cast<FWEFileTransferUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(0));
        prefs->setLocalPathName(QString::fromStdString(root) + "/local");
        auto *dialog =
            new FWEFileTransferDialog(QStringLiteral("Transfer"), robotId, FWEMainWindow::getIt());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        transferWhenListed(dialog, 0, QStringLiteral("report.txt"));
      });
  expectEndedUnder(seen, QString(), trap);
  EXPECT_FALSE(seen.modal.isEmpty()) << "the overwrite question came up";
  EXPECT_EQ(QByteArray("kept here"), journeyapp::fileBytes(robot.localFile()))
      << "a quit answers the question as its close does: nothing is overwritten";
}
