#include "FWEClient/FWEClientRobotToolkit.h"

#include "FWEClient/FWEClientRobotCommander.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QHash>
#include <QMutexLocker>

namespace
{
const char *const UNIT = "FWEClient/FWEClientRobotToolkit";

int paramCount(KxQTaskData *task)
{
  KxQArgModel *params = task->params();
  return params != nullptr ? int(params->args().size()) : 0;
}

/// A shared task takes the version with more parameters; on a tie the one
/// seen first stays.
void updateIfRicher(KxQTaskData *found, KxQTaskData *from)
{
  if (!from->hasParams())
    return;
  if (found->hasParams() && paramCount(from) <= paramCount(found))
    return;
  found->setDescription(from->description());
  found->setTaskClassList(from->taskClassList());
  found->setParams(&from->params()->args());
}

/// Every task of a model by the text of its name column, the first one of
/// the walk for a name met twice.
class TaskNameIndexVisitor : public KxQTaskModelAbstractVisitor
{
public:
  bool isModelChanged() override { return false; }
  bool visitTask(const QModelIndex &index) override
  {
    if (!KXQ_ASSERT(index.isValid(), UNIT))
      return false;
    const QModelIndex nameIndex = index.model()->index(index.row(), 1, index.parent());
    if (!KXQ_ASSERT(nameIndex.isValid(), UNIT))
      return false;
    const QString name = nameIndex.data(Qt::DisplayRole).toString();
    if (!tasks.contains(name))
      tasks.insert(name, taskForIndex(index));
    return true;
  }

  QHash<QString, KxQTaskData *> tasks;
};
} // namespace

FWEClientRobotToolkit *FWEClientRobotToolkit::create(int robotId, const KxQUserInfo &userInfo,
                                                     const KxQRobotServerInfo &serverInfo,
                                                     const QStringList &list)
{
  if (KxQEnv::getIt()->getRobotToolkit(robotId) != nullptr)
    return qobject_cast<FWEClientRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
  return new FWEClientRobotToolkit(robotId, userInfo, serverInfo, list);
}

FWEClientRobotToolkit::FWEClientRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                                             const KxQRobotServerInfo &serverInfo,
                                             const QStringList &list)
    : KxQClientRobotToolkit(robotId, userInfo, serverInfo, list)
{
}

FWEClientRobotToolkit::~FWEClientRobotToolkit()
{
  stopThreadCalls();
  delete myRobotTaskListModel.data();
  delete myTaskListData.data();
}

KxQRobotCommander *FWEClientRobotToolkit::getRobotCommander()
{
  KxQRobotCommander *commander = myRobotCommander.load();
  if (commander != nullptr)
    return commander;
  return adoptCommander(new FWEClientRobotCommander(myRobotId, robotName(), clientBase(), nullptr));
}

bool FWEClientRobotToolkit::isInitResetOnDisconnect()
{
  return false;
}

QList<int> FWEClientRobotToolkit::subRobotIds()
{
  QList<int> ids;
  KxQSubRobotListData *list = getSubRobotListData();
  if (list == nullptr)
    return ids;
  QStringList names;
  {
    QMutexLocker locker(list->mutex());
    for (int i = 0; i < list->robotServerInfoCount(); ++i)
      names << list->robotServerInfo(i).displayName();
  }
  for (const QString &name : names)
    ids << KxQEnv::getIt()->findRobotId(name, false);
  return ids;
}

namespace
{
// The two kinds of task model, for mergedTasks.
KxQRobotTaskData *makeModel(KxQRobotTaskData *, int robotId)
{
  return new KxQRobotTaskData(robotId, nullptr);
}
KxQTaskListData *makeModel(KxQTaskListData *, int robotId)
{
  return new KxQTaskListData(robotId);
}
void clearModel(KxQRobotTaskData *model)
{
  model->clearTasks();
}
void clearModel(KxQTaskListData *model)
{
  model->clear(true, true);
}
bool isEmptyModel(KxQRobotTaskData *model)
{
  return model->rowCount() == 0;
}
bool isEmptyModel(KxQTaskListData *model)
{
  return model->isEmpty();
}
} // namespace

template <class Model>
Model *FWEClientRobotToolkit::mergedTasks(QPointer<Model> &member,
                                          Model *(FWEClientRobotToolkit::*getter)())
{
  if (!isCentralServer())
  {
    // The robot's own model; the toolkit owns it.
    if (member.isNull())
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      if (member.isNull())
      {
        member = makeModel(static_cast<Model *>(nullptr), myRobotId);
        // Nothing downloads it: complete as it is.
        member->setInitialized(true);
      }
    }
    return member.data();
  }
  const QList<int> ids = subRobotIds();
  if (ids.isEmpty())
    return nullptr;
  if (!member.isNull())
    clearModel(member.data());
  for (int id : ids)
  {
    if (id == KxQ::NULL_ROBOT_ID)
      continue;
    FWEClientRobotToolkit *toolkit =
        qobject_cast<FWEClientRobotToolkit *>(KxQRobotToolkit::getIt(id));
    if (toolkit == nullptr || toolkit == this)
      continue;
    Model *model = (toolkit->*getter)();
    if (model == nullptr || isEmptyModel(model))
      continue;
    if (member.isNull())
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      if (member.isNull())
      {
        member = makeModel(static_cast<Model *>(nullptr), myRobotId);
        // Nothing downloads it: complete as it is.
        member->setInitialized(true);
      }
    }
    copyTasks(member.data(), model);
  }
  return member.data();
}

KxQRobotTaskData *FWEClientRobotToolkit::getRobotTaskData()
{
  // A robot's downloaded model; without a producer for it, an own one.
  if (!isCentralServer())
  {
    if (KxQRobotTaskData *downloaded = KxQClientRobotToolkit::getRobotTaskData())
      return downloaded;
  }
  return mergedTasks(myRobotTaskListModel, &FWEClientRobotToolkit::getRobotTaskData);
}

KxQTaskListData *FWEClientRobotToolkit::getTaskListData()
{
  // A robot's downloaded model; without a producer for it, an own one.
  if (!isCentralServer())
  {
    if (KxQTaskListData *downloaded = KxQClientRobotToolkit::getTaskListData())
      return downloaded;
  }
  return mergedTasks(myTaskListData, &FWEClientRobotToolkit::getTaskListData);
}

void FWEClientRobotToolkit::copyTasks(KxQRobotTaskData *toModel, KxQRobotTaskData *fromModel)
{
  if (!KXQ_ASSERT_TEXT((toModel != nullptr) && (fromModel != nullptr),
                       "(toModel != NULL) && (fromModel != NULL)", UNIT))
    return;
  QMutexLocker toLocker(toModel->mutex());
  QMutexLocker fromLocker(fromModel->mutex());
  // One walk of the merged model, not one per task: merging many robots'
  // lists stays linear.
  TaskNameIndexVisitor index;
  const bool visitResult = toModel->visit(&index);
  KXQ_ASSERT(visitResult, UNIT);
  const int rows = fromModel->rowCount();
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex fromIndex = fromModel->index(row, 0);
    if (!KXQ_ASSERT(fromIndex.isValid(), UNIT))
      continue;
    KxQTaskData *fromTask = fromModel->taskForIndex(fromIndex);
    if (!KXQ_ASSERT_TEXT(fromTask != nullptr, "fromTask != NULL", UNIT))
      continue;
    const QString name = fromTask->taskName();
    KxQTaskData *found = index.tasks.value(name, nullptr);
    if (found != nullptr)
      updateIfRicher(found, fromTask);
    else
    {
      KxQTaskData *copy = fromTask->clone();
      if (toModel->appendTask(copy))
        index.tasks.insert(name, copy);
    }
  }
}

void FWEClientRobotToolkit::copyTasks(KxQTaskListData *toTaskList, KxQTaskListData *fromTaskList)
{
  if (!KXQ_ASSERT_TEXT((toTaskList != nullptr) && (fromTaskList != nullptr),
                       "(toTaskList != NULL) && (fromTaskList != NULL)", UNIT))
    return;
  QMutexLocker toLocker(toTaskList->mutex());
  QMutexLocker fromLocker(fromTaskList->mutex());
  const int count = fromTaskList->taskCount();
  for (int i = 0; i < count; ++i)
  {
    KxQTaskData *fromTask = fromTaskList->taskAt(i);
    if (!KXQ_ASSERT_TEXT(fromTask != nullptr, "fromTask != NULL", UNIT))
      continue;
    KxQTaskData *found = toTaskList->findTask(fromTask->taskName());
    if (found != nullptr)
      updateIfRicher(found, fromTask);
    else
      toTaskList->append(fromTask->clone(), true);
  }
}
