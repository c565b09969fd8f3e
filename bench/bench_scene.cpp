// Map scene: point tiles for 2,000,000 points in two scan types (time and
// peak memory), 1,000 hit tests among 100,000 line items, removing 10,000
// of those items (and closing the scene), and deleting subjects with events
// queued.

#include "BenchSupport.h"

#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapView.h"
#include "base/KxLog.h"

#include <QApplication>
#include <QPalette>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace
{
double peakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

/// Resets the process's peak resident size to its current size.
void resetPeak()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

double currentMegabytes()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double highWaterMegabytes()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return peakMegabytes();
}

/// A view without a widget; the finds only ask it about layers and types.
class BenchView : public KxQMapView
{
public:
  explicit BenchView(KxQMap *map) : KxQMapView(map, false, 0)
  {
    updateScreenRect(800, 600);
    setZoomAndCenter(QPointF(0, 0), 0.01);
  }
  QWidget *toQWidget() override { return nullptr; }
  QObject *toQObject() override { return nullptr; }
  void setMap(KxQMap *map) override { myMap = map; }
  void update(const QRect &) override {}
  void update() override {}
  void repaint(const QRect &) override {}
  void repaint() override {}
  QPalette palette() override { return QPalette(); }
  bool isVisible() override { return false; }
};

std::unique_ptr<KxQMapData> twoScanMap(int pointsPerScan)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
  map->addScanType(QStringLiteral("Second"));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-100000, 100000);
  std::uniform_int_distribution<int> y(-60000, 60000);
  for (const char *scanType : {"", "Second"})
  {
    map->setNumPoints(pointsPerScan, scanType);
    for (int i = 0; i < pointsPerScan; ++i)
      map->addNextPoint(QPoint(x(random), y(random)), scanType);
    map->setMinPos(QPoint(-100000, -60000), scanType);
    map->setMaxPos(QPoint(100000, 60000), scanType);
    map->setResolution(20, scanType);
  }
  map->setInitialized(true);
  return map;
}

void BM_BuildPointTiles(benchmark::State &state)
{
  auto map = twoScanMap(int(state.range(0)) / 2);
  QCoreApplication::processEvents();
  const double before = currentMegabytes();
  resetPeak();
  for (auto _ : state)
  {
    KxQMap scene;
    scene.setMapData(map.get(), KxQMap::CREATE_POINT_TILES);
    benchmark::DoNotOptimize(scene.layerItems(-70).size());
    state.PauseTiming();
    if (!scene.areMapItemsCreated())
      state.SkipWithError("tiles not built");
    state.ResumeTiming();
  }
  state.counters["points/s"] =
      benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_over_data_MB"] = highWaterMegabytes() - before;
}
BENCHMARK(BM_BuildPointTiles)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A scene of line items spread over the map.
struct LineScene
{
  explicit LineScene(int count) : view(&scene)
  {
    scene.addMapView(&view);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pos(-100000, 100000);
    for (int i = 0; i < count; ++i)
    {
      const QPoint start(pos(random), pos(random));
      auto *line = new KxQLineData(start, start + QPoint(500, 300));
      line->setParent(&scene);
      line->setInitialized(true);
      auto *item = new KxQMapLine(line, nullptr, nullptr, -10);
      scene.addItem(item, -10 + i % 3);
      item->setVisible(true);
      items.push_back(item);
    }
    // A shown view has made its prefs (read from the settings) by its
    // first paint: not part of a search.
    view.userPrefs(true);
    QCoreApplication::processEvents();
  }
  // The view goes first: the scene must not reach it afterwards.
  ~LineScene() { scene.removeMapView(&view); }
  LineScene(const LineScene &) = delete;
  LineScene &operator=(const LineScene &) = delete;

  KxQMap scene;
  BenchView view;
  std::vector<KxQMapItem *> items;
};

void BM_FindItem(benchmark::State &state)
{
  LineScene lines(100000);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pos(-100000, 100000);
  int hits = 0;
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
    {
      const double x = pos(random);
      const double y = pos(random);
      hits += lines.scene.findItem(&lines.view, KxQDoubleRect(x - 200, y - 200, x + 200, y + 200),
                                   false, false, nullptr, false) != nullptr;
    }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_FindItem)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The takes only; closing the scene afterwards is the counter close_ms
/// (close_cpu_ms in processor time).
void BM_RemoveLineItems(benchmark::State &state)
{
  double closeMs = 0;
  double closeCpuMs = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto lines = std::make_unique<LineScene>(100000);
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i)
      lines->scene.takeItem(lines->items[size_t(i) * 10]);
    state.PauseTiming();
    for (int i = 0; i < 10000; ++i)
      delete lines->items[size_t(i) * 10];
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    lines.reset();
    closeCpuMs += 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    closeMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["close_ms"] = closeMs / double(state.iterations());
  state.counters["close_cpu_ms"] = closeCpuMs / double(state.iterations());
}
BENCHMARK(BM_RemoveLineItems)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The same removal through the map data: 10,000 of 100,000 data lines
/// leave the map and the scene drops their items on the signals. Closing
/// the scene and the map afterwards is the counter close_ms.
void BM_RemoveDataLinesFromMap(benchmark::State &state)
{
  double closeMs = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto map = std::make_unique<KxQMapData>(QStringLiteral("bench"), nullptr);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pos(-100000, 100000);
    std::vector<KxQCoordDataSubject *> lines;
    for (int i = 0; i < 100000; ++i)
    {
      const QPoint start(pos(random), pos(random));
      auto *line = new KxQLineData(start, start + QPoint(500, 300));
      line->setInitialized(true);
      map->addObject(QStringLiteral("DataLine"), line, false, KxQMapData::ACTIVE_OBJECTS);
      lines.push_back(line);
    }
    map->setMinPos(QPoint(-100000, -100000), "");
    map->setMaxPos(QPoint(100500, 100300), "");
    map->setInitialized(true);
    auto scene = std::make_unique<KxQMap>(map.get());
    QCoreApplication::processEvents();
    int removed = 0;
    QObject::connect(map.get(), &KxQMapData::objectRemoved,
                     [&](const QString &, int) { ++removed; });
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i)
      map->takeObject(lines[size_t(i) * 10], false, KxQMapData::ACTIVE_OBJECTS);
    while (removed < 10000)
      QCoreApplication::processEvents();
    state.PauseTiming();
    for (int i = 0; i < 10000; ++i)
      delete lines[size_t(i) * 10];
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto start = std::chrono::steady_clock::now();
    scene.reset();
    map.reset();
    closeMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["close_ms"] = closeMs / double(state.iterations());
}
BENCHMARK(BM_RemoveDataLinesFromMap)->Unit(benchmark::kMillisecond)->Iterations(1);
/// Deleting 10,000 of 100,000 subjects whose events are still queued (each
/// posted its initialised signal): no event may reach a deleted subject.
void BM_DeleteSubjectsWithQueuedEvents(benchmark::State &state)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    std::vector<KxQLineData *> lines;
    lines.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
      auto *line = new KxQLineData(QPoint(i, 0), QPoint(i, 10));
      line->setInitialized(true);
      lines.push_back(line);
    }
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i)
    {
      delete lines[size_t(i) * 10];
      lines[size_t(i) * 10] = nullptr;
    }
    state.PauseTiming();
    QCoreApplication::processEvents();
    for (KxQLineData *line : lines)
      delete line;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSubjectsWithQueuedEvents)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
