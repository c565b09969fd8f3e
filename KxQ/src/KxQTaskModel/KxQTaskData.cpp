#include "KxQTaskModel/KxQTaskData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgValidateParamsVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasTaskModel.h"
#include "KxQCore/KxQTaskDataVisitor.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "base/KxLog.h"
#include "config/KxConfigArg.h"

#include <QSet>
#include <QSignalBlocker>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;

/// Tasks whose dump is running on this thread; a macro that reaches
/// itself is dumped once.
thread_local QSet<KxQTaskData *> ourDumping;
} // namespace

std::atomic<int> KxQTaskData::ourObjectCount(0);

KxQTaskData::KxQTaskData(const QString &name, const QString &description,
                         const QString &taskClasses, QObject *owner, QObject *parent,
                         const char *objectName, bool visible)
    : KxQDataSubject(parent, objectName, nullptr, false), myParentTaskList(nullptr), myOwner(owner),
      myName(name.isNull() ? QString(QLatin1String("")) : name),
      myDescription(description.isNull() ? QString(QLatin1String("")) : description),
      myParams(nullptr), myParamsValid(false), myLoopCheckActive(false), myIsValid(true),
      myInitDone(false), myIsEditable(true), myIsVisible(visible), myUserValue(0),
      myIsAddable(true), myIsActive(true), myIsValidating(false)
{
  myParams = new KxQArgModel(0, 0, KxQMapData::ROUTE_INFO_DATA, this);
  // Typed: made for every task, a connection by name costs a look-up each.
  connect(myParams, &QAbstractItemModel::dataChanged, this, &KxQTaskData::onParamsDataChanged);
  noteMade(taskClasses);
}

KxQTaskData::KxQTaskData(DueParams, const QString &name, const QString &description,
                         const QString &taskClasses, QObject *owner)
    : KxQDataSubject(nullptr, nullptr, nullptr, false), myParentTaskList(nullptr), myOwner(owner),
      myName(name.isNull() ? QString(QLatin1String("")) : name),
      myDescription(description.isNull() ? QString(QLatin1String("")) : description),
      myParams(nullptr), myParamsValid(false), myLoopCheckActive(false), myIsValid(true),
      myInitDone(false), myIsEditable(true), myIsVisible(true), myUserValue(0), myIsAddable(true),
      myIsActive(true), myIsValidating(false), myIsParamsDue(true)
{
  noteMade(taskClasses);
}

void KxQTaskData::noteMade(const QString &taskClasses)
{
  if (!taskClasses.isEmpty())
    for (const QString &part : taskClasses.split(QLatin1Char('|'), Qt::KeepEmptyParts))
      if (!part.isNull())
        myTaskClassList.push_back(part.toUtf8().toStdString());
  ++ourObjectCount;
  setObjectName(QStringLiteral("Task Data"));
}

KxQTaskData::~KxQTaskData()
{
  KxQTaskListData *list = myParentTaskList;
  if (list != nullptr && list->indexOf(this) != -1)
  {
    qWarning("KxQTaskData::dtor() task still in task list");
    list->remove(this, false);
  }
  --ourObjectCount;
}

int KxQTaskData::robotId() const
{
  KxQTaskData *self = const_cast<KxQTaskData *>(this);
  Guard guard(*self);
  return myParentTaskList != nullptr ? myParentTaskList->robotId() : 0;
}

// ---------------------------------------------------------------------------
// Getters

QString KxQTaskData::taskName()
{
  Guard guard(*this);
  return myName;
}

QString KxQTaskData::className()
{
  Guard guard(*this);
  if (myClassName.isEmpty())
    myClassName = myName;
  return myClassName;
}

QString KxQTaskData::description()
{
  Guard guard(*this);
  return myDescription;
}

bool KxQTaskData::isMacro()
{
  return false;
}

QString KxQTaskData::detailedDisplay()
{
  const QString name = taskName();
  const QString summary = hasParams() && params() != nullptr
                              ? params()->data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString()
                              : QString(QLatin1String(""));
  return tr("%1 %2").arg(name, 0, QLatin1Char(' ')).arg(summary, 0, QLatin1Char(' '));
}

QStringList KxQTaskData::taskClassList()
{
  Guard guard(*this);
  QStringList result;
  KxQ::copyList(&result, myTaskClassList);
  return result;
}

int KxQTaskData::childTaskCount()
{
  const int lists = taskListCount();
  if (lists == 1)
  {
    KxQTaskListData *list = taskList(0);
    return list != nullptr ? list->taskCount() : 0;
  }
  return lists;
}

KxQTaskData *KxQTaskData::childTask(int index)
{
  if (index < 0)
    return nullptr;
  const int lists = taskListCount();
  if (lists == 1)
  {
    // One look under the list's lock: a row past the end is no task.
    KxQTaskListData *list = taskList(0);
    return list != nullptr ? list->taskAt(index) : nullptr;
  }
  if (index >= lists)
    return nullptr;
  KxQTaskListData *list = taskList(index);
  return list != nullptr ? list->taskAt(0) : nullptr;
}

int KxQTaskData::childTaskIndex(KxQTaskData *task)
{
  if (task == nullptr)
    return -1;
  const int lists = taskListCount();
  if (lists == 1)
  {
    KxQTaskListData *list = taskList(0);
    return list != nullptr ? list->indexOf(task) : -1;
  }
  for (int i = 0; i < lists; ++i)
  {
    KxQTaskListData *list = taskList(i);
    if (list != nullptr && list->getOwner() == task)
      return i;
  }
  return -1;
}

bool KxQTaskData::appendChildTask(KxQTaskData *task)
{
  if (taskListCount() != 1)
    return false;
  KxQTaskListData *list = taskList(0);
  return list != nullptr && list->append(task, true);
}

KxQTaskData *KxQTaskData::parentTask()
{
  if (KxQTaskListData *list = parentTaskList())
    if (KxQTaskData *holder = list->getOwner())
      return holder;
  QObject *up = QObject::parent();
  if (auto *task = qobject_cast<KxQTaskData *>(up))
    return task;
  if (auto *list = qobject_cast<KxQTaskListData *>(up))
  {
    if (KxQTaskData *holder = list->getOwner())
      return holder;
    if (auto *model = qobject_cast<KxQTaskModel *>(list->QObject::parent()))
      if (auto *subject = qobject_cast<KxQCoordDataSubject *>(model->QObject::parent()))
        return subject->objectTask();
  }
  return nullptr;
}

bool KxQTaskData::isCoordTask()
{
  return false;
}

bool KxQTaskData::isGoalTask()
{
  return false;
}

bool KxQTaskData::sortRank(quint32 *, quint32 *)
{
  return false;
}

bool KxQTaskData::executesMacro()
{
  return false;
}

bool KxQTaskData::isMacroTemplate()
{
  return false;
}

bool KxQTaskData::hasChildren()
{
  KxQArgModel *model = paramModelField();
  if (model != nullptr)
  {
    auto *subTasks = static_cast<QAbstractItemModel *>(
        model->data(QModelIndex(), KxQArgModel::ARG_TASK_MODEL_ROLE).value<void *>());
    if (subTasks != nullptr && subTasks->rowCount() > 0)
      return true;
  }
  return isGoalTask() || executesMacro();
}

KxQTaskListData *KxQTaskData::parentTaskList()
{
  Guard guard(*this);
  return myParentTaskList;
}

KxQTaskListData *KxQTaskData::topLevelTaskList()
{
  KxQTaskListData *list = parentTaskList();
  QSet<KxQTaskListData *> seen;
  while (list != nullptr && list->taskListType() < 0 && !seen.contains(list))
  {
    seen.insert(list);
    KxQTaskListData *next = nullptr;
    if (KxQTaskData *holder = list->getOwner())
      next = holder->parentTaskList();
    else
      next = qobject_cast<KxQTaskListData *>(list->QObject::parent());
    if (next == nullptr)
      break;
    list = next;
  }
  return list;
}

KxQTaskData *KxQTaskData::topLevelTask()
{
  KxQTaskData *noted = this;
  bool ran = false;
  KxQTaskListData *list = parentTaskList();
  QSet<KxQTaskListData *> seen;
  while (list != nullptr && list->taskListType() < 0 && !seen.contains(list))
  {
    seen.insert(list);
    ran = true;
    QObject *up = list->QObject::parent();
    if (auto *task = qobject_cast<KxQTaskData *>(up))
    {
      noted = task;
      list = task->parentTaskList();
    }
    else
    {
      noted = nullptr;
      list = qobject_cast<KxQTaskListData *>(up);
    }
  }
  return (!ran || noted == nullptr) ? this : noted;
}

QObject *KxQTaskData::owner()
{
  Guard guard(*this);
  return myOwner.data();
}

int KxQTaskData::userValue()
{
  Guard guard(*this);
  return myUserValue;
}

bool KxQTaskData::isNameEditable()
{
  return false;
}

bool KxQTaskData::isAddable()
{
  return myIsAddable;
}

bool KxQTaskData::isValid()
{
  Guard guard(*this);
  return myIsValid;
}

bool KxQTaskData::hasParams()
{
  if (isParamsDue())
    return dueParamCount() > 0;
  return myParams != nullptr && myParams->rowCount() > 0;
}

bool KxQTaskData::isEditable()
{
  Guard guard(*this);
  return myIsEditable;
}

bool KxQTaskData::isVisible()
{
  Guard guard(*this);
  return myIsVisible;
}

bool KxQTaskData::isActive()
{
  Guard guard(*this);
  return myIsActive;
}

bool KxQTaskData::isDescriptionEditable()
{
  return false;
}

void KxQTaskData::accept(KxQTaskDataVisitor *visitor)
{
  if (visitor != nullptr)
    visitor->visitTask(this);
}

// ---------------------------------------------------------------------------
// Setters

bool KxQTaskData::rename(const QString &newName, bool emitSignals)
{
  QString oldName;
  {
    Guard guard(*this);
    if (newName == myName)
      return true;
  }
  if (!isNameEditable())
    return false;
  {
    Guard guard(*this);
    if (myClassName == myName)
      myClassName.clear();
    oldName = myName;
    myName = newName.isNull() ? QString(QLatin1String("")) : newName;
  }
  if (emitSignals)
  {
    emit taskNameChanged(newName);
    emit taskNameChanged(newName, oldName);
  }
  postSubjectChanged();
  return true;
}

void KxQTaskData::setDescription(const QString &text)
{
  Guard guard(*this);
  KxQ::copyText(&myDescription, text.isNull() ? QString(QLatin1String("")) : text);
}

void KxQTaskData::setTaskClassList(const QStringList &classes)
{
  Guard guard(*this);
  KxQ::copyList(&myTaskClassList, classes);
}

bool KxQTaskData::setClassName(const QString &text)
{
  Guard guard(*this);
  myClassName = text.isNull() ? QString(QLatin1String("")) : text;
  return true;
}

void KxQTaskData::setUserValue(int value)
{
  Guard guard(*this);
  myUserValue = value;
}

void KxQTaskData::setAddable(bool isAddable)
{
  myIsAddable = isAddable;
}

void KxQTaskData::setValid(bool isValid)
{
  Guard guard(*this);
  myIsValid = isValid;
}

void KxQTaskData::setEditable(bool isEditable)
{
  Guard guard(*this);
  myIsEditable = isEditable;
}

void KxQTaskData::setVisible(bool isVisible)
{
  Guard guard(*this);
  myIsVisible = isVisible;
}

void KxQTaskData::setActive(bool isActive)
{
  Guard guard(*this);
  myIsActive = isActive;
}

void KxQTaskData::setTargetActive(bool isActive)
{
  setActive(isActive);
}

bool KxQTaskData::isTargetActive()
{
  return isActive();
}

int KxQTaskData::ownerToolkitId(QObject *owner)
{
  auto *map = qobject_cast<KxQMapData *>(owner);
  return map != nullptr ? map->mapToolkitId() : 0;
}

void KxQTaskData::setOwner(QObject *owner)
{
  // The map's lock is not taken under the subject lock.
  const int toolkitId = ownerToolkitId(owner);
  QList<KxQTaskListData *> lists;
  {
    Guard guard(*this);
    myOwner = owner;
    // A list not made yet takes its map when it is made.
    for (int i = 0; i < taskListCount(); ++i)
      if (!isTaskListDue(i))
        if (KxQTaskListData *list = taskList(i))
          lists.append(list);
  }
  for (KxQTaskListData *list : lists)
    list->setMapData(owner);
  // The owner is the robot's map: not looked up again (this may run under
  // the subjects' lock, below the environment's and the toolkits'). A model
  // not made yet takes it when made.
  if (!isParamsDue())
    if (KxQArgModel *model = params())
      model->setRobotIdAndMap(toolkitId, owner);
}

void KxQTaskData::setRobotId(int robotId)
{
  {
    Guard guard(*this);
    for (int i = 0; i < taskListCount(); ++i)
      if (KxQTaskListData *list = taskList(i))
        list->setRobotId(robotId);
  }
  if (isParamsDue())
  {
    Guard guard(*this);
    myDueRobotId = robotId;
    return;
  }
  if (KxQArgModel *model = params())
    model->setData(QModelIndex(), robotId, KxQArgModel::OWNER_ROBOT_ID_ROLE);
}

bool KxQTaskData::setParams(const std::list<KxConfigArg> *args)
{
  KxQArgModel *model = params();
  if (args == nullptr)
  {
    if (model != nullptr)
      model->clear();
    return false;
  }
  if (model == nullptr)
    return false;
  bool newImportant = false;
  std::list<KxConfigArg> copies;
  for (const KxConfigArg &arg : *args)
  {
    copies.emplace_back();
    KxConfigArg &copy = copies.back();
    copy.copyAndDetach(arg);
    const QModelIndex current = model->findIndex(QString::fromUtf8(arg.getName()));
    if (current.isValid())
      KxQConfigArg::setValueFromVariant(&copy, current.data(Qt::EditRole));
    else if (copy.getConfigPriority() == 0)
      newImportant = true;
  }
  model->setArgs(copies);
  announceTaskParamsChanged();
  return newImportant;
}

void KxQTaskData::addTaskClass(const QString &taskClass)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(taskClass), "!KxQ::isStringEmpty(taskClass)", UNIT))
    return;
  Guard guard(*this);
  if (!KxQ::listContains(taskClass, myTaskClassList))
    myTaskClassList.push_back(taskClass.toUtf8().toStdString());
}

// ---------------------------------------------------------------------------
// Walks

bool KxQTaskData::hasLoop(QString *loopTaskName)
{
  Guard guard(*this);
  if (myLoopCheckActive)
  {
    // The walk came back here; the frame that set the flag clears it.
    if (loopTaskName != nullptr && loopTaskName->isNull())
      *loopTaskName = taskName();
    return true;
  }
  myLoopCheckActive = true;
  bool result = false;
  for (int i = 0; i < taskListCount() && !result; ++i)
  {
    KxQTaskListData *list = taskList(i);
    if (!KXQ_ASSERT_TEXT(list != nullptr, "curList != NULL", UNIT))
      continue;
    for (int j = 0; j < list->taskCount() && !result; ++j)
    {
      KxQTaskData *task = list->taskAt(j);
      if (!KXQ_ASSERT(task != NULL, UNIT))
        continue;
      result = task->hasLoop(loopTaskName);
    }
  }
  if (!result && myParams != nullptr)
  {
    auto *subTasks = static_cast<QAbstractItemModel *>(
        myParams->data(QModelIndex(), KxQArgModel::ARG_TASK_MODEL_ROLE).value<void *>());
    if (auto *model = qobject_cast<KxQTaskModel *>(subTasks))
      if (model->rowCount() > 0)
        result = model->hasLoop(loopTaskName);
  }
  myLoopCheckActive = false;
  return result;
}

KxQTaskData::TaskNameStatus KxQTaskData::checkTaskName(const QString &name,
                                                       KxQTaskListData *taskList,
                                                       KxQMapData *mapData, QString *errorText)
{
  if (name.isEmpty())
    return TASK_NAME_EMPTY;
  if (taskList != nullptr && taskList->hasUniqueNames())
  {
    KxQTaskData *other = taskList->findTask(name);
    if (other != nullptr && other != this)
    {
      if (errorText != nullptr)
        *errorText = taskList->typeName();
      return TASK_NAME_IN_LIST;
    }
  }
  if (mapData != nullptr)
  {
    KxQCoordDataSubject *object = nullptr;
    if (auto *coordTask = dynamic_cast<KxQCoordTaskData *>(this))
      object = coordTask->coordData();
    QString conflict;
    if (mapData->isNameExists(name, &conflict, object, this))
    {
      if (errorText != nullptr)
        *errorText = conflict;
      return TASK_NAME_IN_MAP;
    }
  }
  return TASK_NAME_OK;
}

void KxQTaskData::initAfterLoad()
{
  {
    Guard guard(*this);
    if (myInitDone)
      return;
    myInitDone = true;
  }
  for (int i = 0; i < taskListCount(); ++i)
    if (KxQTaskListData *list = taskList(i))
      list->validateTasks();
  validateParams(isParamsValid());
}

void KxQTaskData::execute(int, bool, const QString &) {}

void KxQTaskData::debugDump()
{
  if (ourDumping.contains(this))
    return;
  ourDumping.insert(this);
  const QByteArray cls = className().toUtf8();
  const QByteArray name = taskName().toUtf8();
  KxLog::log(KxLog::Verbose, "KxQTaskData %s (%s) BEGIN -------", cls.constData(),
             name.constData());
  KxLog::log(KxLog::Verbose, "    detailedDisplay:  %s", detailedDisplay().toUtf8().constData());
  KxLog::log(KxLog::Verbose, "    taskClassList:  %s",
             taskClassList().join(QLatin1Char(',')).toUtf8().constData());
  const int count = childTaskCount();
  KxLog::log(KxLog::Verbose, "    childTaskCount:  %i", count);
  for (int i = 0; i < count; ++i)
  {
    KxLog::log(KxLog::Verbose, "KxQTaskData %s (%s) CHILD TASK [%i] BEGIN -------", cls.constData(),
               name.constData(), i);
    if (KxQTaskData *child = childTask(i))
      child->debugDump();
    KxLog::log(KxLog::Verbose, "KxQTaskData %s (%s) CHILD TASK [%i] END -------", cls.constData(),
               name.constData(), i);
  }
  KxLog::log(KxLog::Verbose, "KxQTaskData %s (%s) END -------", cls.constData(), name.constData());
  ourDumping.remove(this);
}

// ---------------------------------------------------------------------------
// Copies

KxQTaskData *KxQTaskData::clone()
{
  return fillClone(
      new KxQTaskData(taskName(), description(), QString(), owner(), nullptr, nullptr, true));
}

KxQTaskData *KxQTaskData::fillClone(KxQTaskData *copy, bool markInitialized)
{
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  if (markInitialized)
    copy->setInitialized(true);
  return copy;
}

void KxQTaskData::releaseOwnedList(KxQTaskListData *list)
{
  if (list == nullptr)
    return;
  list->setOwner(nullptr);
  recursiveBlockSignals(true);
  disconnect(list, nullptr, this, nullptr);
  if (!list->isEmpty())
    list->clear(false, true);
  recursiveBlockSignals(false);
  list->setParent(nullptr);
  list->deleteLater();
}

void KxQTaskData::copyTaskFields(KxQTaskData *target)
{
  Guard guard(*this);
  Guard targetGuard(*target);
  target->myName = myName;
  target->myClassName = myClassName;
  target->myDescription = myDescription;
  if (target != this)
    target->myTaskClassList = myTaskClassList;
  target->myIsValid = myIsValid;
  target->myIsEditable = myIsEditable;
  target->myUserValue = myUserValue;
}

void KxQTaskData::copyDataTo(KxQTaskData *target)
{
  if (!KXQ_ASSERT(target != NULL, UNIT))
    return;
  copyTaskFields(target);
  // A target whose model is not made yet copies ours when it is.
  if (target->isParamsDue() && target != this)
    target->setDueParamsSource(this);
  else
  {
    KxQArgModel *source = params();
    KxQArgModel *targetModel = target->params();
    if (source != nullptr && targetModel != nullptr && targetModel != source)
      targetModel->copyFrom(*source);
  }
  target->setOwner(owner());
  target->validateParams(isParamsValid());
}

// ---------------------------------------------------------------------------
// Parameters

KxQArgModel *KxQTaskData::params()
{
  if (isParamsDue())
    makeDueParams();
  return myParams;
}

bool KxQTaskData::isParamsDue() const
{
  return myIsParamsDue.load();
}

void KxQTaskData::setDueParamsSource(KxQTaskData *source)
{
  Guard guard(*this);
  myDueParamsSource = source;
}

KxQTaskData *KxQTaskData::dueParamsSource() const
{
  KxQTaskData *self = const_cast<KxQTaskData *>(this);
  Guard guard(*self);
  return myDueParamsSource.data();
}

void KxQTaskData::fillDueParams(KxQArgModel *model)
{
  if (KxQTaskData *source = dueParamsSource())
    if (KxQArgModel *sourceModel = source->params())
      model->copyFrom(*sourceModel);
}

void KxQTaskData::finishDueParams(KxQArgModel *) {}

int KxQTaskData::dueParamCount()
{
  KxQTaskData *source = dueParamsSource();
  KxQArgModel *sourceModel = source != nullptr ? source->params() : nullptr;
  return sourceModel != nullptr ? sourceModel->rowCount() : 0;
}

void KxQTaskData::makeDueParams()
{
  // Made as the constructor would have made it, then given what the task
  // was told meanwhile; nothing is announced, as nothing changed to those
  // who ask of the task.
  int robotId = -1;
  bool parentValid = false;
  {
    Guard guard(*this);
    bool isDue = true;
    if (!myIsParamsDue.compare_exchange_strong(isDue, false))
      return;
    robotId = myDueRobotId;
    parentValid = myDueParentValid;
  }
  auto *model = new KxQArgModel(0, 0, KxQMapData::ROUTE_INFO_DATA, nullptr);
  if (model->thread() != thread())
    model->moveToThread(thread());
  model->setParent(this);
  {
    const QSignalBlocker blocker(model);
    myParams = model;
    fillDueParams(model);
    model->setRobotIdAndMap(ownerToolkitId(owner()), owner());
    if (robotId >= 0)
      model->setData(QModelIndex(), robotId, KxQArgModel::OWNER_ROBOT_ID_ROLE);
    finishDueParams(model);
  }
  {
    Guard guard(*this);
    myDueParamsSource.clear();
  }
  connect(model, &QAbstractItemModel::dataChanged, this, &KxQTaskData::onParamsDataChanged);
  validateParams(parentValid);
}

KxQArgModel *KxQTaskData::paramModelField()
{
  return myParams;
}

void KxQTaskData::setParamModelField(KxQArgModel *model)
{
  myIsParamsDue = false;
  if (myParams != nullptr)
    disconnect(myParams, nullptr, this, nullptr);
  myParams = model;
}

bool KxQTaskData::isParamsValid()
{
  if (isParamsDue())
    makeDueParams();
  Guard guard(*this);
  return myParamsValid;
}

void KxQTaskData::paramsChanged(bool emitSignal)
{
  validateParams(true);
  if (emitSignal)
    announceTaskParamsChanged();
  postSubjectChanged();
}

void KxQTaskData::validateParams(bool parentValid)
{
  // A model not made yet is validated when made, as this asks.
  if (isParamsDue())
  {
    Guard guard(*this);
    myDueParentValid = parentValid;
    return;
  }
  KxQArgModel *model = params();
  if (model == nullptr)
    return;
  {
    // Tasks may reach each other through their lists (macros naming
    // macros): a validation that comes back here ends.
    Guard guard(*this);
    if (myIsValidating)
      return;
    myIsValidating = true;
  }
  // Resolving references may take the map's lock: not under ours.
  bool ok = true;
  model->updateRefObjects(&ok);
  bool retry = false;
  {
    Guard guard(*this);
    myParamsValid = ok && parentValid;
    retry = !myIsValid && ok;
  }
  if (retry && !executesMacro() && !isGoalTask() && !isCoordTask())
  {
    auto *taskModelOwner = dynamic_cast<KxQHasTaskModel *>(owner());
    KxQTaskModel *ownerModel = taskModelOwner != nullptr ? taskModelOwner->taskModel() : nullptr;
    if (ownerModel != nullptr)
    {
      const QModelIndex robotTasks = ownerModel->indexForListType(0);
      const QModelIndex master = robotTasks.isValid()
                                     ? ownerModel->findTask(className(), robotTasks, true)
                                     : QModelIndex();
      auto *masterParams =
          master.isValid() ? static_cast<KxQArgModel *>(
                                 master.data(KxQTaskModel::TASK_PARAMETERS_ROLE).value<void *>())
                           : nullptr;
      if (masterParams != nullptr && masterParams->isEqual(*model, false))
      {
        KxQArgValidateParamsVisitor visitor(robotId());
        visitor.setRequireImportant(true);
        model->visit(&visitor);
        setValid(!visitor.hasError());
      }
    }
  }
  if (isInitialized())
  {
    for (KxQTaskData *task : listTasks())
    {
      if (!KXQ_ASSERT_TEXT(task != nullptr, "subTask != NULL", UNIT) || task == this)
        continue;
      // A model not made yet only notes what it is to be validated with:
      // the same outcome, without making it.
      if (task->isParamsDue() || task->isParamsValid() != parentValid)
        task->validateParams(parentValid);
    }
  }
  Guard guard(*this);
  myIsValidating = false;
}

QList<KxQTaskData *> KxQTaskData::listTasks()
{
  QList<KxQTaskData *> result;
  for (int i = 0; i < taskListCount(); ++i)
  {
    if (isTaskListDue(i))
      continue;
    KxQTaskListData *list = taskList(i);
    if (!KXQ_ASSERT_TEXT(list != nullptr, "subList != NULL", UNIT))
      continue;
    for (int j = 0; j < list->taskCount(); ++j)
      result.append(list->taskAt(j));
  }
  return result;
}

bool KxQTaskData::addParam(KxConfigArg *arg)
{
  KxQArgModel *model = params();
  if (model == nullptr)
    return false;
  return model->addRow(arg, QModelIndex());
}

void KxQTaskData::clearParams()
{
  if (KxQArgModel *model = params())
    model->clear();
}

void KxQTaskData::announceTaskParamsChanged()
{
  // The task's own handling first, as a slot connected before any other
  // would have it, and as that slot would not while its signals are
  // blocked.
  if (!signalsBlocked())
    handleOwnParamsChanged();
  emit taskParamsChanged();
}

void KxQTaskData::handleOwnParamsChanged() {}

void KxQTaskData::onParamsDataChanged(QModelIndex, QModelIndex)
{
  announceTaskParamsChanged();
  postSubjectChanged();
  if (KxQTaskModel *model = taskModel())
    model->notifyAllChanged();
}

void KxQTaskData::handleArgSubTaskNameChanged(QString newName, QString oldName)
{
  if (KxQArgModel *model = params())
  {
    model->setSpecialArgValues(KxQArgModel::MACRO, QStringList(oldName), QStringList(newName));
    model->setSpecialArgValues(KxQArgModel::MAP_ITEM, QStringList(oldName), QStringList(newName));
    postEvent(new KxQEmitSignalEvent(SIGNAL_TASK_PARAMS_CHANGED));
  }
}

void KxQTaskData::handleAboutToRemoveArgSubTask(QString, QString taskName, int)
{
  if (KxQArgModel *model = params())
  {
    const QStringList oldNames(taskName);
    const QStringList newNames(QString(QLatin1String("")));
    model->setSpecialArgValues(KxQArgModel::MACRO, oldNames, newNames);
    model->setSpecialArgValues(KxQArgModel::MAP_ITEM, oldNames, newNames);
  }
}

void KxQTaskData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE) &&
      static_cast<KxQEmitSignalEvent *>(event)->mySignalCode == SIGNAL_TASK_PARAMS_CHANGED)
  {
    paramsChanged(true);
    return;
  }
  KxQDataSubject::customEvent(event);
}

// ---------------------------------------------------------------------------
// Task lists: a plain task has none.

int KxQTaskData::taskListCount()
{
  return 0;
}

KxQTaskListData *KxQTaskData::taskList(int)
{
  return nullptr;
}

bool KxQTaskData::isTaskListEmpty(int)
{
  return true;
}

bool KxQTaskData::isTaskListDue(int)
{
  return false;
}

bool KxQTaskData::canContain(KxQTaskData *)
{
  return false;
}

QStringList KxQTaskData::allowedTaskClasses()
{
  return QStringList();
}

KxQTaskData *KxQTaskData::findInvalidTask()
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// Tree bookkeeping

void KxQTaskData::setParentTaskList(KxQTaskListData *list)
{
  Guard guard(*this);
  myParentTaskList = list;
}

void KxQTaskData::setTaskModel(KxQTaskModel *model)
{
  myTaskModel = model;
}

KxQTaskModel *KxQTaskData::taskModel()
{
  return myTaskModel.data();
}

KxQTaskModel *KxQTaskData::findTaskModel(KxQTaskData *task)
{
  QSet<KxQTaskData *> seen;
  for (KxQTaskData *t = task; t != nullptr && !seen.contains(t); t = t->parentTask())
  {
    seen.insert(t);
    if (KxQTaskModel *model = t->taskModel())
      return model;
  }
  return nullptr;
}

QString KxQTaskData::locationText()
{
  const QString name = taskName();
  KxQTaskListData *top = topLevelTaskList();
  KxQTaskListData *holder = parentTaskList();
  if (top == nullptr || holder == nullptr)
    return name;
  const int type = top->taskListType();
  if (type >= 0)
    return holder->displayName();
  if (type == -1)
    return holder->taskListName();
  KxQTaskModel *model = findTaskModel(this);
  QObject *up = model != nullptr ? model->QObject::parent() : nullptr;
  QObject *upper = up != nullptr ? up->parent() : nullptr;
  if (auto *task = qobject_cast<KxQTaskData *>(upper))
    if (KxQTaskListData *list = task->parentTaskList())
      return list->taskListName();
  return name;
}

bool KxQTaskData::isAcceptable(KxQHasTaskList *container, const QStringList &allowed,
                               KxQTaskData *task)
{
  static thread_local QSet<KxQTaskData *> examining;
  if (container == nullptr || task == nullptr)
    return false;
  const QStringList classes = task->taskClassList();
  bool shares = false;
  for (const QString &c : classes)
    shares = shares || allowed.contains(c);
  if (task->taskListCount() < 1)
    return shares;
  if (!classes.isEmpty() && !shares)
    return false;
  if (examining.contains(task))
    return true;
  examining.insert(task);
  bool result = true;
  for (int i = 0; i < task->taskListCount() && result; ++i)
  {
    KxQTaskListData *list = task->taskList(i);
    if (!KXQ_ASSERT_TEXT(list != nullptr, "childTaskList != NULL", UNIT))
      continue;
    for (int j = 0; j < list->taskCount() && result; ++j)
    {
      KxQTaskData *child = list->taskAt(j);
      if (!KXQ_ASSERT_TEXT(child != nullptr, "childTask != NULL", UNIT))
        continue;
      result = container->canContain(child);
    }
  }
  examining.remove(task);
  return result;
}

void KxQTaskData::logObjectCount()
{
  qDebug("KxQTaskData current object count = %i", ourObjectCount.load());
}

int KxQTaskData::objectCount()
{
  return ourObjectCount.load();
}
