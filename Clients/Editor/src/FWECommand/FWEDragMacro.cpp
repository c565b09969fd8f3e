#include "FWECommand/FWEDragMacro.h"

#include "FWECommand/FWEUndoStack.h"

#include <QUndoCommand>

void FWEDragMacro::begin()
{
  close();
  myIsFirst = true;
}

void FWEDragMacro::push(QUndoCommand *command)
{
  FWEUndoStack *stack = myIsOpen ? myStack.data() : FWEUndoStack::getIt();
  if (stack == nullptr)
  {
    delete command;
    return;
  }
  if (myIsFirst)
  {
    stack->beginMacro(command->text());
    myStack = stack;
    myIsFirst = false;
    myIsOpen = true;
  }
  stack->push(command);
}

void FWEDragMacro::close()
{
  if (!myIsOpen)
    return;
  myIsOpen = false;
  if (!myStack.isNull())
    myStack->endMacro();
  myStack.clear();
}
