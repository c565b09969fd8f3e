// Cancelling an upload to a robot that takes files only with plain puts, in
// the real main window: from the box of a robot map's save, from the
// transfer window, and by a quit. The robot (the fixture, in this process)
// holds what the test watches: its reading of the connection, so that the
// upload fills the sockets and the application's queue, or its final reply,
// so that the upload's end has gone when Cancel comes. What the application
// says of the file afterwards is what the robot did with it.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "net/KxClientBase.h"
#include "net/KxClientFileFromClient.h"

#include "fwtesting/MapData.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace journeyuploadcancel
{
using journeyquitrobots::connectAndEditMap;
using journeyquitrobots::EditedRobotMap;
using journeyquitrobots::MapRobot;
using journeyquitrobots::openTransferWindow;
using journeyquitrobots::saveProgressBox;

/// A robot that takes files only with plain puts ("putFile"); it reloads
/// its configuration when told.
struct PlainUploadRobot : MapRobot
{
  PlainUploadRobot()
      : MapRobot(journey::plantMap(journey::gridPoints(2000, 100, 79, 290)),
                 fileCommandsWithout({"putFileInterleaved"}))
  {
  }
  bool isReloaded()
  {
    for (const fwtest::SimulatedRobot::Command &command : robot.commands())
      if (command.name == "reloadConfig")
        return true;
    return false;
  }
  int connection() { return server.loggedInConnections().back(); }
  /// More than the sockets of its connection hold while it reads nothing.
  size_t moreThanHeld() { return server.heldBytesBound(connection()); }
};

/// The connection of a robot's toolkit, while the toolkit has one.
KxClientBase *clientOf(int robotId)
{
  auto *toolkit = dynamic_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
  return toolkit != nullptr ? toolkit->clientBase() : nullptr;
}

/// The upload fills the connection's queue in front of a full socket: the
/// robot's reading is held.
bool isQueueFull(int robotId)
{
  KxClientBase *client = clientOf(robotId);
  return client != nullptr &&
         client->getTcpQueuedCount() >= KxClientFileFromClient::MAX_QUEUED_PACKETS &&
         client->isTcpSocketFull();
}

/// Clicks the button of that text among the widget's push buttons.
bool clickButton(QWidget *widget, const QString &text)
{
  for (QPushButton *button : widget->findChildren<QPushButton *>())
    if (button->isVisible() && button->isEnabled() && button->text().remove('&') == text)
    {
      button->click();
      return true;
    }
  return false;
}

/// Every file of the local box selected, as its Select All does, then
/// Upload clicked.
void uploadAll(FWEFileTransferDialog *dialog)
{
  dialog->selectAllButton(FWEFileTransferDialog::LOCAL_BOX)->click();
  dialog->transferButton(FWEFileTransferDialog::UPLOAD_BUTTON)->click();
}

/// The state of the robot's transfer job of that local file (0: none).
int jobState(int robotId, const QString &localName)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQFileTransferMgr *mgr = toolkit != nullptr ? toolkit->getFileTransferMgr() : nullptr;
  if (mgr == nullptr)
    return 0;
  int state = 0;
  for (int id : mgr->transferIds())
    if (KxQFileTransferJob *job = mgr->findRequest(id);
        job != nullptr && QFileInfo(job->localPath()).fileName() == localName)
      state = job->state();
  return state;
}

/// The progress box of the transfer window once it says that it uploads
/// the file, as a user sees it before clicking its Cancel; null when it
/// does not.
FWEFileTransferProgressDialog *uploadingBox(FWEFileTransferDialog *dialog, const QString &name)
{
  FWEFileTransferProgressDialog *box = nullptr;
  kxqtest::waitFor(
      [&]
      {
        box = dialog->progressDialog();
        return box != nullptr && box->isVisible() && box->cancelButton()->isEnabled() &&
               box->messageLabel()->text().startsWith(QStringLiteral("Uploading ") + name);
      },
      30000);
  return box;
}

/// Whether the robot box of the transfer window lists that name.
bool isListedOnRobot(FWEFileTransferDialog *dialog, const QString &name)
{
  QTableWidget *table = dialog->dirBox(FWEFileTransferDialog::ROBOT_BOX)->fileTable();
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < table->columnCount(); ++column)
      if (QTableWidgetItem *item = table->item(row, column); item && item->text() == name)
        return true;
  return false;
}

/// How the user cancels in the save's box.
enum class Cancel
{
  BUTTON,
  /// The box's Esc, which closes it.
  ESC
};

/// An edited robot map saved with File > Save; the robot has the upload's
/// end and is still busy with its reply when the user cancels in the save's
/// box. The box stays (or comes back) and the robot's reply decides: stored
/// (0), the window is saved and the robot told to reload its configuration,
/// as after any save; refused (6), the window keeps its edit and the robot
/// its map.
void cancelInTheSaveBoxAfterTheEnd(uint16_t reply, Cancel how)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyUploadCancel"));
  journey::showMainWindow();
  PlainUploadRobot robot;
  robot.files.setPutResult(reply);
  robot.files.setHoldPutResults(true);
  const EditedRobotMap edited = connectAndEditMap(robot);
  ASSERT_TRUE(edited.isEdited());
  FWEEditMapWindow *map = edited.map;
  const double movedX = edited.movedX;

  bool isCancelled = false;
  bool isBoxKept = false;
  bool isBoxGone = false;
  journey::Poll step(
      [&]
      {
        if (!isCancelled)
        {
          QDialog *box = saveProgressBox();
          if (box == nullptr || robot.files.heldPutResults() == 0)
            return;
          if (how == Cancel::BUTTON)
            isCancelled = clickButton(box, QStringLiteral("Cancel"));
          else
          {
            QTest::keyClick(box, Qt::Key_Escape);
            isCancelled = true;
          }
          return;
        }
        // A turn later: the box says what the robot's reply says, not the
        // cancel. Esc closes it, and it comes back.
        if (isBoxKept)
          return;
        if (saveProgressBox() == nullptr)
        {
          isBoxGone = true;
          return;
        }
        isBoxKept = true;
        robot.files.releasePutResult();
      });
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
  ASSERT_TRUE(kxqtest::waitFor([&] { return !map->isSaveInProgress(); }, 30000));
  ASSERT_TRUE(isCancelled) << "the upload's end never reached the robot";
  EXPECT_TRUE(isBoxKept) << "the box took the cancel's word";
  if (how == Cancel::BUTTON)
  {
    EXPECT_FALSE(isBoxGone) << "the box went at the cancel";
  }
  if (reply == 0)
  {
    EXPECT_NEAR(movedX, robot.storedGoalX("Shelf"), 1.0);
    EXPECT_FALSE(map->isModified()) << "the robot has the edit, the window says it has not";
    EXPECT_TRUE(kxqtest::waitFor([&] { return robot.isReloaded(); }, 10000))
        << "no configuration reload after the save";
  }
  else
  {
    EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0) << "the robot keeps its map";
    EXPECT_TRUE(map->isModified());
    EXPECT_FALSE(robot.isReloaded());
  }
  fwtest::RobotFileService::PutRecord put;
  ASSERT_TRUE(robot.findPut("current.map", &put));
  EXPECT_TRUE(put.ended);
  EXPECT_FALSE(put.aborted) << "an abort after the end";
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  journeyapp::closeAll();
}
} // namespace journeyuploadcancel

using namespace journeyuploadcancel;

// Each case is a suite of its own: one robot and one application each.

TEST(JourneyUploadCancelSaveStored, CancelInTheSaveBoxAfterTheEndIsSavedWhenTheRobotStoredIt)
{
  cancelInTheSaveBoxAfterTheEnd(0, Cancel::BUTTON);
}

TEST(JourneyUploadCancelSaveRefused, CancelInTheSaveBoxAfterTheEndKeepsTheEditWhenTheRobotRefused)
{
  cancelInTheSaveBoxAfterTheEnd(6, Cancel::BUTTON);
}

TEST(JourneyUploadCancelSaveEsc, EscInTheSaveBoxAfterTheEndIsSavedWhenTheRobotStoredIt)
{
  cancelInTheSaveBoxAfterTheEnd(0, Cancel::ESC);
}

/// Two files sent from the transfer window to a robot slow to read: a big
/// one first, cancelled while its chunks fill the sockets and the
/// application's queue, then a small one. The robot takes some of the big
/// file's chunks then, so that the socket has room for all of the small
/// one but still chunks of the big one to send: the small one is cancelled
/// with its end still queued. Neither reaches the robot: each is aborted
/// before its end, nothing of it follows the abort, and the window lists
/// neither.
TEST(JourneyUploadCancelTransfer, CancelInTheTransferWindowTakesBackWhatIsQueued)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyUploadCancel"));
  journey::showMainWindow();
  PlainUploadRobot robot;
  // The socket keeps little unsent: a robot that takes little while it
  // reads nothing leaves most of that in the socket, for the test to see.
  robot.server.setReceiveBufferSize(4096);
  const int robotId = journey::connectWithoutWindows(robot.text());
  ASSERT_NE(0, robotId);
  const int connection = robot.connection();
  fwtest::TempDir mine("fwe_journey_upload_cancel_local");
  mine.write("a_big.bin", fwtest::randomBytes(robot.moreThanHeld() + 10 * 30000, 7));
  mine.write("b_small.bin", fwtest::randomBytes(20000, 8));
  FWEFileTransferDialog *dialog = openTransferWindow(robotId, mine.dir(), 2);
  ASSERT_NE(nullptr, dialog);
  robot.files.setHoldReadsAtPut(true);
  fwtest::LogCapture log(KxLog::Normal);
  uploadAll(dialog);
  // The socket holds more of the big file than the robot takes while it
  // reads nothing, and the application's queue the rest. The queue can be
  // full a moment before the network thread fills the socket (a busy
  // machine's): the socket's share is waited for too.
  size_t stuck = 0;
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        stuck = robot.server.clientBytesStuck(connection);
        return stuck > size_t(4 * KxClientFileFromClient::CHUNK_SIZE) && isQueueFull(robotId);
      },
      30000))
      << "the sockets took the whole file, or hold " << stuck << " bytes of it";
  // What the robot takes later makes room in the socket for all of the
  // small file and leaves chunks of the big one there.
  const size_t taken = stuck / 2;
  // Held until let go, whatever comes next.
  robot.files.setHoldReadsAtPut(false);
  FWEFileTransferProgressDialog *progress = uploadingBox(dialog, "a_big.bin");
  ASSERT_NE(nullptr, progress);
  progress->cancelButton()->click();
  ASSERT_TRUE(kxqtest::waitFor([&] { return log.contains("Sent file b_small.bin"); }));
  robot.server.letHeldReadsTake(taken);
  // All of it written that the socket may have: the small file's end waits
  // for the big one's chunks to go.
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        return robot.server.clientBytesStuck(connection) > 0 &&
               clientOf(robotId)->getTcpQueuedCount() <= 1;
      },
      30000));
  ASSERT_EQ(progress, uploadingBox(dialog, "b_small.bin"));
  progress->cancelButton()->click();
  EXPECT_EQ(KxQFileTransferJob::CANCELLED, jobState(robotId, "a_big.bin"));
  EXPECT_EQ(KxQFileTransferJob::CANCELLED, jobState(robotId, "b_small.bin"));

  robot.server.setReadsHeld(false);
  fwtest::RobotFileService::PutRecord big;
  fwtest::RobotFileService::PutRecord small;
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        return robot.findPut("b_small.bin", &small) && (small.aborted || small.ended) &&
               robot.findPut("a_big.bin", &big);
      },
      30000));
  for (const fwtest::RobotFileService::PutRecord *put : {&big, &small})
  {
    SCOPED_TRACE(put->path);
    EXPECT_TRUE(put->aborted);
    EXPECT_FALSE(put->ended) << "the end went before the abort: the robot stored the file";
    EXPECT_EQ(0, put->afterAbort);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.dir.file(put->path))));
  }
  dialog->refreshButton()->click();
  kxqtest::flushEvents();
  EXPECT_FALSE(isListedOnRobot(dialog, "b_small.bin"));
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

/// A file sent from the transfer window whose end the robot has when
/// Cancel (or Cancel All) is clicked: the upload goes on to the robot's
/// reply, its box stays up, and the window and the status bar say what the
/// robot did: stored, listed on the robot.
TEST(JourneyUploadCancelTransferAfterEnd, CancelInTheTransferWindowAfterTheEndShowsTheStoredFile)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyUploadCancel"));
  FWEMainWindow *main = journey::showMainWindow();
  PlainUploadRobot robot;
  robot.files.setHoldPutResults(true);
  const int robotId = journey::connectWithoutWindows(robot.text());
  ASSERT_NE(0, robotId);
  fwtest::TempDir mine("fwe_journey_upload_cancel_local");
  const struct
  {
    const char *name;
    const char *button;
  } cases[] = {{"c.bin", "Cancel"}, {"d.bin", "Cancel All"}};
  for (const auto &c : cases)
    mine.write(c.name, fwtest::randomBytes(3 * 30000 + 11, 9));
  FWEFileTransferDialog *dialog = openTransferWindow(robotId, mine.dir(), 2);
  ASSERT_NE(nullptr, dialog);
  QTableWidget *local = dialog->dirBox(FWEFileTransferDialog::LOCAL_BOX)->fileTable();
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.button);
    const QString name = QString::fromLatin1(c.name);
    // The listing may still be filled in: its row is looked for until it
    // is there.
    ASSERT_TRUE(kxqtest::waitFor(
        [&]
        {
          local->clearSelection();
          for (int row = 0; row < local->rowCount(); ++row)
            if (QTableWidgetItem *item = local->item(row, 0); item && item->text() == name)
              local->selectRow(row);
          return local->selectionModel()->selectedRows().size() == 1;
        }));
    dialog->transferButton(FWEFileTransferDialog::UPLOAD_BUTTON)->click();
    ASSERT_TRUE(kxqtest::waitFor([&] { return robot.files.heldPutResults() == 1; }));
    FWEFileTransferProgressDialog *progress = uploadingBox(dialog, name);
    ASSERT_NE(nullptr, progress);
    // Closed at once when it closes: that it stays up is seen at once.
    progress->setCloseTimeout(0);
    ASSERT_TRUE(clickButton(progress, QString::fromLatin1(c.button)));
    EXPECT_EQ(KxQFileTransferJob::STARTED, jobState(robotId, name));
    EXPECT_TRUE(progress->isVisible()) << "the box took the cancel's word";
    ASSERT_TRUE(robot.files.releasePutResult());
    ASSERT_TRUE(kxqtest::waitFor(
        [&] { return jobState(robotId, name) > KxQFileTransferJob::STARTED; }, 30000));
    EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, jobState(robotId, name));
    // The status bar says how it ended, not that it is being cancelled.
    EXPECT_TRUE(kxqtest::waitFor(
        [&] { return main->statusBar()->currentMessage() == QLatin1String("Upload complete."); }))
        << main->statusBar()->currentMessage().toStdString();
    journeyapp::keepShot(QStringLiteral("journey_upload_cancel_after_end_") + name);
    EXPECT_EQ(fwtest::readAll(mine.file(c.name)), fwtest::readAll(robot.dir.file(c.name)));
    EXPECT_TRUE(kxqtest::waitFor([&] { return isListedOnRobot(dialog, name); }))
        << "the window does not list the file the robot stored";
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

namespace journeyuploadcancel
{
/// SIGTERM while the transfer window sends a file to a robot slow to read:
/// the upload's chunks fill the socket and the application's queue. The
/// quit's cancel takes them back, and the abort and the connection's end
/// reach the robot before the socket closes, though it reads again only
/// once the connection has begun to end. A robot that then reads 3 MB a
/// second and reports as it reads, and closes only once the application has
/// waited for it or closed, gets them in order, with no reset: the reports
/// the application had not read would reset it at the close.
void sigtermDuringAPlainUpload(bool isReportingRobot)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyUploadCancel"));
  FWEMainWindow *main = journey::showMainWindow();
  PlainUploadRobot robot;
  if (isReportingRobot)
  {
    robot.server.addData("status");
    // What the sockets hold is read well within the close's bound.
    robot.server.setReceiveBufferSize(64 * 1024);
    robot.server.setReadRate(3000000);
    robot.server.setReportWhileReading("status", 16 * 1024);
    robot.server.setKeepOpenAfterEnd(true);
    robot.server.setCloseHeldAtEndOfStream(true);
  }
  const int robotId = journey::connectWithoutWindows(robot.text());
  ASSERT_NE(0, robotId);
  const int connection = robot.connection();
  fwtest::TempDir mine("fwe_journey_upload_cancel_local");
  mine.write("big.bin", fwtest::randomBytes(robot.moreThanHeld() + 10 * 30000, 7));
  FWEFileTransferDialog *dialog = openTransferWindow(robotId, mine.dir(), 1);
  ASSERT_NE(nullptr, dialog);
  robot.files.setHoldReadsAtPut(true);
  QPointer<KxQRobotToolkit> toolkit = KxQRobotToolkit::getIt(robotId);
  bool isRequested = false;
  bool isReleased = false;
  bool isCloseLetGo = false;
  journey::Poll step(
      [&]
      {
        if (!isRequested)
        {
          if (!isQueueFull(robotId))
            return;
          isRequested = true;
          ::raise(SIGTERM);
          return;
        }
        // Read again once the connection has told its end to the full
        // socket.
        KxClientBase *client = toolkit.isNull() ? nullptr : clientOf(robotId);
        if (!isReleased && (client == nullptr || client->isDisconnectSoonStarted()))
        {
          isReleased = true;
          robot.server.setReadsHeld(false);
        }
        // The robot closes once the application waits for it, or has
        // closed: a reset cannot pass unseen.
        if (isReleased && isReportingRobot && !isCloseLetGo &&
            (client == nullptr || client->isWaitingForServerEnd() ||
             client->getState() == KxClientBase::STATE_NO_CONNECTION))
        {
          isCloseLetGo = true;
          robot.server.setCloseHeldAtEndOfStream(false);
        }
      });
  const int exitCode = journeyapp::runApplication([&] { uploadAll(dialog); }, 60000);
  // Let go at the latest now: the application has closed.
  robot.server.setCloseHeldAtEndOfStream(false);
  ASSERT_TRUE(isRequested) << "the upload never filled the queue";
  EXPECT_TRUE(isReleased);
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  // The robot reads what its socket took before it sees the connection end.
  ASSERT_TRUE(robot.server.waitFor([&] { return !robot.server.isOpen(connection); }));
  fwtest::RobotFileService::PutRecord put;
  ASSERT_TRUE(robot.findPut("big.bin", &put));
  EXPECT_TRUE(put.aborted) << "the upload was cut without a word to the robot";
  EXPECT_FALSE(put.ended);
  EXPECT_EQ(0, put.afterAbort);
  EXPECT_EQ(1u, robot.server.received(connection, 1).size()) << "the connection's end";
  std::vector<uint16_t> frames;
  for (const fwtest::RobotServer::Received &r : robot.server.received())
    if (r.connection == connection && !r.udp)
      frames.push_back(r.command);
  const uint16_t putCommand = robot.server.commandOf("putFile");
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(1, frames.back()) << "the end did not come last";
  EXPECT_EQ(putCommand, frames[frames.size() - 2]) << "the abort did not come just before the end";
  EXPECT_EQ(0, robot.server.connectionError(connection))
      << "the robot's connection failed: "
      << std::strerror(robot.server.connectionError(connection));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.dir.file("big.bin"))));
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

} // namespace journeyuploadcancel

TEST(JourneyUploadCancelSignal, SigtermDuringAPlainUploadSendsTheAbortAndTheEndBeforeTheClose)
{
  sigtermDuringAPlainUpload(false);
}

TEST(JourneyUploadCancelSignalSlowRobot,
     SigtermDuringAnUploadToARobotReadingSlowlyEndsWithoutAReset)
{
  sigtermDuringAPlainUpload(true);
}
