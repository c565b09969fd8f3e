// The task tree view: adding and moving tasks into a list as one undo step,
// where they land, which tasks a target takes, parameters before adding
// and the loop check.
#include "FWETasks/FWETaskTreeView.h"

#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWEActionsTasks.h"
#include "FWEWidgets/FWEGui.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include "config/KxConfigArg.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QMessageBox>

namespace
{
const char *const UNIT = "FWEGui/FWETaskTreeView";
typedef KxQTaskModelInterface AddRoles;

KxQTaskData *addTaskAt(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(AddRoles::TASK_POINTER_ROLE).value<void *>());
}

int addDepthOf(const QModelIndex &index)
{
  return index.data(AddRoles::TASK_DEPTH_ROLE).toInt();
}

/// Whether a parameter value of the task names a template placeholder.
bool addUsesTemplateParams(KxQTaskData *task)
{
  KxQArgModel *params = task->params();
  if (params == nullptr)
    return false;
  for (const KxConfigArg &arg : params->args())
    if (KxQConfigArg::placeholderKind(QString::fromUtf8(arg.toString().c_str())) !=
        KxQConfigArg::PLACEHOLDER_NONE)
      return true;
  return false;
}

bool addMayContainLoop(KxQTaskData *task)
{
  return task->hasParams() || task->isGoalTask() || task->isMacro() || task->executesMacro();
}

/// The model a proxy chain index belongs to, writable.
QAbstractItemModel *addModelOf(const QModelIndex &index)
{
  return const_cast<QAbstractItemModel *>(index.model());
}
} // namespace

QString FWETaskTreeView::classListText(const QStringList &classes)
{
  if (classes.isEmpty())
    return QString();
  if (classes.size() == 1)
    return tr("class %1").arg(classes.first());
  if (classes.size() == 2)
    return tr("classes %1 and %2").arg(classes.at(0), classes.at(1));
  QString text = tr("classes %1").arg(classes.first());
  for (int i = 1; i < classes.size() - 1; ++i)
    text = tr("%1, %2").arg(text, classes.at(i));
  return tr("%1 and %2").arg(text, classes.last());
}

KxQTaskData *FWETaskTreeView::ownerListTask(KxQTaskData *task, int *listIndex)
{
  *listIndex = -1;
  if (!KXQ_ASSERT_TEXT(task != NULL, "task != NULL", UNIT) || task->isGoalTask())
    return nullptr;
  if (task->isMacro())
  {
    if (task->taskListCount() > 0)
      *listIndex = 0;
    return *listIndex >= 0 ? task : nullptr;
  }
  if (task->isCoordTask() || task->taskListCount() == 0)
    return nullptr;
  *listIndex = 0;
  if (task->taskListCount() > 1 && task->taskName() == KxQGoalData::taskListDisplayName(1))
    *listIndex = 1;
  return task;
}

QPair<QModelIndex, int> FWETaskTreeView::dropTarget(const QModelIndex &target)
{
  const QPair<QModelIndex, int> none(QModelIndex(), -1);
  if (!KXQ_ASSERT_TEXT(target.isValid(), "targetTaskIndex.isValid()", UNIT))
    return none;
  KxQTaskData *targetTask = addTaskAt(target);
  if (!KXQ_ASSERT_TEXT(targetTask != NULL, "targetTask != NULL", UNIT))
    return none;
  const int depth = addDepthOf(target);
  const int D = dragDepth();
  QAbstractItemModel *model = addModelOf(target);

  // After the target, in the list of the task that owns it.
  auto afterTarget = [&]() -> QPair<QModelIndex, int>
  {
    const QModelIndex parentRow = target.parent();
    int listIndex = -1;
    KxQTaskData *owner = ownerListTask(addTaskAt(parentRow), &listIndex);
    KxQTaskListData *list = owner != nullptr ? owner->taskList(listIndex) : nullptr;
    if (list == nullptr)
      return none;
    return qMakePair(QModelIndex(parentRow), list->indexOf(targetTask) + 1);
  };

  const bool isGoal = target.data(AddRoles::IS_TASK_GOAL_ROLE).toBool();
  const bool isCoord = target.data(AddRoles::IS_TASK_COORD_DATA_ROLE).toBool();
  if ((isGoal || isCoord) && depth - 1 < D)
  {
    if (depth != 1)
      return afterTarget();
    if (targetTask->taskListCount() == 0)
      return none;
    const bool isOpen = isExpanded(target);
    if (isGoal)
    {
      auto *goalTask = qobject_cast<KxQGoalTaskData *>(targetTask);
      if (!KXQ_ASSERT_TEXT(goalTask != NULL, "targetGoalTask != NULL", UNIT))
        return none;
      const QModelIndex first = model->index(0, 0, target);
      const QModelIndex second = model->index(1, 0, target);
      if (isOpen && first.isValid())
        return qMakePair(first, -1);
      if (second.isValid())
        return qMakePair(second, -1);
      // The goal's own lists are filtered out: show them, then take the second.
      const uint flags =
          model->data(target, KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE).toUInt();
      model->setData(target, flags | KxQTaskVisibilityProxyFilter::SHOW_OWN_LISTS,
                     KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
      return qMakePair(model->index(1, 0, target), -1);
    }
    const int lists = targetTask->taskListCount();
    const QModelIndex first = model->index(0, 0, target);
    if (first.isValid() && (isOpen || lists == 1))
      return qMakePair(first, -1);
    const QModelIndex last = model->index(lists - 1, 0, target);
    return last.isValid() ? qMakePair(last, -1) : none;
  }
  if (target.data(AddRoles::IS_TASK_MACRO_ROLE).toBool() && depth - 1 < D)
  {
    if (!KXQ_ASSERT_TEXT(targetTask->isMacro(), "macroTask != NULL", UNIT))
      return none;
    if (depth == 1)
      return qMakePair(QModelIndex(target), isExpanded(target) ? 0 : -1);
    return afterTarget();
  }
  if (depth == 1)
  {
    KXQ_ASSERT_TEXT(false, "0", UNIT);
    return none;
  }
  if (target.data(AddRoles::IS_TASK_BEFORETHIS_GOAL_ROLE).toBool() ||
      target.data(AddRoles::IS_TASK_AFTERTHIS_GOAL_ROLE).toBool() ||
      target.data(AddRoles::IS_TASK_CONTAINER_ROLE).toBool())
    return qMakePair(QModelIndex(target), model->rowCount(target) > 0 ? 0 : -1);
  const QModelIndex parentRow = target.parent();
  if (parentRow.data(AddRoles::IS_TASK_BEFORETHIS_GOAL_ROLE).toBool() ||
      parentRow.data(AddRoles::IS_TASK_AFTERTHIS_GOAL_ROLE).toBool())
  {
    const int row = target.row() + 1;
    return qMakePair(QModelIndex(parentRow), row < model->rowCount(parentRow) ? row : -1);
  }
  return afterTarget();
}

bool FWETaskTreeView::isTaskAddable(const QModelIndex &target, KxQTaskData *task, bool showMessage)
{
  QModelIndex targetRow = target;
  // A plain step stands for the task that holds it; a row with lists of
  // its own (a template has parameters too) takes tasks itself.
  KxQTaskData *rowTask = addTaskAt(target);
  if (isPlainTaskRow(target) && !target.data(AddRoles::IS_TASK_COORD_DATA_ROLE).toBool() &&
      target.parent().isValid() && (rowTask == nullptr || !rowTask->isMacro()))
    targetRow = target.parent();
  KxQTaskData *topTask = addTaskAt(targetRow);
  if (!KXQ_ASSERT_TEXT((topTask != NULL) && (task != NULL),
                       "(topTask != NULL) && (sourceTask != NULL)", UNIT))
    return false;
  QString reason;
  if (topTask->canContain(task))
  {
    if (targetRow.data(AddRoles::IS_TASK_MACRO_TEMPLATE_ROLE).toBool() ||
        !addUsesTemplateParams(task))
      return true;
    reason = tr("%1 contains special macro template parameters, but %2 is not a template.")
                 .arg(task->className(), topTask->className());
  }
  else
  {
    const QStringList categories = task->taskClassList();
    const QStringList allowedClasses = topTask->allowedTaskClasses();
    if (!categories.isEmpty() && !allowedClasses.isEmpty())
    {
      const QString allowed = classListText(allowedClasses);
      if (task->taskListCount() > 0)
        reason = tr("%1 contains tasks that cannot be added to %2.  %3 can only contain tasks "
                    "in %4.")
                     .arg(task->className(), topTask->className(), topTask->className(), allowed);
      else
        reason =
            tr("%1 belongs to %2, but %3 can only contain tasks in %4.")
                .arg(task->className(), classListText(categories), topTask->className(), allowed);
    }
  }
  if (showMessage)
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("<p>%1 cannot be added to %2.</p><p>%3</p>")
                        .arg(task->className().toHtmlEscaped(),
                             topTask->className().toHtmlEscaped(), reason.toHtmlEscaped()),
                    QMessageBox::Ok, FWEMainWindowServices::existingWindow());
    box.exec();
  }
  return false;
}

void FWETaskTreeView::syncVisibilityFlags(const QModelIndex &row)
{
  QAbstractItemModel *model = addModelOf(row);
  if (model == nullptr)
    return;
  const QVariant rootFlags =
      model->data(QModelIndex(), KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
  if (rootFlags.isValid() &&
      model->data(row, KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE) != rootFlags)
    model->setData(row, rootFlags, KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
}

void FWETaskTreeView::insertTask(KxQTaskData *task, const QModelIndex &parent, int row)
{
  const QModelIndex targetMapped = mapToTaskModel(parent);
  if (!KXQ_ASSERT_TEXT(targetMapped.isValid(), "targetMappedIndex.isValid()", UNIT) ||
      !myUndoStackPtr)
  {
    delete task;
    return;
  }
  const int count = targetMapped.model()->rowCount(targetMapped);
  if (row < 0 || row >= count)
    myUndoStackPtr->push(new FWECmdTaskListAppend(targetMapped, task));
  else
    myUndoStackPtr->push(new FWECmdTaskListInsert(targetMapped, task, row));
  if (parent.parent().isValid())
    syncVisibilityFlags(parent.parent());
}

bool FWETaskTreeView::editParamsBeforeAdd(const QModelIndex &parent, KxQTaskData *task,
                                          bool *isMacroOpen)
{
  const QModelIndex mappedParent = mapToTaskModel(parent);
  myUndoStackPtr->beginMacro(tr("Add %1").arg(task->className()));
  *isMacroOpen = true;
  if (myPrivateTaskModel == nullptr)
    myPrivateTaskModel = new KxQTaskModel(myRobotId, myMapToolkitId, 0, this);
  myPrivateTaskModel->clearTasks();
  myPrivateTaskModel->appendTask(task);
  const QModelIndex row = myPrivateTaskModel->index(myPrivateTaskModel->rowCount() - 1, 0);
  const int result = myTaskActions->openEditDialog(row, true, mappedParent);
  if (result == 0)
  {
    myUndoStackPtr->endMacro();
    *isMacroOpen = false;
    return false;
  }
  return true;
}

void FWETaskTreeView::showLoopMessage(const QModelIndex &target, const QModelIndex &parent,
                                      const QString &className)
{
  FWEGui::beep();
  QModelIndex top = target;
  while (top.isValid() && addDepthOf(top) > 1)
    top = top.parent();
  QString location = top.data().toString();
  if (top != parent && parent.isValid())
  {
    const QString parentText = parent.data().toString();
    if (!parentText.isEmpty())
      location += tr(" \"%1\"").arg(parentText);
  }
  const QString text =
      className.isEmpty()
          ? tr("The operation was cancelled because an execution loop was found.")
          : tr("%1 cannot be added to %2 because it would create a loop in the robot's execution.")
                .arg(className, location);
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

bool FWETaskTreeView::addTasksToTarget(const QList<KxQTaskData *> &sourceTasks,
                                       const QModelIndex &target, const QString &, bool isMove)
{
  if (!KXQ_ASSERT_TEXT(target.isValid(), "targetTaskIndex.isValid()", UNIT) || !myUndoStackPtr)
    return false;
  const QPersistentModelIndex targetRow(target);
  const QString subject = sourceTasks.size() == 1 && sourceTasks.first() != nullptr
                              ? sourceTasks.first()->className()
                              : (sourceTasks.size() >= 2 ? tr("tasks") : tr("task"));
  // Where the first task goes is read before anything changes the view
  // (its expansion decides it).
  const QPair<QModelIndex, int> firstPlace = dropTarget(targetRow);
  const QPersistentModelIndex firstParent(firstPlace.first);
  if (isMove)
    myUndoStackPtr->beginMacro(tr("Move %1").arg(subject));
  else
  {
    myUndoStackPtr->beginMacro(tr("Add %1").arg(subject));
    if (selectionModel() != nullptr)
      selectionModel()->clearSelection();
  }

  // What goes in: references to macros, clones of other tasks.
  QList<KxQTaskData *> tasks;
  for (KxQTaskData *source : sourceTasks)
  {
    if (!KXQ_ASSERT_TEXT(source != NULL, "sourceTask != NULL", UNIT))
      continue;
    if (source->isMacro())
    {
      if (auto *macro = qobject_cast<KxQMacroTaskData *>(source))
        tasks.append(new KxQMacroRefTaskData(macro));
      else if (qobject_cast<KxQMacroRefTaskData *>(source) != nullptr)
        tasks.append(source->clone());
      else
        qDebug() << "FWETaskTreeView::addTasksToTarget error in macro task" << source->taskName();
      continue;
    }
    tasks.append(source->clone());
  }

  QPersistentModelIndex parent;
  QPersistentModelIndex lastParent;
  int row = -1;
  int inserted = 0;
  bool isContinue = true;
  bool isLoop = false;
  bool isDraggedRemoved = false;
  QString loopClassName;
  int next = 0;
  for (; next < tasks.size() && isContinue; ++next)
  {
    KxQTaskData *t = tasks.at(next);
    // From here on t is deleted or owned by the list: never deleted below.
    tasks[next] = nullptr;
    t->validateParams(isMove);
    if (parent.isValid())
    {
      if (row != -1)
        ++row;
    }
    else
    {
      const QPair<QModelIndex, int> place =
          inserted == 0 && lastParent.isValid() == false && firstParent.isValid()
              ? qMakePair(QModelIndex(firstParent), firstPlace.second)
              : dropTarget(targetRow);
      parent = place.first;
      row = place.second;
      if (isMove && parent.isValid())
      {
        for (const QPersistentModelIndex &dragged : myDragRows)
        {
          KxQTaskData *draggedTask = addTaskAt(dragged);
          if (draggedTask == nullptr || draggedTask->className() != t->className() ||
              draggedTask->taskName() != t->taskName() ||
              draggedTask->description() != t->description())
            continue;
          if (dragged.parent() == parent)
          {
            const int draggedRow = dragged.row();
            bool isOnItself = draggedRow == row;
            if (!isOnItself && row != -1 && draggedRow < row)
            {
              --row;
              isOnItself = draggedRow == row;
            }
            if (isOnItself)
              parent = QPersistentModelIndex();
          }
          break;
        }
      }
    }
    if (!parent.isValid())
    {
      delete t;
      continue;
    }
    if (!isTaskAddable(parent, t, true))
    {
      delete t;
      continue;
    }
    bool isNestedMacro = false;
    if (!isMove && mayNeedParameters(t) && !t->isParamsValid() && t->hasParams())
    {
      if (!editParamsBeforeAdd(parent, t, &isNestedMacro))
      {
        isContinue = false;
        if (myPrivateTaskModel != nullptr)
          myPrivateTaskModel->clearTasks();
        delete t;
        break;
      }
      // The task leaves the private model to go into the list.
      myPrivateTaskModel->clearTasks();
    }
    if (isMove && !isDraggedRemoved)
    {
      addModelOf(parent)->setData(parent, true, KxQTaskVisibilityProxyFilter::SUSPEND_FILTER_ROLE);
      // The dragged rows are still selected: they all leave their place now.
      isDraggedRemoved = true;
      emit deleteSignal();
    }
    if (!parent.isValid())
    {
      // The removal of the dragged rows took the place away.
      delete t;
      isContinue = false;
      break;
    }
    insertTask(t, parent, row);
    ++inserted;
    if (isNestedMacro)
      myUndoStackPtr->endMacro();
    if (addMayContainLoop(t))
    {
      loopClassName = t->className();
      KxQTaskData *parentTask = addTaskAt(parent);
      if (!KXQ_ASSERT_TEXT(parentTask != NULL && t != NULL, "topTask != NULL && targetTask != NULL",
                           UNIT))
      {
      }
      else if (parent.data(AddRoles::IS_TASK_LOOPING_ROLE).toBool() || parentTask->hasLoop(nullptr))
      {
        isLoop = true;
        isContinue = false;
      }
    }
    lastParent = parent;
  }
  qDeleteAll(tasks);

  if (lastParent.isValid() && lastParent.parent().isValid())
    syncVisibilityFlags(lastParent.parent());
  const bool isSuccess = isContinue && lastParent.isValid();
  if (isSuccess)
  {
    myUndoStackPtr->endMacro();
    QModelIndex shown = lastParent.isValid() ? QModelIndex(lastParent) : QModelIndex(targetRow);
    expand(shown);
    if (targetRow.isValid() && targetRow == shown.parent())
      expand(targetRow);
    if (inserted > 0 && selectionModel() != nullptr)
    {
      const int count = model()->rowCount(shown);
      const int last = row == -1 ? count - 1 : qMin(row, count - 1);
      QItemSelection selection;
      for (int r = qMax(0, last - inserted + 1); r <= last; ++r)
        selection.select(model()->index(r, 0, shown), model()->index(r, 0, shown));
      selectionModel()->select(selection,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  else
  {
    myUndoStackPtr->cancelMacro();
    if (isLoop)
      showLoopMessage(targetRow, lastParent, loopClassName);
  }
  if (isMove && inserted > 0 && lastParent.isValid())
    addModelOf(lastParent)
        ->setData(lastParent, false, KxQTaskVisibilityProxyFilter::SUSPEND_FILTER_ROLE);
  return isSuccess && inserted > 0;
}
