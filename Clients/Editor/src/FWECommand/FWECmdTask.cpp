#include "FWECommand/FWECmdTask.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdTask";

QString taskText(const char *text)
{
  return QCoreApplication::translate("KxQTaskData", text);
}

KxQArgModel *taskParams(const QModelIndex &index)
{
  return static_cast<KxQArgModel *>(
      index.data(KxQTaskModelInterface::TASK_PARAMETERS_ROLE).value<void *>());
}

KxQTaskData *taskOf(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(
      index.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
}

/// Same rows and names in the same order, names compared ignoring case.
bool hasSameParamLayout(KxQArgModel *a, KxQArgModel *b)
{
  const std::list<KxConfigArg> &argsA = a->args();
  const std::list<KxConfigArg> &argsB = b->args();
  if (argsA.size() != argsB.size())
    return false;
  auto itB = argsB.begin();
  for (auto itA = argsA.begin(); itA != argsA.end(); ++itA, ++itB)
    if (QString::fromUtf8(itA->getName())
            .compare(QString::fromUtf8(itB->getName()), Qt::CaseInsensitive) != 0)
      return false;
  return true;
}
} // namespace

FWECmdTask::FWECmdTask(const QModelIndex &taskIndex, int column)
    : FWECmdTaskModelBase(taskIndex, column)
{
}

FWECmdTask::~FWECmdTask() = default;

QString FWECmdTask::displayName(const QModelIndex &index)
{
  if (!index.isValid())
    return QString();
  return index.model()->index(index.row(), 0, index.parent()).data(Qt::DisplayRole).toString();
}

bool FWECmdTask::setTaskData(const QVariant &value, int role)
{
  const QModelIndex index = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(index.isValid() && (model != nullptr),
                       "taskModelIndex().isValid() && (taskModel() != NULL)", UNIT))
    return false;
  if (model->setData(index, value, role))
    markRouteInfoEdited();
  return true;
}

// ---------------------------------------------------------------------------

FWECmdTaskRename::FWECmdTaskRename(const QModelIndex &taskIndex, const QString &newName)
    : FWECmdTask(taskIndex, KxQTaskModelInterface::TASK_TASKNAME_COLUMN), myNewName(newName)
{
  const QModelIndex index = this->taskIndex();
  if (!KXQ_ASSERT_TEXT(taskModel() != nullptr, "model != NULL", UNIT))
  {
    myNewName.clear();
    return;
  }
  if (index.data(KxQTaskModelInterface::IS_TASK_GOAL_ROLE).toBool())
  {
    myOldName = displayName(index);
    setDataKind(MAP_DATA);
  }
  else
    myOldName = index.data(Qt::DisplayRole).toString();
  const bool isNameEditable =
      index.data(KxQTaskModelInterface::IS_TASK_NAME_EDITABLE_ROLE).toBool();
  if (!KXQ_ASSERT(isNameEditable, UNIT))
    myNewName = myOldName;
  setText(taskText("Rename %1 to %2").arg(myOldName, myNewName));
}

void FWECmdTaskRename::execute()
{
  setTaskData(myNewName, Qt::EditRole);
}

void FWECmdTaskRename::unexecute()
{
  setTaskData(myOldName, Qt::EditRole);
}

// ---------------------------------------------------------------------------

FWECmdTaskSetDescription::FWECmdTaskSetDescription(const QModelIndex &taskIndex,
                                                   const QString &newDescription, bool force)
    : FWECmdTask(taskIndex, KxQTaskModelInterface::TASK_DESCRIPTION_COLUMN),
      myNewDescription(newDescription), myIsForce(force)
{
  const QModelIndex index = this->taskIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "taskIndex.isValid()", UNIT))
    return;
  myOldDescription = index.data(Qt::DisplayRole).toString();
  const bool isDescEditable =
      index.data(KxQTaskModelInterface::IS_TASK_DESCRIPTION_EDITABLE_ROLE).toBool();
  if (!force && !KXQ_ASSERT(isDescEditable, UNIT))
    myNewDescription = myOldDescription;
  setText(taskText("Change description of %1").arg(displayName(index)));
}

void FWECmdTaskSetDescription::execute()
{
  setTaskData(myNewDescription, Qt::EditRole);
}

void FWECmdTaskSetDescription::unexecute()
{
  setTaskData(myOldDescription, Qt::EditRole);
}

// ---------------------------------------------------------------------------

FWECmdTaskChangeClasses::FWECmdTaskChangeClasses(const QModelIndex &taskIndex,
                                                 const QStringList &newClasses)
    : FWECmdTask(taskIndex, -1), myNewClasses(newClasses)
{
  const QModelIndex index = this->taskIndex();
  if (!index.isValid())
    return;
  myOldClasses = index.data(KxQTaskModelInterface::TASK_CLASS_LIST_ROLE).toStringList();
  setText(taskText("Change %1 classes").arg(displayName(index)));
}

void FWECmdTaskChangeClasses::execute()
{
  setTaskData(myNewClasses, KxQTaskModelInterface::TASK_CLASS_LIST_ROLE);
}

void FWECmdTaskChangeClasses::unexecute()
{
  setTaskData(myOldClasses, KxQTaskModelInterface::TASK_CLASS_LIST_ROLE);
}

// ---------------------------------------------------------------------------

FWECmdTaskChangeParams::FWECmdTaskChangeParams(const QModelIndex &taskIndex, KxQArgModel *newParams)
    : FWECmdTask(taskIndex, -1), myWasValid(true)
{
  const QModelIndex index = this->taskIndex();
  if (!index.isValid())
    return;
  if (KxQTaskData *task = taskOf(index))
    myWasValid = task->isValid();
  if (KxQArgModel *current = taskParams(index))
    myOldParams = current->clone();
  if (newParams != nullptr)
    myNewParams = newParams->clone();
  setText(taskText("Change %1 parameters").arg(displayName(index)));
}

FWECmdTaskChangeParams::~FWECmdTaskChangeParams()
{
  delete myOldParams.data();
  delete myNewParams.data();
}

void FWECmdTaskChangeParams::execute()
{
  if (myNewParams)
    setTaskData(QVariant::fromValue<void *>(myNewParams.data()),
                KxQTaskModelInterface::TASK_CHANGE_PARAMETERS_ROLE);
}

void FWECmdTaskChangeParams::unexecute()
{
  if (!myOldParams)
    return;
  if (!setTaskData(QVariant::fromValue<void *>(myOldParams.data()),
                   KxQTaskModelInterface::TASK_CHANGE_PARAMETERS_ROLE))
    return;
  if (KxQTaskData *task = taskOf(taskIndex()))
    task->setValid(myWasValid);
}

// ---------------------------------------------------------------------------

FWECmdTaskSetParams::FWECmdTaskSetParams(const QModelIndex &taskIndex, KxQArgModel *newParams)
    : FWECmdTask(taskIndex, -1)
{
  const QModelIndex index = this->taskIndex();
  if (!index.isValid())
    return;
  KxQArgModel *current = taskParams(index);
  if (current != nullptr && newParams != nullptr && hasSameParamLayout(current, newParams))
  {
    myOldParams = current->clone();
    myNewParams = newParams->clone();
    myOldParams->setParent(current->QObject::parent());
    myNewParams->setParent(current->QObject::parent());
  }
  else
    qDebug("FWECmdTaskSetParams::ctor params don't match for task %s ",
           qUtf8Printable(
               index.model()
                   ->index(index.row(), KxQTaskModelInterface::TASK_TASKNAME_COLUMN, index.parent())
                   .data(Qt::DisplayRole)
                   .toString()));
  setText(taskText("Edit %1 parameters").arg(displayName(index)));
}

void FWECmdTaskSetParams::execute()
{
  if (myNewParams && myOldParams)
    setTaskData(QVariant::fromValue<void *>(myNewParams.data()),
                KxQTaskModelInterface::TASK_PARAMETERS_ROLE);
}

void FWECmdTaskSetParams::unexecute()
{
  if (myNewParams && myOldParams)
    setTaskData(QVariant::fromValue<void *>(myOldParams.data()),
                KxQTaskModelInterface::TASK_PARAMETERS_ROLE);
}
