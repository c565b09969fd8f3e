// Map identity, line sets and change details.

#include "MapTestSupport.h"

#include "config/KxArgumentBuilder.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapFileLineSetWriter.h"
#include "map/KxMapId.h"

#include <gtest/gtest.h>

using maptest::LogCapture;

namespace
{
const unsigned char DIGEST_A[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
const unsigned char DIGEST_B[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

KxMapFileLineSet set(std::initializer_list<const char *> texts)
{
  KxMapFileLineSet lines;
  KxMapFileLineSetWriter writer(&lines);
  for (const char *text : texts)
    writer.invoke(text);
  return lines;
}

std::vector<std::string> texts(const KxMapFileLineSet &lines)
{
  std::vector<std::string> out;
  for (const KxMapFileLineGroup &group : lines)
    out.push_back(group.myParentLine.myText);
  return out;
}
} // namespace

TEST(KxMapIdTest, EqualityFollowsNamesChecksumSizeAndTime)
{
  KxMapId base("robot", "maps/a.map", DIGEST_A, 16, 1000, 1700000000);
  struct Case
  {
    const char *name;
    KxMapId other;
    bool equal;
  } cases[] = {
      {"same", KxMapId("robot", "maps/a.map", DIGEST_A, 16, 1000, 1700000000), true},
      {"file name case, no time", KxMapId("ROBOT", "MAPS/A.MAP", DIGEST_A, 16, 1000, -1), true},
      {"time 0 is unset", KxMapId("robot", "maps/a.map", DIGEST_A, 16, 1000, 0), true},
      {"other time", KxMapId("robot", "maps/a.map", DIGEST_A, 16, 1000, 1700000001), false},
      {"other size", KxMapId("robot", "maps/a.map", DIGEST_A, 16, 1001, 1700000000), false},
      {"other checksum", KxMapId("robot", "maps/a.map", DIGEST_B, 16, 1000, 1700000000), false},
      {"no checksum", KxMapId("robot", "maps/a.map", nullptr, 0, 1000, 1700000000), false},
      {"other source", KxMapId("robot2", "maps/a.map", DIGEST_A, 16, 1000, 1700000000), false},
      {"other file", KxMapId("robot", "maps/b.map", DIGEST_A, 16, 1000, 1700000000), false},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.equal, base == c.other) << c.name;
    EXPECT_EQ(c.equal, c.other == base) << c.name;
  }
  EXPECT_TRUE(KxMapId("", "", nullptr, 0, 5, -1) == KxMapId("", "", nullptr, 0, 5, 77));
}

TEST(KxMapIdTest, ChecksumDisplayCopyAndLog)
{
  KxMapId id;
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(nullptr, id.getDisplayChecksum());
  EXPECT_EQ(-1, id.getTimestamp());
  id.setSourceName("src");
  EXPECT_FALSE(id.isNull());

  id.setChecksum(DIGEST_A, 16);
  EXPECT_STREQ("00112233445566778899aabbccddeeff", id.getDisplayChecksum());
  id.setChecksum(DIGEST_B, 8);
  EXPECT_EQ(8u, id.getChecksumLength());
  EXPECT_STREQ("0102030405060708", id.getDisplayChecksum());

  KxMapId copy(id);
  EXPECT_TRUE(copy == id);
  EXPECT_NE(id.getChecksum(), copy.getChecksum());
  KxMapId assigned;
  assigned = id;
  EXPECT_TRUE(assigned == id);
  KxMapId &same = assigned;
  assigned = same; // assigning to itself keeps it
  EXPECT_TRUE(assigned == id);

  LogCapture log;
  KxMapId unset("s", "f.map", DIGEST_A, 16, 12, -1);
  unset.log("pre");
  EXPECT_TRUE(log.contains("pre map f.map source s checksum = \"00112233445566778899aabbccddeeff\" "
                           "size = 12  time = NULL (-1)"));
}

TEST(KxMapFileLineSetTest, CalculateChangesTable)
{
  struct Case
  {
    const char *name;
    KxMapFileLineSet before, after;
    std::vector<std::string> deleted, added;
  } cases[] = {
      {"one replaced", set({"A", "B", "C"}), set({"A", "C", "D"}), {"B"}, {"D"}},
      {"duplicate removed", set({"A", "A"}), set({"A"}), {"A"}, {}},
      {"duplicate added", set({"A"}), set({"A", "A"}), {}, {"A"}},
      {"swapped", set({"X", "Y"}), set({"Y", "X"}), {}, {}},
      {"all new", set({}), set({"B", "A"}), {}, {"B", "A"}},
  };
  for (Case &c : cases)
  {
    KxMapFileLineSet deleted, added;
    ASSERT_TRUE(KxMapFileLineSet::calculateChanges(c.before, c.after, &deleted, &added, false));
    EXPECT_EQ(c.deleted, texts(deleted)) << c.name;
    EXPECT_EQ(c.added, texts(added)) << c.name;
    // Inputs come back sorted by text.
    std::vector<std::string> sortedBefore = texts(c.before);
    EXPECT_TRUE(std::is_sorted(sortedBefore.begin(), sortedBefore.end())) << c.name;
  }
  KxMapFileLineSet a, b, out;
  EXPECT_FALSE(KxMapFileLineSet::calculateChanges(a, b, nullptr, &out, false));
}

TEST(KxMapFileLineSetTest, ChildrenMakeAGroupChange)
{
  auto macro = [](const char *secondChild, bool childInFront)
  {
    KxMapFileLineSet lines;
    KxMapFileLineSetWriter writer(&lines);
    writer.invoke("MacroInfo: Macro m");
    writer.setAddingChildren(true);
    writer.setChildCounter(0);
    if (childInFront)
      writer.invoke("MacroInfo: ArgDesc z");
    writer.invoke("MacroInfo: ArgDesc a");
    writer.invoke(secondChild);
    return lines;
  };
  {
    KxMapFileLineSet before = macro("MacroInfo: ArgDesc b", false);
    KxMapFileLineSet after = macro("MacroInfo: ArgDesc c", false);
    KxMapFileLineSet deleted, added;
    ASSERT_TRUE(KxMapFileLineSet::calculateChanges(before, after, &deleted, &added, true));
    ASSERT_EQ(1u, deleted.size());
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ("MacroInfo: ArgDesc b", deleted[0].myChildLines[1].myText);
    EXPECT_EQ("MacroInfo: ArgDesc c", added[0].myChildLines[1].myText);
    KxMapFileLineSet d2, a2;
    ASSERT_TRUE(KxMapFileLineSet::calculateChanges(before, after, &d2, &a2, false));
    EXPECT_TRUE(d2.empty() && a2.empty());
  }
  {
    // A child put in front renumbers the others: the group changed.
    KxMapFileLineSet before = macro("MacroInfo: ArgDesc b", false);
    KxMapFileLineSet after = macro("MacroInfo: ArgDesc b", true);
    KxMapFileLineSet deleted, added;
    ASSERT_TRUE(KxMapFileLineSet::calculateChanges(before, after, &deleted, &added, true));
    EXPECT_EQ(1u, deleted.size());
    EXPECT_EQ(1u, added.size());
  }
  {
    // Outputs come back in line-number order, also with earlier content.
    KxMapFileLineSet before = set({"Z", "B", "Q"});
    KxMapFileLineSet after = set({"A"});
    KxMapFileLineSet deleted = set({"x", "y", "z", "w", "v"});
    deleted.erase(deleted.begin(), deleted.begin() + 2);
    KxMapFileLineSet added;
    ASSERT_TRUE(KxMapFileLineSet::calculateChanges(before, after, &deleted, &added, true));
    std::vector<int> numbers;
    for (const KxMapFileLineGroup &g : deleted)
      numbers.push_back(g.myParentLine.myLineNum);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(6u, deleted.size());
  }
}

TEST(KxMapFileLineSetTest, LogShowsAtMostAHundredGroups)
{
  KxMapFileLineSet lines;
  KxMapFileLineSetWriter writer(&lines);
  for (int i = 0; i < 101; ++i)
    writer.invoke(("line " + std::to_string(i)).c_str());
  LogCapture log;
  lines.log("title");
  EXPECT_TRUE(log.contains("#100 : line 99"));
  EXPECT_FALSE(log.contains("line 100"));
  EXPECT_TRUE(log.contains("..... (cont.)"));
  EXPECT_TRUE(log.contains("Size = 101"));
  EXPECT_EQ(lines.begin() + 4, lines.find(KxMapFileLine(5, "line 4")));
  EXPECT_EQ(lines.end(), lines.find(KxMapFileLine(500, "x")));
}

TEST(KxMapChangeDetailsTest, ScanTypesInfoNamesAndEmptiness)
{
  KxMapChangeDetails details;
  EXPECT_TRUE(details.isEmpty());
  details.getChangedInfoLines("TaskInfo:", 0);
  details.getChangedInfoLines("MapInfo:", 1);
  EXPECT_TRUE(details.isEmpty());
  EXPECT_TRUE(details.getChangedInfoNames().empty());
  EXPECT_EQ(nullptr, details.getChangedInfoLines("", 0));

  {
    LogCapture log;
    details.getScanChangeDetails(nullptr);
    EXPECT_TRUE(details.getScanTypes().empty());
    details.getScanChangeDetails("");
    EXPECT_TRUE(log.contains("adding empty scan type"));
  }
  details.getScanChangeDetails("Laser2");
  EXPECT_EQ((std::list<std::string>{"", "Laser2"}), details.getScanTypes());
  EXPECT_TRUE(details.isEmpty());

  details.getChangedPoints(1, "Laser2")->push_back(KxPose(1, 2, 0));
  EXPECT_FALSE(details.isEmpty());
  details.getChangedInfoLines("TaskInfo:", 0)->push_back(KxMapFileLineGroup());
  details.getChangedInfoLines("MapInfo:", 1)->push_back(KxMapFileLineGroup());
  EXPECT_EQ((std::list<std::string>{"MapInfo:", "TaskInfo:"}), details.getChangedInfoNames());

  KxMapChangeDetails copy(details);
  EXPECT_FALSE(copy.isEmpty());
  EXPECT_EQ(1u, copy.getChangedPoints(1, "Laser2")->size());
  EXPECT_NE(details.getChangedPoints(1, "Laser2"), copy.getChangedPoints(1, "Laser2"));

  KxMapId id("s", "f", DIGEST_A, 16, 3, 4), out;
  details.setNewMapId(id);
  EXPECT_TRUE(details.getNewMapId(&out));
  EXPECT_TRUE(out == id);
  EXPECT_FALSE(details.getOrigMapId(nullptr));
}

TEST(KxMapChangeDetailsTest, ChildTypesAreExact)
{
  KxMapChangeDetails details;
  struct Case
  {
    const char *info;
    const char *arg;
    bool child;
  } cases[] = {{"MapInfo:", "ArgDesc", true},
               {"MacroInfo:", "ArgDesc", true},
               {"RouteInfo:", "_goalAfter", true},
               {"RouteInfo:", "MacroTask", true},
               {"SchedInfo:", "SchedTask", true},
               {"SchedInfo:", "ArgDesc", false},
               {"MapInfo:", "argdesc", false},
               {"CairnInfo:", "ArgDesc", false},
               {"MetaInfo:", "Task", false},
               {"", "ArgDesc", false},
               {"MapInfo:", "", false}};
  for (const Case &c : cases)
    EXPECT_EQ(c.child, details.isChildArg(c.info, c.arg)) << c.info << " " << c.arg;
  KxArgumentBuilder args;
  EXPECT_FALSE(details.isChildArg("MapInfo:", &args));
  args.addPlain("ArgDesc x");
  EXPECT_TRUE(details.isChildArg("MapInfo:", &args));
}
