// List lines of "RouteInfo:" and the parse state they share with the task
// lines.

#include "KxQMap/KxQRouteInfo.h"
#include "KxQMap/KxQRouteInfoCoordTaskList.h"
#include "KxQMap/KxQRouteInfoDefault.h"
#include "KxQMap/KxQRouteInfoEveryTaskList.h"
#include "KxQMap/KxQRouteInfoList.h"
#include "KxQMap/KxQRouteInfoMacroTaskList.h"
#include "KxQMap/KxQRouteInfoRoute.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxArgumentBuilder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQMap/KxQRouteInfo";

// One map is read at a time, on the GUI thread.
QPointer<KxQTaskListData> ourCurrentList;
QPointer<KxQTaskData> ourCurrentTask;

KxQTaskListData *firstList(KxQTaskData *task)
{
  if (!KXQ_ASSERT_TEXT(task->taskListCount() > 0, "task->taskListCount() > 0", UNIT))
    return nullptr;
  return task->taskList(0);
}
} // namespace

KxQRouteInfo::KxQRouteInfo(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType)
{
}

int KxQRouteInfo::addArgBuilder(Lines *, KxQTaskListData *, KxQTaskData *, KxConfigArg *)
{
  return NOTHING_DONE;
}

int KxQRouteInfo::process(KxArgumentBuilder *)
{
  return NOTHING_DONE;
}

bool KxQRouteInfo::processParams()
{
  return false;
}

void KxQRouteInfo::resetParseState()
{
  ourCurrentList = nullptr;
  ourCurrentTask = nullptr;
}

KxQTaskData *KxQRouteInfo::currentTask()
{
  return ourCurrentTask.data();
}

KxQTaskListData *KxQRouteInfo::currentList()
{
  return ourCurrentList.data();
}

void KxQRouteInfo::setCurrentList(KxQTaskListData *list)
{
  ourCurrentList = list;
}

void KxQRouteInfo::setCurrentTask(KxQTaskData *task)
{
  ourCurrentTask = task;
}

QString KxQRouteInfo::unquotedArg(KxArgumentBuilder *args, size_t index)
{
  if (args == nullptr || index >= args->getArgc())
    return QString(QLatin1String(""));
  return unquote(QString::fromUtf8(args->getArg(index)), QLatin1Char('"'));
}

KxQCoordDataSubject *KxQRouteInfo::findAnyObject(const QString &name)
{
  if (mapData() == nullptr || name.isEmpty())
    return nullptr;
  for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
    if (KxQCoordDataSubject *object = mapData()->findObject(name, set, true, QString()))
      return object;
  return nullptr;
}

KxArgumentBuilder *KxQRouteInfo::nameLine(const QString &name)
{
  KxArgumentBuilder *line = createArgumentBuilder();
  addKeyword(line);
  line->addPlain(QStringLiteral("\"%1\"").arg(name).toUtf8().constData());
  return line;
}

// ---------------------------------------------------------------------------
KxQRouteInfoList::KxQRouteInfoList(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQRouteInfo(mapData, keyword, infoType)
{
}

int KxQRouteInfoList::process(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((mapData() != nullptr) && (args != nullptr) && (args->getArgc() >= 2),
                       "(mapData() != NULL) && (args != NULL) && (args->getArgc() >= 2)", UNIT))
    return ERROR;
  const QString name = unquotedArg(args, 1);
  if (!KXQ_ASSERT_TEXT(!name.isEmpty(), "!KxQ::isStringEmpty(listName)", UNIT))
    return ERROR;
  KxQTaskListData *list = findOrCreateTaskList(name, args);
  setCurrentTask(nullptr);
  setCurrentList(list);
  return list != nullptr ? DONE : ERROR;
}

int KxQRouteInfoList::addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *,
                                    KxConfigArg *)
{
  if (!KXQ_ASSERT_TEXT(taskList != nullptr, "taskList != NULL", UNIT) || lines == nullptr)
    return NOTHING_DONE;
  lines->push_back(nameLine(taskList->taskListName()));
  return DONE;
}

// ---------------------------------------------------------------------------
KxQRouteInfoRoute::KxQRouteInfoRoute(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQRouteInfoList(mapData, keyword, infoType)
{
}

KxQTaskListData *KxQRouteInfoRoute::findOrCreateTaskList(const QString &name, KxArgumentBuilder *)
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return nullptr;
  KxQTaskListData *routeList = mapData()->taskList(KxQMapData::ROUTE_LIST);
  if (!KXQ_ASSERT_TEXT(routeList != nullptr, "routeList != NULL", UNIT))
    return nullptr;
  auto *route = new KxQRouteData(name, mapData());
  if (!routeList->append(route, true))
  {
    route->deleteLater();
    KXQ_ASSERT_TEXT(false, "route != NULL", UNIT);
    return nullptr;
  }
  return firstList(route);
}

// ---------------------------------------------------------------------------
KxQRouteInfoEveryTaskList::KxQRouteInfoEveryTaskList(KxQMapData *mapData, int index,
                                                     const char *infoType)
    : KxQRouteInfoList(mapData, everyTaskListKeyword(index), infoType), myIndex(index)
{
}

const char *KxQRouteInfoEveryTaskList::everyTaskListKeyword(int index)
{
  switch (index)
  {
  case 0:
    return "EveryBefore";
  case 1:
    return "EveryAfter";
  default:
    return "";
  }
}

KxQTaskListData *KxQRouteInfoEveryTaskList::findOrCreateTaskList(const QString &name,
                                                                 KxArgumentBuilder *)
{
  KxQTaskListData *special =
      mapData() != nullptr ? mapData()->taskList(KxQMapData::SPECIAL_TASK_LIST) : nullptr;
  if (!KXQ_ASSERT_TEXT(special != nullptr,
                       "(mapData() != NULL) && "
                       "(mapData()->taskList(KxQMapData::SPECIAL_TASK_LIST) != NULL)",
                       UNIT))
    return nullptr;
  KxQTaskData *task = special->findTask(name);
  if (task == nullptr)
  {
    task = new KxQMacroTaskData(KxQMapData::everyTaskListName(myIndex),
                                KxQMapData::everyTaskListDescription(myIndex), mapData());
    if (!special->append(task, true))
    {
      task->deleteLater();
      return nullptr;
    }
  }
  return firstList(task);
}

// ---------------------------------------------------------------------------
KxQRouteInfoCoordTaskList::KxQRouteInfoCoordTaskList(KxQMapData *mapData, const char *taskListId,
                                                     const char *infoType)
    : KxQRouteInfoList(mapData, taskListId, infoType),
      myTaskListId(taskListId != nullptr ? taskListId : "")
{
}

KxQTaskListData *KxQRouteInfoCoordTaskList::findOrCreateTaskList(const QString &name,
                                                                 KxArgumentBuilder *)
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return nullptr;
  KxQCoordDataSubject *object = findAnyObject(name);
  if (object == nullptr && !name.startsWith(QLatin1Char('_')))
  {
    const QString inactiveName = QLatin1Char('_') + name;
    object = mapData()->findObject(inactiveName, KxQMapData::INACTIVE_OBJECTS, true, QString());
    if (object != nullptr)
      qDebug("KxQRouteInfoCoordTaskList::createTaskList() found similar inactive object %s, "
             "creating display task list",
             inactiveName.toUtf8().constData());
  }
  if (object == nullptr)
  {
    qWarning("KxQRouteInfoCoordTaskList::createTaskList() cannot find object %s",
             name.toUtf8().constData());
    return nullptr;
  }
  const QString id = QString::fromStdString(myTaskListId);
  const int index = object->taskListIndex(id);
  if (index < 0)
  {
    qWarning("KxQRouteInfoCoordTaskList::createTaskList() cannot find object %s task list %s",
             name.toUtf8().constData(), myTaskListId.c_str());
    return nullptr;
  }
  KxQTaskListData *list = object->taskList(index);
  KXQ_ASSERT_TEXT(list != nullptr, "taskList != NULL", UNIT);
  return list;
}

// ---------------------------------------------------------------------------
KxQRouteInfoMacroTaskList::KxQRouteInfoMacroTaskList(KxQMapData *mapData, const char *keyword,
                                                     const char *infoType, bool isTemplate)
    : KxQRouteInfoList(mapData, keyword, infoType), myIsTemplate(isTemplate)
{
}

int KxQRouteInfoMacroTaskList::addArgBuilder(Lines *lines, KxQTaskListData *taskList,
                                             KxQTaskData *task, KxConfigArg *taskParam)
{
  if (taskList != nullptr)
    if (KxQTaskData *macro = taskList->getOwner())
      if (macro->hasParams() != myIsTemplate)
        return ERROR;
  return KxQRouteInfoList::addArgBuilder(lines, taskList, task, taskParam);
}

KxQTaskListData *KxQRouteInfoMacroTaskList::findOrCreateTaskList(const QString &name,
                                                                 KxArgumentBuilder *)
{
  KxQTaskListData *macros =
      mapData() != nullptr ? mapData()->taskList(KxQMapData::MACRO_TASK_LIST) : nullptr;
  if (!KXQ_ASSERT_TEXT(macros != nullptr,
                       "(mapData() != NULL) && "
                       "(mapData()->taskList(KxQMapData::MACRO_TASK_LIST) != NULL)",
                       UNIT))
    return nullptr;
  KxQTaskData *task = macros->findTask(name);
  if (task == nullptr)
  {
    const QString description = QCoreApplication::translate("KxQRouteInfo", "User-defined macro");
    if (myIsTemplate)
    {
      task = new KxQMacroTemplateTaskData(name, description, mapData());
      if (KxQArgModel *params = task->params())
        params->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
    }
    else
      task = new KxQMacroTaskData(name, description, mapData());
    if (!macros->append(task, true))
    {
      task->deleteLater();
      return nullptr;
    }
  }
  return firstList(task);
}

// ---------------------------------------------------------------------------
KxQRouteInfoDefault::KxQRouteInfoDefault(KxQMapData *mapData, const char *infoType)
    : KxQRouteInfo(mapData, "", infoType)
{
}

int KxQRouteInfoDefault::addArgBuilder(Lines *, KxQTaskListData *, KxQTaskData *, KxConfigArg *)
{
  qDebug("KxQRouteInfoDefault::addArgBuilder() returns unknown");
  return NOTHING_DONE;
}

int KxQRouteInfoDefault::process(KxArgumentBuilder *args)
{
  if (args != nullptr && args->getArgc() >= 2)
  {
    const QString name = unquotedArg(args, 1);
    if (findAnyObject(name) != nullptr)
    {
      qDebug("KxQRouteInfoDefault() probably an obsolete task list (%s) in object %s",
             args->getArg(0), name.toUtf8().constData());
      resetParseState();
      return DONE;
    }
  }
  qDebug("KxQRouteInfoDefault::process() unknown: %s",
         args != nullptr ? args->getFullString() : "");
  return NOTHING_DONE;
}
