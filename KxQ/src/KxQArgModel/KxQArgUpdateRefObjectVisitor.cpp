#include "KxQArgModel/KxQArgUpdateRefObjectVisitor.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "config/KxConfigArg.h"

namespace
{
const char *UNIT = "KxQArgModel/KxQArgUpdateRefObjectVisitor";
} // namespace

KxQArgUpdateRefObjectVisitor::KxQArgUpdateRefObjectVisitor(QObject *source, QObject *model,
                                                           QObject *)
    : mySource(source), myModel(qobject_cast<KxQArgModel *>(model)), myIsFailed(false)
{
}

bool KxQArgUpdateRefObjectVisitor::isModelChanged()
{
  return false;
}

bool KxQArgUpdateRefObjectVisitor::isUpdateOk()
{
  return !myIsFailed;
}

bool KxQArgUpdateRefObjectVisitor::refObjectMatches(KxConfigArg *arg, const QString &name)
{
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  auto *task = userData != nullptr ? qobject_cast<KxQTaskData *>(userData->refObject()) : nullptr;
  if (task != nullptr)
    return task->className() == name;
  return name.isEmpty();
}

bool KxQArgUpdateRefObjectVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT(index.isValid(), UNIT))
  {
    myIsFailed = true;
    return false;
  }
  const QModelIndex typeIndex = index.sibling(index.row(), KxQArgModel::TYPE_COLUMN);
  const int specialType = index.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt();
  if (typeIndex.data(Qt::EditRole).toInt() != KxConfigArg::STRING || specialType == 0)
    return true;
  const QModelIndex valueIndex = index.sibling(index.row(), KxQArgModel::VALUE_COLUMN);
  if (!KXQ_ASSERT(valueIndex.isValid(), UNIT))
    return true;
  const QString name = valueIndex.data(Qt::EditRole).toString();
  KxConfigArg *arg = argForIndex(index);
  if (arg == nullptr)
    return true;
  if (mySource != nullptr && refObjectMatches(arg, name))
    return true;
  attachRefObject(arg, myModel.data(), nullptr);
  if (mySource == nullptr || name.isEmpty())
    return true;
  KxQTaskData *task = nullptr;
  switch (specialType)
  {
  case KxQArgModel::CHILD_OBJECT:
  case KxQArgModel::MAP_ITEM:
    task = createMapObjectRef(name);
    break;
  case KxQArgModel::MACRO:
  case KxQArgModel::ROUTE:
    task = createTaskRef(specialType, name, valueIndex);
    break;
  default:
    break;
  }
  if (task == nullptr)
  {
    myIsFailed = true;
    return true;
  }
  attachRefObject(arg, myModel.data(), task);
  return true;
}

KxQTaskData *KxQArgUpdateRefObjectVisitor::createMapObjectRef(const QString &name)
{
  auto *map = qobject_cast<KxQMapData *>(mySource.data());
  KxQCoordDataSubject *object = map != nullptr ? map->findObject(name, false, QString()) : nullptr;
  return object != nullptr ? new KxQCoordTaskData(object, map) : nullptr;
}

KxQTaskData *KxQArgUpdateRefObjectVisitor::createTaskRef(int type, const QString &name,
                                                         const QModelIndex &valueIndex)
{
  auto *map = qobject_cast<KxQMapData *>(mySource.data());
  KxQTaskListData *taskList =
      map != nullptr ? map->taskList(type == KxQArgModel::MACRO ? KxQMapData::MACRO_TASK_LIST
                                                                : KxQMapData::ROUTE_LIST)
                     : nullptr;
  if (!KXQ_ASSERT(taskList != NULL, UNIT))
    return nullptr;
  auto *macro = qobject_cast<KxQMacroTaskData *>(taskList->findTask(name));
  if (macro == nullptr)
    return nullptr;
  auto *ref = new KxQMacroRefTaskData(macro);
  const QVariant values = valueIndex.data(KxQArgModel::MACRO_PARAMS_ROLE);
  if (values.isValid())
    ref->setParamValues(values.toStringList());
  return ref;
}

void KxQArgUpdateRefObjectVisitor::attachRefObject(KxConfigArg *arg, KxQArgModel *model,
                                                   KxQTaskData *task)
{
  if (KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg))
  {
    auto *old = qobject_cast<KxQTaskData *>(userData->refObject());
    if (old != nullptr && model != nullptr)
    {
      model->removeRefObjectTask(old);
      QObject::disconnect(old, nullptr, model, nullptr);
    }
    userData->setRefObject(nullptr);
  }
  if (task == nullptr)
    return;
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return;
  KxQConfigArgUserData *userData = KxQConfigArg::getOrCreateUserData(arg);
  if (!KXQ_ASSERT(userData != NULL, UNIT))
    return;
  if (model != nullptr)
  {
    model->addRefObjectTask(task);
    QObject::connect(task, SIGNAL(taskNameChanged(QString, QString)), model,
                     SLOT(onRefObjectTaskNameChanged(QString, QString)));
    QObject::connect(task, SIGNAL(aboutToBeRemoved(QString)), model,
                     SLOT(onRefObjectTaskAboutToBeRemoved(QString)));
    if (qobject_cast<KxQCoordTaskData *>(task) != nullptr)
      QObject::connect(task, SIGNAL(coordDataDestroyed()), model,
                       SLOT(onRefObjectCoordDataDestroyed()));
  }
  userData->setRefObject(task);
  if (model != nullptr && model->data(QModelIndex(), KxQArgModel::EDITABLE_ROLE).toBool() &&
      model->data(QModelIndex(), KxQArgModel::MAP_DATA_CATEGORY_ROLE).toInt() >= 0)
  {
    const QString className = task->className();
    if (QString::fromUtf8(arg->getString()) != className)
      arg->setString(className.toUtf8().constData());
  }
}
