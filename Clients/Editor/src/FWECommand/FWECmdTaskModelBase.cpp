#include "FWECommand/FWECmdTaskModelBase.h"

#include "FWECore/FWEMapDocument.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasTaskModel.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQTaskModel.h"

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdTaskModelBase";
}

FWECmdTaskModelBase::FWECmdTaskModelBase(const QModelIndex &taskIndex, int column)
    : FWECommand(QString(), TASK_DATA), myColumn(-1)
{
  if (!KXQ_ASSERT(taskIndex.isValid(), UNIT))
    return;
  QModelIndex index = taskIndex;
  if (column >= 0)
    index = taskIndex.model()->index(taskIndex.row(), column, taskIndex.parent());
  myColumn = index.column();
  myTaskIndex = QPersistentModelIndex(index);

  const int mapToolkitId = index.data(KxQTaskModelInterface::MAP_TOOLKIT_ID_ROLE).toInt();
  if (mapToolkitId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(mapToolkitId);
    KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
    if (mapData != nullptr)
      mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  }

  for (QModelIndex up = index; up.isValid(); up = up.parent())
    myAncestorRows.prepend(up.row());

  const QAbstractItemModel *model = index.model();
  if (!KXQ_ASSERT_TEXT(model != nullptr, "model != NULL", UNIT))
    return;
  QObject *parent = model->QObject::parent();
  if (parent == nullptr)
    return;
  myParentObject = parent;
  if (qobject_cast<KxQMapData *>(parent) != nullptr)
    myParentObjectName = QLatin1String("");
  else if (auto *subject = qobject_cast<KxQCoordDataSubject *>(parent))
    myParentObjectName = subject->tag();
}

FWECmdTaskModelBase::~FWECmdTaskModelBase() = default;

QModelIndex FWECmdTaskModelBase::rebuild(KxQTaskModel *model) const
{
  if (model == nullptr || myAncestorRows.isEmpty())
    return QModelIndex();
  QModelIndex index;
  for (int row : myAncestorRows)
  {
    index = model->index(row, myColumn, index);
    if (!index.isValid())
      return QModelIndex();
  }
  return index;
}

QModelIndex FWECmdTaskModelBase::taskIndex() const
{
  if (myTaskIndex.isValid())
    return QModelIndex(myTaskIndex);
  if (myParentObject)
  {
    KxQHasTaskModel *holder = qobject_cast<KxQHasTaskModel *>(myParentObject.data());
    return holder != nullptr ? rebuild(holder->taskModel()) : QModelIndex();
  }
  if (myParentObjectName.isEmpty())
    return QModelIndex();
  FWEMapDocument *window = FWEMapDocument::of(object());
  KxQMapData *mapData = window != nullptr ? window->mapData() : nullptr;
  if (mapData == nullptr)
    return QModelIndex();
  KxQCoordDataSubject *subject = mapData->findObject(myParentObjectName);
  return subject != nullptr ? rebuild(subject->taskModel()) : QModelIndex();
}

KxQTaskModel *FWECmdTaskModelBase::taskModel() const
{
  const QModelIndex index = taskIndex();
  if (!index.isValid())
    return nullptr;
  return qobject_cast<KxQTaskModel *>(const_cast<QAbstractItemModel *>(index.model()));
}

void FWECmdTaskModelBase::markRouteInfoEdited() const
{
  KxQTaskModel *model = taskModel();
  QObject *holder = model != nullptr ? model->QObject::parent() : nullptr;
  KxQMapData *mapData = qobject_cast<KxQMapData *>(holder);
  if (mapData == nullptr)
    if (auto *subject = qobject_cast<KxQCoordDataSubject *>(holder))
      mapData = subject->mapData();
  if (mapData != nullptr)
    mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
}
