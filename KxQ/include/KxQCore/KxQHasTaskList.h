#ifndef KXQHASTASKLIST_H
#define KXQHASTASKLIST_H

#include <QStringList>
#include <QtPlugin>

class KxQTaskData;
class KxQTaskListData;

/// Interface of objects that own task lists.
class KxQHasTaskList
{
public:
  virtual ~KxQHasTaskList() = default;
  virtual int taskListCount() = 0;
  virtual KxQTaskListData *taskList(int index) = 0;
  virtual bool isTaskListEmpty(int index) = 0;
  virtual bool canContain(KxQTaskData *task) = 0;
  virtual QStringList allowedTaskClasses() = 0;
  virtual KxQTaskData *findInvalidTask() = 0;
};

Q_DECLARE_INTERFACE(KxQHasTaskList, "KxQHasTaskList")

#endif // KXQHASTASKLIST_H
