// Connecting a central server with 50 robots through the toolkit
// initializer: the time until every robot is initialised and the longest
// stall of the GUI thread meanwhile; and the merged task data of 50 robots
// with 200 tasks each, per getRobotTaskData.

#include "BenchSupport.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEToolkitInitializer.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQTaskModel/KxQTaskData.h"

#include "base/KxLog.h"
#include "config/KxConfigArg.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
const int ROBOTS = 50;
const int TASKS = 200;

/// A central server with its robots, all listening.
std::unique_ptr<fwtest::SimulatedFleet> startFleet()
{
  std::unique_ptr<fwtest::SimulatedFleet> fleet(
      new fwtest::SimulatedFleet({"identGetConnectionID"}));
  for (int i = 0; i < ROBOTS; ++i)
    fleet->list(fleet->startRobot("R" + std::to_string(i), {"identSetConnectionID"}));
  fleet->startCentral();
  return fleet;
}

void shutdownAll()
{
  KxQEnv *env = KxQEnv::getIt();
  for (int id : env->robotIds(false))
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
    env->clearRobotToolkit(id);
    delete toolkit;
  }
  for (int i = 0; i < 5; ++i)
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

int initialisedRobots(int centralId)
{
  KxQEnv *env = KxQEnv::getIt();
  int count = 0;
  for (int i = 0; i < ROBOTS; ++i)
  {
    const int id = env->subRobotId(QString("R%1").arg(i), centralId);
    KxQRobotToolkit *toolkit = id != 0 ? env->getRobotToolkit(id) : nullptr;
    count += toolkit != nullptr && toolkit->isInit() ? 1 : 0;
  }
  return count;
}

void BM_ConnectFleet(benchmark::State &state)
{
  FWEToolkitInitializer *init = FWEToolkitInitializer::getIt();
  double longestStallMs = 0;
  int stallCount = 0;
  int initialised = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    std::unique_ptr<fwtest::SimulatedFleet> fleet = startFleet();
    kxqtest::StallMonitor monitor;
    QElapsedTimer sinceTick;
    state.ResumeTiming();
    sinceTick.start();
    monitor.start();
    const int centralId =
        init->connectToServer(KxQUserInfo("operator", "secret"),
                              KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
    while (centralId != 0 && initialisedRobots(centralId) < ROBOTS && sinceTick.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double allInitialisedMs = double(sinceTick.elapsed());
    state.PauseTiming();
    monitor.stop();
    longestStallMs = std::max(longestStallMs, monitor.longestGapMs());
    stallCount = std::max(stallCount, monitor.stallCount());
    initialised = centralId != 0 ? initialisedRobots(centralId) : 0;
    std::fprintf(stderr, "\n%d of %d robots initialised after %.0f ms\n", initialised, ROBOTS,
                 allInitialisedMs);
    monitor.print("  while connecting");
    shutdownAll();
    fleet.reset();
    state.ResumeTiming();
  }
  state.counters["robots_initialised"] = initialised;
  state.counters["longest_stall_ms"] = longestStallMs;
  state.counters["stalls_over_50ms"] = stallCount;
}
BENCHMARK(BM_ConnectFleet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

KxQTaskData *makeTask(int robot, int task)
{
  // Half the tasks are shared by every robot, with a number of parameters
  // that depends on the robot.
  const bool isShared = task % 2 == 0;
  const QString name =
      isShared ? QString("Shared%1").arg(task) : QString("R%1T%2").arg(robot).arg(task);
  auto *made = new KxQTaskData(name, "bench", "Cls", nullptr);
  for (int p = 0; p < (isShared ? robot % 5 : 1); ++p)
  {
    KxConfigArg arg(QString("p%1").arg(p).toUtf8().constData(), p, "");
    made->addParam(&arg);
  }
  return made;
}

void BM_MergedTaskData(benchmark::State &state)
{
  std::unique_ptr<fwtest::SimulatedFleet> fleet = startFleet();
  FWEToolkitInitializer *init = FWEToolkitInitializer::getIt();
  const int centralId =
      init->connectToServer(KxQUserInfo("operator", "secret"),
                            KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
  auto *central =
      qobject_cast<FWEClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(centralId));
  if (central == nullptr)
  {
    state.SkipWithError("central server not connected");
    return;
  }
  for (int i = 0; i < ROBOTS; ++i)
  {
    const int id = KxQEnv::getIt()->subRobotId(QString("R%1").arg(i), centralId);
    auto *robot = qobject_cast<FWEClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(id));
    if (robot == nullptr)
      continue;
    KxQRobotTaskData *tasks = robot->getRobotTaskData();
    for (int t = 0; t < TASKS; ++t)
      tasks->appendTask(makeTask(i, t));
  }
  int merged = 0;
  for (auto _ : state)
  {
    KxQRobotTaskData *model = central->getRobotTaskData();
    merged = model != nullptr ? model->rowCount() : 0;
    benchmark::DoNotOptimize(merged);
  }
  state.counters["merged_tasks"] = merged;
  shutdownAll();
}
BENCHMARK(BM_MergedTaskData)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
