// A user's journey with a robot's files, in the real main window, the
// robot a program of its own: the transfer dialog from the robot's menu
// entry, a download, an upload, a delete after its question, and a download
// the robot's disconnect interrupts; File > Open on Robot with the map the
// robot uses offered first.
#include "journey_robot_support.h"

#include "FWEGui/FWEActionsRobotServer.h"
#include "FWETransfer/FWEFileTransferConfirmDialog.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferStatusLogDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWETransfer/FWEOpenRemoteFileDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_files
{
QByteArray md5Of(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

/// The names in a folder, sorted. Read through a descriptor opened here:
/// a listing through opendir (as QDir lists) is no new descriptor to the
/// thread checker, which then takes a number another thread closed just
/// before for a race, and fails reporting it.
QStringList namesIn(const QString &path)
{
  QStringList names;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return names;
  DIR *dir = ::fdopendir(fd);
  if (dir == nullptr)
  {
    ::close(fd);
    return names;
  }
  while (const dirent *entry = ::readdir(dir))
  {
    const QString name = QFile::decodeName(entry->d_name);
    if (name != QLatin1String(".") && name != QLatin1String(".."))
      names.append(name);
  }
  ::closedir(dir);
  names.sort();
  return names;
}

/// Clicks the named rows of a file box as a user does (again if a late
/// listing clears them).
bool pick(KxQDirBox *box, const QString &name)
{
  return waitFor(
      [&]
      {
        QTableWidget *table = box->fileTable();
        for (const QModelIndex &index : table->selectionModel()->selectedRows(0))
          if (index.data().toString() == name &&
              table->selectionModel()->selectedRows(0).size() == 1)
            return true;
        table->clearSelection();
        for (int row = 0; row < table->rowCount(); ++row)
          if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == name)
            table->selectRow(row);
        return false;
      });
}

/// Answers the transfer dialog's questions with Yes, keeping their texts.
class Confirmations
{
public:
  Confirmations()
      : myPoll(
            [this]
            {
              auto *confirm =
                  qobject_cast<FWEFileTransferConfirmDialog *>(QApplication::activeModalWidget());
              if (confirm == nullptr || !confirm->isVisible())
                return;
              texts << confirm->messageLabel()->text();
              confirm->yesButton()->click();
            })
  {
  }
  QStringList texts;

private:
  journey::Poll myPoll;
};
} // namespace journey_files

using namespace journey_files;

TEST(JourneyFiles, DownloadUploadDeleteAndAnInterruptedDownload)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir dir("fwe_journey_files");
  const QString robotRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/robot");
  const QString localRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/mine");
  dir.write("robot/plant.map", journey::plantMap());
  dir.write("robot/report.txt", fwtest::randomBytes(200000, 3));
  dir.write("robot/old.log", "old lines\n");
  dir.write("robot/big.bin", fwtest::randomBytes(3 << 20, 4));
  dir.write("mine/upload.txt", fwtest::randomBytes(150000, 5));
  journey::Fixture fixture;
  const int port = fixture.start({"robot", robotRoot.toStdString(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();

  // Connected without windows: the hint to tick one is not wanted here.
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), false);
  journey::chooseWindows(false, false, false);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
        return toolkit != nullptr && toolkit->isInit() && toolkit->getFileTransferMgr() != nullptr;
      }));
  const QString robotName = KxQEnv::getIt()->robotName(robotId);
  KxQFileTransferMgr *mgr = KxQRobotToolkit::getIt(robotId)->getFileTransferMgr();

  // The local side opens in the folder the user worked in last.
  auto *prefs = qobject_cast<FWEFileTransferUserPrefs *>(main->userPrefsOfType(0));
  ASSERT_NE(nullptr, prefs);
  prefs->setLocalPathName(localRoot);
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(main->actionSet(1));
  ASSERT_NE(nullptr, serverActions);
  serverActions->transferFilesRobotAction(robotName)->trigger();
  FWEFileTransferDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        dialog = main->findChild<FWEFileTransferDialog *>();
        return dialog != nullptr && dialog->isVisible() &&
               dialog->dirBox(0)->fileTable()->rowCount() == 4 &&
               dialog->dirBox(1)->fileTable()->rowCount() == 1;
      },
      30000));
  auto transfersDone = [&]
  {
    return waitFor(
        [&]
        {
          for (int id : mgr->transferIds())
            if (mgr->findRequest(id)->state() <= KxQFileTransferJob::STARTED)
              return false;
          return true;
        },
        60000);
  };

  // Download.
  ASSERT_TRUE(pick(dialog->dirBox(0), QStringLiteral("report.txt")));
  dialog->transferButton(0)->click();
  ASSERT_TRUE(transfersDone());
  ASSERT_TRUE(waitFor(
      [&] { return md5Of(localRoot + "/report.txt") == md5Of(robotRoot + "/report.txt"); }));

  // Upload.
  ASSERT_TRUE(waitFor([&] { return dialog->dirBox(1)->fileTable()->rowCount() == 2; }));
  ASSERT_TRUE(pick(dialog->dirBox(1), QStringLiteral("upload.txt")));
  dialog->transferButton(1)->click();
  ASSERT_TRUE(transfersDone());
  ASSERT_TRUE(waitFor(
      [&] { return md5Of(robotRoot + "/upload.txt") == md5Of(localRoot + "/upload.txt"); }));
  bool uploaded = false;
  for (const std::string &line : fixture.ask("PUTS"))
    uploaded = uploaded || (line.find("upload.txt") != std::string::npos &&
                            line.compare(line.size() - 4, 4, " 1 0") == 0);
  EXPECT_TRUE(uploaded);

  // Delete, after the question.
  ASSERT_TRUE(waitFor([&] { return dialog->dirBox(0)->fileTable()->rowCount() == 5; }));
  ASSERT_TRUE(pick(dialog->dirBox(0), QStringLiteral("old.log")));
  {
    Confirmations yes;
    dialog->dirBox(0)->deleteButton()->click();
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(robotRoot + "/old.log"); }));
    EXPECT_EQ(QStringList({"Are you sure you want to delete old.log?\n"}), yes.texts);
  }
  ASSERT_TRUE(transfersDone());
  ASSERT_TRUE(waitFor([&] { return dialog->dirBox(0)->fileTable()->rowCount() == 4; }));
  journey::keepShot(QStringLiteral("journey_files"));

  // A download the robot drops: the failure is shown and no part of the
  // file is left.
  fixture.ask("HOLDGETS 1");
  ASSERT_TRUE(pick(dialog->dirBox(0), QStringLiteral("big.bin")));
  dialog->transferButton(0)->click();
  ASSERT_FALSE(mgr->transferIds().isEmpty());
  FWEFileTransferProgressDialog *progress = dialog->progressDialog();
  ASSERT_NE(nullptr, progress);
  ASSERT_TRUE(waitFor(
      [&] {
        return progress->isVisible() && progress->messageLabel()->text().startsWith("Downloading");
      }));
  fixture.ask("DROP");
  QString told;
  ASSERT_TRUE(waitFor(
      [&]
      {
        told =
            progress->messageLabel()->text() + QLatin1Char('|') + progress->detailsLabel()->text();
        return told.contains(QStringLiteral("Lost connection")) ||
               told.contains(QStringLiteral("Error"));
      },
      30000))
      << told.toStdString();
  std::printf("journey 4: the interrupted download showed: %s\n", qPrintable(told));
  EXPECT_EQ(QStringList({"report.txt", "upload.txt"}), namesIn(localRoot));
  fixture.ask("HOLDGETS 0");
  journey::keepShot(QStringLiteral("journey_files_interrupted"));

  dialog->closeButton()->click();
  journey::connectBar()->serverComboBox()->setEditText(serverText);
  if (journey::connectBar()->currentRobotId() == robotId)
    journey::connectBar()->connectButton()->click();
  fixture.stop();
  flushEvents();
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), true);
  quiet.check();
}

// File > Open on Robot with the configuration's map beside maps whose names
// sort before it: the map in use comes first, marked and chosen, after a
// separator the others in order; Open with the defaults brings the robot's
// own map.
TEST(JourneyFiles, OpenOnRobotOffersTheMapInUseFirst)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir dir("fwe_journey_open_on_robot");
  const QString robotRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/robot");
  std::string other = journey::plantMap();
  other.replace(other.find("\"Shelf\""), 7, "\"Aisle\"");
  dir.write("robot/plant.map", journey::plantMap());
  dir.write("robot/aaa.map", other);
  dir.write("robot/beta.map", other);
  dir.write("robot/zother.map", other);
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", robotRoot.toStdString(), "operator", "secret"}));
  const QString serverText = fixture.server();
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), false);
  journey::chooseWindows(false, false, false);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);

  QStringList offered;
  QString chosen;
  kxqtest::whenModal<FWEOpenRemoteFileDialog>(
      [&](FWEOpenRemoteFileDialog *dialog)
      {
        KxQComboBox *maps = dialog->comboBox(FWEFileFormats::MAP_TARGET);
        waitFor([&] { return maps->count() == 5; }, 30000);
        for (int i = 0; i < maps->count(); ++i)
          offered << (maps->itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                              QLatin1String("separator")
                          ? QStringLiteral("---")
                          : maps->itemText(i));
        chosen = maps->currentText();
        dialog->grab().save(journeyapp::artefactFolder() +
                            QStringLiteral("/journey_open_on_robot.png"));
        dialog->okButton()->click();
      });
  QAction *openOnRobot =
      journeyapp::menuEntry(QStringLiteral("File"), QStringLiteral("Open on Robot"));
  ASSERT_NE(nullptr, openOnRobot);
  ASSERT_NE(nullptr, openOnRobot->menu());
  QAction *robotEntry =
      journeyapp::findEntry(openOnRobot->menu(), QStringLiteral("1: ") + serverText);
  ASSERT_NE(nullptr, robotEntry);
  robotEntry->trigger();
  EXPECT_EQ("plant.map  (In Use) | --- | aaa.map | beta.map | zother.map",
            offered.join(QStringLiteral(" | ")).toStdString());
  EXPECT_EQ("plant.map  (In Use)", chosen.toStdString());

  // The window that opened holds the robot's configured map, byte for byte.
  FWEEditMapWindow *map = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (FWEEditWindow *window : journey::openEditWindows())
          if (auto *candidate = qobject_cast<FWEEditMapWindow *>(window))
            map = candidate;
        return journeyapp::isMapShown(map);
      },
      60000));
  EXPECT_TRUE(main->remoteFilePathNameOf(map->filePathName()).endsWith(QStringLiteral("plant.map")))
      << main->remoteFilePathNameOf(map->filePathName()).toStdString();
  EXPECT_EQ(md5Of(robotRoot + "/plant.map"), md5Of(map->filePathName()));

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), true);
  quiet.check();
}
