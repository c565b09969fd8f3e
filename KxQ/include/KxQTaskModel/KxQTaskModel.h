#ifndef KXQTASKMODEL_H
#define KXQTASKMODEL_H

#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QAbstractItemModel>
#include <functional>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QStringList>

class KxQArgModel;
class KxQTaskData;
class KxQTaskListData;

/// Item model over a tree of tasks: the root rows are the tasks of its own
/// root list, the children of a row are the children its task reports. The
/// same task may show under several rows (a macro under every reference to
/// it), so an index stands for one place in the tree, not just a task.
/// Rows added or removed through any task model are announced by every
/// task model that shows the list concerned. GUI thread only.
class KxQTaskModel : public QAbstractItemModel, public KxQTaskModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQTaskModelInterface)

public:
  /// The map of the toolkit mapToolkitId is looked up through the robot
  /// hooks (the environment's and the toolkit's locks).
  KxQTaskModel(int robotId, int mapToolkitId, int extraId, QObject *parent = nullptr);
  /// With that map given: nothing is looked up, so that an owner may make
  /// its model under its own lock (a map's, or the subjects' lock), which
  /// ranks below those.
  KxQTaskModel(int robotId, int mapToolkitId, QObject *mapData, int extraId,
               QObject *parent = nullptr);
  ~KxQTaskModel() override;

  /// MAP_TOOLKIT_ID_ROLE with the toolkit's map given, looked up nowhere.
  void setMapToolkit(int mapToolkitId, QObject *mapData);

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  /// The flags of a live row of the column.
  static Qt::ItemFlags rowFlags(int column);
  bool uniformRowFlags(int column, Qt::ItemFlags *flags) const override
  {
    *flags = rowFlags(column);
    return true;
  }

  // KxQTaskModelInterface
  bool visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent = QModelIndex(),
             bool onSourceModel = false) override;
  KxQTaskData *taskForIndex(const QModelIndex &index) const override;
  QModelIndex indexForListType(int type) const override;
  /// The top-level task that holds the list of this type, or null. Unlike
  /// an index, it leaves the model's own bookkeeping alone: other threads
  /// (a map's writer) ask for it.
  KxQTaskData *taskForListType(int type) const;
  bool appendTask(KxQTaskData *task, const QModelIndex &parent = QModelIndex()) override;
  bool insertTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  bool replaceTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  void clearTasks() override;

  virtual bool removeTask(int row, const QModelIndex &parent = QModelIndex());
  virtual void setInitialized(bool isInitialized);
  virtual void notifyAllChanged();
  /// A model with clones of the root tasks, owned by the caller.
  virtual KxQTaskModel *clone();
  virtual void copyTasksFrom(KxQTaskModel *source);
  virtual void setTasks(const QList<KxQTaskData *> &tasks);
  virtual void log(const QString &prefix);
  virtual QModelIndex findChildByText(const QString &matchText, int column,
                                      const QModelIndex &parent);
  /// The rows of the tasks that refer to the task of index.
  virtual QModelIndexList referencingTaskIndexes(const QModelIndex &index);
  /// Under a parent the first child of that class; at the root a task of
  /// that name (or class).
  virtual QModelIndex findTask(const QString &name, const QModelIndex &parent, bool byClassName);
  virtual QModelIndex indexForTask(QObject *childTask);
  /// The depth-first walk, loop-guarded by the visitor.
  virtual bool visitRows(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                         const QModelIndex &parent);

  /// What data answers, one handler per role; a handler given a task gets
  /// the row's task, never null. Subclasses override them to change what
  /// the model shows.
  virtual QVariant taskListTypeData(KxQTaskData *task) const;
  /// An invalid index stands for the root: the type of the model's own list.
  virtual QVariant taskParentListTypeData(const QModelIndex &index) const;
  virtual QVariant displayRoleData(const QModelIndex &index) const;
  virtual QVariant editRoleData(const QModelIndex &index) const;
  virtual QVariant isTaskNameEditableData(KxQTaskData *task) const;
  virtual QVariant isTaskDescriptionEditableData(KxQTaskData *task) const;
  virtual QVariant robotIdData() const;
  virtual QVariant mapToolkitIdData() const;
  virtual QVariant isModelEditableData() const;
  virtual QVariant isRowVisibleData(KxQTaskData *task) const;
  virtual QVariant isRowActiveData(KxQTaskData *task) const;
  virtual QVariant taskHasParametersData(KxQTaskData *task) const;
  virtual QVariant taskHasGoalDataData(KxQTaskData *task) const;
  virtual QVariant taskParametersData(KxQTaskData *task) const;
  virtual QVariant taskDetailedDisplayData(KxQTaskData *task) const;
  virtual QVariant isTaskMacroData(KxQTaskData *task) const;
  virtual QVariant isTaskMacroTemplateData(KxQTaskData *task) const;
  virtual QVariant isTaskGoalData(KxQTaskData *task) const;
  virtual QVariant isTaskCoordDataData(KxQTaskData *task) const;
  virtual QVariant isTaskContainerData(KxQTaskData *task) const;
  virtual QVariant isTaskAddableData(KxQTaskData *task) const;
  virtual QVariant taskEnabledListsData(KxQTaskData *task) const;
  /// The "before this goal" or "after this goal" check, by role.
  virtual QVariant isTaskGoalListData(KxQTaskData *task, int role) const;
  virtual QVariant delegateTypeData(KxQTaskData *task) const;
  virtual QVariant taskClassListData(KxQTaskData *task) const;
  virtual QVariant taskDepthData(const QModelIndex &index) const;
  /// The delegate kind of a task.
  virtual int delegateTypeOf(KxQTaskData *task) const;
  virtual QVariant isTaskLoopingData(KxQTaskData *task) const;
  /// The description without its markup.
  QVariant taskSimpleDescriptionData(KxQTaskData *task) const;

  /// Whether a root task reaches itself (its loop check); the first task
  /// met twice is named.
  bool hasLoop(QString *loopTaskName);
  KxQTaskListData *rootList();
  /// An index of this model with the internal pointer of one of its own
  /// indexes, for models that mirror this one.
  QModelIndex mirrorIndex(int row, int column, void *internalPointer) const;
  /// The column-0 index where the row of one of this model's internal
  /// pointers stands now; invalid once that row or one above it is gone.
  QModelIndex currentIndex(void *internalPointer) const;
  /// The index of one of this model's internal pointers at a row a mirror
  /// knows to be current; invalid once the row's task is gone.
  QModelIndex liveIndex(int row, int column, void *internalPointer) const;
  /// The column-0 index where the row of an internal pointer stands now
  /// under its parent; its ancestors are taken to be in place.
  QModelIndex rowIndex(void *internalPointer) const;
  /// Whether the row of an internal pointer is at row under its parent.
  bool isAtRow(void *internalPointer, int row) const;

  /// The task behind an index of a task model; null for other models.
  static KxQTaskData *taskFromIndex(const QModelIndex &index);
  /// The task model index behind an index of a proxy over task models.
  static QModelIndex toTaskModelIndex(const QModelIndex &index);

protected slots:
  void onTaskSubjectChanged(QObject *task);
  void onTaskListSubjectChanged();
  void onTaskNameChanged(QString newName);

protected:
  /// Takes the values of the old parameters whose namesakes came back;
  /// true when something changed.
  static bool carryOverParamValues(KxQArgModel *oldParams, KxQArgModel *newParams);

private:
  struct Node;
  struct Change;
  typedef QPair<Node *, KxQTaskData *> NodeKey;

  Node *nodeOf(const QModelIndex &index) const;
  Node *nodeFor(Node *parent, KxQTaskData *task, int row) const;
  /// The current row of a node; -1 when its task is no longer there.
  int rowOf(Node *node) const;
  /// Whether the node and all its ancestors are still in place.
  bool isLive(Node *node) const;
  void clearNodes();
  /// Forgets where tasks were first found; the next look-up walks again.
  void dropFirstPlaces();
  /// One walk from the root noting where each task is first met.
  void findFirstPlaces();
  /// Takes this model out of the index of a list (registry lock held).
  void unlistLocked(KxQTaskListData *list);
  /// The rows of this model that show the entries of list.
  QModelIndexList parentsShowing(KxQTaskListData *list) const;
  /// Files the node under the list whose entries are its child rows.
  void noteShownList(Node *node) const;
  KxQTaskData *rootTaskAt(int index) const;
  int indexOfRootTask(KxQTaskData *task) const;
  void takeMapData(int toolkitId);
  void init();
  /// Gives the tree the map of the toolkit (the role's change).
  void applyMapToolkit(int mapToolkitId, QObject *mapData);
  bool setModelWideData(const QModelIndex &index, const QVariant &value, int role, bool *done);

  /// Every task model announces the change of rows first..last of list
  /// under each of its rows showing that list, runs change, then ends the
  /// announcements. A change that fails after all resets the models.
  static bool changeList(KxQTaskListData *list, int first, int last, bool isInsert,
                         const std::function<bool()> &change);
  /// The begin half of an announcement, for every model but except.
  static QList<Change> beginListChange(KxQTaskListData *list, int first, int last, bool isInsert,
                                       KxQTaskModel *except);
  static void endListChange(const QList<Change> &changes, bool isInsert);
  /// The list whose entries are a task's child rows one to one, or null.
  static KxQTaskListData *childSourceList(KxQTaskData *task);

  bool myIsEditable;
  int myRobotId;
  int myMapToolkitId;
  int myExtraId;
  QPointer<QObject> myMapData;
  KxQTaskListData *myTaskList;
  mutable QHash<NodeKey, Node *> myNodes;
  /// The nodes by the list they show, as their rows were last asked for.
  mutable QMultiHash<KxQTaskListData *, Node *> myNodesByList;
  /// For each task, the place where a walk from the root first meets it;
  /// filled by one walk and dropped whenever rows come, go or move.
  QHash<KxQTaskData *, Node *> myFirstPlaces;
  bool myIsFirstPlacesKnown = false;
};

#endif // KXQTASKMODEL_H
