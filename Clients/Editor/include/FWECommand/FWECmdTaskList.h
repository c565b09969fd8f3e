#ifndef FWECMDTASKLIST_H
#define FWECMDTASKLIST_H

#include "FWECommand/FWECmdTaskModelBase.h"

#include <QList>
#include <QPointer>

class KxQTaskData;
class KxQTaskModel;

/// Base of the commands that change the structure of a task tree; the
/// stored task index is the parent under which they work.
class FWECmdTaskList : public FWECmdTaskModelBase
{
public:
  ~FWECmdTaskList() override;

protected:
  FWECmdTaskList(const QModelIndex &parentIndex, KxQTaskData *task);

  /// The copy to add; owned while it is out of the model.
  KxQTaskData *myTaskToAdd;
  QString myName;
  QString myParentName;
  bool myIsExecuteSuccess;
};

class FWECmdTaskListAppend : public FWECmdTaskList
{
public:
  FWECmdTaskListAppend(const QModelIndex &parentIndex, KxQTaskData *task);
  void execute() override;
  void unexecute() override;
};

class FWECmdTaskListInsert : public FWECmdTaskList
{
public:
  FWECmdTaskListInsert(const QModelIndex &parentIndex, KxQTaskData *task, int row);
  void execute() override;
  void unexecute() override;

private:
  int myRow;
};

class FWECmdTaskListRemove : public FWECmdTaskList
{
public:
  /// The further commands run before the removal and are undone after the
  /// task is back; the command owns and deletes them.
  FWECmdTaskListRemove(const QModelIndex &parentIndex, int row,
                       const QList<FWECommand *> &commands);
  ~FWECmdTaskListRemove() override;
  void execute() override;
  void unexecute() override;

private:
  int myRow;
  QPointer<KxQTaskData> myTaskOrigPtr;
  QList<FWECommand *> myCommands;
  /// The macro a removed reference ran, by name: an unlinked reference
  /// no longer names it.
  QString myMacroName;
};

class FWECmdTaskListClearBranch : public FWECmdTaskList
{
public:
  explicit FWECmdTaskListClearBranch(const QModelIndex &parentIndex);
  ~FWECmdTaskListClearBranch() override;
  void execute() override;
  void unexecute() override;

private:
  QPointer<KxQTaskData> myTaskOrigPtr;
};

class FWECmdTaskListClearModel : public FWECmdTaskList
{
public:
  explicit FWECmdTaskListClearModel(const QModelIndex &modelIndex);
  ~FWECmdTaskListClearModel() override;
  void execute() override;
  void unexecute() override;

private:
  /// The model itself: once cleared, no task leads back to it.
  QPointer<KxQTaskModel> myModel;
  KxQTaskModel *myModelCopy;
};

#endif // FWECMDTASKLIST_H
