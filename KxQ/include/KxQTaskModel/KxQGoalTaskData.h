#ifndef KXQGOALTASKDATA_H
#define KXQGOALTASKDATA_H

#include "KxQTaskModel/KxQCoordTaskData.h"

class KxQGoalData;
class KxQMacroRefTaskData;

/// The "goto" task: bound to a goal, it drives the robot there. It shows
/// the goal's surroundings as four lists: the tasks before every goal, the
/// goal's own before and after lists, the tasks after every goal. Its one
/// parameter names the goal; an unbound task binds itself once that names
/// an existing goal.
class KxQGoalTaskData : public KxQCoordTaskData
{
  Q_OBJECT

public:
  enum
  {
    LIST_COUNT = 4
  };

  /// An unbound goto task; categories default to "Movement".
  KxQGoalTaskData(const QString &name, const QString &description, const QString &categories,
                  QObject *mapData, QObject *parent = nullptr, const char *objectName = nullptr);
  explicit KxQGoalTaskData(KxQGoalData *goal, QObject *parent = nullptr,
                           const char *objectName = nullptr);
  ~KxQGoalTaskData() override;

  QString className() override;
  int childTaskCount() override;
  /// Its parts are not made, nor its goal's task model.
  bool holdsOnlyUnmadeRows() override;
  KxQTaskData *childTask(int index) override;
  int childTaskIndex(KxQTaskData *task) override;
  bool isCoordTask() override;
  bool isGoalTask() override;
  /// Ranked by its goal's name among the goals of a map as it was loaded;
  /// a new name takes the rank away.
  bool sortRank(quint32 *ranking, quint32 *rank) override;
  void setSortRank(quint32 ranking, quint32 rank, const QString &name);
  void accept(KxQTaskDataVisitor *visitor) override;
  /// Renames the goal; the goto task keeps its own name.
  bool rename(const QString &newName, bool emitSignals) override;
  bool setClassName(const QString &text) override;
  KxQTaskData *clone() override;
  /// A copy whose parameter model is made when first asked for: for a
  /// map's goal list, a copy of the robot's goto task for every goal.
  KxQGoalTaskData *cloneWithDueParams();
  void setOwner(QObject *owner) override;
  void copyDataTo(KxQTaskData *target) override;
  void paramsChanged(bool emitSignal) override;

  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool isTaskListDue(int index) override;

  virtual KxQGoalData *goal();
  virtual void setGoal(KxQGoalData *goal);
  virtual bool isTaskListEnabled(int listIndex);
  virtual void setTaskListEnabled(int listIndex, bool isEnabled, bool emitSignal);
  /// The plain task that stands for the drive itself; null before a goal.
  KxQTaskData *displayTask();
  /// Whether the rows under the task are made yet (they are made when first
  /// asked for).
  bool arePartsMade();

signals:
  void taskListEnabledChanged(int listIndex, bool isEnabled);
  void goalDestroyed();

protected slots:
  void handleCoordSubjectChanged() override;
  void handleCoordDataDestroyed() override;
  void handleSubTaskAdded(QString taskListName, QString taskName, int taskIndex) override;
  void handleSubTaskRemoved(QString taskListName, QString taskName, int taskIndex) override;
  void handleBeforeEveryTaskAdded(QString taskListName, int listIndex, QString taskName,
                                  int taskIndex);
  void handleBeforeEveryTaskRemoved(QString taskListName, int listIndex, QString taskName,
                                    int taskIndex);
  void handleAfterEveryTaskAdded(QString taskListName, int listIndex, QString taskName,
                                 int taskIndex);
  void handleAfterEveryTaskRemoved(QString taskListName, int listIndex, QString taskName,
                                   int taskIndex);
  void handleTaskParamsChanged();

protected:
  void fillDueParams(KxQArgModel *model) override;
  void finishDueParams(KxQArgModel *model) override;
  int dueParamCount() override;
  void handleOwnParamsChanged() override;

private:
  KxQGoalTaskData(DueParams, const QString &name, const QString &description,
                  const QString &categories, QObject *mapData);
  void init(QObject *listMapData);
  /// Makes the rows under the task once, on its own thread; false where
  /// they are still to be made.
  bool makeParts();
  KxQTaskData *madeDisplayTask();
  void makeDisplayTask(const QString &label);
  void makeEveryRefs();
  QString displayLabel();
  void setDisplayLabel(const QString &label);
  /// The map's special macro (0 before, 1 after every goal) or null.
  KxQTaskData *everyMacro(int which);
  QString goalParamText();

  bool myListEnabled[LIST_COUNT];
  KxQTaskData *myDisplayTask;
  KxQTaskListData *myDisplayList;
  KxQTaskListData *myEveryList;
  KxQMacroRefTaskData *myEveryBeforeRef;
  KxQMacroRefTaskData *myEveryAfterRef;
  QPointer<QObject> myEveryMapData;
  QPointer<QObject> myListMapData;
  /// The goal last bound; goal() checks that it is still the bound one.
  KxQGoalData *myBoundGoal = nullptr;
  bool myArePartsDue = true;
  bool myIsDisplayDue = false;
  bool myAreRefsDue = false;
  /// Whether the references due would hold any.
  bool myHasDueRefs = false;
  /// The label of a drive not made yet, where no goal names it.
  QString myDueDisplayLabel;
  /// A due model starts from the goal parameter (none was copied in).
  bool myHasDefaultDueParam = false;
  quint32 mySortRanking = 0;
  quint32 mySortRank = 0;
  QString mySortRankName;
};

#endif // KXQGOALTASKDATA_H
