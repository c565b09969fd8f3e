// Task lists of the map, the master goal task and the tasks that stand for
// objects.

#include "KxQMapDataImpl.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskContainerData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QCollator>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>

using namespace KxQMapDataDetail;

namespace
{
const QString GOAL_TYPE = QStringLiteral("Goal");
const QString GOTO_CLASS = QStringLiteral("goto");

struct TaskListKind
{
  const char *name;
  const char *description;
  int flags;
};
const TaskListKind TASK_LIST_KINDS[] = {
    {QT_TRANSLATE_NOOP("KxQMapData", "Robot Tasks"), QT_TRANSLATE_NOOP("KxQMapData", "Task"), 2},
    {QT_TRANSLATE_NOOP("KxQMapData", "Special"), QT_TRANSLATE_NOOP("KxQMapData", "Special List"),
     6},
    {QT_TRANSLATE_NOOP("KxQMapData", "Goals"), QT_TRANSLATE_NOOP("KxQMapData", "Goal"), 0},
    {QT_TRANSLATE_NOOP("KxQMapData", "Macros"), QT_TRANSLATE_NOOP("KxQMapData", "Macro"), 2},
    {QT_TRANSLATE_NOOP("KxQMapData", "Routes"), QT_TRANSLATE_NOOP("KxQMapData", "Route"), 2}};

const char *const EVERY_NAMES[] = {"_everyBefore", "_everyAfter"};
const char *const EVERY_DESCRIPTIONS[] = {
    QT_TRANSLATE_NOOP("KxQMapData", "Tasks to execute before going to any goal"),
    QT_TRANSLATE_NOOP("KxQMapData", "Tasks to execute after arriving at any goal")};
const char *const EVERY_SHORT_TEXTS[] = {QT_TRANSLATE_NOOP("KxQMapData", "before every goal"),
                                         QT_TRANSLATE_NOOP("KxQMapData", "after every goal")};
} // namespace

KxQTaskModel *KxQMapData::taskModel()
{
  makeDueGoalTasks();
  return ownTaskModel();
}

KxQTaskModel *KxQMapData::ownTaskModel()
{
  if (myTaskModel == nullptr)
  {
    Guard guard(*this);
    if (myTaskModel == nullptr)
    {
      // Its map is this one: nothing looked up under this map's lock.
      auto *model = new KxQTaskModel(taskModelRobotId(), mapToolkitId(), this, 0, this);
      // The lists are this map's, also for a map of no robot.
      model->rootList()->setMapData(this);
      myTaskModel = model;
    }
  }
  return myTaskModel;
}

KxQTaskListData *KxQMapData::taskList(int list)
{
  if (list == GOAL_LIST)
    makeDueGoalTasks();
  return ownTaskList(list);
}

KxQTaskListData *KxQMapData::ownTaskList(int list)
{
  if (!KXQ_ASSERT_TEXT((list >= 0) && (list < TASK_LIST_COUNT),
                       "(list >= 0) && (list < TASK_LIST_COUNT)", UNIT))
    return nullptr;
  KxQTaskModel *model = ownTaskModel();
  if (KxQTaskData *container = model->taskForListType(list))
    return container->taskList(0);
  Guard guard(*this);
  if (KxQTaskData *container = model->taskForListType(list))
    return container->taskList(0);
  // Routes stay a plain task list until route list data joins them.
  const TaskListKind &kind = TASK_LIST_KINDS[list];
  auto *container =
      new KxQTaskContainerData(tr(kind.name), tr(kind.description), this, kind.flags, list, model);
  KxQTaskListData *tasks = container->taskList(0);
  if (!model->appendTask(container, QModelIndex()))
  {
    delete container;
    return nullptr;
  }
  if (list == ROBOT_TASK_LIST)
    connect(tasks, SIGNAL(initialized()), this, SLOT(handleMasterListInitialized()),
            Qt::UniqueConnection);
  else if (list == SPECIAL_TASK_LIST)
    makeEveryGoalMacros(tasks);
  return tasks;
}

void KxQMapData::makeEveryGoalMacros(KxQTaskListData *specialList)
{
  if (!KXQ_ASSERT_TEXT(specialList != nullptr, "specialTaskList != NULL", UNIT))
    return;
  for (int i = 0; i < 2; ++i)
  {
    auto *macro = new KxQMacroTaskData(everyTaskListName(i), everyTaskListDescription(i), this);
    if (macro->taskListCount() > 0)
    {
      macro->setClassName(everyTaskListShortText(i));
      if (KxQTaskListData *steps = macro->taskList(0))
        steps->setDisplayNames(everyTaskListShortText(i), tr("Special List"));
    }
    if (!specialList->append(macro, false))
      delete macro;
  }
}

KxQTaskData *KxQMapData::findInvalidTask()
{
  Guard guard(*this);
  for (int list = SPECIAL_TASK_LIST; list < TASK_LIST_COUNT; ++list)
    if (KxQTaskListData *tasks = taskList(list))
      if (KxQTaskData *invalid = tasks->findInvalidTask())
        return invalid;
  return nullptr;
}

QString KxQMapData::everyTaskListName(int index)
{
  return index == 0 || index == 1 ? QString::fromLatin1(EVERY_NAMES[index]) : QString();
}

QString KxQMapData::everyTaskListDescription(int index)
{
  return index == 0 || index == 1 ? tr(EVERY_DESCRIPTIONS[index]) : QString();
}

QString KxQMapData::everyTaskListShortText(int index)
{
  return index == 0 || index == 1 ? tr(EVERY_SHORT_TEXTS[index]) : QString();
}

void KxQMapData::handleMasterListInitialized()
{
  updateMasterGoalTask();
}

void KxQMapData::handleMasterListSubjectChanged()
{
  updateMasterGoalTask();
}

void KxQMapData::updateMasterGoalTask()
{
  Guard guard(*this);
  if (!myImpl->myMasterGoalTask.isNull())
    return;
  KxQTaskModel *model = ownTaskModel();
  const QModelIndex robotIndex = model->indexForListType(ROBOT_TASK_LIST);
  if (!robotIndex.isValid())
    return;
  if (KxQTaskData *container = model->taskForIndex(robotIndex))
  {
    KxQTaskListData *robotTasks = container->taskList(0);
    if (robotTasks != nullptr)
    {
      std::lock_guard<KxQDataSubject> listGuard(*robotTasks);
      for (int i = 0; i < robotTasks->taskCount(); ++i)
      {
        KxQTaskData *task = robotTasks->taskAt(i);
        if (task == nullptr || task->taskName() != GOTO_CLASS || !task->isGoalTask())
          continue;
        qDebug("KxQMapData::updateMasterGoalTask() found master %s (%p)",
               qPrintable(task->className()), static_cast<void *>(task));
        myImpl->myMasterGoalTask = qobject_cast<KxQGoalTaskData *>(task->clone());
        break;
      }
    }
  }
  else
  {
    qDebug("KxQMapData::updateMasterGoalTask() %s master task list not found, creating temp goto "
           "task",
           qPrintable(myImpl->myMapId));
    myImpl->myMasterGoalTask = new KxQGoalTaskData(GOTO_CLASS, QString(), QString(), this);
    myImpl->myMasterGoalTask->setOwner(this);
  }
  if (myImpl->myMasterGoalTask.isNull())
  {
    qDebug("KxQMapData::updateMasterGoalTask() still haven't found goal task");
    return;
  }
  KxQTaskListData *goalList = ownTaskList(GOAL_LIST);
  if (goalList == nullptr)
    return;
  // The goal types come from the registry, whose lock precedes the list's.
  const QList<KxQCoordDataSubject *> goalObjects = goals();
  {
    std::lock_guard<KxQDataSubject> listGuard(*goalList);
    qDebug("KxQMapData::updateMasterGoalTask() about to clear goal list count = %i",
           goalList->taskCount());
    goalList->clear(true, true);
  }
  // Each goal's copy (with the goal's own task lists, which it binds) is
  // made when first asked for: most goals of a large map never are.
  for (KxQCoordDataSubject *object : goalObjects)
  {
    if (myImpl->myDueGoalTaskIndex.contains(object))
      continue;
    KxQMapDataImpl::DueGoalTask entry;
    entry.goal = object;
    entry.key = object;
    myImpl->myDueGoalTaskIndex.insert(object, myImpl->myDueGoalTasks.size());
    myImpl->myDueGoalTasks.push_back(entry);
    object->setObjectTaskDue(true);
  }
  // Only a map that starts waits: on a map in use, the goal list's holders
  // see every copy at once.
  if (isInitialized())
    makeDueGoalTasks();
}

void KxQMapData::makeDueObjectTask(KxQCoordDataSubject *object)
{
  Guard guard(*this);
  if (myImpl == nullptr)
    return;
  // Not due (or being made by this thread): the task stands as it is.
  const auto due = myImpl->myDueGoalTaskIndex.constFind(object);
  if (due != myImpl->myDueGoalTaskIndex.constEnd())
    makeDueGoalTask(due.value());
}

QStringList KxQMapData::dueGoalTaskNames()
{
  Guard guard(*this);
  QStringList names;
  if (myImpl == nullptr)
    return names;
  names.reserve(int(myImpl->myDueGoalTasks.size()));
  for (const KxQMapDataImpl::DueGoalTask &entry : myImpl->myDueGoalTasks)
  {
    if (!entry.isDue || !entry.task.isNull())
      return QStringList();
    KxQCoordDataSubject *goal = entry.goal.data();
    names.append(goal != nullptr ? goal->tag() : QString());
  }
  return names;
}

bool KxQMapData::orderDueGoalTasks(const QStringList &names, const std::vector<quint32> &ranks)
{
  Guard guard(*this);
  if (myImpl == nullptr)
    return false;
  std::vector<KxQMapDataImpl::DueGoalTask> &due = myImpl->myDueGoalTasks;
  if (due.size() != size_t(names.size()) || ranks.size() != due.size())
    return false;
  for (size_t i = 0; i < due.size(); ++i)
  {
    KxQCoordDataSubject *goal = due[i].goal.data();
    if (!due[i].isDue || !due[i].task.isNull() || goal == nullptr ||
        goal->tag() != names.at(int(i)))
      return false;
  }
  // Ranks a map's load gave: comparable with each other only.
  static std::atomic<quint32> ourRankings{0};
  const quint32 ranking = ++ourRankings;
  std::vector<size_t> order(due.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&ranks](size_t a, size_t b) { return ranks[a] < ranks[b]; });
  std::vector<KxQMapDataImpl::DueGoalTask> sorted;
  sorted.reserve(due.size());
  for (size_t i : order)
  {
    sorted.push_back(std::move(due[i]));
    KxQMapDataImpl::DueGoalTask &entry = sorted.back();
    entry.ranking = ranking;
    entry.rank = ranks[i];
    entry.rankedName = names.at(int(i));
  }
  due.swap(sorted);
  myImpl->myDueGoalTaskIndex.clear();
  for (size_t i = 0; i < due.size(); ++i)
    myImpl->myDueGoalTaskIndex.insert(due[i].key, i);
  return true;
}

bool KxQMapData::makeSomeDueGoalTasks(int maxCount)
{
  Guard guard(*this);
  if (myImpl == nullptr || myImpl->myDueGoalTaskIndex.isEmpty())
    return true;
  int made = 0;
  for (size_t i = 0; i < myImpl->myDueGoalTasks.size() && made < maxCount; ++i)
    if (myImpl->myDueGoalTasks[i].isDue)
    {
      makeDueGoalTask(i);
      ++made;
    }
  return myImpl->myDueGoalTaskIndex.isEmpty();
}

std::vector<quint32> KxQMapData::rankTaskNames(const QStringList &names)
{
  // As the task views' sort compares display texts: empty texts and the C
  // locale by their code units, others by the default collator.
  QCollator collator;
  const bool isC = collator.locale().language() == QLocale::C;
  std::vector<QCollatorSortKey> keys;
  if (!isC)
  {
    keys.reserve(size_t(names.size()));
    for (const QString &name : names)
      keys.push_back(collator.sortKey(name));
  }
  auto isLess = [&](int a, int b)
  {
    const QString &left = names.at(a);
    const QString &right = names.at(b);
    if (isC || left.isEmpty() || right.isEmpty())
      return QString::compare(left, right, Qt::CaseSensitive) < 0;
    return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
  };
  std::vector<int> order(size_t(names.size()));
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), isLess);
  std::vector<quint32> ranks(order.size());
  quint32 rank = 0;
  for (size_t i = 0; i < order.size(); ++i)
  {
    if (i > 0 && isLess(order[i - 1], order[i]))
      ++rank;
    ranks[size_t(order[i])] = rank;
  }
  return ranks;
}

void KxQMapData::makeDueGoalTasks()
{
  Guard guard(*this);
  if (myImpl == nullptr || myImpl->myDueGoalTaskIndex.isEmpty())
    return;
  // Entries may be added while earlier ones are made: by index.
  for (size_t i = 0; i < myImpl->myDueGoalTasks.size(); ++i)
    if (myImpl->myDueGoalTasks[i].isDue)
      makeDueGoalTask(i);
}

void KxQMapData::dropDueGoalTask(const QObject *object)
{
  const auto due = myImpl->myDueGoalTaskIndex.find(object);
  if (due == myImpl->myDueGoalTaskIndex.end())
    return;
  KxQMapDataImpl::DueGoalTask &entry = myImpl->myDueGoalTasks[due.value()];
  entry.isDue = false;
  myImpl->myDueGoalTaskIndex.erase(due);
  if (myImpl->myDueGoalTaskIndex.isEmpty())
    myImpl->myDueGoalTasks.clear();
}

void KxQMapData::makeDueGoalTask(size_t entry)
{
  KxQCoordDataSubject *object = nullptr;
  bool isAdded = false;
  bool isVisible = false;
  {
    KxQMapDataImpl::DueGoalTask &due = myImpl->myDueGoalTasks[entry];
    if (!due.isDue)
      return;
    due.isDue = false;
    object = due.goal.data();
    isAdded = due.isAdded;
    isVisible = due.isVisible;
    myImpl->myDueGoalTaskIndex.remove(due.key);
  }
  KxQTaskModel *model = ownTaskModel();
  KxQTaskListData *goalList = ownTaskList(GOAL_LIST);
  if (object != nullptr && goalList != nullptr && !myImpl->myMasterGoalTask.isNull())
  {
    auto *goal = qobject_cast<KxQGoalData *>(object);
    // Made here on the map's own thread, its parameters are made when
    // first asked for (on another, as the master's copy has them).
    KxQGoalTaskData *master = myImpl->myMasterGoalTask.data();
    auto *task = master->thread() == QThread::currentThread()
                     ? master->cloneWithDueParams()
                     : qobject_cast<KxQGoalTaskData *>(master->clone());
    if (task != nullptr && (goal != nullptr || !isAdded))
    {
      const KxQMapDataImpl::DueGoalTask &due = myImpl->myDueGoalTasks[entry];
      if (due.ranking != 0)
        task->setSortRank(due.ranking, due.rank, due.rankedName);
      task->setGoal(goal);
      if (isAdded)
      {
        object->setObjectTask(task);
        task->setVisible(isVisible);
      }
      else if (object->objectTask() == nullptr)
        object->setObjectTask(task);
    }
    if (task != nullptr)
    {
      // Made on another thread, the task lives in the map's as the list.
      if (task->thread() != goalList->thread() && task->thread() == QThread::currentThread())
        task->moveToThread(goalList->thread());
      // After the nearest earlier entry still in the list.
      std::lock_guard<KxQDataSubject> listGuard(*goalList);
      int row = 0;
      for (size_t i = entry; i-- > 0;)
      {
        const KxQMapDataImpl::DueGoalTask &before = myImpl->myDueGoalTasks[i];
        KxQTaskData *earlier = before.task.data();
        if (earlier == nullptr)
          continue;
        const int at =
            goalList->taskAt(before.row) == earlier ? before.row : goalList->indexOf(earlier);
        if (at >= 0)
        {
          row = at + 1;
          break;
        }
      }
      bool isPlaced = false;
      if (isAdded)
      {
        const QModelIndex container = model->indexForListType(GOAL_LIST);
        isPlaced = container.isValid() &&
                   (row >= goalList->taskCount() ? model->appendTask(task, container)
                                                 : model->insertTask(task, row, container));
      }
      else
        isPlaced = row >= goalList->taskCount() ? goalList->append(task, true)
                                                : goalList->insert(row, task, true);
      if (isPlaced)
      {
        KxQMapDataImpl::DueGoalTask &due = myImpl->myDueGoalTasks[entry];
        due.task = task;
        due.row = goalList->taskAt(row) == task ? row : goalList->indexOf(task);
      }
      else
        delete task;
    }
  }
  // Other threads asking the goal wait on the map's lock until the task is
  // whole.
  if (object != nullptr)
    object->setObjectTaskDue(false);
  if (myImpl->myDueGoalTaskIndex.isEmpty())
    myImpl->myDueGoalTasks.clear();
}

bool KxQMapData::isGoalType(const QString &type, const QString &parentType)
{
  return type == GOAL_TYPE || parentType == GOAL_TYPE;
}

void KxQMapData::addObjectTask(const QString &type, const QString &parentType,
                               KxQCoordDataSubject *object, bool flag, bool)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return;
  KxQTaskModel *model = ownTaskModel();
  if (!KXQ_ASSERT_TEXT(model != nullptr, "taskModel() != NULL", UNIT))
    return;
  Guard guard(*this);
  // One task stands for an object: filing it under a new type announces its
  // lists twice, and the second makes no second task.
  if (object->objectTask() != nullptr)
    return;
  KxQTaskData *task = nullptr;
  int kind = SPECIAL_TASK_LIST;
  if (isGoalType(type, parentType))
  {
    ownTaskList(GOAL_LIST);
    kind = GOAL_LIST;
    // Behind goals whose copies are not made yet, this one waits too; so
    // does any goal of a map that starts, however its notices came.
    if (!myImpl->myMasterGoalTask.isNull() &&
        (!myImpl->myDueGoalTaskIndex.isEmpty() || !isInitialized()))
    {
      KxQMapDataImpl::DueGoalTask entry;
      entry.goal = object;
      entry.key = object;
      entry.isAdded = true;
      entry.isVisible = flag;
      myImpl->myDueGoalTaskIndex.insert(object, myImpl->myDueGoalTasks.size());
      myImpl->myDueGoalTasks.push_back(entry);
      object->setObjectTaskDue(true);
      setEdited(ROUTE_INFO_DATA, true);
      return;
    }
    if (!myImpl->myMasterGoalTask.isNull())
    {
      auto *goalTask = qobject_cast<KxQGoalTaskData *>(myImpl->myMasterGoalTask->clone());
      if (auto *goal = qobject_cast<KxQGoalData *>(object))
      {
        if (goalTask != nullptr)
        {
          goalTask->setGoal(goal);
          object->setObjectTask(goalTask);
          goalTask->setVisible(flag);
        }
      }
      task = goalTask;
    }
  }
  else if (!object->tag().isEmpty())
  {
    taskList(SPECIAL_TASK_LIST);
    task = new KxQCoordTaskData(object, this, nullptr, nullptr, flag);
    object->setObjectTask(task);
  }
  if (task == nullptr)
    return;
  const QModelIndex container = model->indexForListType(kind);
  if (container.isValid() && model->appendTask(task, container))
    setEdited(ROUTE_INFO_DATA, true);
  else
    delete task;
}

void KxQMapData::removeObjectTask(const QString &type, const QString &parentType,
                                  KxQCoordDataSubject *object, bool)
{
  Guard guard(*this);
  if (object == nullptr)
    return;
  KxQTaskModel *model = ownTaskModel();
  if (!KXQ_ASSERT_TEXT(model != nullptr, "taskModel() != NULL", UNIT))
    return;
  const int kind = isGoalType(type, parentType) ? GOAL_LIST : SPECIAL_TASK_LIST;
  // A copy not made yet goes unmade, as a made one would go.
  if (kind == GOAL_LIST && myImpl->myDueGoalTaskIndex.contains(object))
  {
    dropDueGoalTask(object);
    object->setObjectTaskDue(false);
    setEdited(ROUTE_INFO_DATA, true);
    return;
  }
  const QModelIndex container = model->indexForListType(kind);
  if (!container.isValid())
    return;
  // The object's own task is looked for first: the rows of 50,000 goals
  // asked one by one held the window at each goal deleted.
  KxQTaskListData *list = ownTaskList(kind);
  auto *own = qobject_cast<KxQCoordTaskData *>(object->objectTask());
  const int ownRow =
      list != nullptr && own != nullptr && own->coordData() == object ? list->indexOf(own) : -1;
  const int firstRow =
      ownRow >= 0 && model->taskForIndex(model->index(ownRow, 0, container)) == own ? ownRow : 0;
  for (int row = firstRow; row < model->rowCount(container); ++row)
  {
    const QModelIndex index = model->index(row, 0, container);
    if (!index.data(KxQTaskModel::IS_TASK_COORD_DATA_ROLE).toBool())
      continue;
    auto *task = qobject_cast<KxQCoordTaskData *>(model->taskForIndex(index));
    if (task == nullptr || task->coordData() != object)
      continue;
    model->removeTask(row, container);
    if (object->objectTask() == task)
      object->setObjectTask(nullptr);
    task->deleteLater();
    setEdited(ROUTE_INFO_DATA, true);
    return;
  }
}

void KxQMapData::updateObjectTaskLists(KxQCoordDataSubject *object, bool flag, bool typeChanged)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return;
  const QString type = object->type();
  KxQCoordDataSubject *prototype = prototypeMgr()->subjectPrototype(type);
  if (prototype == nullptr)
    return;
  const int before = object->taskListCount();
  if (typeChanged)
  {
    object->setTaskListInfo(prototype->taskListCount(), prototype->taskListIds(),
                            prototype->taskListNames(), prototype->allowedTaskClasses());
    setEdited(ROUTE_INFO_DATA, true);
  }
  const int after = object->taskListCount();
  if (typeChanged && (before < 1) == (after < 1))
    return;
  const QString parentType = prototypeMgr()->parentType(type);
  if (after >= 1 && !object->tag().isEmpty())
    addObjectTask(type, parentType, object, flag, true);
  else
    removeObjectTask(type, parentType, object, flag);
}

QModelIndex KxQMapData::findObjectTaskIndex(KxQCoordDataSubject *object)
{
  if (object == nullptr)
    return QModelIndex();
  // A row counts the goals before it: their copies too.
  makeDueGoalTasks();
  KxQTaskModel *model = ownTaskModel();
  const QString type = object->type();
  const int kind =
      isGoalType(type, prototypeMgr()->parentType(type)) ? GOAL_LIST : SPECIAL_TASK_LIST;
  const QModelIndex container = model->indexForListType(kind);
  for (int row = 0; container.isValid() && row < model->rowCount(container); ++row)
  {
    const QModelIndex index = model->index(row, 0, container);
    if (!index.data(KxQTaskModel::IS_TASK_COORD_DATA_ROLE).toBool())
      continue;
    auto *task = qobject_cast<KxQCoordTaskData *>(model->taskForIndex(index));
    if (task != nullptr && task->coordData() == object)
      return index;
  }
  return QModelIndex();
}

// ---------------------------------------------------------------------------
// Goals

bool KxQMapData::connectInitialized(QObject *receiver, const char *initializedSlot,
                                    const char *destroyedSlot)
{
  return KxQDataSubject::connectInitialized(receiver, initializedSlot, destroyedSlot);
}

bool KxQMapData::isInitialized()
{
  return KxQDataSubject::isInitialized();
}

QStringList KxQMapData::goalTypes()
{
  QStringList types = prototypeMgr()->subTypes(GOAL_TYPE, false, true);
  if (types.isEmpty())
    types.append(GOAL_TYPE);
  return types;
}

int KxQMapData::goalCount()
{
  return objects(GOAL_TYPE, ACTIVE_OBJECTS).size();
}

QList<KxQCoordDataSubject *> KxQMapData::goals()
{
  QList<KxQCoordDataSubject *> result;
  for (const QString &type : goalTypes())
    result.append(objects(type, ACTIVE_OBJECTS));
  return result;
}

KxQGoalData *KxQMapData::findGoal(const QString &name)
{
  const QByteArray wanted = name.toUtf8();
  Guard guard(*this);
  for (const QString &type : goalTypes())
  {
    for (KxQCoordDataSubject *object : objects(type, ACTIVE_OBJECTS))
    {
      auto *goal = qobject_cast<KxQGoalData *>(object);
      if (goal != nullptr &&
          KxUtil::compareNoCase(goal->tag().toUtf8().constData(), wanted.constData()) == 0)
        return goal;
    }
  }
  return nullptr;
}

bool KxQMapData::isRouteGoalList()
{
  return false;
}
