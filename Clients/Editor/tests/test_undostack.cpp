// Commands, macros and the undo stack with its clean flags.
#include "FWECommand/FWECmdMacro.h"
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>

namespace
{
/// Counts how often it ran and was taken back.
struct Counts
{
  int executed = 0;
  int undone = 0;
};

/// Moves a value by an offset; successive moves of the same value merge.
class MoveCmd : public FWECommand
{
public:
  MoveCmd(int *value, int offset, Counts *counts, const QString &text = QStringLiteral("Move"))
      : FWECommand(text, MAP_DATA), myValue(value), myOffset(offset), myCounts(counts)
  {
  }
  int id() const override { return 3091300; }
  bool mergeWith(const QUndoCommand *other) override
  {
    const MoveCmd *move = dynamic_cast<const MoveCmd *>(other);
    if (move == nullptr || move->myValue != myValue)
      return false;
    myOffset += move->myOffset;
    return true;
  }
  void execute() override
  {
    *myValue += myOffset;
    ++myCounts->executed;
  }
  void unexecute() override
  {
    *myValue -= myOffset;
    ++myCounts->undone;
  }

private:
  int *myValue;
  int myOffset;
  Counts *myCounts;
};

/// Sets a value from a function of the current one and restores it on undo,
/// so that its undo only works in the state it left.
class ComputeCmd : public FWECommand
{
public:
  ComputeCmd(int *value, std::function<int(int)> f, int dataKind = OTHER_DATA,
             std::function<void()> onUndo = nullptr)
      : FWECommand(QStringLiteral("Compute"), dataKind), myValue(value), myF(std::move(f)),
        myOld(0), myOnUndo(std::move(onUndo))
  {
  }
  void execute() override
  {
    myOld = *myValue;
    *myValue = myF(myOld);
  }
  void unexecute() override
  {
    *myValue = myOld;
    if (myOnUndo)
      myOnUndo();
  }

private:
  int *myValue;
  std::function<int(int)> myF;
  int myOld;
  std::function<void()> myOnUndo;
};
} // namespace

TEST(FWEUndoStackTest, PushExecutesOnceAndUndoRedoRunTheCommand)
{
  FWEUndoStack stack(nullptr, nullptr);
  int value = 0;
  Counts counts;
  stack.push(new MoveCmd(&value, 5, &counts));
  EXPECT_EQ(5, value);
  EXPECT_EQ(1, counts.executed);
  stack.undo();
  stack.redo();
  EXPECT_EQ(5, value);
  EXPECT_EQ(2, counts.executed);
  EXPECT_EQ(1, counts.undone);
  EXPECT_EQ(1, stack.count());
}

TEST(FWEUndoStackTest, MovesInAMacroRunAtOnceAndMergeIntoOneEntry)
{
  FWEUndoStack stack(nullptr, nullptr);
  int value = 0;
  Counts counts;
  stack.beginMacro(QStringLiteral("Move items"));
  stack.push(new MoveCmd(&value, 3, &counts));
  EXPECT_EQ(3, value) << "the model changes inside push";
  stack.push(new MoveCmd(&value, 4, &counts));
  EXPECT_EQ(7, value);
  EXPECT_EQ(0, stack.count()) << "the inner stack sees nothing while the macro is open";
  stack.endMacro();
  ASSERT_EQ(1, stack.count());
  EXPECT_EQ(1, stack.command(0)->childCount()) << "the two moves merged";
  EXPECT_EQ(2, counts.executed) << "transfer runs nothing again";
  stack.undo();
  EXPECT_EQ(0, value);
  stack.redo();
  EXPECT_EQ(7, value);
}

TEST(FWEUndoStackTest, NestedMacroIsOneEntryAndNotRunAgain)
{
  FWEUndoStack stack(nullptr, nullptr);
  int a = 0;
  int b = 0;
  Counts counts;
  stack.beginMacro(QStringLiteral("Outer"));
  stack.push(new MoveCmd(&a, 1, &counts));
  stack.beginMacro(QStringLiteral("Inner"));
  stack.push(new MoveCmd(&b, 2, &counts));
  stack.push(new ComputeCmd(&b, [](int v) { return v * 10; }));
  stack.endMacro();
  EXPECT_EQ(0, stack.count());
  stack.endMacro();
  ASSERT_EQ(1, stack.count());
  const QUndoCommand *outer = stack.command(0);
  ASSERT_EQ(2, outer->childCount());
  EXPECT_EQ(2, outer->child(1)->childCount()) << "the inner macro is a nested entry";
  EXPECT_EQ(2, counts.executed);
  EXPECT_EQ(20, b);
  stack.undo();
  EXPECT_EQ(0, a);
  EXPECT_EQ(0, b) << "nested commands undo newest first";
}

TEST(FWEUndoStackTest, PushDuringUndoIsRefused)
{
  FWEUndoStack stack(nullptr, nullptr);
  int value = 1;
  int other = 0;
  stack.push(new ComputeCmd(
      &value, [](int v) { return v + 1; }, FWECommand::OTHER_DATA,
      [&stack, &other] { stack.push(new ComputeCmd(&other, [](int) { return 99; })); }));
  kxqtest::MessageCapture capture(true);
  stack.undo();
  EXPECT_EQ(1, value);
  EXPECT_EQ(0, other) << "the refused command never ran";
  EXPECT_EQ(1, stack.count());
  EXPECT_TRUE(capture.contains(
      QStringLiteral("FWEUndoStack::push() cannot push command (Compute) while undo in progress")));
}

TEST(FWEUndoStackTest, CancelMacroOfDependentCommandsRestoresTheStartState)
{
  FWEUndoStack stack(nullptr, nullptr);
  int value = 3;
  stack.beginMacro(QStringLiteral("Outer"));
  stack.push(new ComputeCmd(&value, [](int v) { return v + 1; }));
  stack.beginMacro(QStringLiteral("Edit"));
  stack.push(new ComputeCmd(&value, [](int) { return 5; }));
  stack.push(new ComputeCmd(&value, [](int v) { return v * 2; }));
  EXPECT_EQ(10, value);
  stack.cancelMacro();
  EXPECT_EQ(4, value) << "undone newest first, back to the state before the macro";
  stack.endMacro();
  ASSERT_EQ(1, stack.count());
  EXPECT_EQ(1, stack.command(0)->childCount()) << "the cancelled macro never reached the stack";
  stack.undo();
  EXPECT_EQ(3, value);

  stack.cancelMacro(); // nothing open: nothing happens
  EXPECT_EQ(1, stack.count());
}

TEST(FWEUndoStackTest, CleanFlagsFollowDataKindsUndoAndClear)
{
  FWEUndoStack stack(nullptr, nullptr);
  QSignalSpy spy(&stack, &FWEUndoStack::cleanChanged);
  int value = 0;
  Counts counts;
  stack.push(new MoveCmd(&value, 1, &counts));
  EXPECT_FALSE(stack.isClean());
  EXPECT_FALSE(stack.isMapDataClean());
  EXPECT_TRUE(stack.isTaskDataClean());
  stack.undo();
  EXPECT_TRUE(stack.isClean()) << "back at the clean index makes every flag clean";

  stack.push(new ComputeCmd(
      &value, [](int) { return 2; }, FWECommand::TASK_DATA));
  EXPECT_FALSE(stack.isTaskDataClean());
  spy.clear();
  stack.clear();
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_TRUE(spy.last().at(0).toBool());
  EXPECT_FALSE(stack.isClean()) << "clear keeps the data flags: the data still differ";

  stack.setClean();
  EXPECT_TRUE(stack.isClean());
  spy.clear();
  stack.changeClean(true, false);
  EXPECT_FALSE(stack.isClean());
  ASSERT_EQ(1, spy.count());
  EXPECT_FALSE(spy.at(0).at(0).toBool());
  stack.changeClean(true, false);
  EXPECT_EQ(1, spy.count()) << "no change, no signal";
}

TEST(FWEUndoStackTest, UndoTextNamesTheCommand)
{
  FWEUndoStack stack(nullptr, nullptr);
  QSignalSpy undoSpy(&stack, &FWEUndoStack::undoTextChanged);
  int value = 0;
  Counts counts;
  stack.push(new MoveCmd(&value, 1, &counts, QStringLiteral("Move %1").arg("Goal1")));
  ASSERT_FALSE(undoSpy.isEmpty());
  EXPECT_EQ(QStringLiteral("Undo Move Goal1"), undoSpy.last().at(0).toString());
  EXPECT_EQ(QStringLiteral("Move Goal1"), stack.undoText());
  stack.undo();
  EXPECT_TRUE(undoSpy.last().at(0).toString().isEmpty());
}

TEST(FWEUndoStackTest, KeepsAtMostTwoHundredEntries)
{
  FWEUndoStack stack(nullptr, nullptr);
  int value = 0;
  for (int i = 0; i < 250; ++i)
    stack.push(new ComputeCmd(&value, [i](int) { return i; }));
  EXPECT_EQ(200, stack.count());
  EXPECT_EQ(249, value);
}

TEST(FWEUndoStackTest, CommandsKnowTheStackOwner)
{
  QObject owner;
  FWEUndoStack stack(&owner, nullptr);
  int value = 0;
  Counts counts;
  MoveCmd *command = new MoveCmd(&value, 1, &counts);
  stack.push(command);
  EXPECT_EQ(&owner, static_cast<const FWECommand *>(stack.command(0))->object());
}

TEST(FWEUndoStackTest, WithoutActiveWindowGetItIsOneProcessStack)
{
  FWEUndoStack *first = FWEUndoStack::getIt();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, FWEUndoStack::getIt());
}
