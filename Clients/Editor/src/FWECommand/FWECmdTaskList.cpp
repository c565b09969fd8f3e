#include "FWECommand/FWECmdTaskList.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdTaskList";

QString listText(const char *text)
{
  return QCoreApplication::translate("KxQTaskListData", text);
}

QString parentDisplayText(const QModelIndex &parent)
{
  if (!parent.isValid())
    return QString();
  return parent.model()->index(parent.row(), 0, parent.parent()).data(Qt::DisplayRole).toString();
}

/// Takes the rows out and deletes the tasks that no one else holds.
bool removeAndDeleteRows(KxQTaskModel *model, int row, int count, const QModelIndex &parent)
{
  QList<QPointer<KxQTaskData>> removed;
  for (int i = row; i < row + count; ++i)
    removed.append(model->taskForIndex(model->index(i, 0, parent)));
  const bool result = model->removeRows(row, count, parent);
  for (const QPointer<KxQTaskData> &task : removed)
    if (task && task->QObject::parent() == nullptr)
      task->deleteLater();
  return result;
}
} // namespace

FWECmdTaskList::FWECmdTaskList(const QModelIndex &parentIndex, KxQTaskData *task)
    : FWECmdTaskModelBase(parentIndex), myTaskToAdd(nullptr), myIsExecuteSuccess(false)
{
  if (!parentIndex.isValid() || task == nullptr)
    return;
  myTaskToAdd = task->clone();
  if (myTaskToAdd == nullptr)
    return;
  if (auto *mapData = qobject_cast<KxQMapData *>(myTaskToAdd->owner()))
    mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  myName = myTaskToAdd->className();
  if (KxQTaskData *parentTask = task->parentTask())
    myParentName = parentTask->className();
  else if (KxQTaskData *parentTask = KxQTaskModel::taskFromIndex(parentIndex))
    myParentName = parentTask->className();
}

FWECmdTaskList::~FWECmdTaskList()
{
  // Out of the model (undone, or never added): the copy is ours.
  if (myTaskToAdd != nullptr && myTaskToAdd->QObject::parent() == nullptr &&
      myTaskToAdd->parentTaskList() == nullptr)
    delete myTaskToAdd;
}

// ---------------------------------------------------------------------------

FWECmdTaskListAppend::FWECmdTaskListAppend(const QModelIndex &parentIndex, KxQTaskData *task)
    : FWECmdTaskList(parentIndex, task)
{
  setText(listText("Add %1 to %2").arg(myName, myParentName));
}

void FWECmdTaskListAppend::execute()
{
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(parent.isValid() && (model != nullptr) && (myTaskToAdd != nullptr),
                       "(parentIndex.isValid()) && (model != NULL) && (taskDataToAdd != NULL)",
                       UNIT))
    return;
  myIsExecuteSuccess = model->appendTask(myTaskToAdd, parent);
  markRouteInfoEdited();
}

void FWECmdTaskListAppend::unexecute()
{
  if (!KXQ_ASSERT(myIsExecuteSuccess, UNIT))
    return;
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(parent.isValid() && (model != nullptr) && (myTaskToAdd != nullptr),
                       "(parentIndex.isValid()) && (model != NULL) && (taskDataToAdd != NULL)",
                       UNIT))
    return;
  const bool isSuccess = model->removeRows(model->rowCount(parent) - 1, 1, parent);
  KXQ_ASSERT(isSuccess, UNIT);
  markRouteInfoEdited();
}

// ---------------------------------------------------------------------------

FWECmdTaskListInsert::FWECmdTaskListInsert(const QModelIndex &parentIndex, KxQTaskData *task,
                                           int row)
    : FWECmdTaskList(parentIndex, task), myRow(row)
{
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(model != nullptr, "model != NULL", UNIT))
  {
    myRow = -1;
    return;
  }
  const int childCount = model->rowCount(taskIndex());
  if (!KXQ_ASSERT_TEXT((myRow >= 0) && (myRow < childCount), "(myRow >= 0) && (myRow < childCount)",
                       UNIT))
  {
    myRow = -1;
    return;
  }
  setText(listText("Insert %1 in %2 at row %3").arg(myName, myParentName).arg(myRow));
}

void FWECmdTaskListInsert::execute()
{
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT((myRow >= 0) && parent.isValid() && (model != nullptr) &&
                           (myTaskToAdd != nullptr),
                       "(myRow >= 0) && (parentIndex.isValid()) && (model != NULL) && "
                       "(taskDataToInsert != NULL)",
                       UNIT))
    return;
  myIsExecuteSuccess = model->insertTask(myTaskToAdd, myRow, parent);
  markRouteInfoEdited();
}

void FWECmdTaskListInsert::unexecute()
{
  if (!KXQ_ASSERT(myIsExecuteSuccess, UNIT))
    return;
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(parent.isValid() && (myRow >= 0) && (model != nullptr),
                       "(parentIndex.isValid()) && (myRow >= 0) && (model != NULL)", UNIT))
    return;
  const bool isSuccess = model->removeRows(myRow, 1, parent);
  KXQ_ASSERT(isSuccess, UNIT);
  markRouteInfoEdited();
}

// ---------------------------------------------------------------------------

FWECmdTaskListRemove::FWECmdTaskListRemove(const QModelIndex &parentIndex, int row,
                                           const QList<FWECommand *> &commands)
    : FWECmdTaskList(parentIndex, nullptr), myRow(row), myCommands(commands)
{
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(model != nullptr, "model != NULL", UNIT))
  {
    myRow = -1;
    return;
  }
  const QModelIndex parent = taskIndex();
  const int childCount = model->rowCount(parent);
  if (!KXQ_ASSERT_TEXT((myRow >= 0) && (myRow < childCount), "(myRow >= 0) && (myRow < childCount)",
                       UNIT))
  {
    myRow = -1;
    return;
  }
  const QModelIndex childIndex = model->index(myRow, 0, parent);
  if (!KXQ_ASSERT(childIndex.isValid(), UNIT))
  {
    myRow = -1;
    return;
  }
  KxQTaskData *originalChildTask = model->taskForIndex(childIndex);
  if (!KXQ_ASSERT(originalChildTask != NULL, UNIT))
  {
    myRow = -1;
    return;
  }
  myTaskOrigPtr = originalChildTask;
  if (auto *ref = qobject_cast<KxQMacroRefTaskData *>(originalChildTask))
    myMacroName = ref->macroTask() != nullptr ? ref->macroTask()->taskName() : ref->className();
  setText(listText("Remove %1 at row %2 from %3")
              .arg(originalChildTask->className())
              .arg(myRow)
              .arg(parentDisplayText(parent)));
}

FWECmdTaskListRemove::~FWECmdTaskListRemove()
{
  qDeleteAll(myCommands);
  // Removed and not put back: the task is the command's.
  if (myTaskOrigPtr && myTaskOrigPtr->QObject::parent() == nullptr &&
      myTaskOrigPtr->parentTaskList() == nullptr)
    delete myTaskOrigPtr.data();
}

void FWECmdTaskListRemove::execute()
{
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT((myRow >= 0) && parent.isValid() && (model != nullptr),
                       "(myRow >= 0) && (parentIndex.isValid()) && (model != NULL)", UNIT))
    return;
  for (int i = myCommands.size() - 1; i >= 0; --i)
    if (myCommands.at(i) != nullptr)
      myCommands.at(i)->execute();
  int found = -1;
  if (myTaskOrigPtr)
    for (int row = 0; row < model->rowCount(parent); ++row)
      if (model->taskForIndex(model->index(row, 0, parent)) == myTaskOrigPtr)
      {
        found = row;
        break;
      }
  if (found < 0)
  {
    qDebug("FWECmdTaskListRemove::execute() error finding row number for task %s",
           myTaskOrigPtr ? qUtf8Printable(myTaskOrigPtr->className()) : "unknown");
    return;
  }
  myIsExecuteSuccess = model->removeRows(found, 1, parent);
  markRouteInfoEdited();
}

void FWECmdTaskListRemove::unexecute()
{
  if (!KXQ_ASSERT(myIsExecuteSuccess, UNIT))
    return;
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT((myRow >= 0) && parent.isValid() && (model != nullptr) && myTaskOrigPtr,
                       "(myRow >= 0) && (parentIndex.isValid()) && (model != NULL) && "
                       "(myTaskOrigPtr)",
                       UNIT))
    return;
  if (auto *ref = qobject_cast<KxQMacroRefTaskData *>(myTaskOrigPtr.data()))
  {
    auto *mapData = qobject_cast<KxQMapData *>(ref->owner());
    KxQTaskModel *ownerModel = mapData != nullptr ? mapData->taskModel() : model;
    KxQMacroTaskData *macro = nullptr;
    if (ownerModel != nullptr)
    {
      const QModelIndex macros = ownerModel->indexForListType(KxQMapData::MACRO_TASK_LIST);
      for (int row = 0; macro == nullptr && row < ownerModel->rowCount(macros); ++row)
      {
        auto *candidate = qobject_cast<KxQMacroTaskData *>(
            ownerModel->taskForIndex(ownerModel->index(row, 0, macros)));
        if (candidate != nullptr && candidate->taskName() == myMacroName)
          macro = candidate;
      }
    }
    if (macro != nullptr)
      ref->setMacroTask(macro);
    else
    {
      qDebug("FWECmdTaskListRemove::undo() error finding macro for ref %s",
             qUtf8Printable(myMacroName));
      myIsExecuteSuccess = false;
    }
  }
  const bool isGoalList =
      parent.data(KxQTaskModelInterface::TASK_LIST_TYPE_ROLE).toInt() == KxQMapData::GOAL_LIST &&
      !parent.parent().isValid();
  if (!(isGoalList && model->findTask(myTaskOrigPtr->className(), parent, true).isValid()))
  {
    const bool isOkToUndo = model->insertTask(myTaskOrigPtr, myRow, parent);
    KXQ_ASSERT(isOkToUndo, UNIT);
  }
  markRouteInfoEdited();
  for (FWECommand *command : myCommands)
    if (command != nullptr)
      command->undo();
}

// ---------------------------------------------------------------------------

FWECmdTaskListClearBranch::FWECmdTaskListClearBranch(const QModelIndex &parentIndex)
    : FWECmdTaskList(parentIndex, nullptr)
{
  if (!KXQ_ASSERT(parentIndex.isValid(), UNIT))
    return;
  KxQTaskData *originalTask =
      KxQTaskModel::taskFromIndex(KxQTaskModel::toTaskModelIndex(parentIndex));
  if (!KXQ_ASSERT(originalTask != NULL, UNIT))
    return;
  myTaskOrigPtr = originalTask->clone();
  setText(listText("Clear children of %1").arg(parentDisplayText(parentIndex)));
}

FWECmdTaskListClearBranch::~FWECmdTaskListClearBranch()
{
  delete myTaskOrigPtr.data();
}

void FWECmdTaskListClearBranch::execute()
{
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(myTaskOrigPtr && parent.isValid() && (model != nullptr),
                       "(myTaskOrigPtr) && (parentIndex.isValid()) && (model != NULL)", UNIT))
    return;
  myIsExecuteSuccess = removeAndDeleteRows(model, 0, myTaskOrigPtr->childTaskCount(), parent);
  markRouteInfoEdited();
}

void FWECmdTaskListClearBranch::unexecute()
{
  if (!KXQ_ASSERT(myIsExecuteSuccess, UNIT))
    return;
  const QModelIndex parent = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(myTaskOrigPtr && parent.isValid() && (model != nullptr),
                       "(myTaskOrigPtr) && (parentIndex.isValid()) && (model != NULL)", UNIT))
    return;
  for (int i = 0; i < myTaskOrigPtr->childTaskCount(); ++i)
  {
    KxQTaskData *copy = myTaskOrigPtr->childTask(i)->clone();
    const bool isSuccess = model->appendTask(copy, parent);
    if (!KXQ_ASSERT(isSuccess, UNIT))
      delete copy;
  }
  markRouteInfoEdited();
}

// ---------------------------------------------------------------------------

FWECmdTaskListClearModel::FWECmdTaskListClearModel(const QModelIndex &modelIndex)
    : FWECmdTaskList(modelIndex, nullptr), myModelCopy(nullptr)
{
  if (!KXQ_ASSERT(modelIndex.isValid(), UNIT))
    return;
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT(model != NULL, UNIT))
    return;
  myModel = model;
  myModelCopy = model->clone();
  setText(listText("Clear all in %1").arg(model->objectName()));
}

FWECmdTaskListClearModel::~FWECmdTaskListClearModel()
{
  delete myModelCopy;
}

void FWECmdTaskListClearModel::execute()
{
  KxQTaskModel *model = myModel;
  if (!KXQ_ASSERT(model != NULL, UNIT))
    return;
  myIsExecuteSuccess = removeAndDeleteRows(model, 0, model->rowCount(), QModelIndex());
}

void FWECmdTaskListClearModel::unexecute()
{
  if (!KXQ_ASSERT(myIsExecuteSuccess, UNIT))
    return;
  KxQTaskModel *model = myModel;
  if (!KXQ_ASSERT(model != NULL, UNIT))
    return;
  model->copyTasksFrom(myModelCopy);
}
