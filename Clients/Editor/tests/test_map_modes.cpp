// Map view modes as the user meets them: the mode manager's switching and
// its robot modes against a simulated robot, the held-key filter, the map
// window's keys, selecting and dragging objects with the mouse, the
// selection decorators and the resizers and rotators behind their handles.
#include "FWEClient/FWERobotRestartManager.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapGroupDecorator.h"
#include "FWEMap/FWEMapLineDecorator.h"
#include "FWEMap/FWEMapPoseDecorator.h"
#include "FWEMap/FWEMapPoseResizer.h"
#include "FWEMap/FWEMapRectDecorator.h"
#include "FWEMap/FWEMapRectResizer.h"
#include "FWEMap/FWEMapRectRotator.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEFleet/FWEMapViewFleetModeManager.h"
#include "FWEMap/FWEMapViewModeFilter.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWECore/FWEWindowKinds.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapViewMousePickRobotHandler.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"

#include "fwtesting/MapData.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef FWEMapViewModeManager Modes;

namespace fwe_map_modes_test
{
/// A bare owner of a view, as a pane without a window would be.
class ViewOwner : public FWEHasMapView
{
public:
  ViewOwner() : scene(new KxQMap()), view(new KxQMapViewWidget(scene, nullptr, "owned view"))
  {
    view->resize(200, 200);
  }
  ~ViewOwner() override
  {
    delete manager;
    delete view;
    flushEvents();
    delete scene;
  }
  KxQMapView *mapView() override { return view; }
  QObject *editableModeManager() override { return manager; }
  QWidget *mapViewQWidget() override { return view; }
  int selectedRobotId() override { return 0; }
  QString selectedRobotName() override { return QString(); }
  KxQActionsMap *mapActions() override { return nullptr; }
  bool canDraw() override { return false; }
  bool canSelect() override { return false; }
  KxQMapViewWidget *mapViewWidget() override { return view; }

  KxQMap *scene;
  KxQMapViewWidget *view;
  Modes *manager = nullptr;
};

/// A map of 6 x 4 m: three goals in a row, a line, a rectangle, two
/// rectangles stacked, a dock and a protected data object.
QByteArray modesMapText()
{
  std::string out = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 6000 4000\nNumPoints: 2\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "MapInfo: SectorType \"Name=Bump\" \"IsData=true\"\n"
                    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
                    "Cairn: Goal 1500 1000 0.000000 \"\" ICON \"G2\"\n"
                    "Cairn: Goal 2000 1000 0.000000 \"\" ICON \"G3\"\n"
                    "Cairn: Dock 3500 1000 90.000000 \"\" ICON \"D1\"\n"
                    "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L1\" 500 500 2500 500\n"
                    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"A1\" 3000 2000 4000 3000\n"
                    "Cairn: HomeArea 0 0 0.000000 \"\" ICON \"S1\" 1000 2500 2000 3000\n"
                    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"S2\" 1000 2500 2000 3000\n"
                    "Cairn: Bump 0 0 0.000000 \"\" ICON \"B1\" 4500 500 5000 1000\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {6000, 4000}});
  return QByteArray::fromStdString(out);
}

void sendMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QMouseEvent event(type, QPointF(pos), view->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

void sendKey(QObject *target, QEvent::Type type, int key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool isAutoRepeat = false)
{
  QKeyEvent event(type, key, modifiers, QString(), isAutoRepeat);
  QApplication::sendEvent(target, &event);
}

bool sendFilterKey(FWEMapViewModeFilter *filter, QEvent::Type type, int key,
                   bool isAutoRepeat = false)
{
  QKeyEvent event(type, key, Qt::NoModifier, QString(), isAutoRepeat);
  return filter->eventFilter(nullptr, &event);
}

/// The requests a robot offers, for the robot mode table.
struct RobotCase
{
  const char *name;
  std::vector<std::string> requests;
  bool goToGoal;
  bool goToPoint;
  bool localize;
  bool control;
};
/// The restart record of the robot: a later test's robot of the same name
/// would be taken for it come back.
void forgetRobot()
{
  FWERobotRestartManager::getIt()->removeRestartingRobot(QStringLiteral("R"));
}
} // namespace fwe_map_modes_test

using namespace fwe_map_modes_test;

// ---------------------------------------------------------------- mode manager

class FWEMapViewModeManagerTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    link.reset();
    flushEvents();
    forgetRobot();
  }

  /// A robot (id 5) offering the requests, connected.
  bool connectRobot(const std::vector<std::string> &requests)
  {
    std::vector<std::string> names = {"update", "stop"};
    names.insert(names.end(), requests.begin(), requests.end());
    link.reset(new kxqtest::ToolkitLink(names, 5));
    return link->connect() != nullptr;
  }

  std::unique_ptr<kxqtest::ToolkitLink> link;
};

TEST_F(FWEMapViewModeManagerTest, SelectWhileGoingToAPointSignalsInOrder)
{
  ASSERT_TRUE(connectRobot({"gotoPose"}));
  ViewOwner owner;
  owner.manager = new Modes(&owner, true);
  Modes *modes = owner.manager;
  modes->setRobotId(5);
  ASSERT_TRUE(modes->activate(Modes::GO_TO_POINT_MODE));
  ASSERT_TRUE(modes->isActive(Modes::GO_TO_POINT_MODE));

  QList<QString> order;
  QObject::connect(modes, &Modes::activeChanged,
                   [&](int m, bool on) { order << QString("active %1 %2").arg(m).arg(on); });
  QObject::connect(modes, &Modes::robotModeChanged,
                   [&](int m, bool on) { order << QString("robot %1 %2").arg(m).arg(on); });
  QObject::connect(modes, &Modes::selectModeChanged,
                   [&](bool on) { order << QString("select %1").arg(on); });
  ASSERT_TRUE(modes->activate(Modes::SELECT_MODE));
  EXPECT_EQ(QList<QString>({"active 5 1", "active 12 0", "robot 12 0", "select 1"}), order);

  // A second activation of an active mode says nothing.
  order.clear();
  EXPECT_TRUE(modes->activate(Modes::SELECT_MODE));
  EXPECT_TRUE(order.isEmpty());
  // The only action mode off: the default comes back at once; so does
  // the normal display mode.
  modes->deactivate(Modes::SELECT_MODE);
  EXPECT_TRUE(modes->isActive(Modes::SELECT_MODE));
  modes->deactivate(Modes::NORMAL_MODE);
  EXPECT_TRUE(modes->isActive(Modes::NORMAL_MODE));
}

TEST_F(FWEMapViewModeManagerTest, RobotModesFollowTheCommandsTheRobotOffers)
{
  const RobotCase cases[] = {
      {"drive only", {"driveJoystick"}, false, false, false, true},
      {"go to a point", {"gotoPose"}, false, true, false, true},
      {"goals and localizing", {"gotoGoal", "localizeToPose"}, true, false, true, false},
  };
  for (const RobotCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(connectRobot(c.requests));
    ViewOwner owner;
    owner.manager = new Modes(&owner, true);
    Modes *modes = owner.manager;
    for (int m = Modes::GO_TO_GOAL_MODE; m <= Modes::ROBOT_CONTROL_MODE; ++m)
      EXPECT_FALSE(modes->activate(Modes::ModeType(m))) << "no robot, mode " << m;
    modes->setRobotId(5);
    EXPECT_EQ(c.goToGoal, modes->isEnabled(Modes::GO_TO_GOAL_MODE));
    EXPECT_EQ(c.goToPoint, modes->isEnabled(Modes::GO_TO_POINT_MODE));
    EXPECT_EQ(c.localize, modes->isEnabled(Modes::LOC_TO_POINT_EXTENDED_MODE));
    EXPECT_EQ(c.control, modes->isEnabled(Modes::ROBOT_CONTROL_MODE));
    EXPECT_EQ(c.control, modes->activate(Modes::ROBOT_CONTROL_MODE));
    if (c.control)
    {
      // The zoom mode is off limits while the robot is driven.
      EXPECT_FALSE(modes->isEnabled(Modes::ZOOM_MODE));
      modes->deactivate(Modes::ROBOT_CONTROL_MODE);
      EXPECT_TRUE(modes->isEnabled(Modes::ZOOM_MODE));
    }
    link.reset();
    flushEvents();
  }
}

TEST_F(FWEMapViewModeManagerTest, ARobotChangeKeepsTheModesAndArrowKeysFollowDriving)
{
  ASSERT_TRUE(connectRobot({"gotoPose", "driveJoystick"}));
  ViewOwner owner;
  KxQMapViewWidget driveWidget(nullptr, nullptr, "drive widget");
  KxQArrowKeys *arrows = KxQArrowKeys::getIt();
  ASSERT_TRUE(arrows->addArrowKeyWidget(1, &driveWidget));
  ASSERT_TRUE(arrows->addArrowKeyWidget(3, owner.view));
  owner.manager = new Modes(&owner, true);
  Modes *modes = owner.manager;
  modes->setRobotId(5);
  ASSERT_TRUE(modes->activate(Modes::GO_TO_POINT_MODE));
  ASSERT_TRUE(modes->activate(Modes::ZOOM_MODE));

  modes->setRobotId(5);
  EXPECT_TRUE(modes->isActive(Modes::GO_TO_POINT_MODE));
  EXPECT_TRUE(modes->isActive(Modes::ZOOM_MODE));
  EXPECT_TRUE(modes->isActive(Modes::NORMAL_MODE));
  EXPECT_FALSE(modes->isActive(Modes::SELECT_MODE));

  ASSERT_TRUE(modes->activate(Modes::ROBOT_CONTROL_MODE));
  EXPECT_EQ(1, arrows->currentMode());
  EXPECT_TRUE(modes->isActive(Modes::GO_TO_POINT_MODE)) << "kept beside driving";
  modes->deactivate(Modes::ROBOT_CONTROL_MODE);
  EXPECT_EQ(3, arrows->currentMode());
  // Going to a point stays on: the zoom mode stays disabled.
  EXPECT_FALSE(modes->isEnabled(Modes::ZOOM_MODE));

  // No robot: every robot mode is refused and the default is switched off.
  modes->activate(Modes::SELECT_MODE);
  modes->setRobotId(0);
  EXPECT_FALSE(modes->isEnabled(Modes::SELECT_MODE));
  EXPECT_FALSE(modes->isActive(Modes::SELECT_MODE));
  EXPECT_FALSE(modes->activate(Modes::GO_TO_POINT_MODE));
  arrows->removeArrowKeyWidget(1);
  arrows->removeArrowKeyWidget(3);
}

TEST_F(FWEMapViewModeManagerTest, FleetMapPicksRobotsWithOneConnectionToThePane)
{
  ViewOwner owner;
  QWidget window;
  auto *pane = new FWEPaneFleet(&window);
  FWEMapViewFleetModeManager modes(&window, pane, &owner);
  ASSERT_NE(nullptr, modes.pickRobotHandler());
  EXPECT_TRUE(modes.isActive(Modes::NORMAL_MODE));
  EXPECT_TRUE(modes.isActive(Modes::SELECT_MODE));

  modes.deactivate(Modes::NORMAL_MODE);
  modes.activate(Modes::TRACKING_ROBOT_MODE);
  modes.activate(Modes::NORMAL_MODE);
  QSignalSpy paneSpy(pane, &FWEPaneFleet::selectedRobotChanged);
  emit modes.pickRobotHandler()->selectedRobotChanged(QStringLiteral("R7"));
  EXPECT_EQ(1, paneSpy.count()) << "one connection, not one per attach";
  EXPECT_EQ(QStringLiteral("R7"), pane->selectedRobot());

  pane->setSelectedRobot(QStringLiteral("R8"));
  EXPECT_EQ(QStringLiteral("R8"), modes.pickRobotHandler()->selectedRobot());
}

// ---------------------------------------------------------------- map window

class FWEMapModesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->resize(1100, 900);
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    setDataItemPrefs(false, false);
    const QString file = myDir.filePath(QStringLiteral("modes.map"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(modesMapText());
    out.close();
    QPointer<FWEEditMapWindow> opened = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_FALSE(opened.isNull());
    ASSERT_TRUE(waitFor(
        [&]
        {
          return opened.isNull() || (opened->mapData() != nullptr &&
                                     opened->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     opened->mapViewWidget()->map()->areMapItemsCreated());
        }));
    ASSERT_FALSE(opened.isNull());
    window = opened.data();
    if (QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
      sub->showMaximized();
    FWEMainWindow::getIt()->activateEditWindow(window);
    flushEvents();
    view = qobject_cast<FWEMapView *>(window->mapViewWidget());
    ASSERT_NE(nullptr, view);
    scene = view->map();
    modes = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
    ASSERT_NE(nullptr, modes);
    stack = window->undoStack();
    ASSERT_NE(nullptr, stack);
    ASSERT_GT(view->width(), 300);
    ASSERT_GT(view->height(), 300);
  }

  void TearDown() override
  {
    link.reset();
    forgetRobot();
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    for (FWEEditWindow *open : fwetest::openEditWindows())
    {
      open->undoStack()->setClean();
      open->close();
    }
    // The snap a test turned on goes first: the wait below may fail.
    KxQMapCoordItemSnapUpdater::setSnapOn(false);
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
  }

  static void setDataItemPrefs(bool isEasyEdit, bool isMove)
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue("/MainWindow/Advanced/isEasyEditDataItems", isEasyEdit);
    settings->setValue("/MainWindow/Advanced/isMoveDataItems", isMove);
    settings->sync();
    FWEMainWindow::getIt()->userPrefs()->readState();
  }

  KxQCoordDataSubject *object(const char *tag)
  {
    return window->mapData()->findObject(QString::fromLatin1(tag));
  }
  KxQMapCoordItem *item(const char *tag)
  {
    KxQCoordDataSubject *subject = object(tag);
    return subject != nullptr ? scene->findItemByTag(subject->tag(), subject->type(), 0, -100)
                              : nullptr;
  }
  QPoint pixel(double x, double y) { return view->mapPointToScreen(QPointF(x, y)).toPoint(); }
  QPoint pixelOf(const char *tag)
  {
    const QPolygon points = object(tag)->points();
    return pixel(points.at(0).x(), points.at(0).y());
  }
  void look(double x, double y, double zoom)
  {
    view->setZoomAndCenter(QPointF(x, y), zoom);
    flushEvents();
  }
  void press(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
  }
  void moveTo(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, mods);
  }
  void release(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    sendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
  }
  /// Drags in one-pixel steps, right then down.
  void drag(const QPoint &from, int dx, int dy)
  {
    QPoint at = from;
    for (int i = 0; i < std::abs(dx); ++i)
      moveTo(at += QPoint(dx > 0 ? 1 : -1, 0));
    for (int i = 0; i < std::abs(dy); ++i)
      moveTo(at += QPoint(0, dy > 0 ? 1 : -1));
  }
  /// Undo steps done so far.
  int steps() { return stack->qUndoStack()->index(); }
  QStringList selectedTags()
  {
    QStringList tags;
    for (KxQCoordDataSubject *subject : scene->selectedSubjects())
      tags << subject->tag();
    return tags;
  }

  QTemporaryDir myDir;
  FWEEditMapWindow *window = nullptr;
  FWEMapView *view = nullptr;
  KxQMap *scene = nullptr;
  FWEMapViewEditableModeManager *modes = nullptr;
  FWEUndoStack *stack = nullptr;
  std::unique_ptr<kxqtest::ToolkitLink> link;
};

TEST_F(FWEMapModesTest, TheWindowStartsSelectingWithItsDecorators)
{
  EXPECT_TRUE(modes->isActive(Modes::NORMAL_MODE));
  EXPECT_TRUE(modes->isActive(Modes::SELECT_MODE));
  EXPECT_EQ(modes, FWEMapViewEditableModeManager::activeManager());
  // Line, pose, rectangle, group and map insert.
  EXPECT_EQ(5, view->decorators().size());
  // A type without a prototype has no valid add handler: the add mode is
  // refused and selecting comes back.
  QSignalSpy added(modes, &Modes::addItemModeChanged);
  modes->activate(Modes::ADD_ITEM_MODE, QStringLiteral("NoSuchType"));
  ASSERT_EQ(1, added.count());
  EXPECT_FALSE(added.at(0).at(1).toBool());
  EXPECT_TRUE(modes->isActive(Modes::SELECT_MODE));
  EXPECT_FALSE(modes->isActive(Modes::ADD_ITEM_MODE));

  // Sub types: stored per parent type and used to resolve the add type.
  modes->setActiveSubType(QStringLiteral("Goal"), QStringLiteral("GoalWithHeading"), false);
  EXPECT_EQ(QStringLiteral("GoalWithHeading"), modes->activeSubType(QStringLiteral("Goal")));
  EXPECT_EQ(QStringLiteral("GoalWithHeading"), modes->resolveAddItemType(QStringLiteral("Goal")));
  EXPECT_EQ(QStringLiteral("Dock"), modes->resolveAddItemType(QStringLiteral("Dock")));
  modes->setActiveSubType(QString(), QStringLiteral("X"), false);
  EXPECT_TRUE(modes->activeSubType(QString()).isNull());

  // The map's top edge is the view's first row, its bottom edge the last.
  const KxQDoubleRect bounds = window->mapData()->boundingRect();
  EXPECT_DOUBLE_EQ(0, view->FWEglobalToScreenY(0, bounds.maxY));
  EXPECT_DOUBLE_EQ(view->height(), view->FWEglobalToScreenY(0, bounds.minY));
  EXPECT_DOUBLE_EQ(view->width(), view->FWEglobalToScreenX(bounds.maxX, 0));
}

TEST_F(FWEMapModesTest, HeldKeysSwitchModesAndToggleSnapping)
{
  link.reset(new kxqtest::ToolkitLink({"update", "stop", "driveJoystick"}, 6));
  ASSERT_NE(nullptr, link->connect());
  modes->setRobotId(6);
  ASSERT_TRUE(modes->isEnabled(Modes::ROBOT_CONTROL_MODE));
  FWEMapViewModeFilter filter;
  QSignalSpy active(modes, &Modes::activeChanged);

  EXPECT_FALSE(sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Control));
  sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Control, true);
  sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Control, true);
  int switchedOn = 0;
  for (const QList<QVariant> &change : active)
    if (change.at(0).toInt() == Modes::ROBOT_CONTROL_MODE && change.at(1).toBool())
      ++switchedOn;
  EXPECT_EQ(1, switchedOn) << "auto-repeats are ignored";
  EXPECT_TRUE(modes->isActive(Modes::ROBOT_CONTROL_MODE));
  sendFilterKey(&filter, QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_FALSE(modes->isActive(Modes::ROBOT_CONTROL_MODE));

  sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_TRUE(modes->isActive(Modes::ZOOM_MODE));
  sendFilterKey(&filter, QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_FALSE(modes->isActive(Modes::ZOOM_MODE));

  // A rotation under way: Ctrl toggles snapping while held.
  QSignalSpy snapped(modes, &FWEMapViewEditableModeManager::snapChanged);
  modes->setSnappableInProgress(true);
  sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Control);
  EXPECT_TRUE(modes->isSnap());
  EXPECT_TRUE(KxQMapCoordItemSnapUpdater::isSnapOn());
  EXPECT_FALSE(modes->isActive(Modes::ROBOT_CONTROL_MODE));
  sendFilterKey(&filter, QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_FALSE(modes->isSnap());
  EXPECT_EQ(2, snapped.count());
  modes->setSnappableInProgress(false);
  modes->setSnap(false);
  EXPECT_EQ(2, snapped.count()) << "an equal value says nothing";

  // Another kind of window active: the keys pass untouched.
  auto *other = new QWidget;
  FWEMainWindow::getIt()->mdiArea()->addSubWindow(other)->show();
  FWEMainWindow::getIt()->mdiArea()->setActiveSubWindow(
      qobject_cast<QMdiSubWindow *>(other->parentWidget()));
  flushEvents();
  if (FWEMainWindow::getIt()->activeEditWindow() == nullptr)
  {
    EXPECT_EQ(nullptr, FWEMapViewEditableModeManager::activeManager());
    sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_FALSE(modes->isActive(Modes::ZOOM_MODE));
    sendFilterKey(&filter, QEvent::KeyRelease, Qt::Key_Shift);
  }
  else
    ADD_FAILURE() << "a plain window made active stays no edit window";
  delete other->parentWidget();
  flushEvents();
}

TEST_F(FWEMapModesTest, DeleteSpaceAndReturnActOnTheSelection)
{
  KxQMapCoordItem *g1 = item("D1");
  KxQMapCoordItem *g2 = item("A1");
  ASSERT_NE(nullptr, g1);
  ASSERT_NE(nullptr, g2);
  scene->selectOnly(g1, true);
  scene->selectItem(g2, true, nullptr, true);

  // Return edits the first of the two, in the window's dialog (made
  // modeless here so the key returns).
  FWEEditDialogMapItem *dialog = window->editItemDialog();
  ASSERT_NE(nullptr, dialog);
  dialog->setModal(false);
  sendKey(view, QEvent::KeyPress, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(object("D1"), dialog->subject());
  // Again while the dialog shows it: nothing more.
  sendKey(view, QEvent::KeyPress, Qt::Key_Return);
  EXPECT_EQ(object("D1"), dialog->subject());
  dialog->hide();

  sendKey(view, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(0, scene->selectedCount());

  scene->selectOnly(g1, true);
  scene->selectItem(g2, true, nullptr, true);
  const int before = steps();
  sendKey(view, QEvent::KeyPress, Qt::Key_Delete);
  flushEvents();
  EXPECT_EQ(before + 1, steps());
  EXPECT_EQ(nullptr, object("D1"));
  EXPECT_EQ(nullptr, object("A1"));
  stack->undo();
  flushEvents();
  EXPECT_NE(nullptr, object("D1"));
  EXPECT_NE(nullptr, object("A1"));
}

TEST_F(FWEMapModesTest, PressesSelectWithinTwoPixelsAndCtrlToggles)
{
  // 100 mm a pixel: the rectangle's 50 mm margin stays within a pixel.
  look(3000, 2500, 0.01);
  const int edge = pixel(3000, 2500).x();
  const int row = pixel(3000, 2500).y();
  press(QPoint(edge - 3, row));
  release(QPoint(edge - 3, row));
  EXPECT_EQ(0, scene->selectedCount()) << "3 pixels outside";
  press(QPoint(edge - 1, row));
  release(QPoint(edge - 1, row));
  EXPECT_EQ(QStringList({"A1"}), selectedTags()) << "1 pixel outside";
  EXPECT_EQ(0, steps()) << "a press without a drag changes nothing";

  look(1500, 1000, 0.1);
  press(pixelOf("G1"), Qt::ControlModifier);
  release(pixelOf("G1"), Qt::ControlModifier);
  EXPECT_EQ(QStringList({"A1", "G1"}), selectedTags());
  press(pixelOf("G1"), Qt::ControlModifier);
  release(pixelOf("G1"), Qt::ControlModifier);
  EXPECT_EQ(QStringList({"A1"}), selectedTags());
  // Shift is no modifier of the move handler.
  press(pixelOf("G2"), Qt::ShiftModifier);
  release(pixelOf("G2"), Qt::ShiftModifier);
  EXPECT_EQ(QStringList({"A1"}), selectedTags());
}

TEST_F(FWEMapModesTest, AClickOnTheSelectedOfTwoStackedObjectsSelectsTheLower)
{
  look(1500, 2750, 0.1);
  const QPoint at = pixel(1500, 2750);
  auto *topItem = qobject_cast<KxQMapCoordItem *>(view->findItemAt(at, 2, true, nullptr));
  ASSERT_NE(nullptr, topItem);
  scene->selectOnly(topItem, true);
  const QString top = selectedTags().first();
  // The press on the selected object waits for the click, one
  // double-click interval after the release.
  press(at);
  release(at);
  EXPECT_TRUE(waitFor([&] { return selectedTags() != QStringList({top}); }, 5000));
  ASSERT_EQ(1, scene->selectedCount());
  EXPECT_NE(top, selectedTags().first());
  EXPECT_TRUE(selectedTags().first() == "S1" || selectedTags().first() == "S2");
}

TEST_F(FWEMapModesTest, DataObjectsFollowTheAdvancedPreferences)
{
  look(4750, 750, 0.2);
  KxQCoordDataSubject *bump = object("B1");
  ASSERT_NE(nullptr, bump);
  const QPoint at = pixel(4750, 750);
  struct Case
  {
    bool isEasyEdit;
    bool isMove;
    Qt::KeyboardModifiers modifiers;
    bool isSelected;
    bool isMoved;
  };
  const Case cases[] = {
      {false, false, Qt::NoModifier, false, false},
      {false, false, Qt::ControlModifier, true, true},
      {true, false, Qt::NoModifier, true, false},
      {true, true, Qt::NoModifier, true, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(QString("easy %1 move %2 ctrl %3")
                     .arg(c.isEasyEdit)
                     .arg(c.isMove)
                     .arg(c.modifiers == Qt::ControlModifier)
                     .toStdString());
    setDataItemPrefs(c.isEasyEdit, c.isMove);
    scene->clearSelection(true);
    const QPoint before = bump->point(0);
    const int entries = steps();
    press(at, c.modifiers);
    drag(at, 20, 0);
    release(at + QPoint(20, 0), c.modifiers);
    EXPECT_EQ(c.isSelected, scene->selectedCount() == 1);
    EXPECT_EQ(c.isMoved, bump->point(0) != before);
    EXPECT_EQ(entries + (c.isMoved ? 1 : 0), steps());
    if (c.isMoved)
      stack->undo();
    flushEvents();
  }
}

TEST_F(FWEMapModesTest, DragsMoveTheSelectionByThePointersOffsetInOneStep)
{
  for (double zoom : {0.2, 5.0})
  {
    SCOPED_TRACE(zoom);
    look(1500, 1000, zoom);
    QList<QPoint> before;
    for (const char *tag : {"G1", "G2", "G3"})
      before << object(tag)->point(0);
    scene->selectOnly(item("G1"), true);
    scene->selectItem(item("G2"), true, nullptr, true);
    scene->selectItem(item("G3"), true, nullptr, true);
    const QPoint start = pixelOf("G2");
    const int entries = steps();

    // Under two pixels: nothing.
    press(start);
    moveTo(start + QPoint(1, 0));
    release(start + QPoint(1, 0));
    EXPECT_EQ(entries, steps());

    press(start);
    drag(start, 40, 25);
    release(start + QPoint(40, 25));
    EXPECT_EQ(entries + 1, steps());
    EXPECT_EQ(QStringLiteral("Move items"), stack->undoText());
    const QPointF offset = view->screenPointToMap(QPointF(start + QPoint(40, 25))) -
                           view->screenPointToMap(QPointF(start));
    for (int i = 0; i < 3; ++i)
    {
      const QPoint now = object(i == 0 ? "G1" : i == 1 ? "G2" : "G3")->point(0);
      EXPECT_NEAR(before[i].x() + offset.x(), now.x(), 1.0) << i;
      EXPECT_NEAR(before[i].y() + offset.y(), now.y(), 1.0) << i;
    }
    stack->undo();
    flushEvents();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(before[i], object(i == 0 ? "G1" : i == 1 ? "G2" : "G3")->point(0));
  }
}

TEST_F(FWEMapModesTest, CtrlMidDragEndsTheDragSoTheNextEditIsItsOwnStep)
{
  link.reset(new kxqtest::ToolkitLink({"update", "stop", "driveJoystick"}, 6));
  ASSERT_NE(nullptr, link->connect());
  modes->setRobotId(6);
  ASSERT_TRUE(modes->isEnabled(Modes::ROBOT_CONTROL_MODE));
  FWEMapViewModeFilter filter;
  look(1500, 1000, 0.2);
  // Two selected: no handles over the goal.
  scene->selectOnly(item("G1"), true);
  scene->selectItem(item("G2"), true, nullptr, true);
  const int entries = steps();
  const QPoint start = pixelOf("G1");
  press(start);
  drag(start, 20, 0);
  sendFilterKey(&filter, QEvent::KeyPress, Qt::Key_Control);
  ASSERT_TRUE(modes->isActive(Modes::ROBOT_CONTROL_MODE));
  EXPECT_EQ(entries + 1, steps()) << "the drag's step is closed";
  // The release goes to the driving handlers; the next edit stands alone.
  release(start + QPoint(20, 0), Qt::ControlModifier);
  sendFilterKey(&filter, QEvent::KeyRelease, Qt::Key_Control);
  stack->push(new FWECmdMapItemMove(scene, object("G3"), 10, 0));
  EXPECT_EQ(entries + 2, steps());
  stack->undo();
  stack->undo();
  flushEvents();
}

// ---------------------------------------------------------------- decorators

TEST_F(FWEMapModesTest, DecoratorsFollowTheSelection)
{
  QList<FWEMapCoordItemDecorator *> all = view->decorators();
  auto visible = [&]
  {
    QStringList shown;
    for (FWEMapCoordItemDecorator *d : all)
      if (d->isVisible())
        shown << d->metaObject()->className();
    return shown;
  };
  scene->selectOnly(item("L1"), true);
  EXPECT_EQ(QStringList({"FWEMapLineDecorator"}), visible());
  scene->selectItem(item("G1"), true, nullptr, true);
  EXPECT_TRUE(visible().isEmpty()) << "two selected";
  scene->selectOnly(item("A1"), true);
  EXPECT_EQ(QStringList({"FWEMapRectDecorator"}), visible());
  scene->selectOnly(item("D1"), true);
  EXPECT_EQ(QStringList({"FWEMapPoseDecorator"}), visible());
  sendKey(view, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(visible().isEmpty());

  // As the user sees it: a selected line shows its two end handles.
  look(1500, 500, 0.1);
  scene->selectOnly(item("L1"), true);
  flushEvents();
  const QImage shot = view->grab().toImage();
  shot.save(myDir.filePath(QStringLiteral("line_handles.png")));
  const QPoint end = pixel(500, 500);
  const QColor handle = shot.pixelColor(end + QPoint(3, 3));
  EXPECT_EQ(QColor(255, 0, 255), handle) << end.x() << "," << end.y();
}

namespace fwe_map_modes_test
{
/// A view at a fixed zoom, for drawing a decorator by hand.
class ZoomedView : public KxQMapViewWidget
{
public:
  explicit ZoomedView(double zoom) : KxQMapViewWidget(nullptr, nullptr, "zoomed"), myZoom(zoom) {}
  double zoom() override { return myZoom; }

private:
  double myZoom;
};
} // namespace fwe_map_modes_test

TEST(FWEMapCoordItemDecoratorTest, HandlesKeepFourPixelsAndFillOnlyWhenSmall)
{
  KxQMapItemUserPrefs prefs(QStringLiteral("resizer"), QColor(255, 0, 255), 200, false);
  std::unique_ptr<KxQLineData> line(new KxQLineData(QPoint(0, 0), QPoint(100000, 0)));
  line->setInitialized(true);
  KxQMapItemUserPrefs linePrefs(QString(), Qt::blue, 2, false);
  KxQMapLine lineItem(line.get(), &linePrefs, nullptr, 0);
  FWEMapLineDecorator decorator(nullptr, &prefs);
  decorator.setItem(&lineItem);
  ASSERT_EQ(QPoint(0, 0), decorator.handles().at(0));
  const QColor magenta(255, 0, 255);

  struct Case
  {
    double pixels;
    int minWidth;
    int maxWidth;
    bool isCentreFilled;
  };
  const Case cases[] = {
      {0.3, 0, 0, false}, {2, 4, 6, true}, {10, 10, 12, true}, {25, 25, 30, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.pixels);
    ZoomedView view(c.pixels / 200);
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.translate(40, 40);
      painter.scale(view.zoom(), view.zoom());
      decorator.draw(&view, KxQDoubleRect(), &painter, 2);
    }
    int left = 80;
    int right = -1;
    for (int x = 0; x < 80; ++x)
      if (image.pixelColor(x, 40) == magenta || image.pixelColor(x, 41) == magenta)
      {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    const int width = right < 0 ? 0 : right - left + 1;
    EXPECT_GE(width, c.minWidth);
    EXPECT_LE(width, c.maxWidth);
    if (c.pixels >= 10)
    {
      const QColor inside = image.pixelColor(40 + int(c.pixels / 4), 40 - int(c.pixels / 4));
      EXPECT_EQ(c.isCentreFilled, inside == magenta);
    }
  }
  decorator.setItem(nullptr);
}

// ---------------------------------------------------------------- updaters

TEST_F(FWEMapModesTest, HandleDragsAreOneUndoStepEach)
{
  const double zoom = 0.1;
  auto *rect = qobject_cast<KxQRectData *>(object("A1"));
  ASSERT_NE(nullptr, rect);
  const QPoint corner = rect->corner(2);

  FWEMapRectResizer resizer(scene);
  resizer.setItem(item("A1"));
  resizer.setCorner(2);
  // A press and release without a move leaves everything as it was.
  int entries = steps();
  resizer.beginUpdate(QPointF(corner), zoom);
  resizer.continueUpdate(QPointF(corner) + QPointF(5, 0), zoom);
  resizer.endUpdate();
  EXPECT_EQ(entries, steps());
  EXPECT_EQ(corner, rect->corner(2));

  resizer.beginUpdate(QPointF(corner), zoom);
  for (int i = 1; i <= 30; ++i)
    resizer.continueUpdate(QPointF(corner) + QPointF(10 * i, 5 * i), zoom);
  resizer.endUpdate();
  EXPECT_EQ(entries + 1, steps());
  EXPECT_EQ(corner + QPoint(300, 150), rect->corner(2));
  stack->undo();
  EXPECT_EQ(corner, rect->corner(2));

  // A drag whose end never came is closed by the next one's start.
  entries = steps();
  resizer.beginUpdate(QPointF(corner), zoom);
  resizer.continueUpdate(QPointF(corner) + QPointF(100, 0), zoom);
  resizer.beginUpdate(QPointF(corner), zoom);
  EXPECT_EQ(entries + 1, steps());
  resizer.endUpdate();
  stack->undo();

  // Rotating: nothing within 7 pixels of the centre, 45 degree steps while
  // snapping.
  FWEMapRectRotator rotator(scene);
  rotator.setItem(item("A1"));
  const double before = rect->rotation();
  entries = steps();
  rotator.beginUpdate(QPointF(3700, 2500), zoom);
  rotator.continueUpdate(QPointF(3550, 2540), zoom);
  rotator.endUpdate();
  EXPECT_EQ(entries, steps());
  EXPECT_EQ(before, rect->rotation());

  modes->setSnap(true);
  rotator.beginUpdate(QPointF(4000, 2500), zoom);
  for (const QPointF &to :
       {QPointF(4000, 2700), QPointF(3900, 2900), QPointF(3600, 3100), QPointF(3100, 2800)})
  {
    rotator.continueUpdate(to, zoom);
    const double angle = rect->rotation();
    EXPECT_NEAR(0, std::remainder(angle, 45.0), 1e-6) << angle;
  }
  rotator.endUpdate();
  modes->setSnap(false);
  EXPECT_EQ(entries + 1, steps());
  stack->undo();
  EXPECT_NEAR(before, rect->rotation(), 1e-9);
}

TEST_F(FWEMapModesTest, AnOptionalHeadingDraggedOntoItsPoseGoes)
{
  const double zoom = 0.1;
  auto *pose = qobject_cast<KxQPoseData *>(object("G1"));
  ASSERT_NE(nullptr, pose);
  pose->setHeadingMode(KxQPoseData::HEADING_OPTIONAL);
  pose->setHasHeading(true);
  pose->setHeading(0);
  ASSERT_TRUE(pose->hasHeading());
  const QPointF at(pose->x(), pose->y());

  FWEMapPoseResizer resizer(scene);
  resizer.setItem(item("G1"));
  const int entries = steps();
  resizer.beginUpdate(at + QPointF(200, 0), zoom);
  resizer.continueUpdate(at + QPointF(200, 200), zoom);
  EXPECT_NEAR(45, pose->heading(), 1e-6);
  resizer.continueUpdate(at + QPointF(30, 0), zoom);
  EXPECT_FALSE(pose->hasHeading());
  resizer.endUpdate();
  EXPECT_EQ(entries + 1, steps());
  stack->undo();
  EXPECT_TRUE(pose->hasHeading());
  EXPECT_NEAR(0, pose->heading(), 1e-6);
}

TEST_F(FWEMapModesTest, AddItemCursorsNeverLeaveTheCursorFolder)
{
  const QString oldIcons = KxQEnv::getIt()->iconPath();
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  ASSERT_TRUE(QDir(icons.path()).mkpath(QStringLiteral("cursors/insert_..")));
  QImage bits(32, 32, QImage::Format_Mono);
  bits.fill(0);
  for (const char *name :
       {"cursors/insert_item.bmp", "cursors/insert_item_mask.bmp", "cursors/insert_goal.bmp",
        "cursors/insert_goal_mask.bmp", "cursors/insert_../x.bmp", "cursors/insert_../x_mask.bmp"})
    ASSERT_TRUE(bits.save(icons.filePath(QString::fromLatin1(name)), "BMP")) << name;
  KxQEnv::getIt()->setIconPath(icons.path() + QLatin1Char('/'));

  struct Case
  {
    const char *type;
    QPoint hotSpot;
  };
  const Case cases[] = {{"Goal", QPoint(6, 6)},
                        {"../x", QPoint(6, 25)},
                        {"a/b", QPoint(6, 25)},
                        {"a\\b", QPoint(6, 25)},
                        {"NoPicture", QPoint(6, 25)}};
  for (const Case &c : cases)
  {
    QCursor *cursor = modes->addItemCursor(QString::fromLatin1(c.type));
    ASSERT_NE(nullptr, cursor) << c.type;
    EXPECT_EQ(c.hotSpot, cursor->hotSpot()) << c.type;
  }
  KxQEnv::getIt()->setIconPath(oldIcons);
}

TEST(FWEMapViewModeManagerCursorTest, CursorsAreTheirFilesReadOncePerProcessAndOnChange)
{
  const QString oldIcons = KxQEnv::getIt()->iconPath();
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  ASSERT_TRUE(QDir(icons.path()).mkpath(QStringLiteral("cursors")));
  const QString image = icons.filePath(QStringLiteral("cursors/c.bmp"));
  const QString mask = icons.filePath(QStringLiteral("cursors/c_mask.bmp"));
  auto writeFiles = [&](QRgb colour)
  {
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(colour);
    picture.setPixel(3, 5, qRgb(0, 0, 255));
    QImage bits(24, 24, QImage::Format_Mono);
    bits.fill(1);
    for (int i = 0; i < 24; ++i)
      bits.setPixel(i, i, 0);
    return picture.save(image, "BMP") && bits.save(mask, "BMP");
  };
  // The cursor a map window showed when it read the files itself.
  auto fromFiles = [&](int hotX, int hotY)
  {
    QPixmap pixmap(image);
    pixmap.setMask(QBitmap(mask));
    return QCursor(pixmap, hotX, hotY);
  };
  auto expectSame = [](const QCursor &expected, const QCursor *got, const char *what)
  {
    ASSERT_NE(nullptr, got) << what;
    EXPECT_EQ(expected.hotSpot(), got->hotSpot()) << what;
    EXPECT_EQ(expected.pixmap().toImage(), got->pixmap().toImage()) << what;
    EXPECT_EQ(expected.pixmap().mask().toImage(), got->pixmap().mask().toImage()) << what;
  };
  ASSERT_TRUE(writeFiles(qRgb(255, 0, 0)));
  KxQEnv::getIt()->setIconPath(icons.path() + QLatin1Char('/'));
  const QString fileName = QStringLiteral("c.bmp"), maskName = QStringLiteral("c_mask.bmp");

  std::unique_ptr<QCursor> first(Modes::loadCursor(fileName, maskName, 11, 21));
  std::unique_ptr<QCursor> second(Modes::loadCursor(fileName, maskName, 11, 21));
  expectSame(fromFiles(11, 21), first.get(), "first");
  expectSame(fromFiles(11, 21), second.get(), "second");
  EXPECT_EQ(first->pixmap().cacheKey(), second->pixmap().cacheKey());
  std::unique_ptr<QCursor> otherHotSpot(Modes::loadCursor(fileName, maskName, 5, 2));
  expectSame(fromFiles(5, 2), otherHotSpot.get(), "other hot spot");

  // New pictures under the same names are read again.
  ASSERT_TRUE(writeFiles(qRgb(0, 255, 0)));
  const QDateTime later = QDateTime::currentDateTime().addSecs(5);
  for (const QString &path : {image, mask})
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
  }
  std::unique_ptr<QCursor> changed(Modes::loadCursor(fileName, maskName, 11, 21));
  expectSame(fromFiles(11, 21), changed.get(), "changed");
  EXPECT_NE(first->pixmap().toImage(), changed->pixmap().toImage());

  EXPECT_EQ(nullptr, Modes::loadCursor(QStringLiteral("none.bmp"), maskName, 1, 1));
  KxQEnv::getIt()->setIconPath(oldIcons);
}
