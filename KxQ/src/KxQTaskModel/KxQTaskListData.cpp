#include "KxQTaskModel/KxQTaskListData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQTaskListData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;
} // namespace

KxQTaskListData::KxQTaskListData(const QString &taskListName, int flags, QObject *mapData,
                                 int taskListType, QObject *parent, const char *objectName)
    : KxQDataSubject(parent, objectName, nullptr, false)
{
  init(taskListName, flags, mapData, taskListType);
  if (objectName == nullptr)
    setObjectName(QStringLiteral("Task List Data"));
}

KxQTaskListData::KxQTaskListData(int robotId) : KxQDataSubject(nullptr, nullptr, nullptr, false)
{
  init(QString(QLatin1String("")), FLAG_UNIQUE_NAMES, nullptr, 0);
  myRobotId = robotId;
  setObjectName(QStringLiteral("Task List Data"));
}

void KxQTaskListData::init(const QString &name, int flags, QObject *mapData, int type)
{
  myTaskListName = name;
  myRobotId = 0;
  myMapData = mapData;
  myFlags = flags;
  myTaskListType = type;
  myHasUniqueNames = (flags & FLAG_UNIQUE_NAMES) != 0;
  myInSubjectChanged = false;
}

KxQTaskListData::~KxQTaskListData()
{
  recursiveBlockSignals(true);
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
    myTaskList.clear();
    myNameIndex.clear();
    KxQChangeStamp::bump();
  }
  releaseTasks(tasks, true);
  recursiveBlockSignals(false);
}

QByteArray KxQTaskListData::nameKey(const QString &name)
{
  return name.toUtf8();
}

int KxQTaskListData::robotId() const
{
  KxQTaskListData *self = const_cast<KxQTaskListData *>(this);
  Guard guard(*self);
  return myRobotId;
}

void KxQTaskListData::setInitialized(bool value)
{
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
    task->setInitialized(value);
  KxQDataSubject::setInitialized(value);
}

void KxQTaskListData::setRobotId(int robotId)
{
  Guard guard(*this);
  myRobotId = robotId;
}

int KxQTaskListData::taskListType()
{
  Guard guard(*this);
  return myTaskListType;
}

QString KxQTaskListData::taskListName()
{
  Guard guard(*this);
  return myTaskListName;
}

QString KxQTaskListData::displayName()
{
  Guard guard(*this);
  return myDisplayName.isEmpty() ? myTaskListName : myDisplayName;
}

QString KxQTaskListData::typeName()
{
  Guard guard(*this);
  return myTypeName.isEmpty() ? tr("Task") : myTypeName;
}

bool KxQTaskListData::isFlag0Set()
{
  Guard guard(*this);
  return (myFlags & FLAG_0) != 0;
}

bool KxQTaskListData::hasUniqueNames()
{
  Guard guard(*this);
  return myHasUniqueNames;
}

bool KxQTaskListData::isFlag2Set()
{
  Guard guard(*this);
  return (myFlags & FLAG_2) != 0;
}

bool KxQTaskListData::isSorted()
{
  return hasUniqueNames();
}

void KxQTaskListData::setTaskListType(int type)
{
  {
    Guard guard(*this);
    if (type == myTaskListType)
      return;
    myTaskListType = type;
  }
  postSubjectChanged();
}

void KxQTaskListData::setTaskListName(const QString &name)
{
  {
    Guard guard(*this);
    myTaskListName = name;
  }
  postSubjectChanged();
}

void KxQTaskListData::setDisplayNames(const QString &displayName, const QString &typeName)
{
  {
    Guard guard(*this);
    myDisplayName = displayName;
    myTypeName = typeName;
  }
  postSubjectChanged();
}

bool KxQTaskListData::isEmpty()
{
  Guard guard(*this);
  return myTaskList.isEmpty();
}

int KxQTaskListData::taskCount()
{
  Guard guard(*this);
  return myTaskList.size();
}

QStringList KxQTaskListData::taskNames()
{
  Guard guard(*this);
  QStringList names;
  for (KxQTaskData *task : myTaskList)
    names.append(task->taskName());
  return names;
}

KxQTaskData *KxQTaskListData::taskAt(int index)
{
  Guard guard(*this);
  return myTaskList.value(index, nullptr);
}

KxQTaskData *KxQTaskListData::findTask(const QString &name, bool byClassName)
{
  if (name.isEmpty())
    return nullptr;
  Guard guard(*this);
  if (myHasUniqueNames && !byClassName)
    return myNameIndex.value(nameKey(name), nullptr);
  for (KxQTaskData *task : myTaskList)
    if ((byClassName ? task->className() : task->taskName()) == name)
      return task;
  return nullptr;
}

int KxQTaskListData::indexOf(KxQTaskData *task)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return -1;
  Guard guard(*this);
  return myTaskList.indexOf(task);
}

int KxQTaskListData::indexOfNear(KxQTaskData *task, int hint)
{
  if (task == nullptr)
    return -1;
  Guard guard(*this);
  const int count = myTaskList.size();
  if (hint < 0 || hint >= count)
    return myTaskList.indexOf(task);
  for (int distance = 0;; ++distance)
  {
    const int below = hint - distance;
    const int above = hint + distance;
    if (below < 0 && above >= count)
      return -1;
    if (below >= 0 && myTaskList.at(below) == task)
      return below;
    if (above < count && myTaskList.at(above) == task)
      return above;
  }
}

KxQTaskData *KxQTaskListData::findInvalidTask()
{
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
  {
    if (!KXQ_ASSERT_TEXT(task != nullptr, "curTask != NULL", UNIT))
      continue;
    if (!task->isValid())
      return task;
    if (task->taskListCount() > 0)
      if (KxQTaskData *invalid = task->findInvalidTask())
        return invalid;
  }
  return nullptr;
}

bool KxQTaskListData::canTake(KxQTaskData *task, int index, KxQTaskData *replaced)
{
  if (task == nullptr || KxQ::isStringEmpty(task->taskName()))
    return false;
  Guard guard(*this);
  if (index != -1 && (index < 0 || index > myTaskList.size()))
    return false;
  if (myHasUniqueNames)
  {
    KxQTaskData *holder = myNameIndex.value(nameKey(task->taskName()), nullptr);
    if (holder != nullptr && holder != replaced)
      return false;
  }
  return true;
}

bool KxQTaskListData::append(KxQTaskData *task, bool emitSignals)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return false;
  const QString name = task->taskName();
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(name), "!KxQ::isStringEmpty(task->taskName())", UNIT))
    return false;
  int index = 0;
  {
    Guard guard(*this);
    if (myHasUniqueNames)
    {
      const QByteArray key = nameKey(name);
      if (myNameIndex.contains(key))
      {
        qWarning("KxQTaskListData::append() %s cannot add task %s because it is a duplicate name",
                 qPrintable(myTaskListName), qPrintable(name));
        return false;
      }
      myNameIndex.insert(key, task);
    }
    myTaskList.append(task);
    index = myTaskList.size() - 1;
    KxQChangeStamp::bump();
  }
  finishTaskAdd(task, emitSignals, index);
  return true;
}

bool KxQTaskListData::insert(int index, KxQTaskData *task, bool emitSignals)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return false;
  const QString name = task->taskName();
  if (!KXQ_ASSERT_TEXT(!name.isNull(), "!task->taskName().isNull()", UNIT))
    return false;
  {
    Guard guard(*this);
    if (index == myTaskList.size())
      return append(task, emitSignals);
    if (!KXQ_ASSERT_TEXT((index >= 0) && (index < myTaskList.size()),
                         "(index >= 0) && (index < myTaskList.size())", UNIT))
      return false;
    if (myHasUniqueNames)
    {
      const QByteArray key = nameKey(name);
      if (myNameIndex.contains(key))
        return false;
      myNameIndex.insert(key, task);
    }
    myTaskList.insert(index, task);
    KxQChangeStamp::bump();
  }
  finishTaskAdd(task, emitSignals, index);
  return true;
}

void KxQTaskListData::finishTaskAdd(KxQTaskData *task, bool emitSignals, int index)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  task->setOwner(mapData());
  task->setParentTaskList(this);
  KxQTaskData *ownerTask = getOwner();
  if (ownerTask != nullptr && ownerTask->isMacroTemplate() && task->params() != nullptr)
    task->params()->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
  if (task->QObject::parent() != this)
    task->setParent(this);
  if (hasUniqueNames())
    connect(task, qOverload<QString>(&KxQTaskData::taskNameChanged), this,
            &KxQTaskListData::handleTaskNameChanged, Qt::UniqueConnection);
  if (QObject::parent() == task)
    qDebug("KxQTaskListData::finishTaskAdd(): Recursion detected");
  else
  {
    // The task is bound in, not looked up through sender(), which costs a
    // walk over every task of a long list.
    disconnect(task, &KxQDataSubject::subjectChanged, this, nullptr);
    connect(task, &KxQDataSubject::subjectChanged, this, [this, task] { taskChanged(task); });
  }
  if (emitSignals)
    emit taskAdded(taskListName(), task->taskName(), index);
  postSubjectChanged();
}

void KxQTaskListData::unlink(KxQTaskData *task)
{
  task->setParentTaskList(nullptr);
  disconnect(task, nullptr, this, nullptr);
}

bool KxQTaskListData::removeAt(int index, bool emitSignals)
{
  KxQTaskData *task = taskAt(index);
  if (task == nullptr)
    return false;
  // Announced without the subject lock: listeners may take the map's.
  if (emitSignals)
  {
    const QString listName = taskListName();
    emit task->aboutToBeRemoved(listName);
    emit aboutToRemoveTask(listName, task->taskName(), index);
  }
  {
    Guard guard(*this);
    index = myTaskList.indexOf(task);
    if (index < 0)
      return false;
    myTaskList.removeAt(index);
    KxQChangeStamp::bump();
    const QString name = task->taskName();
    if (myHasUniqueNames && !name.isNull() && myNameIndex.value(nameKey(name)) == task)
      myNameIndex.remove(nameKey(name));
    unlink(task);
  }
  // The caller keeps the task: it must not go when this list goes.
  if (task->QObject::parent() == this)
    task->setParent(nullptr);
  postSubjectChanged();
  return true;
}

bool KxQTaskListData::remove(KxQTaskData *task, bool emitSignals)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(!task->taskName().isNull(), "!task->taskName().isNull()", UNIT))
    return false;
  int index = -1;
  {
    Guard guard(*this);
    index = myTaskList.indexOf(task);
  }
  if (index < 0)
    return false;
  return removeAt(index, emitSignals);
}

void KxQTaskListData::clear(bool emitSignals, bool deleteTasks)
{
  if (!isEmpty())
  {
    if (emitSignals)
      emit aboutToRemoveTask(taskListName(), QString(), -1);
    postSubjectChanged();
  }
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
    myTaskList.clear();
    myNameIndex.clear();
    KxQChangeStamp::bump();
  }
  releaseTasks(tasks, deleteTasks);
}

bool KxQTaskListData::deleteTasksWithin(const std::function<bool()> &isOver)
{
  {
    Guard guard(*this);
    myNameIndex.clear();
  }
  for (;;)
  {
    KxQTaskData *task = nullptr;
    {
      Guard guard(*this);
      if (myTaskList.isEmpty())
        return true;
      if (isOver())
        return false;
      // From the front, as the tasks joined this list's children: each is
      // found first among them.
      task = myTaskList.takeFirst();
      KxQChangeStamp::bump();
    }
    unlink(task);
    if (task->QObject::parent() == this)
      task->setParent(nullptr);
    delete task;
  }
}

void KxQTaskListData::releaseTasks(const QList<KxQTaskData *> &tasks, bool deleteTasks)
{
  for (KxQTaskData *task : tasks)
  {
    unlink(task);
    // Not a Qt child of this list any more: deleted later, or the caller's.
    if (task->QObject::parent() == this)
      task->setParent(nullptr);
    if (deleteTasks)
      task->destroyLater();
  }
}

void KxQTaskListData::accept(KxQTaskDataVisitor *visitor)
{
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
  {
    if (!KXQ_ASSERT(task != NULL, UNIT))
      return;
    task->accept(visitor);
  }
}

KxQTaskListData *KxQTaskListData::clone()
{
  auto *copy = new KxQTaskListData(taskListName(), myFlags, mapData(), taskListType());
  copy->myHasUniqueNames = myHasUniqueNames;
  copy->recursiveBlockSignals(true);
  copy->setDisplayNames(displayName(), typeName());
  copy->appendClonesOf(this);
  copy->recursiveBlockSignals(false);
  copy->setInitialized(true);
  copy->setRobotId(robotId());
  return copy;
}

void KxQTaskListData::appendClonesOf(KxQTaskListData *source)
{
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*source);
    tasks = source->myTaskList;
  }
  for (KxQTaskData *task : tasks)
  {
    KxQTaskData *taskCopy = task->clone();
    if (!KXQ_ASSERT_TEXT(taskCopy != nullptr, "task != NULL", UNIT))
      continue;
    if (!append(taskCopy, false))
      delete taskCopy;
  }
}

void KxQTaskListData::validateTasks()
{
  if (testFlags(FLAG_DELETE_PENDING))
    return;
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
    task->initAfterLoad();
}

QObject *KxQTaskListData::mapData()
{
  return myMapData.data();
}

void KxQTaskListData::setMapData(QObject *mapData)
{
  if (mapData == myMapData.data())
    return;
  myMapData = mapData;
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
    if (KXQ_ASSERT(task != NULL, UNIT))
      task->setOwner(mapData);
}

void KxQTaskListData::setOwner(KxQTaskData *task)
{
  Guard guard(*this);
  myOwnerTask = task;
}

KxQTaskData *KxQTaskListData::getOwner()
{
  Guard guard(*this);
  return myOwnerTask.data();
}

QList<KxQTaskData *> KxQTaskListData::getCoordTasks()
{
  QList<KxQTaskData *> result;
  QList<KxQTaskData *> walked;
  collectCoordTasks(&result, &walked);
  return result;
}

void KxQTaskListData::collectCoordTasks(QList<KxQTaskData *> *result, QList<KxQTaskData *> *walked)
{
  QList<KxQTaskData *> tasks;
  {
    Guard guard(*this);
    tasks = myTaskList;
  }
  for (KxQTaskData *task : tasks)
  {
    if (!KXQ_ASSERT(task != NULL, UNIT))
      continue;
    if (task->isCoordTask())
    {
      result->append(task);
      continue;
    }
    // A macro reached again through a reference is walked once.
    if (walked->contains(task))
      continue;
    walked->append(task);
    for (int i = 0; i < task->taskListCount(); ++i)
      if (KxQTaskListData *list = task->taskList(i))
        list->collectCoordTasks(result, walked);
  }
}

void KxQTaskListData::handleTaskNameChanged(const QString &newName)
{
  if (!KXQ_ASSERT_TEXT(!newName.isNull(), "!newName.isNull()", UNIT))
    return;
  // The task that sent the change is re-filed, not one that happens to
  // bear the name.
  auto *task = qobject_cast<KxQTaskData *>(sender());
  Guard guard(*this);
  if (!myHasUniqueNames || task == nullptr || !myTaskList.contains(task))
    return;
  for (auto it = myNameIndex.begin(); it != myNameIndex.end();)
    it = (it.value() == task) ? myNameIndex.erase(it) : it + 1;
  myNameIndex.insert(nameKey(task->taskName()), task);
}

void KxQTaskListData::handleTaskSubjectChanged()
{
  taskChanged(qobject_cast<KxQTaskData *>(sender()));
}

void KxQTaskListData::taskChanged(KxQTaskData *task)
{
  if (myInSubjectChanged)
    return;
  myInSubjectChanged = true;
  auto *ref = qobject_cast<KxQMacroRefTaskData *>(task);
  if (ref != nullptr && ref->macroTask() != nullptr &&
      static_cast<KxQTaskData *>(ref->macroTask()) == getOwner())
    qDebug() << "KxQTaskListData::handleTaskSubjectChanged()"
             << "recursion detected";
  else if (task != nullptr)
  {
    emit taskSubjectChanged(task);
    emit subjectChanged();
  }
  myInSubjectChanged = false;
}
