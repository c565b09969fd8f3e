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

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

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

// The 5,000-scan log, written once, and the scanner the runs go through.
FWEMapScanner *scannerWithLog()
{
  if (ourLog.empty())
    ourLog = ourDir->write("building.2d", scantest::building(5000).text);
  return FWEMapScanner::getIt();
}

/// A shown window holding a scan map's view.
struct ScanViewWindow
{
  ScanViewWindow()
      : map(new FWEMap(&window)), view(new KxQMapViewWidget(map, &window, "bench scan view"))
  {
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1000, 800);
    window.show();
  }
  QWidget window;
  FWEMap *map;
  KxQMapViewWidget *view;
};

// How soon a pause answers while a log is processed: every PROBE_MS while
// scans are added or registered the run is paused, the time until the
// worker holds taken, and the run resumed.
class PauseProbe
{
public:
  enum
  {
    PROBE_MS = 400,
    GIVE_UP_MS = 3000,
    SLOW_MS = 100
  };
  explicit PauseProbe(FWEMapScanner *scanner) : myScanner(scanner)
  {
    myEvery.setInterval(PROBE_MS);
    QObject::connect(&myEvery, &QTimer::timeout, [this] { pause(); });
    myPoll.setInterval(1);
    myPoll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&myPoll, &QTimer::timeout, [this] { poll(); });
    myEvery.start();
    mySinceStart.start();
  }
  ~PauseProbe()
  {
    myEvery.stop();
    if (myPoll.isActive())
      myScanner->setPaused(false);
  }
  double longestMs() const { return myLongestMs; }
  int count() const { return myCount; }
  int givenUp() const { return myGivenUp; }

private:
  void pause()
  {
    if (myPoll.isActive() || !(myScanner->isAddingScans() || myScanner->isRegisteringScans()) ||
        myScanner->isPaused())
      return;
    myPhase = myScanner->isAddingScans() ? "adding" : "registering";
    myScanner->setPaused(true);
    myClock.start();
    myPoll.start();
  }
  void poll()
  {
    const bool running = myScanner->isAddingScans() || myScanner->isRegisteringScans();
    // The worker that ends the registration meanwhile waits for the lock
    // the pause holds, not at a pause point: resumed after a while.
    const bool given = myClock.elapsed() >= GIVE_UP_MS;
    if (!myScanner->isWorkerHeld() && running && !given)
      return;
    myPoll.stop();
    const double ms = myClock.nsecsElapsed() / 1e6;
    if (running && !given)
    {
      myLongestMs = std::max(myLongestMs, ms);
      ++myCount;
    }
    else if (given)
      ++myGivenUp;
    // The slow answers, each on standard error with where the run was.
    if (running && ms > SLOW_MS)
      std::fprintf(stderr, "  pause %s after %.0f ms while %s, %.0f ms into the run\n",
                   given ? "given up" : "answered", ms, myPhase, mySinceStart.elapsed() - ms);
    myScanner->setPaused(false);
  }
  FWEMapScanner *myScanner;
  QTimer myEvery, myPoll;
  QElapsedTimer myClock, mySinceStart;
  const char *myPhase = "";
  double myLongestMs = 0;
  int myCount = 0;
  int myGivenUp = 0;
};

void BM_ScanLogThroughTheController(benchmark::State &state)
{
  const bool isRedrawAllOnTimer = state.range(0) != 0;
  const bool isPauseProbed = state.range(1) != 0;
  FWEMapScanner *scanner = scannerWithLog();
  for (auto _ : state)
  {
    ScanViewWindow shown;
    QWidget &window = shown.window;
    FWEMap *map = shown.map;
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
    std::unique_ptr<PauseProbe> probe;
    stalls.start();
    const double seconds = fwbench::secondsOf(
        [&]
        {
          scanner->makeMap();
          if (isPauseProbed)
            probe.reset(new PauseProbe(scanner));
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
    // The most user-mode time in one stall: the GUI thread's own work.
    double user = 0;
    for (const kxqtest::StallMonitor::Stall &stall : stalls.stalls())
      user = std::max(user, stall.userMs);
    state.counters["stall_user_ms"] = user;
    if (probe)
    {
      state.counters["pause_answer_ms"] = probe->longestMs();
      state.counters["pauses"] = probe->count();
      state.counters["pauses_given_up"] = probe->givenUp();
    }
    probe.reset();
    state.counters["redraw_events"] = scanner->redrawEventCount();
    state.counters["redraw_callbacks"] = scanner->redrawCallbackCount();
    state.counters["longest_redraw_ms"] = scanner->maxRedrawMs();
    state.counters["tiles"] = map->tileCount();
    scanner->closeScan();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ScanLogThroughTheController)
    ->ArgNames({"redrawAllOnTimer", "pauses"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

// How soon a cancel answers: the scan closed while its scans are added
// (once 2,500 are drawn) or registered (half a second in), the time the
// close takes on the GUI thread.
void BM_ScanLogCancel(benchmark::State &state)
{
  const bool isWhileRegistering = state.range(0) != 0;
  FWEMapScanner *scanner = scannerWithLog();
  for (auto _ : state)
  {
    ScanViewWindow shown;
    QWidget &window = shown.window;
    scanner->processUserPrefs()->myIsRedrawAllOnTimer = true;
    int lastScan = 0;
    QObject context;
    QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context,
                     [&](int scanId) { lastScan = scanId; });
    if (!scanner->initScan(QString::fromStdString(ourLog), &window))
    {
      state.SkipWithError("initScan refused");
      return;
    }
    scanner->makeMap();
    QElapsedTimer registering;
    const bool reached = waitUntil(
        [&]
        {
          if (!isWhileRegistering)
            return lastScan >= 2500;
          if (!registering.isValid() && scanner->isRegisteringScans())
            registering.start();
          return registering.isValid() && registering.elapsed() >= 500;
        });
    if (!reached || (isWhileRegistering && !scanner->isRegisteringScans()))
    {
      state.SkipWithError("the run ended before the cancel");
      scanner->closeScan();
      return;
    }
    const double seconds = fwbench::secondsOf([&] { scanner->closeScan(); });
    state.SetIterationTime(seconds);
    state.counters["cancel_ms"] = seconds * 1000;
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ScanLogCancel)
    ->ArgName("whileRegistering")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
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
