// Map data: 100,000 objects added from a worker thread and announced on the
// GUI thread; 1,000 automatic names among 10,000 goals; reducing 2,000,000
// points. Peak memory is the process's high-water mark after each run.

#include "BenchSupport.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"
#include "base/KxLog.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <random>
#include <thread>

namespace
{
double peakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_AddObjectsFromWorker(benchmark::State &state)
{
  const int count = int(state.range(0));
  for (auto _ : state)
  {
    auto map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
    map->setInitialized(true);
    int announced = 0;
    QObject::connect(map.get(), &KxQMapData::objectAdded,
                     [&](const QString &, int) { ++announced; });
    std::thread worker(
        [&]
        {
          for (int i = 0; i < count; ++i)
          {
            auto *goal = new KxQGoalData(1);
            goal->setTag(QStringLiteral("Goal%1").arg(i + 1));
            map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
          }
        });
    while (announced < count)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    state.PauseTiming();
    map.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["objects/s"] =
      benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_AddObjectsFromWorker)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AutoGenerateObjectName(benchmark::State &state)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
  for (int i = 1; i <= 10000; ++i)
  {
    auto *goal = new KxQGoalData(1);
    goal->setTag(QStringLiteral("Goal%1").arg(i));
    map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
  }
  // 0: the next free number at once; 1: every call starts at Goal2 and
  // walks past all 10,000 names.
  const QString hint = state.range(0) == 0 ? QString() : QStringLiteral("Goal1");
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
      benchmark::DoNotOptimize(map->autoGenerateObjectName(QStringLiteral("Goal"), hint));
  state.counters["calls/s"] =
      benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes();
  map.reset();
  QCoreApplication::processEvents();
}
BENCHMARK(BM_AutoGenerateObjectName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReducePoints(benchmark::State &state)
{
  const int count = int(state.range(0));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-50000, 50000);
  QPolygon points(count);
  for (QPoint &p : points)
    p = QPoint(coordinate(random), coordinate(random));
  for (auto _ : state)
  {
    state.PauseTiming();
    auto map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
    map->setNumPoints(count, "");
    for (const QPoint &p : points)
      map->addNextPoint(p, "");
    state.ResumeTiming();
    benchmark::DoNotOptimize(map->reducePoints(100, ""));
    state.PauseTiming();
    state.counters["kept"] = map->pointCount("");
    map.reset();
    state.ResumeTiming();
  }
  state.counters["points/s"] =
      benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ReducePoints)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
