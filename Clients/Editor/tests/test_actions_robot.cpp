// Robot files and lost robots against the robot-server fixture: the open
// dialog, a robot map opened as a private local copy and saved back, the
// configured map question, a transfer that waits for another, a refused
// upload, the login for a robot not yet connected, and the box and window
// closing after a robot drops its connection.
#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileDialog.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/MapData.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
QByteArray robFileMd5(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

std::string robPlantMapText()
{
  std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 4000 3000\nNumPoints: 2\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {4000, 3000}});
  return out;
}

std::vector<fwtest::ConfigSection> robFilesConfig(const std::string &map)
{
  fwtest::ConfigSection files;
  files.name = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", map));
  return {files};
}

FWEMainWindow *robMainWindow()
{
  return FWEMainWindow::getIt();
}

FWEActionsRobotServer *robServerActions()
{
  return qobject_cast<FWEActionsRobotServer *>(robMainWindow()->actionSet(1));
}

FWEActionsFile *robFileActions()
{
  return qobject_cast<FWEActionsFile *>(robMainWindow()->actionSet(0));
}

template <class T>
QList<T *> robVisibleTopLevels(const QString &objectName = QString())
{
  QList<T *> found;
  for (QWidget *widget : QApplication::topLevelWidgets())
  {
    T *typed = qobject_cast<T *>(widget);
    if (typed != nullptr && typed->isVisible() &&
        (objectName.isEmpty() || typed->objectName() == objectName))
      found.append(typed);
  }
  return found;
}

/// Clicks the button of that text in each modal box that comes up, and
/// records the texts.
class RobModalAnswerer : public QObject
{
public:
  explicit RobModalAnswerer(const QString &buttonText) : myButtonText(buttonText)
  {
    connect(&myTimer, &QTimer::timeout, this,
            [this]
            {
              auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
              if (box == nullptr || box == myLast.data())
                return;
              myLast = box;
              texts.append(box->text());
              for (QAbstractButton *button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == myButtonText)
                {
                  QTimer::singleShot(0, button, &QAbstractButton::click);
                  return;
                }
              QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            });
    myTimer.start(5);
  }
  QStringList texts;

private:
  QString myButtonText;
  QTimer myTimer;
  QPointer<QMessageBox> myLast;
};
} // namespace

class FWEActionsRobotTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    robMainWindow()->resize(1000, 800);
    robMainWindow()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    robotRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/robot");
    ASSERT_TRUE(QDir().mkpath(robotRoot));
    dir.write("robot/plant.map", robPlantMapText());
    dir.write("robot/notes.txt", "notes\n");
    server.login().protocolVersion = "4VYQ";
    // Status data makes it an ordinary robot, not one expected to restart.
    robot.offer({"update", "stop", "getSafeDrive", "reloadConfig"});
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
    robotName = KxQEnv::getIt()->robotName(robotId);
    ASSERT_FALSE(robotName.isEmpty());
  }

  void TearDown() override
  {
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    EXPECT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog *>(widget) != nullptr && widget->isVisible() &&
          widget != robMainWindow())
        widget->close();
    flushEvents();
    kxqtest::clearToolkits();
    flushEvents();
    server.stop();
  }

  FWEEditMapWindow *openPlant()
  {
    FWEEditWindow *window = nullptr;
    EXPECT_TRUE(robServerActions()->openRemoteFile(robotId, robotName, "plant.map", &window, true,
                                                   nullptr));
    auto *map = qobject_cast<FWEEditMapWindow *>(window);
    if (map == nullptr)
      return nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
          return map->mapData() != nullptr &&
                 map->mapData()->readState() != KxQMapData::READ_PENDING;
        }));
    flushEvents();
    return map;
  }

  static void edit(FWEEditMapWindow *window)
  {
    window->undoStack()->push(
        new FWECmdMapSetDefaultRotation(window->mapViewWidget()->map(), 90.0));
  }

  QString robotPath(const QString &name) { return robotRoot + QLatin1Char('/') + name; }

  fwtest::TempDir dir{"fwe_actions_robot"};
  QString robotRoot;
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir() + "/robot"};
  fwtest::RobotConfigService config{server, robFilesConfig("current.map"), robFilesConfig(""),
                                    fwtest::RobotConfigService::allNames()};
  int robotId = 0;
  QString robotName;
};

TEST_F(FWEActionsRobotTest, OpenDialogListsTheRobotsFiles)
{
  QStringList listed;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     auto *dialog =
                         qobject_cast<FWEOpenRemoteFileDialog *>(QApplication::activeModalWidget());
                     if (dialog == nullptr)
                       return;
                     QComboBox *maps = dialog->comboBox(FWEFileFormats::MAP_TARGET);
                     for (int i = 0; maps != nullptr && i < maps->count(); ++i)
                       if (maps->itemText(i) == QLatin1String("plant.map"))
                       {
                         for (int j = 0; j < maps->count(); ++j)
                           listed << maps->itemText(j);
                         kxqtest::saveShot(dialog, QStringLiteral("open_on_robot_dialog"));
                         QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                         return;
                       }
                   });
  poll.start(10);
  robServerActions()->handleOpenRemoteFile(robotName);
  EXPECT_TRUE(listed.contains(QStringLiteral("plant.map"))) << listed.join(",").toStdString();
  EXPECT_NE(nullptr,
            robServerActions()->robotDialog(FWEActionsRobotServer::OPEN_REMOTE_FILE, robotName));
}

TEST_F(FWEActionsRobotTest, RobotMapOpensAsAPrivateCopyAndSavesBackWithTheConfigQuestion)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  const QString local = window->filePathName();
  EXPECT_TRUE(local.endsWith(QStringLiteral("_plant.map"))) << local.toStdString();
  EXPECT_TRUE(robMainWindow()->isInTransferTempPath(local));
  EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser,
            QFile::permissions(local));
  EXPECT_EQ(QStringLiteral("plant.map"), robMainWindow()->remoteFilePathNameOf(local));
  EXPECT_EQ(robotName, robMainWindow()->remoteRobotNameOf(local));
  EXPECT_EQ(robFileMd5(robotPath("plant.map")), robFileMd5(local));

  // Opening it again raises the same window, without a transfer.
  FWEEditWindow *again = nullptr;
  EXPECT_TRUE(
      robServerActions()->openRemoteFile(robotId, robotName, "plant.map", &again, true, nullptr));
  EXPECT_EQ(window, again);

  FWEConfigChecker *checker = robServerActions()->getConfigChecker(robotName);
  ASSERT_NE(nullptr, checker);
  ASSERT_TRUE(waitFor([&] { return checker->configMapName() == QLatin1String("current.map"); }));

  edit(window);
  ASSERT_TRUE(window->isModified());
  RobModalAnswerer yes(QStringLiteral("Yes"));
  EXPECT_TRUE(robFileActions()->saveEditWindow(window));
  EXPECT_FALSE(window->isModified());
  EXPECT_EQ(robFileMd5(local), robFileMd5(robotPath("plant.map")));
  ASSERT_TRUE(waitFor(
      [&]
      {
        const auto sections = config.config();
        return !sections.empty() && sections[0].params[0].s == "plant.map";
      }));
  ASSERT_EQ(1, yes.texts.size()) << yes.texts.join("|").toStdString();
  EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("Modify the configuration to use this")));
  EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("current.map")));
}

TEST_F(FWEActionsRobotTest, RefusedUploadLeavesTheWindowModified)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  const QByteArray before = robFileMd5(robotPath("plant.map"));
  files.setPutResult(3);
  edit(window);
  RobModalAnswerer no(QStringLiteral("No"));
  EXPECT_FALSE(robFileActions()->saveEditWindow(window));
  EXPECT_TRUE(window->isModified());
  EXPECT_EQ(before, robFileMd5(robotPath("plant.map")));
  EXPECT_TRUE(no.texts.isEmpty()) << "no configuration question after a failure";
}

TEST_F(FWEActionsRobotTest, OpenWaitsForAnotherTransferWithTheWaitingText)
{
  KxQFileTransferMgr *mgr = KxQRobotToolkit::getIt(robotId)->getFileTransferMgr();
  ASSERT_NE(nullptr, mgr);
  files.setHoldGets(true);
  const QString other = QString::fromStdString(dir.dir()) + QStringLiteral("/notes_copy.txt");
  ASSERT_GT(mgr->getFile(QStringLiteral("notes.txt"), other), 0);
  ASSERT_TRUE(waitFor([&] { return files.heldGets() == 1; }));

  // The open waits in an event loop of its own: a timer watches its
  // progress dialog and lets the held transfers go once the waiting text
  // was shown.
  bool isWaitingShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     for (auto *dialog :
                          robVisibleTopLevels<FWEFileTransferProgressDialog>("OpenRemoteProgress"))
                       if (dialog->messageLabel()->text().startsWith(
                               QStringLiteral("Waiting for other file transfers to complete...")))
                         isWaitingShown = true;
                     if (isWaitingShown)
                       files.releaseGet();
                   });
  poll.start(10);
  FWEEditWindow *window = nullptr;
  EXPECT_TRUE(
      robServerActions()->openRemoteFile(robotId, robotName, "plant.map", &window, true, nullptr));
  poll.stop();
  EXPECT_TRUE(isWaitingShown);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(QFileInfo::exists(other));
  files.setHoldGets(false);
}

TEST_F(FWEActionsRobotTest, SameNamedRobotFilesGetCopiesOfTheirOwn)
{
  const QString first = robServerActions()->tempLocalFilePathName(QStringLiteral("plant.map"));
  const QString second =
      robServerActions()->tempLocalFilePathName(QStringLiteral("maps\\plant.map"));
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  for (const QString &path : {first, second})
  {
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(QStringLiteral("_plant.map")));
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser,
              QFile::permissions(path));
    QFile::remove(path);
  }
}

TEST_F(FWEActionsRobotTest, UnconnectedRobotShowsTheLoginDialogAndGoesOnAfterConnecting)
{
  fwtest::TempDir otherDir{"fwe_actions_other"};
  otherDir.write("robot/other.map", robPlantMapText());
  fwtest::RobotServer otherServer;
  otherServer.login().protocolVersion = "4VYQ";
  fwtest::SimulatedRobot otherRobot(otherServer);
  otherRobot.offer({"update", "stop", "getSafeDrive"});
  fwtest::RobotFileService otherFiles(otherServer, otherDir.dir() + "/robot");
  ASSERT_TRUE(otherServer.start());
  const QString name = QStringLiteral("127.0.0.1:%1").arg(otherServer.port());

  robServerActions()->handleOpenRemoteFile(name);
  FWERobotLoginDialog *login =
      robServerActions()->loginDialog(FWEActionsRobotServer::OPEN_REMOTE_FILE);
  ASSERT_NE(nullptr, login);
  EXPECT_TRUE(login->isVisible());
  EXPECT_EQ(QStringLiteral("%1 - Robot Login").arg(KxQEnv::getIt()->appName()),
            login->windowTitle());
  EXPECT_EQ(name, login->loginBox()->serverCombo()->currentText());

  bool isOpenDialogShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     auto *dialog =
                         qobject_cast<FWEOpenRemoteFileDialog *>(QApplication::activeModalWidget());
                     if (dialog == nullptr)
                       return;
                     isOpenDialogShown = true;
                     QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                   });
  poll.start(10);
  login->loginBox()->userNameCombo()->setEditText(QStringLiteral("operator"));
  login->loginBox()->passwordField()->setText(QStringLiteral("secret"));
  ASSERT_TRUE(login->connectButton()->isEnabled());
  QTest::mouseClick(login->connectButton(), Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return isOpenDialogShown; }));
  EXPECT_FALSE(login->isVisible());
  poll.stop();
  otherServer.stop();
}

// ------------------------------------------------------------ lost robots

TEST_F(FWEActionsRobotTest, LostRobotIsReportedOnceAndItsWindowsCloseAfterTheBox)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  QPointer<FWEEditMapWindow> guard = window;
  server.stop();
  QMessageBox *box = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        box = robServerActions()->disconnectBox(robotName);
        return box != nullptr && box->isVisible();
      }));
  EXPECT_EQ(QStringLiteral("%1 - Robot Disconnected").arg(KxQEnv::getIt()->appName()),
            box->windowTitle());
  EXPECT_TRUE(box->text().contains(
      QStringLiteral("All of the windows for %1 will be closed.").arg(robotName)));
  EXPECT_FALSE(box->isModal());
  kxqtest::saveShot(box, QStringLiteral("robot_disconnected_box"));
  // A second report of the same loss shows the same box.
  robServerActions()->handleRobotDisconnected(robotId, true);
  flushEvents();
  int boxes = 0;
  for (QMessageBox *shown :
       robVisibleTopLevels<QMessageBox>("FWEActionsRobotServerDisconnectMsgBox"))
    if (shown->property("robotIdProp").toInt() == robotId)
      ++boxes;
  EXPECT_EQ(1, boxes);
  EXPECT_FALSE(guard.isNull());
  box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(waitFor([&] { return guard.isNull() || guard->isClosing(); }));
}

TEST_F(FWEActionsRobotTest, LostRobotUnderAModalDialogWaitsForIt)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  QPointer<FWEEditMapWindow> guard = window;
  QDialog modal(robMainWindow());
  modal.setModal(true);
  modal.show();
  ASSERT_EQ(&modal, QApplication::activeModalWidget());
  server.stop();
  QMessageBox *box = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        box = robServerActions()->disconnectBox(robotName);
        return box != nullptr;
      }));
  EXPECT_TRUE(box->text().contains(
      QStringLiteral("This will occur after you acknowledge the other messages.  ")));
  box->button(QMessageBox::Ok)->click();
  // While the modal dialog is up, the windows stay.
  for (int i = 0; i < 5; ++i)
  {
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_FALSE(guard.isNull() || guard->isClosing());
  modal.close();
  EXPECT_TRUE(waitFor([&] { return guard.isNull() || guard->isClosing(); }));
}

TEST_F(FWEActionsRobotTest, RestartingRobotIsReportedOnlyForUnfinishedTransfers)
{
  const struct
  {
    bool hasTransfer;
  } rows[] = {{false}, {true}};
  for (const auto &row : rows)
  {
    fwtest::TempDir otherDir{"fwe_actions_restart"};
    otherDir.write("robot/big.txt", "content\n");
    fwtest::RobotServer otherServer;
    otherServer.login().protocolVersion = "4VYQ";
    // Without status data a robot is taken for one that restarts.
    fwtest::SimulatedRobot otherRobot(otherServer);
    otherRobot.offer({"update", "stop"});
    fwtest::RobotFileService otherFiles(otherServer, otherDir.dir() + "/robot");
    ASSERT_TRUE(otherServer.start());
    const int otherId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", otherServer.port(), "Other"));
    ASSERT_NE(0, otherId);
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(otherId);
          return toolkit != nullptr && toolkit->isInit();
        }));
    const QString otherName = KxQEnv::getIt()->robotName(otherId);
    if (row.hasTransfer)
    {
      otherFiles.setHoldGets(true);
      KxQFileTransferMgr *mgr = KxQRobotToolkit::getIt(otherId)->getFileTransferMgr();
      ASSERT_GT(mgr->getFile(QStringLiteral("big.txt"),
                             QString::fromStdString(otherDir.dir()) + QStringLiteral("/copy")),
                0);
      ASSERT_TRUE(waitFor([&] { return otherFiles.heldGets() == 1; }));
    }
    // The report comes from the connection change itself, before the
    // restart manager's own handling moves on.
    robServerActions()->handleRobotDisconnected(otherId, false);
    QMessageBox *box = robServerActions()->disconnectBox(otherName);
    if (!row.hasTransfer)
    {
      EXPECT_EQ(nullptr, box);
    }
    else
    {
      ASSERT_NE(nullptr, box);
      EXPECT_TRUE(box->text().contains(QStringLiteral("The requested file transfers were not")));
      box->close();
      otherFiles.setHoldGets(false);
      otherFiles.releaseGet();
    }
    // Gone on purpose: the robot is not to be reconnected once its server stops.
    FWERobotRestartManager::getIt()->removeRestartingRobot(otherName);
    KxQRobotToolkit::getIt(otherId)->shutdown();
    otherServer.stop();
    ASSERT_TRUE(waitFor([&] { return KxQRobotToolkit::getIt(otherId) == nullptr; }));
    flushEvents();
  }
}

TEST_F(FWEActionsRobotTest, ConnectionReplacedByANewOneIsNotReconnected)
{
  // Two servers under one name; the robots send no status, so each is taken
  // for one that may restart.
  FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
  fwtest::RobotServer first;
  fwtest::RobotServer second;
  std::vector<std::unique_ptr<fwtest::SimulatedRobot>> robots;
  int ids[2] = {0, 0};
  fwtest::RobotServer *servers[2] = {&first, &second};
  for (int i = 0; i < 2; ++i)
  {
    servers[i]->login().protocolVersion = "4VYQ";
    robots.emplace_back(new fwtest::SimulatedRobot(*servers[i]));
    robots.back()->offer({"update", "stop"});
    ASSERT_TRUE(servers[i]->start());
    ids[i] = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", servers[i]->port(), "Twin"));
    ASSERT_NE(0, ids[i]);
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(ids[i]);
          return toolkit != nullptr && toolkit->isInit();
        }));
  }
  // The first connection is replaced; whatever its shutdown posts has run
  // once its toolkit is gone.
  ASSERT_TRUE(waitFor([&] { return KxQRobotToolkit::getIt(ids[0]) == nullptr; }));
  flushEvents();
  EXPECT_EQ(ids[1], KxQEnv::getIt()->findRobotId(QStringLiteral("Twin"), false));
  KxQRobotToolkit *current = KxQRobotToolkit::getIt(ids[1]);
  ASSERT_NE(nullptr, current);
  EXPECT_TRUE(current->isConnected());
  EXPECT_FALSE(current->isShuttingDown());

  restarts->removeRestartingRobot(QStringLiteral("Twin"));
  current->shutdown();
  second.stop();
  first.stop();
  ASSERT_TRUE(waitFor([&] { return KxQRobotToolkit::getIt(ids[1]) == nullptr; }));
  flushEvents();
}
