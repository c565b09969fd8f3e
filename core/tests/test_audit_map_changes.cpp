// Applying map changes whose announced checksum does not match the result.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/KxPose.h"
#include "fwtesting/TestUtil.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChanger.h"
#include "map/KxMapId.h"
#include "map/KxMapSimple.h"

namespace fs = std::filesystem;

namespace
{
std::string readAll(const fs::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char MAP_TEXT[] = "2D-Map\n"
                        "MinPos: 0 0\nMaxPos: 300 300\nNumPoints: 3\nPointsAreSorted: false\n"
                        "Resolution: 100\n"
                        "Cairn: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n"
                        "DATA\n0 0\n100 100\n300 300\n";
} // namespace

TEST(AuditMapChangeApply, ChecksumMismatchLeavesMapAndFileUnchanged)
{
  fwtest::LogCapture log;
  static std::atomic<int> n{0};
  const fs::path dir = fs::temp_directory_path() /
                       ("fw-audit-map-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::create_directories(dir);
  const fs::path robotFile = dir / "robot.map";
  const fs::path clientFile = dir / "client.map";
  std::ofstream(robotFile) << MAP_TEXT;
  std::ofstream(clientFile) << MAP_TEXT;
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
  details.setNewMapId(KxMapId("", good.getFileName(), wrong, 16, good.getSize(),
                              good.getTimestamp()));
  KxMapChanger changer(&robotMap, robotMap.getInfoNames());
  EXPECT_FALSE(changer.applyMapChanges(&details));
  EXPECT_TRUE(log.contains("Map Checksums different after applying changes"));
  EXPECT_TRUE(log.contains("An error occurred while applying changes to map"));
  EXPECT_EQ(robotMap.getPoints("")->size(), 3u);
  EXPECT_TRUE(readAll(robotFile) == before);

  // With the right checksum the same changes go through.
  details.setNewMapId(good);
  EXPECT_TRUE(changer.applyMapChanges(&details));
  EXPECT_EQ(robotMap.getPoints("")->size(), 4u);
  EXPECT_TRUE(readAll(robotFile) == readAll(clientFile));
  fs::remove_all(dir);
}
