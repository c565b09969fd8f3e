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
// File > Save of a robot's map waiting for its turn: the box stays up
// through a quit, for the user; its Esc gives the save up, nothing is sent,
// and the box does not come back when the other transfer ends.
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
#include "fwtesting/qt/KxQModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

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

/// Whether a quit comes before the user's Esc in the save's box.
enum class SaveQuit
{
  BEFORE_ESC,
  AFTER_ESC
};

/// An edited robot map saved with File > Save while another download holds
/// the robot's transfers; the user gives the save up with the box's Esc.
void escWhileASaveWaitsForItsTurn(SaveQuit when)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitTransferWaits"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  const EditedRobotMap edited = connectAndEditMap(robot);
  ASSERT_TRUE(edited.isEdited());
  const QString question = QStringLiteral("Save changes to %1?").arg(edited.map->editWindowName());
  fwtest::TempDir local("fwe_journey_quit_save_wait");
  ASSERT_TRUE(holdAnotherDownload(robot, edited.robotId, local));

  // Only the window's question is answered by the answerer: No.
  kxqtest::ModalAnswerer answerer({QStringLiteral("No")});
  Shows boxShows([](QObject *window)
                 { return window->objectName() == QLatin1String("SaveAsRemoteProgress"); });
  int ticks = -1;
  int showsAtEsc = -1;
  bool isKeptThroughQuit = false;
  QString waitText;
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
          if (when == SaveQuit::BEFORE_ESC)
            ::raise(SIGTERM);
        }
        ++ticks;
        // A quarter of a second for the quit to close what it closes.
        if (ticks == 25)
        {
          isKeptThroughQuit = box != nullptr;
          if (box != nullptr)
            WindowSystem::pressKey(box, Qt::Key_Escape, "Escape");
          showsAtEsc = boxShows.count;
        }
        // Then the other download ends, which gave the save its turn.
        if (ticks == 50)
          robot.files.releaseGet();
        if (ticks == 100 && when == SaveQuit::AFTER_ESC)
          ::raise(SIGTERM);
      });
  const int exitCode = journeyapp::runApplication(
      [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")); }, 60000);
  std::printf("Esc in the save's box waiting for its turn (\"%s\"), %s\n",
              qPrintable(waitText.simplified()),
              when == SaveQuit::BEFORE_ESC ? "during a quit" : "then a quit");
  std::fflush(stdout);
  ASSERT_GE(ticks, 0) << "the save never waited for its turn";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  if (when == SaveQuit::BEFORE_ESC)
  {
    EXPECT_TRUE(isKeptThroughQuit) << "the quit closed the save's box";
  }
  EXPECT_EQ(showsAtEsc, boxShows.count) << "the box came back after its Esc";
  EXPECT_TRUE(robot.files.puts().empty()) << "the save went to the robot after its Esc";
  EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0) << "the robot keeps its map";
  EXPECT_EQ(question.toStdString(), answerer.texts.join('|').toStdString())
      << "the edit went without a word";
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  end.expectEndedByShutdown();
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

TEST(JourneyQuitRobotsSaveWaitQuitFirst, EscInTheSaveBoxDuringAQuitGivesTheWaitingSaveUp)
{
  escWhileASaveWaitsForItsTurn(SaveQuit::BEFORE_ESC);
}

TEST(JourneyQuitRobotsSaveWaitEscFirst, EscInTheSaveBoxGivesTheWaitingSaveUpForGood)
{
  escWhileASaveWaitsForItsTurn(SaveQuit::AFTER_ESC);
}
