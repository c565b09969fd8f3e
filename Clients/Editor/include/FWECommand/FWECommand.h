#ifndef FWECOMMAND_H
#define FWECOMMAND_H

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

/// Base of every undoable edit. The work lies in execute() and unexecute();
/// undo() and redo() call them. A command knows the kind of document data it
/// changes: 0 other, 1 map data, 2 task data.
class FWECommand : public QUndoCommand
{
public:
  enum DataKind
  {
    OTHER_DATA = 0,
    MAP_DATA = 1,
    TASK_DATA = 2
  };

  FWECommand(const QString &text, int dataKind);
  ~FWECommand() override;

  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  virtual QObject *object() const;
  virtual void setObject(QObject *object);
  virtual void execute();
  virtual int dataKind() const;
  /// Marks the command (and its child commands) as run already, so that the
  /// next redo() does nothing but clear the mark.
  virtual void setAlreadyExecuted();
  virtual void setDataKind(int dataKind);
  virtual void unexecute();

private:
  int myDataKind;
  QPointer<QObject> myObject;
  bool myIsAlreadyExecuted;
};

#endif // FWECOMMAND_H
