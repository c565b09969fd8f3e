// Quitting while a robot is in the middle of something, end to end in the
// application's main window and its own event loop: a connect to a server
// that accepts and never answers, a connect to a port where nothing
// listens, a fleet's login half done, a configuration save the robot never
// answers, or answers once its window asks (the question then goes by
// itself); a scan not saved as a map, whose question stays up through the
// quit's bound. The quit cancels what is in flight as Esc does, and the
// application ends once the connections it opened have closed. The close
// button (the window system's close message) and File > Exit do nothing
// while an application-modal box is up (a connect's wait, a save's
// progress): the user answers it with its Esc, or waits for it to go, then
// quits again. Each case is a suite of its own: a process quits its
// application once.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"
#include "journey_silent_peer.h"

#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEConfig/FWEStoreConfigDialog.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQModalAnswerer.h"
#include "fwtesting/scan/ScanLogGen.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QFileDialog>
#include <QSignalSpy>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace journeyquitinflight
{
using namespace journeyquitrobots;

using journey::SilentPeer;

/// A port of loopback where nothing listens.
int closedPort()
{
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (socket >= 0)
    ::close(socket);
  return port;
}

/// The GUI thread's waits in its event loop, as its event dispatcher tells
/// them: the time the loop sat with nothing to do. A loaded machine or a
/// checking tool lengthens the work, not these waits, except where the
/// whole process stands still (the tool stops every thread now and then):
/// a thread of its own, waking every few milliseconds, notes those spells,
/// and they are not the loop's waiting.
class LoopWaits
{
public:
  using Clock = SilentPeer::Clock;
  using Spell = std::pair<Clock::time_point, Clock::time_point>;
  LoopWaits()
  {
    myBeat = std::thread(
        [this]
        {
          Clock::time_point last = Clock::now();
          while (!myIsEnding.load())
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A lock and a write, as the loop's work has: a tool that holds
            // every thread's locks and writes holds this one too.
            {
              std::lock_guard<std::mutex> beat(myBeatMutex);
              ++myBeats;
            }
            const Clock::time_point now = Clock::now();
            if (now - last > std::chrono::milliseconds(30))
            {
              std::lock_guard<std::mutex> guard(myStillMutex);
              myStill.emplace_back(last, now);
            }
            last = now;
          }
        });
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    myBlocked = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                 [this]
                                 {
                                   mySince = Clock::now();
                                   myIsBlocked = true;
                                 });
    myAwake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                               [this]
                               {
                                 if (myIsBlocked)
                                   waits.emplace_back(mySince, Clock::now());
                                 myIsBlocked = false;
                               });
  }
  ~LoopWaits()
  {
    QObject::disconnect(myBlocked);
    QObject::disconnect(myAwake);
    myIsEnding.store(true);
    myBeat.join();
  }
  LoopWaits(const LoopWaits &) = delete;
  LoopWaits &operator=(const LoopWaits &) = delete;

  /// The loop's waits, less the spells in which the process stood still.
  std::vector<Spell> ownWaits()
  {
    std::vector<Spell> still;
    {
      std::lock_guard<std::mutex> guard(myStillMutex);
      still = myStill;
    }
    std::vector<Spell> own;
    for (const Spell &wait : waits)
    {
      Clock::time_point from = wait.first;
      for (const Spell &spell : still)
      {
        if (spell.second <= from || spell.first >= wait.second)
          continue;
        if (spell.first > from)
          own.emplace_back(from, spell.first);
        from = std::max(from, spell.second);
      }
      if (from < wait.second)
        own.emplace_back(from, wait.second);
    }
    return own;
  }

  std::vector<Spell> waits;

private:
  std::thread myBeat;
  std::mutex myBeatMutex;
  long myBeats = 0;
  std::atomic<bool> myIsEnding{false};
  std::mutex myStillMutex;
  std::vector<Spell> myStill;
  QMetaObject::Connection myBlocked;
  QMetaObject::Connection myAwake;
  Clock::time_point mySince;
  bool myIsBlocked = false;
};

/// What a quit in the middle of a connect came to.
struct InFlightQuit
{
  int exitCode = -1;
  /// From the request to the loop's end.
  qint64 msec = -1;
  bool isRequested = false;
  SilentPeer::Clock::time_point requested;
  SilentPeer::Clock::time_point ended;
  /// The connections still open as the loop ended (-1: not looked at).
  int openAtEnd = -1;
  /// The boxes the user met and answered with Esc before the quit was
  /// taken (a close button under one does nothing).
  QStringList boxes;
  bool isCloseTakenUnderABox = false;
  /// The loop's own waits from the connect on (LoopWaits).
  std::vector<std::pair<SilentPeer::Clock::time_point, SilentPeer::Clock::time_point>> waits;
  /// How long the loop waited from a moment to its end.
  qint64 msecWaitedSince(SilentPeer::Clock::time_point from) const
  {
    SilentPeer::Clock::duration waited{};
    for (const auto &wait : waits)
    {
      const auto begin = std::max(wait.first, from);
      const auto end = std::min(wait.second, ended);
      if (end > begin)
        waited += end - begin;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
  }
};

/// Types the server into the connect tool bar and clicks Connect from
/// inside the application's loop; once isUnderWay holds (checked every
/// 10 ms, inside the connect's waits too), the user quits. openNow, if
/// given, counts the connections still open as the loop has ended.
InFlightQuit quitDuringConnect(const QString &server, Ending ending,
                               const std::function<bool()> &isUnderWay,
                               const std::function<int()> &openNow = nullptr)
{
  InFlightQuit quit;
  QElapsedTimer clock;
  UserQuit user(ending);
  LoopWaits waits;
  journey::Poll step(
      [&]
      {
        if (!quit.isRequested)
        {
          if (!isUnderWay())
            return;
          quit.isRequested = true;
          quit.requested = SilentPeer::Clock::now();
          clock.start();
        }
        user.step();
      });
  quit.exitCode = journeyapp::runApplication(
      [server]
      {
        FWEToolBarRobotServer *bar = journey::connectBar();
        bar->serverComboBox()->setEditText(server);
        bar->connectButton()->click();
      },
      60000);
  quit.ended = SilentPeer::Clock::now();
  if (openNow)
    quit.openAtEnd = openNow();
  quit.msec = quit.isRequested ? clock.elapsed() : -1;
  quit.boxes = user.boxes;
  quit.isCloseTakenUnderABox = user.isCloseTakenUnderABox;
  quit.waits = waits.ownWaits();
  return quit;
}

/// How long before the loop's end the silent peer saw its last connection
/// close, once it has seen one (its thread may see it late on a busy
/// machine: InFlightQuit::openAtEnd tells whether it closed before the
/// end), and when; false when it saw none within the deadline.
bool closeBeforeEnd(const SilentPeer &peer, const InFlightQuit &quit, qint64 *msec,
                    SilentPeer::Clock::time_point *closed = nullptr)
{
  SilentPeer::Clock::time_point at;
  if (!fwtest::waitFor([&] { return peer.open() == 0 && peer.lastClose(&at); }, 5000))
    return false;
  *msec = std::chrono::duration_cast<std::chrono::milliseconds>(quit.ended - at).count();
  if (closed != nullptr)
    *closed = at;
  return true;
}

/// A connect to a server that takes the connection and never answers, then
/// the quit: the connect is cancelled, its connection closed, and the loop
/// ends right after it.
void quitDuringSilentConnect(Ending ending)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  journey::chooseWindows(false, true, false);
  SilentPeer peer;
  ASSERT_NE(0, peer.port());
  const InFlightQuit quit = quitDuringConnect(
      peer.server(), ending, [&] { return peer.accepted() > 0; }, [&] { return peer.heldOpen(); });
  qint64 closeToEnd = 0;
  SilentPeer::Clock::time_point closed;
  const bool isClosed = closeBeforeEnd(peer, quit, &closeToEnd, &closed);
  const qint64 waitedAfterClose = isClosed ? quit.msecWaitedSince(closed) : -1;
  std::printf("quit (%s) during a connect to a silent server: the loop ended %lld ms after the "
              "request, %lld ms after the server saw the connection close, having waited %lld ms "
              "of them; boxes met: %s\n",
              nameOf(ending), static_cast<long long>(quit.msec), static_cast<long long>(closeToEnd),
              static_cast<long long>(waitedAfterClose), qPrintable(quit.boxes.join(" | ")));
  std::fflush(stdout);
  ASSERT_TRUE(quit.isRequested) << "the connect never reached the server";
  EXPECT_EQ(0, quit.exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(quit.isCloseTakenUnderABox) << "a close went through a modal box";
  ASSERT_TRUE(isClosed) << "the connection outlived the application";
  // The loop ends on the connection's end: not before it, nor on a later
  // poll or limit. Once the connection has closed the loop waits for
  // nothing: what is left is work, which a loaded machine or a checking
  // tool slows down as much as they like.
  EXPECT_EQ(0, quit.openAtEnd) << "the loop ended before the connection closed";
  EXPECT_LT(waitedAfterClose, 500)
      << "the loop waited after the close; it ended " << closeToEnd << " ms after it";
  EXPECT_LT(quit.msec, 2000);
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// A connect to a port where nothing listens, then the quit a moment into
/// it: the connect's retries end with it.
void quitDuringRefusedConnect(Ending ending)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  journey::chooseWindows(false, true, false);
  const int port = closedPort();
  ASSERT_NE(0, port);
  QElapsedTimer started;
  started.start();
  const InFlightQuit quit = quitDuringConnect(
      QStringLiteral("127.0.0.1:%1").arg(port), ending,
      [&] { return !KxQEnv::getIt()->robotIds(false).isEmpty() && started.elapsed() > 300; });
  std::printf("quit (%s) during a connect to a closed port: the loop ended %lld ms after the "
              "request\n",
              nameOf(ending), static_cast<long long>(quit.msec));
  std::fflush(stdout);
  ASSERT_TRUE(quit.isRequested) << "no robot was being connected";
  EXPECT_EQ(0, quit.exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_LT(quit.msec, 2000);
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

const int FLEET_ROBOTS = 20;

/// A fleet logged in to, its robots connecting, one of them silent, and the
/// quit while the login waits for that one: the login is cancelled as Esc
/// cancels it, every connection it opened closes, and the loop ends right
/// after.
void quitDuringFleetLogin(Ending ending)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  journey::SilentMemberFleet fleet(FLEET_ROBOTS, journey::SilentMemberFleet::NO_USER);
  ASSERT_TRUE(fleet.isStarted);
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), false);
  journey::chooseWindows(false, false, false);
  int upAtQuit = -1;
  const InFlightQuit quit = quitDuringConnect(
      fleet.text(), ending,
      [&]
      {
        // The silent robot's connect has begun, the others are up.
        int up = 0;
        for (int id : KxQEnv::getIt()->robotIds(true))
          if (KxQRobotToolkit *robot = KxQRobotToolkit::getIt(id); robot && robot->isSubRobot())
            ++up;
        if (fleet.silent.accepted() == 0 || up < FLEET_ROBOTS)
          return false;
        upAtQuit = up;
        return true;
      },
      [&] { return fleet.silent.heldOpen(); });
  qint64 closeToEnd = 0;
  const bool isClosed = closeBeforeEnd(fleet.silent, quit, &closeToEnd);
  std::printf("quit (%s) during a fleet's login, %d of %d robots up and one silent: the loop "
              "ended %lld ms after the request, %lld ms after the silent robot's connection "
              "closed; boxes met: %s\n",
              nameOf(ending), upAtQuit, FLEET_ROBOTS + 1, static_cast<long long>(quit.msec),
              static_cast<long long>(closeToEnd), qPrintable(quit.boxes.join(" | ")));
  std::fflush(stdout);
  ASSERT_TRUE(quit.isRequested) << "the fleet's robots were never being connected";
  EXPECT_EQ(0, quit.exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(quit.isCloseTakenUnderABox) << "a close went through a modal box";
  EXPECT_TRUE(isClosed) << "the silent robot's connection outlived the application";
  EXPECT_EQ(0, quit.openAtEnd) << "the loop ended before the silent robot's connection closed";
  EXPECT_TRUE(kxqtest::waitFor([&] { return fleet.serverLogins() == 0; }, 5000))
      << "a connection outlived the application";
  EXPECT_LT(quit.msec, 2000);
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// A robot whose uploads go a packet at a time, each waiting for an
/// acknowledgement the test lets go: an upload stays under way until then.
/// It takes files only with interleaved puts.
struct SlowUploadRobot : MapRobot
{
  SlowUploadRobot()
      : MapRobot(journey::bigPlantMap(), fileCommandsWithout({"putFile", "putFileWithTimestamp"}))
  {
    files.setHoldAcks(true);
  }
};

/// What the user does once the quit has waited a while on the upload.
enum class UploadAnswer
{
  /// Waits: the robot takes the rest of the file.
  WAIT,
  /// Cancels the upload in its progress box, then drops the edit when the
  /// window asks.
  CANCEL
};

/// An edited robot map saved with File > Save, and the quit while its
/// upload is under way: the upload is not cut. The quit waits with the
/// save's progress box up (the close button under it does nothing, and is
/// used again once it has gone); the user either lets it finish (the robot
/// has the edit, the application ends after the upload's end) or cancels
/// it there (the robot is told with the protocol's abort, and the window
/// asks about the edit it still holds).
void quitDuringUpload(Ending ending, UploadAnswer answer)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  SlowUploadRobot robot;
  const EditedRobotMap edited = connectAndEditMap(robot);
  ASSERT_TRUE(edited.isEdited());
  const double movedX = edited.movedX;
  const QString question = QStringLiteral("Save changes to %1?").arg(edited.map->editWindowName());

  // Only the window's question is answered by the answerer: No.
  kxqtest::ModalAnswerer answerer({QStringLiteral("No")});
  int ticksSinceQuit = -1;
  bool isBoxUpAfterWait = false;
  bool wasUploadingAtQuit = false;
  bool isCancelClicked = false;
  QElapsedTimer clock;
  // The close button does nothing while the save's box is up: the user
  // closes again once it has gone.
  UserQuit user(ending, UserQuit::WAIT_BOXES);
  journey::Poll step(
      [&]
      {
        if (ticksSinceQuit < 0)
        {
          if (!robot.isUploadUnderWay())
            return;
          wasUploadingAtQuit = true;
          ticksSinceQuit = 0;
          clock.start();
          user.step();
          return;
        }
        user.step();
        // A quarter of a second: many turns of the deferred close, which
        // would have cut the upload by now.
        if (++ticksSinceQuit < 25)
          return;
        if (ticksSinceQuit == 25)
          isBoxUpAfterWait = saveProgressBox() != nullptr && robot.isUploading();
        if (answer == UploadAnswer::WAIT)
        {
          while (robot.files.releaseAck())
          {
          }
        }
        else if (!isCancelClicked)
        {
          isCancelClicked = true;
          if (QDialog *box = saveProgressBox())
            for (QPushButton *button : box->findChildren<QPushButton *>())
              if (button->text().remove('&') == QLatin1String("Cancel"))
                button->click();
        }
      });
  const int exitCode = journeyapp::runApplication(
      [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")); }, 60000);
  const qint64 msec = clock.isValid() ? clock.elapsed() : -1;
  const std::vector<fwtest::RobotFileService::PutRecord> puts = robot.files.puts();
  std::printf("quit (%s) during a robot map's upload, %s: the loop ended %lld ms after the "
              "request\n",
              nameOf(ending), answer == UploadAnswer::WAIT ? "waited for" : "cancelled",
              static_cast<long long>(msec));
  std::fflush(stdout);
  ASSERT_TRUE(wasUploadingAtQuit) << "the upload never began";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(isBoxUpAfterWait) << "the quit did not wait for the upload with its box up";
  EXPECT_FALSE(user.isCloseTakenUnderABox) << "a close went through the save's box";
  if (ending == Ending::CLOSE_BUTTON)
  {
    EXPECT_EQ(1, user.closesUnderBoxes) << "the close button under the save's box";
  }
  ASSERT_EQ(1u, puts.size());
  if (answer == UploadAnswer::WAIT)
  {
    EXPECT_TRUE(puts[0].ended && !puts[0].aborted) << "the upload was cut";
    EXPECT_NEAR(movedX, robot.storedGoalX("Shelf"), 1.0);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
  }
  else
  {
    EXPECT_TRUE(puts[0].aborted) << "the robot was not told the upload ends";
    EXPECT_FALSE(puts[0].ended);
    EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0) << "the robot keeps its map";
    EXPECT_EQ(question.toStdString(), answerer.texts.join('|').toStdString())
        << "the edit went without a word";
  }
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// An edited configuration saved to its robot with File > Save, which the
/// robot never answers: the save's wait runs inside the Save's handler.
/// The quit, by any way, ends that wait and the application, soon.
void quitDuringConfigSave(Ending ending)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  SlowUploadRobot robot;
  robot.settings.setHoldSave(true);
  FWEEditConfigWindow *config = connectAndEditConfig(robot);
  ASSERT_NE(nullptr, config) << "the robot's configuration was not shown, or took no edit";
  // A question on the edit the robot never took: No.
  kxqtest::ModalAnswerer answerer({QStringLiteral("No")});
  bool isHeldAtQuit = false;
  QElapsedTimer clock;
  UserQuit user(ending);
  journey::Poll step(
      [&]
      {
        if (!isHeldAtQuit)
        {
          if (!robot.settings.isSaveHeld())
            return;
          isHeldAtQuit = config->isSaveInProgress();
          clock.start();
        }
        user.step();
      });
  const int exitCode = journeyapp::runApplication(
      [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")); }, 60000);
  const qint64 msec = clock.isValid() ? clock.elapsed() : -1;
  std::printf("quit (%s) during a configuration save the robot never answers: the loop ended "
              "%lld ms after the request; asked: %s\n",
              nameOf(ending), static_cast<long long>(msec),
              answerer.texts.join('|').toUtf8().constData());
  std::fflush(stdout);
  ASSERT_TRUE(isHeldAtQuit) << "the save never waited for the robot";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(user.boxes.isEmpty()) << user.boxes.join('|').toStdString();
  EXPECT_LT(msec, 3000);
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// A robot with its map (or its configuration) open and edited drops its
/// connection; the window asks whether to save a local copy, and SIGTERM
/// comes while it asks. The question stays up through the quit; Yes and the
/// Save As it opens keep the edit in a local file, then the application
/// ends.
void quitWhileALostRobotAsks(bool isConfig)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  SlowUploadRobot robot;
  double movedX = -1;
  if (isConfig)
  {
    ASSERT_NE(nullptr, connectAndEditConfig(robot))
        << "the robot's configuration was not shown, or took no edit";
  }
  else
  {
    movedX = connectAndEditMap(robot).movedX;
    ASSERT_GT(movedX, 0);
  }
  fwtest::TempDir saved("fwe_journey_quit_lost");
  const QString copy = QString::fromStdString(saved.file(isConfig ? "kept.cfg" : "kept.map"));

  int ticksSinceQuit = -1;
  bool isQuestionKept = false;
  bool isAnswered = false;
  QStringList seen;
  journey::Poll step(
      [&]
      {
        // The word that the robot went is only read.
        if (QMessageBox *notice = visibleBox("FWEActionsRobotServerDisconnectMsgBox"))
        {
          seen << notice->objectName();
          clickButton(notice, QStringLiteral("OK"));
        }
        // A configuration's Save As asks which of its sections to keep: all.
        if (auto *sections =
                qobject_cast<FWEStoreConfigDialog *>(QApplication::activeModalWidget()))
          if (auto *buttons = sections->findChild<QDialogButtonBox *>())
            for (QAbstractButton *button : buttons->buttons())
              if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
              {
                button->click();
                break;
              }
        QMessageBox *question = visibleBox("FWEActionsRobotServerSaveCopyMsgBox");
        if (QMessageBox *again = visibleBox("FWEActionsRobotServerSaveAgainMsgBox"))
          clickButton(again, QStringLiteral("No"));
        if (question == nullptr || isAnswered)
          return;
        if (ticksSinceQuit < 0)
        {
          seen << question->objectName();
          ticksSinceQuit = 0;
          ::raise(SIGTERM);
          return;
        }
        // A quarter of a second of the quit's turns.
        if (++ticksSinceQuit < 25)
          return;
        isQuestionKept = true;
        isAnswered = true;
        journeyapp::answerFileDialog(copy);
        clickButton(question, QStringLiteral("Yes"));
      });
  const int exitCode = journeyapp::runApplication([&] { robot.server.shutdownAll(); }, 60000);
  std::printf("SIGTERM while a lost robot's edited %s asks: %s\n",
              isConfig ? "configuration" : "map",
              seen.join(QStringLiteral(", ")).toUtf8().constData());
  std::fflush(stdout);
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(isQuestionKept) << "the quit answered the question for the user";
  if (isConfig)
  {
    const QByteArray bytes = journeyapp::fileBytes(copy);
    EXPECT_TRUE(bytes.contains("other.map")) << "no local copy was saved: " << bytes.size();
  }
  else
  {
    KxMapSimple kept;
    ASSERT_TRUE(kept.readFile(copy.toUtf8().constData())) << "no local copy was saved";
    KxMapObject *goal = kept.findMapObject("Shelf", "Goal");
    ASSERT_NE(nullptr, goal);
    EXPECT_NEAR(movedX, goal->getPose().getX(), 1.0);
  }
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}
/// Known in a scan window's map (see the scan journey), not these journeys'.
void allowScanPrototypeNote(journeyapp::WarningTrap &trap)
{
  trap.allow(QStringLiteral("\"protoItem != NULL\" in KxQMap/KxQMap"),
             QStringLiteral("a scan window's map asks for the items of a type it has no "
                            "prototype of"));
}

/// A generated corridor log of that many scans opened from File > Open in
/// the main window, with the scanner quiet, one log at a time and saving
/// the map at the end or not; the window is active. Null when it did not
/// open.
struct OpenedScan
{
  OpenedScan(int scans, bool isAutoSave)
  {
    journeyapp::quietScanner();
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    scanner->userPrefs()->setBatchMode(false);
    scanner->userPrefs()->setAutoSave(isAutoSave);
    window = journeyapp::openScanLog(
        QString::fromStdString(dir.write("office.2d", scantest::corridorLoop(scans).text)));
    if (window == nullptr)
      return;
    FWEMainWindow *main = FWEMainWindow::getIt();
    main->activateEditWindow(window);
    tools = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  }

  fwtest::TempDir dir{"fwe_journey_quit_scan"};
  FWEEditScanWindow *window = nullptr;
  FWEActionsMapScan *tools = nullptr;
};

/// A scan log processed in its window and not saved as a map, then SIGTERM
/// with a quit's bound of a tenth of a second: the window asks whether to
/// close the scan, and its question stays up while the bound runs out
/// again and again; Yes lets the application end.
void quitOverAnUnsavedScan()
{
  EndWatch end;
  // Known in a scan window's map (see the scan journey), not this journey's.
  end.trap.allow(QStringLiteral("\"protoItem != NULL\" in KxQMap/KxQMap"),
                 QStringLiteral("a scan window's map asks for the items of a type it has no "
                                "prototype of"));
  kxqtest::resetEnv(QStringLiteral("JourneyCopyFails"));
  FWEMainWindow *main = journey::showMainWindow();
  journeyapp::quietScanner();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setBatchMode(false);
  fwtest::TempDir dir("fwe_journey_scan_question");
  const QString log =
      QString::fromStdString(dir.write("office.2d", scantest::corridorLoop(120).text));
  FWEEditScanWindow *window = journeyapp::openScanLog(log);
  ASSERT_NE(nullptr, window);
  main->activateEditWindow(window);
  auto *tools = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  ASSERT_NE(nullptr, tools);
  QSignalSpy processed(window, &FWEEditScanWindow::postProcessingComplete);
  ASSERT_TRUE(kxqtest::waitFor([&] { return tools->startAction()->isEnabled(); }));
  tools->startAction()->trigger();
  ASSERT_TRUE(kxqtest::waitFor([&] { return processed.count() > 0; }, 300000))
      << "the scan was never processed";
  kxqtest::flushEvents();

  const int bound = main->shutdownTimeoutMs();
  main->setShutdownTimeoutMs(100);
  int boundsRunOut = 0;
  QPointer<QTimer> boundTimer;
  QString asked;
  bool isAnswered = false;
  bool isGoneUnanswered = false;
  journey::Poll step(
      [&]
      {
        if (boundTimer.isNull())
          if ((boundTimer = main->findChild<QTimer *>(QStringLiteral("shutdownTimer"))))
            QObject::connect(boundTimer.data(), &QTimer::timeout, [&] { ++boundsRunOut; });
        QMessageBox *question = visibleBox("FWEEditScanWindowVerifyCloseBox");
        if (question == nullptr)
        {
          if (!asked.isEmpty() && !isAnswered && !isGoneUnanswered)
          {
            // Closed by something other than the user: the fault.
            isGoneUnanswered = true;
            QCoreApplication::exit(98);
          }
          return;
        }
        if (asked.isEmpty())
          asked = question->text();
        // The bound runs out three times while the question waits.
        if (boundsRunOut < 3 || isAnswered)
          return;
        journeyapp::keepBoxShot(question, QStringLiteral("journey_scan_question_through_quit"));
        isAnswered = true;
        main->setShutdownTimeoutMs(bound);
        clickButton(question, QStringLiteral("Yes"));
      });
  const int exitCode = journeyapp::runApplication([] { ::raise(SIGTERM); }, 60000);
  std::printf("SIGTERM over an unsaved scan: asked \"%s\"; the bound ran out %d times before "
              "the answer\n",
              asked.toUtf8().constData(), boundsRunOut);
  std::fflush(stdout);
  EXPECT_FALSE(isGoneUnanswered) << "the quit's bound answered the question";
  EXPECT_TRUE(asked.startsWith(QStringLiteral("The scan file office.2d has not been saved as a "
                                              "map.")))
      << asked.toStdString();
  EXPECT_TRUE(asked.endsWith(QStringLiteral("Continue to close the scan?")));
  EXPECT_EQ(0, exitCode) << "98: the bound closed the question; 99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// An edited configuration saved with File > Save, which the robot holds;
/// SIGTERM while it waits. The quit ends the wait and the window asks
/// whether to save its changes; then the robot answers, late: the save has
/// succeeded, the question goes by itself and the application ends.
void lateAnswerWithdrawsTheQuestion()
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  robot.settings.setHoldSave(true);
  FWEEditConfigWindow *config = connectAndEditConfig(robot);
  ASSERT_NE(nullptr, config) << "the robot's configuration was not shown, or took no edit";
  const QString question = QStringLiteral("Save changes to %1?").arg(config->editWindowName());

  bool isQuitRequested = false;
  bool isReleased = false;
  int ticksAsked = 0;
  QString asked;
  journey::Poll step(
      [&]
      {
        if (!isQuitRequested)
        {
          if (!robot.settings.isSaveHeld())
            return;
          isQuitRequested = true;
          ::raise(SIGTERM);
          return;
        }
        QMessageBox *question = visibleBox("FWEEditWindowSaveQueryMsgBox");
        if (question == nullptr || isReleased)
          return;
        asked = question->text();
        // A tenth of a second up, then its picture.
        if (++ticksAsked < 10)
          return;
        journeyapp::keepBoxShot(question, QStringLiteral("journey_late_answer_question"));
        // Nobody answers it: the robot does, late.
        isReleased = true;
        robot.settings.releaseSave();
      });
  const int exitCode = journeyapp::runApplication(
      [] { journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")); }, 30000);
  std::printf("SIGTERM during a configuration save answered late: asked \"%s\"\n",
              asked.toUtf8().constData());
  std::fflush(stdout);
  ASSERT_TRUE(isQuitRequested) << "the save never waited for the robot";
  EXPECT_EQ(question.toStdString(), asked.toStdString());
  EXPECT_EQ(0, exitCode) << "99: the question stayed after the save had succeeded";
  EXPECT_FALSE(main->isVisible());
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}
} // namespace journeyquitinflight

using namespace journeyquitinflight;

[[maybe_unused]] const bool ARE_QUITS_REGISTERED =
    registerQuits("JourneyQuitRobotsSilent", "DuringAConnectToASilentServerEndsIt",
                  {Ending::CLOSE_BUTTON, Ending::FILE_EXIT, Ending::QUIT_SIGNAL},
                  quitDuringSilentConnect) &&
    registerQuits("JourneyQuitRobotsRefused", "DuringAConnectToAClosedPortEndsIt",
                  {Ending::CLOSE_BUTTON, Ending::QUIT_SIGNAL}, quitDuringRefusedConnect) &&
    registerQuits("JourneyQuitRobotsFleetLogin", "DuringAFleetLoginEndsIt",
                  {Ending::CLOSE_BUTTON, Ending::FILE_EXIT, Ending::QUIT_SIGNAL},
                  quitDuringFleetLogin) &&
    registerQuits("JourneyQuitRobotsUploadWait", "DuringARobotMapUploadWaitsForIt",
                  {Ending::CLOSE_BUTTON, Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitDuringUpload(ending, UploadAnswer::WAIT); }) &&
    registerQuits("JourneyQuitRobotsUploadCancel", "DuringARobotMapUploadCancelledAbortsAndAsks",
                  {Ending::QUIT_SIGNAL},
                  [](Ending ending) { quitDuringUpload(ending, UploadAnswer::CANCEL); }) &&
    registerQuits("JourneyQuitRobotsConfigSave", "DuringAnUnansweredConfigurationSaveEndsIt",
                  {Ending::QUIT_SIGNAL, Ending::CLOSE_BUTTON, Ending::FILE_EXIT},
                  quitDuringConfigSave);

TEST(JourneyQuitRobotsLostMap, SigtermWhileALostRobotsEditedMapAsksKeepsTheQuestion)
{
  quitWhileALostRobotAsks(false);
}

TEST(JourneyQuitRobotsLostConfig, SigtermWhileALostRobotsEditedConfigurationAsksKeepsTheQuestion)
{
  quitWhileALostRobotAsks(true);
}

/// A file sent from the transfer window, and SIGTERM while it goes up: the
/// robot is told the upload ends (the protocol's abort) before the
/// connection's end, and the application ends.
TEST(JourneyQuitRobotsTransferSignal, SigtermDuringATransferWindowUploadAbortsItOnTheRobot)
{
  EndWatch end;
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  SlowUploadRobot robot;
  fwtest::TempDir mine("fwe_journey_quit_transfer");
  mine.write("big.bin", fwtest::randomBytes(400000, 7));
  const int robotId = journey::connectWithoutWindows(robot.text());
  ASSERT_NE(0, robotId);
  FWEFileTransferDialog *dialog = openTransferWindow(robotId, mine.dir(), 1);
  ASSERT_NE(nullptr, dialog);
  QTableWidget *table = dialog->dirBox(FWEFileTransferDialog::LOCAL_BOX)->fileTable();
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        table->clearSelection();
        table->selectRow(0);
        return table->selectionModel()->selectedRows(0).size() == 1;
      }));
  bool isRequested = false;
  journey::Poll step(
      [&]
      {
        if (isRequested || !robot.isUploadUnderWay())
          return;
        isRequested = true;
        ::raise(SIGTERM);
      });
  const int exitCode = journeyapp::runApplication(
      [&] { dialog->transferButton(FWEFileTransferDialog::UPLOAD_BUTTON)->click(); }, 60000);
  const std::vector<fwtest::RobotFileService::PutRecord> puts = robot.files.puts();
  ASSERT_TRUE(isRequested) << "the upload never began";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  ASSERT_EQ(1u, puts.size());
  EXPECT_TRUE(puts[0].aborted) << "the upload was cut without a word to the robot";
  EXPECT_FALSE(puts[0].ended);
  EXPECT_TRUE(kxqtest::waitFor([&] { return robot.server.loggedInConnections().empty(); }, 5000));
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

/// SIGTERM while a scan log is processed, with the scanner saving the map
/// by itself at the end (its own setting): the scan window asks whether to
/// close it, and the end of the processing puts no Save As over that
/// question. Yes lets the application end.
TEST(JourneyQuitRobotsScanSignal, SigtermDuringScanProcessingPutsNoSaveAsOverTheQuestion)
{
  EndWatch end;
  allowScanPrototypeNote(end.trap);
  kxqtest::resetEnv(QStringLiteral("JourneyQuitInFlight"));
  FWEMainWindow *main = journey::showMainWindow();
  const OpenedScan opened(300, true);
  FWEEditScanWindow *window = opened.window;
  FWEActionsMapScan *tools = opened.tools;
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, tools);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  ASSERT_TRUE(tools->startAction()->isEnabled());
  QSignalSpy registered(scanner, &FWEMapScanner::registerScansComplete);
  QSignalSpy processed(window, &FWEEditScanWindow::postProcessingComplete);

  bool isRequested = false;
  bool isFileDialogSeen = false;
  int ticksAfterEnd = -1;
  QStringList questions;
  journey::Poll step(
      [&]
      {
        if (!isRequested)
        {
          if (scanner->highestDrawnIndex() < 5 || registered.count() > 0)
            return;
          isRequested = true;
          ::raise(SIGTERM);
          return;
        }
        if (qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr)
        {
          isFileDialogSeen = true;
          QApplication::activeModalWidget()->close();
        }
        QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box != nullptr && !questions.contains(box->objectName()))
          questions << box->objectName();
        // The processing's end, and a while after it for a late dialog;
        // then Yes, the scan may close.
        if (processed.count() == 0 || ++ticksAfterEnd < 50)
          return;
        if (box != nullptr)
          clickButton(box, QStringLiteral("Yes"));
      });
  const int exitCode = journeyapp::runApplication([&] { tools->startAction()->trigger(); }, 120000);
  std::printf("SIGTERM during scan processing: boxes %s\n",
              questions.join(QStringLiteral(", ")).toUtf8().constData());
  std::fflush(stdout);
  ASSERT_TRUE(isRequested) << "the processing never got under way";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(isFileDialogSeen) << "a Save As came over the quit's question";
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

TEST(JourneyQuitRobotsScanQuestionSignal, SigtermOverAnUnsavedScanKeepsItsQuestionPastTheBound)
{
  quitOverAnUnsavedScan();
}

TEST(JourneyQuitRobotsLateAnswerSignal, TheRobotsLateAnswerWithdrawsTheQuestionAndTheQuitGoesOn)
{
  lateAnswerWithdrawsTheQuestion();
}
