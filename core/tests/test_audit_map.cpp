// Damaged map files, made by mutating a valid one: reading never crashes,
// and whatever is accepted writes out and reads back again.

#include "base/KxLog.h"
#include "map/KxMapSimple.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

#ifndef ROUNDS
#define ROUNDS 300
#endif

namespace
{
const char *const ourSample =
    "2D-Map-Ex4\n"
    "Sources: Laser_1 Sonar\n"
    "Laser_1Display: \"Laser_1\"\n"
    "Laser_1MinPos: -75928 -38694\n"
    "Laser_1MaxPos: 53069 73291\n"
    "Laser_1NumPoints: 4\n"
    "Laser_1PointsAreSorted: false\n"
    "Laser_1Resolution: 100\n"
    "Laser_1LineMinPos: -68577 -54725\n"
    "Laser_1LineMaxPos: 78581 15510\n"
    "Laser_1NumLines: 2\n"
    "Laser_1LinesAreSorted: false\n"
    "SonarDisplay: \"Sonar\"\n"
    "SonarNumPoints: 2\n"
    "SonarResolution: 20\n"
    "SonarNumLines: 1\n"
    "OriginLatLongAlt: 52.520008 13.404954 34.500000\n"
    "CairnInfo: Params \"Goal\" \"Speed\" int 100 \"The speed\"\n"
    "CustomInfo: Colour \"Dock Blue\" 0x0000ff\n"
    "MacroInfo: Macro \"Load cargo\" Nothing\n"
    "MacroInfo: ArgDesc \"Height\" int 10\n"
    "RouteInfo: Route \"Round trip\" ICON\n"
    "RouteInfo: Task Goal1 say \"hello there\"\n"
    "_TaskInfo: Task \"Old\" \"Not used\"\n"
    "Cairn: Goal 8015 -12204 74.000000 \"Goal number 0\" ICON \"Goal0\"\n"
    "Cairn: ForbiddenArea 0 0 -123.000000 \"\" ICON \"Area2\" 36777 -44062 37969 -43262\n"
    "_Cairn: Goal 10 20 0.000000 \"inactive\" ICON \"Sleeping\"\n"
    "ChildCairn: Goal 30 40 45.000000 \"child\" ICON \"Kid\"\n"
    "UnknownKeyword: kept as it was\n"
    "Laser_1_LINES\n"
    "-68577 15510 -44366 -35409\n"
    "-21411 -3280 78581 -54725\n"
    "Sonar_LINES\n"
    "-9839 -38960 77911 50474\n"
    "Laser_1_DATA\n"
    "-15631 70503\n"
    "-49482 70633\n"
    "21885 -17409\n"
    "-57556 16937\n"
    "Sonar_DATA\n"
    "31039 -18355\n"
    "-62073 56746\n";

std::string mutate(const std::string &base, std::mt19937 &gen)
{
  std::string s = base;
  static const char *const pieces[] = {"\"", "\n", " ", "-", "99999999999999999999", "0x",
                                       "\0", "_DATA\n", "_LINES\n", "Cairn: ", "NumPoints: ",
                                       "2147483647", "nan", "\xff\xfe", "\r\n", ";", "#"};
  int edits = 1 + static_cast<int>(gen() % 4);
  for (int e = 0; e < edits && !s.empty(); ++e)
  {
    size_t pos = gen() % s.size();
    switch (gen() % 5)
    {
    case 0: // cut
      s.resize(pos);
      break;
    case 1: // flip a byte
      s[pos] = static_cast<char>(gen() & 0xff);
      break;
    case 2: // insert a piece
    {
      const char *p = pieces[gen() % (sizeof(pieces) / sizeof(pieces[0]))];
      s.insert(pos, p[0] == '\0' ? std::string(1, '\0') : std::string(p));
      break;
    }
    case 3: // drop a line
    {
      size_t start = s.rfind('\n', pos);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = s.find('\n', pos);
      s.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
      break;
    }
    default: // repeat a line
    {
      size_t start = s.rfind('\n', pos);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = s.find('\n', pos);
      if (end != std::string::npos)
        s.insert(start, s.substr(start, end - start + 1));
      break;
    }
    }
  }
  return s;
}

struct QuietLog
{
  QuietLog() { KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false); }
};
} // namespace

TEST(AuditMap, MutatedFilesNeverCrashTheReader)
{
  QuietLog quiet;
  fs::path dir = fs::temp_directory_path() / ("fw-audit-map-" + std::to_string(getpid()));
  struct Cleanup
  {
    fs::path path;
    ~Cleanup()
    {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{dir};
  fs::create_directories(dir);
  const std::string in = (dir / "in.map").string(), out = (dir / "out.map").string();

  {
    std::ofstream(in, std::ios::binary) << ourSample;
    KxMapSimple map;
    char error[256] = "";
    ASSERT_TRUE(map.readFile(in.c_str(), error, sizeof(error))) << error;
  }

  std::mt19937 gen(20261214);
  KxMapSimple reused; // one map read over and over, as a map viewer does
  int accepted = 0;
  for (int round = 0; round < ROUNDS; ++round)
  {
    std::string text = mutate(ourSample, gen);
    std::ofstream(in, std::ios::binary | std::ios::trunc) << text;
    char error[256] = "";
    bool ok = reused.readFile(in.c_str(), error, sizeof(error));
    if (!ok)
      continue;
    ++accepted;
    ASSERT_TRUE(reused.writeFile(out.c_str())) << "round " << round;
    KxMapSimple again;
    char error2[256] = "";
    EXPECT_TRUE(again.readFile(out.c_str(), error2, sizeof(error2)))
        << "round " << round << ": " << error2 << "\n" << text;
  }
  EXPECT_GT(accepted, 0);
}

// Corrupt counts of two scan types add up in the summary without overflowing.
TEST(AuditMap, HugeCountsOfTwoScanTypesDoNotOverflowTheSummary)
{
  QuietLog quiet;
  fs::path file =
      fs::temp_directory_path() / ("fw-audit-counts-" + std::to_string(getpid()) + ".map");
  std::ofstream(file, std::ios::binary)
      << "2D-Map-Ex\nSources: A B\nANumPoints: 2147483647\nBNumPoints: 2147483647\n"
         "ANumLines: 2147483647\nBNumLines: 2000000000\nA_DATA\n1 1\nB_DATA\n2 2\n";
  KxMapSimple map;
  char error[256] = "";
  EXPECT_TRUE(map.readFile(file.c_str(), error, sizeof(error))) << error;
  EXPECT_EQ(map.getNumPoints(nullptr), 2147483647);
  EXPECT_EQ(map.getNumLines(nullptr), 2147483647);
  fs::remove(file);
}
