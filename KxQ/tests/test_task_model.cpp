// Task data, task lists, macros, routes, templates, the task model and its
// visitors, over a map with goals, macros and routes.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgMacroLoopVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgValidateParamsVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskContainerData.h"
#include "KxQTaskModel/KxQTaskFindAllByColumnMatchVisitor.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelValidNameVisitor.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxConfigArg.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
KxConfigArg taskTextArg(const char *name, const char *value, const char *hint = nullptr)
{
  KxConfigArg arg(name, value, "a text");
  arg.setDisplayHint(hint);
  return arg;
}

/// A plain task whose one text parameter names a macro.
KxQTaskData *macroStep(const QString &name, const QString &macroName)
{
  auto *task =
      new KxQTaskData(name, QStringLiteral("runs a macro"), QStringLiteral("Control"), nullptr);
  KxConfigArg param = taskTextArg("macro", macroName.toUtf8().constData(), "Macro:");
  task->addParam(&param);
  return task;
}

/// A plain task with an integer parameter.
KxQTaskData *waitStep(const QString &name, int seconds)
{
  auto *task = new KxQTaskData(name, QStringLiteral("waits"), QStringLiteral("Control"), nullptr);
  KxConfigArg param("seconds", seconds, "how long", 0, 3600);
  task->addParam(&param);
  return task;
}

/// A map with 50 goals, the five task lists, macros naming each other and
/// themselves, a macro template and two routes.
struct TaskModelMapFixture
{
  explicit TaskModelMapFixture(int goalCount = 50)
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    mgr->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1), QStringLiteral("Goal"));
    mgr->registerType(QStringLiteral("Dock"), nullptr, new KxQPoseData(0, 1, true),
                      QStringLiteral("Dock"));
    map->setInitialized(true);
    for (int i = 0; i < goalCount; ++i)
      goals.append(addGoal(QStringLiteral("G%1").arg(i)));
    model = map->taskModel();
    robotTasks = map->taskList(KxQMapData::ROBOT_TASK_LIST);
    robotTasks->append(waitStep(QStringLiteral("Wait"), 1), true);
    robotTasks->append(new KxQGoalTaskData(QStringLiteral("goto"), QString(), QString(), map.get()),
                       true);
    goalList = map->taskList(KxQMapData::GOAL_LIST);
    for (KxQGoalData *goal : goals)
      goalList->append(new KxQGoalTaskData(goal), true);
    macroList = map->taskList(KxQMapData::MACRO_TASK_LIST);
    macroA = addMacro(QStringLiteral("A"), QStringLiteral("B"));
    macroB = addMacro(QStringLiteral("B"), QStringLiteral("A"));
    macroC = addMacro(QStringLiteral("C"), QStringLiteral("C"));
    // A also runs B directly.
    macroA->taskList(0)->append(new KxQMacroRefTaskData(macroB), true);
    templ =
        new KxQMacroTemplateTaskData(QStringLiteral("T"), QStringLiteral("a template"), map.get());
    templ->taskList(0)->append(waitStep(QStringLiteral("WaitT"), 1), true);
    macroList->append(templ, true);
    routeList = map->taskList(KxQMapData::ROUTE_LIST);
    route = new KxQRouteData(QStringLiteral("R1"), map.get());
    for (int i = 0; i < 3 && i < goals.size(); ++i)
    {
      route->taskList(0)->append(new KxQGoalTaskData(goals.at(i)), true);
      route->taskList(0)->append(waitStep(QStringLiteral("Wait%1").arg(i), i), true);
    }
    route->taskList(0)->append(new KxQMacroRefTaskData(macroA), true);
    routeList->append(route, true);
    routeList->append(new KxQRouteData(QStringLiteral("R2"), map.get()), true);
    model->setInitialized(true);
    flushEvents();
  }
  ~TaskModelMapFixture()
  {
    map.reset();
    flushEvents();
  }

  KxQGoalData *addGoal(const QString &tag)
  {
    auto *goal = new KxQGoalData(1);
    goal->setTag(tag);
    goal->setInitialized(true);
    map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
    return goal;
  }

  KxQMacroTaskData *addMacro(const QString &name, const QString &named)
  {
    auto *macro = new KxQMacroTaskData(name, QStringLiteral("a macro"), map.get());
    macro->taskList(0)->append(macroStep(name + QStringLiteral("step"), named), true);
    macroList->append(macro, true);
    return macro;
  }

  QModelIndex containerIndex(int listType) { return model->indexForListType(listType); }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QStringLiteral("m1"), nullptr);
  QList<KxQGoalData *> goals;
  KxQTaskModel *model = nullptr;
  KxQTaskListData *robotTasks = nullptr;
  KxQTaskListData *goalList = nullptr;
  KxQTaskListData *macroList = nullptr;
  KxQTaskListData *routeList = nullptr;
  KxQMacroTaskData *macroA = nullptr;
  KxQMacroTaskData *macroB = nullptr;
  KxQMacroTaskData *macroC = nullptr;
  KxQMacroTemplateTaskData *templ = nullptr;
  KxQRouteData *route = nullptr;
};

int taskModelFailures(const MessageCapture &capture)
{
  return capture.count(QStringLiteral("FAIL!"));
}

QString failureText(const MessageCapture &capture)
{
  QStringList lines;
  for (const QString &message : capture.messages)
    if (message.contains(QStringLiteral("FAIL!")))
      lines.append(message);
  return lines.join(QLatin1Char('\n'));
}
} // namespace

// ---------------------------------------------------------------------------
// The task model over a map

TEST(KxQTaskModel, StaysConsistentOverAMapThroughEdits)
{
  TaskModelMapFixture f;
  MessageCapture capture(true);
  QAbstractItemModelTester tester(f.model, QAbstractItemModelTester::FailureReportingMode::Warning);
  ASSERT_EQ(5, f.model->rowCount());
  const QModelIndex goals = f.containerIndex(KxQMapData::GOAL_LIST);
  const QModelIndex macros = f.containerIndex(KxQMapData::MACRO_TASK_LIST);
  const QModelIndex routes = f.containerIndex(KxQMapData::ROUTE_LIST);
  ASSERT_EQ(50, f.model->rowCount(goals));
  ASSERT_EQ(4, f.model->rowCount(macros));
  // A goto row shows the every-goal references, the goal's lists and the drive.
  const QModelIndex firstGoal = f.model->index(0, 0, goals);
  EXPECT_EQ(5, f.model->rowCount(firstGoal));
  EXPECT_EQ(QStringLiteral("G0"), firstGoal.data().toString());

  // Inserts: into a macro (shown under the macro and under each reference
  // to it), a refused duplicate in the macro list, a refused bad row.
  const QModelIndex macroB = f.model->index(1, 0, macros);
  ASSERT_EQ(QStringLiteral("B"), macroB.sibling(1, 1).data().toString());
  EXPECT_TRUE(f.model->appendTask(waitStep(QStringLiteral("W1"), 2), macroB));
  EXPECT_TRUE(f.model->insertTask(waitStep(QStringLiteral("W0"), 3), 0, macroB));
  EXPECT_EQ(3, f.model->rowCount(macroB));
  auto *duplicate = new KxQMacroTaskData(QStringLiteral("A"), QString(), f.map.get());
  EXPECT_FALSE(f.model->appendTask(duplicate, macros));
  delete duplicate;
  std::unique_ptr<KxQTaskData> lost(waitStep(QStringLiteral("W9"), 1));
  EXPECT_FALSE(f.model->insertTask(lost.get(), 7, macroB));
  EXPECT_EQ(3, f.model->rowCount(macroB));

  // Replaces: kept when refused (name taken in a list of unique names).
  auto *replacement = new KxQMacroTaskData(QStringLiteral("D"), QString(), f.map.get());
  EXPECT_TRUE(f.model->replaceTask(replacement, 2, macros));
  EXPECT_EQ(QStringLiteral("D"), f.model->index(2, 1, macros).data().toString());
  auto *clash = new KxQMacroTaskData(QStringLiteral("A"), QString(), f.map.get());
  EXPECT_FALSE(f.model->replaceTask(clash, 2, macros));
  EXPECT_EQ(QStringLiteral("D"), f.model->index(2, 1, macros).data().toString());
  delete clash;

  // Renames: a macro by its name column, a goal through its goto row.
  EXPECT_TRUE(f.model->setData(macroB.sibling(macroB.row(), 1), QStringLiteral("B2")));
  EXPECT_FALSE(f.model->setData(macroB.sibling(macroB.row(), 1), QStringLiteral("B2")));
  EXPECT_TRUE(f.model->setData(firstGoal, QStringLiteral("Start")));
  flushEvents();
  EXPECT_EQ(QStringLiteral("Start"), f.goals.at(0)->tag());
  EXPECT_EQ(QStringLiteral("Start"), f.model->index(0, 0, goals).data().toString());

  // Removals: a step of a referenced macro, a route, a goal's goto row.
  EXPECT_TRUE(f.model->removeTask(0, macroB));
  EXPECT_TRUE(f.model->removeRows(1, 1, routes));
  EXPECT_TRUE(f.model->removeRows(3, 2, goals));
  EXPECT_FALSE(f.model->removeRows(0, 0, goals));
  EXPECT_EQ(48, f.model->rowCount(goals));
  flushEvents();
  // The whole tree once more, as it is now.
  QAbstractItemModelTester after(f.model, QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_EQ(0, taskModelFailures(capture)) << failureText(capture).toStdString();
  // The refused append and the removal of no rows are reported, nothing else.
  EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT")))
      << capture.messages.join(QLatin1Char('\n')).toStdString();
}

TEST(KxQTaskModel, RolesAndLookups)
{
  TaskModelMapFixture f(3);
  KxQTaskModel *model = f.model;
  EXPECT_EQ(3, model->columnCount());
  EXPECT_EQ(0, model->data(QModelIndex(), KxQTaskModel::ROBOT_ID_ROLE).toInt());
  EXPECT_TRUE(model->data(QModelIndex(), KxQTaskModel::IS_ROW_EDITABLE_ROLE).toBool());
  EXPECT_FALSE(model->data(QModelIndex(), Qt::DisplayRole).isValid());
  const QModelIndex macros = f.containerIndex(KxQMapData::MACRO_TASK_LIST);
  EXPECT_EQ(KxQMapData::MACRO_TASK_LIST, macros.data(KxQTaskModel::TASK_LIST_TYPE_ROLE).toInt());
  EXPECT_TRUE(macros.data(KxQTaskModel::IS_TASK_CONTAINER_ROLE).toBool());
  EXPECT_FALSE(f.containerIndex(9).isValid());
  const QModelIndex a = model->findTask(QStringLiteral("A"), QModelIndex(), false);
  EXPECT_FALSE(a.isValid()); // not a root task
  const QModelIndex macroA = model->index(0, 0, macros);
  EXPECT_EQ(1, macroA.data(KxQTaskModel::TASK_DEPTH_ROLE).toInt());
  EXPECT_TRUE(macroA.data(KxQTaskModel::IS_TASK_MACRO_ROLE).toBool());
  EXPECT_FALSE(model->index(0, 3, macros).isValid());
  EXPECT_EQ(f.macroA, KxQTaskModel::taskFromIndex(macroA));
  EXPECT_EQ(macroA, KxQTaskModel::toTaskModelIndex(macroA));
  EXPECT_FALSE(model->findChildByText(QStringLiteral("a"), 0, macros).isValid());
  EXPECT_EQ(macroA, model->findChildByText(QStringLiteral("A"), 0, macros));
  EXPECT_EQ(macroA, model->indexForTask(f.macroA));
  // C names itself in a parameter; A and B reach each other.
  EXPECT_FALSE(macroA.data(KxQTaskModel::IS_TASK_LOOPING_ROLE).toBool());
  // Editing the model-wide flag always succeeds.
  EXPECT_TRUE(model->setData(QModelIndex(), true, KxQTaskModel::IS_MODEL_EDITABLE_ROLE));
  EXPECT_TRUE(model->setData(QModelIndex(), true, KxQTaskModel::IS_MODEL_EDITABLE_ROLE));
  // Names in the model: a macro's, and the empty name.
  KxQTaskModelValidNameVisitor taken(QStringLiteral("A"));
  model->visit(&taken);
  EXPECT_EQ(KxQTaskData::TASK_NAME_IN_LIST, taken.status());
  EXPECT_EQ(QStringLiteral("Macro"), taken.taskLocation());
  KxQTaskModelValidNameVisitor empty(QString(""));
  model->visit(&empty);
  EXPECT_EQ(KxQTaskData::TASK_NAME_EMPTY, empty.status());
  KxQTaskFindAllByColumnMatchVisitor allB(QStringLiteral("B"), 0);
  model->visit(&allB);
  // Macro B and the reference to it inside A (a reference inside the
  // loop back to A is not walked twice).
  EXPECT_GE(allB.getMatches().size(), 2);
}

TEST(KxQTaskModel, RobotTaskDataMirrorsItsModel)
{
  MessageCapture capture(true);
  KxQRobotTaskData tasks(3, nullptr);
  QAbstractItemModelTester tester(&tasks, QAbstractItemModelTester::FailureReportingMode::Warning);
  auto *looping = new KxQMacroTaskData(QStringLiteral("Loop"), QString(), nullptr);
  looping->taskList(0)->append(new KxQMacroRefTaskData(looping), true);
  EXPECT_TRUE(tasks.appendTask(waitStep(QStringLiteral("Wait"), 1)));
  EXPECT_TRUE(tasks.appendTask(looping));
  EXPECT_EQ(2, tasks.rowCount());
  const QModelIndex wait = tasks.index(0, 1);
  EXPECT_EQ(QStringLiteral("Wait"), wait.data().toString());
  EXPECT_FALSE(tasks.parent(wait).isValid());
  EXPECT_FALSE(tasks.setData(wait, QStringLiteral("Other")));
  EXPECT_FALSE(tasks.data(QModelIndex(), KxQTaskModel::ROBOT_ID_ROLE).isValid());
  EXPECT_EQ(&tasks, tasks.indexForListType(-1).model() == nullptr
                        ? &tasks
                        : tasks.indexForListType(-1).model());
  // The walk ends on the macro that runs itself.
  KxQTaskFindAllByColumnMatchVisitor all(QStringLiteral("Loop"), 0);
  EXPECT_TRUE(tasks.visit(&all));
  EXPECT_EQ(1, all.getMatches().size());
  EXPECT_TRUE(all.isLoopFound());
  EXPECT_TRUE(tasks.removeRows(0, 1));
  QSignalSpy reset(&tasks, SIGNAL(modelReset()));
  tasks.clearTasks();
  EXPECT_EQ(1, reset.count());
  tasks.clearTasks();
  EXPECT_EQ(1, reset.count());
  EXPECT_EQ(0, taskModelFailures(capture)) << failureText(capture).toStdString();
}

TEST(KxQTaskModel, ModelsThatWentAreNotAskedAgain)
{
  MessageCapture capture(true);
  KxQMacroTaskData macro(QStringLiteral("M"), QString(), nullptr);
  auto second = std::make_unique<KxQTaskModel>(0, 0, 0);
  second->appendTask(new KxQMacroRefTaskData(&macro));
  QAbstractItemModelTester tester(second.get(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  {
    // A model that showed the macro's steps, under a reference, goes; so
    // does one that was reset first.
    KxQTaskModel first(0, 0, 0);
    first.appendTask(new KxQMacroRefTaskData(&macro));
    EXPECT_EQ(0, first.rowCount(first.index(0, 0)));
    KxQTaskModel reset(0, 0, 0);
    reset.appendTask(new KxQMacroRefTaskData(&macro));
    EXPECT_EQ(0, reset.rowCount(reset.index(0, 0)));
    reset.clearTasks();
  }
  flushEvents();
  const QModelIndex ref = second->index(0, 0);
  EXPECT_EQ(0, second->rowCount(ref));
  EXPECT_TRUE(second->appendTask(waitStep(QStringLiteral("Wait"), 1), ref));
  EXPECT_EQ(1, second->rowCount(ref));
  EXPECT_EQ(1, macro.taskList(0)->taskCount());
  EXPECT_EQ(0, taskModelFailures(capture)) << failureText(capture).toStdString();
  second.reset();
}

namespace
{
/// Shows task names starred and gives every row delegate kind 7.
class StarredTaskModel : public KxQTaskModel
{
public:
  StarredTaskModel() : KxQTaskModel(0, 0, 0) {}

  QVariant displayRoleData(const QModelIndex &index) const override
  {
    const QVariant shown = KxQTaskModel::displayRoleData(index);
    return index.column() == TASK_TASKNAME_COLUMN ? QVariant(shown.toString() + '*') : shown;
  }
  int delegateTypeOf(KxQTaskData *) const override { return 7; }
};
} // namespace

TEST(KxQTaskModel, SubclassHandlersChangeWhatRowsShow)
{
  StarredTaskModel model;
  ASSERT_TRUE(model.appendTask(waitStep(QStringLiteral("Wait"), 1)));
  const QModelIndex name = model.index(0, KxQTaskModel::TASK_TASKNAME_COLUMN);
  EXPECT_EQ(QStringLiteral("Wait*"), name.data(Qt::DisplayRole).toString());
  EXPECT_EQ(QStringLiteral("waits"), model.index(0, 2).data(Qt::DisplayRole).toString());
  EXPECT_EQ(7, name.data(KxQTaskModel::DELEGATE_TYPE_ROLE).toInt());
  // Editing sees the task's own name, not the decorated one.
  EXPECT_EQ(QStringLiteral("Wait"), name.data(Qt::EditRole).toString());
}

// ---------------------------------------------------------------------------
// Task data

TEST(KxQTaskData, NamesClassesAndCopies)
{
  KxQTaskData task(QStringLiteral("Say"), QStringLiteral("speaks"), QStringLiteral("A||B|"),
                   nullptr);
  EXPECT_EQ(QStringList({"A", "", "B", ""}), task.taskClassList());
  EXPECT_EQ(QStringLiteral("Say"), task.className());
  EXPECT_FALSE(task.rename(QStringLiteral("Talk"), true)); // plain tasks keep their name
  EXPECT_TRUE(task.rename(QStringLiteral("Say"), true));
  task.addTaskClass(QStringLiteral("A"));
  task.addTaskClass(QStringLiteral("C"));
  EXPECT_EQ(4 + 1, task.taskClassList().size());
  KxConfigArg speed("speed", 3, "", 0, 10);
  speed.setConfigPriority(1);
  task.addParam(&speed);
  task.params()->setData(task.params()->index(0, 4), 7);
  // New parameters: the value of a surviving name is kept; a new one of
  // priority 0 is reported.
  std::list<KxConfigArg> next;
  next.push_back(KxConfigArg("speed", 1, "", 0, 10));
  KxConfigArg important("volume", 5, "");
  important.setConfigPriority(0);
  next.push_back(important);
  EXPECT_TRUE(task.setParams(&next));
  EXPECT_EQ(7, task.params()->index(0, 4).data().toInt());
  EXPECT_EQ(QStringLiteral("Say (7, 5)"), task.detailedDisplay());

  std::unique_ptr<KxQTaskData> copy(task.clone());
  EXPECT_EQ(QStringLiteral("Say"), copy->taskName());
  EXPECT_EQ(task.taskClassList(), copy->taskClassList());
  EXPECT_EQ(7, copy->params()->index(0, 4).data().toInt());
  EXPECT_EQ(nullptr, copy->parentTaskList());
  EXPECT_TRUE(copy->isInitialized());
}

TEST(KxQTaskData, MacroLoopsAreFound)
{
  KxQMacroTaskData selfRef(QStringLiteral("Self"), QString(), nullptr);
  selfRef.taskList(0)->append(new KxQMacroRefTaskData(&selfRef), true);
  QString name;
  EXPECT_TRUE(selfRef.hasLoop(&name));
  EXPECT_EQ(QStringLiteral("Self"), name);

  KxQMacroTaskData a(QStringLiteral("A"), QString(), nullptr);
  KxQMacroTaskData b(QStringLiteral("B"), QString(), nullptr);
  KxQMacroTaskData c(QStringLiteral("C"), QString(), nullptr);
  a.taskList(0)->append(new KxQMacroRefTaskData(&b), true);
  b.taskList(0)->append(new KxQMacroRefTaskData(&a), true);
  c.taskList(0)->append(new KxQMacroRefTaskData(&a), true);
  EXPECT_TRUE(c.hasLoop(nullptr));
  KxQMacroTaskData d(QStringLiteral("D"), QString(), nullptr);
  d.taskList(0)->append(waitStep(QStringLiteral("Wait"), 1), true);
  EXPECT_FALSE(d.hasLoop(nullptr));
  // Allowed classes and invalid-task searches through the references end.
  EXPECT_TRUE(a.allowedTaskClasses().isEmpty());
  EXPECT_EQ(nullptr, c.findInvalidTask());
}

TEST(KxQTaskListData, KeepsNamesUniqueAndHandsTasksBack)
{
  KxQTaskListData list(QStringLiteral("L"), KxQTaskListData::FLAG_UNIQUE_NAMES, nullptr, 0);
  MessageCapture capture(true);
  auto *a = new KxQMacroTaskData(QStringLiteral("A"), QString(), nullptr);
  std::unique_ptr<KxQTaskData> again(new KxQMacroTaskData(QStringLiteral("A"), QString(), nullptr));
  QSignalSpy added(&list, SIGNAL(taskAdded(QString, QString, int)));
  EXPECT_TRUE(list.append(a, true));
  EXPECT_FALSE(list.append(again.get(), true));
  EXPECT_TRUE(capture.contains(QStringLiteral("cannot add task A because it is a duplicate name")));
  EXPECT_EQ(1, added.count());
  auto *b = new KxQMacroTaskData(QStringLiteral("B"), QString(), nullptr);
  EXPECT_TRUE(list.insert(1, b, true)); // at the end: an append
  EXPECT_FALSE(list.insert(5, again.get(), true));
  EXPECT_FALSE(list.removeAt(9, true));
  // A rename re-files the task that made it.
  EXPECT_TRUE(b->rename(QStringLiteral("B2"), true));
  EXPECT_EQ(b, list.findTask(QStringLiteral("B2")));
  EXPECT_EQ(nullptr, list.findTask(QStringLiteral("B")));
  EXPECT_EQ(nullptr, list.findTask(QString()));

  // A task taken out by index is the caller's: the list may go first.
  auto *owned = new KxQTaskListData(QStringLiteral("M"), 0, nullptr, -1);
  QPointer<KxQTaskData> kept =
      new KxQTaskData(QStringLiteral("kept"), QString(), QString(), nullptr);
  owned->append(kept, true);
  EXPECT_TRUE(owned->removeAt(0, true));
  delete owned;
  flushEvents();
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(nullptr, kept->parentTaskList());
  delete kept.data();

  // Near a hint: the nearest place, the lower first at equal distance.
  {
    KxQTaskListData near(QStringLiteral("N"), 0, nullptr, -1);
    std::vector<KxQTaskData *> tasks;
    for (const char *name : {"p", "q", "p", "r", "s"})
    {
      tasks.push_back(new KxQTaskData(QLatin1String(name), QString(), QString(), nullptr));
      near.append(tasks.back(), false);
    }
    KxQTaskData *p = tasks[0];
    near.removeAt(2, false);
    near.insert(3, p, false); // p at 0 and 3
    const struct
    {
      KxQTaskData *task;
      int hint;
      int expected;
    } cases[] = {{p, 0, 0},  {p, 1, 0},        {p, 2, 3},         {p, 4, 3},       {p, 9, 0},
                 {p, -1, 0}, {tasks[4], 0, 4}, {tasks[2], 1, -1}, {nullptr, 1, -1}};
    for (const auto &c : cases)
      EXPECT_EQ(c.expected, near.indexOfNear(c.task, c.hint)) << c.hint;
    near.clear(false, false);
    for (KxQTaskData *task : tasks)
      delete task;
  }

  QSignalSpy removing(&list, SIGNAL(aboutToRemoveTask(QString, QString, int)));
  list.clear(true, false);
  ASSERT_EQ(1, removing.count());
  EXPECT_EQ(-1, removing.at(0).at(2).toInt());
  list.clear(true, false);
  EXPECT_EQ(1, removing.count());
  delete a;
  delete b;
}

// ---------------------------------------------------------------------------
// Macros, routes, templates and execution

namespace
{
class TaskModelCommanderToolkit : public kxqtest::FakeToolkit
{
public:
  TaskModelCommanderToolkit(int id, KxQMapData *map = nullptr)
      : FakeToolkit(id, QStringLiteral("robot%1").arg(id)), myCommander(id), myMap(map)
  {
  }
  KxQRobotCommander *getRobotCommander() override { return &myCommander; }
  KxQMapData *getMapData(QObject *, const char *) override { return myMap; }

  kxqtest::RecordingCommander myCommander;
  QPointer<KxQMapData> myMap;
};

struct ToolkitScope
{
  explicit ToolkitScope(KxQMapData *map = nullptr, int id = 41)
      : toolkit(new TaskModelCommanderToolkit(id, map))
  {
    KxQRobotToolkit::setIt(toolkit);
  }
  ~ToolkitScope() { kxqtest::clearToolkits(); }
  TaskModelCommanderToolkit *toolkit;
};
} // namespace

TEST(KxQMacroTaskData, ExecutesThroughTheCommander)
{
  ToolkitScope scope;
  TaskModelMapFixture f(3);
  const int id = scope.toolkit->robotId();
  f.macroA->execute(id, false, QString());
  f.templ->execute(id, true, QStringLiteral("5 text"));
  f.route->execute(id, false, QString());
  f.route->execute(id, true, QString());
  f.route->patrolFromGoal(id, QStringLiteral("G1"), 2, true);
  f.route->patrolFromGoal(id, QStringLiteral("G1"), 2, false);
  const QList<QVariantList> expected = {
      {KxQRobotCommands::EXECUTE_MACRO, "A"},
      {KxQRobotCommands::EXECUTE_MACRO_TEMPLATE, "T", "5 text"},
      {KxQRobotCommands::PATROL_ROUTE_WITH_COUNT, "R1", 1},
      {KxQRobotCommands::PATROL_ROUTE, "R1"},
      {KxQRobotCommands::PATROL_ROUTE_FROM_INDEX, "R1", "G1", 2, -1},
      {KxQRobotCommands::PATROL_ROUTE_FROM_INDEX, "R1", "G1", 2, 1}};
  EXPECT_EQ(expected, scope.toolkit->myCommander.sent);

  MessageCapture capture(true);
  f.macroA->execute(999, false, QString());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"cmdr != NULL\"")));
}

TEST(KxQMacroTaskData, ClassesListsAndRoutes)
{
  TaskModelMapFixture f(3);
  // The route counts only its goals.
  EXPECT_EQ(3, f.route->goalCount());
  EXPECT_EQ(f.goals.at(1), f.route->findGoal(QStringLiteral("G1")));
  EXPECT_TRUE(f.route->isRouteGoalList());
  EXPECT_FALSE(f.map->isRouteGoalList());
  // Renaming the macro renames its list.
  EXPECT_TRUE(f.macroC->rename(QStringLiteral("C2"), true));
  EXPECT_EQ(QStringLiteral("C2"), f.macroC->taskList(0)->taskListName());
  // Its classes are those of its steps.
  EXPECT_EQ(QStringList({"Control"}), f.macroC->taskClassList());
  // A macro answers no parameters.
  KxConfigArg param = taskTextArg("p", "v");
  EXPECT_EQ(nullptr, f.macroC->params());
  EXPECT_FALSE(f.macroC->addParam(&param));

  // A macro placed in a list that allows Movement only accepts Movement.
  auto *holder = new KxQMacroTaskData(QStringLiteral("Holder"), QString(), f.map.get());
  auto *inner = new KxQMacroTaskData(QStringLiteral("Inner"), QString(), f.map.get());
  f.macroList->append(holder, true);
  f.macroList->append(inner, true);
  auto *ref = new KxQMacroRefTaskData(inner);
  holder->taskList(0)->append(ref, true);
  ref->restrictTaskClasses({QStringLiteral("Movement"), QStringLiteral("Control")});
  ref->restrictTaskClasses({QStringLiteral("Movement")});
  // The holder restricts nothing, so the reference's own classes count.
  EXPECT_EQ(QStringList({"Movement"}), inner->allowedTaskClasses());
  KxQTaskData move(QStringLiteral("Move"), QString(), QStringLiteral("Movement"), nullptr);
  EXPECT_TRUE(inner->canContain(&move));
  EXPECT_FALSE(inner->canContain(f.macroA)); // its steps are Control
}

TEST(KxQMacroTemplateTaskData, SpecificationAndUserParameters)
{
  KxQMacroTemplateTaskData templ(QStringLiteral("T"), QString(), nullptr);
  EXPECT_EQ(1, templ.parameterCount());
  EXPECT_TRUE(templ.isMacroTemplate());
  EXPECT_EQ(1, templ.paramSpecRowCount());
  EXPECT_EQ(0, templ.userParams()->rowCount());
  templ.paramsChanged(false);
  ASSERT_EQ(1, templ.userParams()->rowCount());
  EXPECT_EQ(QStringLiteral("$1"), templ.userParams()->index(0, 1).data().toString());
  EXPECT_EQ(int(KxConfigArg::STRING), templ.userParams()->index(0, 9).data().toInt());

  struct Case
  {
    int count;
    const char *types[3];
    QStringList names;
    QList<int> kinds;
  };
  const Case cases[] = {
      {3, {"Text", "integer", "DOUBLE"}, {"$1", "$2", "$3"}, {3, 1, 2}},
      {3, {"Text", "Colour", "Boolean"}, {"$1", "$3"}, {3, 4}},
      {2, {"Double", "Double", "Double"}, {"$1", "$2"}, {2, 2}},
  };
  MessageCapture capture(true);
  for (const Case &c : cases)
  {
    KxQArgModel *spec = templ.params();
    const QModelIndex top = spec->index(0, 0);
    spec->setData(spec->index(0, 4, top), c.count);
    for (int n = 1; n <= 3; ++n)
    {
      const QModelIndex group = spec->index(n, 0, top);
      spec->setData(spec->index(0, 4, group), QString::fromLatin1(c.types[n - 1]));
      spec->setData(spec->index(1, 4, group), QStringLiteral("about $%1").arg(n));
    }
    templ.paramsChanged(false);
    KxQArgModel *user = templ.userParams();
    QStringList names;
    QList<int> kinds;
    for (int i = 0; i < user->rowCount(); ++i)
    {
      names.append(user->index(i, 1).data().toString());
      kinds.append(user->index(i, 9).data().toInt());
    }
    EXPECT_EQ(c.names, names) << c.count;
    EXPECT_EQ(c.kinds, kinds) << c.count;
  }
  EXPECT_EQ(QStringLiteral("about $1"), templ.userParams()->index(0, 8).data().toString());
  // The type of a group beyond the count; placeholders of other forms.
  EXPECT_EQ(int(KxConfigArg::DOUBLE), templ.paramType(QStringLiteral("$3")));
  EXPECT_EQ(0, templ.paramType(QStringLiteral("$0")));
  EXPECT_EQ(0, templ.paramType(QStringLiteral("$12")));
  EXPECT_TRUE(capture.contains(QStringLiteral("isValidMacroTemplateArgValue")));
  KxConfigArg group3(KxConfigArg::LIST, "Parameter $3", "");
  KxConfigArg groupX(KxConfigArg::LIST, "Parameter $x", "");
  KxConfigArg group12(KxConfigArg::LIST, "Parameter $12", "");
  KxConfigArg text("Parameter $3", "", "");
  EXPECT_EQ(2, templ.paramSpecIndex(&group3));
  EXPECT_EQ(-1, templ.paramSpecIndex(&groupX));
  EXPECT_EQ(-1, templ.paramSpecIndex(&group12));
  EXPECT_EQ(-1, templ.paramSpecIndex(&text));

  KxQMacroTaskData plain(QStringLiteral("P"), QString(), nullptr);
  templ.copyDataTo(&plain);
  EXPECT_TRUE(capture.contains(QStringLiteral("targetMacroTemplate != NULL")));
}

// ---------------------------------------------------------------------------
// Coordinate subjects' task lists

TEST(KxQCoordDataSubject, DefinesTaskLists)
{
  KxQPoseData dock(0, 1, true);
  EXPECT_FALSE(dock.setTaskListInfo(2, {"a", "b"}, {"x"}, {}));
  EXPECT_EQ(nullptr, dock.taskModel());
  EXPECT_TRUE(dock.setTaskListInfo(0, {}, {}, {}));
  EXPECT_EQ(nullptr, dock.taskModel());
  EXPECT_TRUE(dock.setTaskListInfo(0, {}, {}, {"Movement"}));
  ASSERT_NE(nullptr, dock.taskModel());
  EXPECT_EQ(0, dock.taskModel()->rowCount());
  EXPECT_TRUE(dock.setTaskListInfo(2, {"Before", "After"}, {"before", "after"}, {"Movement"}));
  EXPECT_EQ(2, dock.taskModel()->rowCount());
  EXPECT_TRUE(dock.isTaskListEmpty(1));
  ASSERT_NE(nullptr, dock.taskList(0));
  EXPECT_EQ(1, dock.taskListIndex(QStringLiteral("After")));
  EXPECT_EQ(-1, dock.taskListIndex(QStringLiteral("after")));
  // Ids and names are kept as their UTF-8 reads back: none null, a lone
  // surrogate replaced, and found by that form.
  const QString lone = QStringLiteral("A") + QChar(0xD800);
  KxQPoseData kept(0, 1, true);
  EXPECT_TRUE(kept.setTaskListInfo(2, {QString(), lone}, {QString(), lone}, {QString()}));
  for (const QStringList &list : {kept.taskListIds(), kept.taskListNames()})
  {
    ASSERT_EQ(2, list.size());
    EXPECT_FALSE(list.at(0).isNull());
    EXPECT_EQ(QString::fromUtf8(lone.toUtf8()), list.at(1));
  }
  EXPECT_FALSE(kept.allowedTaskClasses().at(0).isNull());
  EXPECT_EQ(0, kept.taskListIndex(QString()));
  EXPECT_EQ(1, kept.taskListIndex(lone));
  // Only tasks of an allowed class; a macro when all its steps are.
  KxQTaskData move(QStringLiteral("Move"), QString(), QStringLiteral("Movement"), nullptr);
  KxQTaskData say(QStringLiteral("Say"), QString(), QStringLiteral("Audio"), nullptr);
  EXPECT_TRUE(dock.canContain(&move));
  EXPECT_FALSE(dock.canContain(&say));
  KxQMacroTaskData macro(QStringLiteral("M"), QString(), nullptr);
  macro.taskList(0)->append(move.clone(), true);
  EXPECT_TRUE(dock.canContain(&macro));
  macro.taskList(0)->append(say.clone(), true);
  EXPECT_FALSE(dock.canContain(&macro));
  // The object's task while it lives.
  auto *first = new KxQTaskData(QStringLiteral("t1"), QString(), QString(), nullptr);
  KxQTaskData second(QStringLiteral("t2"), QString(), QString(), nullptr);
  EXPECT_TRUE(dock.setObjectTask(first));
  EXPECT_FALSE(dock.setObjectTask(&second));
  delete first;
  EXPECT_TRUE(dock.setObjectTask(&second));
  dock.addReferencingTask(&second);
  dock.addReferencingTask(&second);
  dock.removeReferencingTask(&second);
  EXPECT_EQ(1, dock.referencingTasks().size());
  dock.setObjectTask(nullptr);
  dock.removeReferencingTask(&second);

  // A goal has its two lists; a copy has them too.
  KxQGoalData goal(1);
  EXPECT_EQ(QStringList({"GoalBefore", "GoalAfter"}), goal.taskListIds());
  goal.taskList(0)->append(move.clone(), true);
  std::unique_ptr<KxQCoordDataSubject> copy(goal.clone("G2"));
  EXPECT_EQ(2, copy->taskListCount());
  ASSERT_NE(nullptr, copy->taskList(0));
  EXPECT_EQ(1, copy->taskList(0)->taskCount());
}

// ---------------------------------------------------------------------------
// Binding references

TEST(KxQGoalTaskData, BindsFollowsAndLetsGoOfItsGoal)
{
  TaskModelMapFixture f(10);
  KxQGoalTaskData task(QStringLiteral("goto"), QString(), QString(), f.map.get());
  EXPECT_EQ(QStringLiteral("goto (a goal)"), task.className());
  KxQArgModel *params = task.params();
  params->setData(params->index(0, 4), QStringLiteral("$4"));
  task.paramsChanged(true);
  EXPECT_EQ(QStringLiteral("goto $4"), task.className());
  EXPECT_EQ(nullptr, task.goal());
  params->setData(params->index(0, 4), QStringLiteral("G7"));
  task.paramsChanged(true);
  ASSERT_EQ(f.goals.at(7), task.goal());
  EXPECT_EQ(QStringLiteral("G7"), task.className());
  EXPECT_EQ(5, task.childTaskCount());

  // The goal's rename reaches the task and its parameter; routes changed.
  f.map->resetEdited();
  QSignalSpy renamed(&task, SIGNAL(taskNameChanged(QString, QString)));
  f.goals.at(7)->setTag(QStringLiteral("G77"));
  flushEvents();
  ASSERT_EQ(1, renamed.count());
  EXPECT_EQ(QStringLiteral("G77"), renamed.at(0).at(0).toString());
  EXPECT_EQ(QStringLiteral("G77"), params->index(0, 4).data().toString());
  EXPECT_TRUE(f.map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  // Renaming the task renames the goal, not the task.
  EXPECT_TRUE(task.rename(QStringLiteral("G78"), true));
  EXPECT_EQ(QStringLiteral("G78"), f.goals.at(7)->tag());
  EXPECT_EQ(QStringLiteral("goto"), task.taskName());

  // The goal goes.
  QSignalSpy gone(&task, SIGNAL(goalDestroyed()));
  KxQGoalData *goal = f.goals.takeAt(7);
  f.map->takeObject(goal, false, KxQMapData::ACTIVE_OBJECTS);
  delete goal;
  EXPECT_EQ(1, gone.count());
  EXPECT_EQ(nullptr, task.goal());
  EXPECT_EQ(0, task.taskListCount());
  MessageCapture capture(true);
  EXPECT_FALSE(task.rename(QStringLiteral("x"), true));
  task.setTaskListEnabled(1, false, true); // no goal: nothing
}

TEST(KxQMacroRefTaskData, OutlivesItsMacro)
{
  TaskModelMapFixture f(3);
  auto *doomed = new KxQMacroTaskData(QStringLiteral("Doomed"), QString(), f.map.get());
  f.macroList->append(doomed, true);
  auto *ref = new KxQMacroRefTaskData(doomed);
  f.route->taskList(0)->append(ref, true);
  QSignalSpy renamed(ref, SIGNAL(taskNameChanged(QString, QString)));
  EXPECT_TRUE(doomed->rename(QStringLiteral("Doomed2"), true));
  EXPECT_EQ(1, renamed.count());
  EXPECT_EQ(QStringLiteral("Doomed2"), ref->taskName());
  EXPECT_TRUE(f.macroList->remove(doomed, true));
  delete doomed;
  EXPECT_EQ(QStringLiteral("Unresolved Macro"), ref->taskName());
  EXPECT_EQ(QStringLiteral("Unresolved Macro"), ref->className());
  EXPECT_EQ(QString(""), ref->description());
  EXPECT_EQ(0, ref->taskListCount());
  EXPECT_EQ(nullptr, ref->clone());

  // A reference to a template carries its parameters and follows them.
  f.templ->paramsChanged(false);
  KxQMacroRefTaskData use(f.templ);
  EXPECT_EQ(1, use.params()->rowCount());
  KxArgumentBuilder builder;
  builder.addPlain("hello");
  use.setParamsBuilder(&builder);
  EXPECT_EQ(QStringLiteral("hello"), use.params()->index(0, 4).data().toString());
  KxQArgModel *spec = f.templ->params();
  spec->setData(spec->index(0, 4, spec->index(0, 0)), 2);
  f.templ->paramsChanged(true);
  EXPECT_EQ(2, use.params()->rowCount());
  EXPECT_EQ(QStringLiteral("hello"), use.params()->index(0, 4).data().toString());
}

TEST(KxQCoordTaskData, FollowsItsObjectAndRefusesRenamesOfHiddenTypes)
{
  TaskModelMapFixture f(1);
  f.map->prototypeMgr()->registerType(QStringLiteral("Hidden"), nullptr,
                                      new KxQPoseData(0, 1, true), QStringLiteral("Hidden"),
                                      QString(), QString(), KxQMapPrototypeMgr::ALWAYS_OFF);
  auto *dock = new KxQPoseData(0, 1, true);
  dock->setTag(QStringLiteral("Dock1"));
  dock->setInitialized(true);
  f.map->addObject(QStringLiteral("Dock"), dock, false, KxQMapData::ACTIVE_OBJECTS);
  KxQCoordTaskData task(dock, f.map.get());
  EXPECT_EQ(QStringLiteral("Dock1"), task.taskName());
  EXPECT_EQ(QStringLiteral("Dock1"), task.className());
  f.map->resetEdited();
  dock->setTag(QStringLiteral("Dock2"));
  flushEvents();
  EXPECT_EQ(QStringLiteral("Dock2"), task.taskName());
  EXPECT_TRUE(f.map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  EXPECT_TRUE(task.rename(QStringLiteral("Dock3"), true));
  EXPECT_EQ(QStringLiteral("Dock3"), dock->tag());

  auto *hidden = new KxQPoseData(0, 1, true);
  hidden->setTag(QStringLiteral("H1"));
  f.map->addObject(QStringLiteral("Hidden"), hidden, false, KxQMapData::ACTIVE_OBJECTS);
  KxQCoordTaskData hiddenTask(hidden, f.map.get());
  EXPECT_FALSE(hiddenTask.rename(QStringLiteral("H2"), true));
  EXPECT_EQ(QStringLiteral("H1"), hidden->tag());

  KxQCoordTaskData unbound(nullptr, f.map.get());
  EXPECT_EQ(QStringLiteral("(empty task)"), unbound.className());
  EXPECT_EQ(0, unbound.taskListCount());
}

TEST(KxQArgModel, MapItemParameterFollowsItsObject)
{
  TaskModelMapFixture f(3);
  ToolkitScope scope(f.map.get(), 42);
  f.map->setMapToolkitId(42);
  auto *dock = new KxQPoseData(0, 1, true);
  dock->setTag(QStringLiteral("Dock1"));
  dock->setInitialized(true);
  f.map->addObject(QStringLiteral("Dock"), dock, false, KxQMapData::ACTIVE_OBJECTS);
  std::list<KxConfigArg> args;
  args.push_back(taskTextArg("dock", "dock1", "MapItem:Dock"));
  args.push_back(taskTextArg("macro", "A", "Macro:"));
  args.push_back(taskTextArg("missing", "Nowhere", "MapItem:Dock"));
  KxQArgModel model(0, 42, KxQMapData::CAIRN_INFO_DATA, args);
  bool ok = true;
  model.updateRefObjects(&ok);
  EXPECT_FALSE(ok); // "Nowhere" is no object
  EXPECT_EQ(2, model.refObjectTaskCount());
  EXPECT_EQ(QStringLiteral("Dock1"), model.index(0, 4).data().toString());
  ASSERT_NE(nullptr, model.data(QModelIndex(), KxQArgModel::ARG_TASK_MODEL_ROLE).value<void *>());

  QSignalSpy renamed(&model, SIGNAL(mapItemRenamed(QModelIndex)));
  dock->setTag(QStringLiteral("Dock2"));
  flushEvents();
  EXPECT_EQ(QStringLiteral("Dock2"), model.index(0, 4).data().toString());
  EXPECT_EQ(1, renamed.count());
  // A copy shares the binding; destroying it leaves the original bound.
  std::unique_ptr<KxQArgModel> copy(model.clone());
  copy.reset();
  flushEvents();
  dock->setTag(QStringLiteral("Dock3"));
  flushEvents();
  EXPECT_EQ(QStringLiteral("Dock3"), model.index(0, 4).data().toString());

  f.map->takeObject(dock, false, KxQMapData::ACTIVE_OBJECTS);
  delete dock;
  flushEvents();
  EXPECT_EQ(QString(""), model.index(0, 4).data().toString());
  EXPECT_EQ(1, model.refObjectTaskCount());
  // The macro reference follows a rename of the macro.
  EXPECT_TRUE(f.macroA->rename(QStringLiteral("A2"), true));
  EXPECT_EQ(QStringLiteral("A2"), model.index(1, 4).data().toString());
  // Editing a reference rebinds it; the robot id change releases all.
  EXPECT_TRUE(model.setData(model.index(1, 4), QStringLiteral("B")));
  EXPECT_EQ(1, model.refObjectTaskCount());
  model.setRobotId(0);
  EXPECT_EQ(0, model.refObjectTaskCount());
}

// ---------------------------------------------------------------------------
// Validation and loops

TEST(KxQArgValidateParamsVisitor, ChecksPlaceholdersAndBlanks)
{
  KxQMacroTemplateTaskData templ(QStringLiteral("T"), QString(), nullptr);
  KxQArgModel *spec = templ.params();
  const QModelIndex top = spec->index(0, 0);
  spec->setData(spec->index(0, 4, top), 2);
  spec->setData(spec->index(0, 4, spec->index(2, 0, top)), QStringLiteral("Double"));
  std::list<KxConfigArg> args;
  args.push_back(KxConfigArg("count", 1, "", 0, 10));
  KxQArgModel model(0, 0, -1, args);
  model.setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
  model.setData(model.index(0, 4), QStringLiteral("$2"));
  KxQArgValidateParamsVisitor check(&model, &templ, QStringLiteral("T"));
  EXPECT_FALSE(model.visit(&check));
  EXPECT_TRUE(check.hasError());
  EXPECT_TRUE(check.errorText().contains(QStringLiteral("an Integer")))
      << check.errorText().toStdString();
  EXPECT_TRUE(check.errorText().contains(QStringLiteral("a Double")));
  model.setData(model.index(0, 4), QStringLiteral("$0"));
  KxQArgValidateParamsVisitor undefined(&model, &templ, QStringLiteral("T"));
  model.visit(&undefined);
  EXPECT_TRUE(undefined.errorText().contains(QStringLiteral("$0 is not defined")));

  std::list<KxConfigArg> texts;
  for (const char *name : {"A", "B"})
  {
    KxConfigArg blank = taskTextArg(name, "");
    blank.setConfigPriority(0);
    texts.push_back(blank);
  }
  KxConfigArg goal = taskTextArg("goal", "", "MapItem:GoalType");
  goal.setConfigPriority(0);
  texts.push_back(goal);
  KxConfigArg required = taskTextArg("required", "", "MapItem:Goal|Parent|Required");
  texts.push_back(required);
  KxQArgModel textModel(0, 0, -1, texts);
  KxQArgValidateParamsVisitor blanks(0);
  blanks.setRequireImportant(true);
  EXPECT_TRUE(textModel.visit(&blanks));
  EXPECT_EQ(QStringLiteral("A: The value field cannot be blank.\nB: The value field cannot be "
                           "blank.\nrequired: The value field cannot be blank."),
            blanks.errorText());
}

TEST(KxQArgMacroLoopVisitor, EndsOnMacrosNamingEachOther)
{
  TaskModelMapFixture f(1);
  // C is edited to run A; A and B name each other, neither names C.
  const QString edited = QStringLiteral("C");
  std::list<KxConfigArg> args;
  args.push_back(taskTextArg("macro", "A", "Macro:"));
  KxQArgModel model(0, 0, -1, args);
  KxQArgMacroLoopVisitor loop(f.macroList, &edited);
  EXPECT_TRUE(model.visit(&loop));
  EXPECT_FALSE(loop.hasError());

  // A value that leads back to the edited macro is refused.
  const QString editedA = QStringLiteral("a");
  std::list<KxConfigArg> toB;
  toB.push_back(taskTextArg("macro", "B", "Macro:"));
  KxQArgModel modelB(0, 0, -1, toB);
  KxQArgMacroLoopVisitor back(f.macroList, &editedA);
  EXPECT_FALSE(modelB.visit(&back));
  EXPECT_TRUE(back.errorText().contains(QStringLiteral("create a loop")));
  KxQArgMacroLoopVisitor self(f.macroList, &edited);
  std::list<KxConfigArg> toSelf;
  toSelf.push_back(taskTextArg("macro", "c", "Macro:"));
  KxQArgModel modelSelf(0, 0, -1, toSelf);
  EXPECT_FALSE(modelSelf.visit(&self));
}
