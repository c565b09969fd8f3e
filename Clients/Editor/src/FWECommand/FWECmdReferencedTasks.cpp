#include "FWECommand/FWECmdReferencedTasks.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWECmdTaskList.h"
#include "KxQArgModel/KxQArgChangeParamRefValuesVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QDebug>
#include <QPersistentModelIndex>

#include <algorithm>
#include <memory>

namespace
{
// The task actions' own unit: their assertions keep their source.
const char *const REFERENCES_UNIT = "FWEGui/FWEActionsTasks";

/// The kinds of list a referencing row can sit in when it has no parent
/// row: inside a task's parameters, inside a map object's parameters.
enum HolderKind
{
  HELD_BY_TASK_PARAMS = -2,
  HELD_BY_OBJECT_PARAMS = -3
};

/// A copy of the owner's parameters with every value of the kind naming
/// the deleted task cleared; owned by the caller.
KxQArgModel *clearedParams(KxQArgModel *params, const QString &name, int kind)
{
  KxQArgModel *copy = params->clone();
  KxQArgChangeParamRefValuesVisitor visitor(name, QString(), kind);
  copy->visit(&visitor);
  return copy;
}

FWECommand *paramCommandFor(const QModelIndex &row, KxQMap *map)
{
  auto *task = static_cast<KxQTaskData *>(
      row.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  if (task == nullptr)
    return nullptr;
  int kind = KxQConfigData::REFERENCE_NONE;
  if (task->isCoordTask())
    kind = KxQConfigData::REFERENCE_MAP_ITEM;
  else if (task->isMacro())
    kind = KxQConfigData::REFERENCE_MACRO;
  const QString name = task->className();
  // The row's model belongs to a parameter model, which belongs to the
  // task or map object whose parameters hold the reference.
  QObject *owner = nullptr;
  if (const QAbstractItemModel *model = row.model())
    if (QObject *paramModel = model->QObject::parent())
      owner = paramModel->parent();
  const int listType = row.data(KxQTaskModelInterface::TASK_PARENTLIST_LIST_TYPE_ROLE).toInt();
  if (listType == HELD_BY_TASK_PARAMS)
  {
    auto *owningTask = qobject_cast<KxQTaskData *>(owner);
    if (!KXQ_ASSERT_TEXT((owningTask != NULL) && (owningTask->params() != NULL),
                         "(owningTask != NULL) && (owningTask->params() != NULL)", REFERENCES_UNIT))
      return nullptr;
    KxQTaskModel *ownerModel = KxQTaskData::findTaskModel(owningTask);
    const QModelIndex owningIndex =
        ownerModel != nullptr ? ownerModel->indexForTask(owningTask) : QModelIndex();
    if (!KXQ_ASSERT_TEXT(owningIndex.isValid(), "owningIndex.isValid()", REFERENCES_UNIT))
      return nullptr;
    std::unique_ptr<KxQArgModel> copy(clearedParams(owningTask->params(), name, kind));
    return new FWECmdTaskSetParams(owningIndex, copy.get());
  }
  if (listType == HELD_BY_OBJECT_PARAMS)
  {
    auto *owningCoord = qobject_cast<KxQCoordDataSubject *>(owner);
    if (!KXQ_ASSERT_TEXT((owningCoord != NULL) && (owningCoord->params() != NULL),
                         "(owningCoord != NULL) && (owningCoord->params() != NULL)",
                         REFERENCES_UNIT))
      return nullptr;
    std::unique_ptr<KxQArgModel> copy(clearedParams(owningCoord->params(), name, kind));
    return new FWECmdMapItemSetParams(map, owningCoord, copy->args());
  }
  qDebug() << "FWEActionsTasks::removeReferencedTasks()"
           << "unexpected task list type =" << listType;
  return nullptr;
}
} // namespace

QList<FWECommand *> FWECmdReferencedTasks::removeCommands(const QModelIndexList &rows, KxQMap *map)
{
  QList<QPersistentModelIndex> sorted;
  for (const QModelIndex &row : rows)
    sorted.append(QPersistentModelIndex(row));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QPersistentModelIndex &a, const QPersistentModelIndex &b)
                   { return a.row() > b.row(); });
  QList<FWECommand *> commands;
  for (const QPersistentModelIndex &persistent : sorted)
  {
    const QModelIndex row = persistent;
    if (!KXQ_ASSERT_TEXT(row.isValid(), "index.isValid()", REFERENCES_UNIT))
      continue;
    FWECommand *command = nullptr;
    if (row.parent().isValid())
      command = new FWECmdTaskListRemove(row.parent(), row.row(), QList<FWECommand *>());
    else
      command = paramCommandFor(row, map);
    if (command != nullptr)
      commands.append(command);
  }
  return commands;
}
