// Robots moving over a large map: 50 simulated robots in a fleet fixture
// process of their own, each reporting a new pose at 10 Hz, shown by their
// robot map managers in a 1280 x 800 double-buffered offscreen view of a
// 1,000,000-point generated map for 60 s (FW_ROBOTS_SECONDS overrides).
// Recorded: the time of each repaint of the view while the robots move
// (p50, p95), the GUI thread's CPU share, the robot data changes that arrived,
// and the scan tiles drawn meanwhile, which must stay 0: a robot move
// repaints over the kept background picture, never the background itself.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "base/KxLog.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int ROBOTS = 50;
const int PERIOD_MS = 100;
const char *const OFFERED =
    "updateNumbers,updateStrings,getHeartbeatInterval,heartbeatTcp,heartbeatUdp,ackCommTcp,"
    "ackCommUdp";

/// CPU time of the calling thread, in seconds.
double threadCpuSeconds()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// The view, timing every repaint while asked to.
class TimedView : public KxQMapViewWidget
{
public:
  using KxQMapViewWidget::KxQMapViewWidget;
  bool isTiming = false;
  std::vector<double> paintMs;

protected:
  void paintEvent(QPaintEvent *event) override
  {
    const auto start = std::chrono::steady_clock::now();
    KxQMapViewWidget::paintEvent(event);
    if (isTiming)
      paintMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
  }
};

/// A robot's toolkit whose robot data comes from the benchmark's producer.
class RobotToolkit : public kxqtest::FakeClientToolkit
{
public:
  RobotToolkit(int id, KxQRobotData *data)
      : FakeClientToolkit(id, QString("R%1").arg(id)), myData(data)
  {
  }
  KxQRobotData *getRobotData() override { return myData; }

private:
  KxQRobotData *myData;
};

struct Robot
{
  explicit Robot(int id) : robotId(id) {}
  int robotId;
  KxClientBase client;
  std::unique_ptr<KxQClientRobotProducer> producer;
  std::unique_ptr<KxQRobotData> data;
  std::unique_ptr<KxQRobotMapMgr> mapMgr;
};

/// The generated map read from its file.
std::unique_ptr<KxQKestrixMapFromFileProducer> readMap(const std::string &path)
{
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer(new KxQKestrixMapFromFileProducer(
      0, QString::fromStdString(path), QString(), QString(), true));
  producer->startProduction();
  KxQMapData *map = producer->mapData();
  bool isRead = false;
  QObject::connect(map, &KxQMapData::readComplete, [&](bool ok, QString) { isRead = ok; });
  QElapsedTimer timer;
  timer.start();
  while (!isRead && timer.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return isRead ? std::move(producer) : nullptr;
}

void BM_RobotsOnMap(benchmark::State &state)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  kxqtest::resetEnv();
  const char *secondsText = std::getenv("FW_ROBOTS_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, std::atoi(secondsText)) : 60;
  KxQClientRobotUserPrefs::getIt()->setRequestInterval("robotData", PERIOD_MS);

  fwtest::MapRecipe recipe;
  recipe.points = 1000000;
  recipe.lines = 1000;
  recipe.objects = 100;
  recipe.twoScanTypes = false;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  fwtest::TempDir dir;
  std::unique_ptr<KxQKestrixMapFromFileProducer> mapProducer =
      readMap(dir.write("fleet.map", fwtest::generateMap(recipe)));
  if (mapProducer == nullptr)
  {
    state.SkipWithError("the map was not read");
    return;
  }
  KxQMapData *mapData = mapProducer->mapData();
  KxQMap scene;
  scene.setMapData(mapData, KxQMap::CREATE_ALL);
  TimedView view(&scene, nullptr, "robots", true, 0);
  view.resize(1280, 800);
  view.show();
  view.moveAround(KxQDoubleRect(-100000, -75000, 100000, 75000), 1.0);

  fwbench::FixtureProcess fixture;
  if (!fixture.start("fw_fleet_fixture",
                     {std::to_string(ROBOTS), std::to_string(PERIOD_MS), "updateStrings", OFFERED}))
  {
    state.SkipWithError("the fleet fixture did not start");
    return;
  }
  const std::vector<int> ports = fwbench::readPorts(fixture);
  if (int(ports.size()) != ROBOTS)
  {
    state.SkipWithError("the fleet fixture gave no ports");
    return;
  }
  KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
  std::vector<std::unique_ptr<Robot>> fleet;
  long dataChanges = 0;
  for (int id = 1; id <= ROBOTS; ++id)
  {
    fleet.emplace_back(new Robot(id));
    Robot &robot = *fleet.back();
    robot.client.setRobotName(("R" + std::to_string(id)).c_str());
    if (!robot.client.blockingConnect("127.0.0.1", ports[size_t(id - 1)], false, "operator",
                                      "secret"))
    {
      state.SkipWithError("a robot did not accept the login");
      return;
    }
    robot.producer.reset(new KxQClientRobotProducer(&robot.client));
    robot.data.reset(new KxQRobotData(id, robot.producer.get()));
    robot.data->setType(QStringLiteral("robotData"));
    QObject::connect(robot.data.get(), &KxQDataSubject::subjectChanged, [&] { ++dataChanges; });
    auto *toolkit = new RobotToolkit(id, robot.data.get());
    KxQRobotToolkit::setIt(toolkit);
    toolkit->setInit(true);
    manager->addClientBase(id, &robot.client);
    robot.producer->startProduction(robot.data.get());
  }

  // Every robot on the map and the view drawn once.
  QElapsedTimer warmUp;
  warmUp.start();
  auto allInitialized = [&]
  {
    for (auto &robot : fleet)
      if (!robot->data->isInitialized())
        return false;
    return true;
  };
  while (!allInitialized() && warmUp.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  for (auto &robot : fleet)
  {
    robot->mapMgr.reset(new KxQRobotMapMgr(robot->robotId, &scene, mapData, nullptr));
    robot->mapMgr->setRobotVisibleInView(&view, true);
  }
  view.repaint();
  QCoreApplication::processEvents();
  int shown = 0;
  for (auto &robot : fleet)
    if (robot->mapMgr->robotItem() != nullptr && robot->mapMgr->robotItem()->isVisible(&view))
      ++shown;

  for (auto _ : state)
  {
    const int tilePaintsBefore = KxQMapTile::paintCount();
    dataChanges = 0;
    view.paintMs.clear();
    view.isTiming = true;
    const double guiCpuStart = threadCpuSeconds();
    const double cpuStart = fwbench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000LL)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wallSeconds = wall.elapsed() / 1000.0;
    view.isTiming = false;
    state.counters["gui_thread_share_pct"] =
        100.0 * (threadCpuSeconds() - guiCpuStart) / wallSeconds;
    state.counters["process_cpu_share_pct"] =
        100.0 * (fwbench::cpuSeconds() - cpuStart) / wallSeconds;
    state.counters["background_tile_paints"] = KxQMapTile::paintCount() - tilePaintsBefore;
    state.counters["repaints"] = double(view.paintMs.size());
    state.counters["repaint_p50_ms"] = fwbench::percentile(view.paintMs, 0.5);
    state.counters["repaint_p95_ms"] = fwbench::percentile(view.paintMs, 0.95);
    state.counters["robot_data_changes_per_s"] = double(dataChanges) / wallSeconds;
    state.counters["robots_shown"] = shown;
  }

  fixture.stop();
  for (auto &robot : fleet)
  {
    manager->remClientBase(&robot->client);
    robot->producer->stopProduction();
    robot->mapMgr.reset();
  }
  kxqtest::clearToolkits();
  fleet.clear();
  kxqtest::resetEnv();
}

BENCHMARK(BM_RobotsOnMap)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

// The run's settings stay in a private directory of their own.
static void usePrivateHome()
{
  std::string home = "/tmp/fw_bench_robots_on_mapXXXXXX";
  if (mkdtemp(&home[0]) != nullptr)
  {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
}

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv, usePrivateHome);
}
