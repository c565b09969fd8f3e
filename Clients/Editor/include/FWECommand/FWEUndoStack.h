#ifndef FWEUNDOSTACK_H
#define FWEUNDOSTACK_H

#include <QObject>
#include <QPointer>
#include <QString>

class FWECmdMacro;
class QUndoCommand;
class QUndoStack;

/// An edit window's undo stack: a QUndoStack (the inner stack, 200 entries)
/// plus macros built in the stack itself, refusal of pushes during undo or
/// redo, and clean flags for map data and task data.
class FWEUndoStack : public QObject
{
  Q_OBJECT

public:
  enum
  {
    UNDO_LIMIT = 200
  };

  FWEUndoStack(QObject *owner, QObject *parent, const char *name = nullptr);
  ~FWEUndoStack() override;

  /// The stack of the active edit window, else one process-wide stack.
  static FWEUndoStack *getIt();

  virtual void push(QUndoCommand *command);
  virtual bool canUndo() const;
  virtual bool canRedo() const;
  virtual QString undoText() const;
  virtual QString redoText() const;
  virtual int count() const;
  virtual const QUndoCommand *command(int index) const;
  virtual bool isClean() const;
  virtual bool isMapDataClean() const;
  virtual bool isTaskDataClean() const;
  virtual void beginMacro(const QString &text);
  virtual void endMacro();
  virtual void cancelMacro();
  virtual void undoLastIfSimple();

  QUndoStack *qUndoStack() const;
  QObject *owner() const;

public slots:
  virtual void undo();
  virtual void redo();
  virtual void clear();
  virtual void setClean();
  virtual void changeClean(bool isMapDataClean, bool isTaskDataClean);
  virtual void handleCleanChanged(bool isClean);
  virtual void handleUndoTextChanged(const QString &newDescription);
  virtual void handleRedoTextChanged(const QString &newDescription);

signals:
  void cleanChanged(bool clean);
  void undoTextChanged(QString newDescription);
  void redoTextChanged(QString newDescription);
  void canUndoChanged(bool enabled);
  void canRedoChanged(bool enabled);

private:
  QPointer<QObject> myOwner;
  QUndoStack *myStack;
  bool myIsMapDataClean;
  bool myIsTaskDataClean;
  bool myIsClearInProgress;
  bool myIsUndoInProgress;
  bool myIsRedoInProgress;
  bool myIsPushInProgress;
  FWECmdMacro *myCurrentMacro;
  FWECmdMacro *myOutermostMacro;
};

#endif // FWEUNDOSTACK_H
