// Map edit window: saving a zipped map package that holds a 200 MB scan
// package (once as it was opened, once after one edit), exporting the map
// as a 4000 x 4000 PNG image, opening big maps through the main window
// (until usable, the stalls of the first 10 s, the peak memory and the
// close), and the frames of a big map at 1280 x 800 (full extent, zoom and
// pan steps). The GUI thread's stalls are printed on standard error.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace
{
fwtest::TempDir *ourDir = nullptr;

bool waitUntil(const std::function<bool()> &done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

/// A package of a generated map and a 200 MB scan package of random bytes.
QString makePackage()
{
  const std::string source = ourDir->file("source");
  QDir().mkpath(QString::fromStdString(source));
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 5000;
  recipe.objects = 400;
  ourDir->write("source/Map.map", fwtest::generateMap(recipe));
  {
    QFile scans(QString::fromStdString(source + "/ScanPackage.z2d"));
    scans.open(QIODevice::WriteOnly);
    std::mt19937 random(7);
    QByteArray block(1 << 20, '\0');
    for (int mb = 0; mb < 200; ++mb)
    {
      for (int i = 0; i < block.size(); i += 4)
        *reinterpret_cast<quint32 *>(block.data() + i) = random();
      scans.write(block);
    }
  }
  const QString package = QString::fromStdString(ourDir->file("plant.zmp"));
  KxZipFile zip(package.toUtf8().constData());
  zip.open(0);
  zip.addAllFiles(source.c_str(), true, false, nullptr, "", 0);
  zip.close();
  return package;
}

FWEEditMapWindow *openWindow(const QString &path)
{
  FWEWindowKinds::registerAll();
  auto *window = qobject_cast<FWEEditMapWindow *>(
      FWEMainWindow::getIt()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr)
    return nullptr;
  waitUntil(
      [window]
      {
        return window->mapData() != nullptr &&
               window->mapData()->readState() != KxQMapData::READ_PENDING;
      });
  // The view's items are built after the read, a slice a loop turn: their
  // first full drawing belongs to the open, not to what is measured next.
  waitUntil(
      [window]
      {
        return window->mapView() != nullptr && window->mapView()->map() != nullptr &&
               window->mapView()->map()->areMapItemsCreated();
      });
  QCoreApplication::processEvents();
  return window;
}

void BM_SavePackageWithLargeScanPackage(benchmark::State &state)
{
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue("/MainWindow/Advanced/supportedFileFormats", "Map|Map Package");
    settings->setValue("/MainWindow/Advanced/Zmp/isIncludesZ2d", true);
    settings->sync();
  }
  FWEMainWindow::getIt()->userPrefs()->readState();
  FWEMainWindow::getIt()->show();
  const QString package = makePackage();
  FWEEditMapWindow *window = openWindow(package);
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the package did not open");
    return;
  }
  for (auto _ : state)
  {
    for (int edited = 0; edited < 2; ++edited)
    {
      if (edited == 1)
      {
        KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Goal number 0"));
        if (goal != nullptr)
          goal->setPoint(goal->x() + 100, goal->y());
        window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
        window->undoStack()->changeClean(false, true);
      }
      kxqtest::StallMonitor stalls;
      stalls.start();
      const double seconds = fwbench::secondsOf(
          [&]
          {
            window->save();
            waitUntil([window] { return !window->isSaveInProgress(); });
          });
      state.counters[edited == 0 ? "save_s" : "save_after_edit_s"] = seconds;
      state.counters[edited == 0 ? "save_stall_ms" : "save_after_edit_stall_ms"] =
          stalls.longestGapMs();
    }
  }
  state.counters["package_MB"] = QFile(package).size() / 1e6;
  window->undoStack()->setClean();
  window->close();
  waitUntil([] { return FWEMainWindow::getIt()->activeEditWindow() == nullptr; });
}
BENCHMARK(BM_SavePackageWithLargeScanPackage)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ExportLargePng(benchmark::State &state)
{
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 5000;
  recipe.objects = 400;
  const QString mapPath =
      QString::fromStdString(ourDir->write("big.map", fwtest::generateMap(recipe)));
  FWEEditMapWindow *window = openWindow(mapPath);
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  FWEImageUserPrefs *prefs = FWEEditMapWindow::imageUserPrefs();
  prefs->setIncludeScaleInName(true);
  // The generated map spans 100 m each way: 25 mm a pixel gives 4000 pixels.
  prefs->setJpegResolution(25);
  const QString png = QString::fromStdString(ourDir->file("big.png"));
  for (auto _ : state)
  {
    kxqtest::StallMonitor stalls;
    stalls.start();
    const double seconds = fwbench::secondsOf([&] { window->saveImage(png, "png"); });
    // The monitor sees the gap at its next tick.
    QCoreApplication::processEvents();
    state.counters["export_s"] = seconds;
    state.counters["export_stall_ms"] = stalls.longestGapMs();
  }
  state.counters["png_MB"] = QFile(png).size() / 1e6;
  window->undoStack()->setClean();
  window->close();
}
BENCHMARK(BM_ExportLargePng)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// ---------------------------------------------------------------- big maps

/// Peak resident memory of the process in MB (VmHWM).
double peakMb()
{
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof(line), status) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      kb = std::atof(line + 6);
  std::fclose(status);
  return kb / 1024;
}

/// Starts the peak anew from the present resident size.
void resetPeak()
{
  FILE *refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr)
    return;
  std::fputs("5", refs);
  std::fclose(refs);
}

/// The canonical large map: points, a tenth as many data lines (running
/// across the map, or short walls), 4,000 goals and 1,000 forbidden areas.
fwtest::MapRecipe canonicalRecipe(int points, bool shortLines)
{
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = points;
  recipe.lines = points / 10;
  recipe.shortLines = shortLines;
  recipe.objects = 0;
  recipe.goals = 4000;
  recipe.forbiddenAreas = 1000;
  return recipe;
}

std::string mapFile(const std::string &name, const fwtest::MapRecipe &recipe)
{
  const std::string path = ourDir->file(name);
  if (!QFile::exists(QString::fromStdString(path)))
    ourDir->write(name, fwtest::generateMap(recipe));
  return path;
}

/// The main window at a size that gives the map view 1280 x 800.
void sizeMainWindow(FWEEditMapWindow *window)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  QWidget *view = window != nullptr ? window->mapViewWidget() : nullptr;
  if (view == nullptr)
    return;
  for (int i = 0; i < 3; ++i)
  {
    const QSize size = view->size();
    if (size == QSize(1280, 800))
      break;
    main->resize(main->width() + 1280 - size.width(), main->height() + 800 - size.height());
    QCoreApplication::processEvents();
  }
}

void pumpFor(int msec)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < msec)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

/// Opens the map as a user does, then keeps the GUI thread turning for 10 s
/// after the open's start; closes the window.
/// usable_ms: the map's items made and the view drawn, and the last stall
/// over 50 ms of those 10 s over.
void openInWindow(benchmark::State &state, const std::string &path, const char *what)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->show();
  for (auto _ : state)
  {
    QCoreApplication::processEvents();
    resetPeak();
    kxqtest::StallMonitor stalls;
    stalls.start();
    QElapsedTimer timer;
    timer.start();
    FWEEditMapWindow *window = openWindow(QString::fromStdString(path));
    if (window == nullptr || window->mapData() == nullptr)
    {
      state.SkipWithError("the map did not open");
      return;
    }
    window->showMaximized();
    window->mapViewWidget()->repaint();
    const double drawnMs = double(timer.nsecsElapsed()) / 1e6;
    pumpFor(int(std::max<qint64>(0, 10000 - timer.elapsed())));
    stalls.stop();
    double usableMs = drawnMs;
    for (const kxqtest::StallMonitor::Stall &stall : stalls.stalls())
      if (stall.endMs <= 10000)
        usableMs = std::max(usableMs, stall.endMs);
    state.counters["drawn_ms"] = drawnMs;
    state.counters["usable_ms"] = usableMs;
    state.counters["longest_stall_ms"] = stalls.longestGapMs();
    state.counters["peak_MB"] = peakMb();
    state.counters["file_MB"] = QFile(QString::fromStdString(path)).size() / 1e6;
    std::fprintf(stderr, "\n%s: drawn after %.0f ms, usable after %.0f ms\n", what, drawnMs,
                 usableMs);
    stalls.print("  open and the first 10 s");
    stalls.printStalls();

    QPointer<FWEEditMapWindow> guard(window);
    window->undoStack()->setClean();
    QElapsedTimer closing;
    closing.start();
    window->close();
    waitUntil(
        [&guard]
        {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return guard.isNull();
        });
    state.counters["close_ms"] = double(closing.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
  }
}

void BM_OpenCanonicalMapInWindow(benchmark::State &state)
{
  const int points = int(state.range(0));
  const std::string path =
      mapFile("canonical" + std::to_string(points) + ".map", canonicalRecipe(points, false));
  openInWindow(state, path, ("canonical map of " + std::to_string(points) + " points").c_str());
}
BENCHMARK(BM_OpenCanonicalMapInWindow)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// The canonical map whose data lines are short walls.
void BM_OpenWallsMapInWindow(benchmark::State &state)
{
  const int points = int(state.range(0));
  const std::string path =
      mapFile("walls" + std::to_string(points) + ".map", canonicalRecipe(points, true));
  openInWindow(state, path, ("map of short walls, " + std::to_string(points) + " points").c_str());
}
BENCHMARK(BM_OpenWallsMapInWindow)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_OpenGoalsInWindow(benchmark::State &state)
{
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = 1000;
  recipe.lines = 0;
  recipe.objects = 0;
  recipe.goals = int(state.range(0));
  const std::string path = mapFile("goals" + std::to_string(recipe.goals) + ".map", recipe);
  openInWindow(state, path, (std::to_string(recipe.goals) + " goals").c_str());
}
BENCHMARK(BM_OpenGoalsInWindow)->Arg(50000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

/// The canonical 1M map open in a map window for the frame rows.
FWEEditMapWindow *viewWindow()
{
  static QPointer<FWEEditMapWindow> window;
  if (window.isNull())
  {
    FWEMainWindow::getIt()->show();
    window = openWindow(
        QString::fromStdString(mapFile("canonical1000000.map", canonicalRecipe(1000000, false))));
    if (window.isNull())
      return nullptr;
    window->showMaximized();
    sizeMainWindow(window);
    pumpFor(3000);
  }
  return window;
}

enum ViewCase
{
  VIEW_FULL,
  VIEW_ZOOM,
  VIEW_PAN
};

/// Frames of the whole map (points, data lines and objects) at 1280 x 800,
/// each step drawn at once; fps over wall time, and the slowest frame.
void BM_ViewCanonicalMap(benchmark::State &state, ViewCase which)
{
  FWEEditMapWindow *window = viewWindow();
  if (window == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  KxQMapViewWidget *view = window->mapViewWidget();
  const KxQDoubleRect bounds = window->mapData()->boundingRect(nullptr);
  view->moveAround(bounds, 1.0);
  view->setDirty(true);
  view->repaint();
  pumpFor(500);
  const double fullZoom = view->zoom();
  const QPointF middle = view->center();
  if (which == VIEW_PAN)
  {
    view->setZoomAndCenter(middle, fullZoom * 4);
    view->repaint();
    pumpFor(500);
  }
  int frames = 0;
  double slowestMs = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 40; ++i, ++frames)
    {
      QElapsedTimer frame;
      frame.start();
      if (which == VIEW_FULL)
        view->setDirty(true);
      else if (which == VIEW_ZOOM)
        // In to 1:64 of the full extent and out again.
        view->zoomAtPoint(view->center(), (i / 20) % 2 == 0 ? 1.25 : 0.8);
      else
      {
        const double mm = view->scaleByInverseZoom(128);
        const int leg = (i / 5) % 4;
        view->setCenter(view->center() + QPointF(leg == 0   ? mm
                                                 : leg == 2 ? -mm
                                                            : 0,
                                                 leg == 1   ? mm
                                                 : leg == 3 ? -mm
                                                            : 0));
      }
      view->repaint();
      QCoreApplication::processEvents();
      slowestMs = std::max(slowestMs, double(frame.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["slowest_ms"] = slowestMs;
  state.counters["view_w"] = view->width();
  state.counters["view_h"] = view->height();
}
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, full, VIEW_FULL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, zoom, VIEW_ZOOM)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, pan, VIEW_PAN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDir = new fwtest::TempDir("bench_map_window");
                                        const std::string home = ourDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
