#include "FWECommand/FWETaskUndoProxyModel.h"

#include "FWECommand/FWECmdItemTaskModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMapDocument.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWETaskUndoProxyModel";
}

FWETaskUndoProxyModel::FWETaskUndoProxyModel(QObject *undoStack, QObject *parent)
    : KxQAbstractIdentityProxyModel(parent), myUndoStackPtr(qobject_cast<FWEUndoStack *>(undoStack))
{
  myCommandRoles << Qt::EditRole << KxQTaskModelInterface::TASK_CLASS_LIST_ENABLE_ROLE
                 << KxQTaskModelInterface::TASK_CLASS_LIST_DISABLE_ROLE
                 << KxQTaskModelInterface::IS_ROW_DRAG_TARGET_ROLE;
}

FWETaskUndoProxyModel::~FWETaskUndoProxyModel() = default;

KxQAbstractIdentityProxyModel *FWETaskUndoProxyModel::clone()
{
  return new FWETaskUndoProxyModel(myUndoStackPtr.data(), nullptr);
}

QVariant FWETaskUndoProxyModel::data(const QModelIndex &index, int role) const
{
  if (role == KxQTaskModelInterface::IS_ROW_DRAG_TARGET_ROLE)
    return index.isValid() && QPersistentModelIndex(index) == myDragTarget;
  return QAbstractProxyModel::data(index, role);
}

bool FWETaskUndoProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (!KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return false;
  if (!myCommandRoles.contains(role))
  {
    QModelIndex sourceIndex;
    if (index.isValid())
    {
      sourceIndex = mapToSource(index);
      if (!KXQ_ASSERT(sourceIndex.isValid(), UNIT))
        return false;
    }
    return sourceModel()->setData(sourceIndex, value, role);
  }
  if (role == KxQTaskModelInterface::IS_ROW_DRAG_TARGET_ROLE)
  {
    if (QPersistentModelIndex(index) != myDragTarget)
    {
      const QModelIndex old = myDragTarget;
      myDragTarget = index;
      if (old.isValid())
        emit dataChanged(old, old);
      if (index.isValid())
        emit dataChanged(index, index);
    }
    return true;
  }
  if (role == Qt::EditRole)
  {
    const QModelIndex sourceIndex = mapToSource(index);
    if (!KXQ_ASSERT(sourceIndex.isValid(), UNIT))
      return true;
    if (value.toString() == sourceModel()->data(sourceIndex, Qt::EditRole).toString())
      return true;
  }
  if (!myUndoStackPtr)
  {
    KXQ_ASSERT_TEXT(false, "myUndoStackPtr", UNIT);
    return sourceModel()->setData(mapToSource(index), value, role);
  }
  auto *command = new FWECmdItemTaskModel(this, index, value, role);
  if (role != Qt::EditRole)
    connect(command, SIGNAL(undoRedoSignal()), this, SLOT(onUndoRedoSignal()));
  KxQConfigData::ReferenceArgType refType = KxQConfigData::REFERENCE_NONE;
  if (index.data(KxQTaskModelInterface::IS_TASK_COORD_DATA_ROLE).toBool())
    refType = KxQConfigData::REFERENCE_MAP_ITEM;
  else if (index.data(KxQTaskModelInterface::IS_TASK_MACRO_ROLE).toBool())
    refType = KxQConfigData::REFERENCE_MACRO;
  const QString oldName = index.data(Qt::DisplayRole).toString();
  const QString text = command->text();
  myUndoStackPtr->beginMacro(text);
  if (role == Qt::EditRole)
  {
    if (FWEMapDocument *window = FWEMapDocument::of(myUndoStackPtr->owner()))
      window->markConfigWindowEdited(oldName, refType, text);
  }
  myUndoStackPtr->push(command);
  myUndoStackPtr->endMacro();
  return true;
}

void FWETaskUndoProxyModel::onUndoRedoSignal()
{
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}
