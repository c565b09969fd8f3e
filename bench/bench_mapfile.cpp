// Map files in the client: opening a generated 2D-Map-Ex4 map (1,000,000
// points, 100,000 line segments, two scan types, 5,000 objects and every
// info line kind) into the map data, and saving it, next to md5sum of the
// same file run right after each open or save, so that a loaded machine
// slows both alike. Each run reports its time, md5sum's (md5sum_ms) and the
// median ratio of the two (x_md5sum). A 3,000,000-point map's open reports
// its peak memory against the file's size, the first save of a map this
// client did not write (1,000,000 and 3,000,000 points) stands with the GUI
// thread's longest stall, and an edited save of a generated map is checked
// against the bytes the writer wrote before.

#include "BenchSupport.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "base/KxLog.h"
#include "map/KxMapSimple.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

GeneratedMap &generatedMap()
{
  static GeneratedMap map;
  return map;
}

/// md5sum of the file, run directly (no shell, its output dropped); seconds,
/// or -1 when it could not run or failed. posix_spawn does not copy this
/// process's memory as fork does, so an open map does not slow the floor.
double md5sumSeconds(const std::string &path)
{
  std::string program = "md5sum";
  std::string file = path;
  char *args[] = {&program[0], &file[0], nullptr};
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
  explicit Opened(const std::string &path)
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
  /// Waits in an event loop, as a window's GUI thread does: a loop of
  /// processEvents() calls would spin and take a core from the save.
  void save(const std::string &path)
  {
    bool done = false;
    QEventLoop loop;
    auto c = QObject::connect(map, &KxQMapData::saveComplete, &loop,
                              [&done, &loop](bool, QString)
                              {
                                done = true;
                                loop.quit();
                              });
    QElapsedTimer call;
    call.start();
    map->saveAs(QString::fromStdString(path), QString(), QString(), true);
    // Until the call returns, the window takes no input.
    lastCallSeconds = call.nsecsElapsed() / 1e9;
    if (!done)
      loop.exec();
    QObject::disconnect(c);
  }
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer;
  QPointer<KxQMapData> map;
  /// How long the last save's call held the GUI thread.
  double lastCallSeconds = 0;
};

/// A field of /proc/self/status in KiB, or -1.
long statusKiB(const char *field)
{
  FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr)
    return -1;
  char line[256];
  long value = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof(line), f) != nullptr)
    if (std::strncmp(line, field, n) == 0)
      value = std::strtol(line + n, nullptr, 10);
  std::fclose(f);
  return value;
}

/// A 3,000,000-point map (300,000 segments, 5,000 objects) opened into the
/// map data: how far the open raises the process's peak resident size
/// (peak_rise_MB), what the open map keeps (map_holds_MB), both against the
/// file's size (x_file), and the open's time against md5sum's. It runs
/// first, before other runs leave freed memory the open would reuse.
void BM_OpenLargeMapPeakMemory(benchmark::State &state)
{
  fwtest::TempDir dir{"fw_bench_mapfile_large"};
  std::string path;
  {
    fwtest::MapRecipe recipe;
    recipe.points = 3000000;
    recipe.lines = 300000;
    recipe.objects = 5000;
    recipe.clientForm = true;
    recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
    path = dir.write("large.map", fwtest::generateMap(recipe));
  }
  const double fileMb = double(fwtest::readAll(path).size()) / (1 << 20);
  long before = 0;
  long peak = 0;
  long kept = 0;
  fwbench::runAgainstFloor(
      state,
      [&]
      {
        malloc_trim(0);
        before = statusKiB("VmRSS:");
        // Writing 5 here sets the peak resident size back to the current one.
        if (FILE *reset = std::fopen("/proc/self/clear_refs", "w"))
        {
          std::fputs("5", reset);
          std::fclose(reset);
        }
        QElapsedTimer timer;
        timer.start();
        auto opened = std::make_unique<Opened>(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        peak = statusKiB("VmHWM:");
        kept = statusKiB("VmRSS:");
        opened.reset();
        return seconds;
      },
      [&] { return md5sumSeconds(path); }, "md5sum");
  state.counters["file_MB"] = fileMb;
  state.counters["peak_rise_MB"] = double(peak - before) / 1024;
  state.counters["map_holds_MB"] = double(kept - before) / 1024;
  state.counters["x_file"] = double(peak - before) / 1024 / fileMb;
}
BENCHMARK(BM_OpenLargeMapPeakMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Md5sumOfMapFile(benchmark::State &state)
{
  GeneratedMap &map = generatedMap();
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
void BM_CoreReadOfMapFile(benchmark::State &state)
{
  GeneratedMap &map = generatedMap();
  for (auto _ : state)
  {
    KxMapSimple core("", nullptr, nullptr);
    core.setQuiet(true);
    char error[500] = "";
    benchmark::DoNotOptimize(core.readFile(map.path.c_str(), error, sizeof(error)));
  }
}
BENCHMARK(BM_CoreReadOfMapFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMapFile(benchmark::State &state)
{
  GeneratedMap &map = generatedMap();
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

/// range 0: saved with no edit; 1: every category edited; 2: every category
/// edited after the data lines were made into objects (as an editor asks).
void BM_SaveMapFile(benchmark::State &state)
{
  GeneratedMap &map = generatedMap();
  Opened opened(map.path);
  const std::string out = map.dir.file("saved.map");
  const bool edited = state.range(0) >= 1;
  if (state.range(0) == 2)
    for (const QString &scanType : opened.map->scanTypeList())
      opened.map->objects(opened.map->getDataLineType(scanType.toUtf8().constData()),
                          KxQMapData::ACTIVE_OBJECTS);
  long faults = 0;
  fwbench::runAgainstFloor(
      state,
      [&]
      {
        if (edited)
          opened.map->setEdited(true);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        opened.save(out);
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        faults += after.ru_minflt - before.ru_minflt;
        return seconds;
      },
      [&] { return md5sumSeconds(map.path); }, "md5sum");
  // First-touched pages cost this machine tens of microseconds each.
  state.counters["page_faults"] = double(faults) / double(state.iterations());
}
BENCHMARK(BM_SaveMapFile)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

/// A generated map without the "ChangeProcessing" feature, as a client that
/// does not write it leaves it: its first save here rebuilds every
/// category. clientForm: otherwise in this client's form; else in another
/// writer's (points and lines unsorted, info lines it does not know).
std::string foreignMapText(int points, bool clientForm)
{
  fwtest::MapRecipe recipe;
  recipe.points = points;
  recipe.lines = points / 10;
  recipe.objects = 5000;
  recipe.clientForm = clientForm;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return fwtest::withoutChangeProcessing(fwtest::generateMap(recipe));
}

/// range 0: the map's points; range 1: 1 in this client's form but for the
/// feature, 0 in another writer's form. The first save of a map this client did not
/// write: each run opens it afresh (not timed) and saves it; the GUI
/// thread's longest stall during the saves (gui_stall_max_ms), the stalls
/// over 50 ms and the longest time the save's call held the GUI thread
/// (gui_input_held_ms: events may run meanwhile, user input may not) stand
/// beside the time. The saved bytes' digest goes to standard error.
void BM_FirstSaveOfForeignMap(benchmark::State &state)
{
  fwtest::TempDir dir{"fw_bench_mapfile_foreign"};
  const std::string path =
      dir.write("foreign.map", foreignMapText(int(state.range(0)), state.range(1) == 1));
  const std::string out = dir.file("saved.map");
  double longest = 0;
  double held = 0;
  int stalls = 0;
  std::string digest;
  fwbench::runAgainstFloor(
      state,
      [&]
      {
        Opened opened(path);
        kxqtest::StallMonitor monitor;
        monitor.start();
        QElapsedTimer timer;
        timer.start();
        opened.save(out);
        const double seconds = timer.nsecsElapsed() / 1e9;
        monitor.stop();
        longest = std::max(longest, monitor.longestGapMs());
        held = std::max(held, opened.lastCallSeconds * 1e3);
        stalls += monitor.stallCount();
        if (digest.empty())
          digest = fwtest::md5OfBytes(fwtest::readAll(out));
        return seconds;
      },
      [&] { return md5sumSeconds(path); }, "md5sum");
  std::fprintf(stderr,
               "first save of a foreign map of %d points (%s form): %s, longest GUI stall %.1f "
               "ms, input held %.1f ms\n",
               int(state.range(0)), state.range(1) == 1 ? "client" : "other", digest.c_str(),
               longest, held);
  state.counters["gui_stall_max_ms"] = longest;
  state.counters["gui_input_held_ms"] = held;
  state.counters["gui_stalls_over_50ms"] = stalls;
}
BENCHMARK(BM_FirstSaveOfForeignMap)
    ->Args({1000000, 1})
    ->Args({3000000, 1})
    ->Args({1000000, 0})
    ->Args({3000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

/// The digest an edited save of a generated map must have: the bytes the
/// writer wrote for these steps before the lazy line and task work.
const char *const EDITED_SAVE_DIGEST = "a2c905af515a41614fdf36e7eaa8db74";

/// A check, timed once: a map with every info kind, 1,000,000 points and
/// 5,000 goals opened, one goal moved, one data line added, and saved; the
/// bytes must match EDITED_SAVE_DIGEST (the test suite runs the same steps
/// on a smaller map).
void BM_EditedSaveKeepsBytes(benchmark::State &state)
{
  fwtest::MapRecipe recipe;
  recipe.points = int(state.range(0));
  recipe.lines = recipe.points / 10;
  recipe.objects = 10000;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  fwtest::TempDir dir{"fw_bench_mapfile_edit"};
  const std::string path = dir.write("a.map", fwtest::generateMap(recipe));
  for (auto _ : state)
  {
    Opened opened(path);
    auto *goal = qobject_cast<KxQGoalData *>(opened.map->findObject(QStringLiteral("Goal4")));
    if (goal == nullptr)
    {
      state.SkipWithError("no goal Goal4");
      break;
    }
    goal->setPoint(goal->x() + 10, goal->y() - 10);
    opened.map->setEdited(QStringLiteral("Goal"), true);
    const QString lineType =
        opened.map->getDataLineType(opened.map->scanTypeList().first().toUtf8().constData());
    opened.map->addObject(lineType, new KxQLineData(QPoint(-7, -7), QPoint(7, 70)), false,
                          KxQMapData::ACTIVE_OBJECTS);
    opened.save(dir.file("b.map"));
    const std::string digest = fwtest::md5OfBytes(fwtest::readAll(dir.file("b.map")));
    std::fprintf(stderr, "edited save of %d points: %s\n", recipe.points, digest.c_str());
    if (recipe.points == 1000000 && digest != EDITED_SAVE_DIGEST)
      state.SkipWithError("the edited save's bytes differ from the writer's before");
  }
}
BENCHMARK(BM_EditedSaveKeepsBytes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
