// Reading, writing and checksumming a map of 1,000,000 points, and
// replacing its points with 1% of them moved.

#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapSimple.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int POINTS = 1000000;

struct BigMap
{
  std::string path;
  std::string outPath;
  BigMap()
  {
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fw-bench-map-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "big.map").string();
    outPath = (dir / "out.map").string();
    std::ofstream out(path, std::ios::binary);
    uint32_t seed = 1;
    std::string text = "2D-Map\nResolution: 100\n";
    std::vector<std::pair<int, int>> points;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < POINTS; ++i)
    {
      seed = seed * 1103515245u + 12345u;
      int x = static_cast<int>((seed >> 8) % 200001) - 100000;
      seed = seed * 1103515245u + 12345u;
      int y = static_cast<int>((seed >> 8) % 150001) - 75000;
      points.push_back({x, y});
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    char buf[128];
    snprintf(buf, sizeof(buf), "MinPos: %d %d\nMaxPos: %d %d\nNumPoints: %d\n", minX, minY, maxX,
             maxY, POINTS);
    text = std::string("2D-Map\n") + buf + "PointsAreSorted: false\nResolution: 100\nDATA\n";
    for (const auto &p : points)
    {
      snprintf(buf, sizeof(buf), "%d %d\n", p.first, p.second);
      text += buf;
    }
    out << text;
  }
  ~BigMap()
  {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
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
