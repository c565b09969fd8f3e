// Map edit window: saving a zipped map package that holds a 200 MB scan
// package (once as it was opened, once after one edit), and exporting the
// map as a 4000 x 4000 PNG image. The GUI thread's longest stall is printed
// beside each.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEMainWindowUserPrefs.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace
{
fwtest::TempDir* ourDir = nullptr;

bool waitUntil(const std::function<bool()>& done)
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
        *reinterpret_cast<quint32*>(block.data() + i) = random();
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

FWEEditMapWindow* openWindow(const QString& path)
{
  FWEEditMapWindow::registerKinds();
  auto* window = qobject_cast<FWEEditMapWindow*>(
    FWEMainWindow::getIt()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr)
    return nullptr;
  waitUntil([window] {
    return window->mapData() != nullptr &&
           window->mapData()->readState() != KxQMapData::READ_PENDING;
  });
  // The view's items are built after the read, a slice a loop turn: their
  // first full drawing belongs to the open, not to what is measured next.
  waitUntil([window] {
    return window->mapView() != nullptr && window->mapView()->map() != nullptr &&
           window->mapView()->map()->areMapItemsCreated();
  });
  QCoreApplication::processEvents();
  return window;
}

void BM_SavePackageWithLargeScanPackage(benchmark::State& state)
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
  FWEEditMapWindow* window = openWindow(package);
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
        KxQGoalData* goal = window->mapData()->findGoal(QStringLiteral("Goal number 0"));
        if (goal != nullptr)
          goal->setPoint(goal->x() + 100, goal->y());
        window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
        window->undoStack()->changeClean(false, true);
      }
      kxqtest::StallMonitor stalls;
      stalls.start();
      const double seconds = fwbench::secondsOf([&] {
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
BENCHMARK(BM_SavePackageWithLargeScanPackage)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ExportLargePng(benchmark::State& state)
{
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 5000;
  recipe.objects = 400;
  const QString mapPath = QString::fromStdString(ourDir->write("big.map", fwtest::generateMap(recipe)));
  FWEEditMapWindow* window = openWindow(mapPath);
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  FWEImageUserPrefs* prefs = FWEEditMapWindow::imageUserPrefs();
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
} // namespace

int main(int argc, char** argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv, [] {
    ourDir = new fwtest::TempDir("bench_map_window");
    const std::string home = ourDir->path().string();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  });
}
