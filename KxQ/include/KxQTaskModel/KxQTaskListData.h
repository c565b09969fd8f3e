#ifndef KXQTASKLISTDATA_H
#define KXQTASKLISTDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class KxQTaskData;
class KxQTaskDataVisitor;

/// An ordered, named list of tasks: a map's top-level lists, a macro's
/// steps, a goal's lists, a robot's task list. It parents its tasks, tells
/// them their list and map data, optionally keeps their names unique, and
/// reports additions, removals and changes of its tasks.
class KxQTaskListData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum Flag
  {
    FLAG_0 = 0x1,
    FLAG_UNIQUE_NAMES = 0x2,
    FLAG_2 = 0x4
  };

  KxQTaskListData(const QString &taskListName, int flags, QObject *mapData, int taskListType,
                  QObject *parent = nullptr, const char *objectName = nullptr);
  /// A robot's task list: no name, no map data, unique names.
  explicit KxQTaskListData(int robotId);
  ~KxQTaskListData() override;

  int robotId() const override;
  void setInitialized(bool value) override;

  virtual void setRobotId(int robotId);
  virtual int taskListType();
  virtual QString taskListName();
  /// The label, or the name when there is none.
  virtual QString displayName();
  /// The word for the entries, or "Task".
  virtual QString typeName();
  virtual bool isFlag0Set();
  virtual bool hasUniqueNames();
  virtual bool isFlag2Set();
  /// Whether the list keeps its tasks in name order (a list of unique
  /// names keeps them indexed by name).
  virtual bool isSorted();
  virtual void setTaskListType(int type);
  virtual void setTaskListName(const QString &name);
  virtual void setDisplayNames(const QString &displayName, const QString &typeName);
  virtual bool isEmpty();
  virtual int taskCount();
  virtual QStringList taskNames();
  virtual KxQTaskData *taskAt(int index);
  /// By name, or by class name; null for an empty name.
  virtual KxQTaskData *findTask(const QString &name, bool byClassName = false);
  virtual int indexOf(KxQTaskData *task);
  /// The place of the task nearest to hint (either side, the lower first
  /// at equal distance); -1 when the list does not hold it.
  int indexOfNear(KxQTaskData *task, int hint);
  /// The first task, depth first, that is not valid.
  virtual KxQTaskData *findInvalidTask();
  virtual bool append(KxQTaskData *task, bool emitSignals);
  virtual bool insert(int index, KxQTaskData *task, bool emitSignals);
  /// The task leaves the list and the list's Qt parenthood; the caller
  /// keeps it.
  virtual bool removeAt(int index, bool emitSignals);
  virtual bool remove(KxQTaskData *task, bool emitSignals);
  /// Empties the list; the tasks are deleted later with deleteTasks, else
  /// they are handed back without parent.
  virtual void clear(bool emitSignals, bool deleteTasks);
  /// Deletes the tasks from the front, without a word, while isOver says
  /// no: true once none is left. For a dying map's lists, a slice at a
  /// time (deleted later all at once, 50,000 goal tasks hold one turn).
  bool deleteTasksWithin(const std::function<bool()> &isOver);
  virtual void accept(KxQTaskDataVisitor *visitor);
  /// A copy with clones of the tasks, owned by the caller.
  virtual KxQTaskListData *clone();
  /// Appends clones of the tasks of source, without signals.
  virtual void appendClonesOf(KxQTaskListData *source);
  /// Each task's one-time validation.
  virtual void validateTasks();
  virtual QObject *mapData();
  virtual void setMapData(QObject *mapData);

  /// Whether the list would take the task at index (the end for -1).
  bool canTake(KxQTaskData *task, int index, KxQTaskData *replaced = nullptr);
  void setOwner(KxQTaskData *task);
  KxQTaskData *getOwner();
  /// The coordinate tasks of the list and of its tasks' lists, depth first.
  QList<KxQTaskData *> getCoordTasks();

signals:
  void taskAdded(QString taskListName, QString taskName, int taskIndex);
  /// A null task name and index -1 announce that the list is cleared.
  void aboutToRemoveTask(QString taskListName, QString taskName, int taskIndex);
  void taskSubjectChanged(QObject *task);

protected slots:
  virtual void handleTaskNameChanged(const QString &newName);
  virtual void handleTaskSubjectChanged();

protected:
  virtual void finishTaskAdd(KxQTaskData *task, bool emitSignals, int index);

private:
  void init(const QString &name, int flags, QObject *mapData, int type);
  /// Cuts the task's ties to the list (list pointer, connections).
  void unlink(KxQTaskData *task);
  void releaseTasks(const QList<KxQTaskData *> &tasks, bool deleteTasks);
  static QByteArray nameKey(const QString &name);
  void collectCoordTasks(QList<KxQTaskData *> *result, QList<KxQTaskData *> *walked);
  /// A task of the list changed: passed on unless it is a reference to the
  /// macro that holds the list.
  void taskChanged(KxQTaskData *task);

  QString myTaskListName;
  int myRobotId;
  QPointer<QObject> myMapData;
  QString myDisplayName;
  QString myTypeName;
  int myFlags;
  int myTaskListType;
  bool myHasUniqueNames;
  QPointer<KxQTaskData> myOwnerTask;
  QList<KxQTaskData *> myTaskList;
  QMap<QByteArray, KxQTaskData *> myNameIndex;
  bool myInSubjectChanged;
};

#endif // KXQTASKLISTDATA_H
