// The task tree view: construction, switching sources, the context menu,
// keys and double clicks. Adding tasks is in FWETaskTreeViewAdd.cpp, drag
// and drop in FWETaskTreeViewDrag.cpp.
#include "FWETasks/FWETaskTreeView.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWEActionsRobotTasks.h"
#include "FWETasks/FWEActionsTasks.h"
#include "FWEWidgets/FWEGui.h"
#include "FWETasks/FWETaskTreeViewDragWidget.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QResizeEvent>

namespace
{
const char *const UNIT = "FWEGui/FWETaskTreeView";
typedef KxQTaskModelInterface Roles;

KxQTaskData *treeTaskAt(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(Roles::TASK_POINTER_ROLE).value<void *>());
}

int treeDepthOf(const QModelIndex &index)
{
  return index.data(Roles::TASK_DEPTH_ROLE).toInt();
}
} // namespace

FWETaskTreeView::FWETaskTreeView(const QModelIndex &rootIndex, FWEEditMapWindow *mapWindow,
                                 KxQMapData *mapData, FWEUndoStack *undoStack, bool isSourceTree,
                                 QWidget *parent)
    : KxQTaskTreeView(isSourceTree, parent), myRootIndex(KxQTaskModel::toTaskModelIndex(rootIndex)),
      myRootRow(-1), myMapWindow(mapWindow), myUndoStackPtr(undoStack), myMapDataPtr(mapData),
      myRobotId(0), myMapToolkitId(mapData != nullptr ? mapData->mapToolkitId() : 0),
      myTaskActions(nullptr), myRobotTaskActions(nullptr), myIsFollowCurrent(true),
      myIsListEditable(!isSourceTree), myContextMenu(nullptr), myPrivateTaskModel(nullptr),
      myIsDragStarted(false), myDragKind(SOURCE_DRAG_KIND), myDragWidget(nullptr)
{
  if (myRootIndex.isValid() && !myRootIndex.parent().isValid())
    myRootRow = myRootIndex.row();
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  buildActionSets();
  disconnect(this, nullptr, this, nullptr);
  connect(this, &QTreeView::expanded, this, &FWETaskTreeView::onExpanded);
  connect(this, &QTreeView::collapsed, this, &FWETaskTreeView::onCollapsed);
  connect(this, &QWidget::customContextMenuRequested, this,
          &FWETaskTreeView::handleContextMenuRequested);
  connect(this, &QAbstractItemView::doubleClicked, this, &FWETaskTreeView::handleDoubleClicked);
  if (!isSourceTree)
    installEventFilter(this);
  else
    removeEventFilter(this);
}

FWETaskTreeView::~FWETaskTreeView()
{
  delete myPrivateTaskModel;
}

void FWETaskTreeView::buildActionSets()
{
  delete myTaskActions;
  delete myRobotTaskActions;
  myTaskActions = new FWEActionsTasks(myRootIndex, myMapWindow.data(), myUndoStackPtr.data(), this);
  myRobotTaskActions = new FWEActionsRobotTasks(myRootIndex, myMapToolkitId, myMapWindow.data(),
                                                myUndoStackPtr.data(), this);
}

FWEActionsTasks *FWETaskTreeView::taskActions()
{
  return myTaskActions;
}

FWEActionsRobotTasks *FWETaskTreeView::robotTaskActions()
{
  return myRobotTaskActions;
}

int FWETaskTreeView::robotId()
{
  return myRobotId;
}

void FWETaskTreeView::setRobotId(int robotId)
{
  myRobotId = robotId;
}

KxQMapData *FWETaskTreeView::mapData()
{
  if (myMapDataPtr)
    return myMapDataPtr.data();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myMapToolkitId);
  return toolkit != nullptr ? toolkit->getMapData() : nullptr;
}

int FWETaskTreeView::mapToolkitId()
{
  return myMapToolkitId;
}

void FWETaskTreeView::setMapToolkitId(int mapToolkitId)
{
  myIsFollowCurrent = false;
  resetDropState();
  if (selectionModel() != nullptr)
    selectionModel()->clearSelection();
  myMapToolkitId = mapToolkitId;
  myTaskActions->setMapToolkitId(mapToolkitId);
  myRobotTaskActions->setMapToolkitId(mapToolkitId);
}

bool FWETaskTreeView::isFollowCurrent()
{
  return myIsFollowCurrent;
}

void FWETaskTreeView::setFollowCurrent(bool isFollow)
{
  myIsFollowCurrent = isFollow;
}

int FWETaskTreeView::listType()
{
  return taskListType();
}

int FWETaskTreeView::taskListType()
{
  const QModelIndex root = rootIndex().isValid() ? rootIndex() : QModelIndex(myRootIndex);
  return root.isValid() ? root.data(Roles::TASK_LIST_TYPE_ROLE).toInt() : -1;
}

int FWETaskTreeView::dragDepth()
{
  return editableDepth();
}

void FWETaskTreeView::setDragDepth(int depth)
{
  setEditableDepth(depth);
}

bool FWETaskTreeView::isListEditable() const
{
  return myIsListEditable;
}

void FWETaskTreeView::setListEditable(bool isEditable)
{
  myIsListEditable = isEditable;
}

FWEUndoStack *FWETaskTreeView::undoStack() const
{
  return myUndoStackPtr.data();
}

bool FWETaskTreeView::isSelectionEditable()
{
  if (selectionModel() == nullptr)
    return false;
  const QModelIndexList rows = selectionModel()->selectedRows(0);
  return !rows.isEmpty() && treeDepthOf(rows.first()) - 1 <= dragDepth();
}

QList<KxQTaskData *> FWETaskTreeView::tasksForIndexes(const QModelIndexList &indexes)
{
  QList<KxQTaskData *> tasks;
  for (const QModelIndex &index : indexes)
  {
    KxQTaskData *task = treeTaskAt(index);
    if (KXQ_ASSERT_TEXT(task != NULL, "task != NULL", UNIT))
      tasks.append(task);
  }
  return tasks;
}

void FWETaskTreeView::clear()
{
  if (selectionModel() != nullptr)
    selectionModel()->clearSelection();
  setModel(nullptr);
}

void FWETaskTreeView::setTaskModelSource(KxQHasTaskModel *holder)
{
  myDragRows.clear();
  KxQTaskModel *model = holder != nullptr ? holder->taskModel() : nullptr;
  if (model == nullptr)
  {
    KxQTaskTreeView::setTaskModelSource(nullptr);
    return;
  }
  QModelIndex newRoot;
  if (myRootIndex.isValid())
    newRoot = model->index(myRootIndex.row(), myRootIndex.column());
  else if (myRootRow >= 0)
    newRoot = model->index(myRootRow, 0);
  auto *mapData = dynamic_cast<KxQMapData *>(holder);
  if (mapData != nullptr)
    myMapDataPtr = mapData;
  const int toolkitId = mapData != nullptr ? mapData->mapToolkitId() : myMapToolkitId;
  if (toolkitId == myMapToolkitId && QPersistentModelIndex(newRoot) == myRootIndex &&
      taskModel() != nullptr)
    return;
  delete myPrivateTaskModel;
  myPrivateTaskModel = nullptr;
  myMapToolkitId = toolkitId;
  myRootIndex = newRoot;
  if (newRoot.isValid() && !newRoot.parent().isValid())
    myRootRow = newRoot.row();
  buildActionSets();
  KxQTaskTreeView::setTaskModelSource(holder);
  const QModelIndex viewRoot = mapFromTaskModel(newRoot);
  if (viewRoot.isValid())
    setRootIndex(viewRoot);
}

void FWETaskTreeView::onRowsInserted(const QModelIndex &parent, int start, int end)
{
  if (myTaskActions != nullptr && myTaskActions->isNewMacroStarted())
    FWEActionsTasks::postTaskInsertEvent(myTaskActions, parent, start);
  KxQTaskTreeView::onRowsInserted(parent, start, end);
}

void FWETaskTreeView::onExpanded(const QModelIndex &index)
{
  KXQ_ASSERT_TEXT(index.isValid() && index.model() != NULL,
                  "index.isValid() && index.model() != NULL", UNIT);
}

void FWETaskTreeView::onCollapsed(const QModelIndex &index)
{
  KXQ_ASSERT_TEXT(index.isValid() && index.model() != NULL,
                  "index.isValid() && index.model() != NULL", UNIT);
}

void FWETaskTreeView::setSelectionModel(QItemSelectionModel *newSelectionModel)
{
  if (selectionModel() != nullptr)
    disconnect(selectionModel(), nullptr, this, nullptr);
  KxQTaskTreeView::setSelectionModel(newSelectionModel);
  if (newSelectionModel != nullptr)
    connect(newSelectionModel, &QItemSelectionModel::currentChanged, this,
            &FWETaskTreeView::handleSelectionCurrentChanged);
}

void FWETaskTreeView::handleSelectionCurrentChanged(const QModelIndex &current,
                                                    const QModelIndex &prev)
{
  if (!myIsFollowCurrent || current == prev || !current.isValid() || selectionModel() == nullptr)
    return;
  if (selectionModel()->isRowSelected(current.row(), current.parent()))
    return;
  selectionModel()->select(current,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FWETaskTreeView::resizeEvent(QResizeEvent *event)
{
  KxQTaskTreeView::resizeEvent(event);
  setColumnWidth(0, viewport()->width());
}

bool FWETaskTreeView::focusNextPrevChild(bool)
{
  return false;
}

bool FWETaskTreeView::isTopLevelRow(const QModelIndex &index)
{
  return index.parent().isValid() && !index.parent().parent().isValid();
}

bool FWETaskTreeView::isPlainTaskRow(const QModelIndex &index)
{
  if (index.data(Roles::IS_TASK_GOAL_ROLE).toBool() &&
      !index.data(Roles::TASK_HAS_GOAL_DATA_ROLE).toBool())
    return true;
  if (!index.data(Roles::IS_TASK_MACRO_ROLE).toBool())
    return true;
  return index.data(Roles::TASK_HAS_PARAMETERS_ROLE).toBool();
}

bool FWETaskTreeView::isMapObjectRow(const QModelIndex &index)
{
  auto *coordTask = qobject_cast<KxQCoordTaskData *>(treeTaskAt(index));
  return coordTask != nullptr && coordTask->coordData() != nullptr &&
         coordTask->coordData()->type() != QLatin1String("Dock");
}

bool FWETaskTreeView::isHiddenOnRobot(const QModelIndex &index)
{
  KxQMapData *data = mapData();
  if (data == nullptr || data->prototypeMgr() == nullptr)
    return false;
  QString type;
  if (index.data(Roles::IS_TASK_GOAL_ROLE).toBool() &&
      index.data(Roles::TASK_HAS_GOAL_DATA_ROLE).toBool())
  {
    auto *goalTask = qobject_cast<KxQGoalTaskData *>(treeTaskAt(index));
    if (goalTask != nullptr && goalTask->goal() != nullptr)
      type = goalTask->goal()->type();
  }
  else if (isMapObjectRow(index))
    type = qobject_cast<KxQCoordTaskData *>(treeTaskAt(index))->coordData()->type();
  return !type.isEmpty() &&
         data->prototypeMgr()->visibility(type) == KxQMapPrototypeMgr::ALWAYS_OFF;
}

bool FWETaskTreeView::mayNeedParameters(KxQTaskData *task)
{
  if (task == nullptr)
    return false;
  auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
  if (goalTask != nullptr && goalTask->goal() != nullptr)
    return false;
  if (qobject_cast<KxQMacroTaskData *>(task) != nullptr)
    return task->hasParams();
  return true;
}

// ---------------------------------------------------------------- keys

bool FWETaskTreeView::eventFilter(QObject *watched, QEvent *event)
{
  if (watched != this || event->type() != QEvent::KeyPress)
    return KxQTaskTreeView::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  const int type = listType();
  const QModelIndexList rows =
      selectionModel() != nullptr ? selectionModel()->selectedRows(0) : QModelIndexList();
  switch (key->key())
  {
  case Qt::Key_Space:
    if (selectionModel() != nullptr)
      handleSpacePressed(selectionModel()->currentIndex());
    break;
  case Qt::Key_Insert:
    if ((type == KxQMapData::ROUTE_LIST || type == KxQMapData::MACRO_TASK_LIST) &&
        (rows.isEmpty() || (rows.size() == 1 && isTopLevelRow(rows.first()))))
    {
      myTaskActions->createNewTask(false);
      return true;
    }
    break;
  case Qt::Key_Delete:
    if (!rows.isEmpty())
    {
      const QModelIndex s = rows.first();
      const bool isDeletable = s.parent().isValid() &&
                               !s.parent().data(Roles::IS_TASK_COORD_DATA_ROLE).toBool() &&
                               treeDepthOf(s) - 1 <= dragDepth() &&
                               (type != KxQMapData::SPECIAL_TASK_LIST || treeDepthOf(s) >= 2 ||
                                (isMapObjectRow(s) && !isHiddenOnRobot(s)));
      if (isDeletable)
        myTaskActions->handleCut();
    }
    break;
  default:
    break;
  }
  return KxQTaskTreeView::eventFilter(watched, event);
}

void FWETaskTreeView::handleSpacePressed(const QModelIndex &index)
{
  handleDoubleClicked(index);
}

void FWETaskTreeView::handleDoubleClicked(const QModelIndex &index)
{
  if (!index.isValid())
    return;
  if (isSourceTree())
  {
    FWEGui::beep();
    return;
  }
  if (!index.data(Roles::TASK_HAS_PARAMETERS_ROLE).toBool() || !isSelectionEditable() ||
      treeDepthOf(index) < 2)
    return;
  QModelIndex container = index.parent();
  if (!container.data(Roles::IS_TASK_COORD_DATA_ROLE).toBool() &&
      !container.data(Roles::IS_TASK_MACRO_ROLE).toBool())
    container = container.parent();
  if (container.isValid() && !index.data(Roles::IS_TASK_GOAL_ROLE).toBool())
    myTaskActions->openEditDialog(mapToTaskModel(index), true, mapToTaskModel(container));
}

// ---------------------------------------------------------------- menu

void FWETaskTreeView::addMenuSeparator()
{
  if (!myContextMenu->actions().isEmpty() && !myContextMenu->actions().last()->isSeparator())
    myContextMenu->addSeparator();
}

void FWETaskTreeView::handleContextMenuRequested(const QPoint &position)
{
  if (myContextMenu == nullptr)
    myContextMenu = new KxQPopupMenu(this);
  myContextMenu->clear();
  const QModelIndex clickIndex = indexAt(position);
  if (!KXQ_ASSERT_TEXT(clickIndex.isValid(), "clickIndex.isValid()", UNIT))
  {
    if (selectionModel() != nullptr)
      selectionModel()->clearSelection();
    return;
  }
  const int type = listType();
  const bool isEditable = isListEditable();
  const bool isRoutes = type == KxQMapData::ROUTE_LIST;
  const bool isMacros = type == KxQMapData::MACRO_TASK_LIST;
  const QPoint global = viewport()->mapToGlobal(position) + QPoint(2, -1);
  const QModelIndexList rows =
      selectionModel() != nullptr ? selectionModel()->selectedRows(0) : QModelIndexList();
  if (rows.isEmpty())
  {
    if (isEditable && (isRoutes || isMacros))
    {
      myContextMenu->addAction(myTaskActions->newAction());
      myContextMenu->popup(global);
    }
    return;
  }
  const QModelIndex s = rows.first();
  const int V = treeDepthOf(s) - 1;
  const int D = dragDepth();
  if (!s.parent().isValid() || s.parent().data(Roles::IS_TASK_COORD_DATA_ROLE).toBool() || V > D)
    return;

  int commanderId = myRobotId;
  if (myMapWindow)
    commanderId = myMapWindow->remoteRobotId();
  KxQRobotCommander *commander = commanderId != 0 ? KxQRobotCommander::getIt(commanderId) : nullptr;
  auto isOffered = [commander](int command)
  { return commander != nullptr && commander->isCommandAvailable(command); };
  auto isReady = [commander](int command)
  {
    return commander != nullptr && commander->isCommandAvailable(command) &&
           commander->isCommandEnabled(command);
  };
  const bool isOne = rows.size() == 1;
  const bool isActive = s.data(Roles::IS_ROW_ACTIVE_ROLE).toBool();
  const bool isRoot = rootIndex().isValid();
  const bool isGoalRow = s.data(Roles::IS_TASK_GOAL_ROLE).toBool();
  const bool isObjectRow = isMapObjectRow(s);
  const bool isHidden = isHiddenOnRobot(s);
  const bool canDraw = myMapWindow && myMapWindow->canDraw();

  // Robot entries on a goal.
  bool isRobotEntry = false;
  const int goalDepth = (isRoutes || isMacros) ? 2 : 1;
  if (isGoalRow && !isHidden && treeDepthOf(s) == goalDepth)
  {
    const int goToCommand = isRoutes && isOffered(KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL)
                                ? KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL
                                : KxQRobotCommands::GO_TO_GOAL;
    KxQAction *goTo = myRobotTaskActions->goToAction();
    goTo->setEnabled(isReady(goToCommand));
    myContextMenu->addAction(goTo);
    if (isRoutes && isOffered(KxQRobotCommands::PATROL_ROUTE_FROM_INDEX))
    {
      KxQAction *once = myRobotTaskActions->patrolOnceFromHereAction();
      once->setEnabled(isReady(KxQRobotCommands::PATROL_ROUTE_FROM_INDEX));
      myContextMenu->addAction(once);
      KxQAction *loop = myRobotTaskActions->patrolLoopFromHereAction();
      loop->setEnabled(commander != nullptr &&
                       myRobotTaskActions->isPatrolLoopAvailable(commander) &&
                       isReady(KxQRobotCommands::PATROL_ROUTE_FROM_INDEX));
      myContextMenu->addAction(loop);
    }
    isRobotEntry = true;
  }
  if (isRobotEntry)
    addMenuSeparator();
  if (isEditable && isOne && isActive && (isGoalRow || isObjectRow) && !isHidden)
    myContextMenu->addAction(myRobotTaskActions->findOnMapAction());
  if (isEditable && isOne && isActive && isRoot && (V > D || (V == D && !isPlainTaskRow(s))))
  {
    myContextMenu->addAction(myTaskActions->switchToEditAction());
    addMenuSeparator();
  }
  else if (isEditable && isOne && isActive)
    addMenuSeparator();
  if (isOne && isRoot && V <= D && isActive &&
      (isPlainTaskRow(s) ||
       !s.sibling(s.row(), Roles::TASK_DESCRIPTION_COLUMN).data().toString().isEmpty()))
  {
    const bool isEdit =
        isEditable && isPlainTaskRow(s) && s.data(Roles::TASK_HAS_PARAMETERS_ROLE).toBool();
    myContextMenu->addAction(isEdit ? myTaskActions->editAction()
                                    : myTaskActions->descriptionAction());
  }
  if (isEditable && isOne && (isGoalRow || isObjectRow) && !isHidden)
    myContextMenu->addAction(myTaskActions->propertiesAction());
  const bool isRenameCase = isEditable && isOne && isActive && isRoot && V == 0 &&
                            (type != KxQMapData::SPECIAL_TASK_LIST || (isObjectRow && !isHidden));
  if (isRenameCase && s.data(Roles::IS_TASK_NAME_EDITABLE_ROLE).toBool())
  {
    KxQAction *rename = myTaskActions->renameAction();
    rename->setEnabled(!(isGoalRow || isObjectRow) || canDraw);
    myContextMenu->addAction(rename);
  }
  if (isRenameCase && (type == KxQMapData::ROBOT_TASK_LIST || isMacros || isRoutes))
    myContextMenu->addAction(myTaskActions->duplicateAction());
  const int minDuplicateDepth =
      (type == KxQMapData::SPECIAL_TASK_LIST || type == KxQMapData::GOAL_LIST) ? 1 : 0;
  if (isEditable && isRoot && V <= D && isActive && V >= minDuplicateDepth)
  {
    myContextMenu->removeAction(myTaskActions->duplicateAction());
    myContextMenu->addAction(myTaskActions->duplicateAction());
  }
  if (isEditable && isRoot && V <= D &&
      (type != KxQMapData::SPECIAL_TASK_LIST || (isObjectRow && !isHidden) || V > 0))
  {
    KxQAction *cut = myTaskActions->cutAction();
    cut->setEnabled((!(isGoalRow || isObjectRow) || isRoutes || isMacros) || canDraw);
    myContextMenu->addAction(cut);
  }

  // Running tasks needs a saved map on a robot.
  FWEUndoStack *stack = myMapWindow ? myMapWindow->undoStack() : nullptr;
  const bool isRunnable = myMapWindow && myMapWindow->remoteRobotId() != 0 && stack != nullptr &&
                          stack->isMapDataClean() && stack->isTaskDataClean() && V == 0 && isRoot;
  QList<QAction *> first;
  if (isRunnable && isMacros && s.data(Roles::IS_TASK_MACRO_ROLE).toBool())
  {
    const int command = s.data(Roles::IS_TASK_MACRO_TEMPLATE_ROLE).toBool()
                            ? KxQRobotCommands::EXECUTE_MACRO_TEMPLATE
                            : KxQRobotCommands::EXECUTE_MACRO;
    if (isOffered(command))
    {
      KxQAction *execute = myRobotTaskActions->executeAction();
      execute->setEnabled(isReady(command));
      first.append(execute);
    }
  }
  if (isRunnable && isRoutes && s.data(Roles::IS_TASK_MACRO_ROLE).toBool())
  {
    KxQAction *once = myRobotTaskActions->patrolOnceAction();
    once->setEnabled(isReady(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT));
    KxQAction *loop = myRobotTaskActions->patrolLoopAction();
    loop->setEnabled(commander != nullptr && myRobotTaskActions->isPatrolLoopAvailable(commander));
    first << once << loop;
  }
  if (!first.isEmpty())
  {
    QAction *before =
        myContextMenu->actions().isEmpty() ? nullptr : myContextMenu->actions().first();
    if (before != nullptr)
      myContextMenu->insertSeparator(before);
    before = myContextMenu->actions().isEmpty() ? nullptr : myContextMenu->actions().first();
    myContextMenu->insertActions(before, first);
  }
  if (!myContextMenu->actions().isEmpty() && myContextMenu->actions().last()->isSeparator())
    myContextMenu->removeAction(myContextMenu->actions().last());
  if (!myContextMenu->actions().isEmpty() || isRoutes)
    myContextMenu->popup(global);
}
