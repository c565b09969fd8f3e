#ifndef FWECMDMACRO_H
#define FWECMDMACRO_H

#include "FWECommand/FWECommand.h"

#include <QList>

class QUndoStack;

/// The commands of an open macro. Each added command runs at once and may
/// merge into the one added before it; when the outermost macro ends the
/// whole macro goes to the undo stack as one entry.
class FWECmdMacro : public FWECommand
{
public:
  explicit FWECmdMacro(const QString &text, FWECmdMacro *enclosingMacro = nullptr);
  ~FWECmdMacro() override;

  int id() const override;
  void setAlreadyExecuted() override;
  /// Undoes the commands newest first, so that commands that build on each
  /// other are taken back in the right order.
  void unexecute() override;

  void addCommand(QUndoCommand *command);
  /// Takes a command out of the list without deleting it; false when absent.
  bool removeCommand(QUndoCommand *command);
  /// Hands the macro to the stack as one entry and deletes this object.
  void transferToStack(QUndoStack *stack);
  FWECmdMacro *enclosingMacro() const;
  int commandCount() const;

private:
  QList<QUndoCommand *> myCommands;
  FWECmdMacro *myEnclosingMacro;
};

#endif // FWECMDMACRO_H
