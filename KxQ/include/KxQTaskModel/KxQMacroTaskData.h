#ifndef KXQMACROTASKDATA_H
#define KXQMACROTASKDATA_H

#include "KxQCore/KxQHasReferencingTasks.h"
#include "KxQTaskModel/KxQTaskData.h"

#include <list>

/// A named task that runs an ordered list of other tasks. Its task classes
/// are those of its steps; what it may hold follows from where the tasks
/// that refer to it stand.
class KxQMacroTaskData : public KxQTaskData, public KxQHasReferencingTasks
{
  Q_OBJECT
  Q_INTERFACES(KxQHasReferencingTasks)

public:
  KxQMacroTaskData(const QString &name, const QString &description, QObject *owner,
                   QObject *parent = nullptr, const char *objectName = nullptr,
                   bool constructionFlag = false);
  ~KxQMacroTaskData() override;

  void recursiveBlockSignals(bool block) override;
  bool isMacro() override;
  bool executesMacro() override;
  bool isNameEditable() override;
  void accept(KxQTaskDataVisitor *visitor) override;
  bool rename(const QString &newName, bool emitSignals) override;
  KxQTaskData *clone() override;
  void initAfterLoad() override;
  /// Sends EXECUTE_MACRO with the macro's name.
  void execute(int robotId, bool repeat, const QString &args) override;
  void copyDataTo(KxQTaskData *target) override;

  KxQArgModel *params() override;
  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;
  QList<KxQTaskData *> referencingTasks() override;

  /// Rows of the template's parameter specification; 0 for a plain macro.
  virtual int paramSpecRowCount();
  /// The template's user parameters; null for a plain macro.
  virtual KxQArgModel *userParams();
  virtual bool nameEditable();
  virtual void addReferencingTask(KxQTaskData *task);
  virtual void removeReferencingTask(KxQTaskData *task);
  virtual void setNameEditable(bool isEditable);
  /// The classes of the steps, leaving out the step at excludeIndex.
  virtual void rebuildTaskClassList(int excludeIndex);
  bool constructionFlag() const;

public slots:
  virtual void handleTaskListSubjectChanged();
  virtual void handleTaskListDestroyed();
  void handleTaskAdded(const QString &taskListName, const QString &taskName, int taskIndex);
  void handleAboutToRemoveTask(const QString &taskListName, const QString &taskName, int taskIndex);
  void handleTaskSubjectChanged(QObject *task);

protected:
  /// Copies the steps into another macro after the task copy.
  void copyMacroTo(KxQMacroTaskData *target);
  void sendCommand(int robotId, int commandId, const QString &text);

  bool myConstructionFlag;
  KxQTaskListData *myTaskList;
  std::list<KxQTaskData *> myReferencingTasks;
  bool myNameEditable;
  bool myInvalidSearchActive;
  bool myAllowedClassesActive;
  bool myReferenceLoop;
};

#endif // KXQMACROTASKDATA_H
