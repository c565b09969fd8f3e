// Parameter and task models: building and searching a configuration of
// 10,800 parameters; building the task model of a map with 5,000 goals and
// 200 macros, and renaming 1,000 of its goals.

#include "BenchSupport.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "base/KxLog.h"
#include "config/KxConfigArg.h"

#include <QApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

#include <list>
#include <memory>

namespace
{
const int CATEGORIES = 12;
const int SECTIONS = 30;
const int PARAMS = 30; // per section: 12 x 30 x 30 = 10,800

std::list<KxConfigArg> makeConfig()
{
  std::list<KxConfigArg> result;
  for (int c = 0; c < CATEGORIES; ++c)
  {
    KxConfigArg category(KxConfigArg::LIST,
                         QStringLiteral("Category %1").arg(c).toUtf8().constData(), "a category");
    for (int s = 0; s < SECTIONS; ++s)
    {
      KxConfigArg section(KxConfigArg::LIST,
                          QStringLiteral("Area %1 of %2").arg(s).arg(c).toUtf8().constData(),
                          "a section");
      for (int p = 0; p < PARAMS; ++p)
      {
        const QByteArray name = QStringLiteral("param_%1_%2_%3").arg(c).arg(s).arg(p).toUtf8();
        switch (p % 4)
        {
        case 0:
        {
          KxConfigArg arg(name.constData(), p, "an integer value", 0, 1000);
          arg.setConfigPriority(p % 6);
          section.addArg(arg);
          break;
        }
        case 1:
          section.addArg(
              KxConfigArg(name.constData(), p / 3.0, "a measured value", -100.0, 100.0, 3));
          break;
        case 2:
          section.addArg(KxConfigArg(name.constData(), "alpha beta", "a named value"));
          break;
        default:
        {
          KxConfigArg arg(name.constData(), (p % 2) == 0, "a switch");
          arg.setDisplayHint(
              QStringLiteral("Visible:param_%1_%2_0>3").arg(c).arg(s).toUtf8().constData());
          section.addArg(arg);
          break;
        }
        }
      }
      category.addArg(section);
    }
    result.push_back(category);
  }
  return result;
}

const std::list<KxConfigArg> &config()
{
  static const std::list<KxConfigArg> args = makeConfig();
  return args;
}

void flushEvents()
{
  for (int i = 0; i < 3; ++i)
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void BM_BuildParameterModel(benchmark::State &state)
{
  for (auto _ : state)
  {
    KxQArgModel model(0, 0, -1, config());
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.counters["params"] = CATEGORIES * SECTIONS * PARAMS;
}
BENCHMARK(BM_BuildParameterModel)->Unit(benchmark::kMillisecond);

/// Every integer gets the default 0, so most differ from their default.
void setDefaults(KxQArgModel *model, const QModelIndex &parent)
{
  for (int row = 0; row < model->rowCount(parent); ++row)
  {
    const QModelIndex index = model->index(row, 0, parent);
    if (model->rowCount(index) > 0)
      setDefaults(model, index);
    else if (model->index(row, KxQArgModel::TYPE_COLUMN, parent).data().toInt() == KxConfigArg::INT)
      model->setData(model->index(row, KxQArgModel::DEFAULT_COLUMN, parent), 0);
  }
}

void BM_SearchParameterModel(benchmark::State &state)
{
  KxQArgModel model(0, 0, -1, config());
  setDefaults(&model, QModelIndex());
  const int flags = int(state.range(0));
  int found = 0;
  for (auto _ : state)
  {
    found = model.findMatchesFrom(model.index(0, 0), QStringLiteral("a"), flags).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rows"] = found;
}
BENCHMARK(BM_SearchParameterModel)
    ->Arg(KxQArgModel::SEARCH_DISPLAY_NAME)
    ->Arg(KxQArgModel::SEARCH_VALUE)
    ->Arg(KxQArgModel::SEARCH_DESCRIPTION)
    ->Arg(KxQArgModel::SEARCH_SECTION_NAMES)
    ->Arg(KxQArgModel::SEARCH_NON_DEFAULT)
    ->Arg(KxQArgModel::SEARCH_VALUE | KxQArgModel::SEARCH_ONLY_NON_DEFAULT)
    ->Arg(KxQArgModel::SEARCH_VALUE | KxQArgModel::SEARCH_FROM_RESULTS_PROXY)
    ->Arg(KxQArgModel::SEARCH_DISPLAY_NAME | KxQArgModel::SEARCH_VALUE |
          KxQArgModel::SEARCH_DESCRIPTION | KxQArgModel::SEARCH_EXPERT)
    ->Arg(KxQArgModel::SEARCH_DISPLAY_NAME | KxQArgModel::SEARCH_VALUE |
          KxQArgModel::SEARCH_DESCRIPTION | KxQArgModel::SEARCH_SECTION_NAMES |
          KxQArgModel::SEARCH_ONLY_NON_DEFAULT | KxQArgModel::SEARCH_FROM_RESULTS_PROXY |
          KxQArgModel::SEARCH_EXPERT)
    ->Unit(benchmark::kMillisecond);

const int GOALS = 5000;
const int MACROS = 200;

struct TaskMap
{
  TaskMap()
  {
    map->prototypeMgr()->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1),
                                      QStringLiteral("Goal"));
    map->setInitialized(true);
    for (int i = 0; i < GOALS; ++i)
    {
      auto *goal = new KxQGoalData(1);
      goal->setTag(QStringLiteral("G%1").arg(i));
      goal->setInitialized(true);
      map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
      goals.append(goal);
    }
  }
  /// The task lists through the map's task model.
  void buildTasks()
  {
    KxQTaskModel *model = map->taskModel();
    map->taskList(KxQMapData::GOAL_LIST);
    const QModelIndex goalContainer = model->indexForListType(KxQMapData::GOAL_LIST);
    for (KxQGoalData *goal : goals)
      model->appendTask(new KxQGoalTaskData(goal), goalContainer);
    map->taskList(KxQMapData::MACRO_TASK_LIST);
    const QModelIndex macroContainer = model->indexForListType(KxQMapData::MACRO_TASK_LIST);
    for (int m = 0; m < MACROS; ++m)
    {
      auto *macro = new KxQMacroTaskData(QStringLiteral("M%1").arg(m), QString(), map.get());
      for (int s = 0; s < 3; ++s)
      {
        auto *step =
            new KxQTaskData(QStringLiteral("Wait"), QString(), QStringLiteral("Control"), nullptr);
        KxConfigArg seconds("seconds", s, "how long", 0, 60);
        step->addParam(&seconds);
        macro->taskList(0)->append(step, false);
      }
      model->appendTask(macro, macroContainer);
    }
    model->setInitialized(true);
    flushEvents();
  }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
  QList<KxQGoalData *> goals;
};

void BM_BuildTaskModel(benchmark::State &state)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    auto taskMap = std::make_unique<TaskMap>();
    state.ResumeTiming();
    taskMap->buildTasks();
    benchmark::DoNotOptimize(taskMap->map->taskModel()->rowCount());
    state.PauseTiming();
    taskMap.reset();
    flushEvents();
    state.ResumeTiming();
  }
  state.counters["goals"] = GOALS;
  state.counters["macros"] = MACROS;
}
BENCHMARK(BM_BuildTaskModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenameGoals(benchmark::State &state)
{
  TaskMap taskMap;
  taskMap.buildTasks();
  KxQTaskModel *model = taskMap.map->taskModel();
  const QModelIndex goalContainer = model->indexForListType(KxQMapData::GOAL_LIST);
  // A view would have asked for the goal rows.
  for (int i = 0; i < model->rowCount(goalContainer); ++i)
    benchmark::DoNotOptimize(model->index(i, 0, goalContainer).data());
  int round = 0;
  for (auto _ : state)
  {
    ++round;
    for (int i = 0; i < 1000; ++i)
      taskMap.goals.at(i * 5)->setTag(QStringLiteral("R%1_%2").arg(round).arg(i));
    flushEvents();
  }
  state.counters["renamed"] = 1000;
}
BENCHMARK(BM_RenameGoals)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
