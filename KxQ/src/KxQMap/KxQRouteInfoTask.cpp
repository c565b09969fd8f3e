// Task lines of "RouteInfo:": tasks, goto tasks with their goal lines, and
// references to macros and routes.

#include "KxQMap/KxQRouteInfoGoalAttr.h"
#include "KxQMap/KxQRouteInfoGoalDoTask.h"
#include "KxQMap/KxQRouteInfoGoalTask.h"
#include "KxQMap/KxQRouteInfoMacroTask.h"
#include "KxQMap/KxQRouteInfoRobotTask.h"
#include "KxQMap/KxQRouteInfoRouteTask.h"
#include "KxQMap/KxQRouteInfoTask.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQArgInfoHasParamsHelper.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxArgumentBuilder.h"
#include "config/KxConfigArg.h"

#include <QtDebug>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const char *UNIT = "KxQMap/KxQRouteInfo";

QString quoted(const QString &text)
{
  return QStringLiteral("\"%1\"").arg(text);
}

/// The top-level parameters of a model, in order.
std::vector<KxConfigArg *> topArgs(KxQArgModel *model)
{
  std::vector<KxConfigArg *> result;
  if (model == nullptr)
    return result;
  for (int row = 0; row < model->rowCount(); ++row)
    if (KxConfigArg *arg = model->argForIndex(model->index(row, 0)))
      result.push_back(arg);
  return result;
}

/// The user data's text when it holds one (a placeholder has kind 2).
KxQConfigArgUserData *textUserData(KxConfigArg *param)
{
  KxQConfigArgUserData *data = KxQConfigArg::getUserData(param);
  return data != nullptr && data->getTextKind() != 0 ? data : nullptr;
}

bool isValueEqual(KxConfigArg *a, KxConfigArg *b)
{
  switch (a->getType())
  {
  case KxConfigArg::INT:
    return a->getInt() == b->getInt();
  case KxConfigArg::BOOL:
    return a->getBool() == b->getBool();
  case KxConfigArg::DOUBLE:
  {
    const double x = a->getDouble();
    const double y = b->getDouble();
    return !std::isnan(x) && !std::isnan(y) && x == y;
  }
  case KxConfigArg::STRING:
  {
    const char *x = a->getString();
    const char *y = b->getString();
    if (x == nullptr || y == nullptr)
      return x == y;
    return std::strcmp(x, y) == 0;
  }
  default:
    qDebug("KxQRouteInfoTask::findLastNonDefaultParam() unexpected param type = %i",
           int(a->getType()));
    return true;
  }
}
} // namespace

KxQRouteInfoTask::KxQRouteInfoTask(KxQMapData *mapData, const char *keyword, const char *infoType,
                                   bool validate)
    : KxQRouteInfo(mapData, keyword, infoType), myValidate(validate), myParsedModel(nullptr)
{
}

void KxQRouteInfoTask::setValidateParams(bool validate)
{
  myValidate = validate;
}

int KxQRouteInfoTask::masterTaskListIndex()
{
  return KxQMapData::ROBOT_TASK_LIST;
}

int KxQRouteInfoTask::process(KxArgumentBuilder *args)
{
  KxQTaskData *task = parseTask(args);
  if (task == nullptr)
  {
    qWarning("KxQRouteInfoTask::process() error processing task");
    setCurrentTask(nullptr);
    return ERROR;
  }
  if (KxQTaskListData *list = currentList())
  {
    setCurrentTask(task);
    if (!list->append(task, true))
    {
      setCurrentTask(nullptr);
      task->deleteLater();
      return ERROR;
    }
    return DONE;
  }
  if (!isRegistered())
  {
    setCurrentTask(task);
    return DONE;
  }
  qDebug("KxQRouteInfoTask::process() discarding task %s due to no list",
         task->taskName().toUtf8().constData());
  task->deleteLater();
  setCurrentTask(nullptr);
  return ERROR;
}

KxQTaskData *KxQRouteInfoTask::parseTask(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() >= 2),
                       "(args != NULL) && (args->getArgc() >= 2)", UNIT))
    return nullptr;
  const QString name = unquotedArg(args, 1);
  if (!KXQ_ASSERT_TEXT(!name.isEmpty(), "!KxQ::isStringEmpty(taskName)", UNIT))
    return nullptr;
  KxQTaskData *task = createTask(name, args->getArgc() > 2);
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
  {
    qWarning("KxQRouteInfoTask::process() error creating task %s", name.toUtf8().constData());
    return nullptr;
  }
  bool paramsOk = true;
  myParsedModel = task->params();
  const std::vector<KxConfigArg *> params = topArgs(myParsedModel);
  size_t index = 2;
  for (KxConfigArg *param : params)
  {
    if (index >= args->getArgc())
      break;
    if (!setParamFromArg(param, args, index))
    {
      qDebug("KxQRouteInfoTask::process() task %s parameter %s is in error (%s)",
             name.toUtf8().constData(), param->getName(), args->getArg(index));
      paramsOk = false;
      break;
    }
    ++index;
  }
  myParsedModel = nullptr;
  if (auto *ref = qobject_cast<KxQMacroRefTaskData *>(task))
    if (args->getArgc() > 2)
    {
      KxArgumentBuilder values(*args);
      values.removeArg(1, true);
      values.removeArg(0, true);
      ref->setParamsBuilder(&values);
    }
  if (!paramsOk || !polishTask(task))
  {
    qWarning("KxQRouteInfo::parseTask() error parsing task %s", name.toUtf8().constData());
    task->deleteLater();
    return nullptr;
  }
  return task;
}

KxQTaskData *KxQRouteInfoTask::createTask(const QString &name, bool)
{
  KxQTaskListData *master =
      mapData() != nullptr ? mapData()->taskList(masterTaskListIndex()) : nullptr;
  if (!KXQ_ASSERT_TEXT((!name.isEmpty()) && (master != nullptr),
                       "(!KxQ::isStringEmpty(taskName)) && (mapData() != NULL) && "
                       "(mapData()->taskList(masterTaskListIndex()) != NULL)",
                       UNIT))
    return nullptr;
  KxQTaskData *type = master->findTask(name);
  if (type == nullptr)
  {
    qWarning("KxQRouteInfoTask::process() cannot find task for %s", name.toUtf8().constData());
    return nullptr;
  }
  KxQTaskData *task = type->clone();
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
    return nullptr;
  task->setOwner(mapData());
  KxQTaskListData *list = currentList();
  KxQTaskData *holder = list != nullptr ? list->getOwner() : nullptr;
  if (holder != nullptr && holder->isMacroTemplate())
    if (KxQArgModel *params = task->params())
      params->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
  return task;
}

bool KxQRouteInfoTask::setParamFromArg(KxConfigArg *param, KxArgumentBuilder *args, size_t index)
{
  bool ok = false;
  switch (param->getType())
  {
  case KxConfigArg::INT:
    if (args->isArgInt(index))
      return param->setInt(args->getArgInt(index, &ok));
    return setParamFromPlaceholder(param, args, index);
  case KxConfigArg::DOUBLE:
    if (args->isArgDouble(index))
      return param->setDouble(args->getArgDouble(index, &ok));
    return setParamFromPlaceholder(param, args, index);
  case KxConfigArg::STRING:
  {
    const QString text = unquotedArg(args, index);
    if (text.isEmpty() || KxConfigArg::isNone(text.toUtf8().constData()))
      return true;
    return param->setString(text.toUtf8().constData());
  }
  case KxConfigArg::BOOL:
    if (args->isArgBool(index))
      return param->setBool(args->getArgBool(index, &ok));
    return setParamFromPlaceholder(param, args, index);
  default:
    qWarning("Unexpected parameter type: %i", int(param->getType()));
    return false;
  }
}

bool KxQRouteInfoTask::setParamFromPlaceholder(KxConfigArg *param, KxArgumentBuilder *args,
                                               size_t index)
{
  const QString text = unquotedArg(args, index);
  if (text.isEmpty() || KxConfigArg::isNone(text.toUtf8().constData()))
    return true;
  if (!KxQConfigArg::isParamPlaceholder(text))
    return false;
  KxQConfigArg::getOrCreateUserData(param)->setText(text, KxQConfigArg::PLACEHOLDER_COMPLETE);
  if (myParsedModel != nullptr)
    myParsedModel->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
  return true;
}

bool KxQRouteInfoTask::polishTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
    return false;
  if (myValidate)
    task->validateParams(true);
  return true;
}

bool KxQRouteInfoTask::addParamValue(KxConfigArg *param, KxArgumentBuilder *line)
{
  if (KxQConfigArgUserData *data = textUserData(param))
  {
    line->addPlain(quoted(data->getText()).toUtf8().constData());
    return true;
  }
  return KxQArgInfoHasParamsHelper().addArgToBuilder(param, line);
}

KxConfigArg *KxQRouteInfoTask::findLastNonDefaultParam(KxQTaskData *task, KxQTaskData *masterTask)
{
  if (!KXQ_ASSERT_TEXT((task != nullptr) && (masterTask != nullptr) &&
                           (task->params() != nullptr) && (masterTask->params() != nullptr),
                       "(task != NULL) && (masterTask != NULL) && (task->params() != NULL) && "
                       "(masterTask->params() != NULL)",
                       UNIT))
    return nullptr;
  if (!KXQ_ASSERT_TEXT(task->params()->rowCount() == masterTask->params()->rowCount(),
                       "task->params()->rowCount() == masterTask->params()->rowCount()", UNIT))
    return nullptr;
  const std::vector<KxConfigArg *> own = topArgs(task->params());
  const std::vector<KxConfigArg *> master = topArgs(masterTask->params());
  for (size_t i = own.size(); i-- > 0;)
  {
    KxConfigArg *param = own[i];
    if (param->getConfigPriority() == 0)
      return param;
    if (KxQConfigArgUserData *data = KxQConfigArg::getUserData(param))
    {
      if (data->getTextKind() == KxQConfigArg::PLACEHOLDER_COMPLETE)
        return param;
      if (data->getTextKind() != 0)
        qDebug() << "Unexpected state for " << data->getText();
    }
    if (KxQConfigArg::isParamPlaceholder(QString::fromStdString(param->toString())))
      return param;
    if (i < master.size() && !isValueEqual(param, master[i]))
      return param;
  }
  return nullptr;
}

int KxQRouteInfoTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                    KxConfigArg *)
{
  return writeTaskLine(lines, task);
}

int KxQRouteInfoTask::writeTaskLine(Lines *lines, KxQTaskData *task)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT) || lines == nullptr)
    return NOTHING_DONE;
  KxQTaskListData *master =
      mapData() != nullptr ? mapData()->taskList(masterTaskListIndex()) : nullptr;
  if (!KXQ_ASSERT_TEXT(master != nullptr,
                       "(mapData() != NULL) && (mapData()->taskList(masterTaskListIndex()) != "
                       "NULL)",
                       UNIT))
    return NOTHING_DONE;
  KxQTaskData *masterTask = master->findTask(task->taskName());
  if (!KXQ_ASSERT_TEXT(masterTask != nullptr, "masterTask != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> line(nameLine(task->taskName()));
  if (task->params() != nullptr)
  {
    KxConfigArg *last = findLastNonDefaultParam(task, masterTask);
    for (KxConfigArg *param : topArgs(task->params()))
    {
      if (!addParamValue(param, line.get()))
      {
        qWarning("KxQRouteInfoTask::addArgBuilder() error saving task %s",
                 task->taskName().toUtf8().constData());
        return ERROR;
      }
      if (param == last)
        break;
    }
  }
  lines->push_back(line.release());
  return DONE;
}

QString KxQRouteInfoTask::goalNameOf(KxQTaskData *task)
{
  auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
  if (!KXQ_ASSERT_TEXT(goalTask != nullptr, "goalTask != NULL", UNIT))
    return QString();
  if (KxQGoalData *goal = goalTask->goal())
    return goal->tag();
  const std::vector<KxConfigArg *> params = topArgs(goalTask->params());
  if (!params.empty())
    if (KxQConfigArgUserData *data = textUserData(params.front()))
    {
      if (data->getTextKind() == KxQConfigArg::PLACEHOLDER_COMPLETE)
        return data->getText();
      qDebug() << "Unexpected state for " << data->getText();
    }
  return QString(QLatin1String(""));
}

int KxQRouteInfoTask::checkGoalLine(KxArgumentBuilder *args, KxQTaskData **goalTask)
{
  auto *current = qobject_cast<KxQGoalTaskData *>(currentTask());
  if (!KXQ_ASSERT_TEXT(current != nullptr, "goalTask != NULL", UNIT))
    return ERROR;
  const QString name = unquotedArg(args, 1);
  if (name != current->className() && !name.startsWith(QLatin1Char('$')))
    return ERROR;
  *goalTask = current;
  return DONE;
}

// ---------------------------------------------------------------------------
KxQRouteInfoRobotTask::KxQRouteInfoRobotTask(KxQMapData *mapData, const char *keyword,
                                             const char *infoType, bool validate)
    : KxQRouteInfoTask(mapData, keyword, infoType, validate)
{
}

int KxQRouteInfoRobotTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                         KxConfigArg *)
{
  if (task == nullptr || task->isParamsValid())
    return NOTHING_DONE;
  return writeTaskLine(lines, task);
}

// ---------------------------------------------------------------------------
KxQRouteInfoGoalTask::KxQRouteInfoGoalTask(KxQMapData *mapData, const char *keyword,
                                           const char *infoType, bool searchInactive)
    : KxQRouteInfoTask(mapData, keyword, infoType, false), mySearchInactive(searchInactive)
{
}

int KxQRouteInfoGoalTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                        KxConfigArg *)
{
  if (task == nullptr || !task->isGoalTask())
    return NOTHING_DONE;
  if (!KXQ_ASSERT_TEXT(qobject_cast<KxQGoalTaskData *>(task) != nullptr, "goalTask != NULL", UNIT))
    return ERROR;
  return writeTaskLine(lines, task);
}

bool KxQRouteInfoGoalTask::polishTask(KxQTaskData *task)
{
  auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
  if (!KXQ_ASSERT_TEXT((goalTask != nullptr) && (goalTask->params() != nullptr) &&
                           (mapData() != nullptr),
                       "(goalTask != NULL) && (goalTask->params() != NULL) && (mapData() != "
                       "NULL)",
                       UNIT))
    return false;
  const std::vector<KxConfigArg *> params = topArgs(goalTask->params());
  if (!KXQ_ASSERT_TEXT(!params.empty(), "iter != goalTask->params()->oldStyleParamList()->end()",
                       UNIT))
    return false;
  KxConfigArg *first = params.front();
  if (first->getType() != KxConfigArg::STRING)
    return false;
  const QString goalName =
      QString::fromUtf8(first->getString() != nullptr ? first->getString() : "");
  KxQGoalData *goal = goalName.isEmpty() ? nullptr : mapData()->findGoal(goalName);
  if (goal == nullptr && mySearchInactive && !goalName.isEmpty())
    for (int set : {int(KxQMapData::INACTIVE_OBJECTS), int(KxQMapData::CHILD_OBJECTS)})
    {
      goal = qobject_cast<KxQGoalData *>(mapData()->findObject(goalName, set, true, QString()));
      if (goal != nullptr)
      {
        qDebug("KxQRouteInfoGoalTask::polishTask(%s) goal %s is inactive or child",
               task->taskName().toUtf8().constData(), goalName.toUtf8().constData());
        task->setTargetActive(false);
        break;
      }
    }
  if (goal != nullptr)
    goalTask->setGoal(goal);
  else
  {
    qWarning("KxQRouteInfoGoalTask::polishTask(%s) cannot find goal %s",
             task->taskName().toUtf8().constData(), goalName.toUtf8().constData());
    if (KxQConfigArg::isParamPlaceholder(goalName))
    {
      KxQConfigArg::getOrCreateUserData(first)->setText(goalName,
                                                        KxQConfigArg::PLACEHOLDER_COMPLETE);
      goalTask->params()->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
      goalTask->validateParams(true);
    }
    else if (goalName.isEmpty())
      goalTask->validateParams(false);
    else
    {
      goalTask->setValid(false);
      return false;
    }
  }
  for (int type = 0; type < KxQGoalTaskData::LIST_COUNT; ++type)
  {
    KxQTaskListData *list = goalTask->taskList(type);
    if (list != nullptr && !list->isEmpty())
      goalTask->setTaskListEnabled(type, false, false);
  }
  return true;
}

// ---------------------------------------------------------------------------
KxQRouteInfoGoalAttr::KxQRouteInfoGoalAttr(KxQMapData *mapData, int taskListType,
                                           const char *infoType)
    : KxQRouteInfoTask(mapData, keywordForTaskListType(taskListType), infoType, false),
      myTaskListType(taskListType)
{
}

const char *KxQRouteInfoGoalAttr::keywordForTaskListType(int type)
{
  switch (type)
  {
  case 0:
    return "_everyBefore";
  case 1:
    return "_goalBefore";
  case 2:
    return "_goalAfter";
  case 3:
    return "_everyAfter";
  default:
    qDebug("KxQRouteInfoGoalAttr::keywordForTaskListType(%i) no keyword defined", type);
    return "";
  }
}

int KxQRouteInfoGoalAttr::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                        KxConfigArg *)
{
  auto *goalTask = qobject_cast<KxQGoalTaskData *>(task);
  if (goalTask == nullptr || !goalTask->isGoalTask() || lines == nullptr)
    return NOTHING_DONE;
  KxQTaskListData *list =
      myTaskListType < goalTask->taskListCount() ? goalTask->taskList(myTaskListType) : nullptr;
  if (goalTask->isTaskListEnabled(myTaskListType) && list != nullptr && !list->isEmpty())
    lines->push_back(nameLine(goalNameOf(goalTask)));
  return DONE;
}

int KxQRouteInfoGoalAttr::process(KxArgumentBuilder *args)
{
  KxQTaskData *task = nullptr;
  if (checkGoalLine(args, &task) != DONE)
    return ERROR;
  static_cast<KxQGoalTaskData *>(task)->setTaskListEnabled(myTaskListType, true, true);
  return DONE;
}

// ---------------------------------------------------------------------------
KxQRouteInfoGoalDoTask::KxQRouteInfoGoalDoTask(KxQMapData *mapData, const char *keyword,
                                               const char *infoType)
    : KxQRouteInfoTask(mapData, keyword, infoType, false)
{
}

int KxQRouteInfoGoalDoTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                          KxConfigArg *)
{
  if (qobject_cast<KxQGoalTaskData *>(task) == nullptr || lines == nullptr)
    return NOTHING_DONE;
  const QString goalName = goalNameOf(task);
  if (!KXQ_ASSERT_TEXT(!goalName.isEmpty(), "!KxQ::isStringEmpty(goalName)", UNIT))
    return ERROR;
  lines->push_back(nameLine(goalName));
  return DONE;
}

int KxQRouteInfoGoalDoTask::process(KxArgumentBuilder *args)
{
  KxQTaskData *task = nullptr;
  return checkGoalLine(args, &task);
}

// ---------------------------------------------------------------------------
KxQRouteInfoMacroTask::KxQRouteInfoMacroTask(KxQMapData *mapData, const char *keyword,
                                             const char *infoType)
    : KxQRouteInfoTask(mapData, keyword, infoType, false)
{
}

KxQRouteInfoMacroTask::~KxQRouteInfoMacroTask()
{
  for (QPointer<KxQMacroTaskData> &marker : myMarkers)
    if (marker != nullptr)
      marker->deleteLater();
}

KxQTaskData *KxQRouteInfoMacroTask::createTask(const QString &name, bool hasArgs)
{
  KxQTaskListData *macros =
      mapData() != nullptr ? mapData()->taskList(KxQMapData::MACRO_TASK_LIST) : nullptr;
  if (!KXQ_ASSERT_TEXT((!name.isEmpty()) && (macros != nullptr),
                       "(!KxQ::isStringEmpty(taskName)) && (mapData() != NULL) && "
                       "(mapData()->taskList(KxQMapData::MACRO_TASK_LIST) != NULL)",
                       UNIT))
    return nullptr;
  KxQMacroRefTaskData *ref = nullptr;
  if (auto *macro = qobject_cast<KxQMacroTaskData *>(macros->findTask(name)))
    ref = new KxQMacroRefTaskData(macro);
  else
  {
    QPointer<KxQMacroTaskData> &marker = myMarkers[hasArgs ? 1 : 0];
    if (marker == nullptr)
      marker = new KxQMacroTaskData(QStringLiteral("UnresolvedMarker%1").arg(hasArgs ? 1 : 0),
                                    QString(QLatin1String("")), mapData());
    ref = new KxQMacroRefTaskData(marker.data());
    myPendingNames.insert(ref, name);
  }
  ref->setOwner(mapData());
  return ref;
}

bool KxQRouteInfoMacroTask::resolveMacroReferences()
{
  KxQTaskListData *macros =
      mapData() != nullptr ? mapData()->taskList(KxQMapData::MACRO_TASK_LIST) : nullptr;
  if (!KXQ_ASSERT_TEXT(macros != nullptr, "masterList != NULL", UNIT))
    return false;
  bool result = true;
  for (QPointer<KxQMacroTaskData> &marker : myMarkers)
  {
    if (marker == nullptr)
      continue;
    for (KxQTaskData *task : marker->referencingTasks())
    {
      auto *ref = qobject_cast<KxQMacroRefTaskData *>(task);
      if (!KXQ_ASSERT_TEXT(ref != nullptr, "refTask != NULL", UNIT))
        continue;
      const QString name = myPendingNames.take(ref);
      if (auto *macro = qobject_cast<KxQMacroTaskData *>(macros->findTask(name)))
      {
        ref->setMacroTask(macro);
        continue;
      }
      qWarning("KxQRouteInfoMacroTask::resolveMacroReferences() no macro %s",
               name.toUtf8().constData());
      if (KxQTaskListData *list = ref->parentTaskList())
        list->remove(ref, true);
      ref->setMacroTask(nullptr);
      ref->deleteLater();
      result = false;
    }
  }
  myPendingNames.clear();
  return result;
}

int KxQRouteInfoMacroTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                         KxConfigArg *)
{
  if (task == nullptr || !task->executesMacro())
    return NOTHING_DONE;
  return writeReferenceLine(lines, task);
}

int KxQRouteInfoMacroTask::writeReferenceLine(Lines *lines, KxQTaskData *task)
{
  if (lines == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> line(nameLine(task->taskName()));
  for (KxConfigArg *param : topArgs(task->params()))
  {
    QString text = QString::fromStdString(param->toString());
    if (KxQConfigArgUserData *data = textUserData(param))
      text = data->getText();
    line->addPlain(quoted(text).toUtf8().constData());
  }
  lines->push_back(line.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQRouteInfoRouteTask::KxQRouteInfoRouteTask(KxQMapData *mapData, const char *keyword,
                                             const char *infoType)
    : KxQRouteInfoMacroTask(mapData, keyword, infoType)
{
}

int KxQRouteInfoRouteTask::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                         KxConfigArg *)
{
  KxQTaskData *target = task;
  if (auto *ref = qobject_cast<KxQMacroRefTaskData *>(task))
    target = ref->macroTask();
  if (qobject_cast<KxQRouteData *>(target) == nullptr)
    return NOTHING_DONE;
  return writeReferenceLine(lines, task);
}

KxQTaskData *KxQRouteInfoRouteTask::createTask(const QString &name, bool)
{
  KxQTaskListData *routes =
      mapData() != nullptr ? mapData()->taskList(KxQMapData::ROUTE_LIST) : nullptr;
  if (!KXQ_ASSERT_TEXT((!name.isEmpty()) && (routes != nullptr),
                       "(!KxQ::isStringEmpty(taskName)) && (mapData() != NULL) && "
                       "(mapData()->taskList(KxQMapData::ROUTE_LIST) != NULL)",
                       UNIT))
    return nullptr;
  auto *route = qobject_cast<KxQRouteData *>(routes->findTask(name));
  if (route == nullptr)
  {
    qWarning("KxQRouteInfoRouteTask::process() cannot find route for %s",
             name.toUtf8().constData());
    return nullptr;
  }
  auto *ref = new KxQMacroRefTaskData(route);
  ref->setOwner(mapData());
  return ref;
}
