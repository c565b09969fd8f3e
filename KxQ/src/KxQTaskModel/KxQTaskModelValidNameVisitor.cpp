#include "KxQTaskModel/KxQTaskModelValidNameVisitor.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

KxQTaskModelValidNameVisitor::KxQTaskModelValidNameVisitor(const QString &name)
    : myName(name), myTaskLocation(QLatin1String("")), myStatus(KxQTaskData::TASK_NAME_OK)
{
}

bool KxQTaskModelValidNameVisitor::isModelChanged()
{
  return false;
}

bool KxQTaskModelValidNameVisitor::visitTask(const QModelIndex &index)
{
  if (myName.isEmpty())
  {
    myStatus = KxQTaskData::TASK_NAME_EMPTY;
    return false;
  }
  if (index.data(Qt::DisplayRole).toString() != myName)
    return true;
  myStatus = KxQTaskData::TASK_NAME_IN_LIST;
  if (index.data(KxQTaskModelInterface::IS_TASK_GOAL_ROLE).toBool())
    myTaskLocation = QStringLiteral("Goal");
  else if (index.data(KxQTaskModelInterface::IS_TASK_MACRO_ROLE).toBool())
    myTaskLocation = QStringLiteral("Macro");
  else if (index.data(KxQTaskModelInterface::IS_TASK_MACRO_TEMPLATE_ROLE).toBool())
    myTaskLocation = QStringLiteral("Macro Template");
  else if (KxQTaskData *task = taskForIndex(index))
    myTaskLocation = task->className();
  else
    KXQ_ASSERT_TEXT(false, "task != NULL", "KxQTaskModel/KxQTaskModelValidNameVisitor");
  return false;
}

KxQTaskData::TaskNameStatus KxQTaskModelValidNameVisitor::status() const
{
  return myStatus;
}

QString KxQTaskModelValidNameVisitor::taskLocation() const
{
  return myTaskLocation;
}
