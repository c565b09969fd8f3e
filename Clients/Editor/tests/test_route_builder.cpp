// The Route Builder of a map window on a real map: its tabs and model
// chains, where added tasks land, refusals and loops, drag and drop, the
// task tree's menu, the task actions, the robot actions against the robot
// fixture, and the task edit and execute template dialogs.
#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWEActionsRobotTasks.h"
#include "FWETasks/FWEActionsTasks.h"
#include "FWEWidgets/FWEGui.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWEWidgets/FWETabWidget.h"
#include "FWETasks/FWETaskParamsEditBox.h"
#include "FWETasks/FWETaskParamsEditDialog.h"
#include "FWETasks/FWETaskParamsExecuteTemplateDialog.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "FWEMap/FWEMapViewMouseGoalDragHandler.h"
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWECore/FWEWindowKinds.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQTaskDraggable.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "config/KxConfigArg.h"

#include "fwtesting/WireCodec.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQModalAnswerer.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace fwe_route_builder_test
{
typedef KxQTaskModelInterface Roles;

const char *const ROUTE_MAP =
    "2D-Map-Ex4\n"
    "MinPos: 0 0\n"
    "MaxPos: 20000 20000\n"
    "NumPoints: 2\n"
    "PointsAreSorted: false\n"
    "Resolution: 100\n"
    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
    "Cairn: Goal 3000 1000 0.000000 \"\" ICON \"G2\"\n"
    "Cairn: Goal 5000 1000 0.000000 \"\" ICON \"G3\"\n"
    "Cairn: Goal 7000 1000 0.000000 \"\" ICON \"G4\"\n"
    "Cairn: Hidden 9000 1000 0.000000 \"\" ICON \"H1\"\n"
    "Cairn: Fence 0 0 0.000000 \"\" ICON \"F1\" 0 8000 1000 8000\n"
    "MacroInfo: MacroDesc \"Name=M1\" \"Desc=Visits G1\" \"Class=Movement\"\n"
    "MacroInfo: MacroDesc \"Name=M2\" \"Desc=Visits G2\" \"Class=Movement\"\n"
    "MacroInfo: MacroDesc \"Name=Macro1\" \"Desc=One\" \"Class=Audio\"\n"
    "MacroInfo: MacroDesc \"Name=Macro3\" \"Desc=Three\" \"Class=Audio\"\n"
    "MacroInfo: MacroTemplateDesc \"Name=Shout\" \"Desc=Says loudly\" \"Class=Audio\"\n"
    "MacroInfo: ArgDesc \"Name={PARAMS}\" \"Parent=Shout\" \"Type=list\" "
    "\"Priority=Normal\" \"Desc=Parameters for the macro template\" \"Label={PARAMS}\"\n"
    "MacroInfo: ArgDesc \"Name=ParameterCount\" \"Parent=Shout\" \"Type=int\" "
    "\"Priority=Important\" \"Desc=Number of parameters required for the macro template.\" "
    "\"ParentParam={PARAMS}\" \"Value=1\" \"Min=1\" \"Max=9\" "
    "\"Display=SpinBox\" \"Label=ParameterCount\"\n"
    "MacroInfo: ArgDesc \"Name=Parameter $1\" \"Parent=Shout\" \"Type=list\" "
    "\"Priority=Normal\" \"Desc=Information regarding parameter $1\" \"ParentParam={PARAMS}\" "
    "\"Label=Parameter $1\"\n"
    "MacroInfo: ArgDesc \"Name=Type\" \"Parent=Shout\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Type of data to be substituted for $1\" \"ParentParam={PARAMS}|Parameter $1\" "
    "\"Value=Text\" \"Display=Choices:Text;;Integer;;Double;;Boolean\" \"Label=Type\"\n"
    "MacroInfo: ArgDesc \"Name=Description\" \"Parent=Shout\" \"Type=string\" "
    "\"Priority=Important\" \"Desc=Description of the data at $1\" "
    "\"ParentParam={PARAMS}|Parameter $1\" \"Value=\" \"Label=Description\"\n"
    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
    "MapInfo: GoalType \"Name=Hidden\" \"Label=Hidden\" \"NameRequired=1\" \"Vis=AlwaysOff\"\n"
    "MapInfo: BoundaryType \"Name=Fence\" \"Label=Fence\" \"NameRequired=0\" "
    "\"TaskListCount=1\" \"TaskListIds=OnCross\" \"TaskListLabels=On Cross\" "
    "\"TaskClasses=Audio\"\n"
    "MetaInfo: Feature \"Name=templates\"\n"
    "RouteInfo: Macro \"M1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: Macro \"M2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: MacroTask \"M1\"\n"
    "RouteInfo: Macro \"Macro1\"\n"
    "RouteInfo: Task \"say\" \"one\"\n"
    "RouteInfo: Macro \"Macro3\"\n"
    "RouteInfo: Task \"say\" \"three\"\n"
    "RouteInfo: MacroTemplate \"Shout\"\n"
    "RouteInfo: Task \"say\" \"$1\"\n"
    "RouteInfo: Route \"R1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: MacroTask \"M1\"\n"
    "RouteInfo: Route \"R2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G3\"\n"
    "RouteInfo: GoalTask \"goto\" \"G4\"\n"
    "RouteInfo: Route \"Copy of R2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
    "TaskInfo: TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio\"\n"
    "TaskInfo: ArgDesc \"Name=text\" \"Parent=say\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=What\" \"Value=\" \"Label=text\"\n"
    "DATA\n"
    "0 0\n"
    "20000 20000\n";

using Answerer = kxqtest::ModalAnswerer;

/// The display texts of a row's children.
QStringList childTexts(QAbstractItemView *view, const QModelIndex &parent)
{
  QStringList texts;
  for (int r = 0; r < view->model()->rowCount(parent); ++r)
    texts.append(view->model()->index(r, 0, parent).data().toString());
  return texts;
}

/// A row under a parent by its display text.
QModelIndex childRow(QAbstractItemView *view, const QModelIndex &parent, const QString &text)
{
  for (int r = 0; r < view->model()->rowCount(parent); ++r)
  {
    const QModelIndex child = view->model()->index(r, 0, parent);
    if (child.data().toString() == text)
      return child;
  }
  return QModelIndex();
}

/// A row by the display texts on the way down from the view's root.
QModelIndex rowAt(FWETaskTreeView *view, const QStringList &path)
{
  QModelIndex row = view->rootIndex();
  for (const QString &text : path)
  {
    row = childRow(view, row, text);
    if (!row.isValid())
      return row;
  }
  return row;
}

KxQTaskData *taskAt(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(Roles::TASK_POINTER_ROLE).value<void *>());
}

void select(FWETaskTreeView *view, const QModelIndex &row)
{
  view->setFocus();
  view->selectionModel()->select(row,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

/// The MIME data a drag of these tasks carries.
QMimeData *payloadOf(int kind, const QList<KxQTaskData *> &tasks, QObject *source)
{
  KxQTaskDraggable drag(kind, tasks, source);
  return drag.createMimeData();
}

/// Drops MIME data on a view's row as the platform delivers a drop.
void dropOn(FWETaskTreeView *view, const QPoint &pos, QMimeData *mime)
{
  QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &enter);
  QDragMoveEvent move(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  QDropEvent drop(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drop);
  flushEvents();
}

QPoint centerOf(FWETaskTreeView *view, const QModelIndex &row)
{
  view->scrollTo(row);
  return view->visualRect(row).center();
}

} // namespace fwe_route_builder_test

using namespace fwe_route_builder_test;

class FWERouteBuilderTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override { openMap(ROUTE_MAP); }

  void openMap(const char *text)
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    const QString file = myDir.filePath(QStringLiteral("routes%1.map").arg(++myMapCount));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The template's parameter list goes by the name the library gives it.
    out.write(
        QByteArray(text).replace("{PARAMS}", KxQMacroTemplateTaskData::paramListName().toUtf8()));
    out.close();
    window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_NE(nullptr, window.data());
    ASSERT_TRUE(waitFor(
        [this]
        {
          return window->mapData() != nullptr &&
                 window->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
                 window->mapViewWidget() != nullptr &&
                 window->mapViewWidget()->map()->areMapItemsCreated();
        }));
    flushEvents();
    window->setPaneVisible(FWEEditMapWindow::ROUTE_PANE, true);
    pane = qobject_cast<FWEPaneTasks *>(window->pane(FWEEditMapWindow::ROUTE_PANE));
    ASSERT_NE(nullptr, pane.data());
    window->resize(1200, 800);
    window->tabBox()->setCurrentIndex(window->tabBox()->indexOf(pane));
    flushEvents();
    data = window->mapData();
    stack = window->undoStack();
    stack->clear();
    stack->setClean();
  }

  void TearDown() override
  {
    Answerer answer({QStringLiteral("OK"), QStringLiteral("No")},
                    [](QDialog *dialog) { dialog->reject(); });
    if (!window.isNull())
    {
      window->undoStack()->clear();
      window->undoStack()->setClean();
      window->close();
      EXPECT_TRUE(waitFor([this] { return window.isNull(); }));
    }
    flushEvents();
  }

  FWETaskTreeView *source(int type) { return pane->findView(true, type); }
  FWETaskTreeView *editable(int type)
  {
    FWETaskTreeView *view = pane->findView(false, type);
    if (view != nullptr)
      pane->targetTab()->setCurrentWidget(view);
    return view;
  }
  FWETaskTreeView *routes() { return editable(KxQMapData::ROUTE_LIST); }
  FWETaskTreeView *macros() { return editable(KxQMapData::MACRO_TASK_LIST); }
  FWETaskTreeView *goals() { return editable(KxQMapData::GOAL_LIST); }

  /// A task of the map's lists by name.
  KxQTaskData *mapTask(int list, const QString &name)
  {
    KxQTaskListData *tasks = data->taskList(list);
    // Goal tasks are named by their goals, as their class.
    return tasks != nullptr ? tasks->findTask(name, list == KxQMapData::GOAL_LIST) : nullptr;
  }

  QStringList stepsOf(FWETaskTreeView *view, const QString &name)
  {
    return childTexts(view, rowAt(view, {name}));
  }

  QTemporaryDir myDir;
  int myMapCount = 0;
  QPointer<FWEEditMapWindow> window;
  QPointer<FWEPaneTasks> pane;
  QPointer<KxQMapData> data;
  FWEUndoStack *stack = nullptr;
};

// --- the pane -----------------------------------------------------------------

TEST_F(FWERouteBuilderTest, OpensWithTheMapsListsAndKeepsEveryModelChainSound)
{
  ASSERT_EQ(3, pane->sourceTab()->count());
  ASSERT_EQ(4, pane->targetTab()->count());
  const QList<int> sourceTypes = {KxQMapData::ROBOT_TASK_LIST, KxQMapData::GOAL_LIST,
                                  KxQMapData::MACRO_TASK_LIST};
  const QList<int> targetTypes = {KxQMapData::ROUTE_LIST, KxQMapData::GOAL_LIST,
                                  KxQMapData::MACRO_TASK_LIST, KxQMapData::SPECIAL_TASK_LIST};
  for (int i = 0; i < 3; ++i)
  {
    auto *view = qobject_cast<FWETaskTreeView *>(pane->sourceTab()->widget(i));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(sourceTypes.at(i), view->listType());
    EXPECT_TRUE(view->isSourceTree());
    EXPECT_FALSE(view->acceptDrops());
  }
  for (int i = 0; i < 4; ++i)
  {
    auto *view = qobject_cast<FWETaskTreeView *>(pane->targetTab()->widget(i));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(targetTypes.at(i), view->listType());
    EXPECT_TRUE(view->isListEditable());
    EXPECT_TRUE(view->acceptDrops());
  }
  // The goals are the current source; the lists show what the map holds.
  EXPECT_EQ(1, pane->sourceTab()->currentIndex());
  EXPECT_EQ((QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("Copy of R2")})
                .size(),
            childTexts(routes(), routes()->rootIndex()).size());
  EXPECT_EQ((QStringList{"G1", "G2", "M1"}), stepsOf(routes(), QStringLiteral("R1")));
  EXPECT_TRUE(childTexts(source(KxQMapData::GOAL_LIST), source(KxQMapData::GOAL_LIST)->rootIndex())
                  .contains(QStringLiteral("G3")));
  EXPECT_TRUE(childTexts(source(KxQMapData::MACRO_TASK_LIST),
                         source(KxQMapData::MACRO_TASK_LIST)->rootIndex())
                  .contains(QStringLiteral("Shout")));
  // Every tab's chain stays sound while lists change and change back.
  MessageCapture capture(true);
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  for (FWETabWidget *tabs : {pane->sourceTab(), pane->targetTab()})
    for (int i = 0; i < tabs->count(); ++i)
      testers.emplace_back(
          new QAbstractItemModelTester(qobject_cast<QAbstractItemView *>(tabs->widget(i))->model(),
                                       QAbstractItemModelTester::FailureReportingMode::Warning));
  FWETaskTreeView *goalSource = source(KxQMapData::GOAL_LIST);
  pane->sourceTab()->setCurrentWidget(goalSource);
  select(goalSource, rowAt(goalSource, {QStringLiteral("G4")}));
  FWETaskTreeView *target = routes();
  select(target, rowAt(target, {QStringLiteral("R1")}));
  flushEvents();
  ASSERT_TRUE(pane->arrowButton()->isEnabled());
  QTest::mouseClick(pane->arrowButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ((QStringList{"G1", "G2", "M1", "G4"}), stepsOf(target, QStringLiteral("R1")));
  EXPECT_EQ(QStringLiteral("Add G4"), stack->undoText());
  pane->handleNewClicked(false);
  flushEvents();
  stack->undo();
  stack->undo();
  flushEvents();
  EXPECT_EQ((QStringList{"G1", "G2", "M1"}), stepsOf(target, QStringLiteral("R1")));
  EXPECT_EQ(3, childTexts(target, target->rootIndex()).size());
  stack->redo();
  flushEvents();
  EXPECT_EQ(0, capture.count(QStringLiteral("FAIL!")))
      << capture.messages.filter(QStringLiteral("FAIL!")).join('\n').toStdString();
  kxqtest::saveShot(window, QStringLiteral("route_builder"));
}

TEST_F(FWERouteBuilderTest, ButtonsFollowTheEditableTab)
{
  routes();
  flushEvents();
  EXPECT_TRUE(pane->newButton()->isEnabled());
  EXPECT_EQ(QStringLiteral("Create a new route"), pane->newButton()->toolTip());
  EXPECT_EQ(nullptr, pane->newButton()->menu());
  EXPECT_TRUE(pane->quickPickButton()->isEnabled());
  macros();
  flushEvents();
  EXPECT_EQ(QStringLiteral("Create a new macro"), pane->newButton()->toolTip());
  // The map supports templates: New offers both kinds.
  ASSERT_NE(nullptr, pane->newButton()->menu());
  EXPECT_EQ(2, pane->newButton()->menu()->actions().size());
  pane->quickPickButton()->setChecked(true);
  goals();
  flushEvents();
  EXPECT_FALSE(pane->newButton()->isEnabled());
  EXPECT_FALSE(pane->quickPickButton()->isEnabled());
  EXPECT_FALSE(pane->quickPickButton()->isChecked());
  // The special lists take no goals from the source.
  editable(KxQMapData::SPECIAL_TASK_LIST);
  flushEvents();
  const int goalsTab = pane->sourceTab()->indexOf(source(KxQMapData::GOAL_LIST));
  EXPECT_FALSE(pane->sourceTab()->isTabEnabled(goalsTab));
  EXPECT_NE(goalsTab, pane->sourceTab()->currentIndex());
  routes();
  flushEvents();
  EXPECT_TRUE(pane->sourceTab()->isTabEnabled(goalsTab));
  // With nothing selected in the editable list the arrow stays off.
  FWETaskTreeView *goalSource = source(KxQMapData::GOAL_LIST);
  pane->sourceTab()->setCurrentWidget(goalSource);
  select(goalSource, rowAt(goalSource, {QStringLiteral("G2")}));
  routes()->selectionModel()->clearSelection();
  flushEvents();
  EXPECT_FALSE(pane->arrowButton()->isEnabled());
}

// --- where tasks land -------------------------------------------------------

TEST_F(FWERouteBuilderTest, TasksLandWhereTheTargetPutsThem)
{
  FWETaskTreeView *view = routes();
  KxQTaskData *g3 = mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G3"));
  KxQTaskData *m1 = mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1"));
  ASSERT_NE(nullptr, g3);
  ASSERT_NE(nullptr, m1);
  struct Case
  {
    const char *what;
    QStringList target;
    bool isExpanded;
    KxQTaskData *task;
    QString route;
    QStringList after;
    QString undoText;
  };
  const QList<Case> cases = {
      {"collapsed route appends", {"R1"}, false, g3, "R1", {"G1", "G2", "M1", "G3"}, "Add G3"},
      {"expanded route inserts at the top",
       {"R1"},
       true,
       g3,
       "R1",
       {"G3", "G1", "G2", "M1"},
       "Add G3"},
      {"onto a task inserts after it",
       {"R2", "G1"},
       false,
       g3,
       "R2",
       {"G1", "G3", "G3", "G4"},
       "Add G3"},
      {"a macro adds a reference", {"R2"}, false, m1, "R2", {"G1", "G3", "G4", "M1"}, "Add M1"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QModelIndex target = rowAt(view, c.target);
    ASSERT_TRUE(target.isValid());
    view->setExpanded(target, c.isExpanded);
    const int before = stack->qUndoStack()->index();
    EXPECT_TRUE(view->addTasksToTarget({c.task}, target, QStringLiteral("Copy tasks"), false));
    flushEvents();
    EXPECT_EQ(c.after, stepsOf(view, c.route));
    EXPECT_EQ(before + 1, stack->qUndoStack()->index());
    EXPECT_EQ(c.undoText, stack->undoText());
    stack->undo();
    flushEvents();
  }
  // The macro went in as a reference to M1, not as a copy of it.
  view->addTasksToTarget({m1}, rowAt(view, {QStringLiteral("R2")}), QString(), false);
  flushEvents();
  auto *reference = qobject_cast<KxQMacroRefTaskData *>(
      taskAt(rowAt(view, {QStringLiteral("R2"), QStringLiteral("M1")})));
  ASSERT_NE(nullptr, reference);
  EXPECT_EQ(static_cast<void *>(m1), static_cast<void *>(reference->macroTask()));
}

TEST_F(FWERouteBuilderTest, AGoalTakesTasksAfterItWhenClosedAndBeforeItWhenOpen)
{
  FWETaskTreeView *view = goals();
  const QString before = KxQGoalData::taskListDisplayName(0);
  const QString after = KxQGoalData::taskListDisplayName(1);
  // Closed: after the goal (its lists show from then on).
  const QModelIndex goal = rowAt(view, {QStringLiteral("G2")});
  ASSERT_TRUE(goal.isValid());
  view->setExpanded(goal, false);
  ASSERT_TRUE(view->addTasksToTarget({mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1"))},
                                     goal, QString(), false));
  flushEvents();
  EXPECT_EQ(QStringList{QStringLiteral("M1")},
            childTexts(view, rowAt(view, QStringList{QStringLiteral("G2"), after})));
  EXPECT_EQ(QStringLiteral("Add M1"), stack->undoText());
  // Open: before it.
  view->setExpanded(rowAt(view, {QStringLiteral("G2")}), true);
  ASSERT_TRUE(
      view->addTasksToTarget({mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("Macro1"))},
                             rowAt(view, {QStringLiteral("G2")}), QString(), false));
  flushEvents();
  EXPECT_EQ(QStringList{QStringLiteral("Macro1")},
            childTexts(view, rowAt(view, QStringList{QStringLiteral("G2"), before})));
  EXPECT_EQ(QStringList{QStringLiteral("M1")},
            childTexts(view, rowAt(view, QStringList{QStringLiteral("G2"), after})));
}

TEST_F(FWERouteBuilderTest, MovingATaskOntoItselfOrTheOneBeforeChangesNothing)
{
  FWETaskTreeView *view = routes();
  const QModelIndex r2 = rowAt(view, {QStringLiteral("R2")});
  view->expand(r2);
  flushEvents();
  for (const char *target : {"G3", "G1"})
  {
    SCOPED_TRACE(target);
    const QModelIndex g3 = rowAt(view, {QStringLiteral("R2"), QStringLiteral("G3")});
    select(view, g3);
    // The press records the rows a drag would carry.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centerOf(view, g3));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centerOf(view, g3));
    const int before = stack->count();
    view->addTasksToTarget({taskAt(g3)},
                           rowAt(view, {QStringLiteral("R2"), QString::fromLatin1(target)}),
                           QString(), true);
    flushEvents();
    EXPECT_EQ((QStringList{"G1", "G3", "G4"}), stepsOf(view, QStringLiteral("R2")));
    EXPECT_EQ(before, stack->count());
  }
}

// --- refusals -------------------------------------------------------------------

TEST(FWETaskTreeViewText, NamesClassesAsASentence)
{
  struct Case
  {
    QStringList classes;
    QString text;
  };
  const QList<Case> cases = {
      {{}, QString()},
      {{"A"}, "class A"},
      {{"A", "B"}, "classes A and B"},
      {{"A", "B", "C"}, "classes A, B and C"},
      {{"A", "B", "C", "D"}, "classes A, B, C and D"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.text, FWETaskTreeView::classListText(c.classes));
}

TEST_F(FWERouteBuilderTest, ATaskWithTemplatePlaceholdersGoesOnlyIntoTemplates)
{
  FWETaskTreeView *view = macros();
  // The step of the template that says "$1".
  KxQTaskData *shout = mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("Shout"));
  ASSERT_NE(nullptr, shout);
  KxQTaskData *placeholderStep = shout->taskList(0)->taskAt(0);
  ASSERT_NE(nullptr, placeholderStep);

  const QStringList before = stepsOf(view, QStringLiteral("Macro1"));
  Answerer answer({QStringLiteral("OK")});
  EXPECT_FALSE(view->addTasksToTarget({placeholderStep}, rowAt(view, {QStringLiteral("Macro1")}),
                                      QString(), false));
  flushEvents();
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_EQ(QStringLiteral("<p>say cannot be added to Macro1.</p><p>say contains special macro "
                           "template parameters, but Macro1 is not a template.</p>"),
            answer.texts.first());
  EXPECT_EQ(before, stepsOf(view, QStringLiteral("Macro1")));
  EXPECT_EQ(0, stack->count());
  // A template takes it.
  EXPECT_TRUE(view->isTaskAddable(rowAt(view, {QStringLiteral("Shout")}), placeholderStep, false));
}

TEST_F(FWERouteBuilderTest, ACopyThatClosesALoopTakesTheWholeAddBack)
{
  FWETaskTreeView *view = macros();
  const QStringList m2Before = stepsOf(view, QStringLiteral("M2"));
  const QModelIndex m2 = rowAt(view, {QStringLiteral("M2")});
  const int beeps = FWEGui::beepCount();
  Answerer answer({QStringLiteral("OK")});
  const int before = stack->count();
  EXPECT_FALSE(view->addTasksToTarget({mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G3")),
                                       mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G4")),
                                       mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M2"))},
                                      m2, QString(), false));
  flushEvents();
  EXPECT_EQ(m2Before, stepsOf(view, QStringLiteral("M2")));
  EXPECT_EQ(before, stack->count());
  EXPECT_EQ(beeps + 1, FWEGui::beepCount());
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_EQ(QStringLiteral("M2 cannot be added to M2 because it would create a loop in the "
                           "robot's execution."),
            answer.texts.first());
}

TEST_F(FWERouteBuilderTest, CancellingTheParametersOfTheSecondOfThreeAddsNothing)
{
  FWETaskTreeView *view = routes();
  KxQTaskData *say = mapTask(KxQMapData::ROBOT_TASK_LIST, QStringLiteral("say"));
  ASSERT_NE(nullptr, say);
  const QStringList r1 = stepsOf(view, QStringLiteral("R1"));
  Answerer answer({QStringLiteral("OK")}, [](QDialog *dialog) { dialog->reject(); });
  EXPECT_FALSE(view->addTasksToTarget({mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G3")), say,
                                       mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G4"))},
                                      rowAt(view, {QStringLiteral("R1")}), QString(), false));
  flushEvents();
  EXPECT_EQ(1, answer.dialogs);
  EXPECT_EQ(r1, stepsOf(view, QStringLiteral("R1")));
  EXPECT_EQ(0, stack->count());
}

// --- drag and drop ----------------------------------------------------------

TEST_F(FWERouteBuilderTest, DropsCopyFromSourcesAndBetweenListsAndRefuseGarbage)
{
  FWETaskTreeView *view = routes();
  view->resize(400, 600);
  FWETaskTreeView *goalSource = source(KxQMapData::GOAL_LIST);
  const QModelIndex r1 = rowAt(view, {QStringLiteral("R1")});

  // From a source list: a copy.
  QScopedPointer<QMimeData> fromSource(
      payloadOf(FWETaskTreeView::SOURCE_DRAG_KIND,
                {mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G4"))}, goalSource));
  dropOn(view, centerOf(view, r1), fromSource.data());
  EXPECT_EQ((QStringList{"G1", "G2", "M1", "G4"}), stepsOf(view, QStringLiteral("R1")));
  EXPECT_EQ(QStringLiteral("Add G4"), stack->undoText());

  // From another editable list (the macros): a copy, the macro stays.
  FWETaskTreeView *macroView = pane->findView(false, KxQMapData::MACRO_TASK_LIST);
  QScopedPointer<QMimeData> fromMacros(
      payloadOf(FWETaskTreeView::EDITABLE_DRAG_KIND,
                {mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("Macro1"))}, macroView));
  dropOn(view, centerOf(view, rowAt(view, {QStringLiteral("R2")})), fromMacros.data());
  EXPECT_EQ((QStringList{"G1", "G3", "G4", "Macro1"}), stepsOf(view, QStringLiteral("R2")));
  EXPECT_NE(nullptr, mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("Macro1")));

  // A goal dragged from the map, as the map's goal drag sends it.
  QScopedPointer<QMimeData> fromMap(
      payloadOf(KxQTaskDraggable::GOAL_DRAG_KIND,
                {mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G2"))}, window.data()));
  dropOn(view, centerOf(view, rowAt(view, {QStringLiteral("Copy of R2")})), fromMap.data());
  EXPECT_EQ((QStringList{"G1", "G2"}), stepsOf(view, QStringLiteral("Copy of R2")));

  // Garbage: cut short, or text that makes no task: a beep, nothing added.
  const int steps = stack->count();
  for (const QByteArray &bytes : {QByteArray("\x00\x00\x00", 3),
                                  KxQTaskDraggable::payload(QStringLiteral("Nonsense \"x\";"), 1)})
  {
    QMimeData garbled;
    garbled.setData(KxQTaskDraggable::mimeFormat(), bytes);
    const int beeps = FWEGui::beepCount();
    dropOn(view, centerOf(view, rowAt(view, {QStringLiteral("R1")})), &garbled);
    EXPECT_EQ(beeps + 1, FWEGui::beepCount());
    EXPECT_EQ(steps, stack->count());
  }
}

TEST_F(FWERouteBuilderTest, ADragWithinAnEditableListMovesTheTask)
{
  FWETaskTreeView *view = routes();
  view->resize(400, 600);
  const QModelIndex r2 = rowAt(view, {QStringLiteral("R2")});
  view->expand(r2);
  flushEvents();
  const QModelIndex g1 = rowAt(view, {QStringLiteral("R2"), QStringLiteral("G1")});
  select(view, g1);
  // The press records the dragged rows; the drop of this view's own drag
  // is a move (the platform's drag loop, which tells a drop its source,
  // does not run offscreen).
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centerOf(view, g1));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centerOf(view, g1));
  ASSERT_TRUE(view->addTasksToTarget(view->tasksForIndexes(view->selectionModel()->selectedRows(0)),
                                     rowAt(view, {QStringLiteral("R2"), QStringLiteral("G4")}),
                                     QString(), true));
  flushEvents();
  EXPECT_EQ((QStringList{"G3", "G4", "G1"}), stepsOf(view, QStringLiteral("R2")));
  EXPECT_EQ(QStringLiteral("Move G1"), stack->undoText());
  EXPECT_EQ(1, stack->count());
  stack->undo();
  flushEvents();
  EXPECT_EQ((QStringList{"G1", "G3", "G4"}), stepsOf(view, QStringLiteral("R2")));
}

namespace fwe_route_builder_test
{
void routeMapMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
  QMouseEvent event(type, QPointF(pos), view->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

/// The map's goal drag, with the platform's drag loop (which does not run
/// offscreen) played by a drop where the test wants it.
class PlayedGoalDrag : public FWEMapViewMouseGoalDragHandler
{
public:
  PlayedGoalDrag(FWEEditMapWindow *window, KxQMapViewWidget *view,
                 std::function<void(const QMimeData *)> drop)
      : FWEMapViewMouseGoalDragHandler(window, view, Qt::LeftButton, int(Qt::ControlModifier)),
        myDrop(std::move(drop))
  {
  }

  int drags = 0;

protected:
  void execDrag(QDrag *drag) override
  {
    ++drags;
    myDrop(drag->mimeData());
  }

private:
  std::function<void(const QMimeData *)> myDrop;
};
} // namespace fwe_route_builder_test

TEST_F(FWERouteBuilderTest, PickedGoalsJoinTheSelectedRoute)
{
  FWETaskTreeView *view = routes();
  select(view, rowAt(view, {QStringLiteral("R1")}));
  flushEvents();
  auto *pick = pane->findChild<QToolButton *>(QStringLiteral("QuickPickButton"));
  ASSERT_NE(nullptr, pick);
  ASSERT_TRUE(pick->isEnabled());
  FWEMapViewModeManager *modes = window->modeManager();
  QTest::mouseClick(pick, Qt::LeftButton);
  ASSERT_TRUE(modes->isActive(FWEMapViewModeManager::GOAL_PICK_MODE));

  // Goals clicked on the map join the route, one step each.
  KxQMapViewWidget *map = window->mapViewWidget();
  map->setZoomAndCenter(QPointF(4000, 1000), 0.1);
  flushEvents();
  for (const QPointF &goal : {QPointF(5000, 1000), QPointF(7000, 1000)})
  {
    const QPoint at = map->mapPointToScreen(goal).toPoint();
    routeMapMouse(map, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    routeMapMouse(map, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    routeMapMouse(map, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
  }
  flushEvents();
  EXPECT_EQ((QStringList{"G1", "G2", "M1", "G3", "G4"}), stepsOf(view, QStringLiteral("R1")));
  EXPECT_EQ(2, stack->count());

  // The button leaves the mode; the mode set elsewhere sets the button.
  QTest::mouseClick(pick, Qt::LeftButton);
  EXPECT_TRUE(modes->isActive(FWEMapViewModeManager::SELECT_MODE));
  modes->activate(FWEMapViewModeManager::GOAL_PICK_MODE);
  EXPECT_TRUE(pick->isChecked());
  EXPECT_TRUE(modes->isActive(FWEMapViewModeManager::GOAL_PICK_MODE));
  modes->activate(FWEMapViewModeManager::SELECT_MODE);
  EXPECT_FALSE(pick->isChecked());

  // Nothing selected: nothing added.
  view->selectionModel()->clearSelection();
  pane->handleGoalPicked(QStringLiteral("G2"));
  EXPECT_EQ(2, stack->count());
}

TEST_F(FWERouteBuilderTest, AGoalCtrlDraggedFromTheMapJoinsTheRouteItIsDroppedOn)
{
  FWETaskTreeView *view = routes();
  view->resize(400, 600);
  KxQMapViewWidget *map = window->mapViewWidget();
  map->setZoomAndCenter(QPointF(4000, 1000), 0.1);
  flushEvents();
  QString text;
  int kind = 0;
  fwe_route_builder_test::PlayedGoalDrag drag(
      window.data(), map,
      [&](const QMimeData *mime)
      {
        ASSERT_TRUE(KxQTaskDraggable::readMimeData(mime, &text, &kind));
        dropOn(view, centerOf(view, rowAt(view, {QStringLiteral("R1")})),
               const_cast<QMimeData *>(mime));
      });
  drag.setConnectedToView(map, true);
  KxQCoordDataSubject *g3 = data->findObject(QStringLiteral("G3"));
  ASSERT_NE(nullptr, g3);
  const QPoint where = g3->point(0);

  // Ctrl held from the press on the goal to the release, 1 px steps.
  const QPoint from = map->mapPointToScreen(QPointF(5000, 1000)).toPoint();
  routeMapMouse(map, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
                Qt::ControlModifier);
  QPoint at = from;
  for (int i = 0; i < 30 && drag.drags == 0; ++i)
    routeMapMouse(map, QEvent::MouseMove, at += QPoint(1, 1), Qt::NoButton, Qt::LeftButton,
                  Qt::ControlModifier);
  routeMapMouse(map, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                Qt::ControlModifier);
  flushEvents();
  drag.setConnectedToView(map, false);

  ASSERT_EQ(1, drag.drags);
  // Started no sooner than the platform's start distance.
  EXPECT_GE((at - from).manhattanLength(), QApplication::startDragDistance());
  // The payload: one goal task of the dragged goal, as a map drag marks it.
  EXPECT_EQ(KxQTaskDraggable::GOAL_DRAG_KIND, kind);
  QList<KxQTaskData *> decoded = KxQTaskDraggable::decodeTaskInfos(text, data);
  ASSERT_EQ(1, decoded.size());
  EXPECT_EQ(QStringLiteral("G3"), decoded.first()->className());
  qDeleteAll(decoded);
  EXPECT_EQ((QStringList{"G1", "G2", "M1", "G3"}), stepsOf(view, QStringLiteral("R1")));
  // The drop is the only step: the goal was dragged out, not moved on the map.
  EXPECT_EQ(1, stack->count());
  EXPECT_EQ(where, g3->point(0));
}

TEST_F(FWERouteBuilderTest, ADropOnAnEmptyRoutesListMakesARoute)
{
  FWETaskTreeView *view = routes();
  // Empty the routes list first (nothing refers to the routes).
  Answerer answer({QStringLiteral("Continue")});
  for (const QString &name : childTexts(view, view->rootIndex()))
  {
    select(view, rowAt(view, {name}));
    view->taskActions()->handleCut();
    flushEvents();
  }
  ASSERT_EQ(0, view->model()->rowCount(view->rootIndex()));
  QScopedPointer<QMimeData> fromSource(payloadOf(
      FWETaskTreeView::SOURCE_DRAG_KIND, {mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G4"))},
      source(KxQMapData::GOAL_LIST)));
  dropOn(view, QPoint(20, 20), fromSource.data());
  flushEvents();
  ASSERT_EQ(1, view->model()->rowCount(view->rootIndex()));
  const QString name = view->model()->index(0, 0, view->rootIndex()).data().toString();
  EXPECT_TRUE(name.startsWith(QStringLiteral("Route"))) << name.toStdString();
  EXPECT_EQ(QStringList{QStringLiteral("G4")}, stepsOf(view, name));
}

// --- task actions -------------------------------------------------------------

TEST_F(FWERouteBuilderTest, NewNamesSkipTakenNamesAndCountOn)
{
  FWETaskTreeView *view = macros();
  KxQTaskListData *list = data->taskList(KxQMapData::MACRO_TASK_LIST);
  for (const char *expected : {"Macro2", "Macro4"})
  {
    const int before = stack->count();
    pane->handleNewClicked(false);
    flushEvents();
    ASSERT_NE(nullptr, list->findTask(QString::fromLatin1(expected), false)) << expected;
    // The new row is selected and its name editor open; the add is one step.
    EXPECT_EQ(before + 1, stack->count());
    EXPECT_EQ(QStringLiteral("Add %1").arg(QString::fromLatin1(expected)), stack->undoText());
    EXPECT_EQ(QString::fromLatin1(expected),
              view->selectionModel()->selectedRows(0).value(0).data().toString());
    if (QWidget *editor = QApplication::focusWidget())
      QTest::keyClick(editor, Qt::Key_Escape);
    flushEvents();
  }
}

TEST_F(FWERouteBuilderTest, ANewWhoseRowNeverShowsStillEndsItsStep)
{
  // A view that shows no model sees no new row and posts no event.
  KxQTaskTreeView blind(false);
  FWEActionsTasks actions(data->taskModel()->indexForListType(KxQMapData::ROUTE_LIST), window,
                          stack, &blind);
  actions.createNewTask(false);
  EXPECT_TRUE(actions.isNewMacroStarted());
  flushEvents();
  EXPECT_FALSE(actions.isNewMacroStarted());
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Add Route1"), stack->undoText());
  // Later edits are steps of their own.
  FWETaskTreeView *view = routes();
  view->addTasksToTarget({mapTask(KxQMapData::GOAL_LIST, QStringLiteral("G3"))},
                         rowAt(view, {QStringLiteral("R1")}), QString(), false);
  flushEvents();
  EXPECT_EQ(2, stack->count());
}

// --- a long goal list ------------------------------------------------------------

/// The route map with 150 more goals, read without ids as robots write them.
class FWERouteBuilderManyGoalsTest : public FWERouteBuilderTest
{
protected:
  void SetUp() override
  {
    QByteArray more;
    for (int i = 0; i < 150; ++i)
      more += QStringLiteral("Cairn: Goal %1 5000 0.000000 \"\" ICON \"P%2\"\n")
                  .arg(100 + 100 * i)
                  .arg(i)
                  .toUtf8();
    myText = QByteArray(ROUTE_MAP).replace("Cairn: Hidden", more + "Cairn: Hidden");
    openMap(myText.constData());
  }

  KxQGoalTaskData *goalTask(int i)
  {
    return qobject_cast<KxQGoalTaskData *>(
        mapTask(KxQMapData::GOAL_LIST, QStringLiteral("P%1").arg(i)));
  }

  /// How many of the extra goals' tasks have made the rows under them.
  int madeGoals()
  {
    int made = 0;
    for (int i = 0; i < 150; ++i)
      if (KxQGoalTaskData *task = goalTask(i))
        made += task->arePartsMade() || (task->goal() != nullptr && task->goal()->hasTaskModel());
    return made;
  }

  /// Each shown row's text against the task it stands for.
  void expectRowsTellTheirTasks(FWETaskTreeView *view)
  {
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
    {
      const QModelIndex row = view->model()->index(r, 0, root);
      KxQTaskData *task = taskAt(row);
      ASSERT_NE(nullptr, task) << r;
      EXPECT_EQ(row.data().toString(), task->className()) << r;
    }
  }

  QByteArray myText;
};

TEST_F(FWERouteBuilderManyGoalsTest, ShowsTheGoalsSortedAndEachViewOnlyItsOwnList)
{
  FWETaskTreeView *view = source(KxQMapData::GOAL_LIST);
  ASSERT_NE(nullptr, view);
  const QStringList shown = childTexts(view, view->rootIndex());
  EXPECT_GE(shown.size(), 154);
  for (int i = 0; i < 150; ++i)
    EXPECT_TRUE(shown.contains(QStringLiteral("P%1").arg(i))) << i;
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                             [](const QString &a, const QString &b)
                             { return QString::localeAwareCompare(a, b) < 0; }))
      << shown.join(",").toStdString();
  expectRowsTellTheirTasks(view);
  // A view rooted at its list is given no other list's rows.
  for (FWETabWidget *tabs : {pane->sourceTab(), pane->targetTab()})
    for (int t = 0; t < tabs->count(); ++t)
      if (auto *each = qobject_cast<FWETaskTreeView *>(tabs->widget(t)))
      {
        EXPECT_EQ(1, each->model()->rowCount(QModelIndex())) << t;
      }
  // Opening the panes made no goal's rows but those it drew.
  EXPECT_LT(madeGoals(), 60);
  // A goal's task not yet opened goes into a route whole: its goal named.
  FWETaskTreeView *target = routes();
  target->addTasksToTarget({goalTask(10)}, rowAt(target, {QStringLiteral("R1")}), QString(), false);
  flushEvents();
  const QModelIndex step = rowAt(target, {QStringLiteral("R1"), QStringLiteral("P10")});
  ASSERT_TRUE(step.isValid()) << stepsOf(target, QStringLiteral("R1")).join(",").toStdString();
  auto *copy = qobject_cast<KxQGoalTaskData *>(taskAt(step));
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(goalTask(10), copy);
  EXPECT_EQ(data->findObject(QStringLiteral("P10")), copy->goal());
  EXPECT_TRUE(copy->isValid());
}

TEST_F(FWERouteBuilderManyGoalsTest, AGoalDeletedAndPutBackLeavesTheOtherGoalsUnmade)
{
  FWETaskTreeView *view = source(KxQMapData::GOAL_LIST);
  KxQMap *scene = window->mapViewWidget()->map();
  const int made = madeGoals();
  // A goal list task is found where it is, without a walk over the goals.
  KxQTaskModel *model = data->taskModel();
  const QModelIndex at = model->indexForTask(goalTask(120));
  EXPECT_EQ(goalTask(120), model->taskForIndex(at));
  EXPECT_EQ(made, madeGoals());

  const int rows = view->model()->rowCount(view->rootIndex());
  KxQMapCoordItem *item =
      scene->findItemByTag(QStringLiteral("P75"), QStringLiteral("Goal"), 0, -100);
  ASSERT_NE(nullptr, item);
  scene->selectOnly(item, true);
  FWEMainWindow::getIt()->activateEditWindow(window);
  flushEvents();
  {
    Answerer answer({QStringLiteral("Yes"), QStringLiteral("OK")},
                    [](QDialog *dialog) { dialog->accept(); });
    window->handleCut();
    flushEvents();
  }
  EXPECT_EQ(nullptr, data->findObject(QStringLiteral("P75")));
  // Only its item left the map, of the many read with the same id.
  EXPECT_EQ(nullptr, scene->findItemByTag(QStringLiteral("P75"), QStringLiteral("Goal"), 0, -100));
  for (const char *kept : {"P74", "P76", "P0", "P149", "G1"})
    EXPECT_NE(nullptr,
              scene->findItemByTag(QString::fromLatin1(kept), QStringLiteral("Goal"), 0, -100))
        << kept;
  EXPECT_EQ(rows - 1, view->model()->rowCount(view->rootIndex()));
  EXPECT_FALSE(childTexts(view, view->rootIndex()).contains(QStringLiteral("P75")));
  expectRowsTellTheirTasks(view);
  EXPECT_EQ(made, madeGoals());

  window->undoStack()->undo();
  flushEvents();
  ASSERT_NE(nullptr, data->findObject(QStringLiteral("P75")));
  EXPECT_EQ(rows, view->model()->rowCount(view->rootIndex()));
  EXPECT_TRUE(childTexts(view, view->rootIndex()).contains(QStringLiteral("P75")));
  expectRowsTellTheirTasks(view);
  EXPECT_LE(madeGoals(), made + 1);
}

TEST_F(FWERouteBuilderTest, DuplicatingARouteFindsAFreeCopyName)
{
  FWETaskTreeView *view = routes();
  select(view, rowAt(view, {QStringLiteral("R2")}));
  view->taskActions()->handleDuplicate();
  flushEvents();
  EXPECT_TRUE(rowAt(view, {QStringLiteral("Copy (1) of R2")}).isValid())
      << childTexts(view, view->rootIndex()).join(",").toStdString();
  EXPECT_EQ((QStringList{"G1", "G3", "G4"}), stepsOf(view, QStringLiteral("Copy (1) of R2")));
  EXPECT_EQ(QStringLiteral("Duplicate tasks"), stack->undoText());
}

TEST_F(FWERouteBuilderTest, DeletingAMacroNamesItsUsersOnceAndTakesThemAlong)
{
  // M1 is used by R1 and M2; a goal's list uses it too.
  FWETaskTreeView *goalView = goals();
  const QModelIndex g4 = rowAt(goalView, {QStringLiteral("G4")});
  goalView->setExpanded(g4, true);
  ASSERT_TRUE(goalView->addTasksToTarget(
      {mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1"))}, g4, QString(), false));
  flushEvents();
  stack->clear();
  FWETaskTreeView *routeView = pane->findView(false, KxQMapData::ROUTE_LIST);
  FWETaskTreeView *view = macros();
  select(view, rowAt(view, {QStringLiteral("M1")}));
  {
    Answerer answer({QStringLiteral("Cancel")});
    view->taskActions()->handleCut();
    flushEvents();
    ASSERT_EQ(1, answer.texts.size());
    const QString text = answer.texts.first();
    for (const char *user : {"       R1\n", "       M2\n", "       G4\n"})
      EXPECT_EQ(1, text.count(QString::fromLatin1(user))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Continue to delete \"M1\"?")));
  }
  EXPECT_NE(nullptr, mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1")));
  EXPECT_EQ(0, stack->count());
  {
    Answerer answer({QStringLiteral("Continue")});
    select(view, rowAt(view, {QStringLiteral("M1")}));
    view->taskActions()->handleCut();
    flushEvents();
  }
  EXPECT_EQ(nullptr, mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1")));
  EXPECT_EQ((QStringList{"G1", "G2"}), stepsOf(routeView, QStringLiteral("R1")));
  EXPECT_EQ(QStringList{QStringLiteral("G2")}, stepsOf(view, QStringLiteral("M2")));
  ASSERT_EQ(1, stack->count());
  stack->undo();
  flushEvents();
  EXPECT_NE(nullptr, mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("M1")));
  EXPECT_EQ((QStringList{"G1", "G2", "M1"}), stepsOf(routeView, QStringLiteral("R1")));
  EXPECT_EQ((QStringList{"G2", "M1"}), stepsOf(view, QStringLiteral("M2")));
  EXPECT_EQ(
      QStringList{QStringLiteral("M1")},
      childTexts(goalView, rowAt(goalView, QStringList{QStringLiteral("G4"),
                                                       KxQGoalData::taskListDisplayName(1)})));
}

// --- the robot ----------------------------------------------------------------

namespace fwe_route_builder_test
{
using AppLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;

const int ROBOT_ID = 41;

/// Everything the route builder can ask of a robot.
std::vector<std::string> routeRobotNames()
{
  return {"update",
          "stop",
          "gotoGoal",
          "executeMacro",
          "executeMacroTemplate",
          "patrolRouteCount",
          "switchToRoute",
          "patrol",
          "patrolRouteFromIndex",
          "gotoIndexedRouteGoal"};
}

std::vector<std::string> stringsOf(const fwtest::Bytes &body)
{
  std::vector<std::string> texts;
  fwtest::BodyReader reader(body);
  while (reader.remaining() > 0 && reader.ok())
    texts.push_back(reader.str());
  return texts;
}
} // namespace fwe_route_builder_test

class FWERouteBuilderRobotTest : public FWERouteBuilderTest
{
protected:
  void connectRobot(const std::vector<std::string> &names)
  {
    link.reset(new AppLink(names, ROBOT_ID));
    ASSERT_NE(nullptr, link->connect());
    window->changeRemoteRobotId(ROBOT_ID);
    flushEvents();
    ASSERT_EQ(ROBOT_ID, window->remoteRobotId());
  }

  void TearDown() override
  {
    FWERouteBuilderTest::TearDown();
    link.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }

  /// The names of the context menu's entries for a row, separators left out.
  QStringList menuFor(FWETaskTreeView *view, const QModelIndex &row)
  {
    select(view, row);
    view->handleContextMenuRequested(centerOf(view, row));
    QStringList names;
    if (view->contextMenu() != nullptr)
    {
      for (QAction *action : view->contextMenu()->actions())
        if (!action->isSeparator())
          names.append(action->objectName() + (action->isEnabled() ? "" : "(off)"));
      view->contextMenu()->hide();
    }
    return names;
  }

  std::vector<std::string> sent()
  {
    std::vector<std::string> names;
    for (const auto &command : link->robot.commands())
      names.push_back(command.name);
    return names;
  }

  std::unique_ptr<AppLink> link;
};

TEST_F(FWERouteBuilderRobotTest, TheMenuOffersWhatTheRowTheListAndTheRobotAllow)
{
  connectRobot(routeRobotNames());
  struct Case
  {
    const char *what;
    int list;
    QStringList row;
    bool isSaved;
    QStringList has;
    QStringList hasNot;
  };
  const QList<Case> cases = {
      {"a saved route",
       KxQMapData::ROUTE_LIST,
       {"R1"},
       true,
       {"PatrolOnceAction", "PatrolLoopAction", "RenameAction", "DuplicateAction", "CutAction"},
       {"ExecuteAction", "GoToAction"}},
      {"an unsaved route",
       KxQMapData::ROUTE_LIST,
       {"R1"},
       false,
       {"RenameAction", "CutAction"},
       {"PatrolOnceAction", "PatrolLoopAction"}},
      {"a goal in a route",
       KxQMapData::ROUTE_LIST,
       {"R2", "G3"},
       true,
       {"GoToAction", "PatrolOnceFromHereAction", "PatrolLoopFromHereAction", "FindOnMapAction",
        "PropertiesAction", "CutAction"},
       {"PatrolOnceAction"}},
      {"a saved macro", KxQMapData::MACRO_TASK_LIST, {"M1"}, true, {"ExecuteAction"}, {}},
      {"an unsaved macro",
       KxQMapData::MACRO_TASK_LIST,
       {"M1"},
       false,
       {"RenameAction"},
       {"ExecuteAction"}},
      {"a goal",
       KxQMapData::GOAL_LIST,
       {"G2"},
       true,
       {"GoToAction", "FindOnMapAction", "PropertiesAction"},
       {"PatrolOnceFromHereAction"}},
      {"a goal never shown on the map",
       KxQMapData::GOAL_LIST,
       {"H1"},
       true,
       {},
       {"GoToAction", "FindOnMapAction", "PropertiesAction"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    FWETaskTreeView *view = editable(c.list);
    if (c.row.size() > 1)
      view->expand(rowAt(view, {c.row.first()}));
    const QModelIndex row = rowAt(view, c.row);
    ASSERT_TRUE(row.isValid());
    stack->changeClean(c.isSaved, c.isSaved);
    const QStringList menu = menuFor(view, row);
    for (const QString &name : c.has)
    {
      EXPECT_TRUE(menu.contains(name))
          << name.toStdString() << " in " << menu.join(",").toStdString();
    }
    for (const QString &name : c.hasNot)
    {
      EXPECT_FALSE(menu.contains(name) || menu.contains(name + "(off)"))
          << name.toStdString() << " in " << menu.join(",").toStdString();
    }
    // Running entries come first.
    if (c.has.contains(QStringLiteral("ExecuteAction")) ||
        c.has.contains(QStringLiteral("PatrolOnceAction")))
    {
      EXPECT_TRUE(menu.first() == QStringLiteral("ExecuteAction") ||
                  menu.first() == QStringLiteral("PatrolOnceAction"));
    }
  }
  stack->changeClean(true, true);
}

TEST_F(FWERouteBuilderRobotTest, RobotActionsSendTheirCommands)
{
  connectRobot(routeRobotNames());
  stack->changeClean(true, true);
  FWETaskTreeView *routeView = routes();
  FWEActionsRobotTasks *actions = routeView->robotTaskActions();
  struct Case
  {
    const char *what;
    int list;
    QStringList row;
    std::function<void(FWEActionsRobotTasks *)> act;
    std::vector<std::string> names;
    std::vector<std::string> firstStrings;
  };
  const QList<Case> cases = {
      {"execute a macro",
       KxQMapData::MACRO_TASK_LIST,
       {"M1"},
       [](FWEActionsRobotTasks *a) { a->handleExecute(); },
       {"executeMacro"},
       {"M1"}},
      {"patrol once",
       KxQMapData::ROUTE_LIST,
       {"R1"},
       [](FWEActionsRobotTasks *a) { a->handlePatrolOnce(); },
       {"patrolRouteCount"},
       {"R1"}},
      {"patrol in a loop",
       KxQMapData::ROUTE_LIST,
       {"R1"},
       [](FWEActionsRobotTasks *a) { a->handlePatrolLoop(); },
       {"switchToRoute", "patrol"},
       {"R1"}},
      {"go to in a route",
       KxQMapData::ROUTE_LIST,
       {"R2", "G4"},
       [](FWEActionsRobotTasks *a) { a->handleGoTo(); },
       {"switchToRoute", "gotoIndexedRouteGoal"},
       {"R2"}},
      {"go to a goal",
       KxQMapData::GOAL_LIST,
       {"G3"},
       [](FWEActionsRobotTasks *a) { a->handleGoTo(); },
       {"gotoGoal"},
       {"G3"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    link->robot.clearCommands();
    FWETaskTreeView *view = editable(c.list);
    if (c.row.size() > 1)
      view->expand(rowAt(view, {c.row.first()}));
    select(view, rowAt(view, c.row));
    c.act(view->robotTaskActions());
    ASSERT_TRUE(waitFor([&] { return sent().size() >= c.names.size(); }));
    EXPECT_EQ(c.names, sent());
    const fwtest::Bytes body = link->robot.commands().front().body;
    const std::vector<std::string> texts = stringsOf(body);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(c.firstStrings.front(), texts.front());
  }
  // The second goal of the route by its own index.
  {
    link->robot.clearCommands();
    routeView = routes();
    select(routeView, rowAt(routeView, {QStringLiteral("R2"), QStringLiteral("G3")}));
    actions->handleGoTo();
    ASSERT_TRUE(waitFor([&] { return sent().size() >= 2; }));
    const fwtest::Bytes goToBody = link->robot.commands().at(1).body;
    fwtest::BodyReader reader(goToBody);
    EXPECT_EQ("G3", reader.str());
    EXPECT_EQ(1, reader.i16());
    // From here: route, count, goal, index.
    link->robot.clearCommands();
    actions->handlePatrolOnceFromHere();
    ASSERT_TRUE(waitFor([&] { return !sent().empty(); }));
    EXPECT_EQ("patrolRouteFromIndex", sent().front());
    const fwtest::Bytes fromBody = link->robot.commands().front().body;
    fwtest::BodyReader from(fromBody);
    EXPECT_EQ("R2", from.str());
    EXPECT_EQ(1, from.i32());
    EXPECT_EQ("G3", from.str());
    EXPECT_EQ(1, from.i16());
  }
  // Find on map: a one-point goal comes into the middle, selected.
  FWETaskTreeView *goalView = goals();
  select(goalView, rowAt(goalView, {QStringLiteral("G3")}));
  goalView->robotTaskActions()->handleFindOnMap();
  flushEvents();
  KxQMapViewWidget *mapView = window->mapViewWidget();
  EXPECT_NEAR(5000, mapView->center().x(), 1);
  EXPECT_NEAR(1000, mapView->center().y(), 1);
  ASSERT_EQ(1, mapView->map()->selectedItems().size());
  EXPECT_EQ(QStringLiteral("G3"), mapView->map()->selectedSubjects().first()->tag());
}

TEST_F(FWERouteBuilderRobotTest, ARobotThatPausesItsSchedulerGetsNoLoopingPatrol)
{
  std::vector<std::string> names = routeRobotNames();
  names.push_back("pauseScheduler");
  connectRobot(names);
  stack->changeClean(true, true);
  FWETaskTreeView *view = routes();
  KxQRobotCommander *commander = KxQRobotCommander::getIt(ROBOT_ID);
  ASSERT_NE(nullptr, commander);
  EXPECT_TRUE(commander->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE));
  EXPECT_FALSE(view->robotTaskActions()->isPatrolLoopAvailable(commander));
  const QStringList menu = menuFor(view, rowAt(view, {QStringLiteral("R1")}));
  EXPECT_TRUE(menu.contains(QStringLiteral("PatrolLoopAction(off)")))
      << menu.join(",").toStdString();
  EXPECT_TRUE(menu.contains(QStringLiteral("PatrolOnceAction")));
}

// --- the dialogs --------------------------------------------------------------

TEST_F(FWERouteBuilderTest, TheEditDialogRenamesOnceTrimmedAndCancelTakesEverythingBack)
{
  FWETaskTreeView *view = routes();
  KxQTaskData *r1 = mapTask(KxQMapData::ROUTE_LIST, QStringLiteral("R1"));
  ASSERT_NE(nullptr, r1);
  r1->setDescription(QStringLiteral("First"));
  const QModelIndex r1Index = view->mapToTaskModel(rowAt(view, {QStringLiteral("R1")}));

  // OK with a trimmed name: one rename inside one step.
  int turns = 0;
  {
    Answerer answer({QStringLiteral("OK")},
                    [&](QDialog *dialog)
                    {
                      auto *edit = qobject_cast<FWETaskParamsEditDialog *>(dialog);
                      if (edit == nullptr || turns++ > 0)
                        return;
                      FWETaskParamsEditBox *box = edit->paramsBox();
                      EXPECT_EQ(QStringLiteral("R1"), box->nameEdit()->text());
                      EXPECT_EQ(QStringLiteral("First"), box->descriptionEdit()->toPlainText());
                      EXPECT_TRUE(box->nameRow()->isVisible());
                      box->nameEdit()->setText(QStringLiteral("  Loop A  "));
                      emit box->nameEdit()->editingFinished();
                      EXPECT_EQ(QStringLiteral("Loop A"), box->nameEdit()->text());
                      QTest::mouseClick(edit->okButton(), Qt::LeftButton);
                    });
    EXPECT_EQ(QDialog::Accepted, view->taskActions()->openEditDialog(r1Index, true, QModelIndex()));
  }
  EXPECT_EQ(QStringLiteral("Loop A"), r1->taskName());
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(1, stack->qUndoStack()->command(0)->childCount());

  // Five keys in the description and a rename, then Cancel: all back.
  turns = 0;
  {
    Answerer answer({QStringLiteral("OK")},
                    [&](QDialog *dialog)
                    {
                      auto *edit = qobject_cast<FWETaskParamsEditDialog *>(dialog);
                      if (edit == nullptr || turns++ > 0)
                        return;
                      FWETaskParamsEditBox *box = edit->paramsBox();
                      box->nameEdit()->setText(QStringLiteral("Other"));
                      emit box->nameEdit()->editingFinished();
                      box->descriptionEdit()->setFocus();
                      box->descriptionEdit()->moveCursor(QTextCursor::End);
                      QTest::keyClicks(box->descriptionEdit(), QStringLiteral("abcde"));
                      EXPECT_EQ(QStringLiteral("Firstabcde"), r1->description());
                      EXPECT_EQ(QStringLiteral("Other"), r1->taskName());
                      QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
                    });
    EXPECT_EQ(QDialog::Rejected, view->taskActions()->openEditDialog(r1Index, true, QModelIndex()));
  }
  EXPECT_EQ(QStringLiteral("Loop A"), r1->taskName());
  EXPECT_EQ(QStringLiteral("First"), r1->description());
  EXPECT_EQ(1, stack->count());

  // A taken name: the message, and the dialog stays open.
  turns = 0;
  QStringList boxTexts;
  bool wasOpenAfter = false;
  {
    Answerer answer({QStringLiteral("OK")},
                    [&](QDialog *dialog)
                    {
                      auto *edit = qobject_cast<FWETaskParamsEditDialog *>(dialog);
                      if (edit == nullptr)
                        return;
                      if (turns++ == 0)
                      {
                        edit->paramsBox()->nameEdit()->setText(QStringLiteral("R2"));
                        emit edit->paramsBox()->nameEdit()->editingFinished();
                        QTimer::singleShot(0, edit->okButton(), &QPushButton::click);
                        return;
                      }
                      if (turns > 3)
                      {
                        wasOpenAfter = edit->isVisible();
                        QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
                      }
                    });
    view->taskActions()->openEditDialog(r1Index, true, QModelIndex());
    boxTexts = answer.texts;
  }
  ASSERT_EQ(1, boxTexts.size());
  EXPECT_TRUE(boxTexts.first().startsWith(QStringLiteral("R2 "))) << boxTexts.first().toStdString();
  EXPECT_TRUE(boxTexts.first().contains(QStringLiteral(" already exists.")));
  EXPECT_TRUE(wasOpenAfter);
  EXPECT_EQ(QStringLiteral("Loop A"), r1->taskName());
}

class FWERouteBuilderTemplateTest : public FWERouteBuilderRobotTest
{
protected:
  FWETaskParamsExecuteTemplateDialog *openShout()
  {
    stack->changeClean(true, true);
    FWETaskTreeView *view = macros();
    select(view, rowAt(view, {QStringLiteral("Shout")}));
    view->robotTaskActions()->handleExecute();
    flushEvents();
    FWETaskParamsExecuteTemplateDialog *dialog = view->robotTaskActions()->executeTemplateDialog();
    EXPECT_NE(nullptr, dialog);
    return dialog;
  }

  /// The value cell of the reference's first parameter without children.
  QModelIndex firstValue(FWETaskParamsExecuteTemplateDialog *dialog)
  {
    KxQArgModel *params = dialog->macroRefTask()->params();
    std::function<QModelIndex(const QModelIndex &)> leaf = [&](const QModelIndex &parent)
    {
      for (int r = 0; r < params->rowCount(parent); ++r)
      {
        const QModelIndex row = params->index(r, 0, parent);
        if (params->rowCount(row) == 0)
          return row.sibling(r, KxQArgModel::VALUE_COLUMN);
        const QModelIndex inner = leaf(row);
        if (inner.isValid())
          return inner;
      }
      return QModelIndex();
    };
    return leaf(QModelIndex());
  }
};

TEST_F(FWERouteBuilderTemplateTest, ExecuteIsOffWhileTheRobotDoesNotRunTemplates)
{
  std::vector<std::string> names = routeRobotNames();
  names.erase(std::find(names.begin(), names.end(), "executeMacroTemplate"));
  connectRobot(names);
  FWETaskParamsExecuteTemplateDialog *dialog = openShout();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("Execute"), dialog->okButton()->text());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  dialog->reject();
}

TEST_F(FWERouteBuilderTemplateTest, ExecuteSendsTheValuesAndLeavesTheTemplateAlone)
{
  connectRobot(routeRobotNames());
  KxQTaskData *shout = mapTask(KxQMapData::MACRO_TASK_LIST, QStringLiteral("Shout"));
  const QString templateValues =
      shout->params()->data(QModelIndex(), KxQArgModel::QUOTED_VALUES_ROLE).toString();
  FWETaskParamsExecuteTemplateDialog *dialog = openShout();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_EQ(QStringLiteral("Shout"), dialog->task()->taskName());
  const QModelIndex value = firstValue(dialog);
  ASSERT_TRUE(value.isValid());
  KxQArgModel *params = dialog->macroRefTask()->params();
  for (const char *text : {"loud", "louder"})
  {
    params->setData(value, QString::fromLatin1(text), Qt::EditRole);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
  }
  ASSERT_TRUE(
      waitFor([&] { return link->robot.commandBodies("executeMacroTemplate").size() == 2; }));
  const std::vector<fwtest::Bytes> bodies = link->robot.commandBodies("executeMacroTemplate");
  EXPECT_EQ("Shout", stringsOf(bodies.at(0)).at(0));
  EXPECT_NE(std::string::npos, stringsOf(bodies.at(0)).at(1).find("\"loud\""));
  EXPECT_NE(std::string::npos, stringsOf(bodies.at(1)).at(1).find("\"louder\""));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(templateValues,
            shout->params()->data(QModelIndex(), KxQArgModel::QUOTED_VALUES_ROLE).toString());

  // A value with a double quote would split the values: refused, nothing sent.
  params->setData(value, QStringLiteral("say \"hi\""), Qt::EditRole);
  Answerer answer({QStringLiteral("OK")});
  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  flushEvents();
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("double quote")));
  flushEvents();
  EXPECT_EQ(2u, link->robot.commandBodies("executeMacroTemplate").size());
  dialog->reject();
}
