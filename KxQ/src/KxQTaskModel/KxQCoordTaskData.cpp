#include "KxQTaskModel/KxQCoordTaskData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQTaskDataVisitor.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQCoordTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQCoordTaskData::KxQCoordTaskData(const QString &name, const QString &description,
                                   const QString &categories, QObject *mapData, QObject *parent,
                                   const char *objectName, bool visible)
    : KxQTaskData(name, description, categories, mapData, parent, objectName, visible),
      myIsValidatedOnce(false)
{
}

KxQCoordTaskData::KxQCoordTaskData(DueParams, const QString &name, const QString &description,
                                   const QString &categories, QObject *mapData)
    : KxQTaskData(DueParams(), name, description, categories, mapData), myIsValidatedOnce(false)
{
}

KxQCoordTaskData::KxQCoordTaskData(KxQCoordDataSubject *object, QObject *mapData, QObject *parent,
                                   const char *objectName, bool visible)
    : KxQTaskData(object != nullptr ? object->tag() : QString(QLatin1String("")),
                  QStringLiteral("Empty task"), QString(), mapData, parent, objectName, visible),
      myIsValidatedOnce(false)
{
  if (object != nullptr)
    setCoordData(object);
}

KxQCoordTaskData::~KxQCoordTaskData()
{
  if (KxQCoordDataSubject *object = myCoordData.data())
  {
    if (object->objectTask() == this)
      object->setObjectTask(nullptr);
    object->removeReferencingTask(this);
  }
}

KxQCoordDataSubject *KxQCoordTaskData::coordData()
{
  return myCoordData.data();
}

KxQTaskModel *KxQCoordTaskData::coordTaskModel()
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr ? object->taskModel() : nullptr;
}

void KxQCoordTaskData::setCoordData(KxQCoordDataSubject *object)
{
  KxQCoordDataSubject *old = nullptr;
  {
    Guard guard(*this);
    myClassName.clear();
    if (object == myCoordData.data())
      return;
    old = myCoordData.data();
    myCoordData = object;
    myHasObjectLists = false;
    KxQChangeStamp::bump();
  }
  // The objects are asked outside this task's lock.
  if (old != nullptr)
  {
    if (old->objectTask() == this)
      old->setObjectTask(nullptr);
    old->removeReferencingTask(this);
    if (KxQTaskModel *model = old->taskModel())
      disconnect(model, nullptr, this, nullptr);
    disconnect(old, nullptr, this, nullptr);
  }
  if (object != nullptr)
  {
    object->addReferencingTask(this);
    object->setObjectTask(this);
    // The object tells its referencing tasks of its lists' reset itself.
    handleCoordDataTaskListsReset();
    if (object->connectInitialized(this, SLOT(handleCoordDataInitialized()), nullptr))
      handleCoordDataInitialized();
  }
  postSubjectChanged();
}

void KxQCoordTaskData::handleCoordDataInitialized()
{
  KxQCoordDataSubject *object = coordData();
  if (!KXQ_ASSERT_TEXT(object != nullptr, "myCoordData != NULL", UNIT))
    return;
  validateParams(true);
  connect(object, &KxQDataSubject::subjectChanged, this,
          &KxQCoordTaskData::handleCoordSubjectChanged, Qt::UniqueConnection);
  connect(object, &QObject::destroyed, this, &KxQCoordTaskData::handleCoordDataDestroyed,
          Qt::UniqueConnection);
  handleCoordSubjectChanged();
  setInitialized(true);
}

void KxQCoordTaskData::handleCoordDataTaskListsReset()
{
  KxQCoordDataSubject *object = coordData();
  if (!KXQ_ASSERT_TEXT(object != nullptr, "myCoordData != NULL", UNIT))
    return;
  // Lists not made yet hold nothing: the object hands them over when it
  // makes them.
  if (object->isTaskModelDue())
    return;
  QList<KxQTaskListData *> lists;
  for (int i = 0; i < object->taskListCount(); ++i)
    lists.append(object->taskList(i));
  connectTaskLists(lists);
}

bool KxQCoordTaskData::hasObjectLists() const
{
  return myHasObjectLists.load();
}

void KxQCoordTaskData::connectTaskLists(const QList<KxQTaskListData *> &lists)
{
  if (!lists.isEmpty())
    myHasObjectLists = true;
  for (KxQTaskListData *list : lists)
  {
    if (list == nullptr)
      continue;
    connect(list, &KxQTaskListData::taskAdded, this, &KxQCoordTaskData::handleSubTaskAdded,
            Qt::UniqueConnection);
    connect(list, &KxQTaskListData::aboutToRemoveTask, this,
            &KxQCoordTaskData::handleSubTaskRemoved, Qt::UniqueConnection);
  }
}

bool KxQCoordTaskData::isTaskListDue(int)
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr && object->isTaskModelDue();
}

void KxQCoordTaskData::handleCoordSubjectChanged()
{
  KxQCoordDataSubject *object = coordData();
  if (!KXQ_ASSERT_TEXT(object != nullptr, "myCoordData", UNIT))
    return;
  const QString tag = object->tag();
  QString cached;
  {
    Guard guard(*this);
    cached = myClassName;
  }
  if (cached == tag)
    return;
  rename(tag, true);
  if (!cached.isEmpty())
    if (auto *map = qobject_cast<KxQMapData *>(owner()))
      map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
}

void KxQCoordTaskData::handleCoordDataDestroyed()
{
  {
    Guard guard(*this);
    myCoordData.clear();
    myClassName.clear();
  }
  emit coordDataDestroyed();
}

void KxQCoordTaskData::handleSubTaskAdded(QString taskListName, QString taskName, int taskIndex)
{
  const int listIndex = taskListIndex(qobject_cast<KxQTaskListData *>(sender()));
  if (listIndex >= 0)
    emit taskAdded(taskListName, listIndex, taskName, taskIndex);
}

void KxQCoordTaskData::handleSubTaskRemoved(QString taskListName, QString taskName, int taskIndex)
{
  const int listIndex = taskListIndex(qobject_cast<KxQTaskListData *>(sender()));
  if (listIndex >= 0)
    emit aboutToRemoveTask(taskListName, listIndex, taskName, taskIndex);
}

int KxQCoordTaskData::taskListIndex(KxQTaskListData *list)
{
  KxQCoordDataSubject *object = coordData();
  if (list == nullptr || object == nullptr)
    return -1;
  for (int i = 0; i < object->taskListCount(); ++i)
    if (object->taskList(i) == list)
      return i;
  return -1;
}

QString KxQCoordTaskData::className()
{
  Guard guard(*this);
  if (myClassName.isEmpty())
  {
    KxQCoordDataSubject *object = myCoordData.data();
    myClassName = object != nullptr ? object->tag() : tr("(empty task)");
  }
  return myClassName;
}

// The object's task model holds one container per list; those are the rows.
int KxQCoordTaskData::childTaskCount()
{
  KxQTaskModel *model = coordTaskModel();
  return model != nullptr ? model->rowCount() : 0;
}

KxQTaskData *KxQCoordTaskData::childTask(int index)
{
  // The rows are the root list's containers: read under the list's lock,
  // so that any thread may ask.
  KxQTaskModel *model = coordTaskModel();
  if (model == nullptr || index < 0)
    return nullptr;
  return model->rootList()->taskAt(index);
}

int KxQCoordTaskData::childTaskIndex(KxQTaskData *task)
{
  KxQTaskModel *model = coordTaskModel();
  return model != nullptr && task != nullptr ? model->rootList()->indexOf(task) : -1;
}

bool KxQCoordTaskData::appendChildTask(KxQTaskData *task)
{
  KxQTaskModel *model = coordTaskModel();
  return model != nullptr && model->appendTask(task, QModelIndex());
}

bool KxQCoordTaskData::isCoordTask()
{
  return true;
}

bool KxQCoordTaskData::isNameEditable()
{
  KxQCoordDataSubject *object = coordData();
  if (object == nullptr)
    return false;
  KxQMapData *map = object->mapData();
  if (map == nullptr)
    return true;
  return map->prototypeMgr()->visibility(object->type()) != KxQMapPrototypeMgr::ALWAYS_OFF;
}

bool KxQCoordTaskData::isValid()
{
  if (!KxQTaskData::isValid())
    return false;
  if (coordData() != nullptr)
    return true;
  KxQArgModel *model = params();
  if (model == nullptr || model->rowCount() < 1)
    return false;
  const QString value = model->index(0, KxQArgModel::VALUE_COLUMN).data().toString();
  return (value.isEmpty() && isGoalTask()) || KxQConfigArg::isParamPlaceholder(value);
}

void KxQCoordTaskData::accept(KxQTaskDataVisitor *visitor)
{
  if (visitor != nullptr)
    visitor->visitCoordTask(this);
}

bool KxQCoordTaskData::rename(const QString &newName, bool emitSignals)
{
  if (newName.isEmpty())
    return false;
  // A refused rename changes nothing, the object's tag included.
  if (!isNameEditable())
    return false;
  KxQCoordDataSubject *object = nullptr;
  {
    Guard guard(*this);
    object = myCoordData.data();
    if (object == nullptr)
      return false;
    myClassName.clear();
  }
  object->setTag(newName);
  KxQTaskData::rename(newName, emitSignals);
  if (auto *map = qobject_cast<KxQMapData *>(owner()))
  {
    map->setEdited(object->type(), true);
    if (object->hasParams())
      map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  }
  return true;
}

KxQTaskData *KxQCoordTaskData::clone()
{
  return fillClone(new KxQCoordTaskData(taskName(), description(), QString(), owner()));
}

void KxQCoordTaskData::copyDataTo(KxQTaskData *target)
{
  auto *coordTarget = dynamic_cast<KxQCoordTaskData *>(target);
  if (!KXQ_ASSERT_TEXT(coordTarget != nullptr, "coordTarget", UNIT))
    return;
  KxQTaskData::copyDataTo(coordTarget);
  coordTarget->setCoordData(coordData());
}

void KxQCoordTaskData::initAfterLoad()
{
  {
    Guard guard(*this);
    if (myIsValidatedOnce)
      return;
    myIsValidatedOnce = true;
  }
  // A model not made yet is made initialized, when it is.
  if (KxQCoordDataSubject *object = coordData())
    object->setTaskModelInitialized(true);
}

// ---------------------------------------------------------------------------
// The object's task lists

int KxQCoordTaskData::taskListCount()
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr ? object->taskListCount() : 0;
}

KxQTaskListData *KxQCoordTaskData::taskList(int index)
{
  KxQCoordDataSubject *object = coordData();
  if (object == nullptr || index < 0 || index >= object->taskListCount())
    return nullptr;
  return object->taskList(index);
}

bool KxQCoordTaskData::isTaskListEmpty(int index)
{
  KxQCoordDataSubject *object = coordData();
  if (object == nullptr || index < 0 || index >= object->taskListCount())
    return true;
  return object->isTaskListEmpty(index);
}

bool KxQCoordTaskData::canContain(KxQTaskData *task)
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr && object->canContain(task);
}

QStringList KxQCoordTaskData::allowedTaskClasses()
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr ? object->allowedTaskClasses() : QStringList();
}

KxQTaskData *KxQCoordTaskData::findInvalidTask()
{
  KxQCoordDataSubject *object = coordData();
  return object != nullptr ? object->findInvalidTask() : nullptr;
}
