#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"

#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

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
  model.DistError = 0.4;                          // 20 mm per metre
  model.ShiftError = 0.4;
  model.TurnError = pow(2 * M_PI / 180, 2) / (2 * M_PI); // 2 degrees per turn
  model.DriftError = pow(M_PI / 180, 2) / 1000;   // 1 degree per metre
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
    Printed printed = capture([&] {
      EXPECT_TRUE(DataLogSaveMap(r.log.get(), s.array, 2, path.c_str(), withLines ? lines.get() : nullptr,
                                 nullptr, MapperGetGuidance(mapper.get()), mapper.get()));
    });
    EXPECT_EQ(countOf(printed.err, "not copied into the map"), 11u) << printed.err;

    std::vector<std::string> want = {"# Created by Zarvek's Scanforge.", "2D-Map", "MinPos: -501 -201",
                                     "MaxPos: 2601 4001", "NumPoints: 6"};
    if (withLines)
      want.insert(want.end(), {"LineMinPos: -401 -101", "LineMaxPos: 2401 3901", "NumLines: 2"});
    want.insert(want.end(),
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
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
    size_t at = want.size();
    EXPECT_EQ(got[at++].rfind("CustomInfo: UseGuidanceLines 1 MergeGuidanceLines ", 0), 0u);
    EXPECT_EQ(got[at++], "CustomInfo: UseReflectorPosts 1 UseReflectorPostLoopClosing 0");
    std::vector<std::string> rest(got.begin() + static_cast<long>(at), got.end());
    std::vector<std::string> tail;
    if (withLines)
      tail = {"LINES", "-400 0 2400 0", "0 -100 0 3900"};
    tail.insert(tail.end(), {"DATA", "-500 100", "0 300", "400 250", "1500 -200", "2600 900", "2000 4000"});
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

TEST(MapFile, ChecksumFileHoldsTheDigestOfTheMap)
{
  fwtest::TempDir dir;
  Scans s;
  std::string path = dir.file("a.map"), sum = dir.file("a.map.md5");
  capture([&] { ASSERT_TRUE(DataLogSaveMap(nullptr, s.array, 2, path.c_str(), nullptr, nullptr, nullptr, nullptr)); });
  ASSERT_TRUE(MapFileSaveChecksum(path.c_str(), sum.c_str()));
  std::string written = fwtest::readAll(sum);
  ASSERT_EQ(written.size(), 33u);
  EXPECT_EQ(written[32], '\0');
  Ran md5 = runProgram({"/usr/bin/md5sum", path});
  ASSERT_EQ(md5.status, 0);
  EXPECT_EQ(written.substr(0, 32), md5.out.substr(0, 32));

  Printed printed = capture([&] { EXPECT_FALSE(MapFileSaveChecksum(dir.file("none.map").c_str(), sum.c_str())); });
  EXPECT_NE(printed.err.find("Unable to open"), std::string::npos);
  EXPECT_EQ(fwtest::readAll(sum), written);
}

TEST(MapFile, FailedSaveLeavesTheOldMap)
{
  fwtest::TempDir dir;
  std::string path = dir.write("a.map", "the old map\n");
  Scans s;
  Printed printed = capture([&] {
    // No scans: the points cannot be written.
    EXPECT_FALSE(DataLogSaveMap(nullptr, nullptr, 0, path.c_str(), nullptr, nullptr, nullptr, nullptr));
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
  Printed printed = capture([&] {
    EXPECT_FALSE(ScanMatchSaveInfo(nullptr, stdout));
    EXPECT_FALSE(ScanMatchSaveInfo(cache, nullptr));
  });
  EXPECT_EQ(printed.err, "NULL smc, SM info not saved.\nNULL file, SM info not saved.\n");
  MatchCacheFree(cache);
}
