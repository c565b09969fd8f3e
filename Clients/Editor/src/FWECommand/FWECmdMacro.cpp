#include "FWECommand/FWECmdMacro.h"

#include <QUndoStack>

FWECmdMacro::FWECmdMacro(const QString &text, FWECmdMacro *enclosingMacro)
    : FWECommand(text, OTHER_DATA), myEnclosingMacro(enclosingMacro)
{
}

FWECmdMacro::~FWECmdMacro()
{
  qDeleteAll(myCommands);
}

int FWECmdMacro::id() const
{
  return -1;
}

void FWECmdMacro::setAlreadyExecuted()
{
  for (QUndoCommand *command : myCommands)
  {
    FWECommand *fweCommand = dynamic_cast<FWECommand *>(command);
    if (fweCommand != nullptr)
      fweCommand->setAlreadyExecuted();
  }
}

void FWECmdMacro::unexecute()
{
  for (int i = myCommands.size() - 1; i >= 0; --i)
    myCommands.at(i)->undo();
}

void FWECmdMacro::addCommand(QUndoCommand *command)
{
  if (command == nullptr)
    return;
  command->redo();
  if (!myCommands.isEmpty())
  {
    QUndoCommand *last = myCommands.last();
    if (last->id() != -1 && last->id() == command->id() && last->mergeWith(command))
    {
      delete command;
      return;
    }
  }
  myCommands.append(command);
}

bool FWECmdMacro::removeCommand(QUndoCommand *command)
{
  return myCommands.removeOne(command);
}

void FWECmdMacro::transferToStack(QUndoStack *stack)
{
  setAlreadyExecuted();
  stack->beginMacro(text());
  for (QUndoCommand *command : myCommands)
  {
    FWECmdMacro *nested = dynamic_cast<FWECmdMacro *>(command);
    if (nested != nullptr)
      nested->transferToStack(stack);
    else
      stack->push(command);
  }
  stack->endMacro();
  myCommands.clear();
  delete this;
}

FWECmdMacro *FWECmdMacro::enclosingMacro() const
{
  return myEnclosingMacro;
}

int FWECmdMacro::commandCount() const
{
  return myCommands.size();
}
