// Reading, writing and checksumming a map of 1,000,000 points, and
// replacing its points with 1% of them moved.

#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapSimple.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
const int POINTS = 1000000;

struct BigMap
{
  fwtest::TempDir dir{"fw-bench-map"};
  std::string path = dir.file("big.map");
  std::string outPath = dir.file("out.map");
  BigMap()
  {
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
    fwtest::MapRecipe recipe;
    recipe.category = "2D-Map";
    recipe.twoScanTypes = false;
    recipe.points = POINTS;
    recipe.lines = 0;
    recipe.origin = false;
    recipe.infoAndObjects = false;
    fwtest::writeAll(path, fwtest::generateMap(recipe));
  }
};

BigMap &bigMap()
{
  static BigMap map;
  return map;
}
} // namespace

static void BM_MapRead(benchmark::State &state)
{
  BigMap &big = bigMap();
  for (auto _ : state)
  {
    KxMapSimple map;
    bool ok = map.readFile(big.path.c_str());
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_MapRead)->Unit(benchmark::kMillisecond);

static void BM_MapWrite(benchmark::State &state)
{
  BigMap &big = bigMap();
  KxMapSimple map;
  map.readFile(big.path.c_str());
  for (auto _ : state)
  {
    unsigned char digest[16];
    bool ok = map.writeFile(big.outPath.c_str(), false, digest, sizeof(digest));
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_MapWrite)->Unit(benchmark::kMillisecond);

static void BM_MapChecksum(benchmark::State &state)
{
  BigMap &big = bigMap();
  KxMapSimple map;
  map.readFile(big.path.c_str());
  for (auto _ : state)
  {
    unsigned char digest[16];
    bool ok = map.calculateChecksum(digest, sizeof(digest));
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_MapChecksum)->Unit(benchmark::kMillisecond);

// MD5 of the file's bytes alone, the floor for any checksum of it.
static void BM_FileBytesMD5(benchmark::State &state)
{
  BigMap &big = bigMap();
  std::ifstream in(big.path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state)
  {
    KxMD5::State md5;
    KxMD5::init(&md5);
    KxMD5::append(&md5, reinterpret_cast<const unsigned char *>(bytes.data()),
                  static_cast<int>(bytes.size()));
    unsigned char digest[16];
    KxMD5::finish(&md5, digest);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_FileBytesMD5)->Unit(benchmark::kMillisecond);

static void BM_MapSetPointsOnePercentMoved(benchmark::State &state)
{
  BigMap &big = bigMap();
  KxMapSimple map;
  map.readFile(big.path.c_str());
  std::vector<KxPose> original = *map.getPoints("");
  std::vector<KxPose> moved = original;
  for (size_t i = 0; i < moved.size(); i += 100)
    moved[i].set(moved[i].getX() + 1, moved[i].getY() + 1, 0);
  bool flip = false;
  for (auto _ : state)
  {
    KxMapChangeDetails details;
    map.setPoints(flip ? &original : &moved, "", false, &details);
    flip = !flip;
    benchmark::DoNotOptimize(details.isEmpty());
  }
}
BENCHMARK(BM_MapSetPointsOnePercentMoved)->Unit(benchmark::kMillisecond);
