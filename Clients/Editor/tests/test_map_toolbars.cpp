// The map tool bars as the user meets them: the map pane and fleet pane
// tool bars with their robot commands, picking modes, zoom, pan and
// Monitor; Localize and screenshot acceptance; Item at Robot; Show Robot
// with its questions; the main window's insert and scan palettes.
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWEFleet/FWEToolBarFleet.h"
#include "FWEGui/FWEToolBarMapInsert.h"
#include "FWEScan/FWEToolBarMapScan.h"
#include "FWEMap/FWEWidgetActionItemAtRobot.h"
#include "FWEMap/FWEWidgetActionShowRobot.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapItemTypesDialog.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/MapData.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef FWEMapViewModeManager ToolbarModes;

namespace fwe_map_toolbars_test
{
/// A map of 6 x 4 m with two goals, a dock and a group type of its own.
QByteArray toolbarMapText()
{
  std::string out = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 6000 4000\nNumPoints: 2\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "MapInfo: CairnGroupType \"Name=Bay\" \"Label=Bay\"\n"
                    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"Goal1\"\n"
                    "Cairn: Goal 1500 1000 0.000000 \"\" ICON \"Goal2\"\n"
                    "Cairn: Dock 3500 1000 90.000000 \"\" ICON \"Dock1\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {6000, 4000}});
  return QByteArray::fromStdString(out);
}

bool isShown(QToolBar *bar, QAction *action)
{
  return action != nullptr && action->isVisible() && bar->widgetForAction(action) != nullptr;
}

QToolButton *buttonOf(QToolBar *bar, QAction *action)
{
  return qobject_cast<QToolButton *>(bar->widgetForAction(action));
}

/// The texts of a menu's entries, separators as "-".
QStringList menuTexts(QMenu *menu)
{
  QStringList texts;
  for (QAction *action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

QAction *menuEntry(QMenu *menu, const QString &text)
{
  for (QAction *action : menu->actions())
    if (action->text() == text)
      return action;
  return nullptr;
}

/// Answers the next message box by a button text and keeps what it showed.
class ToolbarBoxAnswerer
{
public:
  explicit ToolbarBoxAnswerer(const QString &buttonText) : myButtonText(buttonText)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout,
                     [this]
                     {
                       for (QWidget *widget : QApplication::topLevelWidgets())
                       {
                         auto *box = qobject_cast<QMessageBox *>(widget);
                         if (box == nullptr || !box->isVisible())
                           continue;
                         for (QAbstractButton *button : box->buttons())
                           if (button->text().remove('&') == myButtonText)
                           {
                             texts.append(box->text());
                             formats.append(box->textFormat());
                             button->click();
                             return;
                           }
                       }
                     });
    myTimer.start();
  }
  QStringList texts;
  QList<Qt::TextFormat> formats;

private:
  QString myButtonText;
  QTimer myTimer;
};

/// A robot whose pose the test sets; no connection.
class PoseToolkit : public kxqtest::FakeClientToolkit
{
public:
  PoseToolkit(int id, const QString &name) : kxqtest::FakeClientToolkit(id, name) {}
  ~PoseToolkit() override { delete myRobotData; }
  KxQRobotData *getRobotData() override
  {
    if (myRobotData == nullptr)
      myRobotData = new KxQRobotData(robotId(), nullptr);
    return myRobotData;
  }

private:
  KxQRobotData *myRobotData = nullptr;
};

/// A pane of the fleet window's kind: a real view and mode manager, the
/// selected robot's name, and map actions over the view.
class ToolbarTestPane : public FWEHasMapView
{
public:
  ToolbarTestPane()
      : scene(new KxQMap()), view(new KxQMapViewWidget(scene, nullptr, "fleet test view"))
  {
    view->resize(300, 200);
    manager = new FWEMapViewModeManager(this, true);
    actions = new KxQActionsMap(0, this, nullptr, false, false);
  }
  ~ToolbarTestPane() override
  {
    delete actions;
    delete manager;
    delete view;
    flushEvents();
    delete scene;
  }
  KxQMapView *mapView() override { return view; }
  QObject *editableModeManager() override { return manager; }
  QWidget *mapViewQWidget() override { return view; }
  int selectedRobotId() override { return 0; }
  QString selectedRobotName() override { return robotName; }
  KxQActionsMap *mapActions() override { return actions; }
  bool canDraw() override { return false; }
  bool canSelect() override { return false; }
  KxQMapViewWidget *mapViewWidget() override { return view; }

  KxQMap *scene;
  KxQMapViewWidget *view;
  FWEMapViewModeManager *manager = nullptr;
  KxQActionsMap *actions = nullptr;
  QString robotName;
};
} // namespace fwe_map_toolbars_test

using namespace fwe_map_toolbars_test;

class FWEMapToolBarsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
  }

  void TearDown() override
  {
    FWEMainWindow::getIt()->setAcceptingMapScreenshots(false);
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
    link.reset();
    delete fakeToolkit;
    fakeToolkit = nullptr;
    flushEvents();
  }

  QString writeMap(const QString &name)
  {
    const QString file = myDir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(toolbarMapText());
    return file;
  }

  FWEEditMapWindow *open(const QString &file)
  {
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (window.isNull())
      return nullptr;
    waitFor(
        [&]
        {
          return window.isNull() ||
                 (window->mapData() != nullptr &&
                  window->mapData()->readState() != KxQMapData::READ_PENDING &&
                  window->mapViewWidget() != nullptr && window->mapViewWidget()->map() != nullptr &&
                  window->mapViewWidget()->map()->areMapItemsCreated());
        });
    flushEvents();
    return window.data();
  }

  static FWEToolBarEditableMap *toolBarOf(FWEEditMapWindow *window)
  {
    auto *pane = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
    return pane != nullptr ? pane->mapToolBar() : nullptr;
  }

  /// A robot on the fixture's server offering the requests, connected.
  bool connectRobot(int robotId, const std::vector<std::string> &requests)
  {
    std::vector<std::string> names = {"update", "stop"};
    names.insert(names.end(), requests.begin(), requests.end());
    link.reset(new kxqtest::ToolkitLink(names, robotId));
    return link->connect() != nullptr;
  }

  QTemporaryDir myDir;
  std::unique_ptr<kxqtest::ToolkitLink> link;
  kxqtest::FakeClientToolkit *fakeToolkit = nullptr;
};

// ---------------------------------------------------------------- map pane

TEST_F(FWEMapToolBarsTest, ThePaneToolBarOpensWithItsButtonsByCase)
{
  // Room for all the buttons (a narrower bar has one Pan button for four).
  FWEMainWindow::getIt()->resize(1600, 900);
  FWEEditMapWindow *window = open(writeMap("case.map"));
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  flushEvents();
  FWEToolBarEditableMap *bar = toolBarOf(window);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(QStringLiteral("FWEToolBarEditableMap"), bar->objectName());
  EXPECT_EQ(QStringLiteral("Fleet Tools"), bar->windowTitle());

  // No robot: the four pan buttons and no Pan toggle, no robot actions; a
  // local file has no Show Robot and no Monitor.
  const QList<QAction *> pans = bar->panActions();
  ASSERT_EQ(4, pans.size());
  QStringList panTexts;
  for (QAction *pan : pans)
  {
    EXPECT_TRUE(isShown(bar, pan));
    panTexts << pan->text();
  }
  EXPECT_EQ(QStringList({"Pan\nUp", "Pan\nDown", "Pan\nLeft", "Pan\nRight"}), panTexts);
  EXPECT_FALSE(bar->panPaletteAction()->isVisible());
  for (QAction *action : bar->robotActionList())
    EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
  EXPECT_FALSE(bar->itemAtRobotAction()->isVisible());
  ASSERT_NE(nullptr, bar->showRobotAction());
  EXPECT_FALSE(bar->showRobotAction()->isVisible());
  EXPECT_FALSE(bar->monitorAction()->isVisible());
  // Pan buttons stand in their order just before the Pan toggle.
  const QList<QAction *> all = bar->actions();
  const int panIndex = all.indexOf(bar->panPaletteAction());
  EXPECT_EQ(pans, all.mid(panIndex - 4, 4));

  // A robot: robot actions, Pan toggle, Item at Robot; the pan buttons go.
  bar->setRobotId(7);
  EXPECT_TRUE(bar->sendToPointAction()->isVisible());
  EXPECT_TRUE(bar->sendToGoalAction()->isVisible());
  EXPECT_TRUE(bar->itemAtRobotAction()->isVisible());
  EXPECT_TRUE(bar->panPaletteAction()->isVisible());
  for (QAction *pan : pans)
    EXPECT_FALSE(pan->isVisible());
  QStringList robotNames;
  for (QAction *action : bar->robotActionList())
    robotNames << action->objectName();
  EXPECT_TRUE(robotNames.contains(QStringLiteral("StopAction")));
  EXPECT_TRUE(robotNames.contains(QStringLiteral("LocalizeToPointAction")));
  EXPECT_TRUE(robotNames.contains(QStringLiteral("ItemAtRobotAction")));
  // Item at Robot comes after the robot commands, before centring.
  EXPECT_LT(all.indexOf(bar->sendToGoalAction()), all.indexOf(bar->itemAtRobotAction()));
  EXPECT_LT(all.indexOf(bar->itemAtRobotAction()), all.indexOf(bar->zoomOutAction()));
  // Opening the pan palette, then losing the robot: the toggle is unchecked
  // first so the palette closes.
  bar->panPaletteAction()->setChecked(true);
  bar->setRobotId(0);
  EXPECT_FALSE(bar->panPaletteAction()->isChecked());
  EXPECT_FALSE(bar->panPaletteAction()->isVisible());
  for (QAction *pan : pans)
    EXPECT_TRUE(pan->isVisible());
  EXPECT_FALSE(bar->sendToPointAction()->isVisible());
  // Robot actions never reach the customise dialog.
  for (int i = 0; i < bar->buttonCount(); ++i)
  {
    if (bar->isButtonCustomizable(i))
    {
      EXPECT_NE(QStringLiteral("Stop\n"), bar->buttonText(i));
    }
  }
}

TEST_F(FWEMapToolBarsTest, ZoomStepsPanStepsAndTrackingDisableTheUncheckedPanToggle)
{
  FWEMainWindow::getIt()->resize(1600, 900);
  FWEEditMapWindow *window = open(writeMap("zoom.map"));
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  flushEvents();
  FWEToolBarEditableMap *bar = toolBarOf(window);
  ASSERT_NE(nullptr, bar);
  KxQMapViewWidget *view = window->mapViewWidget();
  view->resize(600, 400);
  view->updateScreenRect(view->size());
  flushEvents();

  const double first = view->zoom();
  QToolButton *zoomIn = buttonOf(bar, bar->zoomInAction());
  QToolButton *zoomOut = buttonOf(bar, bar->zoomOutAction());
  ASSERT_NE(nullptr, zoomIn);
  ASSERT_NE(nullptr, zoomOut);
  zoomIn->click();
  EXPECT_NEAR(first * 1.1, view->zoom(), first * 1e-9);
  zoomOut->click();
  EXPECT_NEAR(first * 0.99, view->zoom(), first * 1e-9);

  // One pan step moves the view by 5 % of its visible extent.
  const KxQDoubleRect visible = view->visibleMapRect();
  const QPointF before = view->center();
  buttonOf(bar, bar->panActions().at(3))->click();
  const QPointF after = view->center();
  EXPECT_NEAR(0.05 * (visible.maxX - visible.minX), after.x() - before.x(),
              0.01 * (visible.maxX - visible.minX));
  EXPECT_NEAR(before.y(), after.y(), 1.0);

  // A view that tracks an item disables the unchecked Pan toggle and puts
  // the manager into the tracking mode; a checked toggle stays usable.
  FWEMapViewModeManager *modes = window->modeManager();
  ASSERT_NE(nullptr, modes);
  KxQCoordDataSubject *goalData = window->mapData()->findObject(QStringLiteral("Goal1"));
  ASSERT_NE(nullptr, goalData);
  KxQMapCoordItem *goal = view->map()->findItemById(goalData->objectId());
  ASSERT_NE(nullptr, goal);
  // The Pan toggle stands in the bar while a robot is shown.
  bar->setRobotId(7);
  QAction *pan = bar->panPaletteAction();
  ASSERT_TRUE(pan->isVisible());
  EXPECT_TRUE(pan->isEnabled());
  view->setTrackingRobot(goal, 0);
  EXPECT_FALSE(pan->isEnabled());
  EXPECT_TRUE(modes->isActive(ToolbarModes::TRACKING_ROBOT_MODE));
  view->setTrackingRobot(nullptr, 0);
  EXPECT_TRUE(pan->isEnabled());
  EXPECT_FALSE(modes->isActive(ToolbarModes::TRACKING_ROBOT_MODE));
  pan->setChecked(true);
  view->setTrackingRobot(goal, 0);
  EXPECT_TRUE(pan->isEnabled());
  EXPECT_EQ(QStringLiteral("Hide tools to pan map"), pan->toolTip());
  view->setTrackingRobot(nullptr, 0);
}

TEST_F(FWEMapToolBarsTest, SendToPointPicksAPointAndFollowsTheModeManager)
{
  // Ids come from the environment, as a connection's would.
  const int robotId = KxQEnv::getIt()->nextRobotId();
  ASSERT_TRUE(connectRobot(robotId, {"gotoPose", "gotoGoal", "localizeToPose"}));
  FWEEditMapWindow *window = open(writeMap("send.map"));
  ASSERT_NE(nullptr, window);
  FWEToolBarEditableMap *bar = toolBarOf(window);
  ASSERT_NE(nullptr, bar);
  window->showRobot(robotId);
  EXPECT_EQ(robotId, window->shownRobotId());
  EXPECT_EQ(robotId, window->robotIdOfMiniVigilux());
  EXPECT_EQ(robotId, KxQEnv::getIt()->currentRobotId());
  FWEMapViewModeManager *modes = window->modeManager();
  ASSERT_NE(nullptr, modes);
  ASSERT_TRUE(bar->sendToPointAction()->isVisible());
  ASSERT_TRUE(waitFor([&] { return bar->sendToPointAction()->isEnabled(); }));

  QSignalSpy changes(modes, SIGNAL(activeChanged(int, bool)));
  QToolButton *point = buttonOf(bar, bar->sendToPointAction());
  ASSERT_NE(nullptr, point);
  point->click();
  EXPECT_TRUE(modes->isActive(ToolbarModes::GO_TO_POINT_MODE));
  EXPECT_EQ(QStringLiteral("Cancel robot to point"), bar->sendToPointAction()->toolTip());

  // A click in the view sends the robot there.
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint at(view->width() / 2, view->height() / 2);
  emit view->mousePressed(at, 0, Qt::LeftButton);
  emit view->mouseReleased(at, 0, Qt::LeftButton);
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (const fwtest::SimulatedRobot::Command &c : link->robot.commands())
          if (c.name == "gotoPose")
            return true;
        return false;
      }));

  // The manager ending the mode unchecks the toggle; nothing deactivates it
  // a second time.
  if (modes->isActive(ToolbarModes::GO_TO_POINT_MODE))
  {
    changes.clear();
    modes->deactivate(ToolbarModes::GO_TO_POINT_MODE);
  }
  EXPECT_FALSE(bar->sendToPointAction()->isChecked());
  int endings = 0;
  for (const QList<QVariant> &change : changes)
    if (change.at(0).toInt() == ToolbarModes::GO_TO_POINT_MODE && !change.at(1).toBool())
      ++endings;
  EXPECT_EQ(1, endings);

  // Localize: on activates mode 13; ended elsewhere the action turns off.
  QAction *localize = window->robotMapTools()->localizeAction();
  ASSERT_TRUE(waitFor([&] { return localize->isEnabled(); }));
  localize->trigger();
  EXPECT_TRUE(modes->isActive(ToolbarModes::LOC_TO_POINT_EXTENDED_MODE));
  changes.clear();
  modes->deactivate(ToolbarModes::LOC_TO_POINT_EXTENDED_MODE);
  EXPECT_FALSE(localize->isChecked());
  endings = 0;
  for (const QList<QVariant> &change : changes)
    if (change.at(0).toInt() == ToolbarModes::LOC_TO_POINT_EXTENDED_MODE && !change.at(1).toBool())
      ++endings;
  EXPECT_EQ(1, endings);

  // The picking modes take turns; hiding the robot actions ends them.
  bar->sendToGoalAction()->setChecked(true);
  EXPECT_TRUE(modes->isActive(ToolbarModes::GO_TO_GOAL_MODE));
  localize->setChecked(true);
  EXPECT_TRUE(modes->isActive(ToolbarModes::LOC_TO_POINT_EXTENDED_MODE));
  EXPECT_FALSE(bar->sendToGoalAction()->isChecked());
  bar->sendToPointAction()->setChecked(true);
  EXPECT_TRUE(modes->isActive(ToolbarModes::GO_TO_POINT_MODE));
  bar->setRobotActionsVisible(false);
  for (int mode : {int(ToolbarModes::GO_TO_GOAL_MODE), int(ToolbarModes::GO_TO_POINT_MODE),
                   int(ToolbarModes::LOC_TO_POINT_EXTENDED_MODE)})
    EXPECT_FALSE(modes->isActive(mode)) << mode;
  EXPECT_FALSE(bar->sendToGoalAction()->isChecked());
  EXPECT_FALSE(localize->isChecked());

  window->showRobot(0);
  EXPECT_EQ(0, window->shownRobotId());
  EXPECT_FALSE(bar->sendToPointAction()->isVisible());
}

TEST_F(FWEMapToolBarsTest, AcceptingScreenshotsIsOneFlagForEveryWindow)
{
  FWEEditMapWindow *first = open(writeMap("shots1.map"));
  FWEEditMapWindow *second = open(writeMap("shots2.map"));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  FWEMainWindow *main = FWEMainWindow::getIt();
  QAction *one = first->robotMapTools()->acceptScreenshotsAction();
  EXPECT_EQ(QStringLiteral("AcceptMapScreenshotsAction"), one->objectName());
  EXPECT_FALSE(main->isAcceptingMapScreenshots());
  one->trigger();
  EXPECT_TRUE(main->isAcceptingMapScreenshots());
  EXPECT_EQ(QStringLiteral("Stop accepting screenshot requests"), one->toolTip());
  // A set asked later shows the shared state; turning it off there turns it
  // off everywhere.
  QAction *two = second->robotMapTools()->acceptScreenshotsAction();
  EXPECT_TRUE(two->isChecked());
  two->trigger();
  EXPECT_FALSE(main->isAcceptingMapScreenshots());
  EXPECT_FALSE(one->isChecked());
}

TEST_F(FWEMapToolBarsTest, ThePaneToolBarKeepsItsWindowLinksWhenAnotherWindowIsActive)
{
  FWEEditMapWindow *first = open(writeMap("links1.map"));
  ASSERT_NE(nullptr, first);
  FWEToolBarEditableMap *bar = toolBarOf(first);
  ASSERT_NE(nullptr, bar);
  FWEEditMapWindow *second = open(writeMap("links2.map"));
  ASSERT_NE(nullptr, second);
  FWEMainWindow::getIt()->activateEditWindow(second);
  flushEvents();
  // Exactly one link of each kind survives (disconnecting twice fails).
  EXPECT_TRUE(QObject::disconnect(first, SIGNAL(canDrawChanged(bool)), bar,
                                  SLOT(handleCanDrawChanged(bool))));
  EXPECT_FALSE(QObject::disconnect(first, SIGNAL(canDrawChanged(bool)), bar,
                                   SLOT(handleCanDrawChanged(bool))));
  EXPECT_TRUE(QObject::disconnect(first, SIGNAL(remoteRobotIdChanged(int, int)), bar,
                                  SLOT(handleRemoteRobotIdChanged(int, int))));
  // The tool bar's own link to the window that is no longer active is gone.
  EXPECT_FALSE(QObject::disconnect(first, SIGNAL(selectedRobotChanged(QString)), bar,
                                   SLOT(handleSelectedRobotChanged(QString))));
}

// ---------------------------------------------------------------- fleet pane

TEST_F(FWEMapToolBarsTest, FleetToolBarDisablesButKeepsRobotActionsAndConnectsOnce)
{
  ToolbarTestPane pane;
  KxQActionsRobot robotActions(0, nullptr, nullptr);
  FWEActionsRobotMapTools mapTools(0, &pane, nullptr);
  FWEToolBarFleet bar(pane.actions, &robotActions, nullptr, &mapTools,
                      QStringLiteral("/FleetMapToolBar"), &pane, nullptr, nullptr);
  EXPECT_EQ(QStringLiteral("FWEToolBarFleet"), bar.objectName());
  EXPECT_FALSE(bar.isRobotActionsVisible());
  EXPECT_FALSE(bar.sendToPointAction()->isVisible());
  // No robot tools: an empty Monitor menu and a disabled Monitor.
  EXPECT_TRUE(bar.monitorMenu()->isEmpty());
  EXPECT_EQ(QStringLiteral("monitorMenu"), bar.monitorMenu()->objectName());
  EXPECT_FALSE(bar.monitorAction()->isEnabled());
  EXPECT_EQ(QStringLiteral("Mon&itor"), bar.monitorText());
  bar.handleRemoteRobotIdChanged(0, 0);
  EXPECT_FALSE(bar.monitorAction()->isVisible());

  // A send-to toggle does nothing while the pane shows no robot name.
  bar.setRobotId(9);
  EXPECT_TRUE(bar.sendToPointAction()->isVisible());
  bar.sendToPointAction()->setChecked(true);
  EXPECT_FALSE(pane.manager->isActive(ToolbarModes::GO_TO_POINT_MODE));
  bar.sendToPointAction()->setChecked(false);
  pane.robotName = QStringLiteral("Nine");
  bar.sendToGoalAction()->setChecked(true);
  EXPECT_EQ(QStringLiteral("Cancel robot to goal"), bar.sendToGoalAction()->toolTip());

  // Robot 0 disables every robot action but Drive and hides none.
  bar.setRobotId(0);
  for (QAction *action : bar.robotActionList())
  {
    EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
    if (bar.widgetForAction(action) != bar.driveButton())
    {
      EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
  }

  // connectToMapView again adds no second reaction.
  bar.connectToMapView();
  EXPECT_TRUE(QObject::disconnect(pane.manager, SIGNAL(activeChanged(int, bool)), &bar,
                                  SLOT(handleActiveChanged(int, bool))));
  EXPECT_FALSE(QObject::disconnect(pane.manager, SIGNAL(activeChanged(int, bool)), &bar,
                                   SLOT(handleActiveChanged(int, bool))));
  EXPECT_TRUE(QObject::disconnect(pane.view, SIGNAL(trackingRobotChanged()), &bar,
                                  SLOT(handleTrackingRobotChanged())));
  EXPECT_FALSE(QObject::disconnect(pane.view, SIGNAL(trackingRobotChanged()), &bar,
                                   SLOT(handleTrackingRobotChanged())));
}

// ---------------------------------------------------------------- Item at Robot

TEST_F(FWEMapToolBarsTest, ItemAtRobotAddsAGoalAtTheRobotPoseInOneStep)
{
  const int robotId = KxQEnv::getIt()->nextRobotId();
  fakeToolkit = new PoseToolkit(robotId, QStringLiteral("Rob"));
  KxQRobotToolkit::setIt(fakeToolkit);
  KxQRobotData *robot = fakeToolkit->getRobotData();
  ASSERT_NE(nullptr, robot);
  robot->setPose(1234.7, -50.2, 90.0);

  FWEEditMapWindow *window = open(writeMap("item.map"));
  ASSERT_NE(nullptr, window);
  FWEToolBarEditableMap *bar = toolBarOf(window);
  ASSERT_NE(nullptr, bar);
  FWEWidgetActionItemAtRobot *item = bar->itemAtRobotAction();
  ASSERT_NE(nullptr, item);
  QToolButton *button = buttonOf(bar, item);
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(QStringLiteral("Item at\nRobot"), button->text());
  QMenu *menu = item->itemAtRobotMenu();
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(QStringLiteral("ItemAtRobotMenu"), menu->objectName());

  // Group types of parent Goal come first, then Dock, then the rest; inside
  // one parent, types without a category first, each category after a
  // separator.
  KxQMapPrototypeMgr *types = window->mapData()->prototypeMgr();
  ASSERT_NE(nullptr, types);
  auto addGroupType =
      [&](const char *type, const char *display, const char *parent, const char *category)
  {
    ASSERT_TRUE(types->registerType(QString::fromLatin1(type), nullptr, new KxQGroupData(0),
                                    QString::fromLatin1(display), QString::fromLatin1(parent),
                                    QString(), KxQMapPrototypeMgr::DEFAULT_ON, false, true, false,
                                    true, QString(), QString::fromLatin1(category)));
  };
  addGroupType("ZedGoal", "Zed", "Goal", "");
  addGroupType("AltGoal", "Alt", "Goal", "");
  addGroupType("CatGoal", "Cat", "Goal", "Areas");
  addGroupType("DockPair", "Pair", "Dock", "");
  emit menu->aboutToShow();
  const QStringList texts = menuTexts(menu);
  ASSERT_GE(texts.size(), 8);
  EXPECT_EQ(QStringList(
                {"Create Goal", "-", "Create Alt", "Create Zed", "-", "Create Cat", "Create Pair"}),
            texts.mid(0, 7));
  EXPECT_TRUE(texts.contains(QStringLiteral("Create Bay")));
  EXPECT_EQ(QStringLiteral("Goal"), item->dataSubjectType());

  // Without a robot in the robot pane nothing is made.
  FWEUndoStack *stack = window->undoStack();
  const int stepsBefore = stack->qUndoStack()->count();
  menuEntry(menu, QStringLiteral("Create Goal"))->trigger();
  EXPECT_EQ(stepsBefore, stack->qUndoStack()->count());

  window->showRobot(robotId);
  EXPECT_EQ(robotId, window->robotIdOfMiniVigilux());
  emit menu->aboutToShow();
  menuEntry(menu, QStringLiteral("Create Goal"))->trigger();
  ASSERT_EQ(stepsBefore + 1, stack->qUndoStack()->count());
  EXPECT_EQ(QStringLiteral("Add Goal3 to map"),
            stack->qUndoStack()->text(stack->qUndoStack()->count() - 1));
  auto *goal = qobject_cast<KxQPoseData *>(window->mapData()->findObject(QStringLiteral("Goal3")));
  ASSERT_NE(nullptr, goal);
  EXPECT_EQ(1234, goal->x());
  EXPECT_EQ(-50, goal->y());
  EXPECT_TRUE(goal->hasHeading());
  EXPECT_DOUBLE_EQ(90.0, goal->heading());
  EXPECT_EQ(QStringLiteral("Create a new Goal at the robot's current location."),
            button->toolTip());

  // A type with parameters to fill in opens the item dialog; Cancel leaves
  // the map and the undo stack as they were.
  QList<KxQCoordDataSubject *> bays;
  window->mapData()->objects(QStringLiteral("Bay"), &bays);
  const int objectsBefore = bays.size();
  emit menu->aboutToShow();
  QAction *bay = menuEntry(menu, QStringLiteral("Create Bay"));
  ASSERT_NE(nullptr, bay);
  bool wasShown = false;
  QTimer cancel;
  cancel.setInterval(5);
  QObject::connect(&cancel, &QTimer::timeout,
                   [&]
                   {
                     FWEEditDialogMapItem *dialog = window->editItemDialog();
                     if (dialog != nullptr && dialog->isVisible())
                     {
                       wasShown = true;
                       dialog->reject();
                     }
                   });
  cancel.start();
  bay->trigger();
  cancel.stop();
  EXPECT_TRUE(wasShown);
  EXPECT_EQ(stepsBefore + 1, stack->qUndoStack()->count());
  bays.clear();
  window->mapData()->objects(QStringLiteral("Bay"), &bays);
  EXPECT_EQ(objectsBefore, bays.size());

  // A read-only map leaves the button disabled.
  window->setEditable(false);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  window->setEditable(true);
  window->showRobot(0);
}

// ---------------------------------------------------------------- Show Robot

TEST_F(FWEMapToolBarsTest, ShowRobotAsksToSaveWarnsWhenLostAndNamesLiterally)
{
  const QString robotName = QStringLiteral("<b>R</b>");
  const QString local = writeMap("show.map");
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->addRemoteFile(robotName, QStringLiteral("maps/site.map"), local);
  FWEEditMapWindow *window = open(local);
  ASSERT_NE(nullptr, window);
  FWEToolBarEditableMap *bar = toolBarOf(window);
  ASSERT_NE(nullptr, bar);
  FWEWidgetActionShowRobot *show = bar->showRobotAction();
  ASSERT_NE(nullptr, show);
  const int robotId = KxQEnv::getIt()->nextRobotId();

  // The robot is not connected: a warning naming it as plain text.
  {
    ToolbarBoxAnswerer answer(QStringLiteral("OK"));
    EXPECT_FALSE(show->showRobotInMap(robotId));
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_TRUE(answer.texts.at(0).contains(robotName));
    EXPECT_TRUE(answer.texts.at(0).startsWith(QStringLiteral("The connection to ")));
    EXPECT_EQ(Qt::PlainText, answer.formats.at(0));
  }
  EXPECT_EQ(0, window->shownRobotId());

  // Connected, with unsaved edits: the save question; Cancel lets the
  // toggle fall back after one turn of the event loop.
  fakeToolkit = new kxqtest::FakeClientToolkit(robotId, robotName);
  fakeToolkit->setConnected(true);
  KxQRobotToolkit::setIt(fakeToolkit);
  ASSERT_EQ(robotId, KxQEnv::getIt()->findRobotId(robotName));
  KxQCoordDataSubject *goal = window->mapData()->findObject(QStringLiteral("Goal1"));
  ASSERT_NE(nullptr, goal);
  window->undoStack()->push(new FWECmdMapItemMove(window->mapViewWidget()->map(), goal, 10, 0));
  ASSERT_FALSE(window->undoStack()->isMapDataClean());
  {
    ToolbarBoxAnswerer answer(QStringLiteral("Cancel"));
    show->handleToggled(true, robotId);
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_TRUE(answer.texts.at(0).startsWith(
        QStringLiteral("The local copy of site.map has been modified.")));
    EXPECT_TRUE(answer.texts.at(0).contains(QStringLiteral("Save map on robot <b>R</b>?")));
    EXPECT_EQ(Qt::PlainText, answer.formats.at(0));
  }
  EXPECT_TRUE(show->isChecked());
  EXPECT_EQ(0, window->shownRobotId());
  QCoreApplication::sendPostedEvents(show);
  EXPECT_FALSE(show->isChecked());
  window->undoStack()->setClean();
}

// ---------------------------------------------------------------- palettes

TEST_F(FWEMapToolBarsTest, TheInsertPaletteFollowsTheInsertAndMovesInOneStep)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  auto *palette = qobject_cast<FWEToolBarMapInsert *>(main->insertToolBar());
  ASSERT_NE(nullptr, palette);
  auto *actions = qobject_cast<FWEActionsMapInsert *>(main->actionSet(3));
  ASSERT_NE(nullptr, actions);
  EXPECT_EQ(QStringLiteral("Insert Map Tools"), palette->windowTitle());
  EXPECT_FALSE(palette->isVisible());
  EXPECT_TRUE(palette->isFloating());
  EXPECT_EQ(QStringList({"Normal", "Advanced..."}), menuTexts(palette->insertMenu()));
  for (QToolButton *button : palette->moveButtons())
    EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(palette->degreesBox()->isEnabled());

  const QString target = writeMap("target.map");
  const QString inserted = writeMap("f.map");
  FWEEditMapWindow *window = open(target);
  ASSERT_NE(nullptr, window);
  FWEMapInserter *inserter = window->mapInserter();
  ASSERT_NE(nullptr, inserter);
  inserter->startInsert(inserted);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return inserter->insertState() == FWEMapInserter::STATE_PREVIEW &&
               inserter->insertData() != nullptr && inserter->insertData()->mapData() != nullptr &&
               inserter->insertData()->pointCount() > 0;
      }));
  main->activateEditWindow(window);
  actions->handleEditWindowActivated(window);
  palette->handleEditWindowActivated(window);
  flushEvents();
  EXPECT_EQ(QStringLiteral("Insert Map Tools - [f.map]"), palette->windowTitle());
  ASSERT_TRUE(actions->isInProgress());
  for (QToolButton *button : palette->moveButtons())
    EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(palette->degreesBox()->isEnabled());

  // One click, one undo entry.
  FWEUndoStack *stack = FWEUndoStack::getIt();
  ASSERT_NE(nullptr, stack);
  const int before = stack->qUndoStack()->count();
  const QPolygon start = inserter->insertData()->points();
  QToolButton *right = palette->moveButtons().at(3);
  right->click();
  ASSERT_EQ(before + 1, stack->qUndoStack()->count());
  EXPECT_EQ(QStringLiteral("Move map insert"), stack->qUndoStack()->text(before));
  EXPECT_GT(inserter->insertData()->points().at(0).x(), start.at(0).x());

  // A press held over several repeats is one entry too.
  QTest::mousePress(right, Qt::LeftButton);
  int repeats = 0;
  QObject::connect(right, &QAbstractButton::clicked, [&] { ++repeats; });
  ASSERT_TRUE(waitFor([&] { return repeats >= 3; }));
  QTest::mouseRelease(right, Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(before + 2, stack->qUndoStack()->count());
  EXPECT_EQ(QStringLiteral("Move map insert"), stack->qUndoStack()->text(before + 1));

  // A locked insert disables moving and turning.
  actions->lockAction()->trigger();
  EXPECT_TRUE(inserter->isInsertLocked());
  for (QToolButton *button : palette->moveButtons())
    EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(palette->degreesBox()->isEnabled());
  EXPECT_FALSE(actions->rotateLeftAction()->isEnabled());
  actions->lockAction()->trigger();
  EXPECT_TRUE(palette->degreesBox()->isEnabled());

  // Advanced... opens the item types dialog and inserts nothing by itself;
  // hiding the palette hides it.
  palette->show();
  flushEvents();
  palette->insertMenu()->actions().at(1)->trigger();
  ASSERT_NE(nullptr, palette->itemTypesDialog());
  EXPECT_TRUE(palette->itemTypesDialog()->isVisible());
  EXPECT_EQ(1, inserter->insertMode());
  EXPECT_EQ(FWEMapInserter::STATE_PREVIEW, inserter->insertState());
  palette->hide();
  EXPECT_FALSE(palette->itemTypesDialog()->isVisible());

  inserter->cancelInsert();
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == FWEMapInserter::STATE_IDLE; }));
  flushEvents();
  EXPECT_FALSE(actions->isInProgress());
  for (QToolButton *button : palette->moveButtons())
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(FWEMapToolBarsTest, TheScanPaletteOpensDisabledWithoutAScanWindow)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  auto *palette = qobject_cast<FWEToolBarMapScan *>(main->scanToolBar());
  ASSERT_NE(nullptr, palette);
  auto *actions = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  ASSERT_NE(nullptr, actions);
  EXPECT_TRUE(palette->windowTitle().startsWith(QStringLiteral("Scan Processing Tools")));
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(QStringList({"Normal Processing", "Raw Processing"}), menuTexts(palette->startMenu()));
  EXPECT_EQ(QStringList({"All Processing", "Extra Processing"}), menuTexts(palette->restartMenu()));
  EXPECT_EQ(QStringList({"Change Clean Settings..."}), menuTexts(palette->cleanMenu()));
  palette->handleEditWindowActivated(nullptr);
  for (QAction *action : {actions->startAction(), actions->pauseAction(), actions->stepAction(),
                          actions->rewindAction(), actions->cleanAction(), actions->uncleanAction(),
                          actions->closeAction()})
  {
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_NE(nullptr, palette->innerToolBar()->widgetForAction(action));
  }
  // Stand-alone without a window: the stand-alone actions are shown.
  for (QAction *action : palette->standAloneActions())
    EXPECT_TRUE(action->isVisible());
}
