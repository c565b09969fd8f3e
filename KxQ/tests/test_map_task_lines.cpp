// Task, macro and route lines ("TaskInfo:", "MacroInfo:", "RouteInfo:"):
// read into the map's task lists, written back, refused lines.

#include "KxQMapLineTestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQArgTaskBuilderSequence.h"
#include "KxQMap/KxQArgTaskBuilderSwitch.h"
#include "KxQMap/KxQMacroInfoTaskDesc.h"
#include "KxQMap/KxQMacroInfoTemplateArgDesc.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQRouteInfoCoordTaskList.h"
#include "KxQMap/KxQRouteInfoDefault.h"
#include "KxQMap/KxQRouteInfoEveryTaskList.h"
#include "KxQMap/KxQRouteInfoGoalAttr.h"
#include "KxQMap/KxQRouteInfoGoalDoTask.h"
#include "KxQMap/KxQRouteInfoGoalTask.h"
#include "KxQMap/KxQRouteInfoMacroTask.h"
#include "KxQMap/KxQRouteInfoMacroTaskList.h"
#include "KxQMap/KxQRouteInfoRoute.h"
#include "KxQMap/KxQRouteInfoTask.h"
#include "KxQMap/KxQTaskInfoArgDesc.h"
#include "KxQMap/KxQTaskInfoGoalTaskDesc.h"
#include "KxQMap/KxQTaskInfoTaskDesc.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::joined;
using kxqtest::lineOf;
using kxqtest::Lines;
using kxqtest::MessageCapture;

namespace
{
struct TaskFixture
{
  TaskFixture()
  {
    taskDesc.setRegistered(true);
    goalDesc.setRegistered(true);
    argDesc.setRegistered(true);
  }
  ~TaskFixture()
  {
    map.reset();
    flushEvents();
  }
  int read(const QString &text)
  {
    std::unique_ptr<KxArgumentBuilder> line = lineOf(text);
    const QString keyword = QString::fromUtf8(line->getArg(0));
    KxQArgInfo *info = keyword == QLatin1String("TaskDesc") ? &taskDesc
                       : keyword == QLatin1String("GoalTaskDesc")
                           ? static_cast<KxQArgInfo *>(&goalDesc)
                           : &argDesc;
    return info->process(line.get());
  }
  /// The robot task list as the producer writes it.
  QStringList write()
  {
    Lines out;
    KxQArgTaskBuilderSwitch taskSwitch(&taskDesc);
    taskSwitch.addTaskBuilder(&goalDesc);
    KxQTaskListData *list = robotTasks();
    for (int i = 0; i < list->taskCount(); ++i)
    {
      KxQTaskData *task = list->taskAt(i);
      taskSwitch.addArgBuilder(&out.lines, list, task, nullptr);
      std::function<void(KxConfigArg *)> walk = [&](KxConfigArg *param)
      {
        if (argDesc.addArgBuilder(&out.lines, list, task, param) != 1)
          return;
        if (std::list<KxConfigArg> *children = param->getArgList())
          for (KxConfigArg &child : *children)
            walk(&child);
      };
      KxQArgModel *model = task->params();
      for (int row = 0; model != nullptr && row < model->rowCount(); ++row)
        walk(model->argForIndex(model->index(row, 0)));
    }
    return out.texts();
  }
  KxQTaskListData *robotTasks() { return map->taskList(KxQMapData::ROBOT_TASK_LIST); }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString(), nullptr);
  KxQTaskInfoTaskDesc taskDesc{map.get(), "TaskDesc", "TaskInfo", 0};
  KxQTaskInfoGoalTaskDesc goalDesc{map.get(), "GoalTaskDesc", "TaskInfo", 0};
  KxQTaskInfoArgDesc argDesc{map.get(), "ArgDesc", "TaskInfo", 0};
};

const char *const TASK_LINES[] = {
    "TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio||Speech\" \"Label=Talk\"",
    "ArgDesc \"Name=text\" \"Parent=say\" \"Type=string\" \"Priority=Important\" \"Desc=What\" "
    "\"Value=hello\"",
    "ArgDesc \"Name=volume\" \"Parent=say\" \"Type=int\" \"Priority=Normal\" \"Desc=\" "
    "\"Value=5\" \"Min=0\" \"Max=10\"",
    "ArgDesc \"Name=count\" \"Parent=say\" \"Type=int\" \"Priority=Detailed\" \"Desc=\" "
    "\"Value=1\"",
    "ArgDesc \"Name=rate\" \"Parent=say\" \"Type=double\" \"Priority=Normal\" \"Desc=\" "
    "\"Value=1.5\"",
    "ArgDesc \"Name=loud\" \"Parent=say\" \"Type=bool\" \"Priority=Normal\" \"Desc=\" "
    "\"Value=false\"",
    "ArgDesc \"Name=voice\" \"Parent=say\" \"Type=list\" \"Priority=Normal\" \"Desc=Voice\"",
    "ArgDesc \"Name=pitch\" \"Parent=say\" \"Type=int\" \"Priority=Normal\" \"Desc=\" "
    "\"ParentParam=voice\" \"Value=3\"",
    "GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"",
    "ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" \"Desc=Goal\" "
    "\"Value=\" \"Display=MapItem:GoalType\""};

/// Robot tasks "say" (five parameters) and "goto", read from TASK_LINES.
void readTaskTypes(TaskFixture *f)
{
  for (const char *text : TASK_LINES)
    ASSERT_EQ(1, f->read(QString::fromLatin1(text))) << text;
}
} // namespace

TEST(KxQTaskInfo, TaskTypesReadAndWriteBack)
{
  TaskFixture f;
  readTaskTypes(&f);
  KxQTaskData *say = f.robotTasks()->findTask(QStringLiteral("say"));
  ASSERT_NE(nullptr, say);
  // The empty category between the two is refused.
  EXPECT_EQ(QStringList({"Audio", "Speech"}), say->taskClassList());
  EXPECT_EQ(QStringLiteral("Talk"), say->className());
  EXPECT_FALSE(say->params()->data(QModelIndex(), KxQArgModel::EDITABLE_ROLE).toBool());
  KxConfigArg *count = say->params()->findArg({QStringLiteral("count")});
  ASSERT_NE(nullptr, count);
  EXPECT_EQ(INT_MIN, count->getMinInt());
  EXPECT_EQ(INT_MAX, count->getMaxInt());
  EXPECT_EQ(2, count->getConfigPriority());
  KxConfigArg *pitch = say->params()->findArg({QStringLiteral("voice"), QStringLiteral("pitch")});
  ASSERT_NE(nullptr, pitch);
  EXPECT_EQ(3, pitch->getInt());
  // The goto task has only the parameter of its line.
  KxQTaskData *go = f.robotTasks()->findTask(QStringLiteral("goto"));
  ASSERT_NE(nullptr, qobject_cast<KxQGoalTaskData *>(go));
  ASSERT_EQ(1, go->params()->rowCount());
  EXPECT_STREQ("goal", go->params()->argForIndex(go->params()->index(0, 0))->getName());

  const QStringList written = f.write();
  const QStringList expected = {
      "TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio|Speech\" \"Label=Talk\"",
      "ArgDesc \"Name=text\" \"Parent=say\" \"Type=string\" \"Priority=Important\" \"Desc=What\" "
      "\"Value=hello\" \"Label=text\"",
      "ArgDesc \"Name=volume\" \"Parent=say\" \"Type=int\" \"Priority=Normal\" \"Desc=\" "
      "\"Value=5\" \"Min=0\" \"Max=10\" \"Label=volume\"",
      "ArgDesc \"Name=count\" \"Parent=say\" \"Type=int\" \"Priority=Detailed\" \"Desc=\" "
      "\"Value=1\" \"Label=count\"",
      "ArgDesc \"Name=rate\" \"Parent=say\" \"Type=double\" \"Priority=Normal\" \"Desc=\" "
      "\"Value=1.5\" \"Label=rate\"",
      "ArgDesc \"Name=loud\" \"Parent=say\" \"Type=bool\" \"Priority=Normal\" \"Desc=\" "
      "\"Value=false\" \"Label=loud\"",
      "ArgDesc \"Name=voice\" \"Parent=say\" \"Type=list\" \"Priority=Normal\" \"Desc=Voice\" "
      "\"Label=voice\"",
      "ArgDesc \"Name=pitch\" \"Parent=say\" \"Type=int\" \"Priority=Normal\" \"Desc=\" "
      "\"ParentParam=voice\" \"Value=3\" \"Label=pitch\"",
      "GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"",
      "ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" \"Desc=Goal\" "
      "\"Value=\" \"Display=MapItem:GoalType\" \"Label=goal\""};
  EXPECT_EQ(joined(expected), joined(written));
  // What was written reads back into an equal catalogue.
  TaskFixture again;
  for (const QString &line : written)
    ASSERT_EQ(1, again.read(line)) << line.toStdString();
  EXPECT_EQ(joined(written), joined(again.write()));
}

TEST(KxQTaskInfo, RefusedLines)
{
  TaskFixture f;
  ASSERT_EQ(1, f.read(QStringLiteral("TaskDesc \"Name=beep\"")));
  struct Case
  {
    const char *line;
    const char *message;
  };
  const Case cases[] = {
      {"TaskDesc \"Desc=no name\"", "cannot add task with no name"},
      {"TaskDesc \"Name=x\" \"NumArgs=many\"", "invalid numArgs = many, task x not created"},
      {"TaskDesc \"Name=beep\"", "task \"beep\" already defined"},
      {"ArgDesc \"Name=a\" \"Parent=nothing\" \"Type=int\" \"Priority=Normal\"",
       "cannot find task = nothing for arg = a"},
      {"ArgDesc \"Name=a\" \"Parent=beep\" \"Type=Int\" \"Priority=Normal\"", "invalid type = Int"},
      {"ArgDesc \"Name=a\" \"Parent=beep\" \"Type=int\" \"Priority=High\"",
       "invalid priority = High"},
      {"ArgDesc \"Name=a\" \"Parent=beep\" \"Type=bool\" \"Priority=Normal\"",
       "error processing param a in task beep"},
      {"ArgDesc \"Name=a\" \"Parent=beep\" \"Type=string\" \"Priority=Normal\" \"Length=long\"",
       "error processing param a in task beep"},
      {"ArgDesc \"Name=a\" \"Parent=beep\" \"Type=int\" \"Priority=Normal\" \"ParentParam=none\"",
       "error finding param"},
  };
  for (const Case &c : cases)
  {
    MessageCapture messages;
    EXPECT_EQ(2, f.read(QString::fromLatin1(c.line))) << c.line;
    EXPECT_TRUE(messages.contains(QString::fromLatin1(c.message))) << c.line;
  }
  EXPECT_EQ(1, f.robotTasks()->taskCount());
  EXPECT_EQ(0, f.robotTasks()->findTask(QStringLiteral("beep"))->params()->rowCount());
  // Odd values that still make a parameter: a string of another length, a
  // bool of any other text.
  EXPECT_EQ(1, f.read(QStringLiteral("ArgDesc \"Name=s\" \"Parent=beep\" \"Type=string\" "
                                     "\"Priority=Normal\" \"Value=abc\" \"Length=5\"")));
  EXPECT_EQ(1, f.read(QStringLiteral("ArgDesc \"Name=b\" \"Parent=beep\" \"Type=bool\" "
                                     "\"Priority=Normal\" \"Value=yes\"")));
  KxConfigArg *b = f.robotTasks()->findTask(QStringLiteral("beep"))->params()->findArg({"b"});
  ASSERT_NE(nullptr, b);
  EXPECT_FALSE(b->getBool());
  // A priority without a name cannot be written.
  KxConfigArg odd("odd", 1);
  odd.setConfigPriority(3);
  Lines out;
  EXPECT_EQ(2, f.argDesc.addArgBuilder(&out.lines, nullptr,
                                       f.robotTasks()->findTask(QStringLiteral("beep")), &odd));
  EXPECT_TRUE(out.lines.empty());
}

namespace
{
struct MacroFixture
{
  ~MacroFixture()
  {
    map.reset();
    flushEvents();
  }
  KxQTaskListData *macros() { return map->taskList(KxQMapData::MACRO_TASK_LIST); }
  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString(), nullptr);
  KxQMacroInfoTaskDesc plainDesc{map.get(), false, "MacroDesc", "MacroInfo", 3};
  KxQMacroInfoTaskDesc templateDesc{map.get(), true, "MacroTemplateDesc", "MacroInfo", 3};
  KxQMacroInfoTemplateArgDesc argDesc{map.get(), "ArgDesc", "MacroInfo", 3};
};

/// The list a template's parameters hang under.
QString paramList()
{
  return KxQMacroTemplateTaskData::paramListName();
}
} // namespace

TEST(KxQMacroInfo, MacrosAndTemplateArgs)
{
  MacroFixture f;
  ASSERT_EQ(1,
            f.plainDesc.process(lineOf("MacroDesc \"Name=M1\" \"Desc=plain\" \"Class=X\"").get()));
  ASSERT_EQ(1, f.templateDesc.process(lineOf("MacroTemplateDesc \"Name=T1\" \"Desc=tmpl\"").get()));
  KxQTaskData *m1 = f.macros()->findTask(QStringLiteral("M1"));
  auto *t1 = qobject_cast<KxQMacroTemplateTaskData *>(f.macros()->findTask(QStringLiteral("T1")));
  ASSERT_NE(nullptr, m1);
  ASSERT_NE(nullptr, t1);
  EXPECT_FALSE(m1->isMacroTemplate());
  EXPECT_FALSE(m1->taskClassList().contains(QStringLiteral("X")));

  const QString argLine =
      QStringLiteral("ArgDesc \"Name=%1\" \"Parent=T1\" \"Type=%2\" \"Priority=Important\" "
                     "\"ParentParam=%3\" \"Value=%4\"");
  ASSERT_EQ(
      1, f.argDesc.process(lineOf(argLine.arg("ParameterCount", "int", paramList(), "2")).get()));
  ASSERT_EQ(1,
            f.argDesc.process(
                lineOf(argLine.arg("Type", "string",
                                   QStringLiteral("%1|Parameter $2").arg(paramList()), "Integer"))
                    .get()));
  struct Case
  {
    QString line;
    const char *message;
  };
  const Case cases[] = {
      {argLine.arg("Nope", "int", paramList(), "1"), "error finding"},
      {argLine.arg("Parameter $1", "int", paramList(), "1"), "mismatched arg type"},
      {argLine.arg("ParameterCount", "int", paramList(), "12"), "error setting value"},
  };
  for (const Case &c : cases)
  {
    MessageCapture messages;
    EXPECT_EQ(2, f.argDesc.process(lineOf(c.line).get())) << c.line.toStdString();
    EXPECT_TRUE(messages.contains(QString::fromLatin1(c.message))) << c.line.toStdString();
  }
  EXPECT_EQ(2, t1->parameterCount());
  ASSERT_TRUE(f.templateDesc.updateMacros());
  ASSERT_NE(nullptr, t1->userParams());
  ASSERT_EQ(2, t1->userParams()->rowCount());
  EXPECT_EQ(KxConfigArg::INT,
            t1->userParams()->argForIndex(t1->userParams()->index(1, 0))->getType());

  // Written: one line per macro by kind; template groups up to the count.
  Lines out;
  KxQArgTaskBuilderSwitch macroSwitch(&f.plainDesc);
  macroSwitch.addTaskBuilder(&f.templateDesc);
  EXPECT_EQ(1, macroSwitch.addArgBuilder(&out.lines, f.macros(), m1, nullptr));
  EXPECT_EQ(1, macroSwitch.addArgBuilder(&out.lines, f.macros(), t1, nullptr));
  EXPECT_EQ(QStringList({"MacroDesc \"Name=M1\" \"Desc=plain\"",
                         "MacroTemplateDesc \"Name=T1\" \"Desc=tmpl\""}),
            out.texts());
  KxConfigArg *spec = t1->params()->findArg({paramList()});
  ASSERT_NE(nullptr, spec);
  int groups = 0;
  for (KxConfigArg &child : *spec->getArgList())
    if (child.isListType() && f.argDesc.addArgBuilder(&out.lines, f.macros(), t1, &child) == 1)
      ++groups;
  EXPECT_EQ(2, groups);
}

namespace
{
/// Task types, a goal, a macro template and a descriptor set as the
/// producer registers it.
struct RouteFixture : TaskFixture
{
  RouteFixture()
  {
    readTaskTypes(this);
    auto *goal = new KxQGoalData(0);
    goal->setTag(QStringLiteral("G1"));
    map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
    auto *hidden = new KxQGoalData(0);
    hidden->setTag(QStringLiteral("_G2"));
    map->addObject(QStringLiteral("Goal"), hidden, false, KxQMapData::INACTIVE_OBJECTS);
    for (KxQArgInfo *info : all)
      info->setRegistered(true);
    KxQRouteInfo::resetParseState();
  }
  int read(const QString &text)
  {
    std::unique_ptr<KxArgumentBuilder> line = lineOf(text);
    const QString keyword = QString::fromUtf8(line->getArg(0));
    for (KxQArgInfo *info : all)
      if (info->getKeyword() == keyword)
        return info->process(line.get());
    return fallback.process(line.get());
  }
  /// A list line and its tasks as the producer writes them.
  QStringList write(KxQArgTaskBuilder *listBuilder, KxQTaskListData *list)
  {
    KxQArgTaskBuilderSequence goalSequence;
    for (KxQArgTaskBuilder *b : std::initializer_list<KxQArgTaskBuilder *>{
             &goalTask, &everyBefore, &goalBefore, &doGoal, &goalAfter, &everyAfter})
      goalSequence.addTaskBuilder(b);
    KxQArgTaskBuilderSwitch taskSwitch(&task);
    taskSwitch.addTaskBuilder(&goalSequence);
    taskSwitch.addTaskBuilder(&macroTask);
    Lines out;
    listBuilder->addArgBuilder(&out.lines, list, nullptr, nullptr);
    for (int i = 0; i < list->taskCount(); ++i)
      EXPECT_EQ(1, taskSwitch.addArgBuilder(&out.lines, list, list->taskAt(i), nullptr));
    return out.texts();
  }
  KxQRouteInfoRoute route{map.get(), "Route", "RouteInfo"};
  KxQRouteInfoEveryTaskList every0{map.get(), 0, "RouteInfo"};
  KxQRouteInfoMacroTaskList templateList{map.get(), "MacroTemplate", "RouteInfo", true};
  KxQRouteInfoMacroTaskList macroList{map.get(), "Macro", "RouteInfo", false};
  KxQRouteInfoTask task{map.get(), "Task", "RouteInfo", false};
  KxQRouteInfoGoalTask goalTask{map.get(), "GoalTask", "RouteInfo", true};
  KxQRouteInfoMacroTask macroTask{map.get(), "MacroTask", "RouteInfo"};
  KxQRouteInfoGoalAttr everyBefore{map.get(), 0, "RouteInfo"};
  KxQRouteInfoGoalAttr goalBefore{map.get(), 1, "RouteInfo"};
  KxQRouteInfoGoalDoTask doGoal{map.get(), "_goto", "RouteInfo"};
  KxQRouteInfoGoalAttr goalAfter{map.get(), 2, "RouteInfo"};
  KxQRouteInfoGoalAttr everyAfter{map.get(), 3, "RouteInfo"};
  KxQRouteInfoDefault fallback{map.get(), "RouteInfo"};
  KxQArgInfo *all[12] = {&route,      &every0,   &templateList, &macroList,
                         &task,       &goalTask, &macroTask,    &everyBefore,
                         &goalBefore, &doGoal,   &goalAfter,    &everyAfter};
};
} // namespace

TEST(KxQRouteInfo, RouteReadAndWriteBack)
{
  RouteFixture f;
  {
    MessageCapture messages;
    EXPECT_EQ(2, f.read(QStringLiteral("Task \"say\"")));
    EXPECT_TRUE(messages.contains(QStringLiteral("discarding task say due to no list")));
  }
  const QStringList lines = {"Route \"R1\"",
                             // Values up to the last that differs from the type (the third).
                             "Task \"say\" \"hello\" 5 2",
                             // An important first value and None: all up to the first, None keeps
                             // the default.
                             "Task \"say\" \"None\"", "GoalTask \"goto\" \"G1\"", "_goto \"G1\"",
                             "MacroTask \"Later\"", "Task \"say\" \"x\" 5 1 2.25 true"};
  for (const QString &line : lines)
    ASSERT_EQ(1, f.read(line)) << line.toStdString();
  ASSERT_EQ(1, f.read(QStringLiteral("Macro \"Later\"")));
  ASSERT_EQ(1, f.read(QStringLiteral("Task \"say\"")));
  EXPECT_TRUE(f.macroTask.resolveMacroReferences());

  auto *r1 = qobject_cast<KxQRouteData *>(
      f.map->taskList(KxQMapData::ROUTE_LIST)->findTask(QStringLiteral("R1")));
  ASSERT_NE(nullptr, r1);
  KxQTaskListData *steps = r1->taskList(0);
  ASSERT_EQ(5, steps->taskCount()) << steps->taskNames().join(',').toStdString();
  auto *go = qobject_cast<KxQGoalTaskData *>(steps->taskAt(2));
  ASSERT_NE(nullptr, go);
  EXPECT_EQ(QStringLiteral("G1"), go->goal()->tag());
  auto *ref = qobject_cast<KxQMacroRefTaskData *>(steps->taskAt(3));
  ASSERT_NE(nullptr, ref);
  EXPECT_EQ(QStringLiteral("Later"), ref->taskName());
  // The task after the macro's list line is the macro's.
  EXPECT_EQ(1, ref->macroTask()->taskList(0)->taskCount());

  const QStringList expected = {"Route \"R1\"",
                                "Task \"say\" \"hello\" 5 2",
                                "Task \"say\" \"hello\"",
                                "GoalTask \"goto\" \"G1\"",
                                "_goto \"G1\"",
                                "MacroTask \"Later\"",
                                "Task \"say\" \"x\" 5 1 2.25 true"};
  EXPECT_EQ(joined(expected), joined(f.write(&f.route, steps)));
}

TEST(KxQRouteInfo, ReferencesGoalsAndPlaceholders)
{
  RouteFixture f;
  // A goal line that names another goal fails; an inactive goal is found.
  ASSERT_EQ(1, f.read(QStringLiteral("Route \"R1\"")));
  ASSERT_EQ(1, f.read(QStringLiteral("GoalTask \"goto\" \"G1\"")));
  EXPECT_EQ(2, f.read(QStringLiteral("_goto \"Other\"")));
  EXPECT_EQ(1, f.read(QStringLiteral("_goto \"$1\"")));
  {
    MessageCapture messages;
    EXPECT_EQ(1, f.read(QStringLiteral("GoalTask \"goto\" \"_G2\"")));
    EXPECT_TRUE(messages.contains(QStringLiteral("is inactive or child")));
    // Bound to it, its target shown inactive; the active goal's is not.
    KxQTaskListData *steps = f.map->taskList(KxQMapData::ROUTE_LIST)->taskAt(0)->taskList(0);
    auto *toHidden = qobject_cast<KxQGoalTaskData *>(steps->taskAt(steps->taskCount() - 1));
    ASSERT_NE(nullptr, toHidden);
    EXPECT_EQ(QStringLiteral("_G2"), toHidden->goal()->tag());
    EXPECT_FALSE(toHidden->isTargetActive());
    EXPECT_TRUE(steps->taskAt(0)->isTargetActive());
  }
  KxQRouteInfoGoalTask strict(f.map.get(), "GoalTask", "RouteInfo", false);
  strict.setRegistered(true);
  EXPECT_EQ(2, strict.process(lineOf("GoalTask \"goto\" \"_G2\"").get()));
  // A reference to a macro the file never defines is removed.
  ASSERT_EQ(1, f.read(QStringLiteral("MacroTask \"Never\" \"1\"")));
  KxQTaskListData *steps = f.map->taskList(KxQMapData::ROUTE_LIST)->taskAt(0)->taskList(0);
  const int before = steps->taskCount();
  EXPECT_FALSE(f.macroTask.resolveMacroReferences());
  EXPECT_EQ(before - 1, steps->taskCount());

  // A placeholder for an INT parameter in a macro template's list.
  ASSERT_EQ(1, f.read(QStringLiteral("MacroTemplate \"T1\"")));
  KxQTaskData *t1 = f.map->taskList(KxQMapData::MACRO_TASK_LIST)->findTask(QStringLiteral("T1"));
  ASSERT_NE(nullptr, t1);
  EXPECT_EQ(QStringLiteral("User-defined macro"), t1->description());
  ASSERT_EQ(1, f.read(QStringLiteral("Task \"say\" \"hi\" \"$2\"")));
  KxQTaskData *say = t1->taskList(0)->taskAt(0);
  KxConfigArg *volume = say->params()->findArg({QStringLiteral("volume")});
  ASSERT_NE(nullptr, KxQConfigArg::getUserData(volume));
  EXPECT_EQ(QStringLiteral("$2"), KxQConfigArg::getUserData(volume)->getText());
  EXPECT_EQ(QStringList({"MacroTemplate \"T1\"", "Task \"say\" \"hi\" \"$2\""}),
            f.write(&f.templateList, t1->taskList(0)));
  // A plain macro's list is not written as a template's.
  ASSERT_EQ(1, f.read(QStringLiteral("Macro \"M1\"")));
  Lines out;
  KxQTaskData *m1 = f.map->taskList(KxQMapData::MACRO_TASK_LIST)->findTask(QStringLiteral("M1"));
  EXPECT_EQ(2, f.templateList.addArgBuilder(&out.lines, m1->taskList(0), nullptr, nullptr));

  // Unknown keywords: an object's obsolete list drops its tasks.
  EXPECT_EQ(1, f.read(QStringLiteral("OldList \"G1\"")));
  EXPECT_EQ(nullptr, KxQRouteInfo::currentTask());
  EXPECT_EQ(2, f.read(QStringLiteral("Task \"say\"")));
  EXPECT_EQ(0, f.read(QStringLiteral("OldList \"nothing\"")));
}

TEST(KxQRouteInfo, ParseStateAndDragAndDrop)
{
  RouteFixture f;
  ASSERT_EQ(1, f.read(QStringLiteral("Route \"R1\"")));
  // A new load starts without the list of the last one.
  KxQRouteInfo::resetParseState();
  EXPECT_EQ(2, f.read(QStringLiteral("Task \"say\"")));
  // Unregistered, as in drag and drop: the task is left to the caller.
  KxQRouteInfoTask drop(f.map.get(), "Task", "RouteInfo", false);
  EXPECT_EQ(1, drop.process(lineOf("Task \"say\" \"dropped\"").get()));
  std::unique_ptr<KxQTaskData> dropped(KxQRouteInfo::currentTask());
  ASSERT_NE(nullptr, dropped);
  EXPECT_EQ(nullptr, dropped->parentTaskList());
  EXPECT_STREQ("dropped", dropped->params()->findArg({QStringLiteral("text")})->getString());
  // The current list goes when its route goes.
  ASSERT_EQ(1, f.read(QStringLiteral("Route \"R2\"")));
  KxQTaskListData *routes = f.map->taskList(KxQMapData::ROUTE_LIST);
  KxQTaskData *r2 = routes->findTask(QStringLiteral("R2"));
  routes->remove(r2, true);
  delete r2;
  flushEvents();
  EXPECT_EQ(2, f.read(QStringLiteral("Task \"say\"")));
  // A route read twice is refused at its second list line.
  EXPECT_EQ(2, f.read(QStringLiteral("Route \"R1\"")));
}
