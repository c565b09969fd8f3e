// The Route Builder's adding of tasks on a large map (5,000 goals, 200
// macros): 1,000 goals copied into a route one arrow click each, every add
// one undo step with its class and loop checks, through the editable
// routes view's whole proxy chain; then all of it undone.

#include "BenchSupport.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTaskTreeFixture.h"

#include "FWECommand/FWETaskUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWETaskTreeView.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include <QUndoStack>
#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using kxqtest::flushEvents;

kxqtest::TaskTreeMap::Size routeBuilderMap()
{
  kxqtest::TaskTreeMap::Size size;
  size.goals = 5000;
  size.macros = 200;
  size.macroSteps = 10;
  size.routes = 50;
  size.objects = 20;
  size.selfReference = false;
  return size;
}

/// The editable routes view as the Route Builder builds it.
struct RouteTab
{
  RouteTab() : map(routeBuilderMap()), stack(nullptr, nullptr), undoProxy(&stack, nullptr)
  {
    map.enableMapToolkit();
    // All 1,000 steps stay undoable (a window keeps the last 200).
    stack.qUndoStack()->setUndoLimit(0);
    grafted.setSourceModel(map.model);
    filter.setDynamicSortFilter(true);
    filter.setSortLocaleAware(true);
    filter.setSourceModel(&grafted);
    undoProxy.setSourceModel(&filter);
    const QModelIndex routes = map.model->indexForListType(KxQMapData::ROUTE_LIST);
    view.reset(new FWETaskTreeView(routes, nullptr, map.map.get(), &stack, false));
    view->setModel(&undoProxy);
    view->setRootIndex(view->mapFromTaskModel(routes));
    view->setSortingEnabled(true);
    view->setDragDepth(1);
    view->resize(600, 900);
    view->show();
    flushEvents();
  }
  kxqtest::TaskTreeMap map;
  FWEUndoStack stack;
  KxQTaskGraftedTreeProxyModel grafted;
  KxQTaskVisibilityProxyFilter filter{nullptr, 0x55};
  FWETaskUndoProxyModel undoProxy;
  std::unique_ptr<FWETaskTreeView> view;
};

void BM_RouteBuilderCopy1000GoalsThenUndo(benchmark::State &state)
{
  RouteTab tab;
  KxQRouteData *route = tab.map.routes.first();
  const QPersistentModelIndex target =
      tab.view->mapFromTaskModel(tab.map.model->indexForTask(route));
  KxQTaskListData *goals = tab.map.map->taskList(KxQMapData::GOAL_LIST);
  double addSeconds = 0;
  double undoSeconds = 0;
  kxqtest::StallMonitor monitor;
  monitor.start();
  for (auto _ : state)
  {
    const int before = route->taskList(0)->taskCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
      tab.view->addTasksToTarget({goals->taskAt(i)}, target, QStringLiteral("Copy tasks"), false);
    flushEvents();
    const auto added = std::chrono::steady_clock::now();
    while (tab.stack.canUndo())
      tab.stack.undo();
    flushEvents();
    const auto undone = std::chrono::steady_clock::now();
    addSeconds += std::chrono::duration<double>(added - start).count();
    undoSeconds += std::chrono::duration<double>(undone - added).count();
    if (route->taskList(0)->taskCount() != before)
      state.SkipWithError("the undo did not restore the route");
    tab.stack.clear();
  }
  monitor.stop();
  monitor.print("\n1,000 arrow copies and their undo");
  state.counters["add_1000_ms"] = 1000 * addSeconds / state.iterations();
  state.counters["undo_1000_ms"] = 1000 * undoSeconds / state.iterations();
  state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
}
BENCHMARK(BM_RouteBuilderCopy1000GoalsThenUndo)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
