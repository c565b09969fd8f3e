#include "KxQTaskModel/KxQTaskModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQHasReferencingTasks.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskContainerData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskFindIndexVisitor.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskUpdateIdsVisitor.h"
#include "config/KxConfigArg.h"

#include <QAbstractProxyModel>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <memory>
#include <mutex>

namespace
{
/// Rows a model frees on the release thread, from this many on.
const int RELEASE_ON_WORKER_NODES = 5000;
const char *UNIT = "KxQTaskModel/KxQTaskModel";
const char *const PARENT_CHECK = "!parentIndex.isValid() || (parentIndex.model() == this)";

std::mutex &registryMutex()
{
  static std::mutex mutex;
  return mutex;
}

/// For each task list, the models that may show its entries somewhere.
QHash<KxQTaskListData *, QSet<KxQTaskModel *>> &listIndex()
{
  static QHash<KxQTaskListData *, QSet<KxQTaskModel *>> index;
  return index;
}
} // namespace

/// One place in the tree: a task under a parent place. Nodes live until the
/// model is reset or destroyed, so persistent indexes stay valid.
struct KxQTaskModel::Node
{
  QPointer<KxQTaskData> task;
  Node *parent = nullptr;
  int row = 0;
  /// The list whose entries are the node's child rows (a key only).
  KxQTaskListData *shownList = nullptr;
};

/// One announced change of one model.
struct KxQTaskModel::Change
{
  QPointer<KxQTaskModel> model;
  QModelIndex parent;
};

KxQTaskModel::KxQTaskModel(int robotId, int mapToolkitId, int extraId, QObject *parent)
    : QAbstractItemModel(parent), myIsEditable(false), myRobotId(robotId),
      myMapToolkitId(mapToolkitId), myExtraId(extraId), myTaskList(nullptr)
{
  takeMapData(mapToolkitId);
  init();
}

KxQTaskModel::KxQTaskModel(int robotId, int mapToolkitId, QObject *mapData, int extraId,
                           QObject *parent)
    : QAbstractItemModel(parent), myIsEditable(false), myRobotId(robotId),
      myMapToolkitId(mapToolkitId), myExtraId(extraId), myTaskList(nullptr)
{
  myMapData = mapToolkitId != 0 ? mapData : nullptr;
  init();
}

void KxQTaskModel::init()
{
  setObjectName(QStringLiteral("KxQTaskModel"));
  myTaskList =
      new KxQTaskListData(QStringLiteral("TaskModelTaskList"), 0, myMapData.data(), -1, this);
  // Typed: every object with task lists has a model.
  connect(myTaskList, &KxQTaskListData::taskSubjectChanged, this,
          &KxQTaskModel::onTaskSubjectChanged, Qt::UniqueConnection);
  connect(myTaskList, &KxQDataSubject::subjectChanged, this,
          &KxQTaskModel::onTaskListSubjectChanged, Qt::UniqueConnection);
  // Where tasks were first found holds until rows come, go or move.
  for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
                      &QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved})
    connect(this, signal, this, [this] { dropFirstPlaces(); });
  connect(this, &QAbstractItemModel::rowsMoved, this, [this] { dropFirstPlaces(); });
  connect(this, &QAbstractItemModel::layoutChanged, this, [this] { dropFirstPlaces(); });
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { dropFirstPlaces(); });
  connect(this, &QAbstractItemModel::modelReset, this, [this] { dropFirstPlaces(); });
  std::lock_guard<std::mutex> locker(registryMutex());
  listIndex()[myTaskList].insert(this);
}

KxQTaskModel::~KxQTaskModel()
{
  // The rows of a long list (a map's 50,000 goals) take tens of
  // milliseconds to free: on the release thread, theirs alone from here.
  if (myNodes.size() >= RELEASE_ON_WORKER_NODES)
  {
    {
      std::lock_guard<std::mutex> locker(registryMutex());
      for (KxQTaskListData *list : myNodesByList.uniqueKeys())
        if (list != myTaskList)
          unlistLocked(list);
    }
    dropFirstPlaces();
    auto *nodes = new QHash<NodeKey, Node *>();
    nodes->swap(myNodes);
    myNodesByList.clear();
    KxQWorkerRelease::run(
        [nodes]
        {
          qDeleteAll(*nodes);
          delete nodes;
        });
  }
  clearNodes();
  std::lock_guard<std::mutex> locker(registryMutex());
  unlistLocked(myTaskList);
}

void KxQTaskModel::unlistLocked(KxQTaskListData *list)
{
  auto it = listIndex().find(list);
  if (it == listIndex().end())
    return;
  it->remove(this);
  if (it->isEmpty())
    listIndex().erase(it);
}

void KxQTaskModel::noteShownList(Node *node) const
{
  KxQTaskListData *list = childSourceList(node->task.data());
  if (list == node->shownList)
    return;
  std::lock_guard<std::mutex> locker(registryMutex());
  KxQTaskListData *old = node->shownList;
  if (old != nullptr)
  {
    myNodesByList.remove(old, node);
    // The index names only models that show a list: none is left pointing
    // at a model that is gone.
    if (old != myTaskList && !myNodesByList.contains(old))
      const_cast<KxQTaskModel *>(this)->unlistLocked(old);
  }
  node->shownList = list;
  if (list == nullptr)
    return;
  myNodesByList.insert(list, node);
  listIndex()[list].insert(const_cast<KxQTaskModel *>(this));
}

void KxQTaskModel::takeMapData(int toolkitId)
{
  myMapData.clear();
  if (toolkitId != 0)
    myMapData = KxQHooks::mapDataOfRobot(toolkitId);
}

void KxQTaskModel::setMapToolkit(int mapToolkitId, QObject *mapData)
{
  if (mapToolkitId != myMapToolkitId || myMapData == nullptr)
    applyMapToolkit(mapToolkitId, mapToolkitId != 0 ? mapData : nullptr);
}

void KxQTaskModel::applyMapToolkit(int mapToolkitId, QObject *mapData)
{
  myMapToolkitId = mapToolkitId;
  myMapData = mapData;
  myTaskList->setMapData(myMapData.data());
  KxQTaskUpdateIdsVisitor visitor(myMapData.data());
  visit(&visitor, QModelIndex(), false);
  notifyAllChanged();
}

KxQTaskListData *KxQTaskModel::rootList()
{
  return myTaskList;
}

// ---------------------------------------------------------------------------
// Places in the tree

void KxQTaskModel::clearNodes()
{
  {
    std::lock_guard<std::mutex> locker(registryMutex());
    for (KxQTaskListData *list : myNodesByList.uniqueKeys())
      if (list != myTaskList)
        unlistLocked(list);
  }
  dropFirstPlaces();
  qDeleteAll(myNodes);
  myNodes.clear();
  myNodesByList.clear();
}

void KxQTaskModel::dropFirstPlaces()
{
  myFirstPlaces.clear();
  myIsFirstPlacesKnown = false;
}

KxQTaskModel::Node *KxQTaskModel::nodeOf(const QModelIndex &index) const
{
  return index.isValid() && index.model() == this ? static_cast<Node *>(index.internalPointer())
                                                  : nullptr;
}

KxQTaskModel::Node *KxQTaskModel::nodeFor(Node *parent, KxQTaskData *task, int row) const
{
  Node *&slot = myNodes[NodeKey(parent, task)];
  if (slot == nullptr)
  {
    slot = new Node();
    slot->parent = parent;
  }
  Node *node = slot;
  // A new task at the address of a deleted one takes the place over.
  if (node->task.data() != task)
    node->task = task;
  node->row = row;
  noteShownList(node);
  return node;
}

int KxQTaskModel::rowOf(Node *node) const
{
  KxQTaskData *task = node != nullptr ? node->task.data() : nullptr;
  if (task == nullptr)
    return -1;
  if (node->parent == nullptr)
  {
    // A row that moved went by a few places, as rows come and go one at a
    // time: look near its last place first.
    if (myTaskList->taskAt(node->row) != task)
      node->row = myTaskList->indexOfNear(task, node->row);
    return node->row;
  }
  KxQTaskData *parentTask = node->parent->task.data();
  if (parentTask == nullptr)
    return -1;
  if (parentTask->childTask(node->row) == task)
    return node->row;
  // Where the child rows are one list's entries, one search of that list
  // (a single lock) in place of a lock per row.
  if (KxQTaskListData *list = childSourceList(parentTask))
  {
    const int row = list->indexOf(task);
    if (row >= 0)
      node->row = row;
    return row;
  }
  const int count = parentTask->childTaskCount();
  for (int i = 0; i < count; ++i)
  {
    if (parentTask->childTask(i) == task)
    {
      node->row = i;
      return i;
    }
  }
  return -1;
}

bool KxQTaskModel::isLive(Node *node) const
{
  for (Node *n = node; n != nullptr; n = n->parent)
    if (rowOf(n) < 0)
      return false;
  return true;
}

KxQTaskData *KxQTaskModel::rootTaskAt(int index) const
{
  if (!KXQ_ASSERT_TEXT(index >= 0 && index < myTaskList->taskCount(),
                       "index >= 0 && index < myTaskList->count()", UNIT))
    return nullptr;
  return myTaskList->taskAt(index);
}

int KxQTaskModel::indexOfRootTask(KxQTaskData *task) const
{
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT) || task == nullptr)
    return -1;
  return myTaskList->indexOf(task);
}

QModelIndex KxQTaskModel::index(int row, int column, const QModelIndex &parentIndex) const
{
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || (parentIndex.model() == this), PARENT_CHECK, UNIT))
    return QModelIndex();
  if (!hasIndex(row, column, parentIndex))
    return QModelIndex();
  Node *parentNode = nodeOf(parentIndex);
  KxQTaskData *task = nullptr;
  if (parentNode != nullptr)
  {
    KxQTaskData *parentTask = parentNode->task.data();
    task = parentTask != nullptr ? parentTask->childTask(row) : nullptr;
    if (task == nullptr)
    {
      qDebug("KxQTaskModel::index() failed to find child task");
      return QModelIndex();
    }
  }
  else
  {
    task = rootTaskAt(row);
    if (task == nullptr)
    {
      qDebug("KxQTaskModel::index() failed to find root task");
      return QModelIndex();
    }
  }
  return createIndex(row, column, nodeFor(parentNode, task, row));
}

QModelIndex KxQTaskModel::parent(const QModelIndex &childIndex) const
{
  if (!childIndex.isValid())
    return QModelIndex();
  if (!KXQ_ASSERT_TEXT(childIndex.model() == this, "childIndex.model() == this", UNIT))
    return QModelIndex();
  Node *node = nodeOf(childIndex);
  if (!KXQ_ASSERT_TEXT(node != nullptr && node->task != nullptr, "childTask != NULL", UNIT))
    return QModelIndex();
  Node *parentNode = node->parent;
  if (parentNode == nullptr)
    return QModelIndex();
  const int row = rowOf(parentNode);
  if (row < 0)
    return QModelIndex();
  return createIndex(row, 0, parentNode);
}

int KxQTaskModel::rowCount(const QModelIndex &parentIndex) const
{
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || (parentIndex.model() == this),
                       "!index.isValid() || (index.model() == this)", UNIT))
    return 0;
  if (!parentIndex.isValid())
    return myTaskList != nullptr ? myTaskList->taskCount() : 0;
  // The first column holds the children, as views expect.
  if (parentIndex.column() != 0)
    return 0;
  Node *node = nodeOf(parentIndex);
  KxQTaskData *task = node != nullptr ? node->task.data() : nullptr;
  if (task == nullptr)
    return 0;
  // The rows a view learns of are those later changes are announced for.
  noteShownList(node);
  return task->childTaskCount();
}

int KxQTaskModel::columnCount(const QModelIndex &) const
{
  return 3;
}

QModelIndex KxQTaskModel::mirrorIndex(int row, int column, void *internalPointer) const
{
  return createIndex(row, column, internalPointer);
}

QModelIndex KxQTaskModel::currentIndex(void *internalPointer) const
{
  Node *node = static_cast<Node *>(internalPointer);
  if (node == nullptr || !isLive(node))
    return QModelIndex();
  return createIndex(node->row, 0, node);
}

QModelIndex KxQTaskModel::liveIndex(int row, int column, void *internalPointer) const
{
  Node *node = static_cast<Node *>(internalPointer);
  if (node == nullptr || node->task.isNull())
    return QModelIndex();
  return createIndex(row, column, node);
}

QModelIndex KxQTaskModel::rowIndex(void *internalPointer) const
{
  Node *node = static_cast<Node *>(internalPointer);
  const int row = rowOf(node);
  return row >= 0 ? createIndex(row, 0, node) : QModelIndex();
}

bool KxQTaskModel::isAtRow(void *internalPointer, int row) const
{
  Node *node = static_cast<Node *>(internalPointer);
  KxQTaskData *task = node != nullptr ? node->task.data() : nullptr;
  if (task == nullptr || row < 0)
    return false;
  if (node->parent == nullptr)
    return myTaskList != nullptr && myTaskList->taskAt(row) == task;
  KxQTaskData *parentTask = node->parent->task.data();
  return parentTask != nullptr && parentTask->childTask(row) == task;
}

KxQTaskData *KxQTaskModel::taskForIndex(const QModelIndex &index) const
{
  if (!index.isValid())
    return nullptr;
  if (!KXQ_ASSERT(index.model() == this, UNIT))
    return nullptr;
  Node *node = nodeOf(index);
  return node != nullptr ? node->task.data() : nullptr;
}

KxQTaskData *KxQTaskModel::taskFromIndex(const QModelIndex &index)
{
  if (!index.isValid())
    return nullptr;
  const QAbstractItemModel *model = index.model();
  auto *taskModel = qobject_cast<const KxQTaskModel *>(model);
  if (!KXQ_ASSERT_TEXT(model != nullptr && taskModel != nullptr,
                       "model != NULL && dynamic_cast<const KxQTaskModel*>(model) != NULL", UNIT))
    return nullptr;
  return taskModel->taskForIndex(index);
}

QModelIndex KxQTaskModel::toTaskModelIndex(const QModelIndex &index)
{
  QModelIndex current = index;
  while (current.isValid())
  {
    const QAbstractItemModel *model = current.model();
    if (qobject_cast<const KxQTaskModel *>(model) != nullptr)
      return current;
    auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    if (auto *grafted = qobject_cast<const KxQTaskGraftedTreeProxyModel *>(model))
    {
      const QModelIndex source = grafted->mapToSource(current);
      KXQ_ASSERT_TEXT(current.sibling(current.row(), 0) ==
                          grafted->mapFromSource(source.sibling(source.row(), 0)),
                      "origIndex == remappedIndex", UNIT);
      if (qobject_cast<const KxQTaskModel *>(source.model()) == nullptr)
        return current;
      current = source;
      continue;
    }
    if (proxy == nullptr)
      return current;
    const QModelIndex source = proxy->mapToSource(current);
    KXQ_ASSERT_TEXT(current == proxy->mapFromSource(source),
                    "origIndex == proxyModel->mapFromSource(taskModelIndex)", UNIT);
    current = source;
  }
  return current;
}

namespace
{
/// The row of the top-level task holding the list of this type, or -1.
int rowForListType(KxQTaskListData *tasks, int type)
{
  const int count = tasks->taskCount();
  for (int i = 0; i < count; ++i)
  {
    KxQTaskData *task = tasks->taskAt(i);
    KxQTaskListData *list =
        task != nullptr && task->taskListCount() > 0 ? task->taskList(0) : nullptr;
    if (list != nullptr && list->taskListType() == type)
      return i;
  }
  return -1;
}
} // namespace

QModelIndex KxQTaskModel::indexForListType(int type) const
{
  const int row = rowForListType(myTaskList, type);
  return row >= 0 ? index(row, 0) : QModelIndex();
}

KxQTaskData *KxQTaskModel::taskForListType(int type) const
{
  const int row = rowForListType(myTaskList, type);
  return row >= 0 ? myTaskList->taskAt(row) : nullptr;
}

// ---------------------------------------------------------------------------
// Data

QVariant KxQTaskModel::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return QVariant();
  switch (role)
  {
  case ROBOT_ID_ROLE:
    return robotIdData();
  case MAP_TOOLKIT_ID_ROLE:
    return mapToolkitIdData();
  case TASK_MODEL_ROLE:
    return QVariant::fromValue<void *>(
        static_cast<QAbstractItemModel *>(const_cast<KxQTaskModel *>(this)));
  case MAP_DATA_ROLE:
    return QVariant::fromValue<void *>(myMapData.data());
  case IS_MODEL_EDITABLE_ROLE:
    return isModelEditableData();
  case IS_ROW_EDITABLE_ROLE:
    return true;
  case TASK_CHANGE_PARAMETERS_ROLE:
    return QVariant();
  case TASK_PARENTLIST_LIST_TYPE_ROLE:
    if (!index.isValid())
      return taskParentListTypeData(index);
    break;
  case IS_TASK_LOOPING_ROLE:
    // The model's own verdict: whether one of its root tasks loops.
    if (!index.isValid())
      return const_cast<KxQTaskModel *>(this)->hasLoop(nullptr);
    break;
  default:
    break;
  }
  if (!index.isValid())
    return QVariant();
  KxQTaskData *task = taskForIndex(index);
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return QVariant();
  switch (role)
  {
  case Qt::DisplayRole:
    return displayRoleData(index);
  case Qt::EditRole:
    return editRoleData(index);
  case DELEGATE_TYPE_ROLE:
    return delegateTypeData(task);
  case TASK_LIST_TYPE_ROLE:
    return taskListTypeData(task);
  case TASK_PARENTLIST_LIST_TYPE_ROLE:
    return taskParentListTypeData(index);
  case TASK_POINTER_ROLE:
    return QVariant::fromValue<void *>(task);
  case TASK_DEPTH_ROLE:
    return taskDepthData(index);
  case TASK_CLASS_LIST_ROLE:
    return taskClassListData(task);
  case TASK_PARAMETERS_ROLE:
    return taskParametersData(task);
  case TASK_HAS_PARAMETERS_ROLE:
    return taskHasParametersData(task);
  case TASK_HAS_GOAL_DATA_ROLE:
    return taskHasGoalDataData(task);
  case TASK_ENABLED_LISTS_ROLE:
    return taskEnabledListsData(task);
  case TASK_DETAILED_DISPLAY_ROLE:
    return taskDetailedDisplayData(task);
  case IS_TASK_MACRO_ROLE:
    return isTaskMacroData(task);
  case IS_TASK_MACRO_TEMPLATE_ROLE:
    return isTaskMacroTemplateData(task);
  case IS_TASK_GOAL_ROLE:
    return isTaskGoalData(task);
  case IS_TASK_COORD_DATA_ROLE:
    return isTaskCoordDataData(task);
  case IS_TASK_CONTAINER_ROLE:
    return isTaskContainerData(task);
  case IS_TASK_ADDABLE_ROLE:
    return isTaskAddableData(task);
  case IS_TASK_NAME_EDITABLE_ROLE:
    return isTaskNameEditableData(task);
  case IS_TASK_DESCRIPTION_EDITABLE_ROLE:
    return isTaskDescriptionEditableData(task);
  case IS_TASK_BEFORETHIS_GOAL_ROLE:
  case IS_TASK_AFTERTHIS_GOAL_ROLE:
    return isTaskGoalListData(task, role);
  case IS_ROW_VISIBLE_ROLE:
    return isRowVisibleData(task);
  case IS_ROW_ACTIVE_ROLE:
    return isRowActiveData(task);
  case IS_TASK_LOOPING_ROLE:
    return isTaskLoopingData(task);
  case TASK_SIMPLE_DESCRIPTION_ROLE:
    return taskSimpleDescriptionData(task);
  default:
    return QVariant();
  }
}

QVariant KxQTaskModel::taskListTypeData(KxQTaskData *task) const
{
  KxQTaskListData *list = task->taskListCount() > 0 ? task->taskList(0) : nullptr;
  return list != nullptr ? list->taskListType() : -1;
}

QVariant KxQTaskModel::taskParentListTypeData(const QModelIndex &index) const
{
  // At the root: the type of the model's own list.
  if (!index.isValid())
    return myTaskList != nullptr ? myTaskList->taskListType() : -1;
  KxQTaskData *task = taskForIndex(index);
  KxQTaskListData *list = task != nullptr ? task->parentTaskList() : nullptr;
  return list != nullptr ? list->taskListType() : -1;
}

QVariant KxQTaskModel::displayRoleData(const QModelIndex &index) const
{
  KxQTaskData *task = taskForIndex(index);
  if (task == nullptr)
    return QVariant();
  switch (index.column())
  {
  case TASK_DISPLAY_COLUMN:
    return task->className();
  case TASK_TASKNAME_COLUMN:
    return task->taskName();
  case TASK_DESCRIPTION_COLUMN:
    return task->description();
  default:
    return QVariant();
  }
}

QVariant KxQTaskModel::editRoleData(const QModelIndex &index) const
{
  // The same texts as shown, whatever a subclass shows.
  return KxQTaskModel::displayRoleData(index);
}

QVariant KxQTaskModel::isTaskNameEditableData(KxQTaskData *task) const
{
  return task->isNameEditable();
}

QVariant KxQTaskModel::isTaskDescriptionEditableData(KxQTaskData *task) const
{
  return task->isDescriptionEditable();
}

QVariant KxQTaskModel::robotIdData() const
{
  return myRobotId;
}

QVariant KxQTaskModel::mapToolkitIdData() const
{
  return myMapToolkitId;
}

QVariant KxQTaskModel::isModelEditableData() const
{
  return myIsEditable;
}

QVariant KxQTaskModel::isRowVisibleData(KxQTaskData *task) const
{
  return task->isVisible();
}

QVariant KxQTaskModel::isRowActiveData(KxQTaskData *task) const
{
  return task->isActive();
}

QVariant KxQTaskModel::taskHasParametersData(KxQTaskData *task) const
{
  return task->params() != nullptr && task->params()->rowCount() > 0;
}

QVariant KxQTaskModel::taskHasGoalDataData(KxQTaskData *task) const
{
  if (auto *goalTask = qobject_cast<KxQGoalTaskData *>(task))
    return goalTask->goal() != nullptr;
  return QVariant();
}

QVariant KxQTaskModel::taskParametersData(KxQTaskData *task) const
{
  return task->hasParams() ? QVariant::fromValue<void *>(task->params()) : QVariant();
}

QVariant KxQTaskModel::taskDetailedDisplayData(KxQTaskData *task) const
{
  return task->detailedDisplay();
}

QVariant KxQTaskModel::isTaskMacroData(KxQTaskData *task) const
{
  return task->executesMacro();
}

QVariant KxQTaskModel::isTaskMacroTemplateData(KxQTaskData *task) const
{
  return task->isMacroTemplate();
}

QVariant KxQTaskModel::isTaskGoalData(KxQTaskData *task) const
{
  return task->isGoalTask();
}

QVariant KxQTaskModel::isTaskCoordDataData(KxQTaskData *task) const
{
  return task->isCoordTask();
}

QVariant KxQTaskModel::isTaskContainerData(KxQTaskData *task) const
{
  return qobject_cast<KxQTaskContainerData *>(task) != nullptr;
}

QVariant KxQTaskModel::isTaskAddableData(KxQTaskData *task) const
{
  return task->isAddable();
}

QVariant KxQTaskModel::taskEnabledListsData(KxQTaskData *task) const
{
  auto *goalTaskData = qobject_cast<KxQGoalTaskData *>(task);
  if (!KXQ_ASSERT_TEXT(goalTaskData != nullptr, "goalTaskData != NULL", UNIT))
    return QVariant();
  int mask = 0;
  for (int i = 0; i < 4; ++i)
    if (goalTaskData->isTaskListEnabled(i))
      mask |= (1 << i);
  return mask;
}

QVariant KxQTaskModel::isTaskGoalListData(KxQTaskData *task, int role) const
{
  if (role == IS_TASK_BEFORETHIS_GOAL_ROLE)
    return task->taskName() == QLatin1String("before this goal");
  if (role == IS_TASK_AFTERTHIS_GOAL_ROLE)
    return task->taskName() == QLatin1String("after this goal");
  return QVariant();
}

QVariant KxQTaskModel::delegateTypeData(KxQTaskData *task) const
{
  return delegateTypeOf(task);
}

QVariant KxQTaskModel::taskClassListData(KxQTaskData *task) const
{
  return task->taskClassList();
}

QVariant KxQTaskModel::taskDepthData(const QModelIndex &index) const
{
  int depth = 0;
  for (QModelIndex p = parent(index); p.isValid(); p = parent(p))
    ++depth;
  return depth;
}

int KxQTaskModel::delegateTypeOf(KxQTaskData *) const
{
  return 0;
}

QVariant KxQTaskModel::isTaskLoopingData(KxQTaskData *task) const
{
  return task->hasLoop(nullptr);
}

QVariant KxQTaskModel::taskSimpleDescriptionData(KxQTaskData *task) const
{
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  return task->description().remove(tags);
}

Qt::ItemFlags KxQTaskModel::flags(const QModelIndex &index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  if (!KXQ_ASSERT(taskForIndex(index) != NULL, UNIT))
    return Qt::NoItemFlags;
  return rowFlags(index.column());
}

Qt::ItemFlags KxQTaskModel::rowFlags(int column)
{
  const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Every row of the display column is editable (IS_ROW_EDITABLE_ROLE).
  if (column == 0)
    return base | Qt::ItemIsEditable;
  return base;
}

bool KxQTaskModel::setModelWideData(const QModelIndex &, const QVariant &value, int role,
                                    bool *done)
{
  *done = true;
  bool ok = false;
  const int id = value.toInt(&ok);
  switch (role)
  {
  case ROBOT_ID_ROLE:
    if (ok && id != myRobotId)
    {
      myRobotId = id;
      KxQTaskUpdateIdsVisitor visitor(id);
      visit(&visitor, QModelIndex(), false);
      notifyAllChanged();
      return true;
    }
    break;
  case MAP_TOOLKIT_ID_ROLE:
    if (ok && (id != myMapToolkitId || myMapData == nullptr))
    {
      applyMapToolkit(id, id != 0 ? KxQHooks::mapDataOfRobot(id) : nullptr);
      return true;
    }
    break;
  case TASK_PARENTLIST_LIST_TYPE_ROLE:
    if (myTaskList != nullptr && ok && id != myTaskList->taskListType())
    {
      myTaskList->setTaskListType(id);
      notifyAllChanged();
      return true;
    }
    break;
  case IS_MODEL_EDITABLE_ROLE:
    if (myIsEditable != value.toBool())
    {
      myIsEditable = value.toBool();
      notifyAllChanged();
    }
    return true;
  default:
    break;
  }
  *done = false;
  return false;
}

bool KxQTaskModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return false;
  switch (role)
  {
  case Qt::EditRole:
  case ROBOT_ID_ROLE:
  case MAP_TOOLKIT_ID_ROLE:
  case TASK_PARENTLIST_LIST_TYPE_ROLE:
  case TASK_CLASS_LIST_ROLE:
  case TASK_CLASS_LIST_ENABLE_ROLE:
  case TASK_CLASS_LIST_DISABLE_ROLE:
  case TASK_PARAMETERS_ROLE:
  case TASK_CHANGE_PARAMETERS_ROLE:
  case IS_MODEL_EDITABLE_ROLE:
  case IS_ROW_ACTIVE_ROLE:
    break;
  default:
    return false;
  }
  bool done = false;
  const bool result = setModelWideData(index, value, role, &done);
  if (done)
    return result;
  if (!index.isValid())
    return false;
  const QVariant current = data(index, role);
  if (current.type() == value.type() && current == value)
    return false;
  KxQTaskData *task = taskForIndex(index);
  if (task == nullptr)
  {
    qDebug() << "KxQTaskModel::setData() cannot find task at index" << index
             << "curValue = " << current << "value = " << value;
    return false;
  }
  bool changed = false;
  switch (role)
  {
  case Qt::EditRole:
  {
    const QString text = value.toString();
    switch (index.column())
    {
    case TASK_DISPLAY_COLUMN:
      if (text == task->className())
        return false;
      changed = task->className() != task->taskName() ? task->setClassName(text)
                                                      : task->rename(text, true);
      break;
    case TASK_TASKNAME_COLUMN:
      if (text == task->taskName())
        return false;
      changed = task->rename(text, true);
      break;
    case TASK_DESCRIPTION_COLUMN:
      if (text == task->description())
        return false;
      task->setDescription(text);
      changed = true;
      break;
    default:
      qDebug() << "KxQTaskModel::setData() unexpected column = " << index.column();
      return false;
    }
    break;
  }
  case TASK_CLASS_LIST_ROLE:
    task->setTaskClassList(value.toStringList());
    changed = true;
    break;
  case TASK_CLASS_LIST_ENABLE_ROLE:
  case TASK_CLASS_LIST_DISABLE_ROLE:
  {
    auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
    if (!KXQ_ASSERT(goalTask != NULL, UNIT))
      return false;
    goalTask->setTaskListEnabled(value.toInt(), role == TASK_CLASS_LIST_ENABLE_ROLE, true);
    changed = true;
    break;
  }
  case TASK_PARAMETERS_ROLE:
  {
    auto *source = static_cast<KxQArgModel *>(value.value<void *>());
    if (!value.isValid() || source == nullptr || task->params() == nullptr)
      return false;
    task->params()->copyFrom(*source);
    task->paramsChanged(true);
    changed = true;
    break;
  }
  case TASK_CHANGE_PARAMETERS_ROLE:
  {
    auto *source = static_cast<KxQArgModel *>(value.value<void *>());
    KxQArgModel *params = task->params();
    if (!value.isValid() || source == nullptr || params == nullptr)
      return false;
    std::unique_ptr<KxQArgModel> snapshot(params->clone());
    params->copyFrom(*source);
    task->setValid(!carryOverParamValues(snapshot.get(), params));
    task->paramsChanged(true);
    changed = true;
    break;
  }
  default:
    return false;
  }
  if (!changed)
    return false;
  if (myMapData != nullptr && KxQHooks::get().setMapEdited != nullptr)
    KxQHooks::get().setMapEdited(myMapData.data(), KxQHooks::ROUTE_INFO_DATA);
  emit dataChanged(index, index);
  if (auto *goalTask = qobject_cast<KxQGoalTaskData *>(task))
  {
    if (KxQTaskData *display = goalTask->displayTask())
    {
      const QModelIndex nameTaskIndex =
          findTask(display->className(), index.sibling(index.row(), 0), true);
      if (!KXQ_ASSERT(nameTaskIndex.isValid(), UNIT))
        return false;
      emit dataChanged(nameTaskIndex, nameTaskIndex);
    }
  }
  return true;
}

bool KxQTaskModel::carryOverParamValues(KxQArgModel *oldParams, KxQArgModel *newParams)
{
  if (oldParams == nullptr || newParams == nullptr)
    return false;
  bool changed = false;
  const std::list<KxConfigArg> &newArgs = newParams->args();
  std::list<KxConfigArg> &mutableArgs = const_cast<std::list<KxConfigArg> &>(newArgs);
  for (KxConfigArg &arg : mutableArgs)
  {
    const KxConfigArg *old = nullptr;
    for (const KxConfigArg &candidate : oldParams->args())
      if (qstrcmp(candidate.getName(), arg.getName()) == 0)
        old = &candidate;
    if (old != nullptr && old->isValueSet() && old->toString() != arg.toString())
    {
      if (!arg.setValue(*old))
        changed = true;
      continue;
    }
    if (arg.getConfigPriority() == 0)
      changed = true;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Announcing row changes

KxQTaskListData *KxQTaskModel::childSourceList(KxQTaskData *task)
{
  if (task == nullptr || task->isGoalTask())
    return nullptr;
  if (auto *coordTask = qobject_cast<KxQCoordTaskData *>(task))
  {
    KxQTaskModel *objectModel = coordTask->coordTaskModel();
    return objectModel != nullptr ? objectModel->rootList() : nullptr;
  }
  return task->taskListCount() == 1 ? task->taskList(0) : nullptr;
}

QModelIndexList KxQTaskModel::parentsShowing(KxQTaskListData *list) const
{
  QModelIndexList result;
  if (list == nullptr)
    return result;
  if (list == myTaskList)
    result.append(QModelIndex());
  for (Node *node : myNodesByList.values(list))
  {
    KxQTaskData *task = node->task.data();
    if (task == nullptr || childSourceList(task) != list || !isLive(node))
      continue;
    result.append(createIndex(rowOf(node), 0, node));
  }
  return result;
}

QList<KxQTaskModel::Change> KxQTaskModel::beginListChange(KxQTaskListData *list, int first,
                                                          int last, bool isInsert,
                                                          KxQTaskModel *except)
{
  QList<KxQTaskModel *> models;
  {
    std::lock_guard<std::mutex> locker(registryMutex());
    for (KxQTaskModel *model : listIndex().value(list))
      models.append(model);
  }
  QList<Change> changes;
  for (KxQTaskModel *model : models)
  {
    if (model == except)
      continue;
    for (const QModelIndex &parent : model->parentsShowing(list))
    {
      if (isInsert)
        model->beginInsertRows(parent, first, last);
      else
        model->beginRemoveRows(parent, first, last);
      changes.append(Change{QPointer<KxQTaskModel>(model), parent});
    }
  }
  return changes;
}

void KxQTaskModel::endListChange(const QList<Change> &changes, bool isInsert)
{
  for (int i = changes.size() - 1; i >= 0; --i)
  {
    KxQTaskModel *model = changes.at(i).model.data();
    if (model == nullptr)
      continue;
    if (isInsert)
      model->endInsertRows();
    else
      model->endRemoveRows();
  }
}

bool KxQTaskModel::changeList(KxQTaskListData *list, int first, int last, bool isInsert,
                              const std::function<bool()> &change)
{
  const QList<Change> changes = beginListChange(list, first, last, isInsert, nullptr);
  const bool ok = change();
  endListChange(changes, isInsert);
  if (!ok)
  {
    // The rows announced did not change: the views start again.
    QList<KxQTaskModel *> done;
    for (const Change &c : changes)
    {
      KxQTaskModel *model = c.model.data();
      if (model == nullptr || done.contains(model))
        continue;
      done.append(model);
      model->beginResetModel();
      model->clearNodes();
      model->endResetModel();
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Rows

bool KxQTaskModel::appendTask(KxQTaskData *task, const QModelIndex &parentIndex)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || parentIndex.model() == this,
                       "parentIndex.model() == this", UNIT))
    return false;
  if (!parentIndex.isValid())
  {
    if (!myTaskList->canTake(task, -1))
      return false;
    const int n = myTaskList->taskCount();
    const bool ok = changeList(myTaskList, n, n, true,
                               [&]
                               {
                                 const bool appended = myTaskList->append(task, true);
                                 if (appended)
                                   task->setTaskModel(this);
                                 return appended;
                               });
    return ok;
  }
  KxQTaskData *parentTask = taskForIndex(parentIndex);
  if (!KXQ_ASSERT(parentTask != NULL, UNIT))
    return false;
  if (auto *coordTask = qobject_cast<KxQCoordTaskData *>(parentTask))
    if (!coordTask->isGoalTask())
      return coordTask->appendChildTask(task);
  KxQTaskListData *list = parentTask->taskListCount() == 1 ? parentTask->taskList(0) : nullptr;
  if (!KXQ_ASSERT_TEXT(list != nullptr && list->canTake(task, -1), "success", UNIT))
    return false;
  const int n = list->taskCount();
  return changeList(list, n, n, true,
                    [&]
                    {
                      const bool appended = parentTask->appendChildTask(task);
                      if (appended)
                        task->setTaskModel(this);
                      return appended;
                    });
}

bool KxQTaskModel::insertTask(KxQTaskData *task, int row, const QModelIndex &parentIndex)
{
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || (parentIndex.model() == this), PARENT_CHECK, UNIT))
    return false;
  if (!KXQ_ASSERT(row >= 0, UNIT))
    return false;
  KxQTaskData *currentTask = taskForIndex(parentIndex);
  if (!KXQ_ASSERT(currentTask != NULL, UNIT))
    return false;
  KxQTaskListData *targetTaskList =
      currentTask->taskListCount() > 0 ? currentTask->taskList(0) : nullptr;
  if (!KXQ_ASSERT(targetTaskList != NULL, UNIT))
    return false;
  if (task == nullptr || !targetTaskList->canTake(task, row))
    return false;
  return changeList(targetTaskList, row, row, true,
                    [&]
                    {
                      const bool inserted = targetTaskList->insert(row, task, true);
                      if (inserted)
                        task->setTaskModel(this);
                      return inserted;
                    });
}

bool KxQTaskModel::replaceTask(KxQTaskData *task, int row, const QModelIndex &parentIndex)
{
  if (!KXQ_ASSERT_TEXT(parentIndex.isValid() && (parentIndex.model() == this),
                       "parentIndex.isValid() || (parentIndex.model() == this)", UNIT))
    return false;
  KxQTaskData *currentTask = taskForIndex(parentIndex);
  if (!KXQ_ASSERT(currentTask != NULL, UNIT))
    return false;
  KxQTaskListData *parentTaskList =
      currentTask->taskListCount() > 0 ? currentTask->taskList(0) : nullptr;
  if (!KXQ_ASSERT(parentTaskList != NULL, UNIT))
    return false;
  KxQTaskData *childTask = parentTaskList->taskAt(row);
  if (!KXQ_ASSERT(childTask != NULL, UNIT))
    return false;
  // Refused before anything changes: the old task stays.
  if (task == nullptr || task == childTask || !parentTaskList->canTake(task, row, childTask))
    return false;
  changeList(parentTaskList, row, row, false, [&] { return parentTaskList->removeAt(row, true); });
  const bool inserted = changeList(parentTaskList, row, row, true,
                                   [&] { return parentTaskList->insert(row, task, true); });
  if (inserted)
  {
    task->setTaskModel(this);
    return true;
  }
  changeList(parentTaskList, row, row, true,
             [&] { return parentTaskList->insert(row, childTask, true); });
  return false;
}

bool KxQTaskModel::removeTask(int row, const QModelIndex &parentIndex)
{
  return removeRows(row, 1, parentIndex);
}

bool KxQTaskModel::removeRows(int row, int count, const QModelIndex &parentIndex)
{
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || (parentIndex.model() == this), PARENT_CHECK, UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT((row >= 0) && (row < rowCount(parentIndex)),
                       "(row >= 0) && (row < rowCount(parentIndex))", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT((count > 0) && (row + count - 1 < rowCount(parentIndex)),
                       "(count > 0) && (row + count - 1 < rowCount(parentIndex))", UNIT))
    return false;
  KxQTaskData *parentTask = taskForIndex(parentIndex);
  KxQTaskListData *list = parentIndex.isValid() ? childSourceList(parentTask) : myTaskList;
  if (!KXQ_ASSERT_TEXT(list != nullptr, "parentTaskList != NULL", UNIT))
    return false;
  const int last = row + count - 1;
  return changeList(list, row, last, false,
                    [&]
                    {
                      bool result = true;
                      for (int i = last; i >= row; --i)
                      {
                        result = list->removeAt(i, true);
                        if (parentTask != nullptr)
                          parentTask->paramsChanged(false);
                      }
                      return result;
                    });
}

void KxQTaskModel::clearTasks()
{
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
    return;
  const int n = myTaskList->taskCount();
  if (n == 0)
    return;
  // Other models showing this root list (a map object's rows elsewhere)
  // hear the rows go; this one starts again.
  const QList<Change> others = beginListChange(myTaskList, 0, n - 1, false, this);
  beginResetModel();
  myTaskList->clear(false, false);
  clearNodes();
  endResetModel();
  endListChange(others, false);
}

void KxQTaskModel::setTasks(const QList<KxQTaskData *> &tasks)
{
  clearTasks();
  if (tasks.isEmpty())
    return;
  changeList(myTaskList, 0, tasks.size() - 1, true,
             [&]
             {
               for (KxQTaskData *task : tasks)
               {
                 if (!KXQ_ASSERT(task != NULL, UNIT))
                   continue;
                 if (myTaskList->append(task, false))
                   task->setTaskModel(this);
               }
               return myTaskList->taskCount() == tasks.size();
             });
}

void KxQTaskModel::copyTasksFrom(KxQTaskModel *source)
{
  clearTasks();
  if (!KXQ_ASSERT(source != NULL, UNIT))
    return;
  const int n = source->rowCount();
  if (n == 0)
    return;
  changeList(myTaskList, 0, n - 1, true,
             [&]
             {
               for (int i = 0; i < n; ++i)
               {
                 KxQTaskData *task = source->taskForIndex(source->index(i, 0));
                 KxQTaskData *copy = task != nullptr ? task->clone() : nullptr;
                 if (copy != nullptr && myTaskList->append(copy, false))
                   copy->setTaskModel(this);
                 else
                   delete copy;
               }
               return myTaskList->taskCount() == n;
             });
}

KxQTaskModel *KxQTaskModel::clone()
{
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
    return nullptr;
  auto *copy = new KxQTaskModel(myRobotId, myMapToolkitId, myExtraId);
  for (int i = 0; i < myTaskList->taskCount(); ++i)
  {
    KxQTaskData *task = myTaskList->taskAt(i);
    if (!KXQ_ASSERT(task != NULL, UNIT))
      continue;
    KxQTaskData *taskCopy = task->clone();
    if (!copy->appendTask(taskCopy, QModelIndex()))
      delete taskCopy;
  }
  return copy;
}

// ---------------------------------------------------------------------------
// Notifications

void KxQTaskModel::setInitialized(bool isInitialized)
{
  myTaskList->setInitialized(isInitialized);
  if (isInitialized)
    myTaskList->validateTasks();
}

void KxQTaskModel::notifyAllChanged()
{
  const int n = myTaskList->taskCount();
  if (n > 0)
    emit dataChanged(index(0, 0), index(n - 1, 2));
}

void KxQTaskModel::onTaskSubjectChanged(QObject *object)
{
  auto *task = qobject_cast<KxQTaskData *>(object);
  if (task == nullptr)
    return;
  const QModelIndex found = indexForTask(task);
  if (found.isValid())
    emit dataChanged(found.sibling(found.row(), 0), found.sibling(found.row(), 2));
}

void KxQTaskModel::onTaskListSubjectChanged()
{
  notifyAllChanged();
}

void KxQTaskModel::onTaskNameChanged(QString) {}

// ---------------------------------------------------------------------------
// Walks and lookups

bool KxQTaskModel::visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parentIndex,
                         bool onSourceModel)
{
  if (visitor == nullptr)
    return false;
  if (onSourceModel && parentIndex.isValid())
    return true;
  const bool result = visitRows(this, visitor, parentIndex);
  if (visitor->isModelChanged() && !visitor->isSuppressRefresh())
    notifyAllChanged();
  return result;
}

bool KxQTaskModel::visitRows(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                             const QModelIndex &parentIndex)
{
  for (int i = 0; i < model->rowCount(parentIndex); ++i)
  {
    const QModelIndex child = model->index(i, 0, parentIndex);
    if (!child.isValid() || !visitor->enterTask(child))
      continue;
    if (!visitor->visitTask(child))
    {
      visitor->leaveTask(child);
      return false;
    }
    if (visitor->entersRows(child) && model->hasChildren(child) &&
        !visitRows(model, visitor, child))
    {
      visitor->leaveTask(child);
      return false;
    }
    visitor->leaveTask(child);
  }
  return true;
}

bool KxQTaskModel::hasLoop(QString *loopTaskName)
{
  for (int i = 0; i < myTaskList->taskCount(); ++i)
    if (KxQTaskData *task = myTaskList->taskAt(i))
      if (task->hasLoop(loopTaskName))
        return true;
  return false;
}

void KxQTaskModel::log(const QString &prefix)
{
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
    return;
  qDebug() << "KxQTaskModel::log()" << prefix << "tasks:";
  for (int i = 0; i < myTaskList->taskCount(); ++i)
  {
    KxQTaskData *task = myTaskList->taskAt(i);
    if (KXQ_ASSERT(task != NULL, UNIT))
      task->debugDump();
  }
}

QModelIndex KxQTaskModel::findChildByText(const QString &matchText, int column,
                                          const QModelIndex &parentIndex)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(matchText), "!KxQ::isStringEmpty(matchText)", UNIT))
    return QModelIndex();
  for (int i = 0; i < rowCount(parentIndex); ++i)
  {
    const QModelIndex childIndex = index(i, column, parentIndex);
    if (!KXQ_ASSERT(childIndex.isValid(), UNIT))
      continue;
    if (childIndex.data(Qt::DisplayRole).toString() == matchText)
      return childIndex;
  }
  return QModelIndex();
}

QModelIndex KxQTaskModel::findTask(const QString &name, const QModelIndex &parentIndex,
                                   bool byClassName)
{
  if (!KXQ_ASSERT_TEXT(!parentIndex.isValid() || parentIndex.model() == this,
                       "!index.isValid() || index.model() == this", UNIT))
    return QModelIndex();
  if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
    return QModelIndex();
  if (parentIndex.isValid())
  {
    KxQTaskData *parentTask = taskForIndex(parentIndex);
    const int count = parentTask != nullptr ? parentTask->childTaskCount() : 0;
    for (int i = 0; i < count; ++i)
    {
      KxQTaskData *child = parentTask->childTask(i);
      if (child != nullptr && child->className() == name)
        return index(i, 0, parentIndex.sibling(parentIndex.row(), 0));
    }
    return QModelIndex();
  }
  KxQTaskData *task = myTaskList->findTask(name, byClassName);
  const int row = indexOfRootTask(task);
  return row >= 0 ? index(row, 0) : QModelIndex();
}

QModelIndex KxQTaskModel::indexForTask(QObject *childTask)
{
  auto *task = qobject_cast<KxQTaskData *>(childTask);
  if (!KXQ_ASSERT_TEXT((myTaskList != nullptr) && (childTask != nullptr),
                       "(myTaskList != NULL) && (childTask != NULL)", UNIT))
    return QModelIndex();
  // A root task is found without a walk.
  if (task != nullptr && task->parentTaskList() == myTaskList)
  {
    const int row = myTaskList->indexOf(task);
    if (row >= 0)
      return index(row, 0);
  }
  // So is a goal task of a root task's one list (a goal's task in the goal
  // list, whose walk would pass 50,000 goals): no reference shows it
  // elsewhere, as a macro's reference shows the macro's steps.
  KxQTaskListData *list = task != nullptr && task->isGoalTask() ? task->parentTaskList() : nullptr;
  KxQTaskData *owner = list != nullptr ? list->getOwner() : nullptr;
  if (owner != nullptr && owner->parentTaskList() == myTaskList && owner->taskListCount() == 1 &&
      owner->taskList(0) == list)
  {
    const int ownerRow = myTaskList->indexOf(owner);
    const int row = ownerRow >= 0 ? list->indexOf(task) : -1;
    const QModelIndex found = row >= 0 ? index(row, 0, index(ownerRow, 0)) : QModelIndex();
    if (found.isValid() && taskForIndex(found) == task)
      return found;
  }
  if (task != nullptr)
  {
    if (!myIsFirstPlacesKnown)
      findFirstPlaces();
    Node *node = myFirstPlaces.value(task, nullptr);
    // A place is taken only while it still holds the task.
    if (node != nullptr && node->task.data() == task && isLive(node))
      return createIndex(rowOf(node), 0, node);
  }
  // Not where it was, or not met at all: searched for, as rows may have
  // changed without a word.
  KxQTaskFindIndexVisitor visitor(childTask);
  visit(&visitor, QModelIndex(), false);
  if (visitor.foundIndex().isValid())
    dropFirstPlaces();
  return visitor.foundIndex();
}

namespace
{
/// Notes, for each task, the first place a walk meets it.
class FirstPlaceVisitor : public KxQTaskModelAbstractVisitor
{
public:
  explicit FirstPlaceVisitor(const KxQTaskModel *model) : myModel(model) {}

  bool isModelChanged() override { return false; }

  bool visitTask(const QModelIndex &index) override
  {
    if (index.model() != myModel)
    {
      myIsForeign = true;
      return false;
    }
    KxQTaskData *task = myModel->taskForIndex(index);
    if (task != nullptr && !myPlaces.contains(task))
      myPlaces.insert(task, index.internalPointer());
    return true;
  }

  // Rows made later hold only tasks made later: a search finds them anew.
  bool entersRows(const QModelIndex &index) override
  {
    KxQTaskData *task = myModel->taskForIndex(index);
    return task == nullptr || !task->holdsOnlyUnmadeRows();
  }

  const KxQTaskModel *myModel;
  QHash<KxQTaskData *, void *> myPlaces;
  bool myIsForeign = false;
};
} // namespace

void KxQTaskModel::findFirstPlaces()
{
  dropFirstPlaces();
  FirstPlaceVisitor visitor(this);
  // The same walk as a search, so that the first place is the one a search
  // would find.
  visit(&visitor, QModelIndex(), false);
  if (visitor.myIsForeign)
    return;
  for (auto it = visitor.myPlaces.constBegin(); it != visitor.myPlaces.constEnd(); ++it)
    myFirstPlaces.insert(it.key(), static_cast<Node *>(it.value()));
  myIsFirstPlacesKnown = true;
}

QModelIndexList KxQTaskModel::referencingTaskIndexes(const QModelIndex &taskIndex)
{
  QModelIndexList result;
  if (!KXQ_ASSERT_TEXT(taskIndex.isValid() && taskIndex.model() == this,
                       "(index.isValid()) || (index.model() == this)", UNIT))
    return result;
  KxQTaskData *task = taskForIndex(taskIndex);
  QObject *holder = task;
  if (auto *coordTask = qobject_cast<KxQCoordTaskData *>(task))
    holder = coordTask->coordData();
  auto *referenced = dynamic_cast<KxQHasReferencingTasks *>(holder);
  if (referenced == nullptr)
    return result;
  for (KxQTaskData *ref : referenced->referencingTasks())
  {
    if (ref == nullptr || ref->parentTaskList() == nullptr)
      continue;
    const QModelIndex found = indexForTask(ref);
    if (found.isValid())
      result.append(found);
  }
  return result;
}
