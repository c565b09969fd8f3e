// Map files in the client: opening a generated 2D-Map-Ex4 map (1,000,000
// points, 100,000 line segments, two scan types, 5,000 objects and every
// info line kind) into the map data, and saving it, next to md5sum of the
// same file run right after each open or save, so that a loaded machine
// slows both alike. Each run reports its time, md5sum's (md5sum_ms) and the
// median ratio of the two (x_md5sum).

#include "BenchSupport.h"

#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "base/KxLog.h"
#include "map/KxMapSimple.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>
#include <string>

namespace
{
struct GeneratedMap
{
  GeneratedMap()
  {
    fwtest::MapRecipe recipe;
    recipe.points = 1000000;
    recipe.lines = 100000;
    recipe.objects = 5000;
    recipe.clientForm = true;
    recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
    path = dir.write("bench.map", fwtest::generateMap(recipe));
  }
  fwtest::TempDir dir{"fw_bench_mapfile"};
  std::string path;
};

GeneratedMap& generatedMap()
{
  static GeneratedMap map;
  return map;
}

/// md5sum of the file, run directly (no shell, its output dropped); seconds,
/// or -1 when it could not run or failed. posix_spawn does not copy this
/// process's memory as fork does, so an open map does not slow the floor.
double md5sumSeconds(const std::string& path)
{
  std::string program = "md5sum";
  std::string file = path;
  char* args[] = {&program[0], &file[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  QElapsedTimer timer;
  timer.start();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    return -1;
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR)
  {
  }
  const double seconds = timer.nsecsElapsed() / 1e9;
  return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

/// An opened map and its producer.
struct Opened
{
  explicit Opened(const std::string& path)
    : producer(new KxQKestrixMapFromFileProducer(1, QString::fromStdString(path), QString(),
                                                 QString(), true))
  {
    producer->startProduction();
    map = producer->mapData();
    bool done = false;
    QObject::connect(map, &KxQMapData::readComplete, [&done](bool, QString) { done = true; });
    while (!done)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ~Opened()
  {
    const QString id = map->mapId();
    producer.reset();
    KxQEnv::getIt()->deleteMapData(id);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void save(const std::string& path)
  {
    bool done = false;
    auto c = QObject::connect(map, &KxQMapData::saveComplete,
                              [&done](bool, QString) { done = true; });
    map->saveAs(QString::fromStdString(path), QString(), QString(), true);
    while (!done)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
  }
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer;
  QPointer<KxQMapData> map;
};

void BM_Md5sumOfMapFile(benchmark::State& state)
{
  GeneratedMap& map = generatedMap();
  for (auto _ : state)
  {
    const double seconds = md5sumSeconds(map.path);
    if (seconds < 0)
    {
      state.SkipWithError("md5sum could not run");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_Md5sumOfMapFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// The core map's own read of the file, the part done on the reader thread.
void BM_CoreReadOfMapFile(benchmark::State& state)
{
  GeneratedMap& map = generatedMap();
  for (auto _ : state)
  {
    KxMapSimple core("", nullptr, nullptr);
    core.setQuiet(true);
    char error[500] = "";
    benchmark::DoNotOptimize(core.readFile(map.path.c_str(), error, sizeof(error)));
  }
}
BENCHMARK(BM_CoreReadOfMapFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMapFile(benchmark::State& state)
{
  GeneratedMap& map = generatedMap();
  fwbench::runAgainstFloor(
    state,
    [&]
    {
      QElapsedTimer timer;
      timer.start();
      auto opened = std::make_unique<Opened>(map.path);
      const double seconds = timer.nsecsElapsed() / 1e9;
      opened.reset();
      return seconds;
    },
    [&] { return md5sumSeconds(map.path); }, "md5sum");
}
BENCHMARK(BM_OpenMapFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// range 0: saved with no edit; 1: every category edited.
void BM_SaveMapFile(benchmark::State& state)
{
  GeneratedMap& map = generatedMap();
  Opened opened(map.path);
  const std::string out = map.dir.file("saved.map");
  const bool edited = state.range(0) == 1;
  fwbench::runAgainstFloor(
    state,
    [&]
    {
      if (edited)
        opened.map->setEdited(true);
      QElapsedTimer timer;
      timer.start();
      opened.save(out);
      return timer.nsecsElapsed() / 1e9;
    },
    [&] { return md5sumSeconds(map.path); }, "md5sum");
}
BENCHMARK(BM_SaveMapFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
