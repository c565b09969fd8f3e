// The task drag payload: its byte layout and the lines it carries, with
// ";" inside a line kept whole; dragged tasks written as lines and made
// again from them; the task list dialog shell.

#include "KxQMapLineTestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQTaskDraggable.h"
#include "KxQGui/KxQTaskListDialog.h"
#include "KxQMap/KxQMacroInfoTaskDesc.h"
#include "KxQMap/KxQMacroInfoTemplateArgDesc.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQRouteInfo.h"
#include "KxQMap/KxQTaskInfoArgDesc.h"
#include "KxQMap/KxQTaskInfoGoalTaskDesc.h"
#include "KxQMap/KxQTaskInfoTaskDesc.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::lineOf;
using kxqtest::MessageCapture;

namespace
{
/// A map with task types (some named with ";", markup and non-ASCII
/// text), a goal, a macro, a macro template of one argument and a route.
struct DragMap
{
  DragMap()
  {
    KxQTaskInfoTaskDesc taskDesc(map.get(), "TaskDesc", "TaskInfo", 0);
    KxQTaskInfoGoalTaskDesc goalDesc(map.get(), "GoalTaskDesc", "TaskInfo", 0);
    KxQTaskInfoArgDesc argDesc(map.get(), "ArgDesc", "TaskInfo", 0);
    for (KxQArgInfo *info : std::initializer_list<KxQArgInfo *>{&taskDesc, &goalDesc, &argDesc})
      info->setRegistered(true);
    const QStringList typeLines = {
        "TaskDesc \"Name=Wait\" \"Desc=waits\"",
        "ArgDesc \"Name=seconds\" \"Parent=Wait\" \"Type=int\" \"Priority=Normal\" \"Value=1\"",
        "TaskDesc \"Name=a;b\"",
        "TaskDesc \"Name=<b>bold</b>\"",
        QString::fromUtf8("TaskDesc \"Name=Z\xC3\xBCrich \xE2\x86\x92 Gen\xC3\xA8ve\""),
        "GoalTaskDesc \"Name=goto\"",
        "ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
        "\"Value=\" \"Display=MapItem:GoalType\""};
    for (const QString &text : typeLines)
    {
      std::unique_ptr<KxArgumentBuilder> line = lineOf(text);
      const QString keyword = QString::fromUtf8(line->getArg(0));
      KxQArgInfo *info = keyword == "TaskDesc"       ? static_cast<KxQArgInfo *>(&taskDesc)
                         : keyword == "GoalTaskDesc" ? static_cast<KxQArgInfo *>(&goalDesc)
                                                     : &argDesc;
      EXPECT_EQ(1, info->process(line.get())) << text.toStdString();
    }
    KxQMacroInfoTaskDesc macroDesc(map.get(), false, "MacroDesc", "MacroInfo", 3);
    KxQMacroInfoTaskDesc templateDesc(map.get(), true, "MacroTemplateDesc", "MacroInfo", 3);
    KxQMacroInfoTemplateArgDesc templateArgDesc(map.get(), "ArgDesc", "MacroInfo", 3);
    EXPECT_EQ(1, macroDesc.process(lineOf("MacroDesc \"Name=M1\"").get()));
    EXPECT_EQ(1, templateDesc.process(lineOf("MacroTemplateDesc \"Name=T1\"").get()));
    EXPECT_EQ(1, templateArgDesc.process(
                     lineOf(QString("ArgDesc \"Name=ParameterCount\" \"Parent=T1\" \"Type=int\" "
                                    "\"Priority=Important\" \"ParentParam=%1\" \"Value=1\"")
                                .arg(KxQMacroTemplateTaskData::paramListName()))
                         .get()));
    EXPECT_TRUE(templateDesc.updateMacros());
    auto *goal = new KxQGoalData(0);
    goal->setTag("G1");
    map->addObject("Goal", goal, false, KxQMapData::ACTIVE_OBJECTS);
    route = new KxQRouteData("R1", map.get());
    map->taskList(KxQMapData::ROUTE_LIST)->append(route, true);
    KxQRouteInfo::resetParseState();
  }
  ~DragMap()
  {
    map.reset();
    kxqtest::flushEvents();
  }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString("drag"), nullptr);
  KxQRouteData *route = nullptr;
};

QString payloadOf(const QStringList &lines)
{
  QString text;
  for (const QString &line : lines)
    text += KxQTaskDraggable::encodeLine(line) + ";";
  return text;
}
} // namespace

TEST(TaskDraggable, EmptyPayloadBytes)
{
  KxQTaskDraggable drag(nullptr);
  EXPECT_TRUE(drag.taskText().isNull());
  EXPECT_EQ(drag.kind(), 1);
  std::unique_ptr<QMimeData> mime(drag.createMimeData());
  EXPECT_TRUE(KxQTaskDraggable::hasTaskMimeData(mime.get()));
  // A null text (byte count 0xFFFFFFFF), then the kind, big-endian.
  EXPECT_EQ(mime->data("application/x-kxqtask").toHex(), QByteArray("ffffffff00000001"));
  EXPECT_EQ(KxQTaskDraggable::payload(QString(""), 2).toHex(), QByteArray("0000000000000002"));
  EXPECT_EQ(KxQTaskDraggable::payload("A;", 2).toHex(), QByteArray("000000040041003b00000002"));
}

TEST(TaskDraggable, LinesRoundTrip)
{
  struct Case
  {
    const char *name;
    QStringList lines;
  };
  const Case cases[] = {
      {"plain task", {"Task \"Wait\" \"Control\" 5"}},
      {"goto with lists", {"GoalTask \"G1\"", "_goalBefore \"Wait\" 1", "_everyAfter \"Beep\""}},
      {"macro reference with arguments", {"MacroTask \"M1\" \"$1\" \"text\""}},
      {"route", {"RouteTask \"R1\""}},
      {"name with ;", {"Task \"a;b\" \"Control\"", "Task \";\""}},
      {"markup", {"Task \"<b>bold</b>\""}},
      {"non-ASCII",
       {QString::fromUtf8("Task \"Z\xC3\xBC"
                          "rich \xE2\x86\x92 Gen\xC3\xA8ve\"")}},
  };
  for (const Case &c : cases)
  {
    KxQTaskDraggable drag(KxQTaskDraggable::GOAL_DRAG_KIND, {}, nullptr);
    QString text;
    for (const QString &line : c.lines)
      text += KxQTaskDraggable::encodeLine(line) + ";";
    drag.setTaskText(text);
    std::unique_ptr<QMimeData> mime(drag.createMimeData());
    QString readText;
    int kind = 0;
    ASSERT_TRUE(KxQTaskDraggable::readMimeData(mime.get(), &readText, &kind)) << c.name;
    EXPECT_EQ(kind, 2) << c.name;
    EXPECT_EQ(KxQTaskDraggable::lines(readText), c.lines) << c.name;
    // Lines without ";" are carried as they are.
    bool hasSeparator = false;
    for (const QString &line : c.lines)
      hasSeparator = hasSeparator || line.contains(';');
    if (!hasSeparator)
    {
      EXPECT_EQ(readText, c.lines.join(";") + ";") << c.name;
    }
  }
}

TEST(TaskDraggable, RefusesForeignOrShortPayloads)
{
  kxqtest::MessageCapture capture;
  QMimeData other;
  other.setText("Task");
  EXPECT_FALSE(KxQTaskDraggable::hasTaskMimeData(&other));
  EXPECT_FALSE(KxQTaskDraggable::readMimeData(&other, nullptr, nullptr));
  QMimeData cut;
  cut.setData("application/x-kxqtask", QByteArray::fromHex("00000010004100"));
  QString text;
  EXPECT_FALSE(KxQTaskDraggable::readMimeData(&cut, &text, nullptr));
  // A drag of no tasks leaves the text null.
  KxQTaskDraggable drag(3, {}, nullptr);
  EXPECT_TRUE(drag.taskText().isNull());
  EXPECT_TRUE(capture.contains("!taskList.isEmpty()"));
}

TEST(TaskDraggable, TasksWrittenAndMadeAgain)
{
  DragMap f;
  struct Case
  {
    const char *name;
    QStringList lines;
    QString className;
  };
  const Case cases[] = {
      {"plain task", {"Task \"Wait\" 5"}, "Wait"},
      {"macro reference with template argument", {"MacroTask \"T1\" \"7\""}, "T1"},
      {"route", {"RouteTask \"R1\""}, "R1"},
      {"name with ;", {"Task \"a;b\""}, "a;b"},
      {"markup", {"Task \"<b>bold</b>\""}, "<b>bold</b>"},
      {"non-ASCII",
       {QString::fromUtf8("Task \"Z\xC3\xBCrich \xE2\x86\x92 Gen\xC3\xA8ve\"")},
       QString::fromUtf8("Z\xC3\xBCrich \xE2\x86\x92 Gen\xC3\xA8ve")},
  };
  for (const Case &c : cases)
  {
    const QString text = payloadOf(c.lines);
    QList<KxQTaskData *> tasks = KxQTaskDraggable::decodeTaskInfos(text, f.map.get());
    ASSERT_EQ(tasks.size(), 1) << c.name;
    EXPECT_EQ(tasks.first()->taskName(), c.className) << c.name;
    for (KxQTaskData *task : tasks)
      task->setOwner(f.map.get());
    KxQTaskDraggable drag(KxQTaskDraggable::DEFAULT_KIND, tasks, nullptr);
    // Tasks whose parameters are not checked yet go as "RobotTask" lines;
    // the rest of each line is the same.
    EXPECT_EQ(QString(drag.taskText()).replace("RobotTask ", "Task "), text) << c.name;
    qDeleteAll(tasks);
  }
  // Several tasks in one payload, a goto task with an enabled list among
  // them; the value of the plain task is its own.
  const QStringList lines = {"Task \"Wait\" 9", "GoalTask \"goto\" \"G1\"", "_goalBefore \"G1\"",
                             "MacroTask \"M1\""};
  QList<KxQTaskData *> tasks = KxQTaskDraggable::decodeTaskInfos(payloadOf(lines), f.map.get());
  ASSERT_EQ(tasks.size(), 3);
  EXPECT_EQ(tasks[0]->params()->argForIndex(tasks[0]->params()->index(0, 0))->getInt(), 9);
  auto *go = qobject_cast<KxQGoalTaskData *>(tasks[1]);
  ASSERT_NE(go, nullptr);
  ASSERT_NE(go->goal(), nullptr);
  EXPECT_EQ(go->goal()->tag(), "G1");
  EXPECT_TRUE(go->isTaskListEnabled(1));
  auto *ref = qobject_cast<KxQMacroRefTaskData *>(tasks[2]);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->macroTask(), f.map->taskList(KxQMapData::MACRO_TASK_LIST)->findTask("M1"));
  qDeleteAll(tasks);

  // A route itself is dragged as a reference to it.
  KxQTaskDraggable routeDrag(KxQTaskDraggable::DEFAULT_KIND, {f.route}, nullptr);
  EXPECT_EQ(routeDrag.taskText(), "RouteTask \"R1\";");
}

TEST(TaskDraggable, BadLinesAreSkipped)
{
  DragMap f;
  MessageCapture capture;
  // An unknown keyword, a type the map does not have and an empty part:
  // the others are made all the same.
  const QString text = "Nonsense \"x\";Task \"Missing\";;Task \"Wait\";";
  QList<KxQTaskData *> tasks = KxQTaskDraggable::decodeTaskInfos(text, f.map.get());
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks.first()->taskName(), "Wait");
  EXPECT_TRUE(capture.contains("taskInfo != NULL"));
  EXPECT_TRUE(capture.contains("isSuccess"));
  qDeleteAll(tasks);
  // Without a map nothing can be made.
  EXPECT_TRUE(KxQTaskDraggable::decodeTaskInfos("Task \"Wait\";", nullptr).isEmpty());
  EXPECT_EQ(KxQTaskDraggable::infoForKeyword("task"), nullptr);
  EXPECT_NE(KxQTaskDraggable::infoForKeyword("_everyAfter"), nullptr);
}

TEST(TaskListDialog, TitleAndModel)
{
  KxQTaskListDialog dialog("R1 - Robot Task List", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "R1 - Robot Task List");
  EXPECT_EQ(dialog.robotTaskData(), nullptr);
}
