// Tasks, goals and macros that inserted objects refer to: resolved against
// the open map, added, renamed or marked invalid, with at most one question
// of each kind per insert.
#include "FWEMap/FWEMapInserter.h"

#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEMapView.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQHasTaskList.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QApplication>
#include <QMessageBox>

namespace
{
const char *TASKS_UNIT = "..\\src\\FWEMap\\FWEMapInserterTasks";

bool isMacroLikeTask(KxQTaskData *task)
{
  return task->isMacro() || task->executesMacro() || task->isMacroTemplate() ||
         qobject_cast<KxQMacroRefTaskData *>(task) != nullptr;
}

/// The task's slot in a list of visited tasks: an object or task met again
/// while its own tasks are checked is taken as already handled.
bool isTaskVisited(QList<QObject *> *visited, QObject *object)
{
  if (object == nullptr || visited->contains(object))
    return true;
  visited->append(object);
  return false;
}
} // namespace

QString FWEMapInserter::goalNameOf(KxQTaskData *goalTask)
{
  auto *task = qobject_cast<KxQGoalTaskData *>(goalTask);
  if (task == nullptr)
    return QString();
  if (KxQGoalData *goal = task->goal())
    return goal->tag();
  // Not bound yet: the goal's name is the task's first parameter.
  KxQArgModel *model = task->params();
  if (model == nullptr || model->rowCount() < 1)
    return QString();
  return model->index(0, KxQArgModel::VALUE_COLUMN).data().toString();
}

bool FWEMapInserter::checkObjectTasks(KxQHasTaskList *taskListContainer, ObjectList *addObjects,
                                      ObjectList *removeObjects, TaskList *invalidTasks,
                                      TaskList *renamedTasks, TaskList *resolvedTasks)
{
  if (!KXQ_ASSERT_TEXT(taskListContainer != nullptr, "taskListContainer != NULL", TASKS_UNIT))
    return true;
  bool isOk = true;
  for (int i = 0; i < taskListContainer->taskListCount(); ++i)
  {
    KxQTaskListData *list = taskListContainer->taskList(i);
    if (list == nullptr || list->isEmpty())
      continue;
    for (int k = 0; k < list->taskCount(); ++k)
    {
      KxQTaskData *task = list->taskAt(k);
      if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", TASKS_UNIT))
        continue;
      bool result = true;
      if (isMacroLikeTask(task))
        result = checkMacroRefTask(qobject_cast<KxQMacroRefTaskData *>(task), addObjects,
                                   removeObjects, invalidTasks, renamedTasks, resolvedTasks);
      else if (task->isGoalTask())
        result = checkGoalTask(qobject_cast<KxQGoalTaskData *>(task), addObjects, removeObjects,
                               invalidTasks, renamedTasks, resolvedTasks);
      else if (task->isCoordTask())
        continue;
      else
        result = checkRobotTask(task, addObjects, removeObjects, invalidTasks, renamedTasks,
                                resolvedTasks);
      if (!result)
        qDebug("FWEMapInserter::checkObjectTasks() task %s of %s not settled",
               task->taskName().toUtf8().constData(),
               task->isGoalTask() ? "a goal task" : "a task list");
      isOk = isOk && result;
    }
  }
  return isOk && !myIsInsertCancelled;
}

bool FWEMapInserter::checkGoalTask(KxQGoalTaskData *goalTask, ObjectList *addObjects,
                                   ObjectList *removeObjects, TaskList *invalidTasks,
                                   TaskList *renamedTasks, TaskList *resolvedTasks)
{
  if (!KXQ_ASSERT_TEXT(goalTask != nullptr, "goalTask != NULL", TASKS_UNIT))
    return true;
  KxQMapData *open = openMapData();
  const QString name = goalNameOf(goalTask);
  auto *insertGoal = qobject_cast<KxQGoalData *>(findObjectByName(name, *addObjects));
  auto *mapGoal = qobject_cast<KxQGoalData *>(findMapObject(name, open));
  if (insertGoal != nullptr)
  {
    if (mapGoal != nullptr)
      qDebug("FWEMapInserter::checkGoalTask() goal %s inserted but already in map, will be "
             "renamed",
             name.toUtf8().constData());
    goalTask->setGoal(insertGoal);
    attachTaskToMap(goalTask, open);
    // A goal whose tasks are being checked, or were, is not checked again:
    // goals that name each other end here.
    if (isTaskVisited(&myCheckedObjects, insertGoal))
      return !myIsInsertCancelled;
    return checkObjectTasks(insertGoal, addObjects, removeObjects, invalidTasks, renamedTasks,
                            resolvedTasks);
  }
  if (mapGoal != nullptr)
  {
    bool isKept = true;
    KxQCoordDataSubject *removed = findObjectByName(name, *removeObjects);
    if (qobject_cast<KxQGoalData *>(removed) != nullptr)
    {
      if (askInsertQuestion(QUESTION_GOALS, true))
        removeObjects->removeAll(removed);
      else
      {
        isKept = false;
        markTaskInvalid(goalTask, invalidTasks);
      }
    }
    if (isKept)
    {
      goalTask->setGoal(mapGoal);
      attachTaskToMap(goalTask, open);
    }
    return !myIsInsertCancelled;
  }
  if (askInsertQuestion(QUESTION_GOALS, true))
  {
    KxQMapData *insertMap = myInsertData != nullptr ? myInsertData->mapData() : nullptr;
    KxQCoordDataSubject *insertMapGoalData =
        insertMap != nullptr ? findMapObject(name, insertMap) : nullptr;
    if (!KXQ_ASSERT_TEXT(insertMapGoalData != nullptr, "insertMapGoalData != NULL", TASKS_UNIT))
      return false;
    const QByteArray tag = insertMapGoalData->tag().toUtf8();
    KxQCoordDataSubject *dataCopy = insertMapGoalData->clone(tag.constData());
    if (!KXQ_ASSERT_TEXT(dataCopy != nullptr, "dataCopy != NULL", TASKS_UNIT))
      return false;
    dataCopy->transform(myInsertData->insertMatrix(), true);
    addObjects->append(dataCopy);
  }
  else
    markTaskInvalid(goalTask, invalidTasks);
  return !myIsInsertCancelled;
}

bool FWEMapInserter::checkMacroRefTask(KxQMacroRefTaskData *macroRefTask, ObjectList *addObjects,
                                       ObjectList *removeObjects, TaskList *invalidTasks,
                                       TaskList *renamedTasks, TaskList *resolvedTasks)
{
  if (!KXQ_ASSERT_TEXT(macroRefTask != nullptr, "macroRefTask != NULL", TASKS_UNIT))
    return true;
  KxQMapData *open = openMapData();
  KxQMacroTaskData *insertMacro = macroRefTask->macroTask();
  // A macro met before in this insert is taken as it was resolved then: a
  // macro naming itself, or macros naming each other, end here.
  if (insertMacro != nullptr && myResolvedMacros.contains(insertMacro))
  {
    KxQMacroTaskData *resolved = myResolvedMacros.value(insertMacro);
    if (resolved != nullptr)
    {
      macroRefTask->setMacroTask(resolved);
      attachTaskToMap(macroRefTask, open);
    }
    else
      markTaskInvalid(macroRefTask, invalidTasks);
    return !myIsInsertCancelled;
  }
  KxQMacroTaskData *mapMacro = findMacro(macroRefTask->taskName(), open);
  if (mapMacro != nullptr &&
      (isSameMacro(insertMacro, mapMacro) || askInsertQuestion(QUESTION_USE_MAP_MACROS, true)))
  {
    if (insertMacro != nullptr)
      myResolvedMacros.insert(insertMacro, mapMacro);
    macroRefTask->setMacroTask(mapMacro);
    attachTaskToMap(macroRefTask, open);
    return !myIsInsertCancelled;
  }
  if (askInsertQuestion(QUESTION_MACROS, true))
  {
    KxQMacroTaskData *newMacro =
        insertMacro != nullptr ? qobject_cast<KxQMacroTaskData *>(insertMacro->clone()) : nullptr;
    if (!KXQ_ASSERT_TEXT(newMacro != nullptr, "newMacro != NULL", TASKS_UNIT))
      return false;
    KxQTaskListData *macros = open->taskList(KxQMapData::MACRO_TASK_LIST);
    if (mapMacro != nullptr)
    {
      const bool ok = mangleTaskName(newMacro, macros, false, renamedTasks);
      if (!KXQ_ASSERT_TEXT(ok, "ok", TASKS_UNIT))
        return false;
    }
    myResolvedMacros.insert(insertMacro, newMacro);
    KxQTaskModel *model = open->taskModel();
    FWEUndoStack::getIt()->push(
        new FWECmdTaskListAppend(model->indexForListType(KxQMapData::MACRO_TASK_LIST), newMacro));
    macroRefTask->setMacroTask(newMacro);
    attachTaskToMap(macroRefTask, open);
    return checkObjectTasks(newMacro, addObjects, removeObjects, invalidTasks, renamedTasks,
                            resolvedTasks);
  }
  if (insertMacro != nullptr)
    myResolvedMacros.insert(insertMacro, nullptr);
  markTaskInvalid(macroRefTask, invalidTasks);
  return !myIsInsertCancelled;
}

bool FWEMapInserter::checkRobotTask(KxQTaskData *robotTask, ObjectList *addObjects,
                                    ObjectList *removeObjects, TaskList *invalidTasks,
                                    TaskList *renamedTasks, TaskList *resolvedTasks)
{
  Q_UNUSED(addObjects);
  Q_UNUSED(removeObjects);
  Q_UNUSED(renamedTasks);
  if (!KXQ_ASSERT_TEXT(robotTask != nullptr, "robotTask != NULL", TASKS_UNIT))
    return true;
  KxQMapData *open = openMapData();
  KxQTaskData *mapTask = findRobotTask(robotTask->taskName(), open);
  if (mapTask != nullptr)
  {
    const bool ok = checkRobotTaskParams(robotTask, mapTask, invalidTasks, resolvedTasks);
    attachTaskToMap(robotTask, open);
    if (!ok)
      return false;
  }
  else if (askInsertQuestion(QUESTION_ROBOT_TASKS, true))
  {
    KxQMapData *insertMap = myInsertData != nullptr ? myInsertData->mapData() : nullptr;
    KxQTaskListData *insertList =
        insertMap != nullptr ? insertMap->taskList(KxQMapData::ROBOT_TASK_LIST) : nullptr;
    KxQTaskData *insertTask =
        insertList != nullptr ? insertList->findTask(robotTask->taskName()) : nullptr;
    KxQTaskData *newRobotTask = insertTask != nullptr ? insertTask->clone() : nullptr;
    if (!KXQ_ASSERT_TEXT(newRobotTask != nullptr, "newRobotTask != NULL", TASKS_UNIT))
      return false;
    attachTaskToMap(newRobotTask, open);
    FWEUndoStack::getIt()->push(new FWECmdTaskListAppend(
        open->taskModel()->indexForListType(KxQMapData::ROBOT_TASK_LIST), newRobotTask));
    open->setEdited(KxQMapData::TASK_INFO_DATA, true);
  }
  else
    markTaskInvalid(robotTask, invalidTasks);
  return !myIsInsertCancelled;
}

KxQTaskData *FWEMapInserter::findRobotTask(const QString &name, KxQMapData *mapData)
{
  if (mapData == nullptr)
    return nullptr;
  KxQTaskListData *list = mapData->taskList(KxQMapData::ROBOT_TASK_LIST);
  return list != nullptr ? list->findTask(name) : nullptr;
}

int FWEMapInserter::compareRobotTaskParams(KxQTaskData *insertTask, KxQTaskData *mapTask)
{
  if (!KXQ_ASSERT_TEXT((insertTask != nullptr) && (mapTask != nullptr),
                       "(originalTask != NULL) && (currentTask != NULL)", TASKS_UNIT))
    return 2;
  KxQArgModel *insertParams = insertTask->params();
  KxQArgModel *mapParams = mapTask->params();
  if ((insertParams == nullptr && mapParams == nullptr) ||
      (insertParams != nullptr && mapParams != nullptr && mapParams->isEqual(*insertParams, false)))
    return 0;
  KxQTaskData *tempTask = insertTask->clone();
  if (!KXQ_ASSERT_TEXT(tempTask != nullptr, "tempTask != NULL", TASKS_UNIT))
    return 2;
  const bool isUnresolved = mapParams != nullptr ? tempTask->setParams(&mapParams->args()) : false;
  tempTask->deleteLater();
  return isUnresolved ? 2 : 1;
}

bool FWEMapInserter::checkRobotTaskParams(KxQTaskData *insertTask, KxQTaskData *mapTask,
                                          TaskList *invalidTasks, TaskList *resolvedTasks)
{
  if (!KXQ_ASSERT_TEXT((insertTask != nullptr) && (mapTask != nullptr),
                       "(originalTask != NULL) && (currentTask != NULL)", TASKS_UNIT))
    return false;
  KxQArgModel *insertParams = insertTask->params();
  KxQArgModel *mapParams = mapTask->params();
  const bool isEqual =
      (insertParams == nullptr && mapParams == nullptr) ||
      (insertParams != nullptr && mapParams != nullptr && mapParams->isEqual(*insertParams, false));
  if (isEqual)
  {
    if (mapParams != nullptr)
      insertTask->setParams(&mapParams->args());
    return true;
  }
  const bool isOnlyUnresolved = askInsertQuestion(QUESTION_PARAMS, true);
  const bool isUnresolved =
      mapParams != nullptr ? insertTask->setParams(&mapParams->args()) : false;
  if (!isOnlyUnresolved || isUnresolved)
    markTaskInvalid(insertTask, invalidTasks);
  else if (resolvedTasks != nullptr)
    resolvedTasks->append(insertTask);
  return !myIsInsertCancelled;
}

KxQMacroTaskData *FWEMapInserter::findMacro(const QString &name, KxQMapData *mapData)
{
  if (mapData == nullptr || name.isEmpty())
    return nullptr;
  mapData->lock();
  KxQTaskListData *list = mapData->taskList(KxQMapData::MACRO_TASK_LIST);
  KxQTaskData *task = list != nullptr ? list->findTask(name) : nullptr;
  mapData->unlock();
  return qobject_cast<KxQMacroTaskData *>(task);
}

KxQCoordDataSubject *FWEMapInserter::findObjectByName(const QString &name,
                                                      const ObjectList &objects)
{
  for (KxQCoordDataSubject *curObj : objects)
  {
    if (!KXQ_ASSERT_TEXT(curObj != nullptr, "curObj != NULL", TASKS_UNIT))
      continue;
    if (curObj->tag() == name)
      return curObj;
  }
  return nullptr;
}

KxQCoordDataSubject *FWEMapInserter::findMapObject(const QString &name, KxQMapData *mapData)
{
  if (mapData == nullptr || name.isEmpty())
    return nullptr;
  return mapData->findObject(name, true);
}

bool FWEMapInserter::isSameTask(KxQTaskData *a, KxQTaskData *b)
{
  if (a == nullptr && b == nullptr)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  if (isMacroLikeTask(a) && isMacroLikeTask(b))
  {
    auto *refA = qobject_cast<KxQMacroRefTaskData *>(a);
    auto *refB = qobject_cast<KxQMacroRefTaskData *>(b);
    if (refA != nullptr && refB != nullptr)
      return refA->taskName() == refB->taskName();
    return isSameMacro(a, b);
  }
  if (a->isGoalTask() && b->isGoalTask())
    return isSameGoalTask(a, b);
  if (a->isCoordTask() && b->isCoordTask())
    return true;
  if (isMacroLikeTask(a) || isMacroLikeTask(b) || a->isGoalTask() || b->isGoalTask() ||
      a->isCoordTask() || b->isCoordTask())
    return false;
  return a->taskName() == b->taskName();
}

bool FWEMapInserter::isSameMacro(KxQTaskData *a, KxQTaskData *b)
{
  if (a == nullptr && b == nullptr)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  if (a->taskName() != b->taskName())
    return false;
  KxQTaskListData *originalList = a->taskListCount() > 0 ? a->taskList(0) : nullptr;
  KxQTaskListData *currentList = b->taskListCount() > 0 ? b->taskList(0) : nullptr;
  if (!KXQ_ASSERT_TEXT((originalList != nullptr) && (currentList != nullptr),
                       "(originalList != NULL) && (currentList != NULL)", TASKS_UNIT))
    return false;
  if (originalList->taskCount() != currentList->taskCount())
    return false;
  for (int i = 0; i < originalList->taskCount(); ++i)
    if (!isSameTask(originalList->taskAt(i), currentList->taskAt(i)))
      return false;
  return true;
}

bool FWEMapInserter::isSameGoalTask(KxQTaskData *a, KxQTaskData *b)
{
  if (a == nullptr && b == nullptr)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  return QString::compare(goalNameOf(a), goalNameOf(b), Qt::CaseInsensitive) == 0;
}

void FWEMapInserter::attachTaskToMap(KxQTaskData *task, KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", TASKS_UNIT))
    return;
  task->setOwner(mapData);
}

bool FWEMapInserter::mangleTaskName(KxQTaskData *task, KxQTaskListData *targetTaskList,
                                    bool byClassName, TaskList *renamedTasks)
{
  if (!KXQ_ASSERT_TEXT((task != nullptr) && (targetTaskList != nullptr),
                       "(task != NULL) && (targetTaskList != NULL)", TASKS_UNIT))
    return false;
  const QString base = byClassName ? task->className() : task->taskName();
  QString candidate;
  for (int k = 1;; ++k)
  {
    candidate = base + QLatin1Char('_') + QString::number(k);
    if (targetTaskList->findTask(candidate, byClassName) == nullptr)
      break;
  }
  qDebug("FWEMapInserter::mangleTaskName() renamed %s to %s", base.toUtf8().constData(),
         candidate.toUtf8().constData());
  if (byClassName)
    task->setClassName(candidate);
  else
    task->rename(candidate, false);
  if (renamedTasks != nullptr)
    renamedTasks->append(task);
  return true;
}

void FWEMapInserter::markTaskInvalid(KxQTaskData *task, TaskList *invalidTasks)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", TASKS_UNIT))
    return;
  task->setValid(false);
  if (myMapPtr)
    attachTaskToMap(task, myMapPtr->mapData());
  if (invalidTasks != nullptr && !invalidTasks->contains(task))
    invalidTasks->append(task);
}

bool FWEMapInserter::askInsertQuestion(int index, bool ask)
{
  if (index < 0 || index >= QUESTION_COUNT)
    return false;
  QString mapText = tr("the map");
  if (FWEMainWindowServices *main = FWEMainWindowServices::getIt())
    if (FWEEditWindow *active = main->activeEditWindow())
      if (!active->editWindowName().isEmpty())
        mapText = tr("map %1").arg(active->editWindowName());
  const QString appName = KxQEnv::getIt()->appName();
  if (!myIsAsked[index] && ask && !myIsInsertCancelled)
  {
    myIsAsked[index] = true;
    QString text;
    switch (index)
    {
    case QUESTION_ROBOT_TASKS:
      text = tr("Some of the inserted objects refer to robot tasks that do not exist in %1.  "
                "The missing robot tasks can be automatically added to the map.  Otherwise, "
                "the tasks will be marked invalid and may be deleted later. \n\n"
                "Automatically add missing robot tasks to %2?")
                 .arg(mapText, mapText);
      break;
    case QUESTION_MACROS:
      text = tr("Some of the inserted objects refer to macros that are not included in %1.  "
                "The missing macros can be automatically added to the map.  Otherwise, the "
                "macros will be marked invalid and may be deleted later. \n\n"
                "Automatically add missing macros to %2?")
                 .arg(mapText, mapText);
      break;
    case QUESTION_GOALS:
      text = tr("Some of the inserted objects refer to goals that are not included in %1.  "
                "The missing goals can be automatically added to the map.  Otherwise, the "
                "goals will be marked invalid and may be deleted later. \n\n"
                "Automatically add missing goals to %2?")
                 .arg(mapText, mapText);
      break;
    case QUESTION_PARAMS:
      text = tr("Some of the inserted objects refer to robot tasks whose parameters have "
                "changed.  %1 will attempt to resolve the parameter changes.  \n\n"
                "%2 can mark only the tasks that have unresolved parameter changes. "
                "Otherwise, all of the modified tasks will be marked invalid and may be "
                "deleted later.  \n\n"
                "Mark only the tasks that have unresolved parameter changes?")
                 .arg(appName, appName);
      break;
    default:
      text = tr("Some of the inserted objects refer to macros that have changed.  %1 can use "
                "the current macros in %2 instead of the insert's macros.  Otherwise, the "
                "insert's macros will be renamed and may be added to %3. \n\n"
                "Use the current macros instead of the insert's macros?")
                 .arg(appName, mapText, mapText);
      break;
    }
    bool isSettled = false;
    while (!isSettled)
    {
      restoreCursor();
      QMessageBox box(QMessageBox::Question, appName, text,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                      myMapViewPtr.data());
      box.setObjectName(QStringLiteral("FWEMapInserterQuestionBox"));
      box.setDefaultButton(QMessageBox::Yes);
      // The map's name comes from its file.
      KxQ::showAsPlainText(&box);
      const int answer = box.exec();
      if (answer == QMessageBox::Ok || answer == QMessageBox::Yes)
      {
        myAnswers[index] = true;
        isSettled = true;
      }
      else if (answer == QMessageBox::No)
        isSettled = true;
      else if (answer == QMessageBox::Cancel)
      {
        const int confirm = QMessageBox::warning(
            FWEMainWindowServices::builtWindow(), appName,
            tr("This cancels the entire insertion process.  It will be necessary to restart it "
               "from the beginning.\n\nContinue to cancel the insert?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (confirm == QMessageBox::Yes)
        {
          myIsInsertCancelled = true;
          isSettled = true;
        }
      }
      setWaitCursor();
    }
  }
  return myAnswers[index];
}
