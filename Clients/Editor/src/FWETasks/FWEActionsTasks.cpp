#include "FWETasks/FWEActionsTasks.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdReferencedTasks.h"
#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWECmdTaskList.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWEGui.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWETasks/FWETaskInsertEvent.h"
#include "FWETasks/FWETaskParamsEditDialog.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskView/KxQTaskTreeView.h"

#include <QUndoStack>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace
{
const char *const UNIT = "FWEGui/FWEActionsTasks";
} // namespace

QList<FWECommand *> FWEActionsTasks::removeReferencedTasks(const QModelIndexList &rows, KxQMap *map)
{
  return FWECmdReferencedTasks::removeCommands(rows, map);
}

// ---------------------------------------------------------------- the set

namespace
{
typedef KxQTaskModelInterface TaskRoles;

KxQTaskData *actionsTaskAt(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(TaskRoles::TASK_POINTER_ROLE).value<void *>());
}
} // namespace

FWEActionsTasks::FWEActionsTasks(const QModelIndex &rootIndex, FWEEditMapWindow *mapWindow,
                                 FWEUndoStack *undoStack, QObject *parent)
    : KxQActionSet(parent), myTaskTreeView(qobject_cast<KxQTaskTreeView *>(parent)),
      myActionGroup(new QActionGroup(this)), myNewTaskCounter(0),
      myRootIndex(KxQTaskModel::toTaskModelIndex(rootIndex)), myListType(-1), myMapToolkitId(0),
      myUndoStackPtr(undoStack), myMapWindowPtr(mapWindow), myIsNewMacroStarted(false),
      myNewTaskSerial(0), myNewAction(nullptr), myEditAction(nullptr), myDescriptionAction(nullptr),
      myCutAction(nullptr), myDuplicateAction(nullptr), myPropertiesAction(nullptr),
      myRenameAction(nullptr), mySwitchToEditAction(nullptr)
{
  myActionGroup->setExclusive(false);
  myMapToolkitId = rootIndex.data(TaskRoles::MAP_TOOLKIT_ID_ROLE).toInt();
  if (rootIndex.isValid())
    myListType = rootIndex.data(TaskRoles::TASK_LIST_TYPE_ROLE).toInt();
  if (KXQ_ASSERT_TEXT(myTaskTreeView != NULL, "myTaskTreeView != NULL", UNIT))
  {
    if (myTaskTreeView->metaObject()->indexOfSignal("deleteSignal()") >= 0)
      connect(myTaskTreeView, SIGNAL(deleteSignal()), this, SLOT(onDeleteSignal()));
  }
}

FWEActionsTasks::~FWEActionsTasks()
{
  // A New still waiting for its row leaves no macro open behind it.
  if (myIsNewMacroStarted && myUndoStackPtr)
  {
    myIsNewMacroStarted = false;
    myUndoStackPtr->endMacro();
  }
  delete myEditDialog.data();
}

KxQAction *FWEActionsTasks::makeAction(KxQAction **slot, const QString &text,
                                       const char *objectName, const char *member)
{
  if (*slot == nullptr)
  {
    auto *action = new KxQAction(text, QKeySequence(), parent(), objectName);
    action->setObjectName(QString::fromLatin1(objectName));
    connect(action, SIGNAL(triggered()), this, member);
    myActionGroup->addAction(action);
    *slot = action;
  }
  return *slot;
}

KxQAction *FWEActionsTasks::newAction()
{
  return makeAction(&myNewAction, tr("New"), "NewAction", SLOT(handleNew()));
}

KxQAction *FWEActionsTasks::editAction()
{
  return makeAction(&myEditAction, tr("Edit"), "EditAction", SLOT(handleEdit()));
}

KxQAction *FWEActionsTasks::descriptionAction()
{
  return makeAction(&myDescriptionAction, tr("Description"), "DescriptionAction",
                    SLOT(handleDescription()));
}

KxQAction *FWEActionsTasks::cutAction()
{
  return makeAction(&myCutAction, tr("Cut"), "CutAction", SLOT(handleCut()));
}

KxQAction *FWEActionsTasks::duplicateAction()
{
  return makeAction(&myDuplicateAction, tr("Duplicate"), "DuplicateAction",
                    SLOT(handleDuplicate()));
}

KxQAction *FWEActionsTasks::propertiesAction()
{
  return makeAction(&myPropertiesAction, tr("Properties"), "PropertiesAction",
                    SLOT(handleProperties()));
}

KxQAction *FWEActionsTasks::renameAction()
{
  return makeAction(&myRenameAction, tr("Rename"), "RenameAction", SLOT(handleRename()));
}

KxQAction *FWEActionsTasks::switchToEditAction()
{
  return makeAction(&mySwitchToEditAction, tr("Switch to edit"), "SwitchToEditAction",
                    SLOT(handleSwitchToEdit()));
}

FWETaskParamsEditDialog *FWEActionsTasks::editDialog() const
{
  return myEditDialog.data();
}

int FWEActionsTasks::listType() const
{
  return myListType;
}

int FWEActionsTasks::mapToolkitId() const
{
  return myMapToolkitId;
}

bool FWEActionsTasks::isNewMacroStarted() const
{
  return myIsNewMacroStarted;
}

KxQMapData *FWEActionsTasks::mapData()
{
  KxQRobotToolkit *toolkit = myMapToolkitId != 0 ? KxQRobotToolkit::getIt(myMapToolkitId) : nullptr;
  KxQMapData *data = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  // A map window's own map when no toolkit gives one.
  if (data == nullptr && myMapWindowPtr)
    data = myMapWindowPtr->mapData();
  return data;
}

QModelIndex FWEActionsTasks::listRoot(int type)
{
  KxQMapData *data = mapData();
  KxQTaskModel *model = data != nullptr ? data->taskModel() : nullptr;
  return model != nullptr ? model->indexForListType(type) : QModelIndex();
}

QModelIndex FWEActionsTasks::rootIndex()
{
  if (!myRootIndex.isValid() && myListType != -1)
    myRootIndex = listRoot(myListType);
  return myRootIndex;
}

KxQTaskListData *FWEActionsTasks::rootTaskList()
{
  KxQTaskData *task = actionsTaskAt(rootIndex());
  return task != nullptr ? task->taskList(0) : nullptr;
}

QModelIndex FWEActionsTasks::toTaskModel(const QModelIndex &viewIndex)
{
  auto *view = qobject_cast<KxQTaskTreeView *>(parent());
  if (!KXQ_ASSERT_TEXT(view != NULL, "view != NULL", UNIT))
    return QModelIndex();
  return view->mapToTaskModel(viewIndex);
}

QModelIndexList FWEActionsTasks::selectedRows()
{
  if (!KXQ_ASSERT_TEXT(myTaskTreeView != NULL, "myTaskTreeView != NULL", UNIT) ||
      myTaskTreeView->selectionModel() == nullptr)
    return QModelIndexList();
  return myTaskTreeView->selectionModel()->selectedRows(0);
}

void FWEActionsTasks::clearSelection()
{
  if (myTaskTreeView != nullptr && myTaskTreeView->selectionModel() != nullptr)
    myTaskTreeView->selectionModel()->clearSelection();
}

void FWEActionsTasks::setMapToolkitId(int mapToolkitId)
{
  if (myEditDialog && myEditDialog->isVisible())
  {
    qDebug() << "FWEActionsTasks::setMapToolkitId() closing task parameter edit window, and "
                "postponing set";
    QCoreApplication::postEvent(myEditDialog.data(), new QCloseEvent());
  }
  myMapToolkitId = mapToolkitId;
}

// ---------------------------------------------------------------- New

void FWEActionsTasks::handleNew()
{
  createNewTask(false);
}

void FWEActionsTasks::createNewTask(bool isTemplate)
{
  KxQMapData *data = mapData();
  if (!KXQ_ASSERT_TEXT(data != NULL, "mapData() != NULL", UNIT))
    return;
  const QModelIndex root = rootIndex();
  if (!root.isValid())
    return;
  KxQTaskListData *taskList = rootTaskList();
  if (!KXQ_ASSERT_TEXT(taskList != NULL, "taskList != NULL", UNIT))
    return;
  QString base = root.sibling(root.row(), TaskRoles::TASK_DESCRIPTION_COLUMN).data().toString();
  if (isTemplate)
    base = tr("%1Template").arg(base);
  QString name;
  do
  {
    ++myNewTaskCounter;
    name = QStringLiteral("%1%2").arg(base).arg(myNewTaskCounter);
  } while (taskList->findTask(name, false) != nullptr);

  KxQTaskData *task = nullptr;
  if (myListType == KxQMapData::MACRO_TASK_LIST)
  {
    if (isTemplate)
      task = new KxQMacroTemplateTaskData(name, QString(), data);
    else
      task = new KxQMacroTaskData(name, QString(), data);
  }
  else if (myListType == KxQMapData::ROUTE_LIST)
    task = new KxQRouteData(name, data);
  if (!KXQ_ASSERT_TEXT((taskList != NULL) && (task != NULL), "(taskList != NULL) && (task != NULL)",
                       UNIT))
    return;
  if (!myUndoStackPtr)
  {
    delete task;
    FWEGui::beep();
    return;
  }
  clearSelection();
  beginNewTaskMacro(name);
  myUndoStackPtr->push(new FWECmdTaskListAppend(root, task));
  // The view announces the row with an event; when none comes (the row was
  // refused or filtered out) the macro still ends on the next turn.
  const int serial = myNewTaskSerial;
  QMetaObject::invokeMethod(
      this,
      [this, serial]
      {
        if (serial == myNewTaskSerial)
          endUnseenNewTask();
      },
      Qt::QueuedConnection);
}

void FWEActionsTasks::beginNewTaskMacro(const QString &name)
{
  if (!KXQ_ASSERT_TEXT(!myIsNewMacroStarted, "!myIsNewMacroStarted", UNIT))
    return;
  myIsNewMacroStarted = true;
  ++myNewTaskSerial;
  myUndoStackPtr->beginMacro(tr("Add %1").arg(name));
}

void FWEActionsTasks::finishNewTask()
{
  if (!myIsNewMacroStarted)
    return;
  myIsNewMacroStarted = false;
  // The next queued end belongs to no New any more.
  ++myNewTaskSerial;
  if (myUndoStackPtr)
    myUndoStackPtr->endMacro();
}

void FWEActionsTasks::endUnseenNewTask()
{
  finishNewTask();
}

void FWEActionsTasks::postTaskInsertEvent(QObject *receiver, const QModelIndex &parent, int row)
{
  if (receiver != nullptr)
    QCoreApplication::postEvent(receiver, new FWETaskInsertEvent(parent, row));
}

void FWEActionsTasks::customEvent(QEvent *event)
{
  if (static_cast<int>(event->type()) != FWETaskInsertEvent::TYPE)
  {
    KxQActionSet::customEvent(event);
    return;
  }
  auto *insert = static_cast<FWETaskInsertEvent *>(event);
  if (!myIsNewMacroStarted)
    return;
  if (!KXQ_ASSERT_TEXT(myTaskTreeView != NULL, "myTaskTreeView != NULL", UNIT))
    return;
  // From here on the New belongs to this event: no queued end takes it.
  ++myNewTaskSerial;
  const QModelIndex parentIndex = insert->parentIndex();
  const QAbstractItemModel *model = parentIndex.model();
  const QModelIndex row =
      model != nullptr ? model->index(insert->row(), 0, parentIndex) : QModelIndex();
  if (row.isValid())
  {
    if (row.data(TaskRoles::IS_TASK_MACRO_TEMPLATE_ROLE).toBool())
      openEditDialog(toTaskModel(row), true, QModelIndex());
    else if (myTaskTreeView->selectionModel() != nullptr)
    {
      myTaskTreeView->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
      myTaskTreeView->setCurrentIndex(row);
      handleRename();
    }
  }
  myIsNewMacroStarted = false;
  if (myUndoStackPtr)
    myUndoStackPtr->endMacro();
}

// ---------------------------------------------------------------- delete

bool FWEActionsTasks::canRemoveTask(const QModelIndex &index)
{
  const QModelIndex parentRow = index.parent();
  if (!parentRow.isValid())
    return false;
  if (index.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool() &&
      parentRow.data(TaskRoles::TASK_LIST_TYPE_ROLE).toInt() == KxQMapData::SPECIAL_TASK_LIST)
    return false;
  if (index.data(TaskRoles::IS_TASK_GOAL_ROLE).toBool())
    return true;
  return !parentRow.data(TaskRoles::IS_TASK_GOAL_ROLE).toBool();
}

void FWEActionsTasks::handleCut()
{
  deleteSelectedTasks();
}

void FWEActionsTasks::onDeleteSignal()
{
  deleteSelectedTasks();
}

void FWEActionsTasks::deleteSelectedTasks()
{
  if (!KXQ_ASSERT_TEXT(mapData() != NULL && myMapWindowPtr, "mapData() && (myMapWindowPtr)", UNIT))
    return;
  QList<QPersistentModelIndex> rows;
  for (const QModelIndex &index : selectedRows())
    rows.append(QPersistentModelIndex(index));
  if (!myUndoStackPtr || rows.isEmpty())
  {
    FWEGui::beep();
    return;
  }
  myUndoStackPtr->beginMacro(tr("Delete tasks"));
  const int before = myUndoStackPtr->qUndoStack()->count();
  bool isChanged = false;
  for (const QPersistentModelIndex &row : rows)
    if (row.isValid() && canRemoveTask(row))
      isChanged = removeTaskRow(toTaskModel(row)) || isChanged;
  // A delete declined everywhere leaves no empty step behind.
  if (isChanged || myUndoStackPtr->qUndoStack()->count() != before)
    myUndoStackPtr->endMacro();
  else
    myUndoStackPtr->cancelMacro();
}

bool FWEActionsTasks::removeTaskRow(const QModelIndex &taskIndex)
{
  QModelIndexList collected;
  bool isChanged = false;
  if (taskIndex.isValid())
  {
    const bool isMacro = taskIndex.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool();
    const int depth = taskIndex.data(TaskRoles::TASK_DEPTH_ROLE).toInt();
    const QModelIndex parentRow = taskIndex.parent();
    const int parentListType = parentRow.data(TaskRoles::TASK_LIST_TYPE_ROLE).toInt();
    QList<FWECommand *> references;
    bool isRemove = true;
    if (isMacro &&
        (myListType == KxQMapData::MACRO_TASK_LIST || myListType == KxQMapData::ROUTE_LIST))
      isRemove = confirmReferencesRemoval(taskIndex, &references);
    else if (taskIndex.data(TaskRoles::IS_TASK_GOAL_ROLE).toBool() && depth == 1 &&
             parentListType >= 0)
    {
      isRemove = false;
      if (deleteGoalMapItem(taskIndex))
        collected.append(taskIndex);
    }
    else if (!isMacro && myListType == KxQMapData::SPECIAL_TASK_LIST &&
             parentListType == KxQMapData::SPECIAL_TASK_LIST)
    {
      isRemove = false;
      if (deleteSpecialMapItem(taskIndex))
        collected.append(taskIndex);
    }
    if (isRemove && myUndoStackPtr)
    {
      myUndoStackPtr->push(new FWECmdTaskListRemove(parentRow, taskIndex.row(), references));
      isChanged = true;
    }
    else
      qDeleteAll(references);
  }
  deleteCoordObjects(collected);
  return isChanged || !collected.isEmpty();
}

bool FWEActionsTasks::deleteGoalMapItem(const QModelIndex &index)
{
  return myMapWindowPtr && myMapWindowPtr->deleteCoordItem(index);
}

bool FWEActionsTasks::deleteSpecialMapItem(const QModelIndex &index)
{
  return myMapWindowPtr && myMapWindowPtr->deleteCoordItem(index);
}

void FWEActionsTasks::deleteCoordObjects(const QModelIndexList &rows)
{
  QList<KxQCoordDataSubject *> objects;
  for (const QModelIndex &row : rows)
  {
    auto *coordTask = qobject_cast<KxQCoordTaskData *>(actionsTaskAt(row));
    if (coordTask != nullptr && coordTask->coordData() != nullptr)
      objects.append(coordTask->coordData());
  }
  if (objects.isEmpty() || !myMapWindowPtr || myMapWindowPtr->mapViewWidget() == nullptr)
    return;
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (stack == nullptr)
    stack = myUndoStackPtr.data();
  if (stack != nullptr)
    stack->push(new FWECmdMapItemDelete(myMapWindowPtr->mapViewWidget()->map(), objects));
}

bool FWEActionsTasks::confirmReferencesRemoval(const QModelIndex &index,
                                               QList<FWECommand *> *commands)
{
  KxQTaskData *task = actionsTaskAt(index);
  if (task == nullptr)
    return true;
  auto *model = qobject_cast<KxQTaskModel *>(
      static_cast<QAbstractItemModel *>(index.data(TaskRoles::TASK_MODEL_ROLE).value<void *>()));
  if (model == nullptr)
    model = qobject_cast<KxQTaskModel *>(const_cast<QAbstractItemModel *>(index.model()));
  if (!KXQ_ASSERT_TEXT(model != NULL, "theModel != NULL", UNIT))
    return false;
  const QModelIndexList referencing = model->referencingTaskIndexes(index);
  const QModelIndex goalsRoot = model->indexForListType(KxQMapData::GOAL_LIST);

  QStringList names;
  QString listText;
  QModelIndexList toRemove;
  for (const QModelIndex &row : referencing)
  {
    const QString ownName = row.sibling(row.row(), 0).data().toString();
    QString container;
    const QModelIndex parentRow = row.parent();
    if (parentRow.isValid())
    {
      if (parentRow == goalsRoot)
        continue;
      container = parentRow.data().toString();
      if (parentRow.data(TaskRoles::IS_TASK_BEFORETHIS_GOAL_ROLE).toBool() ||
          parentRow.data(TaskRoles::IS_TASK_AFTERTHIS_GOAL_ROLE).toBool())
        container = parentRow.parent().data().toString();
    }
    else
    {
      container = ownName;
      if (row.data(TaskRoles::TASK_PARENTLIST_LIST_TYPE_ROLE).toInt() == -2 &&
          row.model() != nullptr)
        if (auto *params = qobject_cast<KxQArgModel *>(row.model()->QObject::parent()))
          if (auto *owner = qobject_cast<KxQTaskData *>(params->QObject::parent()))
            container = owner->className();
    }
    if (!names.contains(container))
    {
      names.append(container);
      if (container != ownName)
        listText += tr("       %1\n").arg(container);
    }
    toRemove.append(row);
  }
  if (toRemove.isEmpty())
    return true;

  QWidget *parentWidget = qobject_cast<QWidget *>(parent());
  const QString display = index.sibling(index.row(), 0).data().toString();
  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                  tr("The %1 \"%2\" will also be deleted\nfrom the following lists:\n%3\n"
                     "Continue to delete \"%4\"?")
                      .arg(index.parent().data().toString().toLower(), display, listText, display),
                  QMessageBox::NoButton, parentWidget);
  // Task names come from map files.
  KxQ::showAsPlainText(&box);
  QPushButton *continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
  QPushButton *cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(cancelButton);
  box.setEscapeButton(cancelButton);
  box.exec();
  if (box.clickedButton() != continueButton)
    return false;
  KxQMap *scene = nullptr;
  if (myMapWindowPtr && myMapWindowPtr->mapViewWidget() != nullptr)
    scene = myMapWindowPtr->mapViewWidget()->map();
  *commands = removeReferencedTasks(toRemove, scene);
  return true;
}

// ---------------------------------------------------------------- duplicate

void FWEActionsTasks::handleDuplicate()
{
  const QModelIndexList rows = selectedRows();
  if (rows.isEmpty() || !myUndoStackPtr)
  {
    FWEGui::beep();
    return;
  }
  KxQTaskData *task = actionsTaskAt(rows.first());
  KxQTaskListData *taskList = rootTaskList();
  if (!KXQ_ASSERT_TEXT((task != NULL) && (taskList != NULL), "(task != NULL) && (taskList != NULL)",
                       UNIT))
  {
    FWEGui::beep();
    return;
  }
  duplicateTasks(rows);
}

void FWEActionsTasks::duplicateTasks(const QModelIndexList &rows)
{
  if (!KXQ_ASSERT_TEXT(mapData() != NULL && myMapWindowPtr, "mapData() && (myMapWindowPtr)", UNIT))
    return;
  QList<QPersistentModelIndex> persistent;
  for (const QModelIndex &row : rows)
    persistent.append(QPersistentModelIndex(row));
  myUndoStackPtr->beginMacro(tr("Duplicate tasks"));
  KxQTaskListData *previousList = nullptr;
  int position = -1;
  bool isFirst = true;
  for (const QPersistentModelIndex &row : persistent)
  {
    if (!row.isValid() || !canRemoveTask(row))
      continue;
    KxQTaskData *task = actionsTaskAt(row);
    if (!KXQ_ASSERT_TEXT((task != NULL) && (task->parentTaskList() != NULL),
                         "(task != NULL) && (task->parentTaskList() != NULL)", UNIT))
      continue;
    KxQTaskListData *list = task->parentTaskList();
    if (isFirst || list != previousList)
      position = list->indexOf(task);
    isFirst = false;
    previousList = list;
    KxQTaskData *copy = task->clone();
    if (!KXQ_ASSERT_TEXT(copy != NULL, "clonedTask != NULL", UNIT))
      continue;
    if (row.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool() &&
        row.data(TaskRoles::TASK_DEPTH_ROLE).toInt() == 1)
    {
      const QString original = task->taskName();
      QString name = tr("Copy of %1").arg(original);
      for (int n = 1; list->findTask(name, false) != nullptr; ++n)
        name = tr("Copy (%1) of %2").arg(n).arg(original);
      copy->rename(name, false);
    }
    const QModelIndex parentRow = toTaskModel(row).parent();
    if (position == -1)
      myUndoStackPtr->push(new FWECmdTaskListAppend(parentRow, copy));
    else
      myUndoStackPtr->push(new FWECmdTaskListInsert(parentRow, copy, position++));
  }
  myUndoStackPtr->endMacro();
}

// ---------------------------------------------------------------- dialogs

void FWEActionsTasks::handleEdit()
{
  const QModelIndexList rows = selectedRows();
  if (rows.isEmpty())
    return;
  const QModelIndex row = rows.first();
  const QModelIndex parentRow = row.parent();
  if (!row.isValid() || !parentRow.isValid())
    return;
  QModelIndex container = parentRow.parent();
  if (row.data(TaskRoles::IS_TASK_MACRO_TEMPLATE_ROLE).toBool() ||
      parentRow.data(TaskRoles::IS_TASK_COORD_DATA_ROLE).toBool() ||
      parentRow.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool())
    container = parentRow;
  if (container.isValid())
    openEditDialog(toTaskModel(row), true, toTaskModel(container));
}

void FWEActionsTasks::handleDescription()
{
  const QModelIndexList rows = selectedRows();
  if (!rows.isEmpty())
    openEditDialog(toTaskModel(rows.first()), false, QModelIndex());
}

int FWEActionsTasks::openEditDialog(const QModelIndex &taskIndex, bool isEditable,
                                    const QModelIndex &container)
{
  if (!myEditDialog)
    myEditDialog = new FWETaskParamsEditDialog(myMapWindowPtr.data(), myUndoStackPtr.data(),
                                               qobject_cast<QWidget *>(parent()));
  KxQTaskListData *taskList = nullptr;
  if (container.isValid())
  {
    KxQTaskData *containerTask = actionsTaskAt(container);
    taskList = containerTask != nullptr ? containerTask->taskList(0) : nullptr;
  }
  else
    taskList = rootTaskList();
  myEditDialog->setTask(taskIndex, isEditable, taskList);
  return myEditDialog->exec();
}

void FWEActionsTasks::handleProperties()
{
  const QModelIndexList rows = selectedRows();
  auto *coordTask =
      rows.isEmpty() ? nullptr : qobject_cast<KxQCoordTaskData *>(actionsTaskAt(rows.first()));
  FWEEditDialogMapItem *dialog = myMapWindowPtr ? myMapWindowPtr->editItemDialog() : nullptr;
  if (coordTask == nullptr || coordTask->coordData() == nullptr || dialog == nullptr)
  {
    FWEGui::beep();
    return;
  }
  KxQCoordDataSubject *object = coordTask->coordData();
  if (rows.first().data(TaskRoles::IS_ROW_ACTIVE_ROLE).toBool())
  {
    const KxQDoubleRect bounds = object->boundingRect();
    dialog->editItem(object,
                     QPointF((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2),
                     myMapWindowPtr->canDraw());
    return;
  }
  QMessageBox box(
      QMessageBox::Information, KxQEnv::getIt()->appName(),
      tr("%1 is a %2.  These map objects are currently inactive and cannot be edited.  They may "
         "be activated in the future by the robot server depending on its configuration.")
          .arg(object->tag(), object->type()),
      QMessageBox::Ok, FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("FWEActionsTasksInactiveBox"));
  // The tag and the type come from the map file.
  KxQ::showAsPlainText(&box);
  box.exec();
}

void FWEActionsTasks::handleRename()
{
  const QModelIndexList rows = selectedRows();
  if (rows.isEmpty() || myTaskTreeView == nullptr)
    return;
  const QModelIndex row = rows.first();
  auto *model = const_cast<QAbstractItemModel *>(row.model());
  model->setData(row, true, TaskRoles::IS_DISPLAY_VIEW_ITEM_EDITABLE);
  myTaskTreeView->edit(row);
  model->setData(row, false, TaskRoles::IS_DISPLAY_VIEW_ITEM_EDITABLE);
}

// ---------------------------------------------------------------- switch to

void FWEActionsTasks::handleSwitchToEdit()
{
  switchToEdit();
}

void FWEActionsTasks::switchToEdit()
{
  const QModelIndexList rows = selectedRows();
  if (rows.isEmpty())
  {
    FWEGui::beep();
    return;
  }
  const QModelIndex row = rows.first();
  if (row.data(TaskRoles::IS_TASK_GOAL_ROLE).toBool())
  {
    emit switchTo(listRoot(KxQMapData::GOAL_LIST), row.data().toString(), QModelIndex(),
                  QModelIndex());
    return;
  }
  if (row.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool())
  {
    emit switchTo(listRoot(KxQMapData::MACRO_TASK_LIST), row.data().toString(), QModelIndex(),
                  QModelIndex());
    return;
  }
  QModelIndex holder = row.parent();
  while (holder.isValid() && !toTaskModel(holder).isValid())
    holder = holder.parent();
  const QString name =
      holder.sibling(holder.row(), TaskRoles::TASK_TASKNAME_COLUMN).data().toString();
  if (mapData() != nullptr &&
      (name == QLatin1String("_everyBefore") || name == QLatin1String("_everyAfter")))
  {
    emit switchTo(listRoot(KxQMapData::SPECIAL_TASK_LIST), holder.data().toString(),
                  toTaskModel(row), QModelIndex());
    return;
  }
  if (name == QLatin1String("before this goal") || name == QLatin1String("after this goal"))
  {
    auto *goalTask = qobject_cast<KxQGoalTaskData *>(actionsTaskAt(holder.parent()));
    if (goalTask != nullptr && goalTask->goal() != nullptr)
    {
      emit switchTo(listRoot(KxQMapData::GOAL_LIST), goalTask->taskName(), toTaskModel(holder),
                    toTaskModel(row));
      return;
    }
  }
  int type = -1;
  if (holder.data(TaskRoles::IS_TASK_MACRO_ROLE).toBool())
    type = KxQMapData::MACRO_TASK_LIST;
  else if (holder.data(TaskRoles::IS_TASK_GOAL_ROLE).toBool())
    type = KxQMapData::GOAL_LIST;
  else if (holder.data(TaskRoles::IS_TASK_COORD_DATA_ROLE).toBool())
    type = KxQMapData::SPECIAL_TASK_LIST;
  else
    KXQ_ASSERT_TEXT(false, "false", UNIT);
  emit switchTo(type >= 0 ? listRoot(type) : QModelIndex(),
                type >= 0 ? holder.data().toString() : name, QModelIndex(), QModelIndex());
}
