// The task drag payload: its byte layout and the lines it carries, with
// ";" inside a line kept whole; the task list dialog shell.

#include "KxQTestUtil.h"

#include "KxQGui/KxQTaskDraggable.h"
#include "KxQGui/KxQTaskListDialog.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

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
    const char* name;
    QStringList lines;
  };
  const Case cases[] = {
    {"plain task", {"Task \"Wait\" \"Control\" 5"}},
    {"goto with lists", {"GoalTask \"G1\"", "_goalBefore \"Wait\" 1", "_everyAfter \"Beep\""}},
    {"macro reference with arguments", {"MacroTask \"M1\" \"$1\" \"text\""}},
    {"route", {"RouteTask \"R1\""}},
    {"name with ;", {"Task \"a;b\" \"Control\"", "Task \";\""}},
    {"markup", {"Task \"<b>bold</b>\""}},
    {"non-ASCII", {QString::fromUtf8("Task \"Z\xC3\xBC" "rich \xE2\x86\x92 Gen\xC3\xA8ve\"")}},
  };
  for (const Case& c : cases)
  {
    KxQTaskDraggable drag(KxQTaskDraggable::GOAL_DRAG_KIND, {}, nullptr);
    QString text;
    for (const QString& line : c.lines)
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
    for (const QString& line : c.lines)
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

TEST(TaskListDialog, TitleAndModel)
{
  KxQTaskListDialog dialog("R1 - Robot Task List", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "R1 - Robot Task List");
  EXPECT_EQ(dialog.robotTaskData(), nullptr);
}
