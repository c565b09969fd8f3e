#include "KxQTaskModel/KxQTaskContainerData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQTaskContainerData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQTaskContainerData::KxQTaskContainerData(const QString &name, const QString &description,
                                           QObject *mapData, int listFlags, int listType,
                                           QObject *parent, const char *objectName)
    : KxQTaskData(name, description, QString(), mapData, parent, objectName, true),
      myContainedList(nullptr), myListFlags(listFlags), myListType(listType)
{
}

KxQTaskContainerData::~KxQTaskContainerData()
{
  releaseOwnedList(myContainedList);
  myContainedList = nullptr;
}

void KxQTaskContainerData::attachList(KxQTaskListData *list)
{
  list->setOwner(this);
  // Typed: every object with task lists makes containers, a connection by
  // name costs a signature look-up each.
  connect(list, &KxQTaskListData::taskSubjectChanged, this,
          &KxQTaskContainerData::handleTaskSubjectChanged, Qt::UniqueConnection);
  connect(list, &QObject::destroyed, this, &KxQTaskContainerData::handleTaskListDestroyed,
          Qt::UniqueConnection);
}

void KxQTaskContainerData::setInitialized(bool value)
{
  if (value == isInitialized())
    return;
  KxQTaskData::setInitialized(value);
  KxQTaskListData *list = taskList(0);
  if (list == nullptr)
    return;
  list->setInitialized(value);
  if (value && !testFlags(FLAG_DELETE_PENDING))
    list->validateTasks();
}

KxQTaskData *KxQTaskContainerData::clone()
{
  auto *copy =
      new KxQTaskContainerData(taskName(), description(), owner(), myListFlags, myListType);
  copy->taskList(0);
  return fillClone(copy);
}

void KxQTaskContainerData::copyDataTo(KxQTaskData *target)
{
  auto *container = dynamic_cast<KxQTaskContainerData *>(target);
  if (container == nullptr)
    return;
  KxQTaskData::copyDataTo(container);
  KxQTaskListData *source = taskList(0);
  KxQTaskListData *destination = container->taskList(0);
  if (source != nullptr && destination != nullptr)
    destination->appendClonesOf(source);
}

bool KxQTaskContainerData::setTaskList(KxQTaskListData *list)
{
  KxQTaskListData *old = nullptr;
  {
    Guard guard(*this);
    old = myContainedList;
    myContainedList = list;
  }
  if (old != nullptr && old != list)
  {
    disconnect(old, nullptr, this, nullptr);
    old->deleteLater();
  }
  if (list != nullptr)
  {
    list->setParent(this);
    attachList(list);
  }
  return true;
}

void KxQTaskContainerData::handleTaskListDestroyed()
{
  Guard guard(*this);
  if (sender() == myContainedList)
    myContainedList = nullptr;
}

void KxQTaskContainerData::handleTaskSubjectChanged(QObject *)
{
  postSubjectChanged();
}

int KxQTaskContainerData::taskListCount()
{
  return 1;
}

KxQTaskListData *KxQTaskContainerData::taskList(int index)
{
  if (!KXQ_ASSERT_TEXT(index == 0, "list == 0", UNIT))
    return nullptr;
  KxQTaskListData *created = nullptr;
  {
    Guard guard(*this);
    if (myContainedList != nullptr)
      return myContainedList;
    created = new KxQTaskListData(myName, myListFlags, myOwner.data(), myListType);
    myContainedList = created;
  }
  attachList(created);
  return created;
}

bool KxQTaskContainerData::isTaskListEmpty(int index)
{
  Guard guard(*this);
  return !(index < 1 && myContainedList != nullptr && !myContainedList->isEmpty());
}

bool KxQTaskContainerData::canContain(KxQTaskData *task)
{
  if (task == nullptr)
    return false;
  const QStringList allowed = allowedTaskClasses();
  if (allowed.isEmpty())
    return true;
  for (const QString &c : task->taskClassList())
    if (allowed.contains(c))
      return true;
  return false;
}

QStringList KxQTaskContainerData::allowedTaskClasses()
{
  KxQTaskData *holder = parentTask();
  return holder != nullptr && holder != this ? holder->allowedTaskClasses() : QStringList();
}

KxQTaskData *KxQTaskContainerData::findInvalidTask()
{
  KxQTaskListData *list = nullptr;
  {
    Guard guard(*this);
    list = myContainedList;
  }
  return list != nullptr ? list->findInvalidTask() : nullptr;
}
