// Reading and writing map files: round trips, checksums, bad input.

#include "MapTestSupport.h"
#include "Md5sumTool.h"

#include "base/KxFunctor.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapId.h"
#include "map/KxMapInfo.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <thread>

using fwtest::openDescriptorCount;
using maptest::generateMap;
using maptest::hex;
using maptest::LogCapture;
using maptest::MapRecipe;
using maptest::md5OfBytes;
using maptest::readBytes;
using maptest::TempDir;
using maptest::writeBytes;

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
  static const char *const pieces[] = {
      "\"",      "\n",       " ",       "-",           "99999999999999999999", "0x",  "\0",
      "_DATA\n", "_LINES\n", "Cairn: ", "NumPoints: ", "2147483647",           "nan", "\xff\xfe",
      "\r\n",    ";",        "#"};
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

struct MapFileCounter : public KxFunctor
{
  int calls = 0;
  void invoke() override { ++calls; }
};

// Collects written lines.
struct MapFileLines : public KxFunctor1<const char *>
{
  std::string text;
  void invoke() override {}
  void invoke(const char *line) override { text += line; }
};

std::string writeToString(KxMapSimple &map)
{
  MapFileLines lines;
  map.writeToFunctor(&lines, "\n");
  return lines.text;
}
} // namespace

class KxMapSimpleRoundTripTest : public ::testing::TestWithParam<MapRecipe>
{
};

TEST_P(KxMapSimpleRoundTripTest, ReadsAndWritesBackTheSameBytesWithMatchingChecksums)
{
  TempDir dir;
  const MapRecipe recipe = GetParam();
  std::string text = generateMap(recipe);
  std::string in = dir.file("in.map"), out = dir.file("out.map");
  writeBytes(in, text);

  KxMapSimple map;
  char error[500] = "";
  unsigned char readDigest[16];
  ASSERT_TRUE(map.readFile(in.c_str(), error, sizeof(error), readDigest, sizeof(readDigest)))
      << error;
  EXPECT_STREQ("", error);
  EXPECT_EQ(md5OfBytes(text), hex(readDigest));

  unsigned char writeDigest[16];
  ASSERT_TRUE(map.writeFile(out.c_str(), false, writeDigest, sizeof(writeDigest)));
  std::string written = readBytes(out);
  EXPECT_TRUE(written == text)
      << "first difference at byte "
      << std::mismatch(written.begin(), written.end(), text.begin(), text.end()).first -
             written.begin();
  EXPECT_EQ(md5OfBytes(written), hex(writeDigest));

  unsigned char calculated[16];
  ASSERT_TRUE(map.calculateChecksum(calculated, sizeof(calculated)));
  EXPECT_EQ(hex(readDigest), hex(calculated));

  // The map id carries the written file's digest and size; a checksum file
  // made from it holds the same 32 digits a checksum tool prints.
  KxMapId id;
  ASSERT_TRUE(map.getMapId(&id));
  EXPECT_EQ(md5OfBytes(written), id.getDisplayChecksum());
  EXPECT_EQ(static_cast<int32_t>(written.size()), id.getSize());
  EXPECT_STREQ(out.c_str(), map.getFileName());

  EXPECT_STREQ(recipe.category.c_str(), map.getMapCategory());
  int total = 0;
  for (const std::string &type : map.getScanTypes())
    total += static_cast<int>(map.getPoints(type.c_str())->size());
  EXPECT_EQ(recipe.points, total);
  EXPECT_EQ(recipe.points, map.getNumPoints(nullptr));
  EXPECT_EQ(static_cast<size_t>(recipe.objects), map.getMapObjects()->size());
}

INSTANTIATE_TEST_SUITE_P(
    Categories, KxMapSimpleRoundTripTest,
    ::testing::Values(MapRecipe{"2D-Map", false, 2000, 200, 40, false, false},
                      MapRecipe{"2D-Map", true, 2000, 200, 40, false, true},
                      MapRecipe{"2D-Map-Ex", true, 2000, 200, 40, false, true},
                      MapRecipe{"2D-Map-Ex2", true, 2000, 0, 40, false, true},
                      MapRecipe{"2D-Map-Ex3", false, 2000, 200, 40, false, true},
                      MapRecipe{"2D-Map-Ex4", true, 2000, 200, 40, true, true}),
    [](const ::testing::TestParamInfo<MapRecipe> &info)
    {
      std::string name = info.param.category + "_" + std::to_string(info.index);
      for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

TEST(KxMapSimpleTest, LargeMapRoundTrip)
{
  TempDir dir;
  MapRecipe recipe{"2D-Map-Ex4", true, 1000000, 100000, 5000, true, true};
  std::string text = generateMap(recipe);
  std::string in = dir.file("big.map"), out = dir.file("big-out.map");
  writeBytes(in, text);

  KxMapSimple map;
  unsigned char readDigest[16];
  ASSERT_TRUE(map.readFile(in.c_str(), nullptr, 0, readDigest, sizeof(readDigest)));
  EXPECT_EQ(1000000, map.getNumPoints(nullptr));
  EXPECT_EQ(100000, map.getNumLines(nullptr));
  // (Counted without sorting: a sorted list would be written sorted.)
  EXPECT_EQ(5000u, map.findMapObjectsOfType(nullptr).size());
  unsigned char writeDigest[16];
  ASSERT_TRUE(map.writeFile(out.c_str(), false, writeDigest, sizeof(writeDigest)));
  std::string written = readBytes(out);
  EXPECT_TRUE(written == text);
  std::string fileMd5 = md5OfBytes(text);
  EXPECT_EQ(fileMd5, hex(readDigest));
  EXPECT_EQ(fileMd5, hex(writeDigest));
}

// Generated maps read and written back: the bytes stay the same and every
// digest is the one the system's checksum tool gives for the file.
TEST(KxMapSimpleTest, GeneratedMapsRoundTripWithTheChecksumToolsDigest)
{
  ASSERT_EQ(0, access("/usr/bin/md5sum", X_OK)) << "/usr/bin/md5sum is missing";
  for (int points : {10000, 1000000, 3000000})
  {
    SCOPED_TRACE(points);
    TempDir dir;
    MapRecipe recipe{"2D-Map-Ex4", true, points, points / 10, points / 200, true, true};
    std::string in = dir.file("in.map"), out = dir.file("out.map");
    writeBytes(in, generateMap(recipe));
    const std::string tool = md5tool::md5sumOf(in);
    ASSERT_EQ(32u, tool.size());

    KxMapSimple map;
    unsigned char readDigest[16], writeDigest[16], calculated[16];
    ASSERT_TRUE(map.readFile(in.c_str(), nullptr, 0, readDigest, sizeof(readDigest)));
    EXPECT_EQ(points, map.getNumPoints(nullptr));
    EXPECT_EQ(points / 10, map.getNumLines(nullptr));
    ASSERT_TRUE(map.writeFile(out.c_str(), false, writeDigest, sizeof(writeDigest)));
    ASSERT_TRUE(map.calculateChecksum(calculated, sizeof(calculated)));
    EXPECT_TRUE(readBytes(in) == readBytes(out));
    EXPECT_EQ(tool, md5tool::md5sumOf(out));
    EXPECT_EQ(tool, hex(readDigest));
    EXPECT_EQ(tool, hex(writeDigest));
    EXPECT_EQ(tool, hex(calculated));
  }
}

// Awkward bytes: what is read, which bytes the digest covers and what is
// written back.
TEST(KxMapSimpleTest, AwkwardBytesAreReadAsTheyAlwaysWere)
{
  const std::string base = generateMap(MapRecipe{"2D-Map-Ex4", true, 200, 20, 8, true, true});
  auto replaced = [](std::string text, const std::string &from, const std::string &to)
  {
    size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  std::string crlf;
  for (char c : base)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string noLastLineEnd = base.substr(0, base.size() - 1);
  // A zero byte reads as a blank, in the digest too.
  const std::string zeros =
      replaced(replaced(base, "MetaInfo: Creator", std::string("MetaInfo:\0Creator", 17)),
               "\n-75928 -38694", std::string("\n-75928\0-38694", 14));
  // Lines of the longest length a header line may have.
  auto padLine = [&](const std::string &from, const std::string &pad, char fill)
  {
    const size_t at = base.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    const size_t lineStart = base.rfind('\n', at) + 1;
    const size_t lineLength = base.find('\n', at) - lineStart;
    return replaced(base, from,
                    from + pad +
                        std::string(KxMapSimple::MAX_LINE_LENGTH - lineLength - pad.size(), fill));
  };
  const std::string longObject = padLine("\"Goal number 0", "", 'n');
  const std::string longInfo = padLine("MapInfo: ArgDesc \"Radius\" int 500", " ", 'r');
  // A last line that is the beginning of a data keyword opens that block.
  const std::string keywordStart = base + "sonar_";
  // Data keywords of no scan type ("DATA" here) and refused header lines
  // stop the read; the digest covers the lines up to that one.
  const std::string big = generateMap(MapRecipe{"2D-Map-Ex4", true, 100000, 0, 0, false, false});
  const std::string unknownTag = big + "DATA\n5 5\n";

  struct Case
  {
    const char *name;
    std::string bytes;
    bool result;
    int points;
    std::string hashed;  // the bytes the digest is of
    std::string written; // what writing the map gives ("" = not written)
  } cases[] = {
      {"CRLF line ends", crlf, true, 200, crlf, base},
      {"no line end after the last line", noLastLineEnd, true, 200, noLastLineEnd, base},
      {"zero bytes", zeros, true, 200, base, base},
      {"object line of the longest length", longObject, true, 200, longObject, longObject},
      {"info line of the longest length", longInfo, true, 200, longInfo, longInfo},
      {"last line begins a data keyword", keywordStart, true, 200, keywordStart, base},
      {"data keyword of no scan type", unknownTag, false, 100000, big + "DATA\n", ""},
      {"refused header line", "2D-Map\nMinPos: a b\nDATA\n1 2\n", false, 0, "2D-Map\nMinPos: a b\n",
       ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeBytes(dir.file("in.map"), c.bytes);
    KxMapSimple map;
    unsigned char digest[16];
    EXPECT_EQ(c.result, map.readFile(dir.file("in.map").c_str(), nullptr, 0, digest, 16));
    EXPECT_EQ(c.points, map.getNumPoints(nullptr));
    EXPECT_EQ(md5OfBytes(c.hashed), hex(digest));
    if (c.written.empty())
      continue;
    unsigned char writeDigest[16], calculated[16];
    ASSERT_TRUE(map.writeFile(dir.file("out.map").c_str(), false, writeDigest, 16));
    ASSERT_TRUE(map.calculateChecksum(calculated, 16));
    std::string written = readBytes(dir.file("out.map"));
    EXPECT_TRUE(c.written == written)
        << "first difference at byte "
        << std::mismatch(written.begin(), written.end(), c.written.begin(), c.written.end()).first -
               written.begin();
    EXPECT_EQ(md5OfBytes(c.written), hex(writeDigest));
    EXPECT_EQ(md5OfBytes(c.written), hex(calculated));
  }
}

// Whole coordinates of every length, formatted straight into the written
// blocks, come out as printf writes them.
TEST(KxMapSimpleTest, CoordinatesOfEveryLengthAreWrittenWhole)
{
  std::vector<KxPose> points;
  std::vector<KxLineSegment> segments;
  for (long long magnitude = 1; magnitude <= 1000000000; magnitude *= 10)
    for (long long value : {magnitude - 1, magnitude, -magnitude, 1 - magnitude})
    {
      double v = static_cast<double>(value);
      points.push_back(KxPose(v, -v, 0));
      segments.push_back(KxLineSegment(v, 7, -2147483647, 2 * v));
    }
  TempDir dir;
  KxMapSimple map;
  map.setPoints(&points, "");
  map.setLines(&segments, "");
  // In the order the map keeps them.
  std::string expected = "LINES\n";
  char line[96];
  for (const KxLineSegment &s : *map.getLines(""))
  {
    snprintf(line, sizeof(line), "%lld %lld %lld %lld\n", static_cast<long long>(s.getX1()),
             static_cast<long long>(s.getY1()), static_cast<long long>(s.getX2()),
             static_cast<long long>(s.getY2()));
    expected += line;
  }
  expected += "DATA\n";
  for (const KxPose &p : *map.getPoints(""))
  {
    snprintf(line, sizeof(line), "%lld %lld\n", static_cast<long long>(p.getX()),
             static_cast<long long>(p.getY()));
    expected += line;
  }
  unsigned char digest[16];
  ASSERT_TRUE(map.writeFile(dir.file("m.map").c_str(), false, digest, sizeof(digest)));
  std::string written = readBytes(dir.file("m.map"));
  ASSERT_GT(written.size(), expected.size());
  EXPECT_EQ(expected, written.substr(written.size() - expected.size()));
  EXPECT_EQ(md5OfBytes(written), hex(digest));
}

TEST(KxMapSimpleTest, ScanTypeKeywordsAndCategory)
{
  struct Case
  {
    const char *type;
    const char *points;
    const char *lines;
    const char *minPos;
  } cases[] = {{"", "DATA", "LINES", "MinPos:"},
               {"MainLaser", "DATA", "LINES", "MinPos:"},
               {"mainlaser", "DATA", "LINES", "MinPos:"},
               {"Laser2", "Laser2_DATA", "Laser2_LINES", "Laser2MinPos:"}};
  for (const Case &c : cases)
  {
    KxMapScan scan(c.type);
    EXPECT_STREQ(c.points, scan.getPointsKeyword()) << c.type;
    EXPECT_STREQ(c.lines, scan.getLinesKeyword()) << c.type;
    scan.loadDataPoint(1, 2);
    std::vector<KxPose> points = {KxPose(1, 2, 0)};
    scan.setPoints(&points);
    MapFileLines lines;
    scan.writeSummaryToFunctor(&lines, "\n");
    EXPECT_NE(std::string::npos, lines.text.find(std::string(c.minPos) + " 1 2\n")) << c.type;
  }

  // A "2D-Map-Ex" map whose only scan type is the default one reports
  // "2D-Map", and keeps it.
  for (const char *only : {"", "MainLaser"})
  {
    TempDir dir;
    std::string text = std::string("2D-Map-Ex\n") +
                       (only[0] ? std::string("Sources: ") + only + "\n" : std::string()) +
                       "DATA\n1 2\n";
    writeBytes(dir.file("a.map"), text);
    KxMapSimple map;
    ASSERT_TRUE(map.readFile(dir.file("a.map").c_str()));
    EXPECT_STREQ("2D-Map", map.getMapCategory()) << only;
    // Written back, the file says so too.
    ASSERT_TRUE(map.writeFile(dir.file("b.map").c_str()));
    EXPECT_EQ(0u, readBytes(dir.file("b.map")).rfind("2D-Map\n", 0)) << only;
  }
}

TEST(KxMapSimpleTest, TwoScanTypesLoadWithSummary)
{
  TempDir dir;
  std::string text =
      "2D-Map-Ex\nSources: A B\nANumPoints: 2\nBNumPoints: 3\nA_DATA\n1 1\n2 2\nB_DATA\n"
      "-5 -5\n3 3\n10 10\n";
  writeBytes(dir.file("two.map"), text);
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(dir.file("two.map").c_str()));
  EXPECT_EQ(2u, map.getScanTypes().size());
  EXPECT_EQ(5, map.getNumPoints(nullptr));
  EXPECT_EQ(2u, map.getPoints("a")->size());
  EXPECT_EQ(3u, map.getPoints("B")->size());
  EXPECT_EQ(-5, map.getMinPos(nullptr).getX());
  EXPECT_EQ(10, map.getMaxPos(nullptr).getX());
  EXPECT_EQ(map.getScan("A"), map.getScan(""));
  EXPECT_EQ(nullptr, map.getScan("C"));
  EXPECT_NE(nullptr, map.getScan(nullptr));
  EXPECT_NE(map.getScan("A"), map.getScan(nullptr));

  // Both line blocks are written before both point blocks.
  std::vector<KxLineSegment> segA = {KxLineSegment(0, 0, 1, 1)};
  std::vector<KxLineSegment> segB = {KxLineSegment(2, 2, 3, 3)};
  map.setLines(&segA, "A");
  map.setLines(&segB, "B");
  std::string written = writeToString(map);
  size_t aLines = written.find("A_LINES\n"), bLines = written.find("B_LINES\n");
  size_t aData = written.find("A_DATA\n"), bData = written.find("B_DATA\n");
  ASSERT_NE(std::string::npos, aLines);
  ASSERT_NE(std::string::npos, bLines);
  EXPECT_LT(aLines, bLines);
  EXPECT_LT(bLines, aData);
  EXPECT_LT(aData, bData);
  EXPECT_EQ(0u, written.find("2D-Map-Ex\nSources: A B\n"));
}

struct BadInput
{
  const char *name;
  std::string bytes;
  bool result;
  const char *errorText; // expected in the error buffer ("" = stays empty)
  const char *logText;
};

TEST(KxMapSimpleTest, BadInputIsReportedWithoutCrashing)
{
  std::string binary;
  for (int i = 0; i < 4096; ++i)
    binary += static_cast<char>((i * 7919) & 0xff);
  std::vector<BadInput> cases = {
      {"empty", "", false, "was not a map file.", "not a recognized map format"},
      {"binary", binary, false, "was not a map file.", "not a recognized map format"},
      {"wrong category", "3D-Map\nDATA\n1 2\n", false, "was not a map file.",
       "not a recognized map format"},
      {"newer category", "2D-Map-Ex5\nDATA\n1 2\n", false,
       "is a '2D-Map-Ex5'. This software version supports up to '2D-Map-Ex4'.",
       "not a recognized map format"},
      {"bad header line", "2D-Map\nMinPos: a b\nDATA\n1 2\n", false,
       "not a valid map (Line 2: ", "bad arguments, should be two integers x y"},
      {"no data section", "2D-Map\nNumPoints: 3\n", false, "", "cannot find scan for empty tag"},
      {"beyond 2 km", "2D-Map\nDATA\n0 0\n2000001 5\n", false,
       "Map invalid: x or y is more than 2 km in length", "Failed to load map"},
      {"data tag of no scan type", "2D-Map-Ex\nSources: A\nA_DATA\n1 2\nDATA\n3 4\n", false, "",
       "cannot find scan for data tag"},
      {"non-numbers in DATA", "2D-Map\nDATA\n1 2\nabc def\n3 x\n4 5\n", true, "",
       "error parsing x"},
      {"truncated data block", "2D-Map\nNumPoints: 3\nDATA\n1 2\n3", true, "holds 1 of 3 points",
       "error parsing x"},
      {"corrupt point count", "2D-Map\nNumPoints: 2147483647\nNumLines: 2000000000\nDATA\n1 2\n",
       true, "holds 0 of 2000000000 lines, 1 of 2147483647 points", "its header announces"},
  };
  for (const BadInput &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("bad.map");
    writeBytes(path, c.bytes);
    LogCapture log;
    MapFileCounter changed;
    KxMapSimple map;
    map.addMapChangedCB(&changed, 50);
    char error[500] = "";
    bool ok = map.readFile(path.c_str(), error, sizeof(error));
    EXPECT_EQ(c.result, ok);
    if (c.errorText[0] == '\0')
    {
      EXPECT_STREQ("", error);
    }
    else
    {
      EXPECT_NE(nullptr, strstr(error, c.errorText)) << error;
    }
    if (c.logText[0] != '\0')
    {
      EXPECT_TRUE(log.contains(c.logText)) << c.logText;
    }
    if (!ok)
    {
      // A failed read neither names the map after the file nor announces it.
      EXPECT_STREQ("", map.getFileName());
      EXPECT_EQ(0, changed.calls);
    }
    map.remMapChangedCB(&changed);
  }
}

TEST(KxMapSimpleTest, ReadFileKeepsWhatWasReadWhenTheDataIsOddButValid)
{
  TempDir dir;
  // A "MinPos:" far off while the points span 10 m: the bounds are
  // recomputed from the data and the map loads.
  writeBytes(dir.file("a.map"), "2D-Map\nMinPos: -5000000 0\nMaxPos: 10000 10000\n"
                                "NumPoints: 2\nDATA\n0 0\n10000 10000\n");
  LogCapture log;
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(dir.file("a.map").c_str()));
  EXPECT_TRUE(log.contains("Problem loading map"));
  EXPECT_TRUE(log.contains("took care of the problem"));
  EXPECT_EQ(0, map.getMinPos("").getX());

  // Lines before the category line are read and hashed but not kept; a
  // lower-case category is stored as the list writes it.
  std::string text = "# made by hand\n2d-map-ex2\nDATA\n1 2\n";
  writeBytes(dir.file("b.map"), text);
  struct FirstLine : public KxFunctor1<const char *>
  {
    std::string seen;
    void invoke() override {}
    void invoke(const char *line) override { seen = line; }
  } first;
  map.addFirstLineCB(&first);
  unsigned char digest[16];
  ASSERT_TRUE(map.readFile(dir.file("b.map").c_str(), nullptr, 0, digest, 16));
  EXPECT_EQ("# made by hand", first.seen);
  EXPECT_STREQ("2D-Map-Ex2", map.getMapCategory());
  EXPECT_EQ(md5OfBytes(text), hex(digest));
  EXPECT_TRUE(map.getRemainder()->empty());

  // CRLF line ends are read; the digest covers the bytes as they are.
  std::string crlf = "2D-Map\r\nNumPoints: 1\r\nDATA\r\n7 8\r\n";
  writeBytes(dir.file("c.map"), crlf);
  ASSERT_TRUE(map.readFile(dir.file("c.map").c_str(), nullptr, 0, digest, 16));
  EXPECT_EQ(md5OfBytes(crlf), hex(digest));
  ASSERT_EQ(1u, map.getPoints("")->size());
  EXPECT_EQ(7, (*map.getPoints(""))[0].getX());
}

TEST(KxMapSimpleTest, RereadingDoesNotDuplicateUnknownLines)
{
  TempDir dir;
  writeBytes(dir.file("a.map"),
             "2D-Map\nStrange: one\nCairnInfo: Params \"Goal\" a b\nDATA\n1 2\n");
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(dir.file("a.map").c_str()));
  ASSERT_NE(nullptr, map.findMapObjectParamInfo("Goal"));
  ASSERT_TRUE(map.readFile(dir.file("a.map").c_str()));
  EXPECT_EQ(1u, map.getRemainder()->size());
  KxArgumentBuilder *params = map.findMapObjectParamInfo("Goal");
  ASSERT_NE(nullptr, params);
  EXPECT_EQ(2u, params->getArgc());
  std::string written = writeToString(map);
  size_t first = written.find("Strange: one");
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(std::string::npos, written.find("Strange: one", first + 1));
}

TEST(KxMapSimpleTest, LongLinesAreKeptWhole)
{
  TempDir dir;
  // As long as a header line may be.
  std::string longValue(KxMapSimple::MAX_LINE_LENGTH - 14, 'v');
  std::string text = "2D-Map\nResolution: 0\nMapInfo: Long " + longValue + "\nDATA\n1 2\n";
  writeBytes(dir.file("a.map"), text);
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(dir.file("a.map").c_str()));
  ASSERT_TRUE(map.writeFile(dir.file("b.map").c_str()));
  EXPECT_TRUE(text == readBytes(dir.file("b.map")));
}

TEST(KxMapSimpleTest, QuotedTextsWithQuotesReadBackEqual)
{
  TempDir dir;
  KxMapSimple map;
  std::list<KxMapObject *> objects;
  const char *names[] = {"say \"hi\" now",  "ends\"",         "\"starts",
                         "two\"  \"quotes", "back\\x22slash", "plain"};
  for (const char *name : names)
    objects.push_back(new KxMapObject("Goal", KxPose(objects.size() * 100.0, 0, 0), name, "ICON",
                                      name, false, KxPose(), KxPose()));
  map.setMapObjects(&objects);
  ASSERT_TRUE(map.writeFile(dir.file("q.map").c_str()));
  KxMapSimple back;
  ASSERT_TRUE(back.readFile(dir.file("q.map").c_str()));
  std::list<KxMapObject *> *read = back.getMapObjects();
  ASSERT_EQ(objects.size(), read->size());
  auto it = read->begin();
  for (const char *name : names)
  {
    EXPECT_STREQ(name, (*it)->getName());
    EXPECT_STREQ(name, (*it)->getDescription());
    ++it;
  }
  for (KxMapObject *object : objects)
    delete object;
  // Names without such quotes are written unchanged.
  EXPECT_NE(std::string::npos, readBytes(dir.file("q.map")).find("\"plain\" ICON \"plain\"\n"));
}

TEST(KxMapSimpleTest, WriteReplacesTheTargetAtomically)
{
  TempDir dir;
  std::string target = dir.file("m.map");
  writeBytes(target, "old contents\n");
  chmod(target.c_str(), 0640);
  KxMapSimple map;
  std::vector<KxPose> points = {KxPose(1, 2, 0)};
  map.setPoints(&points, "");

  MapFileCounter pre, post;
  map.addPreWriteFileCB(&pre, 1);
  map.addPostWriteFileCB(&post, 2);
  unsigned char digest[20];
  memset(digest, 0xee, sizeof(digest));
  ASSERT_TRUE(map.writeFile(target.c_str(), false, digest, sizeof(digest), 1500000000));
  EXPECT_EQ(1, pre.calls);
  EXPECT_EQ(1, post.calls);
  std::string written = readBytes(target);
  EXPECT_EQ(md5OfBytes(written), hex(digest));
  for (int i = 16; i < 20; ++i)
    EXPECT_EQ(0, digest[i]);
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(1500000000, st.st_mtime);
  EXPECT_EQ(0640u, st.st_mode & 0777);
  // Only the target is left in the directory.
  int entries = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
  {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(1, entries);

  // A digest buffer of 8 bytes receives the first 8 digest bytes.
  unsigned char small[8];
  ASSERT_TRUE(map.writeFile(target.c_str(), false, small, sizeof(small)));
  EXPECT_EQ(0, memcmp(small, digest, 8));

  // A directory that cannot be written: false, old file kept, message,
  // post-write callbacks still run.
  TempDir locked;
  std::string lockedTarget = locked.file("keep.map");
  writeBytes(lockedTarget, "keep me\n");
  chmod(locked.path().c_str(), 0500);
  if (access(locked.path().c_str(), W_OK) != 0) // not when running as root
  {
    LogCapture log;
    EXPECT_FALSE(map.writeFile(lockedTarget.c_str()));
    EXPECT_TRUE(log.contains("KxMap: Cannot open file"));
    EXPECT_EQ("keep me\n", readBytes(lockedTarget));
    EXPECT_EQ(3, post.calls);
    EXPECT_STREQ(target.c_str(), map.getFileName());
  }
  chmod(locked.path().c_str(), 0700);
  map.remPreWriteFileCB(&pre);
  map.remPostWriteFileCB(&post);
}

// Each save lets go of the file it replaced once it is done: saves one
// after another over one file leave no descriptor open.
TEST(KxMapSimpleTest, SavesOverOneFileLeaveNoDescriptorOpen)
{
  TempDir dir;
  const std::string target = dir.file("m.map");
  writeBytes(target, "old contents\n");
  const int before = openDescriptorCount();
  std::string last;
  {
    KxMapSimple map;
    for (int i = 1; i <= 3; ++i)
    {
      std::vector<KxPose> points;
      for (int j = 0; j < i * 100; ++j)
        points.push_back(KxPose(j, i, 0));
      map.setPoints(&points, "");
      ASSERT_TRUE(map.writeFile(target.c_str()));
      last = readBytes(target);
      EXPECT_NE(std::string::npos, last.find("NumPoints: " + std::to_string(i * 100)));
    }
  }
  EXPECT_EQ(before, openDescriptorCount());
  EXPECT_EQ(last, readBytes(target));
}

TEST(KxMapSimpleTest, FailedWriteKeepsTheOldFile)
{
  TempDir dir;
  KxMapSimple map;
  std::vector<KxPose> points(1000, KxPose(1, 2, 0));
  map.setPoints(&points, "");
  // Writing onto a directory that exists with the target's name fails at
  // the rename; the temporary file is removed.
  std::filesystem::create_directories(dir.file("isdir.map") + "/inner");
  LogCapture log;
  EXPECT_FALSE(map.writeFile(dir.file("isdir.map").c_str()));
  EXPECT_TRUE(log.contains("Error saving map file"));
  int entries = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
  {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(1, entries);
}

TEST(KxMapSimpleTest, DestructorWaitsForARunningRead)
{
  TempDir dir;
  MapRecipe recipe{"2D-Map", false, 300000, 0, 0, false, false};
  writeBytes(dir.file("big.map"), generateMap(recipe));
  for (int round = 0; round < 3; ++round)
  {
    KxMapSimple *map = new KxMapSimple();
    // The first-line callback runs inside the read, so the delete below
    // comes while the read is going on.
    struct Started : public KxFunctor1<const char *>
    {
      std::atomic<bool> flag{false};
      void invoke() override {}
      void invoke(const char *) override { flag = true; }
    } started;
    map->addFirstLineCB(&started);
    std::thread reader([&] { map->readFile(dir.file("big.map").c_str()); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!started.flag && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_TRUE(started.flag);
    delete map; // must not free the parts under the reader
    reader.join();
  }
}

TEST(KxMapSimpleTest, MutatedFilesNeverCrashTheReader)
{
  // Damaged map files, made by mutating a valid one: reading never crashes,
  // and whatever is accepted writes out and reads back again.
  TempDir dir;
  const std::string in = dir.file("in.map"), out = dir.file("out.map");

  {
    writeBytes(in, ourSample);
    KxMapSimple map;
    char error[256] = "";
    ASSERT_TRUE(map.readFile(in.c_str(), error, sizeof(error))) << error;
  }

  std::mt19937 gen(20261214);
  KxMapSimple reused; // one map read over and over, as a map viewer does
  int accepted = 0;
  for (int round = 0; round < 300; ++round)
  {
    std::string text = mutate(ourSample, gen);
    writeBytes(in, text);
    char error[256] = "";
    bool ok = reused.readFile(in.c_str(), error, sizeof(error));
    if (!ok)
      continue;
    ++accepted;
    ASSERT_TRUE(reused.writeFile(out.c_str())) << "round " << round;
    KxMapSimple again;
    char error2[256] = "";
    EXPECT_TRUE(again.readFile(out.c_str(), error2, sizeof(error2)))
        << "round " << round << ": " << error2 << "\n"
        << text;
  }
  EXPECT_GT(accepted, 0);
}

// Corrupt counts of two scan types add up in the summary without overflowing.
TEST(KxMapSimpleTest, HugeCountsOfTwoScanTypesDoNotOverflowTheSummary)
{
  TempDir dir;
  const std::string file = dir.file("counts.map");
  writeBytes(file, "2D-Map-Ex\nSources: A B\nANumPoints: 2147483647\nBNumPoints: 2147483647\n"
                   "ANumLines: 2147483647\nBNumLines: 2000000000\nA_DATA\n1 1\nB_DATA\n2 2\n");
  KxMapSimple map;
  char error[256] = "";
  EXPECT_TRUE(map.readFile(file.c_str(), error, sizeof(error))) << error;
  EXPECT_EQ(map.getNumPoints(nullptr), 2147483647);
  EXPECT_EQ(map.getNumLines(nullptr), 2147483647);
}
