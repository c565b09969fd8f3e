// A robot's map window when the map changes on the robot: the reload
// question, reloading, saving a copy first, and the window's own save;
// showing the robot; and the screenshots the robot asks of its map.
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEActionsRoute.h"
#include "FWEGui/FWEMenuRobot.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "KxQGui/KxQRobotCommandDialog.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEGui/FWEStatusRobotConnection.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapReloadDialog.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapProducer.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/MapData.h"
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/SimulatedRobotExtras.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "KxQRobot/KxQScreenshotSaver.h"
#include <QImage>
#include <QMetaObject>
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_robot_map_reload_test
{
std::string reloadMapText(const std::string &goal)
{
  std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 4000 3000\nNumPoints: 2\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"" +
                    goal + "\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {4000, 3000}});
  return out;
}

std::vector<fwtest::ConfigSection> reloadFilesConfig(const std::string &map)
{
  fwtest::ConfigSection files;
  files.name = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", map));
  return {files};
}

FWEMainWindow *reloadMain()
{
  return FWEMainWindow::getIt();
}

/// Answers the reload question and what follows it, step by step: a
/// button's object name of the reload dialog or a message box, or a path
/// for the save dialog.
class ReloadAnswerer : public QObject
{
public:
  explicit ReloadAnswerer(QStringList steps) : mySteps(std::move(steps))
  {
    connect(&myTimer, &QTimer::timeout, this, &ReloadAnswerer::poll);
    myTimer.start(5);
  }
  QStringList questions;
  int reloadDialogs = 0;

private:
  void poll()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == myLast.data() || mySteps.isEmpty())
      return;
    if (auto *files = qobject_cast<QFileDialog *>(modal))
    {
      myLast = modal;
      const QString path = mySteps.takeFirst();
      QTimer::singleShot(0, files,
                         [files, path]
                         {
                           // The name field has the focus: it takes the path as typed.
                           if (QLineEdit *name =
                                   files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                             name->setText(path);
                           QMetaObject::invokeMethod(files, "accept");
                         });
      return;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (box == nullptr)
      return;
    myLast = modal;
    if (qobject_cast<FWEMapReloadDialog *>(box) != nullptr)
      ++reloadDialogs;
    questions.append(box->text() + box->informativeText());
    const QString answer = mySteps.takeFirst();
    QAbstractButton *button = box->findChild<QAbstractButton *>(answer);
    if (button == nullptr)
      for (QAbstractButton *candidate : box->buttons())
        if (candidate->text().remove(QLatin1Char('&')) == answer)
          button = candidate;
    if (button != nullptr)
      QTimer::singleShot(0, button, &QAbstractButton::click);
  }

  QStringList mySteps;
  QTimer myTimer;
  QPointer<QWidget> myLast;
};
} // namespace fwe_robot_map_reload_test

using namespace fwe_robot_map_reload_test;

class FWERobotMapReloadTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    reloadMain()->show();
    // Plain robots here: no fleet view opens on connecting.
    if (auto *connectBar = qobject_cast<FWEToolBarRobotServer *>(reloadMain()->toolBar(0)))
      if (KxQCheckToolButton *fleetButton =
              connectBar->targetButton(FWEFileFormats::UNKNOWN_TARGET))
        fleetButton->setOn(false);
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    robotRoot = QString::fromStdString(dir.dir()) + QStringLiteral("/robot");
    ASSERT_TRUE(QDir().mkpath(robotRoot));
    dir.write("robot/plant.map", reloadMapText("G1"));
    ASSERT_TRUE(maps.setMap("plant.map", dir.write("first.map", reloadMapText("G1"))));
    server.login().protocolVersion = "4VYQ";
    robot.offer({"update", "stop", "dock", "wander"});
    extras.offer({"requestClientScreenshot"});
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
  }

  void TearDown() override
  {
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    EXPECT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
    kxqtest::clearToolkits();
    flushEvents();
    server.stop();
    // The status bar's connection icon forgets the gone robot.
    if (reloadMain()->statusWidgets().connection)
      reloadMain()->statusWidgets().connection->updateConnections();
  }

  /// Closes every window but one (a robot may open its own on connecting).
  static void closeOthers(FWEEditWindow *keep)
  {
    for (FWEEditWindow *other : fwetest::openEditWindows())
      if (other != keep)
      {
        other->undoStack()->setClean();
        other->close();
      }
    waitFor([keep] { return fwetest::openEditWindows() == QList<FWEEditWindow *>({keep}); });
    reloadMain()->activateEditWindow(keep);
    flushEvents();
  }

  FWEEditMapWindow *openPlant(const QString &name = QStringLiteral("plant.map"))
  {
    auto *serverActions = qobject_cast<FWEActionsRobotServer *>(reloadMain()->actionSet(1));
    FWEEditWindow *window = nullptr;
    EXPECT_TRUE(serverActions->openRemoteFile(robotId, robotName, name, &window, true, nullptr));
    auto *map = qobject_cast<FWEEditMapWindow *>(window);
    if (map == nullptr)
      return nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
          return map->mapData() != nullptr &&
                 map->mapData()->readState() != KxQMapData::READ_PENDING;
        }));
    // The robot's own map data has loaded and the configuration is known.
    EXPECT_TRUE(waitFor(
        [&]
        {
          KxQMapData *robotMap = KxQRobotToolkit::getIt(robotId)->getMapData();
          return robotMap != nullptr && robotMap->isInitialized() &&
                 (map->isRobotsCurrentMap() || name != QLatin1String("plant.map"));
        }));
    flushEvents();
    return map;
  }

  /// Changes the robot's map: the file it serves and the map it reports.
  void changeRobotMap(const std::string &goal)
  {
    dir.write("robot/plant.map", reloadMapText(goal));
    ASSERT_TRUE(maps.swapMap("plant.map", dir.write("second.map", reloadMapText(goal))));
  }

  static bool hasGoal(FWEEditMapWindow *window, const QString &name)
  {
    KxQMapData *data = window->mapData();
    return data != nullptr && data->isInitialized() && data->findObject(name) != nullptr;
  }

  fwtest::TempDir dir{"fwe_robot_map_reload"};
  QString robotRoot;
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir() + "/robot"};
  fwtest::RobotConfigService config{server, reloadFilesConfig("plant.map"), reloadFilesConfig(""),
                                    fwtest::RobotConfigService::allNames()};
  fwtest::MapDownloadService maps{server, {"getMapBinary"}};
  fwtest::SimulatedRobotExtras extras{server};
  int robotId = 0;
  QString robotName;
};

TEST_F(FWERobotMapReloadTest, AChangedRobotMapIsReloadedIntoTheWindowAfterOneQuestion)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  closeOthers(window);
  ASSERT_TRUE(hasGoal(window, "G1"));
  const QString title = window->editWindowName();
  ReloadAnswerer answer({"Reload"});
  changeRobotMap("G2");
  ASSERT_TRUE(waitFor([&] { return hasGoal(window, "G2"); }, 20000));
  EXPECT_EQ(1, answer.reloadDialogs);
  ASSERT_FALSE(answer.questions.isEmpty());
  EXPECT_TRUE(answer.questions.first().contains(
      QStringLiteral("The map on %1 has been modified").arg(robotName.toHtmlEscaped())));
  EXPECT_TRUE(answer.questions.first().contains(QStringLiteral("plant.map")));
  EXPECT_TRUE(window->isEditable());
  EXPECT_EQ(nullptr, window->reloadDialog());
  EXPECT_EQ(1, fwetest::openEditWindows().size());
  Q_UNUSED(title);
}

TEST_F(FWERobotMapReloadTest, SaveCopyAndReloadWritesTheCopyAndOpensItBeside)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  closeOthers(window);
  window->undoStack()->push(new FWECmdMapSetDefaultRotation(window->mapViewWidget()->map(), 90.0));
  ASSERT_TRUE(window->isModified());
  const QString copyPath = QString::fromStdString(dir.dir()) + QStringLiteral("/mine.map");
  // The reload question offers the two modified-window choices.
  ReloadAnswerer answer({"SaveCopyAndReload", copyPath});
  changeRobotMap("G3");
  ASSERT_TRUE(waitFor([&] { return hasGoal(window, "G3"); }, 20000));
  ASSERT_TRUE(waitFor([&] { return fwetest::openEditWindows().size() == 2; }));
  EXPECT_EQ(1, answer.reloadDialogs);
  FWEEditWindow *copy = fwetest::openEditWindows().at(1);
  ASSERT_NE(window, copy);
  EXPECT_FALSE(copy->isRemoteFile());
  EXPECT_EQ(copyPath, copy->filePathName());
  EXPECT_TRUE(QFile::exists(copyPath));
  EXPECT_TRUE(window->isRemoteFile()) << "the window keeps the robot's map";
  EXPECT_FALSE(window->isModified()) << "its changes went to the copy";
}

TEST_F(FWERobotMapReloadTest, TheWindowsOwnSaveRaisesNoQuestionButTheNextChangeDoes)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  window->undoStack()->push(new FWECmdMapSetDefaultRotation(window->mapViewWidget()->map(), 90.0));
  kxqtest::BoxAnswerer ok(QStringLiteral("OK"));
  auto *fileActions = qobject_cast<FWEActionsFile *>(reloadMain()->actionSet(0));
  ASSERT_TRUE(fileActions->saveEditWindow(window));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }));
  flushEvents();
  // The robot reports the map it reloaded after the save.
  ReloadAnswerer answer({"Reload"});
  window->handleRemoteMapDataLoaded(QStringLiteral("plant.map"), false);
  flushEvents();
  EXPECT_EQ(0, answer.reloadDialogs);
  window->handleRemoteMapDataLoaded(QStringLiteral("plant.map"), false);
  ASSERT_TRUE(
      waitFor([&] { return answer.reloadDialogs == 1 && window->reloadDialog() == nullptr; }));
  // A change of another file of the robot asks nothing.
  window->handleRemoteMapDataLoaded(QStringLiteral("other.map"), false);
  flushEvents();
  EXPECT_EQ(1, answer.reloadDialogs);
}

TEST_F(FWERobotMapReloadTest, NoticesDuringAReloadAskNothingAndTheMapKeepsItsProducer)
{
  FWEEditMapWindow *window = openPlant();
  ASSERT_NE(nullptr, window);
  closeOthers(window);
  KxQMap *map = window->mapViewWidget()->map();
  ASSERT_NE(nullptr, map);
  ASSERT_TRUE(waitFor([&] { return map->areMapItemsCreated(); }));
  QPointer<QObject> firstProducer = window->mapData()->mapProducer();
  ASSERT_FALSE(firstProducer.isNull());
  ReloadAnswerer answer({"Reload", "Reload", "Reload"});
  // Once the reload is under way the robot reports its change again while
  // the window downloads, binds and draws the new map; each report is
  // handled on the spot, as a turn of the event loop there would.
  int notices = 0;
  auto notify = [&]
  {
    if (answer.reloadDialogs == 0)
      return;
    ++notices;
    window->handleRemoteMapDataLoaded(QStringLiteral("plant.map"), false);
    window->handleRobotMapChanged(robotId, QStringLiteral("plant.map"), false);
    QCoreApplication::processEvents();
  };
  const QMetaObject::Connection onSet = QObject::connect(map, &KxQMap::mapDataSet, notify);
  const QMetaObject::Connection onItems =
      QObject::connect(map, &KxQMap::aboutToCreateMapItems, notify);
  QTimer duringDownload;
  QObject::connect(&duringDownload, &QTimer::timeout,
                   [&]
                   {
                     for (QWidget *widget : QApplication::topLevelWidgets())
                       if (widget->objectName() == QLatin1String("OpenRemoteProgress") &&
                           widget->isVisible())
                       {
                         notify();
                         return;
                       }
                   });
  duringDownload.start(5);
  changeRobotMap("G2");
  ASSERT_TRUE(waitFor([&] { return hasGoal(window, "G2") && map->areMapItemsCreated(); }, 20000));
  duringDownload.stop();
  QObject::disconnect(onSet);
  QObject::disconnect(onItems);
  flushEvents();
  EXPECT_GT(notices, 0);
  EXPECT_EQ(1, answer.reloadDialogs) << "one question for one change";
  KxQMapData *data = window->mapData();
  ASSERT_NE(nullptr, data);
  // The retired toolkit goes with its producer; the window's map data keeps
  // the producer of the window's own toolkit, and a save works.
  ASSERT_TRUE(waitFor([&] { return firstProducer.isNull(); }, 30000));
  KxQRobotToolkit *local = KxQRobotToolkit::getIt(window->localRobotId());
  ASSERT_NE(nullptr, local);
  EXPECT_NE(nullptr, data->mapProducer());
  EXPECT_EQ(static_cast<QObject *>(local->getMapProducer()), data->mapProducer());
  window->undoStack()->push(new FWECmdMapSetDefaultRotation(map, 90.0));
  kxqtest::BoxAnswerer ok(QStringLiteral("OK"));
  auto *fileActions = qobject_cast<FWEActionsFile *>(reloadMain()->actionSet(0));
  ASSERT_TRUE(fileActions->saveEditWindow(window));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }));
  EXPECT_FALSE(window->isModified());
  EXPECT_EQ(data, window->mapData());
}

TEST_F(FWERobotMapReloadTest, ShowRobotAsksForAnotherMapAndTheEscFilterFollowsTheShownRobot)
{
  dir.write("robot/other.map", reloadMapText("O1"));
  FWEEditMapWindow *other = openPlant(QStringLiteral("other.map"));
  ASSERT_NE(nullptr, other);
  auto *route = qobject_cast<FWEActionsRoute *>(reloadMain()->actionSet(5));
  ASSERT_NE(nullptr, route);
  ASSERT_EQ(other, route->mapWindow());
  KxQEscStopRobotFilter *esc = KxQEscStopRobotFilter::getIt();
  {
    ReloadAnswerer answer({"No"});
    route->handleShowMiniVigilux(true);
    ASSERT_EQ(1, answer.questions.size());
    EXPECT_TRUE(answer.questions.first().startsWith(
        QStringLiteral("The robot may be shown only in the robot's current map.\n")));
  }
  EXPECT_FALSE(other->isPaneVisible(FWEEditMapWindow::ROBOT_PANE));
  EXPECT_EQ(0, other->robotIdOfMiniVigilux());
  EXPECT_EQ(-1, other->remoteTargetType()) << "not the robot's current map";
  EXPECT_FALSE(esc->isInstalled());

  FWEEditMapWindow *plant = openPlant();
  ASSERT_NE(nullptr, plant);
  ASSERT_EQ(plant, route->mapWindow());
  route->handleShowMiniVigilux(true);
  EXPECT_EQ(robotId, plant->robotIdOfMiniVigilux());
  EXPECT_TRUE(plant->isPaneVisible(FWEEditMapWindow::ROBOT_PANE));
  EXPECT_TRUE(esc->isInstalled()) << "Esc stops the shown robot";
  reloadMain()->activateEditWindow(other);
  flushEvents();
  EXPECT_FALSE(esc->isInstalled()) << "a window without a shown robot";
  reloadMain()->activateEditWindow(plant);
  flushEvents();
  EXPECT_TRUE(esc->isInstalled());
  route->handleShowMiniVigilux(false);
  EXPECT_EQ(0, plant->robotIdOfMiniVigilux());
  EXPECT_EQ(0, KxQEnv::getIt()->currentRobotId());
  EXPECT_FALSE(esc->isInstalled());
}

TEST_F(FWERobotMapReloadTest, AShownRobotGoesWhenItsConfigurationDropsTheMapOrItsLinkIsLost)
{
  FWEEditMapWindow *plant = openPlant();
  ASSERT_NE(nullptr, plant);
  closeOthers(plant);
  EXPECT_EQ(FWEFileFormats::MAP_TARGET, plant->remoteTargetType());
  auto *route = qobject_cast<FWEActionsRoute *>(reloadMain()->actionSet(5));
  ASSERT_NE(nullptr, route);
  route->handleShowMiniVigilux(true);
  ASSERT_EQ(robotId, plant->robotIdOfMiniVigilux());
  {
    // The robot's configuration now names another map: the user is told
    // and the robot is no longer shown here.
    kxqtest::BoxAnswerer ok(QStringLiteral("OK"));
    config.setConfig(reloadFilesConfig("other.map"));
    config.announce();
    ASSERT_TRUE(waitFor([&] { return plant->robotIdOfMiniVigilux() == 0; }, 30000));
    ASSERT_EQ(1, ok.texts.size());
    EXPECT_TRUE(ok.texts.first().contains(QStringLiteral("It is no longer using this map (%1)")
                                              .arg(KxQ::pathFileName(plant->remoteFilePathName()))))
        << ok.texts.first().toStdString();
    EXPECT_TRUE(ok.texts.first().contains(robotName.toHtmlEscaped()));
  }
  EXPECT_FALSE(plant->isPaneVisible(FWEEditMapWindow::ROBOT_PANE));

  // Back on this map and shown again; then the robot's link goes.
  config.setConfig(reloadFilesConfig("plant.map"));
  config.announce();
  ASSERT_TRUE(waitFor([&] { return plant->isRobotsCurrentMap(); }, 30000));
  route->handleShowMiniVigilux(true);
  ASSERT_EQ(robotId, plant->robotIdOfMiniVigilux());
  server.stop();
  ASSERT_TRUE(waitFor([&] { return plant->robotIdOfMiniVigilux() == 0; }, 30000));
  EXPECT_FALSE(plant->isPaneVisible(FWEEditMapWindow::ROBOT_PANE));
  EXPECT_NE(robotId, KxQEnv::getIt()->currentRobotId());
}

TEST_F(FWERobotMapReloadTest, ScreenshotRequestsWriteAJpegIntoTheScreenshotFolderOnly)
{
  // A robot map of 0..1000 x 0..500 mm.
  std::string small = "2D-Map\nMinPos: 0 0\nMaxPos: 1000 500\nNumPoints: 2\n"
                      "PointsAreSorted: false\nResolution: 100\n";
  fwtest::appendMapPoints(&small, "", {{0, 0}, {1000, 500}});
  dir.write("robot/small.map", small);
  // The robot's current map: only that window is the robot's map target.
  config.setConfig(reloadFilesConfig("small.map"));
  config.announce();
  FWEEditMapWindow *map = openPlant(QStringLiteral("small.map"));
  ASSERT_NE(nullptr, map);
  closeOthers(map);
  ASSERT_TRUE(waitFor([&] { return map->isRobotsCurrentMap(); }, 30000));
  ASSERT_EQ(robotId, reloadMain()->currentRobotId());
  KxQImageUserPrefs *prefs = reloadMain()->imageUserPrefs();
  prefs->setJpegResolution(50);
  prefs->setIncludeScaleInName(false);
  const QString folderPath = KxQScreenshotSaver::folder();
  ASSERT_FALSE(folderPath.isEmpty());
  QDir folder(folderPath);
  for (const QString &old : folder.entryList({"reloadshot*"}, QDir::Files))
    folder.remove(old);
  const int connection = server.loggedInConnections().back();
  auto request = [&](const std::string &name)
  {
    const QString before = reloadMain()->lastScreenshotPath();
    extras.requestScreenshot(connection, name, 0);
    return waitFor([&] { return reloadMain()->lastScreenshotPath() != before; }, 3000);
  };

  reloadMain()->setAcceptingMapScreenshots(false);
  EXPECT_FALSE(request("reloadshot_off"));
  EXPECT_TRUE(folder.entryList({"reloadshot*"}, QDir::Files).isEmpty()) << "not accepting";

  reloadMain()->setAcceptingMapScreenshots(true);
  ASSERT_TRUE(request("reloadshot_on"));
  const QString written = reloadMain()->lastScreenshotPath();
  EXPECT_EQ(folder.filePath(QStringLiteral("reloadshot_on.jpg")), written);
  EXPECT_EQ(QSize(41, 31), QImage(written, "JPEG").size());
  // Asked again under the same name: a new file beside, the first kept.
  ASSERT_TRUE(request("reloadshot_on"));
  EXPECT_EQ(folder.filePath(QStringLiteral("reloadshot_on-1.jpg")),
            reloadMain()->lastScreenshotPath());

  prefs->setIncludeScaleInName(true);
  ASSERT_TRUE(request("reloadshot_scale"));
  EXPECT_EQ(QSize(21, 11), QImage(reloadMain()->lastScreenshotPath(), "JPEG").size());
  prefs->setIncludeScaleInName(false);
  // A resolution below one counts as one map unit a pixel.
  prefs->setJpegResolution(0);
  ASSERT_TRUE(request("reloadshot_fine"));
  EXPECT_EQ(QSize(1022, 522), QImage(reloadMain()->lastScreenshotPath(), "JPEG").size());
  prefs->setJpegResolution(50);

  // A name that leaves the folder writes nothing.
  const int files = folder.entryList(QDir::Files).size();
  QMetaObject::invokeMethod(reloadMain(), "handleScreenshotRequested", Qt::DirectConnection,
                            Q_ARG(QString, QStringLiteral("../reloadshot_escape")), Q_ARG(int, 0));
  EXPECT_EQ(files, folder.entryList(QDir::Files).size());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("../reloadshot_escape.jpg"))));

  // No folder to write in: the user is told (notice 13).
  const QString aside = folderPath + QStringLiteral(".aside");
  ASSERT_TRUE(QDir().rename(folderPath, aside));
  {
    QFile blocker(folderPath);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  QMetaObject::invokeMethod(reloadMain(), "handleScreenshotRequested", Qt::DirectConnection,
                            Q_ARG(QString, QStringLiteral("reloadshot_nofolder")), Q_ARG(int, 0));
  QFile::remove(folderPath);
  ASSERT_TRUE(QDir().rename(aside, folderPath));
  const FWEMainWindow::MessageInfo *notice =
      reloadMain()->messageInfo(robotId, FWEMainWindow::SCREENSHOT_ERROR_MESSAGE);
  ASSERT_NE(nullptr, notice);
  EXPECT_TRUE(notice->text.contains(QStringLiteral("reloadshot_nofolder.jpg could not be written")))
      << notice->text.toStdString();
  if (!notice->box.isNull())
    notice->box->hide();
  reloadMain()->setAcceptingMapScreenshots(false);
  for (const QString &old : folder.entryList({"reloadshot*"}, QDir::Files))
    folder.remove(old);
}

TEST_F(FWERobotMapReloadTest, RobotMenuOffersTheCommandsOfTheActiveWindowsRobot)
{
  auto *menu = reloadMain()->findChild<FWEMenuRobot *>(QStringLiteral("robotMenu"));
  ASSERT_NE(nullptr, menu);
  FWEEditMapWindow *plant = openPlant();
  ASSERT_NE(nullptr, plant);
  plant->robotActions()->setRobotId(robotId);
  ASSERT_TRUE(waitFor([&] { return plant->robotActions()->isDockAvailable(); }));
  reloadMain()->notifyActiveWindowObservers();
  EXPECT_TRUE(menu->isEnabled());
  EXPECT_EQ(robotId, menu->robotId());
  emit menu->aboutToShow();
  QStringList entries;
  for (QAction *action : menu->actions())
    entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
  KxQActionsRobot *commands = plant->robotActions();
  // What the robot offers, in the menu's order; nothing it does not offer.
  const int stop = entries.indexOf(commands->stopAction(true)->text());
  const int dock = entries.indexOf(commands->plainDockAction()->text());
  const int wander = entries.indexOf(commands->wanderAction()->text());
  EXPECT_EQ(0, stop) << entries.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(QStringLiteral("-"), entries.value(1));
  EXPECT_LT(stop, dock);
  EXPECT_LT(dock, wander);
  EXPECT_EQ(-1, entries.indexOf(commands->followAction()->text()));
  EXPECT_EQ(-1, entries.indexOf(commands->undockAction()->text()));

  // A window without a robot: the menu is off.
  reloadMain()->addNewEditWindow();
  flushEvents();
  EXPECT_FALSE(menu->isEnabled());
  EXPECT_EQ(0, menu->robotId());
}

/// A robot that offers its state commands, scans, a message of the day and
/// one custom command.
class FWERobotMenuToolsTest : public FWERobotMapReloadTest
{
protected:
  FWERobotMenuToolsTest()
  {
    robot.offer({"resetToHome", "reloadConfig", "setSafeDrive", "getSafeDrive", "setAutoDock",
                 "getAutoDock", "shutdownRobot", "mappingStart", "mappingEnd", "mappingStatus",
                 "setMOTD", "listCommands"});
    robot.change([](fwtest::SimulatedRobot::State &s) { s.commands = {{"beep", "Beeps"}}; });
  }

  static QStringList menuEntries(QMenu *menu)
  {
    QStringList entries;
    if (menu == nullptr)
      return entries;
    emit menu->aboutToShow();
    for (QAction *action : menu->actions())
      entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
  }

  static QMenu *submenu(QMenu *menu, const QString &title)
  {
    for (QAction *action : menu->actions())
      if (action->text() == title)
        return action->menu();
    return nullptr;
  }
};

TEST_F(FWERobotMenuToolsTest, RobotMenuOffersTheRobotsToolsScansMessagesAndCustomCommands)
{
  auto *menu = reloadMain()->findChild<FWEMenuRobot *>(QStringLiteral("robotMenu"));
  ASSERT_NE(nullptr, menu);
  FWEEditMapWindow *plant = openPlant();
  ASSERT_NE(nullptr, plant);
  closeOthers(plant);
  FWEActionsRobotTools *tools = plant->robotToolsActions();
  ASSERT_NE(nullptr, tools);
  tools->setRobotId(robotId);
  ASSERT_TRUE(waitFor([&] { return tools->canSendCustomCommands() && tools->canResetToHome(); }));
  reloadMain()->notifyActiveWindowObservers();
  ASSERT_EQ(robotId, menu->robotId());
  const QStringList entries = menuEntries(menu);
  const QString joined = entries.join(QLatin1Char('|'));
  const int custom = entries.indexOf(QStringLiteral("C&ustom Commands"));
  ASSERT_NE(-1, custom) << joined.toStdString();
  EXPECT_EQ(QStringLiteral("-"), entries.value(custom - 1)) << joined.toStdString();
  EXPECT_EQ(QStringLiteral("&Map Creation"), entries.value(custom + 1)) << joined.toStdString();
  EXPECT_EQ(QStringLiteral("Messa&ges"), entries.value(custom + 2)) << joined.toStdString();
  EXPECT_EQ(QStringLiteral("&Robot Tools"), entries.value(custom + 3)) << joined.toStdString();
  EXPECT_EQ(QStringList({"Start &Scan", "Sto&p Scan"}),
            menuEntries(submenu(menu, QStringLiteral("&Map Creation"))));
  EXPECT_EQ(QStringList({"Robot Message of the Day"}),
            menuEntries(submenu(menu, QStringLiteral("Messa&ges"))))
      << "no central server: only the robot's message";
  QMenu *robotTools = submenu(menu, QStringLiteral("&Robot Tools"));
  EXPECT_EQ(QStringList({"Reset to &Home", "&Reload Configuration", "Sa&fe Drive", "Auto &Dock",
                         "-", "&Shutdown Robot"}),
            menuEntries(robotTools))
      << "no central server: neither shutdown all nor stop all";

  // The entries act: a confirmed reset reaches the robot, custom commands
  // open their window.
  robot.clearCommands();
  int asked = 0;
  {
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout,
                     [&asked]
                     {
                       QWidget *modal = QApplication::activeModalWidget();
                       if (modal == nullptr)
                         return;
                       for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                         if (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes"))
                         {
                           ++asked;
                           button->click();
                           return;
                         }
                     });
    yes.start(5);
    tools->resetToHomeAction()->activate(QAction::Trigger);
  }
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(waitFor([&] { return !robot.commandBodies("resetToHome").empty(); }));
  tools->customCommandsAction()->activate(QAction::Trigger);
  ASSERT_NE(nullptr, tools->customCommandsDialog());
  EXPECT_TRUE(tools->customCommandsDialog()->isVisible());
  tools->customCommandsDialog()->close();
}

TEST(FWEMapReloadDialogTest, ChoicesFollowTheWindowsChangesAndTextsTheCause)
{
  FWEMainWindow::getIt();
  FWEWindowKinds::registerAll();
  const struct
  {
    bool isModified;
    bool isMapNameChanged;
    bool isConfigChange;
    QStringList buttons;
    const char *cause;
  } cases[] = {
      {false, false, false, {"Reload"}, "Another user may have edited"},
      {true, false, false, {"DiscardAndReload", "SaveCopyAndReload"}, "save a copy"},
      {false, true, true, {"Reload"}, "as a result of a configuration change"},
      {false, true, false, {"Reload"}, "A new map file name has been specified"},
  };
  QPointer<FWEEditWindow> window = FWEMainWindow::getIt()->addNewEditWindow();
  auto *map = qobject_cast<FWEEditMapWindow *>(window.data());
  ASSERT_NE(nullptr, map);
  for (const auto &c : cases)
  {
    FWEMapReloadDialog dialog(map, c.isModified, c.isMapNameChanged, c.isConfigChange);
    QStringList names;
    for (QAbstractButton *button : dialog.buttons())
      names.append(button->objectName());
    names.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(expected, names);
    EXPECT_TRUE(dialog.informativeText().contains(QLatin1String(c.cause)))
        << dialog.informativeText().toStdString();
    EXPECT_EQ(int(FWEMapReloadDialog::NO_CHOICE), dialog.clickedReloadChoice());
  }
  window->undoStack()->setClean();
  window->close();
  waitFor([&] { return window.isNull(); });
}
