// Clicks on the map that command a robot, checked by what the simulated
// robot receives: go to a point, localize, go to a goal (also within a
// route); picking a robot by its item; the map keys; the legend dialog
// following the activated map window.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapKeys.h"
#include "KxQMap/KxQMapLegendBox.h"
#include "KxQMap/KxQMapLegendDialog.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewMouseGoToGoalHandler.h"
#include "KxQMap/KxQMapViewMouseGoToHandler.h"
#include "KxQMap/KxQMapViewMouseLocalizeHandler.h"
#include "KxQMap/KxQMapViewMousePickRobotHandler.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"

#include "fwtesting/WireCodec.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fwtest::BodyWriter;
using fwtest::Bytes;
using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQRobotCommands Cmd;
typedef std::vector<std::pair<std::string, Bytes>> Requests;

namespace
{
/// A scene of map data holding the goal "G1" at (-500, -500), and an
/// offscreen view of it 200 x 200 pixels at 10 mm per pixel centred on
/// the origin.
struct GoalScene
{
  explicit GoalScene(const QString &mapId = QStringLiteral("goals.map"))
      : data(new KxQMapData(mapId, nullptr))
  {
    auto *goal = new KxQGoalData(0);
    goal->setTag(QStringLiteral("G1"));
    goal->setPoint(-500, -500);
    goal->setInitialized(true);
    data->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
    data->setInitialized(true);
    scene.reset(new KxQMap(data.get()));
    view.reset(new KxQMapViewWidget(scene.get(), nullptr, "robot map"));
    view->resize(200, 200);
    view->show();
    view->setZoomAndCenter(QPointF(0, 0), 0.1);
  }
  ~GoalScene()
  {
    view.reset();
    scene.reset();
    data.reset();
    flushEvents();
  }
  bool ready()
  {
    return waitFor([&] { return goalItem() != nullptr; });
  }
  KxQMapCoordItem *goalItem()
  {
    const QList<KxQMapCoordItem *> goals = scene->itemsOfType(QStringLiteral("Goal"));
    return goals.isEmpty() ? nullptr : goals.first();
  }
  QPoint goalPixel() { return view->mapPointToScreen(QPointF(-500, -500)).toPoint(); }

  std::unique_ptr<KxQMapData> data;
  std::unique_ptr<KxQMap> scene;
  std::unique_ptr<KxQMapViewWidget> view;
};

class RobotMapMouse : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("RobotMapMouse%1").arg(ourRun++)); }
  void TearDown() override
  {
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  /// A connected robot (id 1) that offers the motion commands.
  KxQRobotCommander *connectRobot()
  {
    link.reset(new kxqtest::ToolkitLink({"update", "stop", "gotoPose", "localizeToPose", "gotoGoal",
                                         "switchToRoute", "gotoRouteGoal"}));
    return link->connect() != nullptr ? link->toolkit->getRobotCommander() : nullptr;
  }
  /// The requests that reached the robot since the last call.
  Requests received()
  {
    Requests out;
    for (const fwtest::SimulatedRobot::Command &c : link->commandsUntilStop())
      out.emplace_back(c.name, c.body);
    return out;
  }

  std::unique_ptr<kxqtest::ToolkitLink> link;
  static int ourRun;
};

int RobotMapMouse::ourRun = 0;

Bytes ints(std::initializer_list<int32_t> values)
{
  BodyWriter writer;
  for (int32_t v : values)
    writer.i32(v);
  return writer.data();
}

Bytes text(const char *value)
{
  return BodyWriter().str(value).data();
}

void click(KxQMapViewWidget *view, const QPoint &press, const QPoint &release)
{
  emit view->mousePressed(press, 0, Qt::LeftButton);
  emit view->mouseMoved(release, 0, Qt::LeftButton);
  emit view->mouseReleased(release, 0, Qt::LeftButton);
}
} // namespace

TEST_F(RobotMapMouse, GoToSendsThePointAndTheDraggedHeading)
{
  ASSERT_NE(nullptr, connectRobot());
  GoalScene map;
  KxQMapViewMouseGoToHandler handler(1, map.view.get(), Qt::LeftButton, 0, false);
  handler.connectToView(map.view.get());
  ASSERT_NE(nullptr, handler.mark());
  QSignalSpy completed(&handler, SIGNAL(markCompleted(bool)));
  struct Row
  {
    const char *what;
    QPoint press;
    QPoint release;
    Bytes body;
  } rows[] = {
      {"click", {150, 100}, {150, 100}, ints({500, 0})},
      {"drag 50 px right", {100, 100}, {150, 100}, ints({0, 0, 0})},
      {"drag straight up", {100, 100}, {100, 50}, ints({0, 0, 90})},
      {"drag less than 3 px keeps no heading", {50, 100}, {52, 100}, ints({-500, 0})},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    click(map.view.get(), row.press, row.release);
    ASSERT_EQ(Requests({{"gotoPose", row.body}}), received());
    EXPECT_TRUE(completed.takeLast().at(0).toBool());
  }

  // The destination stays shown after its own command and goes with the
  // robot's next other command (received() ends with a stop).
  click(map.view.get(), QPoint(150, 100), QPoint(150, 100));
  flushEvents();
  EXPECT_TRUE(handler.mark()->isVisible());
  received();
  EXPECT_TRUE(waitFor([&] { return !handler.mark()->isVisible(); }));

  // Released outside the view: no command, the mark hidden.
  emit map.view->mousePressed(QPoint(100, 100), 0, Qt::LeftButton);
  emit map.view->mouseReleased(QPoint(300, 100), 0, Qt::LeftButton);
  EXPECT_FALSE(completed.takeLast().at(0).toBool());
  EXPECT_FALSE(handler.mark()->isVisible());
  EXPECT_EQ(Requests(), received());
}

TEST_F(RobotMapMouse, LocalizeAlwaysSendsAHeadingAndReportsNoDestination)
{
  ASSERT_NE(nullptr, connectRobot());
  GoalScene map;
  KxQMapViewMouseLocalizeHandler handler(1, map.view.get(), Qt::LeftButton, 0, false);
  handler.addAcceptedModifiers(Qt::ShiftModifier);
  handler.connectToView(map.view.get());
  QSignalSpy completed(&handler, SIGNAL(markCompleted(bool)));

  click(map.view.get(), QPoint(150, 100), QPoint(150, 100));
  EXPECT_EQ(Requests({{"localizeToPose", ints({500, 0, 0})}}), received());
  emit map.view->mousePressed(QPoint(100, 100), Qt::ShiftModifier, Qt::LeftButton);
  emit map.view->mouseReleased(QPoint(50, 100), Qt::ShiftModifier, Qt::LeftButton);
  EXPECT_EQ(Requests({{"localizeToPose", ints({0, 0, 180})}}), received());
  emit map.view->mousePressed(QPoint(100, 100), Qt::ControlModifier, Qt::LeftButton);
  emit map.view->mouseReleased(QPoint(100, 100), Qt::ControlModifier, Qt::LeftButton);
  EXPECT_EQ(Requests(), received());
  ASSERT_EQ(2, completed.count());
  EXPECT_FALSE(completed.at(0).at(0).toBool());
  EXPECT_FALSE(completed.at(1).at(0).toBool());

  // Detaching hides the mark.
  click(map.view.get(), QPoint(150, 100), QPoint(150, 100));
  EXPECT_TRUE(handler.mark()->isVisible());
  handler.disconnectFromView(map.view.get());
  EXPECT_FALSE(handler.mark()->isVisible());
}

TEST_F(RobotMapMouse, MarkFollowsTheViewToANewSceneAndGoesWithItsHandler)
{
  GoalScene map;
  auto handler =
      std::make_unique<KxQMapViewMouseGoToHandler>(0, map.view.get(), Qt::LeftButton, 0, false);
  handler->connectToView(map.view.get());
  KxQMapCoordItem *first = map.scene->findItemByTag("goToMark", QString(), 0, KxQ::NULL_LAYER_ID);
  ASSERT_NE(nullptr, first);
  EXPECT_FALSE(first->isVisible());

  KxQMap other;
  map.view->setMap(&other);
  KxQMapCoordItem *moved = other.findItemByTag("goToMark", QString(), 0, KxQ::NULL_LAYER_ID);
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(moved, handler->mark());
  EXPECT_EQ(nullptr, map.scene->findItemByTag("goToMark", QString(), 0, KxQ::NULL_LAYER_ID));

  // Without a commander nothing is sent and the mark is no destination.
  QSignalSpy completed(handler.get(), SIGNAL(markCompleted(bool)));
  click(map.view.get(), QPoint(150, 100), QPoint(150, 100));
  ASSERT_EQ(1, completed.count());
  EXPECT_FALSE(completed.at(0).at(0).toBool());

  // The mark is made of the handler's pose: it leaves with the handler.
  handler.reset();
  EXPECT_EQ(nullptr, other.findItemByTag("goToMark", QString(), 0, KxQ::NULL_LAYER_ID));
  map.view->setMap(map.scene.get());
  flushEvents();
}

TEST_F(RobotMapMouse, DoubleClickOnAGoalSendsTheRobotThere)
{
  KxQRobotCommander *commander = connectRobot();
  ASSERT_NE(nullptr, commander);
  GoalScene map;
  ASSERT_TRUE(map.ready());
  KxQMapCoordItem *goal = map.goalItem();
  KxQMapViewMouseGoToGoalHandler handler(1, map.view.get(), Qt::LeftButton, 0);
  handler.connectToView(map.view.get());
  const QPoint onGoal = map.goalPixel();
  const QPoint empty(180, 20);

  emit map.view->mouseMoved(onGoal, 0, 0);
  EXPECT_EQ(goal, map.view->focusItem());
  struct Row
  {
    const char *what;
    const char *route;
    bool isSelected;
    Requests sent;
  } rows[] = {
      {"no route", "", true, {{"gotoGoal", text("G1")}}},
      {"every route", "<All>", true, {{"gotoGoal", text("G1")}}},
      {"a route, goal selected",
       "R1",
       true,
       {{"switchToRoute", text("R1")}, {"gotoRouteGoal", text("G1")}}},
      {"a route, goal not selected", "R1", false, {{"gotoGoal", text("G1")}}},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    handler.handleFindRoute(row.route);
    if (row.isSelected)
      map.scene->selectOnly(goal, false);
    else
      map.scene->clearSelection(false);
    emit map.view->mouseDoubleClicked(onGoal, 0, Qt::LeftButton);
    EXPECT_EQ(row.sent, received());
  }
  // Another button or modifier sends nothing.
  emit map.view->mouseDoubleClicked(onGoal, Qt::ShiftModifier, Qt::LeftButton);
  emit map.view->mouseDoubleClicked(onGoal, 0, Qt::RightButton);
  EXPECT_EQ(Requests(), received());

  // Off the goal: the focus goes, a double-click clears the selection.
  emit map.view->mouseMoved(empty, 0, 0);
  EXPECT_EQ(nullptr, map.view->focusItem());
  map.scene->selectOnly(goal, false);
  emit map.view->mouseDoubleClicked(empty, 0, Qt::LeftButton);
  EXPECT_FALSE(goal->isSelected());
  EXPECT_EQ(Requests(), received());

  // A disabled command: no focus, nothing sent.
  commander->postCommandEnabledChanged(Cmd::GO_TO_GOAL, false);
  ASSERT_TRUE(waitFor([&] { return !handler.isEnabled(); }));
  emit map.view->mouseMoved(onGoal, 0, 0);
  EXPECT_EQ(nullptr, map.view->focusItem());
  emit map.view->mouseDoubleClicked(onGoal, 0, Qt::LeftButton);
  EXPECT_EQ(Requests(), received());
}

// ---------------------------------------------------------------- picking

namespace
{
/// A robot item (robot 1, "Alpha") at the origin of a goal scene.
struct RobotScene : GoalScene
{
  RobotScene() : robotData(1, nullptr), prefs(QString(), Qt::red, Qt::black, 500, false)
  {
    robotData.setType(QStringLiteral("robotData"));
    robotData.setPhysicalInfo("sim", "", 600, 450, 450, false);
    robotData.setPose(0, 0, 0);
    robotData.setInitialized(true);
    robot = new KxQMapRobot(&robotData, &prefs, nullptr, 50);
    scene->addItem(robot, 50);
    robot->setVisible(true);
    robot->setVisibleInView(view.get(), true);
  }
  ~RobotScene()
  {
    scene->takeItem(robot);
    delete robot;
  }
  KxQRobotData robotData;
  KxQMapItemUserPrefs prefs;
  KxQMapRobot *robot = nullptr;
};
} // namespace

TEST_F(RobotMapMouse, PickHandlerChoosesTheRobotUnderTheMouse)
{
  KxQRobotToolkit::setIt(new kxqtest::FakeToolkit(1, "Alpha"));
  RobotScene map;
  ASSERT_TRUE(map.ready());
  const QPoint onRobot(100, 100);
  const QPoint empty(180, 20);
  const QString alpha = KxQEnv::getIt()->robotDisplayName(1);
  ASSERT_FALSE(alpha.isEmpty());
  enum Action
  {
    PRESS,
    DOUBLE_CLICK
  };
  struct Row
  {
    const char *what;
    bool isDoubleClickOnly;
    Action action;
    int button;
    QPoint at;
    bool isPicked;
  } rows[] = {
      {"left press", false, PRESS, Qt::LeftButton, onRobot, true},
      {"left double-click", false, DOUBLE_CLICK, Qt::LeftButton, onRobot, true},
      {"left press, double-click only", true, PRESS, Qt::LeftButton, onRobot, false},
      {"left double-click, double-click only", true, DOUBLE_CLICK, Qt::LeftButton, onRobot, true},
      {"right press", false, PRESS, Qt::RightButton, onRobot, false},
      {"right double-click", false, DOUBLE_CLICK, Qt::RightButton, onRobot, false},
      {"left press on empty map", false, PRESS, Qt::LeftButton, empty, false},
      {"left press on a goal", false, PRESS, Qt::LeftButton, map.goalPixel(), false},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.what);
    KxQMapViewMousePickRobotHandler handler(map.view.get(), row.isDoubleClickOnly);
    handler.connectToView(map.view.get());
    QSignalSpy changed(&handler, SIGNAL(selectedRobotChanged(QString)));
    if (row.action == PRESS)
      emit map.view->mousePressed(row.at, 0, row.button);
    else
      emit map.view->mouseDoubleClicked(row.at, 0, row.button);
    ASSERT_EQ(row.isPicked ? 1 : 0, changed.count());
    EXPECT_EQ(row.isPicked ? alpha : QString(), handler.selectedRobot());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
  }

  KxQMapViewMousePickRobotHandler handler(map.view.get(), false);
  handler.setSelectedRobot(alpha);
  // Attaching keeps a selection made elsewhere; picking it again says
  // nothing.
  handler.connectToView(map.view.get());
  QSignalSpy changed(&handler, SIGNAL(selectedRobotChanged(QString)));
  emit map.view->mousePressed(onRobot, 0, Qt::LeftButton);
  EXPECT_EQ(0, changed.count());

  // Hovering highlights robots only.
  emit map.view->mouseMoved(onRobot, 0, 0);
  EXPECT_EQ(map.robot, map.view->focusItem());
  emit map.view->mouseMoved(empty, 0, 0);
  EXPECT_EQ(nullptr, map.view->focusItem());
  emit map.view->mouseMoved(onRobot, 0, 0);
  emit map.view->mouseMoved(map.goalPixel(), 0, 0);
  EXPECT_EQ(nullptr, map.view->focusItem());

  // Detaching clears the highlight and the selection.
  emit map.view->mouseMoved(onRobot, 0, 0);
  handler.disconnectFromView(map.view.get());
  EXPECT_EQ(nullptr, map.view->focusItem());
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(QString(), changed.at(0).at(0).toString());
}

TEST(KxQMapKeys, NamesAndKeysRoundTrip)
{
  KxQMapKeys *keys = KxQMapKeys::getIt();
  const struct
  {
    const char *name;
    const char *key;
  } rows[] = {{"", "/__default__"}, {"Goal", "/Goal"}, {"robot path", "/robot path"}};
  for (const auto &row : rows)
  {
    EXPECT_EQ(QString(row.key), keys->toKey(row.name));
    EXPECT_EQ(QString(row.name), keys->fromKey(row.key));
  }
  EXPECT_EQ(QString(), keys->fromKey("/"));
  EXPECT_EQ(QString(), keys->fromKey(""));
  EXPECT_EQ(keys, KxQMapKeys::getIt());
}

// ---------------------------------------------------------------- legend

TEST_F(RobotMapMouse, LegendDialogFollowsTheActivatedMapWindow)
{
  GoalScene first(QStringLiteral("/maps/first.map"));
  GoalScene second(QStringLiteral("/maps/second.map"));
  KxQMapLegendDialog dialog("Legend", first.view.get());
  QTreeWidget *tree = dialog.legendBox()->treeView();
  auto sections = [&]
  {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      out << tree->topLevelItem(i)->text(0);
    return out;
  };
  EXPECT_EQ(QStringList({"Map first.map"}), sections());
  dialog.handleWindowActivated(second.view.get());
  EXPECT_EQ(second.view.get(), dialog.mapView());
  EXPECT_EQ(QStringList({"Map second.map"}), sections());
  kxqtest::MessageCapture messages;
  QWidget other;
  dialog.handleWindowActivated(&other);
  EXPECT_EQ(nullptr, dialog.mapView());
  EXPECT_EQ(QStringList(), sections());
}
