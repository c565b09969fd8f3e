// A large map's tasks through the task tree's whole proxy chain (grafted
// proxy, visibility filter, sort proxy) in an offscreen task tree view:
// expanding and painting everything, a filter change, 1,000 renames; and
// the jobs table proxy filtering 20,000 segments with a list of patterns.

#include "BenchSupport.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTaskTreeFixture.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskView/KxQTaskTreeView.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"
#include "KxQTree/KxQJobTreeProxyModel.h"
#include <QElapsedTimer>
#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
typedef KxQTaskModelInterface I;

using kxqtest::flushEvents;

kxqtest::TaskTreeMap::Size largeMap()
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

/// The map with the proxy chain and a shown view over it.
struct Tree
{
  Tree() : map(largeMap()), view(false)
  {
    map.enableMapToolkit();
    grafted.setSourceModel(map.model);
    filter.setSourceModel(&grafted);
    filter.setDynamicSortFilter(true);
    sorter.setSourceModel(&filter);
    sorter.setDynamicSortFilter(true);
    view.setModel(&sorter);
    view.setSortingEnabled(true);
    view.resize(600, 900);
    view.show();
    flushEvents();
  }
  kxqtest::TaskTreeMap map;
  KxQTaskGraftedTreeProxyModel grafted;
  KxQTaskVisibilityProxyFilter filter{nullptr, 0xA0};
  QSortFilterProxyModel sorter;
  KxQTaskTreeView view;
};

void BM_TaskTreeExpandAllAndPaint(benchmark::State &state)
{
  Tree tree;
  for (auto _ : state)
  {
    tree.view.collapseAll();
    tree.view.expandAll();
    QPixmap picture = tree.view.grab();
    benchmark::DoNotOptimize(picture);
  }
  const QModelIndex goals =
      tree.view.mapFromTaskModel(tree.map.model->indexForListType(KxQMapData::GOAL_LIST));
  state.counters["goals"] = tree.sorter.rowCount(goals);
}
BENCHMARK(BM_TaskTreeExpandAllAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The calling thread's processor time in milliseconds: on a shared
/// machine a change's wall time counts its waits for a processor too.
double threadCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_TaskTreeFilterChange(benchmark::State &state)
{
  Tree tree;
  tree.view.expandAll();
  unsigned int flags = 0x0A;
  kxqtest::StallMonitor monitor;
  monitor.start();
  std::vector<double> cpuMs;
  for (auto _ : state)
  {
    const double before = threadCpuMs();
    tree.filter.setData(QModelIndex(), flags,
                        KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
    flushEvents();
    cpuMs.push_back(threadCpuMs() - before);
    flags = flags == 0x0A ? 0xA0 : 0x0A;
  }
  monitor.stop();
  monitor.print("\nfilter changes");
  state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
  state.counters["gui_stalls_over_50ms"] = monitor.stallCount();
  std::sort(cpuMs.begin(), cpuMs.end());
  state.counters["gui_cpu_ms_median"] = cpuMs.empty() ? 0 : cpuMs[cpuMs.size() / 2];
}
BENCHMARK(BM_TaskTreeFilterChange)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_TaskTree1000Renames(benchmark::State &state)
{
  Tree tree;
  tree.view.expandToDepth(1);
  // The macros' rows, found once; they follow the renames and the sorting.
  QList<QPersistentModelIndex> rows;
  for (KxQMacroTaskData *macro : tree.map.macros)
    rows.append(tree.view.mapFromTaskModel(tree.map.model->indexForTask(macro)));
  int round = 0;
  kxqtest::StallMonitor monitor;
  monitor.start();
  for (auto _ : state)
  {
    ++round;
    for (int i = 0; i < 1000; ++i)
      tree.sorter.setData(rows.at(i % rows.size()), QStringLiteral("N%1_%2").arg(round).arg(i),
                          Qt::EditRole);
    flushEvents();
  }
  monitor.stop();
  monitor.print("\n1,000 renames");
  state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
  state.counters["gui_stalls_over_50ms"] = monitor.stallCount();
}
BENCHMARK(BM_TaskTree1000Renames)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A task pane's chain over a grafted proxy, rooted at the goal list: its
/// filter (sorting by locale), an identity proxy and the view.
struct GoalListView
{
  GoalListView(KxQTaskGraftedTreeProxyModel *grafted, KxQTaskModel *model, int flags, bool isSource)
      : filter(nullptr, flags), view(isSource)
  {
    filter.setDynamicSortFilter(true);
    filter.setSortLocaleAware(true);
    filter.setSourceModel(grafted);
    top.setSourceModel(&filter);
    view.setModel(&top);
    view.setRootIndex(view.mapFromTaskModel(model->indexForListType(KxQMapData::GOAL_LIST)));
  }
  KxQTaskVisibilityProxyFilter filter;
  QIdentityProxyModel top;
  KxQTaskTreeView view;
};

/// A map's goal list as a load leaves it (the goal tasks in the order of
/// their names, ranked) under a source list's chain and view: the first
/// sort and layouts of the goal list, each phase's milliseconds.
void BM_GoalListFirstSortAndLayout(benchmark::State &state)
{
  const int count = int(state.range(0));
  KxQMapData map(QStringLiteral("goals"), nullptr);
  map.prototypeMgr()->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1),
                                   QStringLiteral("Goal"));
  map.setInitialized(true);
  KxQTaskModel *model = map.taskModel();
  QList<KxQGoalData *> goals;
  QStringList names;
  for (int i = 0; i < count; ++i)
  {
    auto *goal = new KxQGoalData(1);
    goal->setTag(QStringLiteral("Goal%1").arg((i * 7919) % count));
    goal->setInitialized(true);
    map.addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
    goals.append(goal);
    names.append(goal->tag());
  }
  const std::vector<quint32> ranks = KxQMapData::rankTaskNames(names);
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&ranks](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
  KxQTaskListData *goalList = map.taskList(KxQMapData::GOAL_LIST);
  for (int i : order)
  {
    auto *task = new KxQGoalTaskData(goals.at(i));
    task->setSortRank(1, ranks[size_t(i)], names.at(i));
    goalList->append(task, true);
  }
  model->setInitialized(true);
  flushEvents();
  for (auto _ : state)
  {
    KxQTaskGraftedTreeProxyModel grafted;
    grafted.setSourceModel(model);
    GoalListView first(&grafted, model, 0x90, true);
    KxQTaskTreeView &view = first.view;
    QElapsedTimer clock;
    clock.start();
    view.setSortingEnabled(true);
    const double sortMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    view.collapseAll();
    const double layoutMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    view.collapseAll();
    const double againMs = double(clock.nsecsElapsed()) / 1e6;
    // A second filter over the same grafted proxy: its rows' places known.
    GoalListView second(&grafted, model, 0xA0, false);
    clock.restart();
    second.view.setSortingEnabled(true);
    state.counters["sort_warm_ms"] = double(clock.nsecsElapsed()) / 1e6;
    state.counters["sort_ms"] = sortMs;
    state.counters["layout_ms"] = layoutMs;
    state.counters["layout_again_ms"] = againMs;
    state.counters["rows"] = view.model()->rowCount(view.rootIndex());
  }
}
BENCHMARK(BM_GoalListFirstSortAndLayout)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JobProxyMultiRegExp20000Segments(benchmark::State &state)
{
  KxQQueueData queue(0, nullptr);
  queue.setTreeMode(true);
  for (int job = 0; job < 10000; ++job)
  {
    for (int s = 0; s < 2; ++s)
    {
      KxQQueueJobSegmentRecord record;
      record.segmentId = QStringLiteral("J%1_%2").arg(job).arg(s == 0 ? "PICKUP" : "DROPOFF");
      record.jobId = QStringLiteral("J%1").arg(job);
      record.linkedSegmentId =
          s == 0 ? QStringLiteral("None") : QStringLiteral("J%1_PICKUP").arg(job);
      record.segmentState = 1;
      record.jobState = 1;
      record.robotName = QStringLiteral("R%1").arg(job % 7);
      record.goalName = QStringLiteral("G%1").arg(job % 100);
      record.priority = 10;
      record.timeQueued = QDateTime::fromSecsSinceEpoch(1000 + job);
      record.timeCompleted = QDateTime::fromSecsSinceEpoch(0);
      record.jobType = 3;
      record.segmentType = s + 1;
      queue.postJobUpdate(record);
    }
  }
  flushEvents();
  KxQJobTreeProxyModel proxy(nullptr, {QStringLiteral("Jobs"), QStringLiteral("Segments")});
  proxy.setSourceModel(&queue);
  proxy.setIgnoreFilterForRowLevel(KxQQueueData::GOAL_NAME_COLUMN, 0, true);
  bool narrow = true;
  for (auto _ : state)
  {
    proxy.setMultiRegExpFilter(KxQQueueData::GOAL_NAME_COLUMN,
                               QRegExp(narrow ? QStringLiteral("G1*,G2?") : QStringLiteral("G*,X"),
                                       Qt::CaseSensitive, QRegExp::Wildcard));
    narrow = !narrow;
    // Segments are filtered when their job's rows are asked for.
    int shown = 0;
    for (int job = 0; job < proxy.rowCount(); ++job)
      shown += proxy.rowCount(proxy.index(job, 0));
    benchmark::DoNotOptimize(shown);
  }
  state.counters["segments"] = 20000;
}
BENCHMARK(BM_JobProxyMultiRegExp20000Segments)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
