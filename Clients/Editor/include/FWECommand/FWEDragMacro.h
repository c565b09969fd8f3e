#ifndef FWEDRAGMACRO_H
#define FWEDRAGMACRO_H

#include <QPointer>

class FWEUndoStack;
class QUndoCommand;

/// The commands of one mouse drag as one undo step: the first command after
/// begin() opens a macro on the active undo stack, the later ones join it,
/// and close() ends it.
class FWEDragMacro
{
public:
  FWEDragMacro() = default;
  ~FWEDragMacro() { close(); }
  FWEDragMacro(const FWEDragMacro &) = delete;
  FWEDragMacro &operator=(const FWEDragMacro &) = delete;

  /// A new drag; the macro of the last one is ended.
  void begin();
  /// Whether no command went in since begin().
  bool isFirst() const { return myIsFirst; }
  /// Takes the command (deleted when there is no undo stack).
  void push(QUndoCommand *command);
  void close();

private:
  bool myIsFirst = false;
  bool myIsOpen = false;
  QPointer<FWEUndoStack> myStack;
};

#endif // FWEDRAGMACRO_H
