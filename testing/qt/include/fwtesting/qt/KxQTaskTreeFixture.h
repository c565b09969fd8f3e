#ifndef KXQTASKTREEFIXTURE_H
#define KXQTASKTREEFIXTURE_H

// A map whose tasks fill a task tree: the five top-level lists, goals,
// macros (one of them refers to itself), a macro template, routes and map
// objects that carry task lists of their own. Used by the task tree tests
// and the task tree benchmark.

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "config/KxConfigArg.h"

#include "fwtesting/qt/KxQTestUtil.h"

#include <QCoreApplication>

#include <memory>

namespace kxqtest
{
/// A plain task with an integer parameter.
inline KxQTaskData *waitTask(const QString &name, int seconds)
{
  auto *task = new KxQTaskData(name, QStringLiteral("waits"), QStringLiteral("Control"), nullptr);
  KxConfigArg param("seconds", seconds, "how long", 0, 3600);
  task->addParam(&param);
  return task;
}

/// A toolkit whose map data is the given map, so task models over it
/// answer their map data.
class MapToolkit : public FakeToolkit
{
public:
  MapToolkit(int id, KxQMapData *map)
      : FakeToolkit(id, QStringLiteral("robot%1").arg(id)), myMap(map)
  {
  }
  KxQMapData *getMapData(QObject *, const char *) override { return myMap; }
  QPointer<KxQMapData> myMap;
};

struct TaskTreeMap
{
  struct Size
  {
    int goals = 50;
    int macros = 2;
    int macroSteps = 2;
    int routes = 2;
    int objects = 2;
    /// A macro that runs itself (no view can expand all of it).
    bool selfReference = true;
  };

  TaskTreeMap() : TaskTreeMap(Size()) {}
  explicit TaskTreeMap(const Size &size)
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    mgr->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1), QStringLiteral("Goal"));
    auto *dockProto = new KxQPoseData(0, 1, true);
    dockProto->setTaskListInfo(2, {QStringLiteral("Before"), QStringLiteral("After")},
                               {QStringLiteral("before docking"), QStringLiteral("after docking")},
                               {});
    mgr->registerType(QStringLiteral("Dock"), nullptr, dockProto, QStringLiteral("Dock"));
    map->setInitialized(true);
    model = map->taskModel();
    for (int i = 0; i < size.goals; ++i)
    {
      auto *goal = new KxQGoalData(1);
      goal->setTag(QStringLiteral("G%1").arg(i));
      goal->setInitialized(true);
      map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
      goals.append(goal);
    }
    KxQTaskListData *goalList = map->taskList(KxQMapData::GOAL_LIST);
    if (goalList->taskCount() == 0)
      for (KxQGoalData *goal : goals)
        goalList->append(new KxQGoalTaskData(goal), true);
    for (int i = 0; i < size.objects; ++i)
    {
      auto *dock = new KxQPoseData(0, 1, true);
      dock->setTag(QStringLiteral("Dock%1").arg(i));
      dock->setInitialized(true);
      map->addObject(QStringLiteral("Dock"), dock, true, KxQMapData::ACTIVE_OBJECTS);
      if (KxQTaskListData *list = dock->taskList(0))
      {
        list->append(waitTask(QStringLiteral("DockWait%1a").arg(i), 1), true);
        list->append(waitTask(QStringLiteral("DockWait%1b").arg(i), 2), true);
      }
      docks.append(dock);
    }
    map->taskList(KxQMapData::ROBOT_TASK_LIST)->append(waitTask(QStringLiteral("Wait"), 1), true);

    KxQTaskListData *macroList = map->taskList(KxQMapData::MACRO_TASK_LIST);
    for (int i = 0; i < size.macros; ++i)
    {
      auto *macro =
          new KxQMacroTaskData(QStringLiteral("M%1").arg(i), QStringLiteral("a macro"), map.get());
      for (int s = 0; s < size.macroSteps; ++s)
        macro->taskList(0)->append(waitTask(QStringLiteral("M%1s%2").arg(i).arg(s), s), true);
      macroList->append(macro, true);
      macros.append(macro);
    }
    // A macro that runs itself, as a file or a robot may deliver it.
    if (size.selfReference)
    {
      selfMacro =
          new KxQMacroTaskData(QStringLiteral("Self"), QStringLiteral("runs itself"), map.get());
      selfMacro->taskList(0)->append(waitTask(QStringLiteral("SelfWait"), 1), true);
      selfMacro->taskList(0)->append(new KxQMacroRefTaskData(selfMacro), true);
      macroList->append(selfMacro, true);
    }
    templ =
        new KxQMacroTemplateTaskData(QStringLiteral("T"), QStringLiteral("a template"), map.get());
    templ->taskList(0)->append(waitTask(QStringLiteral("WaitT"), 1), true);
    macroList->append(templ, true);

    KxQTaskListData *routeList = map->taskList(KxQMapData::ROUTE_LIST);
    for (int r = 0; r < size.routes; ++r)
    {
      auto *route = new KxQRouteData(QStringLiteral("R%1").arg(r), map.get());
      for (int i = 0; i < 3 && i < goals.size(); ++i)
      {
        route->taskList(0)->append(new KxQGoalTaskData(goals.at((r + i) % goals.size())), true);
        route->taskList(0)->append(waitTask(QStringLiteral("R%1w%2").arg(r).arg(i), i), true);
      }
      if (!macros.isEmpty())
        route->taskList(0)->append(new KxQMacroRefTaskData(macros.at(r % macros.size())), true);
      routeList->append(route, true);
      routes.append(route);
    }
    model->setInitialized(true);
    QCoreApplication::processEvents();
  }
  ~TaskTreeMap()
  {
    if (myHasToolkit)
      clearToolkits();
    map.reset();
    QCoreApplication::processEvents();
  }

  /// Registers a toolkit holding this map and makes it the map's toolkit.
  void enableMapToolkit(int id = 77)
  {
    KxQRobotToolkit::setIt(new MapToolkit(id, map.get()));
    myHasToolkit = true;
    map->setMapToolkitId(id);
  }

  bool myHasToolkit = false;
  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QStringLiteral("tree"), nullptr);
  KxQTaskModel *model = nullptr;
  QList<KxQGoalData *> goals;
  QList<KxQPoseData *> docks;
  QList<KxQMacroTaskData *> macros;
  QList<KxQRouteData *> routes;
  KxQMacroTaskData *selfMacro = nullptr;
  KxQMacroTemplateTaskData *templ = nullptr;
};
} // namespace kxqtest

#endif // KXQTASKTREEFIXTURE_H
