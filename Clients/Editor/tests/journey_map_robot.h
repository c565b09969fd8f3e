#ifndef JOURNEY_MAP_ROBOT_H
#define JOURNEY_MAP_ROBOT_H

// A robot's map as the quit and save journeys meet it: a robot of the
// robot-server fixture in this process with its map, its map window edited
// as a hand edits it, its configuration window edited as its editor edits
// it, the save's progress box, and the robot's transfer window.

#include "journey_app_support.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"
#include "config_edit_support.h"

#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace journeyquitrobots
{
/// A robot of the robot-server fixture in this process: its map in its file
/// service (which answers the commands given), named by its configuration;
/// it logs in without a user.
struct MapRobot
{
  explicit MapRobot(
      const std::string &map = journey::plantMap(),
      const std::vector<std::string> &fileCommands = fwtest::RobotFileService::allNames())
      : files(server, dir.dir(), fileCommands)
  {
    dir.write("current.map", map);
    server.login().protocolVersion = "4VYQ";
    server.login().user = "";
    server.login().password = "";
    robot.offer({"update", "stop", "getLocState", "idleProcessingPending", "queryMotors",
                 "pathPlannerStatus", "reloadConfig"});
    server.start();
  }
  /// The server's thread ends before the services it calls go.
  ~MapRobot() { server.stop(); }
  MapRobot(const MapRobot &) = delete;
  MapRobot &operator=(const MapRobot &) = delete;

  /// The file service's commands but those left out.
  static std::vector<std::string> fileCommandsWithout(std::initializer_list<const char *> left)
  {
    std::vector<std::string> names = fwtest::RobotFileService::allNames();
    for (const char *name : left)
      names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
  }

  QString text() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
  /// Where the robot's stored map has the goal; -1 when it cannot be read.
  double storedGoalX(const char *name) const
  {
    return journeyquitrobots::storedGoalX(dir.dir() + "/current.map", name);
  }
  /// An upload has begun and has neither ended nor been aborted.
  bool isUploading()
  {
    const std::vector<fwtest::RobotFileService::PutRecord> puts = files.puts();
    return !puts.empty() && !puts.back().ended && !puts.back().aborted;
  }
  /// With held acknowledgements: lets the upload take its first few
  /// packets, then holds it; true once it has them.
  bool isUploadUnderWay()
  {
    const std::vector<fwtest::RobotFileService::PutRecord> puts = files.puts();
    if (puts.empty() || puts.back().ended || puts.back().aborted)
      return false;
    if (puts.back().chunkLengths.size() >= 3)
      return true;
    files.releaseAck();
    return false;
  }
  /// The last put of that robot path, when there was one.
  bool findPut(const std::string &path, fwtest::RobotFileService::PutRecord *put)
  {
    for (const fwtest::RobotFileService::PutRecord &each : files.puts())
      if (each.path == path)
        *put = each;
    return !put->path.empty();
  }

  fwtest::TempDir dir{"fwe_journey_map_robot"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files;
  fwtest::RobotConfigService settings{server, mapFileConfig(), mapFileConfig(),
                                      fwtest::RobotConfigService::allNames()};
};

/// The Shelf goal dragged 60 pixels left, as a hand drags it; its new x, or
/// -1 when the drag made no edit.
inline double dragShelf(FWEEditMapWindow *map)
{
  KxQGoalData *goal = map->mapData()->findGoal(QStringLiteral("Shelf"));
  if (goal == nullptr)
    return -1;
  KxQMapViewWidget *view = map->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  journeyapp::drag(view, at, at - QPoint(60, 0));
  return map->isModified() ? goal->x() : -1;
}

/// A robot's map window connected and edited.
struct EditedRobotMap
{
  /// 0 when the connect failed.
  int robotId = 0;
  /// Null when the window did not come.
  FWEEditMapWindow *map = nullptr;
  /// The Shelf goal's new x; -1 when the window or the edit did not come.
  double movedX = -1;

  /// Connected, and its map edited.
  ::testing::AssertionResult isEdited() const
  {
    if (robotId == 0)
      return ::testing::AssertionFailure() << "the robot did not connect";
    if (movedX <= 0)
      return ::testing::AssertionFailure() << "the robot's map was not shown, or the drag made "
                                              "no edit";
    return ::testing::AssertionSuccess();
  }
};

/// The robot's map window, and the Shelf goal dragged in its map once it is
/// shown.
inline EditedRobotMap editRobotMap(int robotId)
{
  EditedRobotMap edited;
  edited.robotId = robotId;
  edited.map = journey::robotMapWindow(robotId);
  if (edited.map == nullptr ||
      !kxqtest::waitFor([&] { return journeyapp::isMapShown(edited.map); }, 60000))
    return edited;
  edited.movedX = dragShelf(edited.map);
  return edited;
}

/// The robot connected from the connect tool bar with its Map window
/// chosen, and its map edited.
inline EditedRobotMap connectAndEditMap(const MapRobot &robot)
{
  journey::chooseWindows(false, false, true);
  const int robotId = journey::connectAs(robot.text(), QString(), QString());
  return robotId != 0 ? editRobotMap(robotId) : EditedRobotMap();
}

/// The robot's configuration window, once its Files section is shown.
inline FWEEditConfigWindow *configWindowOf(int robotId)
{
  FWEEditConfigWindow *config = nullptr;
  const bool isShown = kxqtest::waitFor(
      [&]
      {
        config = qobject_cast<FWEEditConfigWindow *>(
            FWEMainWindow::getIt()->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
        return config != nullptr && config->tabBox() != nullptr &&
               config->tabBox()->boxOf(QStringLiteral("Files")) != nullptr;
      },
      60000);
  return isShown ? config : nullptr;
}

/// The robot connected from the connect tool bar with its configuration
/// window chosen, its map file set to "other.map" as its editor sets it and
/// the window active; null when the window or the edit did not come.
inline FWEEditConfigWindow *connectAndEditConfig(const MapRobot &robot)
{
  journey::chooseWindows(false, true, false);
  const int robotId = journey::connectAs(robot.text(), QString(), QString());
  FWEEditConfigWindow *config = robotId != 0 ? configWindowOf(robotId) : nullptr;
  if (config == nullptr ||
      !editConfigValue(config, QStringLiteral("Files"), QStringLiteral("Files"),
                       QStringLiteral("Map"), QStringLiteral("other.map")) ||
      !kxqtest::waitFor([&] { return config->isModified(); }))
    return nullptr;
  FWEMainWindow::getIt()->activateEditWindow(config);
  return config;
}

/// The save's progress box of a robot file, while it is up.
inline QDialog *saveProgressBox()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(widget))
      if (dialog->objectName() == QLatin1String("SaveAsRemoteProgress") && dialog->isVisible())
        return dialog;
  return nullptr;
}

/// The robot's transfer window opened from its menu entry on a local
/// folder, once it lists that many files there; null when it does not.
inline FWEFileTransferDialog *openTransferWindow(int robotId, const std::string &folder, int files)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  auto *prefs = qobject_cast<FWEFileTransferUserPrefs *>(main->userPrefsOfType(0));
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(main->actionSet(1));
  if (prefs == nullptr || serverActions == nullptr ||
      !kxqtest::waitFor(
          [&]
          {
            KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
            return toolkit != nullptr && toolkit->isInit() &&
                   toolkit->getFileTransferMgr() != nullptr;
          }))
    return nullptr;
  prefs->setLocalPathName(QString::fromStdString(folder));
  serverActions->transferFilesRobotAction(KxQEnv::getIt()->robotName(robotId))->trigger();
  FWEFileTransferDialog *dialog = nullptr;
  const bool isListed = kxqtest::waitFor(
      [&]
      {
        dialog = main->findChild<FWEFileTransferDialog *>();
        return dialog != nullptr && dialog->isVisible() &&
               dialog->dirBox(FWEFileTransferDialog::LOCAL_BOX)->fileTable()->rowCount() == files;
      },
      30000);
  return isListed ? dialog : nullptr;
}
} // namespace journeyquitrobots

#endif // JOURNEY_MAP_ROBOT_H
