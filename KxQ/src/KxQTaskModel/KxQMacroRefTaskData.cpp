#include "KxQTaskModel/KxQMacroRefTaskData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQTaskDataVisitor.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "config/KxArgumentBuilder.h"

#include <algorithm>
#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQMacroRefTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQMacroRefTaskData::KxQMacroRefTaskData(KxQMacroTaskData *macro, QObject *parent,
                                         const char *objectName)
    : KxQTaskData(macro != nullptr ? macro->taskName() : QString(),
                  macro != nullptr ? macro->description() : QString(), QString(),
                  macro != nullptr ? macro->owner() : nullptr, parent, objectName, true),
      myInAllowedClasses(false), myIsWalking(false)
{
  setMacroTask(macro);
}

KxQMacroRefTaskData::~KxQMacroRefTaskData()
{
  if (KxQMacroTaskData *macro = myTask.data())
    macro->removeReferencingTask(this);
}

KxQMacroTaskData *KxQMacroRefTaskData::macroTask()
{
  return myTask.data();
}

void KxQMacroRefTaskData::setMacroTask(KxQMacroTaskData *macro)
{
  KxQMacroTaskData *old = myTask.data();
  if (old != nullptr)
  {
    disconnect(old, nullptr, this, nullptr);
    old->removeReferencingTask(this);
  }
  {
    Guard guard(*this);
    myTask = macro;
    KxQChangeStamp::bump();
  }
  if (macro == nullptr)
    return;
  // Typed: a reference is made for every goal of a map, by name each
  // connection costs a look-up.
  using Self = KxQMacroRefTaskData;
  connect(macro, &KxQTaskData::taskAdded, this, &Self::handleTaskAdded);
  connect(macro, &KxQTaskData::aboutToRemoveTask, this, &Self::handleAboutToRemoveTask);
  connect(macro, qOverload<QString>(&KxQTaskData::taskNameChanged), this,
          qOverload<QString>(&Self::handleTaskNameChanged));
  connect(macro, qOverload<QString, QString>(&KxQTaskData::taskNameChanged), this,
          qOverload<QString, QString>(&Self::handleTaskNameChanged));
  connect(macro, &KxQTaskData::taskParamsChanged, this, &Self::handleTaskParamsChanged);
  connect(macro, &KxQTaskData::aboutToBeRemoved, this, &Self::handleAboutToBeRemoved);
  connect(macro, &QObject::destroyed, this, &Self::handleTaskDataDestroyed);
  connect(macro, &KxQDataSubject::subjectChanged, this, &KxQDataSubject::subjectChanged);
  macro->addReferencingTask(this);
  refillParams();
}

void KxQMacroRefTaskData::refillParams()
{
  KxQArgModel *model = paramModelField();
  KxQMacroTaskData *macro = myTask.data();
  if (model == nullptr || macro == nullptr)
    return;
  model->clear();
  if (KxQArgModel *templateParams = macro->userParams())
  {
    model->copyFrom(*templateParams);
    applyParamsBuilder();
  }
}

void KxQMacroRefTaskData::setParamsBuilder(const KxArgumentBuilder *builder)
{
  if (builder == nullptr || myParamsBuilder != nullptr)
    return;
  myParamsBuilder.reset(new KxArgumentBuilder(*builder));
  applyParamsBuilder();
}

bool KxQMacroRefTaskData::applyParamsBuilder()
{
  KxQArgModel *model = paramModelField();
  if (myParamsBuilder == nullptr || model == nullptr)
    return false;
  return model->copyArgsToValues(myParamsBuilder.get());
}

void KxQMacroRefTaskData::setParamValues(const QStringList &values)
{
  KxQArgModel *model = paramModelField();
  if (model == nullptr)
    return;
  for (int i = 0; i < values.size() && i < model->rowCount(); ++i)
    model->setData(model->index(i, KxQArgModel::VALUE_COLUMN), values.at(i), Qt::EditRole);
}

QString KxQMacroRefTaskData::taskName()
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->taskName() : tr("Unresolved Macro");
}

QString KxQMacroRefTaskData::className()
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->className() : tr("Unresolved Macro");
}

QString KxQMacroRefTaskData::description()
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->description() : QString(QLatin1String(""));
}

QStringList KxQMacroRefTaskData::taskClassList()
{
  KxQMacroTaskData *macro = myTask.data();
  if (macro == nullptr)
    return QStringList();
  if (!macro->isInitialized())
    macro->initAfterLoad();
  return macro->taskClassList();
}

bool KxQMacroRefTaskData::executesMacro()
{
  return true;
}

void KxQMacroRefTaskData::accept(KxQTaskDataVisitor *visitor)
{
  if (visitor != nullptr)
    visitor->visitMacroRefTask(this);
}

KxQTaskData *KxQMacroRefTaskData::clone()
{
  KxQMacroTaskData *macro = myTask.data();
  if (macro == nullptr)
    return nullptr;
  return fillClone(new KxQMacroRefTaskData(macro), false);
}

bool KxQMacroRefTaskData::hasLoop(QString *loopTaskName)
{
  {
    Guard guard(*this);
    if (myIsWalking)
    {
      if (loopTaskName != nullptr && loopTaskName->isNull())
        *loopTaskName = taskName();
      return true;
    }
    myIsWalking = true;
  }
  KxQMacroTaskData *macro = myTask.data();
  const bool result = macro != nullptr && macro->hasLoop(loopTaskName);
  Guard guard(*this);
  myIsWalking = false;
  return result;
}

void KxQMacroRefTaskData::copyDataTo(KxQTaskData *target)
{
  auto *targetMacroRef = dynamic_cast<KxQMacroRefTaskData *>(target);
  if (!KXQ_ASSERT(targetMacroRef != NULL, UNIT))
    return;
  KxQTaskData::copyDataTo(targetMacroRef);
  if (myParamsBuilder != nullptr && targetMacroRef->myParamsBuilder == nullptr)
    targetMacroRef->setParamsBuilder(myParamsBuilder.get());
}

int KxQMacroRefTaskData::templateParamCount()
{
  KxQMacroTaskData *macro = myTask.data();
  KxQArgModel *templateParams = macro != nullptr ? macro->userParams() : nullptr;
  return templateParams != nullptr ? templateParams->rowCount() : 0;
}

bool KxQMacroRefTaskData::restrictTaskClasses(const QStringList &classes)
{
  Guard guard(*this);
  if (myOwnClasses.empty())
  {
    KxQ::copyList(&myOwnClasses, classes);
    return true;
  }
  if (classes.isEmpty())
  {
    myOwnClasses.clear();
    return true;
  }
  std::list<std::string> narrowed;
  for (const QString &c : classes)
  {
    const std::string key = c.toUtf8().toStdString();
    if (std::find(myOwnClasses.begin(), myOwnClasses.end(), key) != myOwnClasses.end() &&
        std::find(narrowed.begin(), narrowed.end(), key) == narrowed.end())
      narrowed.push_back(key);
  }
  myOwnClasses = narrowed;
  return true;
}

QStringList KxQMacroRefTaskData::allowedTaskClasses()
{
  {
    Guard guard(*this);
    if (myInAllowedClasses)
      return QStringList();
    myInAllowedClasses = true;
  }
  QStringList result;
  QStringList own;
  {
    Guard guard(*this);
    KxQ::copyList(&own, myOwnClasses);
  }
  KxQTaskListData *holder = parentTaskList();
  if (holder != nullptr && holder->taskListType() < 0 && findTaskModel(this) != nullptr)
  {
    if (KxQTaskData *parent = parentTask())
    {
      const QStringList parentClasses = parent->allowedTaskClasses();
      if (own.isEmpty())
        result = parentClasses;
      else if (parentClasses.isEmpty())
        result = own;
      else
        for (const QString &c : parentClasses)
          if (own.contains(c))
            result.append(c);
    }
    else
      result = own;
  }
  Guard guard(*this);
  myInAllowedClasses = false;
  return result;
}

// ---------------------------------------------------------------------------
// Following the macro

void KxQMacroRefTaskData::handleTaskNameChanged(QString taskName)
{
  emit taskNameChanged(taskName);
}

void KxQMacroRefTaskData::handleTaskNameChanged(QString taskName, QString oldName)
{
  emit taskNameChanged(taskName, oldName);
}

void KxQMacroRefTaskData::handleTaskParamsChanged()
{
  if (!KXQ_ASSERT_TEXT((paramModelField() != nullptr) && (myTask != nullptr),
                       "(myParams != NULL) && (myTask != NULL)", UNIT))
    return;
  refillParams();
}

void KxQMacroRefTaskData::handleAboutToBeRemoved(QString taskListName)
{
  emit aboutToBeRemoved(taskListName);
}

void KxQMacroRefTaskData::handleTaskAdded(QString taskListName, int, QString taskName,
                                          int taskIndex)
{
  KxQMacroTaskData *macro = myTask.data();
  KxQTaskListData *list = macro != nullptr ? macro->taskList(0) : nullptr;
  if (list != nullptr && list->taskAt(taskIndex) == this)
    return;
  emit taskAdded(taskListName, 0, taskName, taskIndex);
  emit subjectChanged();
}

void KxQMacroRefTaskData::handleAboutToRemoveTask(QString taskListName, int, QString taskName,
                                                  int taskIndex)
{
  emit aboutToRemoveTask(taskListName, 0, taskName, taskIndex);
  emit subjectChanged();
}

void KxQMacroRefTaskData::handleTaskDataDestroyed()
{
  Guard guard(*this);
  myTask.clear();
}

// ---------------------------------------------------------------------------
// The macro's lists

int KxQMacroRefTaskData::taskListCount()
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->taskListCount() : 0;
}

KxQTaskListData *KxQMacroRefTaskData::taskList(int index)
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->taskList(index) : nullptr;
}

bool KxQMacroRefTaskData::isTaskListEmpty(int index)
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->isTaskListEmpty(index) : true;
}

bool KxQMacroRefTaskData::canContain(KxQTaskData *task)
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr && macro->canContain(task);
}

KxQTaskData *KxQMacroRefTaskData::findInvalidTask()
{
  KxQMacroTaskData *macro = myTask.data();
  return macro != nullptr ? macro->findInvalidTask() : nullptr;
}
