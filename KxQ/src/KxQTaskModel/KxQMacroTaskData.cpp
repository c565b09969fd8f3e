#include "KxQTaskModel/KxQMacroTaskData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQTaskDataVisitor.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QtDebug>

#include <algorithm>
#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQMacroTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQMacroTaskData::KxQMacroTaskData(const QString &name, const QString &description, QObject *owner,
                                   QObject *parent, const char *objectName, bool constructionFlag)
    : KxQTaskData(name, description, QString(), owner, parent, objectName, true),
      myConstructionFlag(constructionFlag), myTaskList(nullptr), myNameEditable(true),
      myInvalidSearchActive(false), myAllowedClassesActive(false), myReferenceLoop(false)
{
}

KxQMacroTaskData::~KxQMacroTaskData()
{
  releaseOwnedList(myTaskList);
  myTaskList = nullptr;
  Guard guard(*this);
  myReferencingTasks.clear();
}

void KxQMacroTaskData::recursiveBlockSignals(bool block)
{
  KxQTaskData::recursiveBlockSignals(block);
  if (myTaskList != nullptr)
    myTaskList->blockSignals(signalsBlocked());
}

bool KxQMacroTaskData::isMacro()
{
  return true;
}

bool KxQMacroTaskData::executesMacro()
{
  return true;
}

bool KxQMacroTaskData::isNameEditable()
{
  return nameEditable();
}

bool KxQMacroTaskData::nameEditable()
{
  return myNameEditable;
}

void KxQMacroTaskData::setNameEditable(bool isEditable)
{
  myNameEditable = isEditable;
}

bool KxQMacroTaskData::constructionFlag() const
{
  return myConstructionFlag;
}

void KxQMacroTaskData::accept(KxQTaskDataVisitor *visitor)
{
  if (visitor != nullptr)
    visitor->visitMacroTask(this);
}

KxQArgModel *KxQMacroTaskData::params()
{
  return nullptr;
}

int KxQMacroTaskData::paramSpecRowCount()
{
  return 0;
}

KxQArgModel *KxQMacroTaskData::userParams()
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// The step list

int KxQMacroTaskData::taskListCount()
{
  return 1;
}

KxQTaskListData *KxQMacroTaskData::taskList(int index)
{
  if (index != 0)
    return nullptr;
  KxQTaskListData *created = nullptr;
  {
    Guard guard(*this);
    if (myTaskList != nullptr)
      return myTaskList;
    created = new KxQTaskListData(myName, KxQTaskListData::FLAG_2, myOwner.data(), -1);
    created->setOwner(this);
    myTaskList = created;
  }
  connect(created, SIGNAL(taskAdded(QString, QString, int)), this,
          SLOT(handleTaskAdded(QString, QString, int)), Qt::UniqueConnection);
  connect(created, SIGNAL(aboutToRemoveTask(QString, QString, int)), this,
          SLOT(handleAboutToRemoveTask(QString, QString, int)), Qt::UniqueConnection);
  connect(created, SIGNAL(taskSubjectChanged(QObject *)), this,
          SLOT(handleTaskSubjectChanged(QObject *)), Qt::UniqueConnection);
  connect(created, SIGNAL(subjectChanged()), this, SLOT(handleTaskListSubjectChanged()),
          Qt::UniqueConnection);
  connect(created, SIGNAL(destroyed()), this, SLOT(handleTaskListDestroyed()),
          Qt::UniqueConnection);
  created->blockSignals(signalsBlocked());
  created->setInitialized(true);
  return created;
}

bool KxQMacroTaskData::isTaskListEmpty(int index)
{
  if (index != 0)
    return true;
  Guard guard(*this);
  return myTaskList == nullptr || myTaskList->isEmpty();
}

void KxQMacroTaskData::rebuildTaskClassList(int excludeIndex)
{
  Guard guard(*this);
  myTaskClassList.clear();
  if (myTaskList == nullptr)
    return;
  for (int i = 0; i < myTaskList->taskCount(); ++i)
  {
    if (i == excludeIndex)
      continue;
    KxQTaskData *task = myTaskList->taskAt(i);
    if (!KXQ_ASSERT(task != NULL, UNIT))
      continue;
    for (const QString &taskClass : task->taskClassList())
    {
      const std::string key = taskClass.toUtf8().toStdString();
      if (!taskClass.isEmpty() &&
          std::find(myTaskClassList.begin(), myTaskClassList.end(), key) == myTaskClassList.end())
        myTaskClassList.push_back(key);
    }
  }
}

void KxQMacroTaskData::handleTaskAdded(const QString &taskListName, const QString &taskName,
                                       int taskIndex)
{
  rebuildTaskClassList(-1);
  bool isLoop = false;
  {
    Guard guard(*this);
    allowedTaskClasses();
    isLoop = myReferenceLoop;
  }
  if (!isLoop)
    emit taskAdded(taskListName, 0, taskName, taskIndex);
}

void KxQMacroTaskData::handleAboutToRemoveTask(const QString &taskListName, const QString &taskName,
                                               int taskIndex)
{
  rebuildTaskClassList(taskIndex);
  emit aboutToRemoveTask(taskListName, 0, taskName, taskIndex);
}

void KxQMacroTaskData::handleTaskSubjectChanged(QObject *)
{
  postSubjectChanged();
}

void KxQMacroTaskData::handleTaskListSubjectChanged()
{
  {
    Guard guard(*this);
    if (!KXQ_ASSERT_TEXT(myTaskList != nullptr, "myTaskList != NULL", UNIT))
      return;
    if (myReferenceLoop)
      return;
    const QString listName = myTaskList->taskListName();
    if (listName != myName)
    {
      if (myClassName == myName)
        myClassName.clear();
      myName = listName;
    }
  }
  emit subjectChanged();
}

void KxQMacroTaskData::handleTaskListDestroyed()
{
  qDebug("KxQMacroTaskData::handleTaskListDestroyed()");
  Guard guard(*this);
  myTaskList = nullptr;
}

QStringList KxQMacroTaskData::allowedTaskClasses()
{
  Guard guard(*this);
  if (myAllowedClassesActive)
  {
    // The question came back here through references.
    myReferenceLoop = true;
    return QStringList();
  }
  myAllowedClassesActive = true;
  myReferenceLoop = false;
  QStringList result;
  const std::list<KxQTaskData *> referencing = myReferencingTasks;
  for (KxQTaskData *refTask : referencing)
  {
    if (!KXQ_ASSERT_TEXT(refTask != nullptr, "refTask != NULL", UNIT))
      continue;
    if (refTask->parentTaskList() == nullptr)
      continue;
    for (const QString &c : refTask->allowedTaskClasses())
      if (!result.contains(c))
        result.append(c);
  }
  myAllowedClassesActive = false;
  return result;
}

bool KxQMacroTaskData::canContain(KxQTaskData *task)
{
  if (task == nullptr)
    return false;
  const QStringList allowed = allowedTaskClasses();
  if (allowed.isEmpty())
    return true;
  return isAcceptable(this, allowed, task);
}

KxQTaskData *KxQMacroTaskData::findInvalidTask()
{
  KxQTaskListData *list = nullptr;
  {
    Guard guard(*this);
    if (myInvalidSearchActive)
    {
      qDebug() << "KxQMacroTaskData::findInvalidTask()"
               << "recursion detected";
      return nullptr;
    }
    myInvalidSearchActive = true;
    list = myTaskList;
  }
  KxQTaskData *found = list != nullptr ? list->findInvalidTask() : nullptr;
  Guard guard(*this);
  myInvalidSearchActive = false;
  return found;
}

QList<KxQTaskData *> KxQMacroTaskData::referencingTasks()
{
  Guard guard(*this);
  return QList<KxQTaskData *>(myReferencingTasks.begin(), myReferencingTasks.end());
}

void KxQMacroTaskData::addReferencingTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  Guard guard(*this);
  myReferencingTasks.push_back(task);
}

void KxQMacroTaskData::removeReferencingTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  Guard guard(*this);
  myReferencingTasks.remove(task);
}

// ---------------------------------------------------------------------------
// Renames, copies, loading and execution

bool KxQMacroTaskData::rename(const QString &newName, bool emitSignals)
{
  if (!KxQTaskData::rename(newName, emitSignals))
    return false;
  KxQTaskListData *list = nullptr;
  {
    Guard guard(*this);
    list = myTaskList;
  }
  if (list != nullptr)
    list->setTaskListName(newName);
  return true;
}

void KxQMacroTaskData::initAfterLoad()
{
  {
    Guard guard(*this);
    if (testFlags(FLAG_DELETE_PENDING) || myInitDone)
      return;
  }
  KxQTaskData::initAfterLoad();
  rebuildTaskClassList(-1);
}

void KxQMacroTaskData::sendCommand(int robotId, int commandId, const QString &text)
{
  const bool hasCommander = KxQHooks::sendCommand(robotId, commandId, {text});
  KXQ_ASSERT_TEXT(hasCommander, "cmdr != NULL", UNIT);
}

void KxQMacroTaskData::execute(int robotId, bool, const QString &)
{
  sendCommand(robotId, KxQHooks::EXECUTE_MACRO, taskName());
}

void KxQMacroTaskData::copyMacroTo(KxQMacroTaskData *target)
{
  KxQTaskData::copyDataTo(target);
  KxQTaskListData *list = nullptr;
  {
    Guard guard(*this);
    list = myTaskList;
  }
  if (list != nullptr && !list->isEmpty())
  {
    KxQTaskListData *targetList = target->taskList(0);
    if (KXQ_ASSERT_TEXT(targetList != nullptr, "tgtList != NULL", UNIT))
      targetList->appendClonesOf(list);
  }
  target->rebuildTaskClassList(-1);
}

void KxQMacroTaskData::copyDataTo(KxQTaskData *target)
{
  auto *targetMacro = dynamic_cast<KxQMacroTaskData *>(target);
  if (!KXQ_ASSERT(targetMacro != NULL, UNIT))
    return;
  copyMacroTo(targetMacro);
}

KxQTaskData *KxQMacroTaskData::clone()
{
  auto *copy = new KxQMacroTaskData(taskName(), description(), owner(), nullptr, nullptr,
                                    myConstructionFlag);
  copy->taskList(0);
  return fillClone(copy);
}
