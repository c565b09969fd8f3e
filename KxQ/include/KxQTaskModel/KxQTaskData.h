#ifndef KXQTASKDATA_H
#define KXQTASKDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQHasParams.h"
#include "KxQCore/KxQHasTaskList.h"

#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <string>

class KxConfigArg;
class KxQArgModel;
class KxQMapData;
class KxQTaskDataVisitor;
class KxQTaskListData;
class KxQTaskModel;

/// One step a robot can execute: a named call of a task class with
/// parameters. Tasks sit in task lists and some hold lists of their own,
/// so tasks form trees; the owner of a tree (the map data) is handed down
/// to every task of it. Fields are guarded by the data-subject lock; the
/// parameter model is the GUI thread's and is used outside the lock.
class KxQTaskData : public KxQDataSubject, public KxQHasParams, public KxQHasTaskList
{
  Q_OBJECT
  Q_INTERFACES(KxQHasParams KxQHasTaskList)

public:
  enum SignalCode
  {
    SIGNAL_TASK_PARAMS_CHANGED = 79812
  };

  enum TaskNameStatus
  {
    TASK_NAME_OK = 0,
    TASK_NAME_EMPTY = 1,
    TASK_NAME_IN_LIST = 2,
    TASK_NAME_IN_MAP = 3
  };

  /// taskClasses: the task classes separated by "|".
  KxQTaskData(const QString &name, const QString &description, const QString &taskClasses,
              QObject *owner, QObject *parent = nullptr, const char *objectName = nullptr,
              bool visible = true);
  ~KxQTaskData() override;

  /// The robot of the holding task list; 0 in no list.
  int robotId() const override;

  virtual QString taskName();
  /// The class, or the name while no class is set.
  virtual QString className();
  virtual QString description();
  virtual bool isMacro();
  /// The name followed by a summary of the parameter values.
  virtual QString detailedDisplay();
  virtual QStringList taskClassList();
  virtual int childTaskCount();
  /// Every row under the task is still to be made when asked for: a search
  /// for a task that exists finds none there.
  virtual bool holdsOnlyUnmadeRows() { return false; }
  virtual KxQTaskData *childTask(int index);
  virtual int childTaskIndex(KxQTaskData *task);
  virtual bool appendChildTask(KxQTaskData *task);
  virtual KxQTaskData *parentTask();
  virtual bool isCoordTask();
  virtual bool isGoalTask();
  /// The task's place among the tasks ranked with it by their names, as a
  /// sort orders them (ranking and rank); false where it has none.
  virtual bool sortRank(quint32 *ranking, quint32 *rank);
  /// Macros, macro templates, routes and macro references.
  virtual bool executesMacro();
  virtual bool isMacroTemplate();
  virtual bool hasChildren();
  virtual KxQTaskListData *parentTaskList();
  virtual KxQTaskListData *topLevelTaskList();
  virtual KxQTaskData *topLevelTask();
  /// The owner of the tree (the map data), or null when it died.
  virtual QObject *owner();
  virtual int userValue();
  virtual bool isNameEditable();
  virtual bool isAddable();
  virtual bool isValid();
  virtual bool hasParams();
  virtual bool isEditable();
  virtual bool isVisible();
  /// Whether the row of the task is shown active (a goal's own drive is not).
  virtual bool isActive();
  virtual bool isDescriptionEditable();
  virtual void accept(KxQTaskDataVisitor *visitor);
  virtual bool rename(const QString &newName, bool emitSignals);
  virtual void setDescription(const QString &text);
  virtual void setTaskClassList(const QStringList &classes);
  virtual bool setClassName(const QString &text);
  virtual void setUserValue(int value);
  virtual void setAddable(bool isAddable);
  /// A copy in no list, owned by the caller.
  virtual KxQTaskData *clone();
  virtual void setOwner(QObject *owner);
  virtual void setValid(bool isValid);
  virtual void setEditable(bool isEditable);
  virtual void setVisible(bool isVisible);
  virtual void setActive(bool isActive);
  /// Whether the task's target is active: cleared for a goto task bound to
  /// an inactive or child goal, whose row then shows inactive.
  virtual void setTargetActive(bool isActive);
  virtual bool isTargetActive();
  virtual void setRobotId(int robotId);
  /// Takes new parameters, keeping the values of those whose names remain;
  /// true when a new parameter of priority 0 came in.
  virtual bool setParams(const std::list<KxConfigArg> *args);
  virtual void addTaskClass(const QString &taskClass);
  /// Whether walking the task's lists and parameter sub-tasks comes back to
  /// a task being walked; the first one met twice is named.
  virtual bool hasLoop(QString *loopTaskName);
  virtual TaskNameStatus checkTaskName(const QString &name, KxQTaskListData *taskList,
                                       KxQMapData *mapData, QString *errorText);
  /// Once, after a whole tree was built: the lists' tasks, then the
  /// parameters are validated.
  virtual void initAfterLoad();
  /// Sends the task to a robot; only the macro kinds have a command.
  virtual void execute(int robotId, bool repeat, const QString &args);
  virtual void debugDump();
  virtual void copyDataTo(KxQTaskData *target);

  // KxQHasParams
  KxQArgModel *params() override;
  bool isParamsValid() override;
  void paramsChanged(bool emitSignal) override;
  void validateParams(bool parentValid) override;
  bool addParam(KxConfigArg *arg) override;

  // KxQHasTaskList: a plain task has no lists.
  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  /// The list is not made yet (it holds nothing): readers that only want
  /// its tasks skip it rather than have it made.
  virtual bool isTaskListDue(int index);
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;

  /// Called by the task list that takes the task.
  void setParentTaskList(KxQTaskListData *list);
  /// Called by the task model that shows the task.
  void setTaskModel(KxQTaskModel *model);
  KxQTaskModel *taskModel();
  /// The first living task model met walking up from task.
  static KxQTaskModel *findTaskModel(KxQTaskData *task);
  /// Where the task is, for messages: its list's name, else its own name.
  QString locationText();
  void clearParams();
  /// Whether container, restricted to the allowed classes (not empty),
  /// may hold task: a task with lists when all its tasks may be held,
  /// another when it shares a class. A task reached again through its own
  /// lists counts as acceptable.
  static bool isAcceptable(KxQHasTaskList *container, const QStringList &allowed,
                           KxQTaskData *task);
  static void logObjectCount();
  static int objectCount();

signals:
  void taskNameChanged(QString newName);
  void taskNameChanged(QString newName, QString oldName);
  void taskParamsChanged();
  void aboutToBeRemoved(QString taskListName);
  void taskAdded(QString taskListName, int taskListIndex, QString taskName, int taskIndex);
  void aboutToRemoveTask(QString taskListName, int taskListIndex, QString taskName, int taskIndex);

public slots:
  void handleAboutToRemoveArgSubTask(QString taskListName, QString taskName, int taskIndex);
  void handleArgSubTaskNameChanged(QString newName, QString oldName);
  virtual void onParamsDataChanged(QModelIndex topLeft, QModelIndex bottomRight);

protected:
  /// A task whose parameter model is made when first asked for (a map's
  /// goal tasks, one for every goal: most are never asked).
  struct DueParams
  {
  };
  KxQTaskData(DueParams, const QString &name, const QString &description,
              const QString &taskClasses, QObject *owner);
  /// Fills a due parameter model as the task's history would have (its
  /// signals blocked), before and after it takes the owner's robot and map;
  /// the number of parameters it will hold.
  virtual void fillDueParams(KxQArgModel *model);
  virtual void finishDueParams(KxQArgModel *model);
  virtual int dueParamCount();
  bool isParamsDue() const;
  /// Emits taskParamsChanged after the task's own handling of it.
  void announceTaskParamsChanged();
  virtual void handleOwnParamsChanged();
  /// The task whose parameters a due model copies when made.
  void setDueParamsSource(KxQTaskData *source);
  KxQTaskData *dueParamsSource() const;

  void customEvent(QEvent *event) override;
  /// The parameter model field: the one made by the constructor, or a
  /// template's user parameters.
  KxQArgModel *paramModelField();
  void setParamModelField(KxQArgModel *model);
  /// Copies the fields of this task into target (both locked).
  void copyTaskFields(KxQTaskData *target);
  /// Fills a new task of the same kind as a copy of this one, its signals
  /// blocked meanwhile; marked initialised unless asked not to.
  KxQTaskData *fillClone(KxQTaskData *copy, bool markInitialized = true);
  /// Lets go of a task list this task owns: its tasks are deleted later,
  /// the list itself too.
  void releaseOwnedList(KxQTaskListData *list);
  /// Every task of every list of this task, in order.
  QList<KxQTaskData *> listTasks();
  /// The toolkit id of an owner that is map data, else 0; read before the
  /// subject lock is taken.
  static int ownerToolkitId(QObject *owner);

  KxQTaskListData *myParentTaskList;
  QPointer<QObject> myOwner;
  QString myName;
  QString myClassName;
  QString myDescription;
  std::list<std::string> myTaskClassList;
  KxQArgModel *myParams;
  bool myParamsValid;
  QPointer<KxQTaskModel> myTaskModel;
  bool myLoopCheckActive;
  bool myIsValid;
  bool myInitDone;
  bool myIsEditable;
  bool myIsVisible;
  int myUserValue;
  bool myIsAddable;
  bool myIsActive;
  bool myIsValidating;
  /// The parameter model is not made yet; what it takes when made.
  std::atomic<bool> myIsParamsDue{false};
  bool myDueParentValid = false;
  int myDueRobotId = -1;
  QPointer<KxQTaskData> myDueParamsSource;

private:
  /// What both constructors end with: the task classes, the count, the name.
  void noteMade(const QString &taskClasses);
  void makeDueParams();

  static std::atomic<int> ourObjectCount;
};

#endif // KXQTASKDATA_H
