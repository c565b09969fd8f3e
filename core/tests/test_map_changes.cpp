#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/KxLineSegment.h"
#include "base/KxPose.h"
#include "config/KxArgumentBuilder.h"
#include "fwtesting/MapData.h"
#include "fwtesting/RobotMapService.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChanger.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapId.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"
#include "net/KxClientBase.h"

namespace fs = std::filesystem;
using fwtest::BodyReader;
using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::readAll;
using fwtest::RobotMapService;
using fwtest::RobotServer;

namespace
{
const unsigned char ORIG_SUM[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const unsigned char NEW_SUM[16] = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                                   0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf};

void writeId(BodyWriter &w, const std::string &source, const std::string &file,
             const unsigned char *sum, int32_t size, int32_t time)
{
  w.str(source).str(file).u32(16).bytes(sum, 16).i32(size).i32(time);
}

/// A small map: points, lines, objects and info lines.
std::string mapText()
{
  std::string out = "2D-Map\n";
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < 300; i++)
    points.push_back({(i * 7919) % 20000 - 10000, (i * 104729) % 16000 - 8000});
  int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  for (auto &p : points)
  {
    minX = std::min(minX, p.first);
    maxX = std::max(maxX, p.first);
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
  }
  char buf[256];
  snprintf(buf, sizeof(buf),
           "MinPos: %d %d\nMaxPos: %d %d\nNumPoints: %d\nPointsAreSorted: false\n", minX, minY,
           maxX, maxY, static_cast<int>(points.size()));
  out += buf;
  out += "Resolution: 100\n";
  out += "LineMinPos: -3000 -2000\nLineMaxPos: 3000 2000\nNumLines: 3\nLinesAreSorted: false\n";
  out += "MapInfo: GoalType \"Goal\" \"Plain goal\"\n";
  out += "MapInfo: ArgDesc \"Radius\" int 500\n";
  out += "Cairn: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n";
  out += "Cairn: Dock 300 400 0.000000 \"Dock 1\" ID=1 \"Dock1\"\n";
  fwtest::appendMapLines(
      &out, "", {{-3000, -2000, 3000, -2000}, {-3000, 2000, 3000, 2000}, {0, -2000, 0, 2000}});
  fwtest::appendMapPoints(&out, "", points);
  return out;
}

class KxMapChangerTest : public ::testing::Test
{
protected:
  void start(KxMapInterface *robotMap, const std::list<std::string> &infoNames)
  {
    service.reset(new RobotMapService(server, robotMap, infoNames));
    client.setRobotName("robot1");
    ASSERT_TRUE(fwtest::startSession(server, client));
  }
  void TearDown() override { fwtest::endSession(server, client); }
  /// Data packets of one data type, as (count field, items) pairs.
  std::vector<std::pair<int, int>> dataPackets(int type, int itemInts)
  {
    std::vector<std::pair<int, int>> out;
    for (const Bytes &b : service->packets())
    {
      BodyReader r(b);
      if (r.u16() != 1)
        continue;
      for (int id = 0; id < 2; id++)
      {
        r.str();
        r.str();
        r.bytes(r.u32());
        r.u32();
        r.u32();
      }
      if (r.u8() != type)
        continue;
      r.u8();
      r.str();
      int count = r.i32();
      out.push_back({count, static_cast<int>(r.remaining() / (4 * itemInts))});
    }
    return out;
  }

  fwtest::LogCapture log;
  RobotServer server;
  std::unique_ptr<RobotMapService> service;
  KxClientBase client;
};
} // namespace

TEST_F(KxMapChangerTest, OneObjectLineGoesAsStartDataEndByteForByte)
{
  start(nullptr, {"MapInfo:"});
  service->setReply(10);
  KxMapChangeDetails details;
  details.setOrigMapId(KxMapId("Robot1", "office.map", ORIG_SUM, 16, 1234, 1700000000));
  details.setNewMapId(KxMapId("", "office.map", NEW_SUM, 16, 1300, 1700000100));
  const std::string line = "Cairn: Goal 1 2 0.000000 \"\" ICON \"G\"\n";
  details.getChangedObjectLines(1)->push_back(KxMapFileLineGroup(KxMapFileLine(7, line)));
  KxMapChanger changer(&client, {"MapInfo:"});
  ASSERT_TRUE(changer.sendMapChanges(&details));

  BodyWriter ids;
  writeId(ids, "", "office.map", ORIG_SUM, 1234, -1); // source was the robot: stripped
  writeId(ids, "", "office.map", NEW_SUM, 1300, 1700000100);
  Bytes start = BodyWriter().u16(0).bytes(ids.data());
  Bytes data = BodyWriter()
                   .u16(1)
                   .bytes(ids.data())
                   .u8(4)
                   .u8(1)
                   .str("")
                   .i32(-1)
                   .i32(1)
                   .i32(0)
                   .i32(7)
                   .str(line);
  Bytes end = BodyWriter().u16(2).bytes(ids.data());
  std::vector<Bytes> packets = service->packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0], start);
  EXPECT_EQ(packets[1], data);
  EXPECT_EQ(packets[2], end);
  // The caller's ids are given back as they were.
  KxMapId orig;
  details.getOrigMapId(&orig);
  EXPECT_STREQ(orig.getSourceName(), "Robot1");
  EXPECT_EQ(orig.getTimestamp(), 1700000000);
}

TEST_F(KxMapChangerTest, PointsSegmentsAndLongGroupsAreSplitWithContinuations)
{
  std::list<std::string> infoNames = {"MacroInfo:", "MapInfo:"};
  start(nullptr, infoNames);
  service->setReply(10);
  KxMapChangeDetails details;
  details.setOrigMapId(KxMapId("", "office.map", ORIG_SUM, 16, 10, 5));
  details.setNewMapId(KxMapId("", "office.map", NEW_SUM, 16, 11, 6));
  std::vector<KxPose> *points = details.getChangedPoints(1, "");
  for (int i = 0; i < 2500; i++)
    points->push_back(KxPose(i + 0.9, -i - 0.9)); // truncated toward zero on the wire
  std::vector<KxLineSegment> *segments = details.getChangedLineSegments(0, "");
  for (int i = 0; i < 1001; i++)
    segments->push_back(KxLineSegment(i, 0, i, 10));
  // A macro whose argument lines do not fit one packet.
  KxMapFileLineGroup macro(KxMapFileLine(1, "MacroInfo: Macro \"Big\" Nothing"));
  for (int i = 0; i < 40; i++)
    macro.getChildLines().push_back(KxMapFileLine(i + 1, "MacroInfo: ArgDesc \"A" +
                                                             std::to_string(i) + "\" string " +
                                                             std::string(1000, 'x')));
  details.getChangedInfoLines("MacroInfo:", 1)->push_back(macro);
  details.getChangedInfoLines("OtherInfo:", 1)
      ->push_back(KxMapFileLineGroup(KxMapFileLine(1, "OtherInfo: not in the list")));

  KxMapChanger changer(&client, infoNames);
  ASSERT_TRUE(changer.sendMapChanges(&details));
  EXPECT_TRUE(service->decodedCleanly());
  auto pts = dataPackets(5, 2);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], std::make_pair(2500, 1000));
  EXPECT_EQ(pts[1], std::make_pair(-1, 1000));
  EXPECT_EQ(pts[2], std::make_pair(-1, 500));
  auto segs = dataPackets(6, 4);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0], std::make_pair(1001, 500));
  EXPECT_EQ(segs[1], std::make_pair(-1, 500));
  EXPECT_EQ(segs[2], std::make_pair(-1, 1));
  auto infos = dataPackets(2, 1);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].first, 0);  // the index of "MacroInfo:" in the list
  EXPECT_EQ(infos[1].first, -1); // continuation
  KxMapChangeDetails *got = service->details();
  ASSERT_NE(got, nullptr);
  KxMapFileLineSet *macros = got->getChangedInfoLines("MacroInfo:", 1);
  ASSERT_EQ(macros->size(), 1u);
  EXPECT_EQ((*macros)[0].getChildLines().size(), 40u);
  EXPECT_EQ((*macros)[0].getChildLines()[39].getText(), macro.getChildLines()[39].getText());
  std::vector<KxPose> *gotPoints = got->getChangedPoints(1, "");
  ASSERT_EQ(gotPoints->size(), 2500u);
  EXPECT_EQ((*gotPoints)[2499].getX(), 2499);
  EXPECT_EQ((*gotPoints)[2499].getY(), -2499);
  // The info name the changer does not know is not sent at all.
  EXPECT_TRUE(got->getChangedInfoLines("OtherInfo:", 1)->empty());
}

TEST_F(KxMapChangerTest, RepliesRefusalsAndTimeOuts)
{
  start(nullptr, {});
  KxMapChangeDetails details;
  EXPECT_TRUE(KxMapChanger(&client, {}).sendMapChanges(&details)); // nothing to send
  EXPECT_TRUE(log.contains("changeDetails is empty, nothing to send"));
  EXPECT_TRUE(service->packets().empty());
  EXPECT_FALSE(KxMapChanger(static_cast<KxClientBase *>(nullptr), {}).sendMapChanges(&details));

  details.getChangedObjectLines(0)->push_back(KxMapFileLineGroup(KxMapFileLine(1, "x")));
  service->setReply(0);
  EXPECT_FALSE(KxMapChanger(&client, {}).sendMapChanges(&details));
  EXPECT_TRUE(log.contains("KxMapChanger::waitForReply: Put was cancelled or failed."));

  // A server that keeps reporting idle processing keeps the wait alive.
  service->setReply(10);
  service->setHoldReply(true);
  {
    KxMapChanger changer(&client, {});
    changer.setTimeoutMsec(150);
    std::atomic<bool> done{false}, result{false};
    std::thread sender(
        [&]
        {
          result = changer.sendMapChanges(&details);
          done = true;
        });
    ASSERT_TRUE(fwtest::waitFor([&] { return service->endPackets() == 2; }));
    ASSERT_TRUE(service->pushIdleProcessing(server.loggedInConnections().back(), true));
    ASSERT_TRUE(log.waitFor("idleProcessingPending = 1"));
    EXPECT_FALSE(changer.sendMapChanges(&details));
    EXPECT_TRUE(log.contains("already busy sending changes"));
    EXPECT_FALSE(fwtest::waitFor([&] { return done.load(); }, 600));
    ASSERT_TRUE(service->releaseReply());
    sender.join();
    EXPECT_TRUE(result);
    ASSERT_TRUE(service->pushIdleProcessing(server.loggedInConnections().back(), false));
  }
  // Without it, a held reply times out.
  {
    KxMapChanger changer(&client, {});
    changer.setTimeoutMsec(150);
    ASSERT_TRUE(fwtest::waitFor([&] { return log.contains("idleProcessingPending = 0"); }));
    EXPECT_FALSE(changer.sendMapChanges(&details));
    EXPECT_TRUE(log.contains("No return from client within 30 seconds, failing put."));
  }
}

TEST_F(KxMapChangerTest, AppliedChangesReproduceTheEditedMap)
{
  fwtest::TempDir dir("fw-mapchg");
  fs::create_directories(dir.path() / "robot");
  fs::create_directories(dir.path() / "client");
  const fs::path robotFile = dir.path() / "robot" / "office.map";
  const fs::path clientFile = dir.path() / "client" / "office.map";
  {
    std::ofstream(robotFile) << mapText();
    std::ofstream(clientFile) << mapText();
  }
  KxMapSimple robotMap, clientMap;
  ASSERT_TRUE(robotMap.readFile(robotFile.c_str()));
  ASSERT_TRUE(clientMap.readFile(clientFile.c_str()));
  robotMap.setSourceFileName("", robotFile.c_str());
  clientMap.setSourceFileName("robot1", robotFile.c_str());
  std::list<std::string> infoNames = clientMap.getInfoNames();
  start(&robotMap, infoNames);

  KxMapChangeDetails details;
  KxMapId id;
  ASSERT_TRUE(robotMap.getMapId(&id));
  KxMapId robotId(id);
  robotId.setSourceName("robot1"); // the map came from this robot
  details.setOrigMapId(robotId);

  // Points: drop some, add 2500; one more line; an object swapped; an info line.
  std::vector<KxPose> points = *clientMap.getPoints("");
  points.erase(points.begin(), points.begin() + 20);
  for (int i = 0; i < 2500; i++)
    points.push_back(KxPose(20000 + i, 15000 - i));
  clientMap.setPoints(&points, "", false, &details);
  std::vector<KxLineSegment> lines = *clientMap.getLines("");
  lines.push_back(KxLineSegment(-100, -100, 100, 100));
  clientMap.setLines(&lines, "", false, &details);
  std::list<KxMapObject *> objects;
  for (KxMapObject *o : *clientMap.getMapObjects())
    if (std::strcmp(o->getType(), "Dock") != 0)
      objects.push_back(o);
  KxArgumentBuilder wall(512, '\0', false, true);
  wall.addPlain("ForbiddenLine 0 0 0.000000 \"\" ICON \"Wall\" 500 500 2500 500");
  KxMapObject *added = KxMapObject::createMapObject(&wall);
  ASSERT_NE(added, nullptr);
  objects.push_back(added);
  clientMap.setMapObjects(&objects, false, &details);
  delete added;
  std::list<KxArgumentBuilder *> info;
  for (KxArgumentBuilder *b : *clientMap.getInfo("MapInfo:"))
    info.push_back(new KxArgumentBuilder(*b));
  KxArgumentBuilder *goalType = new KxArgumentBuilder(512, '\0', false, true);
  goalType->addPlain("GoalType \"Dock\" \"Docking goal\"");
  info.push_front(goalType);
  ASSERT_TRUE(clientMap.setInfo("MapInfo:", &info, &details));
  for (KxArgumentBuilder *b : info)
    delete b;
  ASSERT_FALSE(details.isEmpty());

  ASSERT_TRUE(clientMap.writeFile(clientFile.c_str()));
  ASSERT_TRUE(clientMap.getMapId(&id));
  KxMapId newId(id);
  details.setNewMapId(newId);

  KxMapChanger changer(&client, infoNames);
  EXPECT_TRUE(changer.sendMapChanges(&details));
  EXPECT_TRUE(service->decodedCleanly());
  EXPECT_TRUE(service->lastApplyResult());
  auto pts = dataPackets(5, 2);
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts[pts.size() - 3].first, 2500);
  EXPECT_TRUE(readAll(robotFile) == readAll(clientFile));
  KxMapId robotAfter;
  ASSERT_TRUE(robotMap.getMapId(&robotAfter));
  EXPECT_STREQ(robotAfter.getDisplayChecksum(), id.getDisplayChecksum());
  EXPECT_TRUE(log.contains("emitting mapChanged (1, 1)"));
}

TEST_F(KxMapChangerTest, UnknownDeletedObjectLeavesTheMapUnchanged)
{
  fwtest::LogCapture log;
  fwtest::TempDir dir("fw-mapchg");
  const fs::path file = dir.path() / "office.map";
  std::ofstream(file) << mapText();
  const std::string before = readAll(file);
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(file.c_str()));
  KxMapChangeDetails details;
  details.getChangedObjectLines(0)->push_back(
      KxMapFileLineGroup(KxMapFileLine(1, "Cairn: Goal 9 9 0.000000 \"\" ICON \"Nowhere\"\n")));
  KxMapChanger changer(&map, map.getInfoNames());
  EXPECT_FALSE(changer.applyMapChanges(&details));
  EXPECT_TRUE(log.contains("Could not find matching map object to delete"));
  EXPECT_TRUE(log.contains("An error occurred while applying changes to map"));
  EXPECT_TRUE(readAll(file) == before);
  EXPECT_EQ(map.getMapObjects()->size(), 2u);
  KxMapChanger noMap(static_cast<KxMapInterface *>(nullptr), {});
  EXPECT_FALSE(noMap.applyMapChanges(&details));
}

TEST_F(KxMapChangerTest, ChecksumMismatchLeavesMapAndFileUnchanged)
{
  const char mapText[] = "2D-Map\n"
                         "MinPos: 0 0\nMaxPos: 300 300\nNumPoints: 3\nPointsAreSorted: false\n"
                         "Resolution: 100\n"
                         "Cairn: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n"
                         "DATA\n0 0\n100 100\n300 300\n";
  fwtest::LogCapture log;
  fwtest::TempDir dir("fw-mapchg");
  const fs::path robotFile = dir.path() / "robot.map";
  const fs::path clientFile = dir.path() / "client.map";
  std::ofstream(robotFile) << mapText;
  std::ofstream(clientFile) << mapText;
  const std::string before = readAll(robotFile);

  KxMapSimple robotMap, clientMap;
  ASSERT_TRUE(robotMap.readFile(robotFile.c_str()));
  ASSERT_TRUE(clientMap.readFile(clientFile.c_str()));
  robotMap.setSourceFileName("", robotFile.c_str());

  KxMapChangeDetails details;
  std::vector<KxPose> points = *clientMap.getPoints("");
  points.push_back(KxPose(200, 250));
  clientMap.setPoints(&points, "", false, &details);
  ASSERT_FALSE(details.isEmpty());
  ASSERT_TRUE(clientMap.writeFile(clientFile.c_str()));
  KxMapId edited, robotId;
  ASSERT_TRUE(clientMap.getMapId(&edited));
  ASSERT_TRUE(robotMap.getMapId(&robotId));
  // The robot's own name for the file, with the edited contents' checksum.
  KxMapId good(robotId.getSourceName(), robotId.getFileName(), edited.getChecksum(),
               edited.getChecksumLength(), edited.getSize(), edited.getTimestamp());

  // A checksum that no result of these changes can have.
  const unsigned char wrong[16] = {0xde, 0xad, 0xbe, 0xef};
  details.setNewMapId(
      KxMapId("", good.getFileName(), wrong, 16, good.getSize(), good.getTimestamp()));
  KxMapChanger changer(&robotMap, robotMap.getInfoNames());
  EXPECT_FALSE(changer.applyMapChanges(&details));
  EXPECT_TRUE(log.contains("Map Checksums different after applying changes"));
  EXPECT_TRUE(log.contains("An error occurred while applying changes to map"));
  EXPECT_EQ(robotMap.getPoints("")->size(), points.size() - 1);
  EXPECT_TRUE(readAll(robotFile) == before);

  // With the right checksum the same changes go through.
  details.setNewMapId(good);
  EXPECT_TRUE(changer.applyMapChanges(&details));
  EXPECT_EQ(robotMap.getPoints("")->size(), points.size());
  EXPECT_TRUE(readAll(robotFile) == readAll(clientFile));
}

TEST_F(KxMapChangerTest, LongChangeLinesAreAppliedWhole)
{
  // Lines of any length reach the parser whole: a value past the first
  // ten thousand characters is not lost.
  fwtest::TempDir dir("fw-mapchg");
  const fs::path file = dir.path() / "office.map";
  std::ofstream(file) << mapText();
  KxMapSimple map;
  ASSERT_TRUE(map.readFile(file.c_str()));
  map.setSourceFileName("", file.c_str());
  KxMapChangeDetails details;
  const std::string line = "OriginLatLongAlt: 45.5 7.25" + std::string(10000, ' ') + "123.5";
  details.getChangedSupplementLines(1)->push_back(KxMapFileLineGroup(KxMapFileLine(1, line)));
  KxMapChanger changer(&map, map.getInfoNames());
  ASSERT_TRUE(changer.applyMapChanges(&details));
  EXPECT_TRUE(map.hasOriginLatLongAlt());
  EXPECT_DOUBLE_EQ(45.5, map.getOriginLatLong().getX());
  EXPECT_DOUBLE_EQ(123.5, map.getOriginAltitude());
  KxMapSimple reread;
  ASSERT_TRUE(reread.readFile(file.c_str()));
  EXPECT_DOUBLE_EQ(123.5, reread.getOriginAltitude());
}
