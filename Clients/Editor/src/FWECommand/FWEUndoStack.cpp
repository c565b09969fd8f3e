#include "FWECommand/FWEUndoStack.h"

#include "FWECommand/FWECmdMacro.h"
#include "FWECommand/FWECommand.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQGlobal.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QUndoStack>

#include <atomic>

namespace
{
const char *UNIT = "FWECommand/FWEUndoStack";
QRecursiveMutex ourMutex;
std::atomic<FWEUndoStack *> ourProcessStack{nullptr};
} // namespace

FWEUndoStack::FWEUndoStack(QObject *owner, QObject *parent, const char *name)
    : QObject(parent), myOwner(owner), myStack(new QUndoStack(this)), myIsMapDataClean(true),
      myIsTaskDataClean(true), myIsClearInProgress(false), myIsUndoInProgress(false),
      myIsRedoInProgress(false), myIsPushInProgress(false), myCurrentMacro(nullptr),
      myOutermostMacro(nullptr)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  myStack->setUndoLimit(UNDO_LIMIT);
  connect(myStack, &QUndoStack::cleanChanged, this, &FWEUndoStack::handleCleanChanged);
  connect(myStack, &QUndoStack::undoTextChanged, this, &FWEUndoStack::handleUndoTextChanged);
  connect(myStack, &QUndoStack::redoTextChanged, this, &FWEUndoStack::handleRedoTextChanged);
  connect(myStack, &QUndoStack::canUndoChanged, this, &FWEUndoStack::canUndoChanged);
  connect(myStack, &QUndoStack::canRedoChanged, this, &FWEUndoStack::canRedoChanged);
}

FWEUndoStack::~FWEUndoStack()
{
  // Open macros own their commands; the outermost owns the nested ones.
  delete myOutermostMacro;
}

FWEUndoStack *FWEUndoStack::getIt()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr && mainWindow->activeEditWindow() != nullptr)
    return mainWindow->activeEditWindow()->undoStack();
  FWEUndoStack *stack = ourProcessStack.load();
  if (stack != nullptr)
    return stack;
  QMutexLocker locker(&ourMutex);
  stack = ourProcessStack.load();
  if (stack == nullptr)
  {
    stack = new FWEUndoStack(nullptr, nullptr, nullptr);
    ourProcessStack.store(stack);
  }
  return stack;
}

void FWEUndoStack::push(QUndoCommand *command)
{
  if (!KXQ_ASSERT(command != NULL, UNIT))
    return;
  if (myIsUndoInProgress || myIsRedoInProgress)
  {
    qWarning("FWEUndoStack::push() cannot push command (%s) while %s in progress",
             command->text().toUtf8().constData(), myIsUndoInProgress ? "undo" : "redo");
    // The caller handed the command over; it is not kept, so it goes here.
    delete command;
    return;
  }
  FWECommand *fweCommand = dynamic_cast<FWECommand *>(command);
  if (fweCommand != nullptr)
  {
    if (fweCommand->dataKind() == FWECommand::MAP_DATA)
      myIsMapDataClean = false;
    else if (fweCommand->dataKind() == FWECommand::TASK_DATA)
      myIsTaskDataClean = false;
    fweCommand->setObject(myOwner.data());
  }
  myIsPushInProgress = true;
  if (myCurrentMacro != nullptr)
    myCurrentMacro->addCommand(command);
  else
    myStack->push(command);
  myIsPushInProgress = false;
}

bool FWEUndoStack::canUndo() const
{
  return myStack->canUndo();
}

bool FWEUndoStack::canRedo() const
{
  return myStack->canRedo();
}

QString FWEUndoStack::undoText() const
{
  return myStack->undoText();
}

QString FWEUndoStack::redoText() const
{
  return myStack->redoText();
}

int FWEUndoStack::count() const
{
  return myStack->count();
}

const QUndoCommand *FWEUndoStack::command(int index) const
{
  return myStack->command(index);
}

bool FWEUndoStack::isClean() const
{
  return myStack->isClean() && myIsMapDataClean && myIsTaskDataClean;
}

bool FWEUndoStack::isMapDataClean() const
{
  return myIsMapDataClean;
}

bool FWEUndoStack::isTaskDataClean() const
{
  return myIsTaskDataClean;
}

void FWEUndoStack::beginMacro(const QString &text)
{
  FWECmdMacro *macro = new FWECmdMacro(text, myCurrentMacro);
  if (myCurrentMacro == nullptr)
    myOutermostMacro = macro;
  else
    myCurrentMacro->addCommand(macro);
  myCurrentMacro = macro;
}

void FWEUndoStack::endMacro()
{
  if (myCurrentMacro == nullptr)
    return;
  myCurrentMacro = myCurrentMacro->enclosingMacro();
  if (myCurrentMacro == nullptr && myOutermostMacro != nullptr)
  {
    FWECmdMacro *macro = myOutermostMacro;
    myOutermostMacro = nullptr;
    macro->transferToStack(myStack);
  }
}

void FWEUndoStack::cancelMacro()
{
  if (!KXQ_ASSERT(myIsPushInProgress == false, UNIT))
    return;
  if (myCurrentMacro == nullptr)
    return;
  FWECmdMacro *cancelled = myCurrentMacro;
  myCurrentMacro = cancelled->enclosingMacro();
  if (myCurrentMacro != nullptr)
    myCurrentMacro->removeCommand(cancelled);
  else
    myOutermostMacro = nullptr;
  cancelled->undo();
  delete cancelled;
}

void FWEUndoStack::undoLastIfSimple()
{
  const int last = myStack->count() - 1;
  if (last < 0)
    return;
  const QUndoCommand *command = myStack->command(last);
  if (command != nullptr && command->childCount() == 0)
    myStack->undo();
}

QUndoStack *FWEUndoStack::qUndoStack() const
{
  return myStack;
}

QObject *FWEUndoStack::owner() const
{
  return myOwner.data();
}

void FWEUndoStack::undo()
{
  myIsUndoInProgress = true;
  myStack->undo();
  myIsUndoInProgress = false;
}

void FWEUndoStack::redo()
{
  myIsRedoInProgress = true;
  myStack->redo();
  myIsRedoInProgress = false;
}

void FWEUndoStack::clear()
{
  myIsClearInProgress = true;
  myStack->clear();
  myIsClearInProgress = false;
}

void FWEUndoStack::setClean()
{
  const bool wasClean = isClean();
  myStack->setClean();
  myIsMapDataClean = true;
  myIsTaskDataClean = true;
  if (!wasClean)
    emit cleanChanged(true);
}

void FWEUndoStack::changeClean(bool isMapDataClean, bool isTaskDataClean)
{
  const bool wasClean = isClean();
  myIsMapDataClean = isMapDataClean;
  myIsTaskDataClean = isTaskDataClean;
  if (isClean() != wasClean)
    emit cleanChanged(isClean());
}

void FWEUndoStack::handleCleanChanged(bool isClean)
{
  if (isClean && !myIsClearInProgress)
  {
    myIsMapDataClean = true;
    myIsTaskDataClean = true;
  }
  emit cleanChanged(isClean);
}

void FWEUndoStack::handleUndoTextChanged(const QString &newDescription)
{
  emit undoTextChanged(newDescription.isEmpty() ? QString() : tr("Undo %1").arg(newDescription));
}

void FWEUndoStack::handleRedoTextChanged(const QString &newDescription)
{
  emit redoTextChanged(newDescription.isEmpty() ? QString() : tr("Redo %1").arg(newDescription));
}
