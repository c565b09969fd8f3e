// The scan window's drawing: a generated 5,000-scan log through the scan
// controller into an offscreen view of the scan scene, with the full
// redraws on their timer and without it (total time, the GUI thread's
// longest stall and its own busy time in its worst stall, each stall on
// standard error, redraw events drawn); and 10 million points into the
// scene's growing tile grid; and a scan package holding that log, its
// map and 1,000 camera snapshots opened in its window and saved again.

#include "BenchSupport.h"

#include "FWEScan/FWEEditZ2dWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerProcessUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include "zip/KxZipFile.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QFileInfo>

#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>

namespace
{
fwtest::TempDir *ourDir = nullptr;
std::string ourLog;

bool waitUntil(const std::function<bool()> &done)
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

void BM_ScanLogThroughTheController(benchmark::State &state)
{
  const bool isRedrawAllOnTimer = state.range(0) != 0;
  if (ourLog.empty())
    ourLog = ourDir->write("building.2d", scantest::building(5000).text);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  for (auto _ : state)
  {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *map = new FWEMap(&window);
    auto *view = new KxQMapViewWidget(map, &window, "bench scan view");
    layout->addWidget(view);
    window.resize(1000, 800);
    window.show();
    scanner->processUserPrefs()->myIsRedrawAllOnTimer = isRedrawAllOnTimer;
    int doneCount = 0;
    bool isMapMade = false;
    QObject context;
    QObject::connect(scanner, &FWEMapScanner::requestComplete, &context,
                     [&](int request, bool ok, const QString &)
                     {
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
    const double seconds = fwbench::secondsOf(
        [&]
        {
          scanner->makeMap();
          waitUntil([&] { return doneCount > 0; });
        });
    stalls.stop();
    stalls.print(isRedrawAllOnTimer ? "full redraws on their timer" : "full redraws at once");
    stalls.printStalls();
    if (!isMapMade)
      state.SkipWithError("make map failed");
    state.SetIterationTime(seconds);
    state.counters["total_s"] = seconds;
    state.counters["stall_ms"] = stalls.longestGapMs();
    state.counters["stalls_over_50ms"] = stalls.stallCount();
    // The GUI thread's own busy time in its worst stall: the rest of a
    // stall on a loaded machine is the thread waiting for a processor.
    double busy = 0;
    for (const kxqtest::StallMonitor::Stall &stall : stalls.stalls())
      busy = std::max(busy, stall.cpuMs);
    state.counters["stall_busy_ms"] = busy;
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

void BM_TenMillionPointsIntoTheTileGrid(benchmark::State &state)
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
    const double seconds = fwbench::secondsOf(
        [&]
        {
          for (const QPoint &p : points)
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
/// The 5,000-scan package: log, corrected scan, input map, output map and
/// a snapshot archive of 1,000 camera images of 20 kB each.
std::string makeScanPackage()
{
  const std::string log =
      ourLog.empty() ? ourDir->write("building.2d", scantest::building(5000).text) : ourLog;
  ourLog = log;
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 2000;
  const std::string map = ourDir->write("building.map", fwtest::generateMap(recipe));
  const std::string snapDir = ourDir->file("snapshots");
  std::mt19937 rng(7);
  std::string image(20000, '\0');
  KxZipFile snaps(ourDir->file("snapshots.zip").c_str());
  if (!snaps.open(0))
    return std::string();
  for (int i = 0; i < 1000; ++i)
  {
    for (char &c : image)
      c = char(rng() & 0xFF);
    const std::string name = "cam_snapshot_" + std::to_string(i) + ".jpg";
    const std::string path = ourDir->write("snap/" + name, image);
    if (!snaps.addFile(name.c_str(), true, path.c_str(), nullptr, 0))
      return std::string();
  }
  snaps.close();
  const std::string package = ourDir->file("building.z2d");
  KxZipFile z2d(package.c_str());
  if (!z2d.open(0))
    return std::string();
  bool ok = z2d.addFile("OriginalScan.2d", true, log.c_str(), nullptr, 0) &&
            z2d.addFile("CorrectedScan.c2d", true, log.c_str(), nullptr, 0) &&
            z2d.addFile("OriginalMap.map", true, map.c_str(), nullptr, 0) &&
            z2d.addFile("Map.map", true, map.c_str(), nullptr, 0) &&
            z2d.addFile("snapshots.zip", true, ourDir->file("snapshots.zip").c_str(), nullptr, 0);
  z2d.close();
  return ok ? package : std::string();
}

void BM_ScanPackageOpenAndSave(benchmark::State &state)
{
  const std::string package = makeScanPackage();
  if (package.empty())
  {
    state.SkipWithError("package not made");
    return;
  }
  FWEMapScanner::getIt();
  const std::string target = ourDir->file("saved.z2d");
  for (auto _ : state)
  {
    std::unique_ptr<FWEEditZ2dWindow> window;
    const double openSeconds = fwbench::secondsOf(
        [&] { window.reset(new FWEEditZ2dWindow(QString::fromStdString(package), nullptr, 0)); });
    if (!window->isValid())
    {
      state.SkipWithError("package refused");
      return;
    }
    bool saved = false;
    const double saveSeconds =
        fwbench::secondsOf([&] { saved = window->saveZ2dFile(target.c_str()); });
    if (!saved)
      state.SkipWithError("save failed");
    state.SetIterationTime(openSeconds + saveSeconds);
    state.counters["open_s"] = openSeconds;
    state.counters["save_s"] = saveSeconds;
    state.counters["package_MB"] = double(QFileInfo(QString::fromStdString(package)).size()) / 1e6;
    state.counters["saved_MB"] = double(QFileInfo(QString::fromStdString(target)).size()) / 1e6;
    window.reset();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ScanPackageOpenAndSave)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDir = new fwtest::TempDir("bench_scan_redraw");
                                        const std::string home = ourDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
