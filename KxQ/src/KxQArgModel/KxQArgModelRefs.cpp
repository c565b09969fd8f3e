// Reference parameters: the tasks that stand for the map objects, macros
// and routes that parameters name, kept in the reference-task model.

#include "KxQArgModel/KxQArgModel.h"

#include "KxQArgModel/KxQArgFindRefObjectVisitor.h"
#include "KxQArgModel/KxQArgUpdateRefObjectVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskFindIndexVisitor.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModel";
} // namespace

KxQTaskModel *KxQArgModel::argTaskModel()
{
  return myArgTaskModel;
}

void *KxQArgModel::argTaskModelPointer() const
{
  return static_cast<QAbstractItemModel *>(myArgTaskModel);
}

void KxQArgModel::updateRefObjects(bool *isOk)
{
  if (isOk != nullptr)
    *isOk = false;
  if (myMapData == nullptr)
    return;
  KxQArgUpdateRefObjectVisitor visitor(myMapData.data(), this);
  visit(&visitor);
  if (isOk != nullptr)
    *isOk = visitor.isUpdateOk();
}

void KxQArgModel::clearRefObjects()
{
  KxQArgUpdateRefObjectVisitor visitor(nullptr, this);
  visit(&visitor);
}

void KxQArgModel::updateRefObject(const QModelIndex &index)
{
  KxQArgUpdateRefObjectVisitor visitor(myMapData.data(), this);
  visitor.visitArgData(index.sibling(index.row(), 0));
}

void KxQArgModel::releaseRowReferences(const QModelIndex &parent, int first, int last)
{
  // Bindings live in this model's reference-task model only when it has one.
  if (myArgTaskModel == nullptr)
    return;
  KxQArgUpdateRefObjectVisitor visitor(nullptr, this);
  for (int row = first; row <= last; ++row)
  {
    const QModelIndex rowIndex = index(row, 0, parent);
    if (!rowIndex.isValid())
      continue;
    visitor.visitArgData(rowIndex);
    visit(this, &visitor, rowIndex);
  }
}

void KxQArgModel::setArgTaskModelData(int value, int field)
{
  if (myArgTaskModel == nullptr)
    return;
  myArgTaskModel->setData(QModelIndex(), value,
                          field == ARG_TASK_OWNER_ROBOT_ID ? KxQTaskModel::ROBOT_ID_ROLE
                                                           : KxQTaskModel::MAP_TOOLKIT_ID_ROLE);
}

void KxQArgModel::addRefObjectTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "taskData != NULL", UNIT))
    return;
  if (myArgTaskModel == nullptr)
  {
    myArgTaskModel = new KxQTaskModel(myOwnerRobotId, myRobotId, -1, this);
    initArgTaskModelOwner();
  }
  if (!myArgTaskModel->appendTask(task, QModelIndex()))
    qDebug("KxQArgModel::addRefObjectTask() error adding task to arg references");
}

void KxQArgModel::removeRefObjectTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "taskData != NULL", UNIT))
    return;
  // A copy of a parameter shares its reference task with the original;
  // only the model that keeps the task removes it.
  if (myArgTaskModel == nullptr || task->taskModel() != myArgTaskModel)
    return;
  KxQTaskFindIndexVisitor visitor(task);
  myArgTaskModel->visit(&visitor, QModelIndex(), false);
  const QModelIndex found = visitor.foundIndex();
  if (!found.isValid() || !myArgTaskModel->removeTask(found.row(), found.parent()))
    qDebug("KxQArgModel::removeRefObjectTask() error removing task from arg references");
}

int KxQArgModel::refObjectTaskCount()
{
  return myArgTaskModel != nullptr ? myArgTaskModel->rowCount() : 0;
}

void KxQArgModel::setArgTaskModelInitialized(bool isInitialized)
{
  if (myArgTaskModel != nullptr)
    myArgTaskModel->setInitialized(isInitialized);
}

void KxQArgModel::setParent(QObject *parent)
{
  QObject::setParent(parent);
  initArgTaskModelOwner();
}

void KxQArgModel::initArgTaskModelOwner()
{
  if (myArgTaskModel == nullptr ||
      myArgTaskModel->data(QModelIndex(), KxQTaskModel::TASK_PARENTLIST_LIST_TYPE_ROLE).toInt() !=
          -1)
    return;
  QObject *owner = QObject::parent();
  int kind = -1;
  if (qobject_cast<KxQTaskData *>(owner) != nullptr)
    kind = -2;
  else if (qobject_cast<KxQCoordDataSubject *>(owner) != nullptr)
    kind = -3;
  if (kind != -1)
    myArgTaskModel->setData(QModelIndex(), kind, KxQTaskModel::TASK_PARENTLIST_LIST_TYPE_ROLE);
}

void KxQArgModel::onRefObjectTaskNameChanged(QString newName, QString oldName)
{
  if (newName == oldName)
    return;
  auto *task = qobject_cast<KxQTaskData *>(sender());
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  KxQArgFindRefObjectVisitor finder(task);
  visit(&finder);
  KxConfigArg *arg = finder.getFoundArg();
  if (arg == nullptr)
    return;
  if (!KXQ_ASSERT(arg->getType() == KxConfigArg::STRING, UNIT))
    return;
  if (QString::fromUtf8(arg->getString()) != oldName)
    return;
  arg->setString(newName.toUtf8().constData());
  const QModelIndex valueIndex = findIndexByPath(
      QString::fromUtf8(arg->getName()), QString::fromUtf8(arg->getParentPathName('|').c_str()));
  if (!valueIndex.isValid())
    return;
  emit dataChanged(valueIndex.sibling(valueIndex.row(), 0),
                   valueIndex.sibling(valueIndex.row(), COLUMN_COUNT - 1));
  emit mapItemRenamed(valueIndex);
}

void KxQArgModel::onRefObjectTaskAboutToBeRemoved(QString)
{
  auto *task = qobject_cast<KxQTaskData *>(sender());
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  blankReference(task);
}

void KxQArgModel::onRefObjectCoordDataDestroyed()
{
  auto *task = qobject_cast<KxQTaskData *>(sender());
  if (task == nullptr)
    return;
  KxQArgFindRefObjectVisitor finder(task);
  visit(&finder);
  blankReference(task);
  // The task stands for nothing now: the parameter lets it go.
  if (KxConfigArg *arg = finder.getFoundArg())
    KxQArgUpdateRefObjectVisitor::attachRefObject(arg, this, nullptr);
}

void KxQArgModel::blankReference(KxQTaskData *task)
{
  KxQArgFindRefObjectVisitor finder(task);
  visit(&finder);
  KxConfigArg *arg = finder.getFoundArg();
  if (arg == nullptr)
    return;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (!KXQ_ASSERT_TEXT((userData != nullptr) && (userData->refObject() == task),
                       "(userData != nullptr) && (userData->refObject() == task)", UNIT))
    return;
  if (!KXQ_ASSERT(arg->getType() == KxConfigArg::STRING, UNIT))
    return;
  if (myIsEditable && myMapDataCategory >= 0)
    arg->setString("");
  const QModelIndex valueIndex = findIndexByPath(
      QString::fromUtf8(arg->getName()), QString::fromUtf8(arg->getParentPathName('|').c_str()));
  if (valueIndex.isValid())
    emit dataChanged(valueIndex, valueIndex);
}
