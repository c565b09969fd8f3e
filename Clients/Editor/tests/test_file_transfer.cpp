// File transfers with a robot: the transfer dialog over the robot-server
// fixture's file service, its confirmation, progress and log dialogs, the
// progress picture, the open-on-robot dialog and the robot menus.
#include "FWEClient/FWEToolkitInitializer.h"
#include "KxQClient/KxQClientFileTransferMgr.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEEscCancelConnectFilter.h"
#include "FWETransfer/FWEFileTransferConfirmDialog.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferStatusLogDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileDialog.h"
#include "FWETransfer/FWEOpenRemoteFileUserPrefs.h"
#include "FWEGui/FWEPopupRobots.h"
#include "FWEMap/FWEPopupSubRobots.h"
#include "FWEWidgets/FWEProgressLabel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQFileData.h"
#include "KxQCore/KxQStringHistoryUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQLocalDirData.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
QByteArray transferMd5(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

QStringList folderNames(const QString &path)
{
  return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

/// The texts of a combo box, separators as "---".
QStringList comboTexts(QComboBox *combo)
{
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
  {
    const bool isSeparator =
        combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
    texts.append(isSeparator ? QStringLiteral("---") : combo->itemText(i));
  }
  return texts;
}

/// Sets a file's modification time (seconds since the epoch).
void setModified(const std::string &path, long seconds)
{
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimes(path.c_str(), times);
}

/// A robot served by the fixture on loopback with a file service over a
/// real folder, and a local folder beside it.
class TransferRobotTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    robotRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/robot");
    localRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/work/local");
    ASSERT_TRUE(QDir().mkpath(robotRoot));
    ASSERT_TRUE(QDir().mkpath(localRoot));
    server.login().protocolVersion = "4VYQ";
    robot.offer({"update", "stop"});
    ASSERT_TRUE(server.start());
    robotId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
    ASSERT_NE(0, robotId);
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
          return toolkit != nullptr && toolkit->isInit();
        }));
    toolkit = KxQRobotToolkit::getIt(robotId);
    mgr = toolkit->getFileTransferMgr();
    ASSERT_NE(nullptr, mgr);
    QObject::connect(mgr, &KxQFileTransferMgr::transferComplete,
                     [this](int id, int) { announced.insert(id); });
    prefs()->setLocalPathName(localRoot);
  }
  void TearDown() override
  {
    delete dialog;
    flushEvents();
    kxqtest::clearToolkits();
    flushEvents();
    server.stop();
  }

  static FWEFileTransferUserPrefs *prefs()
  {
    return qobject_cast<FWEFileTransferUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(0));
  }

  std::string robotFile(const std::string &name, const std::string &content)
  {
    return dir.write("robot/" + name, content);
  }

  /// The transfer dialog with both listings read.
  FWEFileTransferDialog *openDialog()
  {
    dialog = new FWEFileTransferDialog(QStringLiteral("Transfer"), robotId);
    dialog->show();
    waitListed();
    return dialog;
  }

  /// Both boxes show their folders' current entries.
  void waitListed()
  {
    // Extra names the client's own listing may drop count as at most.
    const int robotCount =
        QDir(robotRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    const int localCount =
        QDir(localRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    EXPECT_TRUE(waitFor(
        [&]
        {
          const int robotRows = dialog->dirBox(0)->fileTable()->rowCount();
          return (extraEntries == 0 ? robotRows == robotCount : robotRows > robotCount) &&
                 dialog->dirBox(1)->fileTable()->rowCount() == localCount &&
                 QDir(dialog->dirBox(1)->dirData()->path()) == QDir(localRoot);
        }))
        << dialog->dirBox(0)->fileTable()->rowCount() << " "
        << dialog->dirBox(1)->fileTable()->rowCount();
  }

  static QStringList selectedNames(KxQDirBox *box)
  {
    QStringList names;
    for (const QModelIndex &index : box->fileTable()->selectionModel()->selectedRows(0))
      names << index.data().toString();
    names.sort();
    return names;
  }

  /// Selects the named rows of a box, again if a late listing clears them.
  static void select(KxQDirBox *box, QStringList names)
  {
    names.sort();
    EXPECT_TRUE(waitFor(
        [&]
        {
          if (selectedNames(box) != names)
            selectRows(box, names);
          return selectedNames(box) == names;
        }));
  }

  /// Selects the named rows of a box.
  static void selectRows(KxQDirBox *box, const QStringList &names)
  {
    QTableWidget *table = box->fileTable();
    table->clearSelection();
    const QAbstractItemView::SelectionMode mode = table->selectionMode();
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < table->rowCount(); ++row)
    {
      QTableWidgetItem *item = table->item(row, 0);
      if (item != nullptr && names.contains(item->text()))
        table->selectRow(row);
    }
    table->setSelectionMode(mode);
  }

  /// Waits until every request the manager holds has ended and its end has
  /// been announced (the announcement follows a loop turn later).
  bool waitQueueDone()
  {
    return waitFor(
        [&]
        {
          for (int id : mgr->transferIds())
          {
            if (mgr->findRequest(id)->state() <= KxQFileTransferJob::STARTED ||
                !announced.contains(id))
              return false;
          }
          return true;
        });
  }

  fwtest::TempDir dir{"fwe_transfer"};
  QString robotRoot;
  QString localRoot;
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir() + "/robot"};
  int robotId = 0;
  int extraEntries = 0;
  KxQRobotToolkit *toolkit = nullptr;
  KxQFileTransferMgr *mgr = nullptr;
  QSet<int> announced;
  FWEFileTransferDialog *dialog = nullptr;
};

TEST_F(TransferRobotTest, MovesWholeFilesBothWaysAndRereadsOnlyTheChangedSide)
{
  const std::string data = fwtest::randomBytes(1 << 20, 7);
  robotFile("big.bin", data);
  const std::string upload = dir.write("work/local/up.bin", fwtest::randomBytes(1 << 20, 8));
  openDialog();
  // Both boxes, the transfer buttons between them and the bottom row.
  EXPECT_NE(nullptr, dialog->transferButton(0));
  EXPECT_NE(nullptr, dialog->transferButton(1));
  EXPECT_NE(nullptr, dialog->dirBox(0)->deleteButton());
  EXPECT_EQ(QStringLiteral("&Refresh"), dialog->refreshButton()->text());
  EXPECT_EQ(QStringLiteral("View &Log"), dialog->viewLogButton()->text());
  EXPECT_EQ(QStringLiteral("&Close"), dialog->closeButton()->text());

  QSignalSpy robotRefreshes(dialog->dirBox(0)->dirData(), &KxQDirData::refreshComplete);
  QSignalSpy localRefreshes(dialog->dirBox(1)->dirData(), &KxQDirData::refreshComplete);
  select(dialog->dirBox(0), {"big.bin"});
  ASSERT_TRUE(dialog->transferButton(0)->isEnabled());
  kxqtest::saveShot(dialog, QStringLiteral("fwe_transfer_dialog"));
  robotRefreshes.clear();
  localRefreshes.clear();
  dialog->transferButton(0)->click();
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(transferMd5(robotRoot + "/big.bin"), transferMd5(localRoot + "/big.bin"));
  ASSERT_TRUE(waitFor([&] { return localRefreshes.count() > 0; }));
  flushEvents();
  EXPECT_EQ(0, robotRefreshes.count()) << "a download re-reads the local listing only";

  waitListed();
  select(dialog->dirBox(1), {"up.bin"});
  ASSERT_TRUE(dialog->transferButton(1)->isEnabled());
  dialog->transferButton(1)->click();
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(transferMd5(QString::fromStdString(upload)), transferMd5(robotRoot + "/up.bin"));
  // The robot's top folder is "", so the robot path is "/" and the name.
  const int uploadId = mgr->transferIds().last();
  EXPECT_EQ(QStringLiteral("/up.bin"), mgr->findRequest(uploadId)->robotPath());

  // A failed upload re-reads nothing.
  ASSERT_TRUE(waitFor([&] { return robotRefreshes.count() > 0; }));
  flushEvents();
  robotRefreshes.clear();
  localRefreshes.clear();
  files.setPutResult(3);
  waitListed();
  select(dialog->dirBox(1), {"big.bin"});
  kxqtest::whenModal<FWEFileTransferConfirmDialog>([](FWEFileTransferConfirmDialog *confirm)
                                                   { confirm->yesButton()->click(); });
  dialog->transferButton(1)->click();
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(KxQFileTransferJob::FAILED, mgr->findRequest(mgr->transferIds().last())->state());
  flushEvents();
  EXPECT_EQ(0, robotRefreshes.count());
  EXPECT_EQ(0, localRefreshes.count());

  // The log has the failed upload's details.
  dialog->viewLogButton()->click();
  FWEFileTransferStatusLogDialog *log = dialog->logDialog();
  ASSERT_NE(nullptr, log);
  EXPECT_TRUE(log->isVisible());
  const int row = log->findRequestRow(mgr->transferIds().last());
  ASSERT_GE(row, 0);
  EXPECT_EQ(QStringLiteral("Upload"), log->table()->item(row, 1)->text());
  EXPECT_EQ(QStringLiteral("Failed"), log->table()->item(row, 5)->text());
  EXPECT_FALSE(log->table()->item(row, 7)->text().isEmpty());
  kxqtest::saveShot(log, QStringLiteral("fwe_transfer_log"));
}

TEST_F(TransferRobotTest, HostileNamesFromTheRobotAreRefusedAndTheRestDownloads)
{
  robotFile("good1.txt", "one");
  robotFile("good2.txt", "two");
  const std::vector<std::string> hostile = {"..", ".", "", "a/b", "a\\b", "/abs/x", "x\\..\\y"};
  files.setExtraEntries(hostile);
  extraEntries = static_cast<int>(hostile.size());
  const QString parent = QFileInfo(localRoot).absolutePath();
  const QStringList parentBefore = folderNames(parent);
  openDialog();
  // No question may come up for these names; one that does is answered
  // with Cancel and fails the test.
  QStringList asked;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout,
                   [&]
                   {
                     auto *confirm = qobject_cast<FWEFileTransferConfirmDialog *>(
                         QApplication::activeModalWidget());
                     if (confirm == nullptr || !confirm->isVisible())
                       return;
                     asked << confirm->messageLabel()->text();
                     confirm->cancelButton()->click();
                   });
  guard.start(10);
  // Every row is a file; the hostile ones the client lists at all.
  QTableWidget *table = dialog->dirBox(0)->fileTable();
  ASSERT_TRUE(waitFor(
      [&]
      {
        dialog->selectAllButton(0)->click();
        return table->rowCount() > 2 &&
               table->selectionModel()->selectedRows().size() == table->rowCount();
      }));
  const int selected = table->rowCount();
  QStringList shown;
  for (int row = 0; row < dialog->dirBox(0)->fileTable()->rowCount(); ++row)
    shown << "[" + dialog->dirBox(0)->fileTable()->item(row, 0)->text() + "]";
  dialog->transferButton(0)->click();
  ASSERT_TRUE(waitQueueDone());
  flushEvents();

  QStringList requested;
  for (int id : mgr->transferIds())
    requested << mgr->findRequest(id)->robotPath();
  EXPECT_EQ(QStringList({"good1.txt", "good2.txt"}), requested) << shown.join(",").toStdString();
  EXPECT_EQ(QStringList({"good1.txt", "good2.txt"}), folderNames(localRoot));
  EXPECT_EQ(parentBefore, folderNames(parent));
  EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
  FWEFileTransferStatusLogDialog *log = dialog->logDialog();
  ASSERT_NE(nullptr, log);
  int refused = 0;
  for (int row = 0; row < log->table()->rowCount(); ++row)
  {
    if (log->table()->item(row, 5)->text() == QLatin1String("Refused"))
      ++refused;
  }
  EXPECT_EQ(selected - 2, refused) << shown.join(",").toStdString();
  EXPECT_TRUE(FWEMainWindow::getIt()->statusBar()->currentMessage().startsWith("Did not download"));
}

TEST_F(TransferRobotTest, SelectionsConfirmationsAndDeletes)
{
  robotFile("a.txt", "a");
  robotFile("b.txt", "b");
  robotFile("c.txt", "c");
  ASSERT_TRUE(QDir(robotRoot).mkdir("folder"));
  dir.write("work/local/A.TXT", "old");
  openDialog();

  // Folders alone leave Download disabled; Select All takes files only.
  select(dialog->dirBox(0), {"folder"});
  EXPECT_FALSE(dialog->transferButton(0)->isEnabled());
  select(dialog->dirBox(0), {"folder", "a.txt"});
  EXPECT_TRUE(dialog->transferButton(0)->isEnabled());
  dialog->selectAllButton(0)->click();
  QList<KxQFileData *> selected = dialog->dirBox(0)->selectedFiles();
  QStringList names;
  for (KxQFileData *entry : selected)
    names << entry->fileName();
  qDeleteAll(selected);
  names.sort();
  EXPECT_EQ(QStringList({"a.txt", "b.txt", "c.txt"}), names);

  // "A.TXT" here counts as "a.txt": Cancel transfers none of the three.
  QStringList asked;
  kxqtest::whenModal<FWEFileTransferConfirmDialog>(
      [&](FWEFileTransferConfirmDialog *confirm)
      {
        asked << confirm->messageLabel()->text();
        confirm->cancelButton()->click();
      });
  dialog->transferButton(0)->click();
  flushEvents();
  ASSERT_EQ(1, asked.size());
  EXPECT_TRUE(asked[0].startsWith("The file a.txt already exists in folder\n"))
      << asked[0].toStdString();
  EXPECT_TRUE(mgr->transferIds().isEmpty());

  kxqtest::whenModal<FWEFileTransferConfirmDialog>([](FWEFileTransferConfirmDialog *confirm)
                                                   { confirm->yesButton()->click(); });
  dialog->transferButton(0)->click();
  EXPECT_EQ(3, mgr->transferIds().size());
  ASSERT_TRUE(waitQueueDone());

  // Deleting one file asks first.
  waitListed();
  select(dialog->dirBox(0), {"b.txt"});
  asked.clear();
  kxqtest::whenModal<FWEFileTransferConfirmDialog>(
      [&](FWEFileTransferConfirmDialog *confirm)
      {
        asked << confirm->messageLabel()->text();
        confirm->yesButton()->click();
      });
  dialog->dirBox(0)->deleteButton()->click();
  ASSERT_EQ(QStringList({"Are you sure you want to delete b.txt?\n"}), asked);
  ASSERT_TRUE(waitQueueDone());
  EXPECT_FALSE(QFile::exists(robotRoot + "/b.txt"));

  // Folders only: nothing asked, nothing deleted.
  waitListed();
  const int before = mgr->transferIds().size();
  select(dialog->dirBox(0), {"folder"});
  dialog->dirBox(0)->deleteButton()->click();
  flushEvents();
  EXPECT_EQ(before, mgr->transferIds().size());
}

TEST_F(TransferRobotTest, ProgressFollowsTheQueueAndItsErrors)
{
  robotFile("one.bin", "1");
  robotFile("two.bin", "2");
  FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr);
  EXPECT_FALSE(progress.isVisible());
  kxqtest::saveShot(&progress, QStringLiteral("fwe_transfer_progress"));

  // Two downloads: one waits while the first runs, none once the second does.
  files.setHoldGets(true);
  const int first = mgr->getFile("one.bin", localRoot + "/one.bin");
  mgr->getFile("two.bin", localRoot + "/two.bin");
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 1; }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        return progress.isVisible() && progress.messageLabel()->text().startsWith("Downloading") &&
               progress.pendingLabel()->text() == "\t1 file is pending.";
      }));
  EXPECT_EQ(QStringLiteral("Downloading one.bin from R...\n"), progress.messageLabel()->text());
  EXPECT_GE(progress.progressLabel()->progressX(), 0);
  EXPECT_TRUE(progress.progressLabel()->isAscending());
  kxqtest::saveShot(&progress, QStringLiteral("fwe_transfer_progress_running"));
  ASSERT_TRUE(files.releaseGet());
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 1; }));
  ASSERT_TRUE(waitFor([&] { return progress.pendingLabel()->text().isEmpty(); }));
  files.setHoldGets(false);
  ASSERT_TRUE(files.releaseGet());
  ASSERT_TRUE(waitQueueDone());
  EXPECT_TRUE(waitFor(
      [&] { return progress.messageLabel()->text() == QLatin1String("Download complete."); }))
      << progress.messageLabel()->text().toStdString();
  EXPECT_TRUE(progress.messageLabel()->font().bold());
  EXPECT_EQ(-1, progress.progressLabel()->progressX());
  EXPECT_TRUE(progress.isVisible()) << "auto-close is off";
  EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, mgr->findRequest(first)->state());

  // A failure shows the manager's text, a second one the summary, a success
  // clears it.
  const int bad = mgr->getFile("missing.bin", localRoot + "/missing.bin");
  ASSERT_TRUE(waitQueueDone());
  EXPECT_TRUE(waitFor(
      [&]
      { return progress.messageLabel()->text() == QStringLiteral("Error downloading file."); }));
  const QString managerText = mgr->errorText(bad, mgr->findRequest(bad)->errorCode());
  EXPECT_EQ(managerText.isEmpty() ? QStringLiteral(" ") : managerText,
            progress.detailsLabel()->text());
  mgr->getFile("missing2.bin", localRoot + "/missing2.bin");
  ASSERT_TRUE(waitQueueDone());
  // The dialog hears of the end through posted events, which may come later.
  const QString summary =
      QStringLiteral("Multiple errors have occurred.  Please consult the log\nfor more details.");
  EXPECT_TRUE(waitFor([&] { return progress.detailsLabel()->text() == summary; }))
      << progress.detailsLabel()->text().toStdString();
  mgr->getFile("one.bin", localRoot + "/again.bin");
  ASSERT_TRUE(waitQueueDone());
  EXPECT_TRUE(waitFor([&] { return progress.detailsLabel()->text().isEmpty(); }));
}

// A download the robot never answers: the box says the robot sent nothing
// for as long as the application waits (its wait is cut short here).
TEST_F(TransferRobotTest, ProgressSaysADownloadTheRobotNeverAnsweredSentNothing)
{
  robotFile("one.bin", "1");
  auto *clientMgr = qobject_cast<KxQClientFileTransferMgr *>(mgr);
  ASSERT_NE(nullptr, clientMgr);
  clientMgr->setTimeoutMsec(200);
  FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr);
  files.setHoldGets(true);
  const int id = mgr->getFile("one.bin", localRoot + "/one.bin");
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(KxQFileTransferJob::FAILED, mgr->findRequest(id)->state());
  EXPECT_TRUE(waitFor(
      [&]
      { return progress.messageLabel()->text() == QStringLiteral("Error downloading file."); }));
  EXPECT_EQ("Robot R sent nothing for 31 s.", progress.detailsLabel()->text().toStdString());
  EXPECT_TRUE(progress.isVisible());
}

TEST_F(TransferRobotTest, ProgressClosesByItselfOnCancelAndOnALostConnection)
{
  robotFile("one.bin", "1");
  // Delay 0 and no check box: accepted as soon as the queue is empty.
  {
    FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr, nullptr,
                                           nullptr, false, Qt::WindowFlags(),
                                           FWEFileTransferProgressDialog::CANCEL_BUTTON);
    progress.setCloseTimeout(0);
    QSignalSpy accepted(&progress, &QDialog::accepted);
    mgr->getFile("one.bin", localRoot + "/one.bin");
    ASSERT_TRUE(waitQueueDone());
    ASSERT_TRUE(waitFor([&] { return accepted.count() == 1; }));
    EXPECT_FALSE(progress.isVisible());
  }

  // "&Cancel" on the only request starts the countdown.
  FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, prefs());
  files.setHoldGets(true);
  mgr->getFile("one.bin", localRoot + "/held.bin");
  ASSERT_TRUE(waitFor(
      [&] {
        return files.heldGets() == 1 && progress.messageLabel()->text().startsWith("Downloading");
      }));
  progress.cancelButton()->click();
  EXPECT_TRUE(progress.isCountdownStarted());
  EXPECT_EQ(QStringLiteral("Cancelling download of file one.bin..."),
            progress.messageLabel()->text());
  EXPECT_EQ(QStringLiteral("Cancelling download of file one.bin..."),
            FWEMainWindow::getIt()->statusBar()->currentMessage());
  ASSERT_TRUE(waitFor([&] { return !progress.isVisible(); }));

  // A lost connection says so and closes (the cancelled get stays unanswered).
  mgr->getFile("one.bin", localRoot + "/lost.bin");
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 2 && progress.isVisible(); }));
  server.stop();
  ASSERT_TRUE(waitFor(
      [&] {
        return progress.messageLabel()->text() == QLatin1String("Lost connection to the robot.");
      }));
  ASSERT_TRUE(waitFor([&] { return !progress.isVisible(); }));
}

// Cancel is for the box's own request: off before one starts and after it
// ended, while the box is still up. A click then leaves alone the request
// the manager runs next, which the box has not heard of yet.
TEST_F(TransferRobotTest, ProgressCancelIsOffWithoutARequestOfItsOwn)
{
  robotFile("one.bin", "1");
  robotFile("two.bin", "2");
  kxqtest::MessageCapture capture(true);
  // Without preferences auto-close is off: the box stays after the end.
  FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr);
  QPushButton *cancel = progress.cancelButton();
  // Up before its request starts, as a save's box is.
  progress.show();
  EXPECT_FALSE(cancel->isEnabled());
  QTest::mouseClick(cancel, Qt::LeftButton);

  files.setHoldGets(true);
  mgr->getFile("one.bin", localRoot + "/one.bin");
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 1 && cancel->isEnabled(); }));
  ASSERT_TRUE(files.releaseGet());
  ASSERT_TRUE(waitQueueDone());
  ASSERT_TRUE(waitFor(
      [&] { return progress.messageLabel()->text() == QLatin1String("Download complete."); }));
  EXPECT_TRUE(progress.isVisible());
  EXPECT_FALSE(cancel->isEnabled()) << "Cancel with nothing to cancel";

  // The next request runs, its start not yet shown: no loop turn between.
  const int next = mgr->getFile("two.bin", localRoot + "/two.bin");
  ASSERT_TRUE(fwtest::waitFor([&] { return files.heldGets() == 1; }));
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(KxQFileTransferJob::STARTED, mgr->findRequest(next)->state());
  ASSERT_TRUE(waitFor([&] { return cancel->isEnabled(); }));
  files.setHoldGets(false);
  ASSERT_TRUE(files.releaseGet());
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, mgr->findRequest(next)->state());
  EXPECT_EQ(0, capture.count(QStringLiteral("ASSERT")));
}

// A box whose request waits for its turn behind another offers Cancel: the
// click gives the wait up (the box rejected, as by Esc) and cancels none of
// the others.
TEST_F(TransferRobotTest, ProgressCancelWhileWaitingForTheTurnGivesTheWaitUp)
{
  robotFile("one.bin", "1");
  kxqtest::MessageCapture capture(true);
  FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr);
  QPushButton *cancel = progress.cancelButton();
  QSignalSpy rejected(&progress, &QDialog::rejected);
  files.setHoldGets(true);
  const int other = mgr->getFile("one.bin", localRoot + "/one.bin");
  ASSERT_TRUE(fwtest::waitFor([&] { return files.heldGets() == 1; }));
  progress.setWaitingForTurn(true);
  progress.show();
  EXPECT_TRUE(cancel->isEnabled());
  ASSERT_TRUE(waitFor([&] { return progress.isVisible(); }));
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(1, rejected.count());
  EXPECT_FALSE(progress.isVisible());
  EXPECT_EQ(KxQFileTransferJob::STARTED, mgr->findRequest(other)->state())
      << "the other request was cancelled";
  // Its turn come, Cancel is for its own request again.
  progress.setWaitingForTurn(false);
  EXPECT_FALSE(cancel->isEnabled());
  files.setHoldGets(false);
  ASSERT_TRUE(files.releaseGet());
  ASSERT_TRUE(waitQueueDone());
  EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, mgr->findRequest(other)->state());
  EXPECT_EQ(0, capture.count(QStringLiteral("ASSERT")));
}

TEST_F(TransferRobotTest, LogRowsFollowTheirRequestsAfterASort)
{
  robotFile("one.bin", "1");
  files.setHoldGets(true);
  const int a = mgr->getFile("one.bin", localRoot + "/a.bin");
  const int b = mgr->getFile("one.bin", localRoot + "/b.bin");
  const int d = mgr->deleteFile("gone.bin");
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 1; }));
  FWEFileTransferStatusLogDialog log(QStringLiteral("Log"), robotId);
  log.show();
  ASSERT_EQ(3, log.table()->rowCount());
  const int deleteRow = log.findRequestRow(d);
  EXPECT_EQ(QStringLiteral("Delete"), log.table()->item(deleteRow, 1)->text());
  EXPECT_TRUE(log.table()->item(deleteRow, 3)->text().isEmpty());
  EXPECT_TRUE(log.table()->item(deleteRow, 4)->text().isEmpty());
  // Sorted by "#" descending (second click), the rows are still found.
  log.onSectionClicked(0);
  log.onSectionClicked(0);
  EXPECT_EQ(QString::number(std::max({a, b, d})), log.table()->item(0, 0)->text());
  files.setHoldGets(false);
  files.releaseGet();
  ASSERT_TRUE(waitQueueDone());
  // Each row takes its request's last state as the manager's signal arrives.
  auto status = [&](int request)
  { return log.table()->item(log.findRequestRow(request), 5)->text(); };
  EXPECT_TRUE(waitFor([&] { return status(a) == QLatin1String("Complete"); }))
      << status(a).toStdString();
  EXPECT_TRUE(waitFor([&] { return status(b) == QLatin1String("Complete"); }))
      << status(b).toStdString();
  EXPECT_TRUE(waitFor([&] { return status(d) == QLatin1String("Failed"); }))
      << status(d).toStdString();
}

TEST(FWEFileTransferDialogBare, ARobotWithoutTransfersGetsTheMessageOnly)
{
  kxqtest::resetEnv();
  auto *bare = new kxqtest::FakeToolkit(41, QStringLiteral("Bare"));
  KxQRobotToolkit::setIt(bare);
  struct Row
  {
    int robotId;
    QString text;
  };
  for (const Row &row :
       {Row{41, "Robot Bare does not support file operations for this user.\n\nPlease select "
                "another robot server.\n"},
        Row{42, "An unknown error occurred.\n\nPlease select another robot."}})
  {
    FWEFileTransferDialog dialog(QStringLiteral("Transfer"), row.robotId);
    ASSERT_NE(nullptr, dialog.messageLabel());
    EXPECT_EQ(row.text, dialog.messageLabel()->text());
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    ASSERT_EQ(1, buttons.size());
    EXPECT_EQ(QStringLiteral("OK"), buttons[0]->text());
    EXPECT_EQ(nullptr, dialog.dirBox(0));
  }
  kxqtest::clearToolkits();
}

/// Three local entries and their copies.
class ConfirmTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
      dir.write(name, "x");
    data.setPath(QString::fromStdString(dir.dir()));
    std::lock_guard<QMutex> locker(*data.mutex());
    for (KxQFileData *entry : data.fileList())
      entries.append(entry->clone());
  }
  void TearDown() override { qDeleteAll(entries); }

  fwtest::TempDir dir{"fwe_confirm"};
  KxQLocalDirData data;
  QList<KxQFileData *> entries;
};

TEST_F(ConfirmTest, ListsTheMarkedAndHandsBackAllOrNone)
{
  FWEFileTransferConfirmDialog yes(QStringLiteral("Confirm"), &data, entries, {true, false, true},
                                   FWEFileTransferConfirmDialog::OVERWRITE_MODE);
  ASSERT_NE(nullptr, yes.listBox());
  ASSERT_EQ(2, yes.listBox()->count());
  EXPECT_EQ(QStringLiteral("a.txt"), yes.listBox()->item(0)->text());
  EXPECT_EQ(QStringLiteral("c.txt"), yes.listBox()->item(1)->text());
  EXPECT_EQ(QStringLiteral("The following files already exist in folder\n%1:\n")
                .arg(QDir::toNativeSeparators(data.path())),
            yes.messageLabel()->text());
  yes.show();
  kxqtest::saveShot(&yes, QStringLiteral("fwe_transfer_confirm"));
  yes.yesButton()->click();
  EXPECT_EQ(entries, yes.fileList());

  // Cancel, Escape and Enter (Cancel is the default) hand back none.
  for (int how = 0; how < 3; ++how)
  {
    FWEFileTransferConfirmDialog no(QStringLiteral("Confirm"), &data, entries, {true, false, true},
                                    FWEFileTransferConfirmDialog::DELETE_MODE);
    no.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&no));
    if (how == 0)
      no.cancelButton()->click();
    else
      QTest::keyClick(no.cancelButton(), how == 1 ? Qt::Key_Escape : Qt::Key_Return);
    EXPECT_EQ(QDialog::Rejected, no.result()) << how;
    EXPECT_TRUE(no.fileList().isEmpty()) << how;
  }
}

TEST(FWEProgressLabel, SlidesBetweenItsEndsAndWraps)
{
  QPixmap picture(200, 20);
  QPixmap bar(10, 20);
  for (bool isAscending : {true, false})
  {
    FWEProgressLabel label;
    label.setPixmaps(picture, picture, bar);
    label.setStartX(31);
    label.setEndX(165);
    label.setAscending(isAscending);
    label.setAnimating(true);
    QList<int> positions{label.progressX()};
    for (int tick = 0; tick < 124; ++tick)
    {
      QMetaObject::invokeMethod(&label, "handleTimeout");
      positions.append(label.progressX());
    }
    const int first = isAscending ? 31 : 155;
    const int last = isAscending ? 155 : 31;
    EXPECT_EQ(first, positions.first());
    EXPECT_EQ(last, positions.last());
    QMetaObject::invokeMethod(&label, "handleTimeout");
    EXPECT_EQ(first, label.progressX()) << "wraps around";
    for (int i = 1; i < positions.size(); ++i)
      ASSERT_EQ(isAscending ? 1 : -1, positions[i] - positions[i - 1]);
    label.setEnabled(false);
    EXPECT_EQ(-1, label.progressX());
    EXPECT_FALSE(label.timer()->isActive());
  }
}

TEST(FWEEscCancelConnectFilter, SwallowsEscapeOnly)
{
  FWEEscCancelConnectFilter filter;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(filter.eventFilter(nullptr, &escape));
  EXPECT_FALSE(filter.eventFilter(nullptr, &other));
}

/// A robot's configuration checker that names a map of the test's.
class NamedMapChecker : public FWEConfigChecker
{
public:
  NamedMapChecker(int robotId, const QString &mapName)
      : FWEConfigChecker(robotId, nullptr), myMapName(mapName)
  {
  }
  QString configMapName() override { return myMapName; }
  /// The configuration names another map, as after a save.
  void rename(const QString &mapName)
  {
    myMapName = mapName;
    emit configMapNameChanged(mapName);
  }

private:
  QString myMapName;
};

// The open-on-robot dialog over the fixture's files.
class OpenRemoteTest : public TransferRobotTest
{
protected:
  void TearDown() override
  {
    checker.reset();
    TransferRobotTest::TearDown();
  }
  static void setPackages(bool isOn)
  {
    {
      std::unique_ptr<QSettings> s(KxQEnv::getIt()->createSettings());
      s->setValue("/MainWindow/Advanced/supportedFileFormats",
                  isOn ? "Map Package|Scan Package" : "");
    }
    FWEMainWindow::getIt()->userPrefs()->readState();
  }
  std::unique_ptr<FWEOpenRemoteFileDialog> openRemote()
  {
    // The robot's listing whole first: it comes in several packets.
    KxQDirData *data = toolkit->getDirData();
    const int count = QDir(robotRoot).entryList(QDir::Files).size();
    EXPECT_TRUE(waitFor(
        [&]
        {
          data->refresh();
          std::lock_guard<QMutex> locker(*data->mutex());
          return data->fileList().size() == count;
        }));
    std::unique_ptr<FWEOpenRemoteFileDialog> open(
        new FWEOpenRemoteFileDialog(QStringLiteral("Open"), robotId));
    checker.reset(new NamedMapChecker(robotId, inUse));
    open->setConfigChecker(checker.get());
    // Not shown: showing lists the folder again, and the client's directory
    // data can report a listing before its last packet.
    return open;
  }
  QString inUse;
  std::unique_ptr<NamedMapChecker> checker;
};

TEST_F(OpenRemoteTest, MapsAndScansComeWithTheInUseAndNewestFirst)
{
  robotFile("in.map", "m");
  robotFile("other.map", "m");
  robotFile("zz.map", "m");
  setModified(robotFile("a.2d", "s"), 1000);
  setModified(robotFile("a.z2d", "s"), 3000);
  setModified(robotFile("b.2d", "s"), 2000);
  inUse = QStringLiteral("IN.map");
  setPackages(true);
  auto open = openRemote();
  KxQComboBox *maps = open->comboBox(FWEFileFormats::MAP_TARGET);
  KxQComboBox *scans = open->comboBox(FWEFileFormats::SCAN_TARGET);
  ASSERT_TRUE(waitFor([&] { return maps->count() == 4 && scans->count() == 4; }));
  EXPECT_EQ(QStringList({"IN.map  (In Use)", "---", "other.map", "zz.map"}), comboTexts(maps));
  EXPECT_EQ(QStringList({"a.z2d  (Most Recent)", "a.2d", "---", "b.2d"}), comboTexts(scans));
  // Nothing saved yet: configuration and map checked, the first map chosen.
  EXPECT_TRUE(open->isTargetChecked(FWEFileFormats::MAP_TARGET));
  EXPECT_EQ(QStringLiteral("IN.map"), open->remoteFilePathName(FWEFileFormats::MAP_TARGET));
  kxqtest::saveShot(open.get(), QStringLiteral("fwe_open_remote"));

  // The choice of this robot survives into the next dialog.
  maps->setCurrentIndex(comboTexts(maps).indexOf("zz.map"));
  ASSERT_TRUE(open->okButton()->isEnabled());
  open->okButton()->click();
  EXPECT_EQ(QDialog::Accepted, open->result());
  EXPECT_FALSE(open->userPrefs()->isSpecialSelected(FWEFileFormats::MAP_TARGET));
  EXPECT_EQ(QStringLiteral("zz.map"),
            open->userPrefs()->targetFileName(FWEFileFormats::MAP_TARGET));
  flushEvents();
  open.reset();
  flushEvents();
  setPackages(false);
  auto again = openRemote();
  maps = again->comboBox(FWEFileFormats::MAP_TARGET);
  scans = again->comboBox(FWEFileFormats::SCAN_TARGET);
  ASSERT_TRUE(waitFor([&] { return maps->count() == 4 && scans->count() == 3; }));
  EXPECT_EQ(QStringLiteral("zz.map"),
            again->userPrefs()->targetFileName(FWEFileFormats::MAP_TARGET));
  EXPECT_EQ(QStringLiteral("zz.map"), maps->currentText());
  EXPECT_EQ(QStringLiteral("zz.map"), again->remoteFilePathName(FWEFileFormats::MAP_TARGET));
  // Without packages only the plain scans, the newer pinned.
  EXPECT_EQ(QStringList({"b.2d  (Most Recent)", "---", "a.2d"}), comboTexts(scans));
  // Another map in use is pinned in its place; the user's choice stays.
  checker->rename(QStringLiteral("other.map"));
  EXPECT_EQ(QStringList({"other.map  (In Use)", "---", "in.map", "zz.map"}), comboTexts(maps));
  EXPECT_EQ(QStringLiteral("zz.map"), maps->currentText());
}

TEST(FWEPopupRobots, NumbersRecentServersCurrentFirst)
{
  KxQStringHistoryUserPrefs history(QStringLiteral("/TestRecentServers"), false);
  history.setMaxHistoryCount(20);
  for (int i = 1; i <= 10; ++i)
    history.setCurrent(QStringLiteral("s%1").arg(i));
  KxQActionPlusString receiver(QString(), QStringLiteral("Open"), QKeySequence(), nullptr);
  KxQAction select(QStringLiteral("&Select Robot..."), QKeySequence(), nullptr);
  FWEPopupRobots menu(&select, &receiver, &history);
  emit menu.aboutToShow();
  const QList<QAction *> actions = menu.actions();
  ASSERT_EQ(12, actions.size()) << "ten names, a separator, the extra action";
  EXPECT_EQ(QStringLiteral("&1: s10"), actions[0]->text());
  EXPECT_EQ(QStringLiteral("&2: s9"), actions[1]->text());
  EXPECT_EQ(QStringLiteral("&10: s1"), actions[9]->text());
  EXPECT_TRUE(actions[10]->isSeparator());
  EXPECT_EQ(&select, actions[11]);
  QSignalSpy chosen(&receiver, &KxQActionPlusString::activated);
  actions[1]->trigger();
  ASSERT_EQ(1, chosen.count());
  EXPECT_EQ(QStringLiteral("s9"), chosen[0][0].toString());
}

/// A central server whose sub-robot list the test fills.
class CentralToolkit : public kxqtest::FakeToolkit
{
public:
  CentralToolkit(int id) : kxqtest::FakeToolkit(id, QStringLiteral("Central"), true)
  {
    list = new KxQSubRobotListData(id, nullptr);
  }
  ~CentralToolkit() override { delete list; }
  KxQSubRobotListData *getSubRobotListData() override { return list; }
  KxQSubRobotListData *list;
};

/// A sub-robot that keeps its own map, or not.
class SubToolkit : public kxqtest::FakeToolkit
{
public:
  SubToolkit(int id, const QString &name, int parent, bool isOwnMap)
      : kxqtest::FakeToolkit(id, name, false, parent), myIsOwnMap(isOwnMap)
  {
  }
  bool isManagingOwnMapData() override { return myIsOwnMap; }
  bool myIsOwnMap;
};

TEST(FWEPopupSubRobots, ChecksTheChosenSubRobotAndLetsGoOfIt)
{
  kxqtest::resetEnv();
  auto *central = new CentralToolkit(50);
  KxQRobotToolkit::setIt(central);
  struct Sub
  {
    int id;
    const char *name;
    bool isOwnMap;
  };
  for (const Sub &sub : {Sub{51, "beta", false}, Sub{52, "Alpha", false}, Sub{53, "own", true}})
  {
    auto *toolkit = new SubToolkit(sub.id, sub.name, 50, sub.isOwnMap);
    KxQRobotToolkit::setIt(toolkit);
    toolkit->setConnected(true);
    toolkit->setInit(true);
    central->list->append(KxQRobotServerInfo("127.0.0.1", 7000 + sub.id, sub.name));
  }
  central->setConnected(true);
  central->setInit(true);
  flushEvents();

  FWEPopupSubRobots menu(50, 0, nullptr, true);
  EXPECT_FALSE(menu.hasNoSelectableSubRobot());
  emit menu.aboutToShow();
  QList<QAction *> actions = menu.actions();
  ASSERT_EQ(2, actions.size()) << "the robot with its own map is not offered";
  EXPECT_EQ(QStringLiteral("Alpha"), actions[0]->text());
  EXPECT_EQ(QStringLiteral("beta"), actions[1]->text());
  QSignalSpy changed(&menu, &FWEPopupSubRobots::subRobotIdChanged);
  actions[1]->trigger();
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(51, changed.last()[0].toInt());
  emit menu.aboutToShow();
  actions = menu.actions();
  EXPECT_TRUE(actions[1]->isChecked());
  // Chosen again: unchecked, and 0.
  actions[1]->trigger();
  EXPECT_EQ(0, changed.last()[0].toInt());
  EXPECT_FALSE(actions[1]->isChecked());

  // A chosen sub-robot that disconnects is no longer checked.
  actions[0]->trigger();
  EXPECT_EQ(52, menu.subRobotId());
  KxQRobotToolkit *alpha = KxQRobotToolkit::getIt(52);
  static_cast<SubToolkit *>(alpha)->setConnected(false);
  ASSERT_TRUE(waitFor([&] { return menu.subRobotId() == 0; }));
  static_cast<SubToolkit *>(alpha)->setConnected(true);
  flushEvents();
  emit menu.aboutToShow();
  for (QAction *action : menu.actions())
    EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
  kxqtest::clearToolkits();
}
} // namespace
