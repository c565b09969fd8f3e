// Reading, writing and checksumming the canonical map (1,000,000 points,
// 100,000 line segments, 5,000 objects, about 16.5 MB), each measured next
// to its floor: the MD5 of the same file's bytes read from disk, timed in
// the same iteration so that a loaded machine slows both alike. The
// counter x_floor is the median of (operation time / floor time).
//
// BM_MapReadPeakMemory reports how far one read raises the process's peak
// resident memory above what it held before, and what the read map keeps
// (run it alone for a clean figure).

#include "BenchSupport.h"

#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapSimple.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct CanonicalMap
{
  fwtest::TempDir dir{"fw-bench-map"};
  std::string path = dir.file("canonical.map");
  std::string outPath = dir.file("out.map");
  size_t size = 0;
  CanonicalMap()
  {
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
    fwtest::MapRecipe recipe;
    recipe.category = "2D-Map-Ex4";
    recipe.points = 1000000;
    recipe.lines = 100000;
    recipe.objects = 5000;
    std::string text = fwtest::generateMap(recipe);
    size = text.size();
    fwtest::writeAll(path, text);
  }
};

CanonicalMap &canonicalMap()
{
  static CanonicalMap map;
  return map;
}

// The floor: the file's bytes read from disk (the page cache, once warm)
// in 1 MiB blocks and hashed.
void md5OfFile(const std::string &path, unsigned char digest[16])
{
  std::vector<unsigned char> block(1 << 20);
  KxMD5::State md5;
  KxMD5::init(&md5);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t got;
  while (fd >= 0 && (got = ::read(fd, block.data(), block.size())) > 0)
    KxMD5::append(&md5, block.data(), static_cast<int>(got));
  if (fd >= 0)
    ::close(fd);
  KxMD5::finish(&md5, digest);
}

// Runs op once per iteration (the time reported) and the floor right after
// it, and reports the floor and the median ratio of the two.
void runAgainstFloor(benchmark::State &state, const std::function<void()> &op)
{
  CanonicalMap &map = canonicalMap();
  fwbench::runAgainstFloor(
      state, [&] { return fwbench::secondsOf(op); },
      [&]
      {
        unsigned char digest[16];
        const double seconds = fwbench::secondsOf([&] { md5OfFile(map.path, digest); });
        benchmark::DoNotOptimize(digest);
        return seconds;
      },
      "floor");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(map.size));
}

long statusKiB(const char *field)
{
  FILE *f = fopen("/proc/self/status", "r");
  if (f == nullptr)
    return -1;
  char line[256];
  long value = -1;
  size_t n = strlen(field);
  while (fgets(line, sizeof(line), f) != nullptr)
    if (strncmp(line, field, n) == 0)
      value = strtol(line + n, nullptr, 10);
  fclose(f);
  return value;
}
} // namespace

static void BM_FileMD5FromDisk(benchmark::State &state)
{
  CanonicalMap &map = canonicalMap();
  for (auto _ : state)
  {
    unsigned char digest[16];
    md5OfFile(map.path, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(map.size));
}
BENCHMARK(BM_FileMD5FromDisk)->Unit(benchmark::kMillisecond);

static void BM_MapRead(benchmark::State &state)
{
  CanonicalMap &map = canonicalMap();
  runAgainstFloor(state,
                  [&]
                  {
                    KxMapSimple read;
                    unsigned char digest[16];
                    bool ok = read.readFile(map.path.c_str(), nullptr, 0, digest, sizeof(digest));
                    benchmark::DoNotOptimize(ok);
                  });
}
BENCHMARK(BM_MapRead)->Unit(benchmark::kMillisecond)->UseManualTime();

// Runs op on the canonical map, read once, against the floor.
static void runOnReadMap(benchmark::State &state,
                         const std::function<bool(KxMapSimple &, unsigned char *digest)> &op)
{
  KxMapSimple read;
  read.readFile(canonicalMap().path.c_str());
  runAgainstFloor(state,
                  [&]
                  {
                    unsigned char digest[16];
                    bool ok = op(read, digest);
                    benchmark::DoNotOptimize(ok);
                  });
}

static void BM_MapWrite(benchmark::State &state)
{
  runOnReadMap(state, [](KxMapSimple &map, unsigned char *digest)
               { return map.writeFile(canonicalMap().outPath.c_str(), false, digest, 16); });
}
BENCHMARK(BM_MapWrite)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_MapChecksum(benchmark::State &state)
{
  runOnReadMap(state, [](KxMapSimple &map, unsigned char *digest)
               { return map.calculateChecksum(digest, 16); });
}
BENCHMARK(BM_MapChecksum)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_MapReadPeakMemory(benchmark::State &state)
{
  CanonicalMap &map = canonicalMap();
  {
    // The libraries' one-time set-up (the crypto library's among them) is
    // not the read's.
    KxMapSimple warmUp;
    warmUp.readFile(map.path.c_str());
  }
  long before = 0, peak = 0, kept = 0;
  for (auto _ : state)
  {
    malloc_trim(0);
    before = statusKiB("VmRSS:");
    // Writing 5 here sets the peak resident size back to the current one.
    FILE *reset = fopen("/proc/self/clear_refs", "w");
    if (reset != nullptr)
    {
      fputs("5", reset);
      fclose(reset);
    }
    KxMapSimple read;
    read.readFile(map.path.c_str());
    peak = statusKiB("VmHWM:");
    kept = statusKiB("VmRSS:");
  }
  state.counters["file_MB"] = static_cast<double>(map.size) / (1 << 20);
  state.counters["peak_rise_MB"] = static_cast<double>(peak - before) / 1024;
  state.counters["map_holds_MB"] = static_cast<double>(kept - before) / 1024;
}
BENCHMARK(BM_MapReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_MapSetPointsOnePercentMoved(benchmark::State &state)
{
  CanonicalMap &map = canonicalMap();
  KxMapSimple read;
  read.readFile(map.path.c_str());
  std::vector<KxPose> original = *read.getPoints("");
  std::vector<KxPose> moved = original;
  for (size_t i = 0; i < moved.size(); i += 100)
    moved[i].set(moved[i].getX() + 1, moved[i].getY() + 1, 0);
  bool flip = false;
  for (auto _ : state)
  {
    KxMapChangeDetails details;
    read.setPoints(flip ? &original : &moved, "", false, &details);
    flip = !flip;
    benchmark::DoNotOptimize(details.isEmpty());
  }
}
BENCHMARK(BM_MapSetPointsOnePercentMoved)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
