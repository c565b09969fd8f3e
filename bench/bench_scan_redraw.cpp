// The scan window's drawing: a generated 5,000-scan log through the scan
// controller into an offscreen view of the scan scene, with the full
// redraws on their timer and without it (total time, the GUI thread's
// longest stall, redraw events drawn); and 10 million points into the
// scene's growing tile grid.

#include "BenchSupport.h"

#include "FWEMap/FWEMap.h"
#include "FWEMap/FWEMapScanner.h"
#include "FWEMap/FWEMapScannerProcessUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include "../scanengine/tests/ScanLogGen.h"

#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

namespace
{
fwtest::TempDir* ourDir = nullptr;
std::string ourLog;

bool waitUntil(const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

void BM_ScanLogThroughTheController(benchmark::State& state)
{
  const bool isRedrawAllOnTimer = state.range(0) != 0;
  if (ourLog.empty())
    ourLog = ourDir->write("building.2d", scantest::building(5000).text);
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  for (auto _ : state)
  {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* map = new FWEMap(&window);
    auto* view = new KxQMapViewWidget(map, &window, "bench scan view");
    layout->addWidget(view);
    window.resize(1000, 800);
    window.show();
    scanner->processUserPrefs()->myIsRedrawAllOnTimer = isRedrawAllOnTimer;
    int doneCount = 0;
    bool isMapMade = false;
    QObject context;
    QObject::connect(scanner, &FWEMapScanner::requestComplete, &context,
                     [&](int request, bool ok, const QString&) {
                       ++doneCount;
                       if (request == FWEMapScanner::MAKE_MAP_REQUEST)
                         isMapMade = ok;
                     });
    if (!scanner->initScan(QString::fromStdString(ourLog), &window))
    {
      state.SkipWithError("initScan refused");
      return;
    }
    kxqtest::StallMonitor stalls;
    stalls.start();
    const double seconds = fwbench::secondsOf([&] {
      scanner->makeMap();
      waitUntil([&] { return doneCount > 0; });
    });
    stalls.stop();
    if (!isMapMade)
      state.SkipWithError("make map failed");
    state.SetIterationTime(seconds);
    state.counters["total_s"] = seconds;
    state.counters["stall_ms"] = stalls.longestGapMs();
    state.counters["stalls_over_50ms"] = stalls.stallCount();
    state.counters["redraw_events"] = scanner->redrawEventCount();
    state.counters["redraw_callbacks"] = scanner->redrawCallbackCount();
    state.counters["longest_redraw_ms"] = scanner->maxRedrawMs();
    state.counters["tiles"] = map->tileCount();
    scanner->closeScan();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ScanLogThroughTheController)
  ->ArgName("redrawAllOnTimer")
  ->Arg(1)
  ->Arg(0)
  ->Unit(benchmark::kSecond)
  ->Iterations(1)
  ->UseManualTime();

void BM_TenMillionPointsIntoTheTileGrid(benchmark::State& state)
{
  const int count = 10 * 1000 * 1000;
  // A walk like a robot's scans: clustered points drifting over 200 m.
  std::vector<QPoint> points;
  points.reserve(size_t(count));
  std::mt19937 rng(5);
  std::normal_distribution<double> spread(0, 4000);
  double cx = 0, cy = 0;
  for (int i = 0; i < count; ++i)
  {
    if (i % 360 == 0)
    {
      cx += spread(rng) / 40;
      cy += spread(rng) / 40;
    }
    points.emplace_back(int(cx + spread(rng)), int(cy + spread(rng)));
  }
  for (auto _ : state)
  {
    FWEMap map;
    map.setTileGridBounds(-1000, -1000, 1000, 1000);
    const double seconds = fwbench::secondsOf([&] {
      for (const QPoint& p : points)
        map.addPoint(p);
    });
    state.SetIterationTime(seconds);
    state.counters["points_per_s"] = count / seconds;
    state.counters["tiles"] = map.tileCount();
    state.counters["grid_rows"] = map.tileRowCount();
    state.counters["grid_cols"] = map.tileColCount();
  }
}
BENCHMARK(BM_TenMillionPointsIntoTheTileGrid)
  ->Unit(benchmark::kSecond)
  ->Iterations(1)
  ->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv, [] {
    ourDir = new fwtest::TempDir("bench_scan_redraw");
    const std::string home = ourDir->path().string();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  });
}
