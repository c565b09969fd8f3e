// Reference parameters: the tasks that stand for the map objects, macros
// and routes that parameters name.

#include "KxQArgModel/KxQArgModel.h"

#include "KxQCore/KxQGlobal.h"

KxQTaskModel* KxQArgModel::argTaskModel()
{
  return myArgTaskModel;
}

void* KxQArgModel::argTaskModelPointer() const
{
  return nullptr;
}

void KxQArgModel::updateRefObjects(bool* isOk)
{
  if (isOk != nullptr)
    *isOk = false;
}

void KxQArgModel::clearRefObjects() {}

void KxQArgModel::updateRefObject(const QModelIndex&) {}

void KxQArgModel::releaseRowReferences(const QModelIndex&, int, int) {}

void KxQArgModel::setArgTaskModelData(int, int) {}

void KxQArgModel::addRefObjectTask(KxQTaskData*) {}

void KxQArgModel::removeRefObjectTask(KxQTaskData*) {}

int KxQArgModel::refObjectTaskCount()
{
  return 0;
}

void KxQArgModel::setArgTaskModelInitialized(bool) {}

void KxQArgModel::setParent(QObject* parent)
{
  QObject::setParent(parent);
}

void KxQArgModel::initArgTaskModelOwner() {}

void KxQArgModel::onRefObjectTaskNameChanged(QString, QString) {}

void KxQArgModel::onRefObjectTaskAboutToBeRemoved(QString) {}

void KxQArgModel::onRefObjectCoordDataDestroyed() {}

void KxQArgModel::blankReference(KxQTaskData*) {}
