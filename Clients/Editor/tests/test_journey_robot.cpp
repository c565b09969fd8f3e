// A user's journey with one robot, in the real main window, the robot a
// program of its own: connect with a password (a wrong one first), see the
// robot move on its map, send it to a goal by double-clicking the goal,
// stop it with Esc, dock it from the Robot menu, watch the status bar, and
// change one value of its configuration and send it. Then goals that the
// robot's configuration names are renamed and deleted on its map.
#include "journey_robot_support.h"
#include "journey_app_support.h"
#include "config_edit_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEMenuRobot.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEWidgets/FWEStatusRobotVoltage.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEMap/FWEWidgetActionShowRobot.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditBoxMapItem.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditWidgetMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgBaseDelegate.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQRobotKeyDriveController.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "fwtesting/qt/KxQStallSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_robot
{
FWEMainWindow *mainWin()
{
  return FWEMainWindow::getIt();
}

bool has(const std::vector<std::string> &names, const std::string &name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// The plant with the robot's goal task, so that its goals have goal tasks.
std::string plantWithGoalTask()
{
  std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                    "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\n"
                    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" "
                    "\"Class=Movement\"\n"
                    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" "
                    "\"Priority=Important\" \"Desc=Goal\" \"Value=\" \"Label=goal\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
  return out;
}

/// The robot's configuration window once its categories are shown; null
/// when it does not come.
FWEEditConfigWindow *configWindowOf(int robotId)
{
  FWEEditConfigWindow *config = nullptr;
  waitFor(
      [&]
      {
        config = qobject_cast<FWEEditConfigWindow *>(
            mainWin()->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
        return config != nullptr && config->tabBox() != nullptr &&
               config->tabBox()->boxOf(QStringLiteral("Robot Operation")) != nullptr;
      },
      30000);
  return config != nullptr && config->tabBox() != nullptr &&
                 config->tabBox()->boxOf(QStringLiteral("Robot Operation")) != nullptr
             ? config
             : nullptr;
}

/// The parameters the robot holds, "section/name=value".
std::vector<std::string> heldParams(journey::Fixture &fixture)
{
  std::vector<std::string> params;
  for (const std::string &line : fixture.ask("CONFIG"))
    if (line.compare(0, 6, "PARAM ") == 0)
      params.push_back(line.substr(6));
  return params;
}
} // namespace journey_robot

using namespace journey_robot;

TEST(JourneyRobot, ConnectDriveStopDockAndConfigureOneRobot)
{
  journeyapp::startApplication();
  mainWin()->resize(1200, 900);
  mainWin()->show();
  flushEvents();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_robot");
  root.write("plant.map", journey::plantMap());
  const std::string password = "Jy7.wrkpass";
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", password});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();
  kxqtest::StallSteps stalls;
  // The test's pictures are its own work, not the user's.
  auto keepShot = [&](const QString &name)
  {
    flushEvents();
    stalls.outside([&] { journey::keepShot(name); });
  };
  stalls.start(QStringLiteral("login"));

  // Connect with the Map window chosen; the server asks for a login: a
  // wrong password first, then the right one.
  FWEToolBarRobotServer *bar = journey::connectBar();
  ASSERT_NE(nullptr, bar);
  journey::chooseWindows(false, false, true);
  int attempts = 0;
  QStringList shown;
  {
    journey::Poll login(
        [&]
        {
          for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget))
              if (box->isVisible())
              {
                shown << box->text();
                box->done(QMessageBox::Ok);
                return;
              }
          FWERobotLoginDialog *dialog = bar->loginDialog();
          // A login under way keeps the dialog's fields off.
          if (dialog == nullptr || !dialog->isVisible() || !dialog->loginBox()->isEnabled())
            return;
          const QString status =
              dialog->statusLabel() != nullptr ? dialog->statusLabel()->text() : QString();
          if (!status.isEmpty() && !shown.contains(status))
            shown << status;
          // The second try waits until the user has been told about the first.
          const QString told = shown.join(QLatin1Char('\n'));
          const bool isToldWrong = told.contains(QStringLiteral("password"), Qt::CaseInsensitive) ||
                                   told.contains(QStringLiteral("nvalid"));
          if (attempts >= 2 || (attempts == 1 && !isToldWrong))
            return;
          KxQLoginInfoBox *box = dialog->loginBox();
          box->userNameCombo()->setEditText(QStringLiteral("operator"));
          box->passwordField()->clear();
          QTest::keyClicks(box->passwordField(), attempts == 0 ? QStringLiteral("not-the-password")
                                                               : QString::fromStdString(password));
          ++attempts;
          dialog->connectButton()->click();
        });
    bar->serverComboBox()->setEditText(serverText);
    bar->connectButton()->click();
    ASSERT_TRUE(waitFor([&] { return bar->currentRobotId() != 0 && attempts == 2; }, 60000))
        << attempts << " " << shown.join(QLatin1Char('|')).toStdString();
  }
  const int robotId = bar->currentRobotId();
  // What the user was told about the wrong password.
  std::printf("journey 2: the wrong password showed: %s\n",
              qPrintable(shown.join(QStringLiteral(" | "))));
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("Invalid user/password")))
      << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(QStringLiteral("Dis&connect"), bar->connectButton()->text());

  // The robot's map opens and shows the robot, which moves.
  stalls.step(QStringLiteral("map opens"));
  FWEEditMapWindow *map = journey::robotMapWindow(robotId);
  ASSERT_NE(nullptr, map);
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  FWEToolBarEditableMap *mapTools = pane->mapToolBar();
  ASSERT_NE(nullptr, mapTools);
  // The Show Robot button of the map's tool bar.
  ASSERT_TRUE(journey::showRobot(map, robotId));
  stalls.step(QStringLiteral("robot moves"));
  KxQMapViewWidget *view = map->mapViewWidget();
  ASSERT_TRUE(waitFor(
      [&] { return view->map() != nullptr && view->map()->findRobotItem(robotId) != nullptr; }));
  KxQRobotData *robotData = KxQRobotToolkit::getIt(robotId)->getRobotData();
  ASSERT_TRUE(waitFor([&] { return robotData->isInitialized(); }));
  auto position = [&]
  {
    int x = 0;
    int y = 0;
    double th = 0;
    robotData->getPosition(&x, &y, &th);
    return QPoint(x, y);
  };
  const QPoint start = position();
  ASSERT_TRUE(waitFor([&] { return position() != start; }));

  // The status bar reads the robot's battery, and the reading changes.
  stalls.step(QStringLiteral("status bar"));
  FWEStatusRobotVoltage *volts = mainWin()->statusWidgets().voltage;
  ASSERT_NE(nullptr, volts);
  ASSERT_TRUE(waitFor([&] { return volts->isVisible() && volts->displayedVoltage() > 0; }));
  const double firstVolts = volts->displayedVoltage();
  ASSERT_TRUE(waitFor([&] { return volts->displayedVoltage() != firstVolts; }));

  // Send to goal: the tool bar's toggle, then a double click on the goal.
  stalls.step(QStringLiteral("send to goal"));
  QAction *sendToGoal = mapTools->sendToGoalAction();
  ASSERT_TRUE(waitFor([&] { return sendToGoal->isVisible() && sendToGoal->isEnabled(); }));
  sendToGoal->trigger();
  KxQGoalData *shelf = map->mapData()->findGoal(QStringLiteral("Shelf"));
  ASSERT_NE(nullptr, shelf);
  const QPointF at = view->mapPointToScreen(QPointF(shelf->x(), shelf->y()));
  const QPoint pixel(qRound(at.x()), qRound(at.y()));
  QMouseEvent move(QEvent::MouseMove, QPointF(pixel), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
  ASSERT_TRUE(waitFor([&] { return has(fixture.commandNames(), "gotoGoal"); }));
  const std::vector<std::string> gotoBodies = fixture.commandBodies("gotoGoal");
  ASSERT_EQ(1u, gotoBodies.size());
  // "Shelf" as the robot receives it.
  EXPECT_NE(std::string::npos, gotoBodies[0].find("5368656c66")) << gotoBodies[0];

  // Esc stops the robot shown in the active window.
  stalls.step(QStringLiteral("stop"));
  mainWin()->activateEditWindow(map);
  flushEvents();
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return has(fixture.commandNames(), "stop"); }));

  // Dock from the Robot menu.
  stalls.step(QStringLiteral("dock"));
  auto *robotMenu = mainWin()->findChild<FWEMenuRobot *>(QStringLiteral("robotMenu"));
  ASSERT_NE(nullptr, robotMenu);
  ASSERT_TRUE(waitFor([&] { return map->robotActions()->isDockAvailable(); }));
  mainWin()->notifyActiveWindowObservers();
  ASSERT_TRUE(robotMenu->isEnabled());
  emit robotMenu->aboutToShow();
  QAction *dock = nullptr;
  for (QAction *action : robotMenu->actions())
    if (action->text() == map->robotActions()->plainDockAction()->text())
      dock = action;
  ASSERT_NE(nullptr, dock);
  {
    kxqtest::BoxAnswerer yes(QStringLiteral("Yes"));
    dock->trigger();
    ASSERT_TRUE(waitFor([&] { return has(fixture.commandNames(), "dock"); }));
  }
  std::vector<std::string> sent = fixture.commandNames();
  sent.erase(std::remove_if(sent.begin(), sent.end(),
                            [](const std::string &n)
                            { return n != "gotoGoal" && n != "stop" && n != "dock"; }),
             sent.end());
  EXPECT_EQ(std::vector<std::string>({"gotoGoal", "stop", "dock"}), sent);
  keepShot(QStringLiteral("journey_robot_map"));

  // The configuration: the Config button of the connect tool bar.
  stalls.step(QStringLiteral("open the configuration"));
  std::vector<std::string> before = heldParams(fixture);
  ASSERT_FALSE(before.empty());
  KxQCheckToolButton *configButton = bar->targetButton(FWEFileFormats::CONFIG_TARGET);
  ASSERT_TRUE(waitFor([&] { return configButton->isToolButtonEnabled(); }));
  configButton->toolButton()->click();
  FWEEditConfigWindow *config = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        config = qobject_cast<FWEEditConfigWindow *>(
            mainWin()->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
        return config != nullptr && config->tabBox() != nullptr &&
               config->tabBox()->boxOf(QStringLiteral("Robot Operation")) != nullptr;
      },
      30000));
  stalls.step(QStringLiteral("change a value"));
  config->tabBox()->selectTabOfCategory(QStringLiteral("Robot Operation"));
  KxQConfigBox2 *box = config->tabBox()->boxOf(QStringLiteral("Robot Operation"));
  box->selectSection(QStringLiteral("Motion"));
  flushEvents();
  QAbstractItemModel *model = box->treeView()->model();
  const QModelIndex row = rowNamed(model, QStringLiteral("MaxSpeed"));
  ASSERT_TRUE(row.isValid());
  const QModelIndex cell = row.sibling(row.row(), KxQArgModel::VALUE_COLUMN);
  // As the value's editor commits it.
  ASSERT_TRUE(model->setData(cell, 750, Qt::EditRole));
  ASSERT_TRUE(config->isModified());
  mainWin()->activateEditWindow(config);
  flushEvents();
  stalls.step(QStringLiteral("send the configuration"));
  auto *fileActions = qobject_cast<FWEActionsFile *>(mainWin()->actionSet(0));
  ASSERT_NE(nullptr, fileActions);
  ASSERT_TRUE(fileActions->saveAction()->isEnabled());
  fileActions->saveAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return !config->isModified(); }, 30000));
  EXPECT_TRUE(config->lastSaveSucceeded());
  std::vector<std::string> after = heldParams(fixture);
  // Exactly that value changed on the robot.
  std::vector<std::string> changed;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(changed));
  EXPECT_EQ(std::vector<std::string>({"Motion/MaxSpeed=750"}), changed);
  EXPECT_EQ(before.size(), after.size());
  keepShot(QStringLiteral("journey_robot_config"));

  // Disconnect: the robot's windows close and the robot sees the client go.
  stalls.step(QStringLiteral("disconnect"));
  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  ASSERT_TRUE(waitFor(
      [&]
      {
        const std::vector<std::string> logins = fixture.ask("LOGINS");
        return !logins.empty() && logins[0] == "LOGINS 0";
      }));
  stalls.stop();
  stalls.print("journey 2 (robot)");
  fixture.stop();
  flushEvents();
  quiet.check();
}

// The robot's configuration names the goals Shelf and Packing. Shelf is
// renamed in the item dialog and Packing deleted from the map: the
// configuration window shows itself edited, and each change is one step of
// the map window's Edit > Undo that takes the configuration's mark back too.
TEST(JourneyRobot, GoalsTheConfigurationNamesMarkItsWindowWhenRenamedOrDeleted)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_refs");
  root.write("plant.map", plantWithGoalTask());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();
  // The map first; once it is read, the configuration from the connect
  // tool bar's Config button.
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *map = journey::robotMapWindow(robotId);
  ASSERT_NE(nullptr, map);
  KxQCheckToolButton *configButton =
      journey::connectBar()->targetButton(FWEFileFormats::CONFIG_TARGET);
  ASSERT_TRUE(waitFor([&] { return configButton->isToolButtonEnabled(); }));
  configButton->toolButton()->click();
  FWEEditConfigWindow *config = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        config = qobject_cast<FWEEditConfigWindow *>(
            main->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
        return config != nullptr && config->tabBox() != nullptr &&
               config->tabBox()->boxOf(QStringLiteral("Robot Operation")) != nullptr;
      },
      30000));
  KxQConfigData *configData = config->configData();
  ASSERT_NE(nullptr, configData);
  // The goal parameters bind to the map's goals once the map is read.
  ASSERT_TRUE(waitFor(
      [&]
      {
        return configData->isObjectReferenced(QStringLiteral("Shelf"),
                                              KxQConfigData::REFERENCE_MAP_ITEM) &&
               configData->isObjectReferenced(QStringLiteral("Packing"),
                                              KxQConfigData::REFERENCE_MAP_ITEM);
      }));
  config->tabBox()->selectTabOfCategory(QStringLiteral("Robot Operation"));
  KxQConfigBox2 *box = config->tabBox()->boxOf(QStringLiteral("Robot Operation"));
  box->selectSection(QStringLiteral("Goals"));
  flushEvents();
  // A goal parameter's value as the configuration window shows it.
  auto shownValue = [&](const char *name)
  {
    QAbstractItemModel *model = box->treeView()->model();
    const QModelIndex row = rowNamed(model, QString::fromLatin1(name));
    return row.sibling(row.row(), KxQArgModel::VALUE_COLUMN).data().toString();
  };
  ASSERT_EQ(QStringLiteral("Shelf"), shownValue("HomeGoal"));
  ASSERT_EQ(QStringLiteral("Packing"), shownValue("ChargeGoal"));
  auto isConfigMarked = [&]
  { return config->windowTitle().endsWith(QLatin1Char('*')) && !config->undoStack()->isClean(); };
  // What the configuration window's Edit > Undo would take back.
  auto configUndoText = [&] { return config->undoStack()->qUndoStack()->undoText().toStdString(); };
  EXPECT_FALSE(isConfigMarked());

  // The map is edited with the robot hidden.
  main->activateEditWindow(map);
  flushEvents();
  if (map->robotIdOfMiniVigilux() != 0)
  {
    FWEButtonShowRobot *show = journey::showRobotButton(map);
    ASSERT_NE(nullptr, show);
    show->click();
  }
  ASSERT_TRUE(waitFor([&] { return map->robotIdOfMiniVigilux() == 0 && map->canDraw(); }));
  KxQMapViewWidget *view = map->mapViewWidget();
  auto hasGoal = [&](const char *name)
  { return map->mapData()->findGoal(QString::fromLatin1(name)) != nullptr; };
  // A goal's pixel, offset by dy millimetres on the map.
  auto goalPixel = [&](const QString &name, double dy)
  {
    KxQGoalData *goal = map->mapData()->findGoal(name);
    return goal != nullptr ? journeyapp::pixelOf(view, goal->x(), goal->y() + dy) : QPoint();
  };

  // Shelf renamed in the item dialog that a double click opens (beside the
  // goal's centre, where the move handle of the selection sits).
  const QPoint shelf = goalPixel(QStringLiteral("Shelf"), -200);
  ASSERT_FALSE(shelf.isNull());
  bool isRenamed = false;
  kxqtest::whenModal<FWEEditDialogMapItem>(
      [&](FWEEditDialogMapItem *dialog)
      {
        FWEEditBoxMapItem *itemBox = dialog->editWidget()->currentBox();
        if (itemBox == nullptr || itemBox->nameEdit() == nullptr)
        {
          dialog->reject();
          return;
        }
        itemBox->nameEdit()->selectAll();
        QTest::keyClicks(itemBox->nameEdit(), QStringLiteral("Top Shelf"));
        dialog->okButton()->click();
        isRenamed = true;
      });
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, shelf);
  ASSERT_TRUE(waitFor([&] { return isRenamed; }));
  ASSERT_TRUE(waitFor([&] { return hasGoal("Top Shelf"); }));
  EXPECT_TRUE(waitFor([&] { return shownValue("HomeGoal") == QStringLiteral("Top Shelf"); }))
      << shownValue("HomeGoal").toStdString();
  EXPECT_TRUE(waitFor(isConfigMarked)) << config->windowTitle().toStdString();
  EXPECT_EQ("Rename Shelf", configUndoText());

  // Packing selected and deleted; the question names the configuration.
  const QPoint packing = goalPixel(QStringLiteral("Packing"), 0);
  ASSERT_FALSE(packing.isNull());
  journeyapp::click(view, packing);
  {
    kxqtest::BoxAnswerer yes(QStringLiteral("Delete"));
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return !hasGoal("Packing"); }));
    ASSERT_EQ(1, yes.texts.size());
    EXPECT_TRUE(yes.texts[0].contains(
        KxQClientDataTypes::getIt()->displayName(QStringLiteral("configData"))))
        << yes.texts[0].toStdString();
  }
  EXPECT_TRUE(waitFor([&] { return shownValue("ChargeGoal").isEmpty(); }))
      << shownValue("ChargeGoal").toStdString();
  EXPECT_EQ("Delete Packing from map", configUndoText());
  // The Build pane's goal lists follow.
  auto *routeBuilder = qobject_cast<FWEPaneTasks *>(map->pane(FWEEditMapWindow::ROUTE_PANE));
  ASSERT_NE(nullptr, routeBuilder);
  auto goalRows = [&](bool isSource)
  {
    QStringList names;
    if (FWETaskTreeView *goals = routeBuilder->findView(isSource, KxQMapData::GOAL_LIST))
      for (int row = 0; row < goals->model()->rowCount(goals->rootIndex()); ++row)
        names << goals->model()->index(row, 0, goals->rootIndex()).data().toString();
    names.sort();
    return names.join(QLatin1Char(',')).toStdString();
  };
  EXPECT_EQ("Top Shelf", goalRows(true));
  EXPECT_EQ("Top Shelf", goalRows(false));
  flushEvents();
  journey::keepShot(QStringLiteral("journey_robot_config_refs"));

  // Edit > Undo in the map window: the deletion with its part of the
  // configuration, then the rename with the configuration's mark.
  main->activateEditWindow(map);
  flushEvents();
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
  ASSERT_TRUE(waitFor([&] { return hasGoal("Packing"); }));
  EXPECT_TRUE(waitFor([&] { return shownValue("ChargeGoal") == QStringLiteral("Packing"); }));
  EXPECT_TRUE(hasGoal("Top Shelf"));
  EXPECT_EQ("Packing,Top Shelf", goalRows(true));
  EXPECT_EQ("Rename Shelf", configUndoText());
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
  ASSERT_TRUE(waitFor([&] { return hasGoal("Shelf"); }));
  EXPECT_TRUE(waitFor([&] { return shownValue("HomeGoal") == QStringLiteral("Shelf"); }));
  EXPECT_TRUE(waitFor([&] { return !isConfigMarked(); })) << config->windowTitle().toStdString();
  // Redo brings the mark back with the rename; undo takes both away again.
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Redo")));
  EXPECT_TRUE(waitFor(isConfigMarked));
  EXPECT_TRUE(hasGoal("Top Shelf"));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
  EXPECT_TRUE(waitFor([&] { return !isConfigMarked(); }));

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

// A map that knows no goal task: its goals have no rows in the Route
// Builder. Deleting a goal that the robot's configuration names asks first
// (Cancel keeps both), and Delete takes the goal and the configuration's
// reference away together, marking the configuration window; one Edit >
// Undo brings both back.
TEST(JourneyRobot, AGoalTheConfigurationNamesAsksBeforeItGoesFromAMapWithoutGoalTasks)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_refs_plain");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  const QString serverText = fixture.server();
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *map = journey::robotMapWindow(robotId);
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(
      nullptr,
      map->mapData()->taskList(KxQMapData::GOAL_LIST)->findTask(QStringLiteral("Packing"), true));
  KxQCheckToolButton *configButton =
      journey::connectBar()->targetButton(FWEFileFormats::CONFIG_TARGET);
  ASSERT_TRUE(waitFor([&] { return configButton->isToolButtonEnabled(); }));
  configButton->toolButton()->click();
  FWEEditConfigWindow *config = configWindowOf(robotId);
  ASSERT_NE(nullptr, config);
  KxQConfigData *configData = config->configData();
  auto isNamed = [&]
  {
    return configData->isObjectReferenced(QStringLiteral("Packing"),
                                          KxQConfigData::REFERENCE_MAP_ITEM);
  };
  ASSERT_TRUE(waitFor(isNamed));
  config->tabBox()->selectTabOfCategory(QStringLiteral("Robot Operation"));
  KxQConfigBox2 *box = config->tabBox()->boxOf(QStringLiteral("Robot Operation"));
  box->selectSection(QStringLiteral("Goals"));
  flushEvents();
  auto chargeGoal = [&]
  {
    QAbstractItemModel *model = box->treeView()->model();
    const QModelIndex row = rowNamed(model, QStringLiteral("ChargeGoal"));
    return row.sibling(row.row(), KxQArgModel::VALUE_COLUMN).data().toString();
  };
  ASSERT_EQ(QStringLiteral("Packing"), chargeGoal());
  auto isConfigMarked = [&]
  { return config->windowTitle().endsWith(QLatin1Char('*')) && !config->undoStack()->isClean(); };
  EXPECT_FALSE(isConfigMarked());

  main->activateEditWindow(map);
  flushEvents();
  if (map->robotIdOfMiniVigilux() != 0)
  {
    FWEButtonShowRobot *show = journey::showRobotButton(map);
    ASSERT_NE(nullptr, show);
    show->click();
  }
  ASSERT_TRUE(waitFor([&] { return map->robotIdOfMiniVigilux() == 0 && map->canDraw(); }));
  KxQMapViewWidget *view = map->mapViewWidget();
  auto hasPacking = [&] { return map->mapData()->findGoal(QStringLiteral("Packing")) != nullptr; };
  KxQGoalData *packing = map->mapData()->findGoal(QStringLiteral("Packing"));
  ASSERT_NE(nullptr, packing);
  const QPoint at = journeyapp::pixelOf(view, packing->x(), packing->y());
  journeyapp::click(view, at);
  ASSERT_TRUE(waitFor([&] { return map->canCut(); }));
  const QString question =
      QStringLiteral(
          "The goal \"Packing\" will also be deleted\nfrom the following lists:\n       %1\n\n"
          "Continue to delete \"Packing\"?")
          .arg(KxQClientDataTypes::getIt()->displayName(QStringLiteral("configData")));

  // The Delete key, answered Cancel: nothing changes.
  {
    kxqtest::BoxAnswerer cancel(QStringLiteral("Cancel"));
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return cancel.texts.size() == 1; }));
    EXPECT_EQ(question.toStdString(), cancel.texts[0].toStdString());
  }
  flushEvents();
  EXPECT_TRUE(hasPacking());
  EXPECT_TRUE(isNamed());
  EXPECT_EQ(QStringLiteral("Packing"), chargeGoal());
  EXPECT_FALSE(isConfigMarked());

  // The draw palette's Cut, answered Delete.
  const int before = map->undoStack()->qUndoStack()->count();
  QAction *cut = map->drawActions()->cutAction();
  ASSERT_TRUE(waitFor([&] { return cut->isEnabled(); }));
  {
    kxqtest::BoxAnswerer yes(QStringLiteral("Delete"));
    cut->trigger();
    ASSERT_TRUE(waitFor([&] { return !hasPacking(); }));
    ASSERT_EQ(1, yes.texts.size());
    EXPECT_EQ(question.toStdString(), yes.texts[0].toStdString());
  }
  EXPECT_TRUE(waitFor([&] { return chargeGoal().isEmpty(); })) << chargeGoal().toStdString();
  EXPECT_FALSE(isNamed());
  EXPECT_TRUE(waitFor(isConfigMarked)) << config->windowTitle().toStdString();
  EXPECT_EQ(before + 1, map->undoStack()->qUndoStack()->count());

  // One Edit > Undo: the goal, the reference and the unmarked window.
  main->activateEditWindow(map);
  flushEvents();
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
  ASSERT_TRUE(waitFor(hasPacking));
  EXPECT_TRUE(waitFor([&] { return chargeGoal() == QStringLiteral("Packing"); }))
      << chargeGoal().toStdString();
  EXPECT_TRUE(isNamed());
  EXPECT_TRUE(waitFor([&] { return !isConfigMarked(); })) << config->windowTitle().toStdString();

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

// The configuration table of a robot whose bounds are wider than its
// values (0 to 2000, 0 to 360): every number of the Value, Default, Min and
// Max columns is shown whole, as the cell draws it.
TEST(JourneyRobot, TheConfigurationTableShowsEveryNumberWhole)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_table");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  const QString serverText = fixture.server();
  journey::chooseWindows(false, true, false);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditConfigWindow *config = configWindowOf(robotId);
  ASSERT_NE(nullptr, config);
  main->activateEditWindow(config);
  config->tabBox()->selectTabOfCategory(QStringLiteral("Robot Operation"));
  KxQConfigBox2 *box = config->tabBox()->boxOf(QStringLiteral("Robot Operation"));
  box->selectSection(QStringLiteral("Motion"));
  flushEvents();
  KxQArgTreeView *view = box->treeView();
  QAbstractItemModel *model = view->model();
  struct Row
  {
    const char *name;
    const char *texts[4]; // value, default, min, max
  };
  const Row rows[] = {{"MaxSpeed", {"500", "500", "0", "5000"}},
                      {"MaxVel", {"750", "750", "0", "2000"}},
                      {"MaxRotVel", {"100", "100", "0", "360"}}};
  QFont cellFont = view->font();
  cellFont.setPointSize(8);
  const QFontMetrics metrics(cellFont);
  for (const Row &row : rows)
  {
    const QModelIndex name = rowNamed(model, QString::fromLatin1(row.name));
    ASSERT_TRUE(name.isValid()) << row.name;
    for (int column = KxQArgModel::VALUE_COLUMN; column <= KxQArgModel::VALUE_COLUMN + 3; ++column)
    {
      ASSERT_FALSE(view->isColumnHidden(column)) << column;
      const QModelIndex cell = name.sibling(name.row(), column);
      const QString text = cell.data().toString();
      EXPECT_EQ(row.texts[column - KxQArgModel::VALUE_COLUMN], text.toStdString())
          << row.name << " " << column;
      auto *delegate = qobject_cast<KxQArgBaseDelegate *>(view->itemDelegateForColumn(column));
      ASSERT_NE(nullptr, delegate) << column;
      QStyleOptionViewItem option;
      option.initFrom(view->viewport());
      option.font = view->font();
      option.fontMetrics = view->fontMetrics();
      option.rect = view->visualRect(cell);
      EXPECT_EQ(text.toStdString(), delegate->shownText(option, cell).toStdString())
          << row.name << " " << column;
      EXPECT_LE(metrics.horizontalAdvance(text) + 2 * KxQArgBaseDelegate::TEXT_MARGIN,
                option.rect.width())
          << row.name << " " << column;
    }
  }
  // The headers fit too.
  for (int column = KxQArgModel::VALUE_COLUMN; column <= KxQArgModel::VALUE_COLUMN + 3; ++column)
  {
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    EXPECT_LT(view->header()->fontMetrics().horizontalAdvance(title), view->columnWidth(column))
        << title.toStdString();
  }
  QDir().mkpath(QStringLiteral("/tmp/shots"));
  view->grab().save(QStringLiteral("/tmp/shots/config_table.png"));

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

// A robot that knows no indexed route goal: Go To on a goal inside a route,
// from the Route Builder's menu, sends the goal's own go-to.
TEST(JourneyRobot, GoToOnAGoalOfARouteReachesARobotWithoutTheRouteIndex)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_route_goto");
  std::string text = plantWithGoalTask();
  text.insert(text.find("DATA"), "RouteInfo: Route \"Round\"\n"
                                 "RouteInfo: GoalTask \"goto\" \"Packing\"\n"
                                 "RouteInfo: GoalTask \"goto\" \"Shelf\"\n");
  root.write("plant.map", text);
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  const QString serverText = fixture.server();
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *map = journey::robotMapWindow(robotId);
  ASSERT_NE(nullptr, map);
  main->activateEditWindow(map);
  auto *routeBuilder = qobject_cast<FWEPaneTasks *>(map->pane(FWEEditMapWindow::ROUTE_PANE));
  ASSERT_NE(nullptr, routeBuilder);
  map->tabBox()->setCurrentIndex(map->tabBox()->indexOf(routeBuilder));
  FWETaskTreeView *routes = routeBuilder->findView(false, KxQMapData::ROUTE_LIST);
  ASSERT_NE(nullptr, routes);
  QModelIndex shelf;
  ASSERT_TRUE(waitFor(
      [&]
      {
        const QModelIndex round = rowNamed(routes->model(), QStringLiteral("Round"));
        if (!round.isValid())
          return false;
        routes->expand(round);
        shelf = rowNamed(routes->model(), QStringLiteral("Shelf"), round);
        return shelf.isValid() && routes->isVisible();
      },
      30000));
  // The goal selected, as a click selects it, then its menu asked for.
  routes->scrollTo(shelf);
  const QPoint at = routes->visualRect(shelf).center();
  routes->setFocus(Qt::MouseFocusReason);
  routes->selectionModel()->setCurrentIndex(shelf, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
  ASSERT_TRUE(routes->selectionModel()->isRowSelected(shelf.row(), shelf.parent()));
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, routes->viewport()->mapToGlobal(at));
  QApplication::sendEvent(routes->viewport(), &request);
  ASSERT_NE(nullptr, routes->contextMenu());
  QAction *goTo = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (QAction *action : routes->contextMenu()->actions())
          if (action->objectName() == QLatin1String("GoToAction"))
            goTo = action;
        return goTo != nullptr && routes->contextMenu()->isVisible();
      }));
  ASSERT_TRUE(waitFor([&] { return goTo->isEnabled(); }));
  goTo->trigger();
  routes->contextMenu()->hide();
  ASSERT_TRUE(waitFor([&] { return !fixture.commandBodies("gotoGoal").empty(); }));
  const std::vector<std::string> bodies = fixture.commandBodies("gotoGoal");
  ASSERT_EQ(1u, bodies.size());
  // "Shelf" as the robot receives it.
  EXPECT_NE(std::string::npos, bodies[0].find("5368656c66")) << bodies[0];

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

namespace journey_robot
{
/// The four numbers of a "ratioDrive" body (hex of four texts, each ended
/// by a zero byte).
std::vector<double> ratioNumbers(const std::string &hex)
{
  std::vector<double> numbers;
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
  {
    const char c = char(std::stoi(hex.substr(i, 2), nullptr, 16));
    if (c != '\0')
      text += c;
    else
    {
      numbers.push_back(std::atof(text.c_str()));
      text.clear();
    }
  }
  return numbers;
}

bool isStopBody(const std::string &hex)
{
  const std::vector<double> numbers = ratioNumbers(hex);
  return numbers.size() >= 2 && numbers[0] == 0 && numbers[1] == 0;
}

/// The stops among the drive requests the robot received after the first
/// "before" ones, once the last of them is a stop, up to a "go" sent after
/// the palette's releases have taken effect: a stop that follows another at
/// once counts too (-1 when no stop or no "go" comes); the drive requests'
/// count in *count.
int stopsUntilMarker(journey::Fixture &fixture, KxQToolBarRobotDrive *palette, int robotId,
                     size_t before, size_t *count)
{
  // The window system may still hold the last release.
  if (!waitFor(
          [&]
          {
            const std::vector<std::string> drives = fixture.commandBodies("ratioDrive");
            return drives.size() > before && isStopBody(drives.back());
          }))
    return -1;
  KxQRobotKeyDriveController *keys = palette->keyDriveController();
  if (keys != nullptr && !waitFor([&] { return !keys->isReleasePending(); }))
    return -1;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId);
  if (commander == nullptr || !commander->sendCommand(KxQRobotCommands::GO))
    return -1;
  // The commands in order, as "name body".
  std::vector<std::string> all;
  if (!waitFor(
          [&]
          {
            all.clear();
            for (const std::string &line : fixture.ask("COMMANDS"))
              if (line.compare(0, 8, "COMMAND ") == 0)
                all.push_back(line.substr(8));
            return !all.empty() && all.back().substr(0, all.back().find(' ')) == "go";
          }))
    return -1;
  const std::string drive = "ratioDrive ";
  size_t drives = 0;
  *count = 0;
  int stops = 0;
  for (const std::string &command : all)
  {
    if (command.compare(0, drive.size(), drive) != 0 || drives++ < before)
      continue;
    ++*count;
    stops += isStopBody(command.substr(drive.size())) ? 1 : 0;
  }
  return stops;
}

/// A robot that takes every command of the robot menu, connected with its
/// map; the robot shown there and its drive palette opened with the Drive
/// button. The palette is null when a step failed.
struct Driving
{
  QString server;
  int robotId = 0;
  KxQAction *drive = nullptr;
  KxQToolBarRobotDrive *palette = nullptr;
};

Driving openDrivePalette(journey::Fixture &fixture, const std::string &root)
{
  Driving driving;
  if (fixture.start({"robot", root, "operator", "secret", "commands"}) == 0)
    return driving;
  // The robot's reports vary with every update, a pending shutdown among
  // them, whose box takes the keys from the palette when it comes up: the
  // drive then stops, and the keys go to the box. None is pending here.
  fixture.ask("SHUTDOWN 0");
  driving.server = fixture.server();
  journey::chooseWindows(false, false, true);
  driving.robotId =
      journey::connectAs(driving.server, QStringLiteral("operator"), QStringLiteral("secret"));
  FWEEditMapWindow *map = driving.robotId != 0 ? journey::robotMapWindow(driving.robotId) : nullptr;
  if (map == nullptr)
    return driving;
  mainWin()->activateEditWindow(map);
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  if (pane == nullptr || !journey::showRobot(map, driving.robotId))
    return driving;
  KxQAction *drive = map->robotActions()->driveAction(false);
  if (!waitFor([&] { return drive->isEnabled(); }))
    return driving;
  drive->setChecked(true);
  if (waitFor([&] { return pane->drivePalette() != nullptr && pane->drivePalette()->isVisible(); }))
  {
    driving.drive = drive;
    driving.palette = pane->drivePalette();
  }
  return driving;
}
} // namespace journey_robot

// Up held in the drive palette while the window system repeats it with
// releases each followed at once by a press, none marked as a repeat (as
// X11 lets some through): the robot is driven on all along and receives
// one stop, after the last release.
TEST(JourneyRobot, AHeldDriveKeyDrivesOnThroughTheKeyRepeatAndStopsOnce)
{
  journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_key_repeat");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const Driving driving = openDrivePalette(fixture, root.dir());
  ASSERT_NE(nullptr, driving.palette);
  KxQToolBarRobotDrive *palette = driving.palette;
  QApplication::setActiveWindow(palette);
  QWidget *keys = palette->keyFocusWidget() != nullptr ? palette->keyFocusWidget() : palette;
  keys->setFocus(Qt::OtherFocusReason);
  flushEvents();
  auto drives = [&] { return fixture.commandBodies("ratioDrive"); };
  const size_t before = drives().size();

  QTest::keyPress(keys, Qt::Key_Up);
  ASSERT_TRUE(waitFor([&] { return drives().size() > before; }));
  for (int pair = 0; pair < 8; ++pair)
  {
    const size_t sent = drives().size();
    QTest::keyRelease(keys, Qt::Key_Up);
    QTest::keyPress(keys, Qt::Key_Up);
    // Time passes between two repeats: the robot hears from the palette.
    ASSERT_TRUE(waitFor([&] { return drives().size() > sent; })) << pair;
  }
  QTest::keyRelease(keys, Qt::Key_Up);
  size_t count = 0;
  EXPECT_EQ(1, stopsUntilMarker(fixture, palette, driving.robotId, before, &count))
      << count << " drive requests";
  EXPECT_GE(count, 10u);
  // The keys were the palette's all along, as the window system sends them:
  // a window that took the focus meanwhile would have stopped the drive,
  // and the palette would not have had the keys that drove on.
  const QWidget *focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                : QApplication::activeWindow();
  EXPECT_TRUE(keys->hasFocus()) << "the focus went to "
                                << (focus != nullptr ? focus->metaObject()->className() : "none");
  driving.drive->setChecked(false);

  ASSERT_TRUE(journey::disconnectRobot(driving.server, driving.robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

namespace journey_robot
{
/// A line of a child's output without its end; empty at its end or after
/// the time-out.
std::string childLine(int fd, std::string *buffer, int timeoutMs)
{
  for (;;)
  {
    const size_t newline = buffer->find('\n');
    if (newline != std::string::npos)
    {
      std::string line = buffer->substr(0, newline);
      buffer->erase(0, newline + 1);
      return line;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR)
      continue;
    char chunk[256];
    const ssize_t got = ready > 0 ? read(fd, chunk, sizeof(chunk)) : 0;
    if (got <= 0)
      return std::string();
    buffer->append(chunk, size_t(got));
  }
}

/// Counts the key events of one key a widget receives, repeats apart, and
/// the presses after the first that came with the key drive's timer
/// stopped (pace: null when there is none to look at); measures the hold,
/// from its first press to its last release, for the record.
class KeyEvents : public QObject
{
public:
  KeyEvents(QWidget *widget, int key, const QTimer *pace) : myKey(key), myPace(pace)
  {
    widget->installEventFilter(this);
  }
  int releases = 0;
  int markedRepeats = 0;
  int unpacedPresses = 0;
  qint64 pressedAt = -1;
  qint64 releasedAt = -1;

  qint64 heldMs() const { return releasedAt - pressedAt; }

  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress)
    {
      auto *key = static_cast<QKeyEvent *>(event);
      if (key->key() == myKey && event->type() == QEvent::KeyPress && pressedAt >= 0 &&
          myPace != nullptr && !myPace->isActive())
        ++unpacedPresses;
      if (key->key() == myKey && event->type() == QEvent::KeyPress && pressedAt < 0)
      {
        myClock.start();
        pressedAt = 0;
      }
      if (key->key() == myKey && event->type() == QEvent::KeyRelease)
      {
        ++releases;
        releasedAt = myClock.elapsed();
      }
      if (key->key() == myKey && key->isAutoRepeat())
        ++markedRepeats;
    }
    return false;
  }

private:
  int myKey;
  const QTimer *myPace;
  QElapsedTimer myClock;
};

/// What one hold of Up on the X server sent.
struct Hold
{
  std::string pressed;
  int releases = 0;
  int markedRepeats = 0;
  /// Repeated presses that came with the key drive's timer stopped.
  int unpacedPresses = 0;
  qint64 heldMs = 0;
  qint64 drives = 0;
  /// The key drive's own timer's ticks from the press until the release
  /// took effect.
  qint64 ticks = 0;
  int stops = 0;
};

/// Up held on the X server for about 3 s (the repeat on or off), on keys
/// with the keyboard focus; what the robot received for it.
Hold holdUp(journey::Fixture &fixture, KxQToolBarRobotDrive *palette, int robotId, QWidget *keys,
            bool isRepeating)
{
  Hold hold;
  KxQRobotKeyDriveController *controller = palette->keyDriveController();
  const QTimer *pace = controller != nullptr ? controller->autoRepeatTimer() : nullptr;
  KeyEvents seen(keys, Qt::Key_Up, pace);
  int ticks = 0;
  QMetaObject::Connection counting;
  if (pace != nullptr)
    counting = QObject::connect(pace, &QTimer::timeout, [&ticks] { ++ticks; });
  const size_t before = fixture.commandBodies("ratioDrive").size();
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  // Debian's own interpreter, which has the X library module.
  const std::string script = std::string(FW_EDITOR_SOURCE_DIR) + "/tests/hold_key_xtest.py";
  std::vector<std::string> arguments = {script, "Up"};
  if (!isRepeating)
    arguments.push_back("off");
  if (!fwtest::spawnPiped("/usr/bin/python3", arguments, &pid, &input, &output))
    return hold;
  std::string buffer;
  hold.pressed = childLine(output, &buffer, 30000);
  // The hand's hold: its length is measured, not raced.
  waitFor([&] { return seen.pressedAt >= 0; }, 30000);
  QElapsedTimer holding;
  holding.start();
  waitFor([&] { return holding.elapsed() >= 3000; }, 30000);
  const std::string newline = "\n";
  EXPECT_EQ(ssize_t(1), write(input, newline.data(), 1));
  EXPECT_EQ("RELEASED", childLine(output, &buffer, 30000));
  close(input);
  int status = 0;
  waitpid(pid, &status, 0);
  close(output);
  size_t count = 0;
  hold.stops = stopsUntilMarker(fixture, palette, robotId, before, &count);
  QObject::disconnect(counting);
  hold.drives = qint64(count) - qMax(0, hold.stops);
  hold.ticks = ticks;
  hold.releases = seen.releases;
  hold.markedRepeats = seen.markedRepeats;
  hold.unpacedPresses = seen.unpacedPresses;
  hold.heldMs = seen.heldMs();
  std::printf("held on the X server with the repeat %s: %d releases (%d events marked as "
              "repeats) in %lld ms, %lld drive requests in %lld ticks, %d stops\n",
              isRepeating ? "on" : "off", hold.releases, hold.markedRepeats,
              static_cast<long long>(hold.heldMs), static_cast<long long>(hold.drives),
              static_cast<long long>(hold.ticks), hold.stops);
  return hold;
}
} // namespace journey_robot

// Up held on a real X server (ctest: FloorwrightXvfbView) with the server's
// own key repeat: the robot is driven on all along at the pace of the key
// drive's own timer, as with the repeat off (one request at the press, then
// one a tick, the timer running at every press of the repeat), and receives
// one stop, after the key is let go.
TEST(JourneyKeyRepeat, AKeyHeldOnTheXServerDrivesOnAndStopsOnce)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbView)";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(journey::showMainWindow()));
  fwtest::TempDir root("fwe_journey_x_repeat");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const Driving driving = openDrivePalette(fixture, root.dir());
  ASSERT_NE(nullptr, driving.palette);
  KxQToolBarRobotDrive *palette = driving.palette;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
  QWidget *keys = palette->keyFocusWidget() != nullptr ? palette->keyFocusWidget() : palette;
  std::vector<Hold> holds;
  for (bool isRepeating : {true, false})
  {
    SCOPED_TRACE(isRepeating);
    // The X server sends the keys to the palette's window.
    ASSERT_TRUE(waitFor(
        [&]
        {
          palette->activateWindow();
          keys->setFocus(Qt::OtherFocusReason);
          return QApplication::focusWidget() == keys;
        }));
    const Hold hold = holdUp(fixture, palette, driving.robotId, keys, isRepeating);
    EXPECT_EQ(isRepeating ? "PRESSED 1" : "PRESSED 0", hold.pressed) << "the X server's key repeat";
    // The server repeats the held key: a release and a press each time.
    if (isRepeating)
      EXPECT_GE(hold.releases, 30);
    else
      EXPECT_EQ(1, hold.releases);
    EXPECT_EQ(1, hold.stops);
    EXPECT_EQ(0, hold.unpacedPresses) << "the repeat stopped the key drive's timer";
    EXPECT_GT(hold.ticks, 0);
    EXPECT_EQ(1 + hold.ticks, hold.drives)
        << hold.drives << " drive requests in " << hold.ticks << " ticks";
    holds.push_back(hold);
  }
  ASSERT_EQ(2u, holds.size());
  driving.drive->setChecked(false);

  ASSERT_TRUE(journey::disconnectRobot(driving.server, driving.robotId));
  fixture.stop();
  flushEvents();
}
