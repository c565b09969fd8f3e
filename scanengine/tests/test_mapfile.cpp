#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"

#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <algorithm>

using namespace scantest;

namespace
{

const char *const LOG = "LaserOdometryLog\n"
                        "lidar1conf: -90 90 5 20000\n"
                        "LogInfo: built by the night shift\n"
                        "LogInfoStrip: Cairn: ForbiddenLine 0 0 0 \"\" ICON \"\" 0 0 1000 1000\n"
                        "robot: 1000 2000 90\n"
                        "Cairn: Goal \"\" ICON \"g1\"\n"
                        "robot: 0 0 0\n"
                        "SurveyReadings: 2000 500 700 door 3\n"
                        // What a log must not slip into its map: section markers,
                        // data and header lines, unclosed quotes, objects the map
                        // reader refuses (which would make the whole map unreadable).
                        "cairn: Dock\n"
                        "Cairn: Goal g1\n"
                        "LogInfoStrip: Cairn: Goal 0 0 0\n"
                        "LogInfoStrip: OriginLatLongAlt: north\n"
                        "LogInfoStrip: DATA\n"
                        "LogInfoStrip: LINES\n"
                        "LogInfoStrip: 100 200\n"
                        "LogInfoStrip: NumPoints: 5\n"
                        "LogInfoStrip: Cairn: Goal 0 0 0 \"open ICON x\n"
                        "LogInfo: \"unclosed\n"
                        "Cairn: Goal\"x y\n"
                        "lidar1: 1000 1000 1000 1000 1000\n";

// The registered scans of the test: six points.
struct Scans
{
  ScanPtr a{scanOf({{-500, 100}, {0, 300}, {400, 250}})};
  ScanPtr b{scanOf({{1500, -200}, {2600, 900}, {2000, 4000}}, Pose{1000, 2000, 0})};
  Scan *array[2] = {a.get(), b.get()};
};

struct MapperDeleter
{
  void operator()(MapperHandle *m) const { MapperFree(m, true); }
};

// The engine-wide settings the map's info lines show.
void setEngine()
{
  OdoErrorModel model = {};
  model.DistError = 0.4; // 20 mm per metre
  model.ShiftError = 0.4;
  model.TurnError = pow(2 * M_PI / 180, 2) / (2 * M_PI); // 2 degrees per turn
  model.DriftError = pow(M_PI / 180, 2) / 1000;          // 1 degree per metre
  model.GyroError = pow(0.3 * M_PI / 180, 2);
  model.UseGyroErrorModel = 1;
  MapperSetErrorModel(&model);
  ScanSetMaxRange(8000);
}

} // namespace

TEST(MapFile, WrittenInOrderAndReadBackByTheMapModel)
{
  setEngine();
  fwtest::TempDir dir;
  ReadLog r = readLog(dir.write("in.log", LOG), 255);
  ASSERT_TRUE(r.opened);
  Scans s;
  LinesPtr lines = linesOf({lineOf(-400, 0, 2400, 0), lineOf(0, -100, 0, 3900)});
  std::unique_ptr<MapperHandle, MapperDeleter> mapper(MapperNew());
  MapperSetMainDirMod(mapper.get(), M_PI / 2);

  for (bool withLines : {true, false})
  {
    SCOPED_TRACE(withLines ? "with lines" : "without lines");
    std::string path = dir.file(withLines ? "lines.map" : "plain.map");
    Printed printed = capture(
        [&]
        {
          EXPECT_TRUE(DataLogSaveMap(r.log.get(), s.array, 2, path.c_str(),
                                     withLines ? lines.get() : nullptr, nullptr,
                                     MapperGetGuidance(mapper.get()), mapper.get()));
        });
    EXPECT_EQ(countOf(printed.err, "not copied into the map"), 11u) << printed.err;

    std::vector<std::string> want = {"# Created by Zarvek's Scanforge.", "2D-Map",
                                     "MinPos: -501 -201", "MaxPos: 2601 4001", "NumPoints: 6"};
    if (withLines)
      want.insert(want.end(), {"LineMinPos: -401 -101", "LineMaxPos: 2401 3901", "NumLines: 2"});
    want.insert(
        want.end(),
        {"MapInfo: built by the night shift",
         "Cairn: ForbiddenLine 0 0 0 \"\" ICON \"\" 0 0 1000 1000",
         "Cairn: Goal 1000 2000 90 \"\" ICON \"g1\"",
         "Cairn: SurveyReadings 2000 0 0 \"Left 500 Right 700\" ICON \"door 3\" 2000 500 2000 -700",
         "CustomInfo: MainDirMod 90 MinLoopProb 0.8 MaxRange 8000",
         "CustomInfo: DistError 20 ShiftError 20 TurnError 2 DriftError 1",
         "CustomInfo: UseGyroErrorModel 1 GyroError 0.3", "CustomInfo: ScanMatcher 0",
         "CustomInfo: MatchLasers Never"});
    std::vector<std::string> got = linesOfText(fwtest::readAll(path));
    ASSERT_GT(got.size(), want.size() + 2);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())),
              want);
    size_t at = want.size();
    EXPECT_EQ(got[at++].rfind("CustomInfo: UseGuidanceLines 1 MergeGuidanceLines ", 0), 0u);
    EXPECT_EQ(got[at++], "CustomInfo: UseReflectorPosts 1 UseReflectorPostLoopClosing 0");
    std::vector<std::string> rest(got.begin() + static_cast<long>(at), got.end());
    std::vector<std::string> tail;
    if (withLines)
      tail = {"LINES", "-400 0 2400 0", "0 -100 0 3900"};
    tail.insert(tail.end(),
                {"DATA", "-500 100", "0 300", "400 250", "1500 -200", "2600 900", "2000 4000"});
    EXPECT_EQ(rest, tail);

    KxMapSimple map;
    char error[256] = "";
    ASSERT_TRUE(map.readFile(path.c_str(), error, sizeof(error))) << error;
    EXPECT_EQ(map.getNumPoints(""), 6);
    ASSERT_NE(map.getPoints(""), nullptr);
    ASSERT_EQ(map.getPoints("")->size(), 6u);
    EXPECT_EQ((*map.getPoints(""))[5].getX(), 2000);
    EXPECT_EQ((*map.getPoints(""))[5].getY(), 4000);
    ASSERT_NE(map.getLines(""), nullptr);
    ASSERT_EQ(map.getLines("")->size(), withLines ? 2u : 0u);
    KxMapObject *goal = map.findMapObject("g1", "Goal");
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->getPose().getX(), 1000);
    EXPECT_EQ(goal->getPose().getY(), 2000);
    EXPECT_EQ(goal->getPose().getTh(), 90);
    KxMapObject *survey = map.findMapObject("door 3", "SurveyReadings");
    ASSERT_NE(survey, nullptr);
    EXPECT_STREQ(survey->getDescription(), "Left 500 Right 700");
  }
}

// Reads a map file with the project's map model; the error text on failure.
bool readsBack(const std::string &path, KxMapSimple &map, std::string &error)
{
  char text[512] = "";
  bool ok = map.readFile(path.c_str(), text, sizeof(text));
  error = text;
  return ok;
}

// The number of lines between a data keyword line and the next one (or the end).
size_t blockSize(const std::string &text, const std::string &keyword)
{
  std::vector<std::string> lines = linesOfText(text);
  auto at = std::find(lines.begin(), lines.end(), keyword);
  if (at == lines.end())
    return 0;
  size_t n = 0;
  for (++at; at != lines.end() && *at != "DATA" && *at != "LINES"; ++at)
    ++n;
  return n;
}

// Tags of a log that the map reader refuses must not reach the map: a map
// with one line the reader refuses cannot be opened at all.
TEST(MapFile, LogTagsTheReaderRefusesAreLeftOut)
{
  struct Case
  {
    const char *line; // in the log, logged at the robot pose (1000, 2000, 90 degrees)
    const char *kept; // the map line made of it, null when it must be left out
  };
  const Case cases[] = {
      {"Cairn: Goal \"\" ICON \"Dock 1\"", "Cairn: Goal 1000 2000 90 \"\" ICON \"Dock 1\""},
      {"Cairn: Goal \" ICON \"Dock 1\"", nullptr},
      {"Cairn: Goal \"\" ICON \"Dock \"1\" 2\"",
       "Cairn: Goal 1000 2000 90 \"\" ICON \"Dock \"1\" 2\""},
      {"Cairn: Goal \"a\" ICON \"Dock 1\" \"", nullptr},
      {"Cairn: Goal \"\"\" ICON \"Dock\"", "Cairn: Goal 1000 2000 90 \"\"\" ICON \"Dock\""},
      {"Cairn: ForbiddenLine \"\" ICON \"\" 0 0 1000 \"1000", nullptr},
      {"Cairn: ForbiddenLine \"\" ICON \"\" 0 0 1000 1000",
       "Cairn: ForbiddenLine 1000 2000 90 \"\" ICON \"\" 0 0 1000 1000"},
      {"LogInfoStrip: Cairn: Goal 0 0 0 \" ICON \"Dock 1\"", nullptr},
      {"LogInfoStrip: Cairn: Goal 0 0 0 \"\" ICON \"Dock 1\"",
       "Cairn: Goal 0 0 0 \"\" ICON \"Dock 1\""},
      {"LogInfoStrip: OriginLatLongAlt: 1 2 \"3", nullptr},
      {"LogInfoStrip: OriginLatLongAlt: 1 2 x", nullptr},
      {"LogInfo: \" ICON \"", "MapInfo: \" ICON \""},
      {"LogInfo: a \"quoted\" word", "MapInfo: a \"quoted\" word"},
      {"SurveyReadings: 2000 500 700 door \" 3",
       "Cairn: SurveyReadings 1000 4000 90 \"Left 500 Right 700\" ICON \"door \\x22 3\" 500 4000 "
       "1700 4000"},
  };
  fwtest::TempDir dir;
  Scans s;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    std::string log =
        std::string("LaserOdometryLog\nlidar1conf: -90 90 5 20000\nrobot: 1000 2000 90\n") +
        c.line + "\nlidar1: 1000 1000 1000 1000 1000\n";
    ReadLog r = readLog(dir.write("in.log", log), 255);
    ASSERT_TRUE(r.opened);
    std::string path = dir.file("tags.map");
    Printed printed = capture(
        [&]
        {
          EXPECT_TRUE(DataLogSaveMap(r.log.get(), s.array, 2, path.c_str(), nullptr, nullptr,
                                     nullptr, nullptr));
        });
    std::vector<std::string> written = linesOfText(fwtest::readAll(path));
    bool left = printed.err.find("not copied into the map") != std::string::npos;
    EXPECT_EQ(left, c.kept == nullptr) << printed.err;
    if (c.kept != nullptr)
    {
      EXPECT_NE(std::find(written.begin(), written.end(), c.kept), written.end());
    }
    KxMapSimple map;
    std::string error;
    EXPECT_TRUE(readsBack(path, map, error)) << error;
  }
}

// Points and lines the reader cannot take back are left out; a map the
// reader would refuse as a whole is not saved. Whatever is written reads
// back whole.
TEST(MapFile, PointsAndLinesTheReaderRefusesAreNotWritten)
{
  typedef std::vector<std::pair<double, double>> Points;
  struct Case
  {
    const char *name;
    Points points;
    std::vector<ScanLine> lines;
    bool saved;
    size_t pointsBack, linesBack;
  };
  const Points near = {{0, 0}, {1500, 300}};
  const Case cases[] = {
      {"as made", near, {lineOf(0, 0, 1000, 0)}, true, 2, 1},
      {"point not a number", {{0, 0}, {NAN, 5}, {100, 100}}, {}, true, 2, 0},
      {"point infinite", {{0, 0}, {INFINITY, 0}, {5, -INFINITY}}, {}, true, 1, 0},
      {"point beyond the integers", {{0, 0}, {3e9, 0}, {0, -3e9}}, {}, true, 1, 0},
      {"line not a number", near, {lineOf(0, 0, 1000, 0), lineOf(NAN, 0, 1000, 0)}, true, 2, 1},
      {"line infinite", near, {lineOf(0, 0, 0, INFINITY)}, true, 2, 0},
      {"2 km across", {{-1000000, 0}, {1000000, 5}}, {lineOf(0, -1000000, 0, 1000000)}, true, 2, 1},
      {"points over 2 km across", {{-1000000, 0}, {1000001, 5}}, {}, false, 0, 0},
      {"points over 2 km high", {{0, -0.4}, {0, 2000000.6}}, {}, false, 0, 0},
      {"lines over 2 km across",
       near,
       {lineOf(0, 0, 1000, 0), lineOf(-2000000, 0, 1000, 0)},
       false,
       0,
       0},
  };
  fwtest::TempDir dir;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ScanPtr scan(scanOf(c.points));
    Scan *one[] = {scan.get()};
    LinesPtr lines = linesOf(c.lines);
    std::string path = dir.write("spoilt.map", "the old map\n");
    bool saved = false;
    Printed printed = capture(
        [&]
        {
          saved =
              DataLogSaveMap(nullptr, one, 1, path.c_str(), c.lines.empty() ? nullptr : lines.get(),
                             nullptr, nullptr, nullptr);
        });
    ASSERT_EQ(saved, c.saved) << printed.err;
    std::string text = fwtest::readAll(path);
    if (!saved)
    {
      EXPECT_NE(printed.err.find("more than the 2000000 mm a map may span; map not saved"),
                std::string::npos)
          << printed.err;
      EXPECT_EQ(text, "the old map\n");
      continue;
    }
    EXPECT_EQ(printed.err.find("left out") != std::string::npos,
              c.pointsBack < c.points.size() || c.linesBack < c.lines.size())
        << printed.err;
    KxMapSimple map;
    std::string error;
    ASSERT_TRUE(readsBack(path, map, error)) << error << "\n" << text;
    EXPECT_EQ(map.getPoints("")->size(), c.pointsBack);
    EXPECT_EQ(blockSize(text, "DATA"), c.pointsBack);
    EXPECT_EQ(map.getLines("")->size(), c.linesBack);
    EXPECT_EQ(blockSize(text, "LINES"), c.linesBack);
    EXPECT_EQ(map.getNumPoints(""), static_cast<int>(c.pointsBack));
  }
}

// Objects at coordinates that are not numbers cannot be placed or ordered
// in the map: they are left out.
TEST(MapFile, ObjectsThatAreNotNumbersAreLeftOut)
{
  fwtest::TempDir dir;
  ReadLog r =
      readLog(dir.write("in.log", "LaserOdometryLog\nlidar1conf: -90 90 5 20000\nrobot: 0 0 0\n"
                                  "Cairn: Goal \"\" ICON \"g1\"\n"
                                  "SurveyReadings: 2000 500 700 door\n"
                                  "lidar1: 1000 1000 1000 1000 1000\n"),
              255);
  ASSERT_TRUE(r.opened);
  for (DataLogEntry *e : entries(r.log.get()))
    if (e->kind == DataLogRobot)
      e->robot.x = NAN;
  Scans s;
  LinesPtr reflectors = linesOf({lineOf(0, 0, 100, 0), lineOf(0, NAN, 100, 0)});
  std::string path = dir.file("objects.map");
  Printed printed = capture(
      [&]
      {
        EXPECT_TRUE(DataLogSaveMap(r.log.get(), s.array, 2, path.c_str(), nullptr, reflectors.get(),
                                   nullptr, nullptr));
      });
  EXPECT_EQ(countOf(printed.err, "not copied into the map"), 2u) << printed.err;
  EXPECT_NE(printed.err.find("MapSaveReflectors: 1 reflector lines left out"), std::string::npos);
  std::string text = fwtest::readAll(path);
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  KxMapSimple map;
  std::string error;
  ASSERT_TRUE(readsBack(path, map, error)) << error;
  EXPECT_EQ(map.getMapObjects()->size(), 1u);
}

TEST(MapFile, ChecksumFileHoldsTheDigestOfTheMap)
{
  fwtest::TempDir dir;
  Scans s;
  std::string path = dir.file("a.map"), sum = dir.file("a.map.md5");
  capture(
      [&]
      {
        ASSERT_TRUE(
            DataLogSaveMap(nullptr, s.array, 2, path.c_str(), nullptr, nullptr, nullptr, nullptr));
      });
  ASSERT_TRUE(MapFileSaveChecksum(path.c_str(), sum.c_str()));
  std::string written = fwtest::readAll(sum);
  ASSERT_EQ(written.size(), 33u);
  EXPECT_EQ(written[32], '\0');
  Ran md5 = runProgram({"/usr/bin/md5sum", path});
  ASSERT_EQ(md5.status, 0);
  EXPECT_EQ(written.substr(0, 32), md5.out.substr(0, 32));

  Printed printed = capture(
      [&] { EXPECT_FALSE(MapFileSaveChecksum(dir.file("none.map").c_str(), sum.c_str())); });
  EXPECT_NE(printed.err.find("Unable to open"), std::string::npos);
  EXPECT_EQ(fwtest::readAll(sum), written);
}

TEST(MapFile, FailedSaveLeavesTheOldMap)
{
  fwtest::TempDir dir;
  std::string path = dir.write("a.map", "the old map\n");
  Scans s;
  Printed printed = capture(
      [&]
      {
        // No scans: the points cannot be written.
        EXPECT_FALSE(
            DataLogSaveMap(nullptr, nullptr, 0, path.c_str(), nullptr, nullptr, nullptr, nullptr));
        // A folder that is not there.
        EXPECT_FALSE(DataLogSaveMap(nullptr, s.array, 2, dir.file("no/such/a.map").c_str(), nullptr,
                                    nullptr, nullptr, nullptr));
      });
  EXPECT_NE(printed.err.find("no scans, map meta data not saved."), std::string::npos);
  EXPECT_NE(printed.err.find("ifopen map file"), std::string::npos);
  EXPECT_EQ(fwtest::readAll(path), "the old map\n");
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(MapFile, ScanMatcherLines)
{
  struct Case
  {
    int rule;
    bool matcher;
    const char *text;
  };
  const Case cases[] = {
      {0, false, "CustomInfo: ScanMatcher 0\nCustomInfo: MatchLasers Never\n"},
      {1, true, "CustomInfo: ScanMatcher 1\nCustomInfo: Matchlasers Always\n"},
      {2, true, "CustomInfo: ScanMatcher 1\nCustomInfo: MatchLasers IfSameHeight\n"},
      {7, false, "CustomInfo: ScanMatcher 0\nCustomInfo: MatchLasers Unknown\n"},
  };
  MatchCache *cache = MatchCacheNew();
  for (const Case &c : cases)
  {
    cache->MatchLasers = c.rule;
    cache->match = c.matcher ? ScanMatchAuto : nullptr;
    Printed printed = capture([&] { EXPECT_TRUE(ScanMatchSaveInfo(cache, stdout)); });
    EXPECT_EQ(printed.out, c.text);
  }
  Printed printed = capture(
      [&]
      {
        EXPECT_FALSE(ScanMatchSaveInfo(nullptr, stdout));
        EXPECT_FALSE(ScanMatchSaveInfo(cache, nullptr));
      });
  EXPECT_EQ(printed.err, "NULL smc, SM info not saved.\nNULL file, SM info not saved.\n");
  MatchCacheFree(cache);
}
