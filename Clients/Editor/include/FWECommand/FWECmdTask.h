#ifndef FWECMDTASK_H
#define FWECMDTASK_H

#include "FWECommand/FWECmdTaskModelBase.h"

#include <QPointer>
#include <QStringList>

class KxQArgModel;

/// Base of the commands on one task: name, description, classes and
/// parameters. They change the task only through the task model.
class FWECmdTask : public FWECmdTaskModelBase
{
public:
  ~FWECmdTask() override;

protected:
  FWECmdTask(const QModelIndex &taskIndex, int column);
  /// Sets the value on the task found again; false when it is gone.
  bool setTaskData(const QVariant &value, int role);
  /// Column 0 of the task's row: the name the undo texts show.
  static QString displayName(const QModelIndex &index);
};

class FWECmdTaskRename : public FWECmdTask
{
public:
  FWECmdTaskRename(const QModelIndex &taskIndex, const QString &newName);
  void execute() override;
  void unexecute() override;

private:
  QString myNewName;
  QString myOldName;
};

class FWECmdTaskSetDescription : public FWECmdTask
{
public:
  FWECmdTaskSetDescription(const QModelIndex &taskIndex, const QString &newDescription, bool force);
  void execute() override;
  void unexecute() override;

private:
  QString myNewDescription;
  QString myOldDescription;
  bool myIsForce;
};

class FWECmdTaskChangeClasses : public FWECmdTask
{
public:
  FWECmdTaskChangeClasses(const QModelIndex &taskIndex, const QStringList &newClasses);
  void execute() override;
  void unexecute() override;

private:
  QStringList myNewClasses;
  QStringList myOldClasses;
};

class FWECmdTaskChangeParams : public FWECmdTask
{
public:
  FWECmdTaskChangeParams(const QModelIndex &taskIndex, KxQArgModel *newParams);
  /// The copies have no parent: the command deletes them.
  ~FWECmdTaskChangeParams() override;
  void execute() override;
  void unexecute() override;

private:
  QPointer<KxQArgModel> myOldParams;
  QPointer<KxQArgModel> myNewParams;
  // Carrying the values back over the old definitions would leave the
  // task marked invalid (and dropped at the next save): undo restores it.
  bool myWasValid;
};

class FWECmdTaskSetParams : public FWECmdTask
{
public:
  FWECmdTaskSetParams(const QModelIndex &taskIndex, KxQArgModel *newParams);
  void execute() override;
  void unexecute() override;

private:
  QPointer<KxQArgModel> myOldParams;
  QPointer<KxQArgModel> myNewParams;
};

#endif // FWECMDTASK_H
