// Local directory data: going into a folder of 20,000 files and back out,
// listing both each time, as the file dialog does. Reports the time per
// listing of the large folder and how much the resident memory grew from
// the first cycles to the last (old listings must not pile up).

#include "BenchSupport.h"

#include "KxQCore/KxQFileData.h"
#include "KxQGui/KxQLocalDirData.h"

#include <QDir>
#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const int FILE_COUNT = 20000;
const int CYCLES = 1000;

/// Resident memory of the process, in KiB.
long residentKiB()
{
  long pages = 0;
  long resident = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr)
    return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
    resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// A private folder with "big" holding FILE_COUNT empty files.
std::string makeTree()
{
  std::string root = "/tmp/fw_bench_dirXXXXXX";
  if (mkdtemp(&root[0]) == nullptr)
    return std::string();
  const std::string big = root + "/big";
  if (!QDir().mkpath(QString::fromStdString(big)))
    return std::string();
  for (int i = 0; i < FILE_COUNT; ++i)
  {
    char name[32];
    std::snprintf(name, sizeof(name), "/scan_%05d.map", i);
    const int fd = ::open((big + name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    if (fd < 0)
      return std::string();
    ::close(fd);
  }
  return root;
}

void BM_LocalDirCdCycles20000Files(benchmark::State &state)
{
  const std::string root = makeTree();
  if (root.empty())
  {
    state.SkipWithError("cannot make the folder");
    return;
  }
  KxQLocalDirData dir;
  dir.setPath(QString::fromStdString(root));
  long afterWarmUp = 0;
  long last = 0;
  double bigListingMs = 0;
  for (auto _ : state)
  {
    for (int cycle = 0; cycle < CYCLES; ++cycle)
    {
      dir.cd("big");
      QElapsedTimer timer;
      timer.start();
      const int shown = dir.fileList().size();
      bigListingMs += double(timer.nsecsElapsed()) / 1e6;
      if (shown != FILE_COUNT)
      {
        state.SkipWithError("wrong listing");
        return;
      }
      dir.cdUp();
      benchmark::DoNotOptimize(dir.fileList().size());
      // What the event loop does between two clicks.
      QCoreApplication::processEvents();
      if (cycle == 9)
        afterWarmUp = residentKiB();
    }
    last = residentKiB();
  }
  state.counters["ms_per_listing"] = bigListingMs / (double(CYCLES) * double(state.iterations()));
  state.counters["rss_growth_KiB"] = double(last - afterWarmUp);
  state.counters["rss_KiB"] = double(last);
  QDir(QString::fromStdString(root)).removeRecursively();
}
BENCHMARK(BM_LocalDirCdCycles20000Files)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
