#ifndef KXQTASKCONTAINERDATA_H
#define KXQTASKCONTAINERDATA_H

#include "KxQTaskModel/KxQTaskData.h"

/// A task that holds exactly one task list of its own, made on first use:
/// each of a map's top-level lists, each list of a map object.
class KxQTaskContainerData : public KxQTaskData
{
  Q_OBJECT

public:
  KxQTaskContainerData(const QString &name, const QString &description, QObject *mapData,
                       int listFlags, int listType, QObject *parent = nullptr,
                       const char *objectName = nullptr);
  ~KxQTaskContainerData() override;

  void setInitialized(bool value) override;
  KxQTaskData *clone() override;
  void copyDataTo(KxQTaskData *target) override;

  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;

  /// Installs a list in place of the container's own (deleted later).
  virtual bool setTaskList(KxQTaskListData *list);

protected slots:
  void handleTaskListDestroyed();
  void handleTaskSubjectChanged(QObject *task);

private:
  void attachList(KxQTaskListData *list);

  KxQTaskListData *myContainedList;
  int myListFlags;
  int myListType;
};

#endif // KXQTASKCONTAINERDATA_H
