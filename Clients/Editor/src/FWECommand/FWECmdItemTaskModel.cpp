#include "FWECommand/FWECmdItemTaskModel.h"

#include "FWECommand/FWETaskUndoProxyModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdItemTaskModel";
const int ITEM_ENABLE_ROLE = KxQTaskModelInterface::TASK_CLASS_LIST_ENABLE_ROLE;
const int ITEM_DISABLE_ROLE = KxQTaskModelInterface::TASK_CLASS_LIST_DISABLE_ROLE;

QString goalListLabel(int listIndex)
{
  switch (listIndex)
  {
  case 0:
    return QStringLiteral("_everyBefore");
  case 1:
    return QStringLiteral("before this goal");
  case 2:
    return QStringLiteral("after this goal");
  case 3:
    return QStringLiteral("_everyAfter");
  default:
    return QString();
  }
}
} // namespace

FWECmdItemTaskModel::FWECmdItemTaskModel(FWETaskUndoProxyModel *model, const QModelIndex &index,
                                         const QVariant &newValue, int role)
    : QObject(nullptr), FWECmdTaskModelBase(KxQTaskModel::toTaskModelIndex(index)),
      myNewValue(newValue), myRole(role), myListIndex(-1)
{
  if (!KXQ_ASSERT_TEXT(model != nullptr, "model != NULL", UNIT))
    return;
  if (role != ITEM_ENABLE_ROLE && role != ITEM_DISABLE_ROLE)
  {
    myOldValue = index.data(role);
    myLabel = index.data(Qt::DisplayRole).toString();
  }
  else
  {
    myNewValue = (role == ITEM_ENABLE_ROLE);
    myListIndex = newValue.toInt();
    const int bits = index.data(KxQTaskModelInterface::TASK_ENABLED_LISTS_ROLE).toInt();
    const QString taskName = index.data(Qt::DisplayRole).toString();
    if (myListIndex >= 0 && myListIndex <= 3)
    {
      myOldValue = bool(bits & (1 << myListIndex));
      myLabel = QStringLiteral("%1 %2").arg(taskName, goalListLabel(myListIndex));
    }
  }
  if (myLabel != myOldValue.toString())
    setText(QCoreApplication::translate("KxQTaskData", "Change %1: %2 to %3")
                .arg(myLabel, myOldValue.toString(), myNewValue.toString()));
  else
    setText(QCoreApplication::translate("KxQTaskData", "Rename %1 to %2")
                .arg(myLabel, myNewValue.toString()));
}

FWECmdItemTaskModel::~FWECmdItemTaskModel() = default;

int FWECmdItemTaskModel::id() const
{
  return 1;
}

bool FWECmdItemTaskModel::mergeWith(const QUndoCommand *other)
{
  Q_UNUSED(other);
  return false;
}

void FWECmdItemTaskModel::execute()
{
  const QModelIndex index = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(index.isValid() && (model != nullptr),
                       "taskModelIndex().isValid() && (taskModel() != NULL)", UNIT))
    return;
  if (myRole != ITEM_ENABLE_ROLE && myRole != ITEM_DISABLE_ROLE)
    model->setData(index, myNewValue, myRole);
  else
    model->setData(index, myListIndex, myRole);
  emit undoRedoSignal();
}

void FWECmdItemTaskModel::unexecute()
{
  const QModelIndex index = taskIndex();
  KxQTaskModel *model = taskModel();
  if (!KXQ_ASSERT_TEXT(index.isValid() && (model != nullptr),
                       "taskModelIndex().isValid() && (taskModel() != NULL)", UNIT))
    return;
  if (myRole == ITEM_ENABLE_ROLE)
    model->setData(index, myListIndex, ITEM_DISABLE_ROLE);
  else if (myRole == ITEM_DISABLE_ROLE)
    model->setData(index, myListIndex, ITEM_ENABLE_ROLE);
  else
    model->setData(index, myOldValue, Qt::EditRole);
  emit undoRedoSignal();
}
