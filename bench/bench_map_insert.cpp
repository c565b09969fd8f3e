// Map insert: a generated 1,000,000-point map merged into a 1,000,000-point
// map at 30 degrees with a region of three rectangles, and whole at 30 and
// 90 degrees. Each figure runs from mergeInsert to insertComplete; the peak
// resident memory of that span and the GUI thread's longest stall are
// printed beside it.

#include "BenchSupport.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInsertRegion.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
fwtest::TempDir *ourDir = nullptr;
std::string ourOpenMapText;
QString ourInsertMap;
int ourRunCount = 0;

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

/// The process's peak resident memory in MB, from the kernel.
double peakResidentMb()
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key)
  {
    if (key == "VmHWM:")
    {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

/// Starts the peak over again at what is resident now.
void resetPeakResident()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void makeMaps()
{
  if (!ourOpenMapText.empty())
    return;
  fwtest::MapRecipe recipe;
  recipe.points = 1000000;
  recipe.lines = 5000;
  recipe.objects = 400;
  ourOpenMapText = fwtest::generateMap(recipe);
  recipe.objects = 100;
  ourInsertMap = QString::fromStdString(ourDir->write("insert.map", fwtest::generateMap(recipe)));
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
               window->mapData()->readState() != KxQMapData::READ_PENDING &&
               window->mapViewWidget()->map()->areMapItemsCreated();
      });
  FWEMainWindow::getIt()->activateEditWindow(window);
  return window;
}

void runInsert(benchmark::State &state, double rotation, bool isRegion)
{
  FWEMainWindow::getIt()->show();
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/mapInsertMangledNames"), false);
  makeMaps();
  // A file of its own for each run: a window of a file just closed is not
  // opened again at once.
  const std::string name = "open" + std::to_string(++ourRunCount) + ".map";
  FWEEditMapWindow *window =
      openWindow(QString::fromStdString(ourDir->write(name, ourOpenMapText)));
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  FWEMapInserter *inserter = window->mapInserter();
  kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
  for (auto _ : state)
  {
    inserter->startInsert(ourInsertMap);
    if (!waitUntil([inserter] { return inserter->insertState() == 1; }))
    {
      state.SkipWithError("the insert did not start");
      break;
    }
    FWEMapInsertData *data = inserter->insertData();
    data->setInsertRotation(rotation);
    if (isRegion)
    {
      inserter->setCreateRegion(true);
      const QPoint c = data->points().boundingRect().center();
      KxQMap *scene = window->mapViewWidget()->map();
      const QRect rects[] = {QRect(c + QPoint(-70000, -40000), QSize(50000, 60000)),
                             QRect(c + QPoint(-25000, -15000), QSize(40000, 30000)),
                             QRect(c + QPoint(10000, 5000), QSize(45000, 40000))};
      for (const QRect &r : rects)
      {
        auto *rect = new KxQRectData(0, false);
        rect->setType(QLatin1String(FWEMapInserter::REGION_TYPE));
        rect->setCornerPoints(r.topLeft(), r.bottomRight());
        rect->setInitialized(true);
        window->undoStack()->push(new FWECmdMapItemAdd(scene, rect));
      }
      waitUntil([inserter] { return inserter->regionItem()->rects().size() == 3; });
      inserter->setCreateRegion(false);
    }
    QCoreApplication::processEvents();
    bool isComplete = false;
    QObject::connect(inserter, &FWEMapInserter::insertComplete,
                     [&isComplete] { isComplete = true; });
    kxqtest::StallMonitor stalls;
    resetPeakResident();
    const double before = peakResidentMb();
    stalls.start();
    const double seconds = fwbench::secondsOf(
        [&]
        {
          inserter->mergeInsert();
          waitUntil([&isComplete] { return isComplete; });
        });
    QCoreApplication::processEvents();
    state.counters["merge_s"] = seconds;
    state.counters["peak_MB"] = peakResidentMb();
    state.counters["resident_before_MB"] = before;
    state.counters["stall_ms"] = stalls.longestGapMs();
    state.counters["points_after"] =
        window->mapData()->numPoints("Laser_1") + window->mapData()->numPoints("Sonar");
    window->undoStack()->undo();
    QCoreApplication::processEvents();
  }
  window->undoStack()->setClean();
  window->close();
  waitUntil([] { return FWEMainWindow::getIt()->activeEditWindow() == nullptr; });
}

void BM_InsertRegionAt30(benchmark::State &state)
{
  runInsert(state, 30, true);
}
BENCHMARK(BM_InsertRegionAt30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_InsertWholeAt30(benchmark::State &state)
{
  runInsert(state, 30, false);
}
BENCHMARK(BM_InsertWholeAt30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_InsertWholeAt90(benchmark::State &state)
{
  runInsert(state, 90, false);
}
BENCHMARK(BM_InsertWholeAt90)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDir = new fwtest::TempDir("bench_map_insert");
                                        const std::string home = ourDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
