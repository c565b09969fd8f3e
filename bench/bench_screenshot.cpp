// The screenshot a robot asks of its map: a generated map of a million scan
// points drawn at 50 mm a pixel into a JPEG of the screenshot folder. The
// time, the GUI thread's longest stall and the process's peak memory are
// printed beside it.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace
{
fwtest::TempDir *ourShotDir = nullptr;

bool waitShot(const std::function<bool()> &done)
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

double peakMemoryMb()
{
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_MapScreenshotOfAMillionPoints(benchmark::State &state)
{
  fwtest::MapRecipe recipe;
  recipe.points = 1000000;
  recipe.lines = 5000;
  recipe.objects = 400;
  const QString mapPath =
      QString::fromStdString(ourShotDir->write("million.map", fwtest::generateMap(recipe)));
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->show();
  FWEWindowKinds::registerAll();
  auto *window = qobject_cast<FWEEditMapWindow *>(
      main->addEditWindow(mapPath, FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr || !waitShot(
                               [window]
                               {
                                 return window->mapData() != nullptr &&
                                        window->mapData()->readState() != KxQMapData::READ_PENDING;
                               }))
  {
    state.SkipWithError("the map did not open");
    return;
  }
  auto *robot = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "Shooter");
  KxQRobotToolkit::setIt(robot);
  window->showRobot(robot->robotId());
  main->setAcceptingMapScreenshots(true);
  main->imageUserPrefs()->setJpegResolution(50);
  main->imageUserPrefs()->setIncludeScaleInName(false);
  const double memoryBefore = peakMemoryMb();
  int shot = 0;
  for (auto _ : state)
  {
    kxqtest::StallMonitor stalls;
    stalls.start();
    const QString name = QStringLiteral("bench_shot_%1").arg(shot++);
    const double seconds = fwbench::secondsOf(
        [&]
        {
          QMetaObject::invokeMethod(main, "handleScreenshotRequested", Qt::DirectConnection,
                                    Q_ARG(QString, name), Q_ARG(int, 0));
        });
    QCoreApplication::processEvents();
    state.counters["shot_s"] = seconds;
    state.counters["shot_stall_ms"] = stalls.longestGapMs();
  }
  const QString written = main->lastScreenshotPath();
  const QImage image(written, "JPEG");
  state.counters["width_px"] = image.width();
  state.counters["height_px"] = image.height();
  state.counters["peak_MB"] = peakMemoryMb();
  state.counters["peak_before_MB"] = memoryBefore;
  if (written.isEmpty())
    state.SkipWithError("no screenshot was written");
  QFile::remove(written);
  main->setAcceptingMapScreenshots(false);
  window->showRobot(0);
  window->undoStack()->setClean();
  window->close();
}
BENCHMARK(BM_MapScreenshotOfAMillionPoints)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourShotDir = new fwtest::TempDir("bench_screenshot");
                                        const std::string home = ourShotDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(),
                                               1);
                                      });
}
