// The waits of a robot's file transfers that loop on their own, end to end
// in the real main window and the application's own loop, the robot (the
// fixture, in this process) holding its answers.
// File > Open on Robot, its box waiting for another transfer to end
// ("Waiting for other file transfers to complete...") or for its own
// download, then a quit: the quit gives the open up; the box it closed stays
// closed, the Open on Robot dialog does not come back, nothing opens, and
// the application ends as soon as the robot's connection has closed. The
// close button does nothing under the box: the user's Esc there gives the
// open up first, then the close button ends the application.
// File > Save of a robot's map waiting for its turn keeps the edit whatever
// comes: the box's Esc or Cancel gives the save up, nothing sent, the window
// still modified, and the box does not come back when the other transfer
// ends; a quit ends the wait and the window asks at once; the robot lost
// offers the local copy, as for every window of a lost robot.
// Each case is a suite of its own: a process quits its application once.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileDialog.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

namespace journeyquittransferwaits
{
using namespace journeyquitrobots;

/// What the open waits for when the user quits.
enum class Wait
{
  /// Another download, which the robot never answers, holds the robot's
  /// transfers: the box waits for its turn.
  OTHER_TRANSFER,
  /// The open's own download, which the robot holds.
  OWN_DOWNLOAD
};

/// Counts how often a window of a kind comes up, every show of it, while it
/// lives.
class Shows : public QObject
{
public:
  explicit Shows(std::function<bool(QObject *)> isCounted) : myIsCounted(std::move(isCounted))
  {
    qApp->installEventFilter(this);
  }
  ~Shows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow() && myIsCounted(watched))
      ++count;
    return false;
  }
  int count = 0;

private:
  std::function<bool(QObject *)> myIsCounted;
};

/// The open's progress box, once made.
QDialog *openProgressBox()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(widget))
      if (dialog->objectName() == QLatin1String("OpenRemoteProgress"))
        return dialog;
  return nullptr;
}

QString messageOf(QDialog *box)
{
  auto *label =
      box != nullptr ? box->findChild<KxQLabel *>(QStringLiteral("messageLabel")) : nullptr;
  return label != nullptr ? label->text() : QString();
}

/// Another download, which the robot holds, asked for through the robot's
/// transfers: what comes after it waits for its turn. True once the robot
/// holds it.
bool holdAnotherDownload(MapRobot &robot, int robotId, const fwtest::TempDir &local)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQFileTransferMgr *mgr = toolkit != nullptr ? toolkit->getFileTransferMgr() : nullptr;
  if (mgr == nullptr)
    return false;
  robot.files.setHoldGets(true);
  mgr->getFile(QStringLiteral("current.map"), QString::fromStdString(local.file("held.map")));
  return kxqtest::waitFor([&] { return robot.files.heldGets() == 1; });
}

void quitDuringOpenOnRobot(Ending ending, Wait wait)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitTransferWaits"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  robot.files.setHoldGets(true);
  const int robotId = journey::connectWithoutWindows(robot.text());
  ASSERT_NE(0, robotId);
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
        return toolkit != nullptr && toolkit->isInit() && toolkit->getFileTransferMgr() != nullptr;
      }));
  fwtest::TempDir local("fwe_journey_quit_open");
  if (wait == Wait::OTHER_TRANSFER)
  {
    ASSERT_TRUE(holdAnotherDownload(robot, robotId, local));
  }
  QAction *openOnRobot =
      journeyapp::menuEntry(QStringLiteral("File"), QStringLiteral("Open on Robot"));
  ASSERT_NE(nullptr, openOnRobot);
  ASSERT_NE(nullptr, openOnRobot->menu());
  QAction *robotEntry =
      journeyapp::findEntry(openOnRobot->menu(), QStringLiteral("1: ") + robot.text());
  ASSERT_NE(nullptr, robotEntry);

  const QString awaited = wait == Wait::OTHER_TRANSFER
                              ? QStringLiteral("Waiting for other file transfers to complete")
                              : QStringLiteral("Opening file current.map on robot");
  UserQuit user(ending);
  QPointer<FWEOpenRemoteFileDialog> dialog;
  QPointer<QDialog> box;
  Shows dialogShows([](QObject *window)
                    { return qobject_cast<FWEOpenRemoteFileDialog *>(window) != nullptr; });
  Shows boxShows([](QObject *window)
                 { return window->objectName() == QLatin1String("OpenRemoteProgress"); });
  int boxShowsAtQuit = -1;
  int ticksWaiting = 0;
  bool isOpenClicked = false;
  // Gets the robot answered when a quit went unheard, so that the journey
  // fails instead of hanging.
  int released = 0;
  int windowsAdded = 0;
  QObject counting;
  QObject::connect(main, &FWEMainWindow::editWindowAdded, &counting,
                   [&windowsAdded] { ++windowsAdded; });
  QString awaitedText;
  QElapsedTimer clock;
  journey::Poll step(
      [&]
      {
        if (dialog.isNull())
          dialog = main->findChild<FWEOpenRemoteFileDialog *>();
        if (box.isNull())
          box = openProgressBox();
        if (!isOpenClicked)
        {
          // Open, with the map the robot uses chosen, once it is listed.
          KxQComboBox *maps =
              dialog.isNull() ? nullptr : dialog->comboBox(FWEFileFormats::MAP_TARGET);
          if (maps == nullptr || !dialog->isVisible() || maps->count() == 0 ||
              !dialog->okButton()->isEnabled())
            return;
          // The map alone, as the user ticks it.
          for (int target : {FWEFileFormats::CONFIG_TARGET, FWEFileFormats::MAP_TARGET,
                             FWEFileFormats::SCAN_TARGET, FWEFileFormats::PORTALIS_TARGET,
                             FWEFileFormats::OTHER_TARGET})
            if (KxQCheckBox *check = dialog->checkBox(target);
                check != nullptr && check->isEnabled() &&
                check->isChecked() != (target == FWEFileFormats::MAP_TARGET))
              check->click();
          isOpenClicked = true;
          dialog->okButton()->click();
          return;
        }
        if (boxShowsAtQuit < 0)
        {
          // The box waits as the user sees it, the robot holding its gets,
          // for a fifth of a second (the window system shows it).
          if (box.isNull() || !box->isVisible() || !messageOf(box).startsWith(awaited) ||
              robot.files.heldGets() != 1)
          {
            ticksWaiting = 0;
            return;
          }
          if (++ticksWaiting < 20)
            return;
          awaitedText = messageOf(box);
          const QString shot =
              journeyapp::artefactFolder() +
              (wait == Wait::OTHER_TRANSFER ? QStringLiteral("/journey_quit_open_waits_its_turn")
                                            : QStringLiteral("/journey_quit_open_downloads"));
          box->grab().save(shot + QStringLiteral(".png"));
          // On an X server, the screen as the user sees it.
          if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot +
                                                                 QStringLiteral("_screen.png"));
          boxShowsAtQuit = boxShows.count;
          clock.start();
        }
        user.step();
        // Far past the quit's bound: the robot answers what it holds.
        if (clock.elapsed() > 15000)
          while (robot.files.releaseGet())
            ++released;
      });
  const int exitCode = journeyapp::runApplication([&] { robotEntry->trigger(); }, 60000);
  const qint64 msec = clock.isValid() ? clock.elapsed() : -1;
  std::printf("quit (%s) while Open on Robot waits (\"%s\"): the loop ended %lld ms after the "
              "request; boxes met: %s\n",
              nameOf(ending), qPrintable(awaitedText.simplified()), static_cast<long long>(msec),
              qPrintable(user.boxes.join(" | ")));
  std::fflush(stdout);
  ASSERT_TRUE(isOpenClicked) << "the Open on Robot dialog never offered the map";
  ASSERT_GE(boxShowsAtQuit, 1) << "the open never waited: " << messageOf(box).toStdString();
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(user.isCloseTakenUnderABox) << "a close went through the open's box";
  EXPECT_EQ(boxShowsAtQuit, boxShows.count) << "the box came back after it was closed";
  EXPECT_EQ(1, dialogShows.count) << "the Open on Robot dialog came back";
  EXPECT_EQ(0, windowsAdded) << "a window opened";
  EXPECT_EQ(0, released) << "the quit waited for the robot's answer";
  // The open asked the robot for its file only once its turn had come.
  EXPECT_EQ(1, robot.files.heldGets() + released);
  EXPECT_LT(msec, 2000);
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// What comes while an edited robot map's File > Save waits for its turn
/// behind another download that the robot holds.
enum class WhileSaveWaits
{
  /// The user's Esc in the save's box, later a quit.
  ESC_KEY,
  /// A click on the box's Cancel, later a quit.
  CANCEL_BUTTON,
  /// SIGTERM: the quit ends the wait, nothing sent, and the window asks;
  /// Yes saves the map on the robot once the other download ends.
  QUIT_SIGNAL,
  /// The robot's connection drops: the notice says that a local copy can
  /// be kept, and the window's question as the robot ends keeps it.
  ROBOT_DROPPED
};

const char *nameOf(WhileSaveWaits what)
{
  static const char *const NAMES[] = {"Esc", "Cancel", "SIGTERM", "the robot dropped"};
  return NAMES[static_cast<int>(what)];
}

/// The button of that text in a dialog, or null.
QPushButton *buttonOf(QWidget *dialog, const QString &text)
{
  if (dialog != nullptr)
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
      if (button->text().remove('&') == text)
        return button;
  return nullptr;
}

/// An edited robot map saved with File > Save while another download holds
/// the robot's transfers, then what comes. Whatever it is, the edit is
/// kept: on the robot, in a local copy, or in the window, still modified.
void whileASaveWaitsForItsTurn(WhileSaveWaits what)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitTransferWaits"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  const EditedRobotMap edited = connectAndEditMap(robot);
  ASSERT_TRUE(edited.isEdited());
  QPointer<FWEEditMapWindow> map = edited.map;
  const QString name = edited.map->editWindowName();
  fwtest::TempDir local("fwe_journey_quit_save_wait");
  const QString copy = QString::fromStdString(local.file("kept.map"));
  ASSERT_TRUE(holdAnotherDownload(robot, edited.robotId, local));

  Shows boxShows([](QObject *window)
                 { return window->objectName() == QLatin1String("SaveAsRemoteProgress"); });
  QStringList asked;
  QString notice;
  QString waitText;
  bool isCancelEnabled = false;
  bool isModifiedAfter = false;
  bool wasBoxUpAfterDrop = false;
  int showsAfter = -1;
  int saveAsShown = 0;
  int ticks = -1;
  int ticksAfter = -1;
  qint64 askedAfterMsec = -1;
  QElapsedTimer clock;
  const auto answer = [&](QMessageBox *box, const QString &button)
  {
    asked << box->objectName();
    clickButton(box, button);
  };
  journey::Poll step(
      [&]
      {
        QDialog *box = saveProgressBox();
        if (ticks < 0)
        {
          if (box == nullptr || !messageOf(box).startsWith("Waiting for other file transfers"))
            return;
          waitText = messageOf(box);
          ticks = 0;
        }
        // The box waits as the user sees it for a fifth of a second.
        if (++ticks == 20)
        {
          const QString shot =
              journeyapp::artefactFolder() + QStringLiteral("/journey_save_waits_its_turn");
          box->grab().save(shot + QStringLiteral(".png"));
          if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot +
                                                                 QStringLiteral("_screen.png"));
          QPushButton *cancel = buttonOf(box, QStringLiteral("Cancel"));
          isCancelEnabled = cancel != nullptr && cancel->isEnabled();
          clock.start();
          if (what == WhileSaveWaits::ESC_KEY)
            WindowSystem::pressKey(box, Qt::Key_Escape, "Escape");
          else if (what == WhileSaveWaits::CANCEL_BUTTON && cancel != nullptr)
            QTest::mouseClick(cancel, Qt::LeftButton);
          else if (what == WhileSaveWaits::QUIT_SIGNAL)
            ::raise(SIGTERM);
          else if (what == WhileSaveWaits::ROBOT_DROPPED)
            robot.server.shutdownAll();
          ticksAfter = 0;
          return;
        }
        if (ticksAfter < 0)
          return;
        ++ticksAfter;
        if (QFileDialog *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            dialog != nullptr && dialog->isVisible())
        {
          ++saveAsShown;
          journeyapp::acceptFileDialog(dialog, copy);
          return;
        }
        if (QMessageBox *question = visibleBox("FWEEditWindowSaveQueryMsgBox"))
        {
          if (askedAfterMsec < 0)
            askedAfterMsec = clock.elapsed();
          answer(question, what == WhileSaveWaits::QUIT_SIGNAL ? QStringLiteral("Yes")
                                                               : QStringLiteral("No"));
          return;
        }
        if (QMessageBox *question = visibleBox("FWEActionsRobotServerSaveCopyMsgBox"))
        {
          answer(question, QStringLiteral("Yes"));
          return;
        }
        if (QMessageBox *lost = visibleBox("FWEActionsRobotServerDisconnectMsgBox"))
        {
          // Read a moment after it came, as a user reads it.
          if (notice.isEmpty())
          {
            notice = lost->text();
            wasBoxUpAfterDrop = saveProgressBox() != nullptr;
            return;
          }
          answer(lost, QStringLiteral("OK"));
          return;
        }
        if (what == WhileSaveWaits::QUIT_SIGNAL)
        {
          // The save that Yes started waits for its turn in turn; the other
          // download ends then.
          if (!asked.isEmpty() && robot.files.heldGets() == 1 && saveProgressBox() != nullptr)
            robot.files.releaseGet();
          return;
        }
        if (what == WhileSaveWaits::ROBOT_DROPPED)
        {
          // The copy kept and the robot's windows gone: the user quits.
          if (saveAsShown > 0 && journeyapp::openEditWindows().isEmpty() && showsAfter < 0)
          {
            showsAfter = boxShows.count;
            ::raise(SIGTERM);
          }
          return;
        }
        // A quarter of a second after the answer, the other download ends,
        // which would have given the save its turn; then the user quits.
        if (ticksAfter == 25)
        {
          isModifiedAfter = !map.isNull() && map->isModified();
          showsAfter = boxShows.count;
          robot.files.releaseGet();
        }
        if (ticksAfter == 75)
          ::raise(SIGTERM);
      });
  const int exitCode = journeyapp::runApplication(
      [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")); }, 60000);
  std::printf("%s while the save waits for its turn (\"%s\"): asked %s, the first question "
              "%lld ms after it\n",
              nameOf(what), qPrintable(waitText.simplified()), qPrintable(asked.join(", ")),
              static_cast<long long>(askedAfterMsec));
  std::fflush(stdout);
  ASSERT_GE(ticks, 0) << "the save never waited for its turn";
  EXPECT_TRUE(isCancelEnabled) << "the box's Cancel is greyed while the save waits";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  const double stored = robot.storedGoalX("Shelf");
  switch (what)
  {
  case WhileSaveWaits::ESC_KEY:
  case WhileSaveWaits::CANCEL_BUTTON:
    EXPECT_TRUE(isModifiedAfter) << "the window given up on lost its edit";
    EXPECT_EQ(showsAfter, boxShows.count) << "the box came back after it was answered";
    EXPECT_TRUE(robot.files.puts().empty()) << "the save went to the robot after it was given up";
    EXPECT_NEAR(6000, stored, 1.0) << "the robot keeps its map";
    EXPECT_EQ("FWEEditWindowSaveQueryMsgBox", asked.join(", ").toStdString())
        << "the edit went without a word";
    break;
  case WhileSaveWaits::QUIT_SIGNAL:
    EXPECT_EQ("FWEEditWindowSaveQueryMsgBox", asked.join(", ").toStdString());
    EXPECT_GE(askedAfterMsec, 0);
    EXPECT_LT(askedAfterMsec, 3000) << "the quit waited for the other transfer";
    ASSERT_EQ(1u, robot.files.puts().size()) << "the quit's Yes did not save on the robot";
    EXPECT_NEAR(edited.movedX, stored, 1.0) << "the robot lacks the edit";
    break;
  case WhileSaveWaits::ROBOT_DROPPED:
    EXPECT_NE(-1, notice.indexOf("You will have an opportunity to save a local copy"))
        << "the notice offers no copy: " << notice.toStdString();
    EXPECT_FALSE(wasBoxUpAfterDrop) << "the save's box stayed up after the robot went";
    EXPECT_EQ("FWEActionsRobotServerDisconnectMsgBox, FWEActionsRobotServerSaveCopyMsgBox",
              asked.join(", ").toStdString());
    EXPECT_EQ(1, saveAsShown);
    EXPECT_NEAR(edited.movedX, storedGoalX(copy.toStdString(), "Shelf"), 1.0)
        << "the local copy of " << name.toStdString() << " lacks the edit";
    EXPECT_EQ(showsAfter, boxShows.count) << "the save's box came back";
    EXPECT_TRUE(robot.files.puts().empty());
    break;
  }
  if (what != WhileSaveWaits::ROBOT_DROPPED)
  {
    EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
    end.expectEndedByShutdown();
  }
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}
} // namespace journeyquittransferwaits

using namespace journeyquittransferwaits;

[[maybe_unused]] const bool ARE_OPEN_QUITS_REGISTERED =
    registerQuits("JourneyQuitRobotsOpenWait", "WhileOpenOnRobotWaitsForAnotherTransferEndsIt",
                  {Ending::CLOSE_BUTTON, Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitDuringOpenOnRobot(ending, Wait::OTHER_TRANSFER); }) &&
    registerQuits("JourneyQuitRobotsOpenDownload", "WhileOpenOnRobotDownloadsEndsIt",
                  {Ending::CLOSE_BUTTON, Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitDuringOpenOnRobot(ending, Wait::OWN_DOWNLOAD); });

TEST(JourneyQuitRobotsSaveWaitEsc, EscInTheSaveBoxGivesTheWaitingSaveUpAndKeepsTheEdit)
{
  whileASaveWaitsForItsTurn(WhileSaveWaits::ESC_KEY);
}

TEST(JourneyQuitRobotsSaveWaitCancel, CancelInTheSaveBoxGivesTheWaitingSaveUpAndKeepsTheEdit)
{
  whileASaveWaitsForItsTurn(WhileSaveWaits::CANCEL_BUTTON);
}

TEST(JourneyQuitRobotsSaveWaitSignal, SigtermEndsTheWaitAndAsksAboutTheEdit)
{
  whileASaveWaitsForItsTurn(WhileSaveWaits::QUIT_SIGNAL);
}

TEST(JourneyQuitRobotsSaveWaitDrop, TheRobotLostWhileTheSaveWaitsOffersTheLocalCopy)
{
  whileASaveWaitsForItsTurn(WhileSaveWaits::ROBOT_DROPPED);
}
