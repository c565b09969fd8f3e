#include "FWECommand/FWECommand.h"

FWECommand::FWECommand(const QString &text, int dataKind)
    : QUndoCommand(text), myDataKind(dataKind), myIsAlreadyExecuted(false)
{
}

FWECommand::~FWECommand() = default;

void FWECommand::undo()
{
  unexecute();
}

void FWECommand::redo()
{
  if (myIsAlreadyExecuted)
  {
    myIsAlreadyExecuted = false;
    return;
  }
  execute();
}

int FWECommand::id() const
{
  return QUndoCommand::id();
}

bool FWECommand::mergeWith(const QUndoCommand *other)
{
  return QUndoCommand::mergeWith(other);
}

QObject *FWECommand::object() const
{
  return myObject.data();
}

void FWECommand::setObject(QObject *object)
{
  myObject = object;
}

void FWECommand::execute() {}

int FWECommand::dataKind() const
{
  return myDataKind;
}

void FWECommand::setAlreadyExecuted()
{
  myIsAlreadyExecuted = true;
  for (int i = 0; i < childCount(); ++i)
  {
    FWECommand *child = dynamic_cast<FWECommand *>(const_cast<QUndoCommand *>(this->child(i)));
    if (child != nullptr)
      child->setAlreadyExecuted();
  }
}

void FWECommand::setDataKind(int dataKind)
{
  myDataKind = dataKind;
}

void FWECommand::unexecute() {}
