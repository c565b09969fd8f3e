// Deleting map objects with the tasks and configuration values that refer
// to them.
#include "FWEMap/FWEEditMapWindow.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdReferencedTasks.h"
#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQArgModel/KxQArgChangeParamRefValuesVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace
{
const char *const UNIT = "FWEMap/FWEEditMapWindowDelete";
const char *const CONFIRM_KEY = "/confirmCoordDeleteMsg";

/// The kinds of list a referencing task can sit in inside parameters.
const int LIST_IN_TASK_PARAMS = -2;
const int LIST_IN_OBJECT_PARAMS = -3;

bool isGoalType(KxQMapData *data, const QString &type)
{
  return type == QLatin1String("Goal") ||
         data->prototypeMgr()->parentType(type) == QLatin1String("Goal");
}

QString questionText(KxQMapData *data, KxQCoordDataSubject *object, const QString &lines)
{
  return FWEEditMapWindow::tr("The %1 \"%2\" will also be deleted\nfrom the following lists:\n%3\n"
                              "Continue to delete \"%4\"?")
      .arg(data->prototypeMgr()->toDisplay(object->type()).toLower(), object->tag(), lines,
           object->tag());
}

/// The task or map object whose parameters hold the list.
QObject *paramsOwnerOf(KxQTaskListData *list)
{
  if (KxQTaskData *owner = list->getOwner())
    return owner;
  for (QObject *up = list->QObject::parent(); up != nullptr; up = up->parent())
    if (qobject_cast<KxQTaskData *>(up) != nullptr ||
        qobject_cast<KxQCoordDataSubject *>(up) != nullptr)
      return up;
  return nullptr;
}

/// The command that takes a counted task away: a parameter change when it
/// lies in parameters, else its removal from the list of its containing
/// task.
FWECommand *removalOf(KxQTaskData *task, KxQTaskModel *model, KxQMap *scene)
{
  KxQTaskListData *list = task->parentTaskList();
  const int listType = list->taskListType();
  if (listType == LIST_IN_TASK_PARAMS || listType == LIST_IN_OBJECT_PARAMS)
  {
    const int kind = task->isCoordTask() ? int(KxQConfigData::REFERENCE_MAP_ITEM)
                                         : int(KxQConfigData::REFERENCE_MACRO);
    QObject *owner = paramsOwnerOf(list);
    auto *owningTask = qobject_cast<KxQTaskData *>(owner);
    auto *owningCoord = qobject_cast<KxQCoordDataSubject *>(owner);
    KxQArgModel *params = owningTask != nullptr
                              ? owningTask->params()
                              : (owningCoord != nullptr ? owningCoord->params() : nullptr);
    if (!KXQ_ASSERT_TEXT(params != NULL, "params != NULL", UNIT))
      return nullptr;
    std::unique_ptr<KxQArgModel> copy(params->clone());
    KxQArgChangeParamRefValuesVisitor visitor(task->className(), QString(), kind);
    copy->visit(&visitor);
    if (owningTask != nullptr)
    {
      KxQTaskModel *ownerModel = KxQTaskData::findTaskModel(owningTask);
      const QModelIndex owningIndex =
          ownerModel != nullptr ? ownerModel->indexForTask(owningTask) : QModelIndex();
      if (!KXQ_ASSERT_TEXT(owningIndex.isValid(), "owningIndex.isValid()", UNIT))
        return nullptr;
      return new FWECmdTaskSetParams(owningIndex, copy.get());
    }
    return new FWECmdMapItemSetParams(scene, owningCoord, copy->args());
  }
  const QModelIndex index = model != nullptr ? model->indexForTask(task) : QModelIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
    return nullptr;
  return new FWECmdTaskListRemove(index.parent(), index.row(), QList<FWECommand *>());
}
} // namespace

QString FWEEditMapWindow::filterReferencingTasks(const QList<KxQTaskData *> &refTasks,
                                                 QList<KxQTaskData *> *keptTasks,
                                                 int topLevelTaskListIndex)
{
  if (!KXQ_ASSERT_TEXT(topLevelTaskListIndex >= 0, "topLevelTaskListIndex >= 0", UNIT))
    return QString();
  KxQMapData *data = mapData();
  KxQTaskListData *excluded = data != nullptr ? data->taskList(topLevelTaskListIndex) : nullptr;
  QStringList collected;
  auto isCollected = [&collected](const QString &name)
  { return collected.contains(name, Qt::CaseInsensitive); };
  QString text;
  for (KxQTaskData *refTask : refTasks)
  {
    if (!KXQ_ASSERT_TEXT(refTask != NULL, "refTask != NULL", UNIT))
      continue;
    KxQTaskListData *parentList = refTask->parentTaskList();
    if (parentList == nullptr || parentList == excluded)
      continue;
    if (refTask->topLevelTaskList() == nullptr)
    {
      qDebug("FWEEditMapWindow::filterReferencingTasks() top level task for %s in %s is NULL",
             qUtf8Printable(refTask->className()), qUtf8Printable(parentList->displayName()));
      continue;
    }
    const QString listName = parentList->taskListName();
    KxQTaskData *holder = parentList->getOwner();
    const bool isHolderInNoList = holder != nullptr && holder->parentTaskList() == nullptr;
    if (isCollected(listName) || isHolderInNoList ||
        listName.compare(refTask->className(), Qt::CaseInsensitive) == 0)
      continue;
    const QString displayName = refTask->locationText();
    if (isCollected(displayName))
      continue;
    collected.append(displayName);
    text += QStringLiteral("       %1\n").arg(displayName);
    if (keptTasks != nullptr)
      keptTasks->append(refTask);
  }
  return text;
}

bool FWEEditMapWindow::deleteCoordItem(const QModelIndex &taskIndex)
{
  auto *task = static_cast<KxQTaskData *>(
      taskIndex.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  if (task == nullptr || !taskIndex.data(KxQTaskModelInterface::IS_TASK_COORD_DATA_ROLE).toBool())
    return false;
  auto *coordTask = qobject_cast<KxQCoordTaskData *>(task);
  if (!KXQ_ASSERT_TEXT(coordTask != NULL && coordTask->coordData() != NULL,
                       "coordTask != NULL && coordTask->coordData() != NULL", UNIT))
    return false;
  auto *model = qobject_cast<KxQTaskModel *>(static_cast<QAbstractItemModel *>(
      taskIndex.data(KxQTaskModelInterface::TASK_MODEL_ROLE).value<void *>()));
  if (!KXQ_ASSERT_TEXT(model != NULL, "theModel != NULL", UNIT))
    return false;
  KxQMapData *data = mapData();
  if (!KXQ_ASSERT_TEXT(data != NULL, "mapData() != NULL", UNIT))
    return false;
  KxQCoordDataSubject *object = coordTask->coordData();
  const QModelIndex modelIndex = KxQTaskModel::toTaskModelIndex(taskIndex);
  // The object's own task leaves with the object: removing it here would
  // lose the row by which the caller deletes the object.
  QModelIndexList refIndexes = model->referencingTaskIndexes(modelIndex);
  refIndexes.removeAll(modelIndex);
  QList<KxQTaskData *> refTasks;
  for (const QModelIndex &index : refIndexes)
    refTasks.append(model->taskForIndex(index));
  const QString name = coordTask->className();
  bool isConfigRef = false;
  if (!confirmDeleteWithReferences(object, name, refTasks, &isConfigRef))
    return false;
  removeReferencingRows(refIndexes);
  if (isConfigRef)
    removeConfigReferences(name);
  return true;
}

bool FWEEditMapWindow::confirmDeleteWithReferences(KxQCoordDataSubject *object, const QString &name,
                                                   const QList<KxQTaskData *> &refTasks,
                                                   bool *isConfigRef)
{
  *isConfigRef = false;
  KxQMapData *data = mapData();
  if (!KXQ_ASSERT_TEXT(data != NULL && object != NULL, "mapData() != NULL && object != NULL", UNIT))
    return false;
  const bool isGoal = isGoalType(data, object->type());
  QList<KxQTaskData *> counted;
  QString lines = filterReferencingTasks(
      refTasks, &counted, isGoal ? KxQMapData::GOAL_LIST : KxQMapData::SPECIAL_TASK_LIST);

  FWEUndoProxyModel *proxy = undoProxyModel();
  auto *config = proxy != nullptr ? qobject_cast<KxQConfigData *>(proxy->sourceModel()) : nullptr;
  *isConfigRef = config != nullptr && !name.isEmpty() &&
                 config->isObjectReferenced(name, KxQConfigData::REFERENCE_MAP_ITEM);
  if (*isConfigRef)
    lines += QStringLiteral("       %1\n")
                 .arg(KxQClientDataTypes::getIt()->displayName(QStringLiteral("configData")));
  if (counted.isEmpty() && !*isConfigRef)
    return true;

  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                  questionText(data, object, lines), QMessageBox::NoButton, this);
  // Object names come from map files.
  KxQ::showAsPlainText(&box);
  QPushButton *deleteButton = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
  QPushButton *cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(cancelButton);
  box.setEscapeButton(cancelButton);
  return KxQModalGuard::exec(box, this) && box.clickedButton() == deleteButton;
}

QModelIndexList FWEEditMapWindow::referencingRows(KxQCoordDataSubject *object)
{
  // As the task model finds them for a task row: those of its own rows.
  // The object's own list is left out: its entry there leaves with it.
  QModelIndexList rows;
  KxQMapData *data = mapData();
  KxQTaskModel *model = data != nullptr ? data->taskModel() : nullptr;
  if (object == nullptr || model == nullptr)
    return rows;
  KxQTaskListData *ownList = data->taskList(
      isGoalType(data, object->type()) ? KxQMapData::GOAL_LIST : KxQMapData::SPECIAL_TASK_LIST);
  for (KxQTaskData *ref : object->referencingTasks())
  {
    if (ref == nullptr || ref->parentTaskList() == nullptr ||
        (ownList != nullptr && ref->topLevelTaskList() == ownList))
      continue;
    const QModelIndex row = model->indexForTask(ref);
    if (row.isValid())
      rows.append(row);
  }
  return rows;
}

void FWEEditMapWindow::removeReferencingRows(const QModelIndexList &rows)
{
  FWEUndoStack *stack = undoStack();
  if (rows.isEmpty() || stack == nullptr)
    return;
  KxQMap *scene = mapViewWidget() != nullptr ? mapViewWidget()->map() : nullptr;
  for (FWECommand *command : FWECmdReferencedTasks::removeCommands(rows, scene))
    stack->push(command);
}

void FWEEditMapWindow::removeConfigReferences(const QString &name)
{
  FWEUndoProxyModel *proxy = undoProxyModel();
  if (proxy == nullptr || name.isEmpty())
    return;
  // Marked while the configuration still names the object: the walk
  // below blanks the name, and with it the reference the mark looks for.
  markConfigWindowEdited(name, KxQConfigData::REFERENCE_MAP_ITEM,
                         tr("Delete %1 from map").arg(name));
  KxQArgChangeParamRefValuesVisitor visitor(name, QString(), KxQConfigData::REFERENCE_MAP_ITEM);
  proxy->visit(&visitor, QModelIndex());
}

bool FWEEditMapWindow::confirmDeleteReferencedItems(
    KxQCoordDataSubject *coordData, const QList<KxQCoordDataSubject *> *coordList,
    QList<KxQCoordDataSubject *> *coordListConfirmedOut, const QString &deleteButtonText,
    const QString &cancelButtonText)
{
  KxQMapViewWidget *view = mapViewWidget();
  if (!KXQ_ASSERT_TEXT((view != NULL) && (view->mapData() != NULL) && (coordData != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->mapData() != NULL) && (coordData != NULL)",
                       UNIT))
    return false;
  if (coordList != nullptr &&
      !KXQ_ASSERT_TEXT(coordListConfirmedOut != NULL, "coordListConfirmedOut != NULL", UNIT))
    return false;
  KxQMapData *data = view->mapData();
  const bool isGoal = isGoalType(data, coordData->type());
  const int excluded = isGoal ? KxQMapData::GOAL_LIST : KxQMapData::SPECIAL_TASK_LIST;
  QList<KxQTaskData *> counted;
  const QString lines = filterReferencingTasks(coordData->referencingTasks(), &counted, excluded);

  QList<QPair<KxQCoordDataSubject *, QList<KxQTaskData *>>> others;
  if (coordList != nullptr)
    for (KxQCoordDataSubject *other : *coordList)
    {
      if (other == nullptr || other == coordData || other->type() != coordData->type())
        continue;
      QList<KxQTaskData *> otherCounted;
      filterReferencingTasks(other->referencingTasks(), &otherCounted, excluded);
      if (!otherCounted.isEmpty())
        others.append(qMakePair(other, otherCounted));
    }
  if (counted.isEmpty())
  {
    if (coordListConfirmedOut != nullptr)
      coordListConfirmedOut->append(coordData);
    return true;
  }

  const QString text = questionText(data, coordData, lines);
  const QString deleteText = deleteButtonText.isEmpty() ? tr("Delete") : deleteButtonText;
  const QString cancelText = cancelButtonText.isEmpty() ? tr("Cancel") : cancelButtonText;
  const QString appName = KxQEnv::getIt()->appName();
  bool isDeleteChosen = false;
  bool isForOthers = false;
  // The map window, and the items with it, may go while a question is up.
  KxQModalGuard guard(this);
  if (!others.isEmpty())
  {
    const QString key = QString::fromLatin1(CONFIRM_KEY);
    const QString typeText = data->prototypeMgr()->toDisplay(coordData->type()).toLower();
    const QString checkText =
        others.size() == 1
            ? tr("Do this for the %1 other %2 item used in lists?").arg(others.size()).arg(typeText)
            : tr("Do this for the %1 other %2 items used in lists?")
                  .arg(others.size())
                  .arg(typeText);
    KxQOptionalMessageBox::setShowMessage(key, true);
    const int answer =
        KxQOptionalMessageBox::question(key, this, appName, text, deleteText, cancelText, QString(),
                                        1, 1, Qt::PlainText, true, checkText);
    if (!guard.isAlive())
      return false;
    isDeleteChosen = answer == 0;
    isForOthers = !KxQOptionalMessageBox::isShowMessage(key);
  }
  else
  {
    QMessageBox box(QMessageBox::Question, appName, text, QMessageBox::NoButton, this);
    KxQ::showAsPlainText(&box);
    QPushButton *deleteButton = box.addButton(deleteText, QMessageBox::AcceptRole);
    QPushButton *cancelButton = box.addButton(cancelText, QMessageBox::RejectRole);
    box.setDefaultButton(cancelButton);
    box.setEscapeButton(cancelButton);
    if (!guard.exec(box))
      return false;
    isDeleteChosen = box.clickedButton() == deleteButton;
  }

  QList<QPair<KxQCoordDataSubject *, QList<KxQTaskData *>>> decided;
  decided.append(qMakePair(coordData, counted));
  if (isForOthers)
    decided += others;
  if (isDeleteChosen)
  {
    FWEUndoStack *stack = FWEUndoStack::getIt();
    KxQTaskModel *model = data->taskModel();
    for (const auto &entry : decided)
      for (KxQTaskData *refTask : entry.second)
      {
        if (!KXQ_ASSERT_TEXT((refTask != NULL) && (refTask->parentTaskList() != NULL),
                             "(refTask != NULL) && (refTask->parentTaskList() != NULL)", UNIT))
          continue;
        if (FWECommand *command = removalOf(refTask, model, view->map()))
          stack->push(command);
      }
  }
  if (coordListConfirmedOut != nullptr)
    for (const auto &entry : decided)
      coordListConfirmedOut->append(entry.first);
  return isDeleteChosen;
}
