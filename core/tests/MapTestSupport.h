#ifndef MAPTESTSUPPORT_H
#define MAPTESTSUPPORT_H

// Shared helpers of the map tests: MD5 of bytes and a generator of map
// text, besides the core test helpers.

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "base/KxMD5Calculator.h"

#include "fwtesting/TestUtil.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace maptest
{
using fwtest::LogCapture;
using fwtest::TempDir;

/// Keeps the test output readable: the log goes nowhere unless captured.
class QuietLogEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false); }
};
static ::testing::Environment *const ourQuietLog =
    ::testing::AddGlobalTestEnvironment(new QuietLogEnvironment);

inline void writeBytes(const std::string &path, const std::string &bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::string &path) { return fwtest::readAll(path); }

/// MD5 of a whole file's bytes, as a file checksum tool gives it.
inline std::string md5OfBytes(const std::string &bytes)
{
  KxMD5::State state;
  KxMD5::init(&state);
  const size_t chunk = 1 << 20;
  for (size_t pos = 0; pos < bytes.size(); pos += chunk)
  {
    size_t n = std::min(chunk, bytes.size() - pos);
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>(bytes.data() + pos),
                  static_cast<int>(n));
  }
  unsigned char digest[16];
  KxMD5::finish(&state, digest);
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, 16, text, sizeof(text));
  return text;
}

inline std::string hex(const unsigned char *digest)
{
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, 16, text, sizeof(text));
  return text;
}

struct MapRecipe
{
  std::string category = "2D-Map-Ex4";
  bool twoScanTypes = true;
  int points = 1000;
  int lines = 100;
  int objects = 50;
  bool raisingLines = true;  // "MacroInfo:" lines (need 2D-Map-Ex4)
  bool origin = true;
};

inline void PrintTo(const MapRecipe &recipe, std::ostream *os)
{
  *os << recipe.category;
}

/// Map text exactly as the writer lays it out, so that reading and writing
/// it back gives the same bytes.
inline std::string generateMap(const MapRecipe &recipe)
{
  uint32_t seed = 12345;
  auto rnd = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  std::vector<std::string> types;
  if (recipe.twoScanTypes)
    types = {"Laser_1", "Sonar"};
  else
    types = {""};

  struct Data
  {
    std::vector<std::pair<int, int>> points;
    std::vector<std::vector<int>> lines;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    int lminX = INT32_MAX, lminY = INT32_MAX, lmaxX = INT32_MIN, lmaxY = INT32_MIN;
  };
  std::vector<Data> data(types.size());
  for (size_t t = 0; t < types.size(); ++t)
  {
    int n = recipe.twoScanTypes ? (t == 0 ? recipe.points - recipe.points / 4 : recipe.points / 4)
                              : recipe.points;
    for (int i = 0; i < n; ++i)
    {
      int x = rnd(200001) - 100000, y = rnd(150001) - 75000;
      data[t].points.push_back({x, y});
      data[t].minX = std::min(data[t].minX, x);
      data[t].maxX = std::max(data[t].maxX, x);
      data[t].minY = std::min(data[t].minY, y);
      data[t].maxY = std::max(data[t].maxY, y);
    }
    int m = recipe.twoScanTypes ? (t == 0 ? recipe.lines - recipe.lines / 2 : recipe.lines / 2)
                              : recipe.lines;
    for (int i = 0; i < m; ++i)
    {
      std::vector<int> s = {rnd(180001) - 90000, rnd(120001) - 60000, rnd(180001) - 90000,
                            rnd(120001) - 60000};
      data[t].lines.push_back(s);
      data[t].lminX = std::min({data[t].lminX, s[0], s[2]});
      data[t].lmaxX = std::max({data[t].lmaxX, s[0], s[2]});
      data[t].lminY = std::min({data[t].lminY, s[1], s[3]});
      data[t].lmaxY = std::max({data[t].lmaxY, s[1], s[3]});
    }
  }

  std::string out;
  out.reserve(static_cast<size_t>(recipe.points) * 14 + static_cast<size_t>(recipe.lines) * 28 +
              static_cast<size_t>(recipe.objects) * 80 + 4096);
  char buf[512];
  out += recipe.category + "\n";
  if (recipe.twoScanTypes)
    out += "Sources: Laser_1 Sonar\n";
  for (size_t t = 0; t < types.size(); ++t)
  {
    const std::string &p = types[t];
    const Data &d = data[t];
    if (!p.empty())
      out += p + "Display: \"" + p + "\"\n";
    if (!d.points.empty())
    {
      snprintf(buf, sizeof(buf), "%sMinPos: %d %d\n%sMaxPos: %d %d\n%sNumPoints: %d\n"
               "%sPointsAreSorted: false\n", p.c_str(), d.minX, d.minY, p.c_str(), d.maxX,
               d.maxY, p.c_str(), static_cast<int>(d.points.size()), p.c_str());
      out += buf;
    }
    snprintf(buf, sizeof(buf), "%sResolution: %d\n", p.c_str(), t == 0 ? 100 : 20);
    out += buf;
    if (!d.lines.empty())
    {
      snprintf(buf, sizeof(buf), "%sLineMinPos: %d %d\n%sLineMaxPos: %d %d\n%sNumLines: %d\n"
               "%sLinesAreSorted: false\n", p.c_str(), d.lminX, d.lminY, p.c_str(), d.lmaxX,
               d.lmaxY, p.c_str(), static_cast<int>(d.lines.size()), p.c_str());
      out += buf;
    }
  }
  if (recipe.origin)
    out += "OriginLatLongAlt: 52.520008 13.404954 34.500000\n";
  // Info kinds in the order the writer lists them.
  out += "CairnInfo: Params \"Goal\" \"Speed\" int 100 \"The speed\"\n";
  out += "CairnInfo: Params \"ForbiddenArea\" \"Strength\" double 1.5\n";
  out += "CustomInfo: Colour \"Dock Blue\" 0x0000ff\n";
  if (recipe.raisingLines)
  {
    out += "MacroInfo: Macro \"Load cargo\" Nothing\n";
    out += "MacroInfo: ArgDesc \"Height\" int 10\n";
    out += "MacroInfo: ArgDesc \"Weight\" double 2.5\n";
  }
  out += "MapInfo: GoalType \"Goal\" \"Plain goal\"\n";
  out += "MapInfo: ArgDesc \"Radius\" int 500\n";
  out += "MetaInfo: Creator floorwright-test\n";
  out += "RouteInfo: Route \"Round trip\" ICON\n";
  out += "RouteInfo: Task Goal1 say \"hello there\"\n";
  out += "RouteInfo: GoalTask Goal2 wait 5\n";
  out += "SchedInfo: Sched \"Night\"\n";
  out += "SchedInfo: Route \"Round trip\"\n";
  out += "SchedTaskInfo: SchedTask \"Beep\"\n";
  out += "TaskInfo: Task \"Wait\" \"Waits a while\"\n";
  out += "TaskInfo: ArgDesc \"Seconds\" int 5\n";
  for (int i = 0; i < recipe.objects; ++i)
  {
    int kind = i % 4;
    int x = rnd(100001) - 50000, y = rnd(100001) - 50000, th = rnd(360) - 179;
    if (kind == 0)
      snprintf(buf, sizeof(buf), "Cairn: Goal %d %d %d.000000 \"Goal number %d\" ICON \"Goal%d\"\n",
               x, y, th, i, i);
    else if (kind == 1)
      snprintf(buf, sizeof(buf), "Cairn: GoalWithHeading %d %d %d.000000 \"\" ICON \"Head%d\"\n",
               x, y, th, i);
    else if (kind == 2)
      snprintf(buf, sizeof(buf),
               "Cairn: ForbiddenArea %d %d %d.000000 \"\" ICON \"Area%d\" %d %d %d %d\n", 0, 0,
               th, i, x, y, x + 1000 + rnd(500), y + 800);
    else
      snprintf(buf, sizeof(buf), "Cairn: Dock %d %d %d.000000 \"Dock %d\" ID=%d \"Dock%d\"\n", x,
               y, th, i, i, i);
    out += buf;
  }
  out += "_MapInfo: GoalType \"OldGoal\" \"Retired\"\n";
  out += "_TaskInfo: Task \"Old\" \"Not used\"\n";
  out += "_Cairn: Goal 10 20 0.000000 \"inactive\" ICON \"Sleeping\"\n";
  out += "ChildCairn: Goal 30 40 45.000000 \"child\" ICON \"Kid\"\n";
  out += "UnknownKeyword: kept as it was\n";
  for (size_t t = 0; t < types.size(); ++t)
  {
    if (data[t].lines.empty())
      continue;
    out += types[t].empty() ? "LINES\n" : types[t] + "_LINES\n";
    for (const auto &s : data[t].lines)
    {
      snprintf(buf, sizeof(buf), "%d %d %d %d\n", s[0], s[1], s[2], s[3]);
      out += buf;
    }
  }
  for (size_t t = 0; t < types.size(); ++t)
  {
    out += types[t].empty() ? "DATA\n" : types[t] + "_DATA\n";
    for (const auto &p : data[t].points)
    {
      snprintf(buf, sizeof(buf), "%d %d\n", p.first, p.second);
      out += buf;
    }
  }
  return out;
}
} // namespace maptest

#endif
