// The parts of a map (objects, scans, info, origin), the map-level
// operations and the change details that edits record.

#include "MapTestSupport.h"

#include "config/KxArgumentBuilder.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChangedHelper.h"
#include "map/KxMapInfo.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"
#include "map/KxMapSupplement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <thread>

using maptest::LogCapture;

namespace
{
struct MapPartsCounter : public KxFunctor
{
  std::vector<std::string> *order = nullptr;
  std::string name;
  int calls = 0;
  void invoke() override
  {
    ++calls;
    if (order)
      order->push_back(name);
  }
};

struct MapPartsLines : public KxFunctor1<const char *>
{
  std::string text;
  void invoke() override {}
  void invoke(const char *line) override { text += line; }
};

KxMapObject *objectFromLine(const char *text)
{
  KxArgumentBuilder args(512, '\0', false, true);
  args.addPlain(text);
  return KxMapObject::createMapObject(&args);
}

std::vector<std::string> parentTexts(const KxMapFileLineSet *lines)
{
  std::vector<std::string> out;
  for (const KxMapFileLineGroup &group : *lines)
    out.push_back(group.myParentLine.myText);
  return out;
}

std::vector<std::string> childTexts(const KxMapFileLineGroup &group)
{
  std::vector<std::string> out;
  for (const KxMapFileLine &line : group.myChildLines)
    out.push_back(line.myText);
  return out;
}

// A map read from text through parseLine, as a robot's map arrives.
void loadLines(KxMapSimple *map, const std::vector<std::string> &lines)
{
  for (const std::string &line : lines)
  {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    map->parseLine(buffer.data());
  }
  map->mapChangedLocked();
}

/// Info lines of these texts, owned by the caller.
std::list<KxArgumentBuilder *> infoLines(std::initializer_list<const char *> texts)
{
  std::list<KxArgumentBuilder *> list;
  for (const char *t : texts)
  {
    KxArgumentBuilder *b = new KxArgumentBuilder(512, '\0', false, true);
    b->addPlain(t);
    list.push_back(b);
  }
  return list;
}
} // namespace

TEST(KxMapObjectTest, LineFieldsAndText)
{
  KxMapObject *goal = objectFromLine("GoalWithHeading 100 200 90 \"\" ICON \"Front door\"");
  ASSERT_NE(nullptr, goal);
  EXPECT_STREQ("Goal", goal->getBaseType());
  EXPECT_EQ(100, goal->getPose().getX());
  EXPECT_EQ(90, goal->getPose().getTh());
  EXPECT_STREQ("Front door", goal->getName());
  EXPECT_STREQ("GoalWithHeading 100 200 90.000000 \"\" ICON \"Front door\"", goal->toString());
  delete goal;

  KxMapObject plain("WithHeading", KxPose(0, 0, 270), nullptr, "ID=12", nullptr, false, KxPose(),
                    KxPose());
  EXPECT_STREQ("WithHeading", plain.getBaseType());
  EXPECT_EQ(-90, plain.getPose().getTh());
  EXPECT_EQ(12, plain.getIdFromFileName());

  struct IdCase
  {
    const char *file;
    int id;
  } ids[] = {{"ICON", 0}, {"ID=12", 12}, {"ID=", 0}, {"id=12", 0}, {"xID=12", 0}};
  for (const IdCase &c : ids)
    EXPECT_EQ(
        c.id,
        KxMapObject("T", KxPose(), "", c.file, "", false, KxPose(), KxPose()).getIdFromFileName())
        << c.file;

  struct Rejected
  {
    const char *line;
  } rejected[] = {{"Goal 1 2 3 \"d\" ICON"},
                  {"Goal 1 2 3 \"a b\" ICON \"n\" 1 2 x 4"},
                  {"Goal x 2 3 \"d\" ICON \"n\""}};
  for (const Rejected &r : rejected)
    EXPECT_EQ(nullptr, objectFromLine(r.line)) << r.line;

  // Eight to ten arguments: no corners; argument 7 replaces the description.
  KxMapObject *described = objectFromLine("Goal 1 2 3 \"old\" ICON \"n\" \"new one\"");
  ASSERT_NE(nullptr, described);
  EXPECT_FALSE(described->hasFromTo());
  EXPECT_STREQ("new one", described->getDescription());
  delete described;

  KxMapObject *area = objectFromLine("ForbiddenArea 55 66 90 \"\" ICON \"A\" 0 0 1000 500");
  ASSERT_NE(nullptr, area);
  ASSERT_TRUE(area->hasFromTo());
  std::list<KxLineSegment> edges = area->getFromToSegments();
  ASSERT_EQ(4u, edges.size());
  double expected[4][2] = {{0, 0}, {0, 1000}, {-500, 1000}, {-500, 0}};
  int i = 0;
  for (const KxLineSegment &edge : edges)
  {
    EXPECT_NEAR(expected[i][0], edge.getX1(), 1e-3);
    EXPECT_NEAR(expected[i][1], edge.getY1(), 1e-3);
    ++i;
  }
  delete area;
}

TEST(KxMapObjectsTest, SortFindAndStableOrder)
{
  KxMapObjects objects("Cairn:");
  KxArgumentBuilder lines[] = {
      KxArgumentBuilder(512, '\0', false, true), KxArgumentBuilder(512, '\0', false, true),
      KxArgumentBuilder(512, '\0', false, true), KxArgumentBuilder(512, '\0', false, true),
      KxArgumentBuilder(512, '\0', false, true)};
  lines[0].addPlain("Goal 5 5 0 \"\" ICON \"\"");
  lines[1].addPlain("Goal 5 5 0 \"\" ICON \"\""); // near-identical to the first
  lines[2].addPlain("Area 5 5 0 \"\" ICON \"r\" 5 5 9 9");
  lines[3].addPlain("Dock 1 1 0 \"\" ID=1 \"d\"");
  lines[4].addPlain("GoalWithHeading 9 9 0 \"\" ICON \"Gw\"");
  for (KxArgumentBuilder &args : lines)
    ASSERT_TRUE(objects.handleMapObject(&args));
  std::list<KxMapObject *> fileOrder = objects.findMapObjectsOfType(nullptr);
  KxMapObject *firstGoal = fileOrder.front();
  KxMapObject *secondGoal = *std::next(fileOrder.begin());

  LogCapture log;
  std::list<KxMapObject *> *sorted = objects.getMapObjects();
  ASSERT_EQ(5u, sorted->size());
  std::vector<std::string> types;
  for (KxMapObject *o : *sorted)
    types.push_back(o->getType());
  EXPECT_EQ((std::vector<std::string>{"Dock", "Goal", "Goal", "Area", "GoalWithHeading"}), types);
  // Near-identical objects keep their file order.
  EXPECT_EQ(firstGoal, *std::next(sorted->begin()));
  EXPECT_EQ(secondGoal, *std::next(sorted->begin(), 2));
  EXPECT_TRUE(log.contains("two nearly identical objects cannot compare"));

  EXPECT_EQ(sorted->front(), objects.findFirstMapObject(nullptr, nullptr));
  EXPECT_EQ(firstGoal, objects.findMapObject(nullptr, "goal", true));
  EXPECT_STREQ("Gw", objects.findMapObject(nullptr, "goalwithheading")->getName());
  EXPECT_EQ(3u, objects.findMapObjectsOfType("GOAL", true).size());
  EXPECT_EQ(2u, objects.findMapObjectsOfType("Goal").size());
  EXPECT_EQ(nullptr, objects.findMapObject("nobody", nullptr));

  // Appending after a sort clears the sorted flag; so does clear.
  EXPECT_TRUE(objects.isSorted());
  KxArgumentBuilder more(512, '\0', false, true);
  more.addPlain("Goal 0 0 0 \"\" ICON \"first\"");
  ASSERT_TRUE(objects.handleMapObject(&more));
  EXPECT_FALSE(objects.isSorted());
  EXPECT_STREQ("first", objects.getMapObjects()->front()->getName());
  objects.clear();
  EXPECT_FALSE(objects.isSorted());
  MapPartsLines out;
  objects.writeObjectListToFunctor(&out, "\n");
  EXPECT_EQ("", out.text);
}

TEST(KxMapObjectsTest, EditsRecordTheRightLineGroups)
{
  auto make = [](const char *name, double x)
  { return new KxMapObject("Goal", KxPose(x, 0, 0), "", "ICON", name, false, KxPose(), KxPose()); };
  KxMapObjects objects("Cairn:");
  std::list<KxMapObject *> start = {make("a", 1), make("b", 2), make("c", 3)};
  objects.setMapObjects(&start);

  struct Case
  {
    const char *name;
    std::list<KxMapObject *> next;
    std::vector<std::string> deleted;
    std::vector<std::string> added;
  };
  std::vector<Case> cases;
  cases.push_back({"add",
                   {make("a", 1), make("b", 2), make("c", 3), make("d", 4)},
                   {},
                   {"Cairn: Goal 4 0 0.000000 \"\" ICON \"d\"\n"}});
  cases.push_back({"remove",
                   {make("a", 1), make("c", 3), make("d", 4)},
                   {"Cairn: Goal 2 0 0.000000 \"\" ICON \"b\"\n"},
                   {}});
  cases.push_back({"edit",
                   {make("a", 1), make("c", 30), make("d", 4)},
                   {"Cairn: Goal 3 0 0.000000 \"\" ICON \"c\"\n"},
                   {"Cairn: Goal 30 0 0.000000 \"\" ICON \"c\"\n"}});
  cases.push_back({"unchanged, other order", {make("d", 4), make("c", 30), make("a", 1)}, {}, {}});
  cases.push_back(
      {"all removed",
       {},
       {"Cairn: Goal 1 0 0.000000 \"\" ICON \"a\"\n", "Cairn: Goal 4 0 0.000000 \"\" ICON \"d\"\n",
        "Cairn: Goal 30 0 0.000000 \"\" ICON \"c\"\n"},
       {}});
  for (Case &c : cases)
  {
    KxMapChangeDetails details;
    objects.setMapObjects(&c.next, false, &details);
    EXPECT_EQ(c.deleted, parentTexts(details.getChangedObjectLines(0))) << c.name;
    EXPECT_EQ(c.added, parentTexts(details.getChangedObjectLines(1))) << c.name;
    for (KxMapObject *o : c.next)
      delete o;
  }
  for (KxMapObject *o : start)
    delete o;

  // Handing the list its own objects keeps them valid and leaks nothing.
  std::list<KxMapObject *> again = {make("z", 9)};
  objects.setMapObjects(&again);
  delete again.front();
  objects.setMapObjects(objects.getMapObjects());
  EXPECT_STREQ("z", objects.getMapObjects()->front()->getName());
}

// Objects handed over themselves end as copies handed over would: the same
// order (ties kept as given), text and recorded changes; nulls are dropped
// and the given list is left empty.
TEST(KxMapObjectsTest, AdoptedObjectsEqualCopiedOnes)
{
  auto make = [](const char *name, double x, const char *type = "Goal")
  { return new KxMapObject(type, KxPose(x, 0, 0), "", "ICON", name, false, KxPose(), KxPose()); };
  auto text = [](KxMapObjects &objects)
  {
    MapPartsLines out;
    objects.writeObjectListToFunctor(&out, "\n");
    return out.text;
  };
  KxMapObjects copied("Cairn:");
  KxMapObjects adopted("Cairn:");
  std::vector<std::function<std::list<KxMapObject *>()>> steps = {
      [&] {
        return std::list<KxMapObject *>{make("b", 2), make("a", 1), nullptr, make("c", 3)};
      },
      [&] {
        return std::list<KxMapObject *>{make("a", 1), make("d", 4), make("c", 30)};
      },
      // Two objects alike but for being two: the order given holds.
      [&] {
        return std::list<KxMapObject *>{make("t", 5), make("t", 5), make("s", 0, "Dock")};
      },
      [&] { return std::list<KxMapObject *>{}; }};
  for (size_t i = 0; i < steps.size(); ++i)
  {
    std::list<KxMapObject *> forCopy = steps[i]();
    std::list<KxMapObject *> forAdopt = steps[i]();
    KxMapChangeDetails copyDetails;
    KxMapChangeDetails adoptDetails;
    copied.setMapObjects(&forCopy, false, &copyDetails);
    const KxMapObject *firstTwin = forAdopt.empty() ? nullptr : forAdopt.front();
    adopted.adoptMapObjects(&forAdopt, &adoptDetails);
    EXPECT_TRUE(forAdopt.empty()) << i;
    EXPECT_EQ(text(copied), text(adopted)) << i;
    EXPECT_TRUE(adopted.isSorted()) << i;
    EXPECT_EQ(parentTexts(copyDetails.getChangedObjectLines(0)),
              parentTexts(adoptDetails.getChangedObjectLines(0)))
        << i;
    EXPECT_EQ(parentTexts(copyDetails.getChangedObjectLines(1)),
              parentTexts(adoptDetails.getChangedObjectLines(1)))
        << i;
    if (i == 2)
    {
      EXPECT_EQ(firstTwin, *std::next(adopted.getMapObjects()->begin())) << "ties keep their order";
    }
    for (KxMapObject *o : forCopy)
      delete o;
  }
  // Its own list handed back keeps the objects.
  std::list<KxMapObject *> one = {make("z", 9)};
  adopted.adoptMapObjects(&one);
  adopted.adoptMapObjects(adopted.getMapObjects());
  EXPECT_STREQ("z", adopted.getMapObjects()->front()->getName());
}

TEST(KxMapScanTest, SummaryLinesAndDataReaders)
{
  KxMapScan fresh("Laser2");
  MapPartsLines summary;
  fresh.writeSummaryToFunctor(&summary, "\n");
  EXPECT_EQ("Laser2Display: \"Laser2\"\nLaser2Resolution: 0\n", summary.text);
  MapPartsLines noLines;
  fresh.writeLinesToFunctor(&noLines, "\n");
  EXPECT_EQ("", noLines.text);
  MapPartsLines noPoints;
  fresh.writePointsToFunctor(&noPoints, "\n");
  EXPECT_EQ("Laser2_DATA\n", noPoints.text);

  KxMapScan scan("");
  struct Line
  {
    const char *text;
    bool ok;
  } lines[] = {{"12 -34\n", true}, {"5 6 extra\n", true}, {" 1 2\n", false},
               {"+1 2\n", false},  {"1\n", false},        {"1 \n", false},
               {"x 2\n", false},   {"7 8", true},         {"", false}};
  for (const Line &l : lines)
  {
    std::string copy = l.text;
    EXPECT_EQ(l.ok, scan.readDataPoint(&copy[0])) << "'" << l.text << "'";
    EXPECT_EQ(l.text, copy);
  }
  EXPECT_EQ(3u, scan.getPoints()->size());
  std::string seg = "1 2 3 4\n";
  EXPECT_TRUE(scan.readLineSegment(&seg[0]));
  std::string badSeg = "1 2 3\n";
  EXPECT_FALSE(scan.readLineSegment(&badSeg[0]));

  // Fast path truncates, the general path rounds.
  KxMapScan rounding("");
  std::vector<KxPose> odd = {KxPose(3.7, -3.7, 0)};
  rounding.setPoints(&odd);
  MapPartsLines fast, general;
  rounding.writePointsToFunctor(&fast, "\n");
  rounding.writePointsToFunctor(&general, "\r\n");
  EXPECT_EQ("DATA\n3 -3\n", fast.text);
  EXPECT_EQ("DATA\r\n4 -4\r\n", general.text);
}

TEST(KxMapScanTest, SetPointsRecordsOnlyTheMovedPoint)
{
  KxMapScan scan("");
  std::vector<KxPose> points;
  for (int i = 0; i < 1000; ++i)
    points.push_back(KxPose((i * 37) % 1000, (i * 91) % 700, 0));
  points.push_back(KxPose(-10, -10, 0));
  points.push_back(KxPose(2000, 2000, 0));
  scan.setPoints(&points);

  std::vector<KxPose> moved = points;
  std::reverse(moved.begin(), moved.end());
  {
    KxMapChangeDetails details;
    scan.setPoints(&moved, nullptr, false, &details);
    EXPECT_TRUE(details.isEmpty());
  }
  // Move one inner point to another place inside the box.
  KxPose before = moved[500];
  moved[500] = KxPose(1500.5, 1500.5, 0);
  KxMapChangeDetails details;
  scan.setPoints(&moved, nullptr, false, &details);
  ASSERT_EQ(1u, details.getChangedPoints(0, "")->size());
  ASSERT_EQ(1u, details.getChangedPoints(1, "")->size());
  EXPECT_TRUE((*details.getChangedPoints(0, ""))[0] == before);
  EXPECT_EQ(1500.5, (*details.getChangedPoints(1, ""))[0].getX());
  EXPECT_TRUE(details.getChangedSummaryLines(0, "")->empty());
  EXPECT_TRUE(details.getChangedSummaryLines(1, "")->empty());

  // Moving a corner point changes the box and records the summary lines.
  std::vector<KxPose> corner = moved;
  for (KxPose &p : corner)
    if (p.getX() == 2000)
      p.set(2500, 2000, 0);
  KxMapChangeDetails cornerDetails;
  scan.setPoints(&corner, nullptr, false, &cornerDetails);
  EXPECT_EQ((std::vector<std::string>{"MaxPos: 2000 2000"}),
            parentTexts(cornerDetails.getChangedSummaryLines(0, "")));
  EXPECT_EQ((std::vector<std::string>{"MaxPos: 2500 2000"}),
            parentTexts(cornerDetails.getChangedSummaryLines(1, "")));

  // Null: everything deleted, empty box.
  KxMapChangeDetails gone;
  scan.setPoints(nullptr, nullptr, false, &gone);
  EXPECT_EQ(corner.size(), gone.getChangedPoints(0, "")->size());
  EXPECT_EQ(0, scan.getNumPoints());
  EXPECT_EQ(-2147483648.0, scan.getMaxPos().getX());

  KxMapChangeDetails same;
  scan.setResolution(scan.getResolution(), nullptr, &same);
  EXPECT_TRUE(same.isEmpty());
  scan.setResolution(50, nullptr, &same);
  EXPECT_EQ((std::vector<std::string>{"Resolution: 50"}),
            parentTexts(same.getChangedSummaryLines(1, "")));
}

TEST(KxMapScanTest, MergeBuildsTheSummary)
{
  KxMapScan a("A"), b("B"), summary(nullptr);
  std::vector<KxPose> pa = {KxPose(0, 0, 0), KxPose(1, 1, 0), KxPose(2, 2, 0), KxPose(3, 3, 0),
                            KxPose(4, 4, 0)};
  a.setPoints(&pa);
  std::vector<KxPose> pb = {KxPose(-5, 10, 0)};
  b.setPoints(&pb);
  EXPECT_FALSE(summary.mergeScan(nullptr, false));
  ASSERT_TRUE(summary.mergeScan(&a, false));
  EXPECT_EQ(5, summary.getNumPoints());
  EXPECT_TRUE(summary.getPoints()->empty());
  ASSERT_TRUE(summary.mergeScan(&b, false));
  EXPECT_EQ(6, summary.getNumPoints());
  EXPECT_EQ(-5, summary.getMinPos().getX());
  EXPECT_EQ(10, summary.getMaxPos().getY());
}

namespace
{
// What a scan shows of its points: written both ways, its summary, count
// and order flag.
std::string shownPoints(KxMapScan &scan)
{
  MapPartsLines fast, general, summary;
  scan.writePointsToFunctor(&fast, "\n");
  scan.writePointsToFunctor(&general, "\r\n");
  scan.writeSummaryToFunctor(&summary, "\n");
  return fast.text + "|" + general.text + "|" + summary.text + "|" +
         std::to_string(scan.getNumPoints()) + "/" + std::to_string(scan.getPointCount()) +
         (scan.getPointsAreSorted() ? " sorted" : " unsorted");
}

// Poses to the bit.
std::string poseBits(const std::vector<KxPose> &poses)
{
  std::string text;
  char buffer[128];
  for (const KxPose &p : poses)
  {
    snprintf(buffer, sizeof buffer, "%a %a %a;", p.getX(), p.getY(), p.getTh());
    text += buffer;
  }
  return text;
}

std::string recorded(KxMapChangeDetails &details)
{
  std::string text;
  for (int kind = 0; kind < 2; ++kind)
  {
    text += poseBits(*details.getChangedPoints(kind, "")) + "|";
    for (const std::string &line : parentTexts(details.getChangedSummaryLines(kind, "")))
      text += line + ";";
    text += "|";
  }
  return text;
}
} // namespace

TEST(KxMapScanTest, WholePointsShowWhatTheirPosesShow)
{
  typedef std::vector<std::pair<double, double>> Loaded;
  struct Case
  {
    const char *name;
    Loaded loaded;
    bool staysWhole;
  } cases[] = {
      {"whole", {{12, -34}, {5, 6}, {-7, 8}, {5, 6}, {5, -6}}, true},
      {"32-bit limits", {{-2147483648.0, 2147483647.0}, {0, 0}}, true},
      {"nothing", {}, true},
      {"a fraction", {{1, 2}, {3.5, 4}, {-1, 0}}, false},
      {"negative zero", {{1, 2}, {-0.0, 4}}, false},
      {"beyond 32 bits", {{1, 2}, {2147483648.0, 0}}, false},
  };
  typedef std::vector<KxMapScan::WholePoint> Whole;
  const Whole first = {{-5, 3}, {1, 2}, {1, 9}, {12, -34}};
  const Whole second = {{-5, 3}, {1, 9}, {4, 4}, {12, -34}, {20, 0}};
  // Null stands for the scan's own points, as a save of unchanged points
  // passes them.
  const Whole *steps[] = {nullptr, &first,  &second, nullptr, &first,
                          &first,  nullptr, &second, nullptr};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    KxMapScan whole(""), poses("");
    poses.getPoints();
    ASSERT_EQ(nullptr, poses.getWholePoints());
    for (const auto &point : c.loaded)
    {
      whole.loadDataPoint(point.first, point.second);
      poses.loadDataPoint(point.first, point.second);
    }
    EXPECT_EQ(c.staysWhole, whole.getWholePoints() != nullptr);
    EXPECT_EQ(shownPoints(poses), shownPoints(whole));
    KxMapScan copy(whole), poseCopy(poses);
    EXPECT_EQ(c.staysWhole, copy.getWholePoints() != nullptr);
    EXPECT_EQ(shownPoints(poseCopy), shownPoints(copy));
    EXPECT_EQ(poseBits(*poseCopy.getPoints()), poseBits(*copy.getPoints()));

    int step = 0;
    for (const Whole *next : steps)
    {
      SCOPED_TRACE(step++);
      KxMapChangeDetails wholeDetails, poseDetails;
      if (next == nullptr)
      {
        poses.setPoints(poses.getPoints(), nullptr, true, &poseDetails);
        if (const Whole *own = whole.getWholePoints())
          whole.setWholePoints(own->data(), own->size(), &wholeDetails);
        else
          whole.setPoints(whole.getPoints(), nullptr, true, &wholeDetails);
      }
      else
      {
        std::vector<KxPose> asPoses;
        for (const KxMapScan::WholePoint &p : *next)
          asPoses.push_back(KxPose(p.x, p.y, 0));
        poses.setPoints(&asPoses, nullptr, true, &poseDetails);
        whole.setWholePoints(next->data(), next->size(), &wholeDetails);
      }
      EXPECT_EQ(c.staysWhole, whole.getWholePoints() != nullptr);
      EXPECT_EQ(recorded(poseDetails), recorded(wholeDetails));
      EXPECT_EQ(poseDetails.isEmpty(), wholeDetails.isEmpty());
      EXPECT_EQ(shownPoints(poses), shownPoints(whole));
    }
    EXPECT_EQ(poseBits(*poses.getPoints()), poseBits(*whole.getPoints()));
    EXPECT_EQ(nullptr, whole.getWholePoints());
    whole.clear();
    EXPECT_NE(nullptr, whole.getWholePoints());
  }
}

namespace
{
std::string shownLines(KxMapScan &scan)
{
  MapPartsLines fast, general, summary;
  scan.writeLinesToFunctor(&fast, "\n");
  scan.writeLinesToFunctor(&general, "\r\n");
  scan.writeSummaryToFunctor(&summary, "\n");
  return fast.text + "|" + general.text + "|" + summary.text + "|" +
         std::to_string(scan.getNumLines()) + "/" + std::to_string(scan.getLineCount()) +
         (scan.getLinesAreSorted() ? " sorted" : " unsorted");
}

std::string segmentBits(const std::vector<KxLineSegment> &segments)
{
  std::string text;
  char buffer[160];
  for (const KxLineSegment &s : segments)
  {
    snprintf(buffer, sizeof buffer, "%a %a %a %a;", s.getX1(), s.getY1(), s.getX2(), s.getY2());
    text += buffer;
  }
  return text;
}

std::string recordedLines(KxMapChangeDetails &details)
{
  std::string text;
  for (int kind = 0; kind < 2; ++kind)
  {
    text += segmentBits(*details.getChangedLineSegments(kind, "")) + "|";
    for (const std::string &line : parentTexts(details.getChangedSummaryLines(kind, "")))
      text += line + ";";
    text += "|";
  }
  return text;
}
} // namespace

TEST(KxMapScanTest, WholeLinesShowWhatTheirSegmentsShow)
{
  typedef std::vector<std::array<double, 4>> Loaded;
  struct Case
  {
    const char *name;
    Loaded loaded;
    bool staysWhole;
  } cases[] = {
      {"whole", {{5, 6, 7, 8}, {-1, 2, 3, -4}, {5, 6, 7, 8}, {5, 6, 0, 0}}, true},
      {"32-bit limits", {{-2147483648.0, 0, 2147483647.0, 1}}, true},
      {"nothing", {}, true},
      {"a fraction", {{1, 2, 3, 4}, {0.5, 0, 1, 1}}, false},
      {"negative zero", {{1, 2, 3, 4}, {0, 0, -0.0, 1}}, false},
      {"beyond 32 bits", {{0, -2147483649.0, 1, 1}}, false},
  };
  typedef std::vector<KxMapScan::WholeLine> Whole;
  const Whole first = {{-5, 3, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 9}, {12, -34, 0, 0}};
  const Whole second = {{-5, 3, 0, 0}, {1, 2, 3, 9}, {4, 4, -40, 4}, {12, -34, 0, 0}};
  // Null stands for the scan's own lines.
  const Whole *steps[] = {nullptr, &first,  &second, nullptr, &first,
                          &first,  nullptr, &second, nullptr};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    KxMapScan whole(""), segments("");
    segments.getLines();
    ASSERT_EQ(nullptr, segments.getWholeLines());
    for (const auto &l : c.loaded)
    {
      whole.loadLineSegment(l[0], l[1], l[2], l[3]);
      segments.loadLineSegment(l[0], l[1], l[2], l[3]);
    }
    EXPECT_EQ(c.staysWhole, whole.getWholeLines() != nullptr);
    EXPECT_EQ(shownLines(segments), shownLines(whole));
    KxMapScan copy(whole), segmentCopy(segments);
    EXPECT_EQ(c.staysWhole, copy.getWholeLines() != nullptr);
    EXPECT_EQ(shownLines(segmentCopy), shownLines(copy));
    EXPECT_EQ(segmentBits(*segmentCopy.getLines()), segmentBits(*copy.getLines()));

    int step = 0;
    for (const Whole *next : steps)
    {
      SCOPED_TRACE(step++);
      KxMapChangeDetails wholeDetails, segmentDetails;
      if (next == nullptr)
      {
        segments.setLines(segments.getLines(), nullptr, true, &segmentDetails);
        if (const Whole *own = whole.getWholeLines())
          whole.setWholeLines(own->data(), own->size(), &wholeDetails);
        else
          whole.setLines(whole.getLines(), nullptr, true, &wholeDetails);
      }
      else
      {
        std::vector<KxLineSegment> asSegments;
        for (const KxMapScan::WholeLine &l : *next)
          asSegments.push_back(KxLineSegment(l.x1, l.y1, l.x2, l.y2));
        segments.setLines(&asSegments, nullptr, true, &segmentDetails);
        whole.setWholeLines(next->data(), next->size(), &wholeDetails);
      }
      EXPECT_EQ(c.staysWhole, whole.getWholeLines() != nullptr);
      EXPECT_EQ(recordedLines(segmentDetails), recordedLines(wholeDetails));
      EXPECT_EQ(segmentDetails.isEmpty(), wholeDetails.isEmpty());
      EXPECT_EQ(shownLines(segments), shownLines(whole));
    }
    EXPECT_EQ(segmentBits(*segments.getLines()), segmentBits(*whole.getLines()));
    EXPECT_EQ(nullptr, whole.getWholeLines());
    whole.clear();
    EXPECT_NE(nullptr, whole.getWholeLines());
  }
}

TEST(KxMapScanTest, PosesAndSegmentsAskedFromTwoThreadsAtOnceAreMadeOnce)
{
  KxMapScan scan("");
  for (int i = 0; i < 20000; ++i)
  {
    scan.loadDataPoint(i, -i);
    scan.loadLineSegment(i, 0, 0, i);
  }
  const std::vector<KxMapScan::WholePoint> *whole = scan.getWholePoints();
  ASSERT_NE(nullptr, whole);
  std::vector<KxPose> *points[2] = {nullptr, nullptr};
  std::vector<KxLineSegment> *lines[2] = {nullptr, nullptr};
  size_t seenWhole = 0;
  std::thread other(
      [&]
      {
        points[1] = scan.getPoints();
        lines[1] = scan.getLines();
      });
  // A reader that took the whole points before keeps them while the poses
  // are made.
  for (const KxMapScan::WholePoint &p : *whole)
    seenWhole += p.x == -p.y;
  lines[0] = scan.getLines();
  points[0] = scan.getPoints();
  other.join();
  EXPECT_EQ(20000u, seenWhole);
  EXPECT_EQ(points[0], points[1]);
  EXPECT_EQ(lines[0], lines[1]);
  ASSERT_EQ(20000u, points[0]->size());
  ASSERT_EQ(20000u, lines[0]->size());
  EXPECT_EQ(19999, (*points[0])[19999].getX());
  EXPECT_EQ(19999, (*lines[0])[19999].getY2());
  EXPECT_EQ(nullptr, scan.getWholePoints());
  EXPECT_EQ(nullptr, scan.getWholeLines());
}

TEST(KxMapInfoTest, LinesKindsAndOrigin)
{
  KxMapInfo info(nullptr, 0, nullptr), inactive(nullptr, 0, "_");
  EXPECT_STREQ("MapInfo:", inactive.getInfoName(0));
  EXPECT_EQ(nullptr, info.getInfo(9));
  EXPECT_EQ(nullptr, info.getInfoName(-1));

  KxMapSimple map;
  loadLines(&map, {"2D-Map", "TaskInfo: Task t", "MapInfo: a \"b c\" d", "_MapInfo: old",
                   "CairnInfo: Params \"Goal\" \"Speed\" int", "OriginLatLongAlt: 1.5 2.5 100 7",
                   "DATA", "1 2"});
  const std::list<KxArgumentBuilder *> *mapInfo = map.getMapInfo();
  ASSERT_EQ(1u, mapInfo->size());
  EXPECT_EQ(3u, mapInfo->front()->getArgc());
  EXPECT_STREQ("\"b c\"", mapInfo->front()->getArg(1));
  EXPECT_EQ(1u, map.getInactiveInfo()->getInfo("MapInfo:")->size());
  EXPECT_TRUE(map.hasOriginLatLongAlt());
  EXPECT_EQ(100, map.getOriginAltitude());
  MapPartsLines out;
  map.writeInfoToFunctor(&out, "\n");
  EXPECT_EQ(0u, out.text.find("CairnInfo:"));
  EXPECT_NE(std::string::npos, out.text.find("MapInfo: a \"b c\" d\n"));
  EXPECT_EQ(1u, map.getPoints("")->size());

  KxMapSupplement supplement;
  KxArgumentBuilder none, two, four;
  two.addPlain("1.5 2.5");
  four.addPlain("1.5 2.5 100 7");
  EXPECT_FALSE(supplement.handleOriginLatLongAlt(&two));
  EXPECT_TRUE(supplement.handleOriginLatLongAlt(&four));
  EXPECT_TRUE(supplement.hasOriginLatLongAlt());
  EXPECT_TRUE(supplement.handleOriginLatLongAlt(&none));
  EXPECT_FALSE(supplement.hasOriginLatLongAlt());

  // Origin changes record full and bare lines; the same origin records nothing.
  KxMapChangeDetails add, again, remove;
  supplement.setOriginLatLongAlt(true, KxPose(1, 2, 0), 3, &add);
  EXPECT_EQ((std::vector<std::string>{"OriginLatLongAlt:"}),
            parentTexts(add.getChangedSupplementLines(0)));
  EXPECT_EQ((std::vector<std::string>{"OriginLatLongAlt: 1.000000 2.000000 3.000000"}),
            parentTexts(add.getChangedSupplementLines(1)));
  uint64_t stamp = supplement.getChangeCount();
  supplement.setOriginLatLongAlt(true, KxPose(1, 2, 0), 3, &again);
  EXPECT_TRUE(again.isEmpty());
  EXPECT_EQ(stamp, supplement.getChangeCount());
  supplement.setOriginLatLongAlt(false, KxPose(), 0, &remove);
  EXPECT_EQ((std::vector<std::string>{"OriginLatLongAlt: 1.000000 2.000000 3.000000"}),
            parentTexts(remove.getChangedSupplementLines(0)));
}

TEST(KxMapInfoTest, SetInfoGroupsChildren)
{
  KxMapInfo info(nullptr, 0, nullptr);
  auto release = [](std::list<KxArgumentBuilder *> &list)
  {
    for (KxArgumentBuilder *b : list)
      delete b;
  };
  std::list<KxArgumentBuilder *> first =
      infoLines({"Macro m1", "ArgDesc a", "ArgDesc b", "Macro m2", "ArgDesc c"});
  ASSERT_TRUE(info.setInfo("MacroInfo:", &first));
  KxMapChangeDetails probe;
  KxMapFileLineSet grouped;
  info.writeInfoToLineSet("MacroInfo:", &grouped, &probe);
  ASSERT_EQ(2u, grouped.size());
  EXPECT_EQ(1, grouped[0].myParentLine.myLineNum);
  EXPECT_EQ(2u, grouped[0].myChildLines.size());
  EXPECT_EQ(4, grouped[1].myParentLine.myLineNum);
  EXPECT_EQ(1, grouped[1].myChildLines[0].myLineNum);

  std::list<KxArgumentBuilder *> second =
      infoLines({"Macro m1", "ArgDesc a", "ArgDesc B", "Macro m2", "ArgDesc c"});
  KxMapChangeDetails details;
  ASSERT_TRUE(info.setInfo("MacroInfo:", &second, &details));
  const KxMapFileLineSet *deleted = details.getChangedInfoLines("MacroInfo:", 0);
  const KxMapFileLineSet *added = details.getChangedInfoLines("MacroInfo:", 1);
  ASSERT_EQ(1u, deleted->size());
  ASSERT_EQ(1u, added->size());
  EXPECT_EQ("MacroInfo: Macro m1", (*deleted)[0].myParentLine.myText);
  EXPECT_EQ((std::vector<std::string>{"MacroInfo: ArgDesc a", "MacroInfo: ArgDesc b"}),
            childTexts((*deleted)[0]));
  EXPECT_EQ((std::vector<std::string>{"MacroInfo: ArgDesc a", "MacroInfo: ArgDesc B"}),
            childTexts((*added)[0]));

  EXPECT_FALSE(info.setInfo("NoSuchInfo:", &second));
  LogCapture log;
  EXPECT_FALSE(info.setInfo("MacroInfo:", info.getInfo("MacroInfo:")));
  EXPECT_TRUE(log.contains("cannot set to original list"));
  ASSERT_TRUE(info.setInfo("MacroInfo:", nullptr));
  EXPECT_TRUE(info.getInfo("MacroInfo:")->empty());
  release(first);
  release(second);
}

// Lines handed over themselves end as copies handed over would: the same
// lines and recorded changes, the given list left empty and its lines kept
// (not copied); an unknown kind or the kind's own list leaves them with the
// caller.
TEST(KxMapInfoTest, AdoptedLinesEqualCopiedOnes)
{
  auto text = [](KxMapSimple &map)
  {
    MapPartsLines out;
    map.writeInfoToFunctor(&out, "\n");
    return out.text;
  };
  KxMapSimple copied;
  KxMapSimple adopted;
  const std::vector<std::vector<const char *>> steps = {
      {"Macro m1", "ArgDesc a", "ArgDesc b", "Macro m2"},
      {"Macro m1", "ArgDesc a", "ArgDesc B", "Macro m3", "ArgDesc c"},
      {}};
  for (size_t i = 0; i < steps.size(); ++i)
  {
    std::list<KxArgumentBuilder *> forCopy;
    std::list<KxArgumentBuilder *> forAdopt;
    for (const char *t : steps[i])
    {
      forCopy.splice(forCopy.end(), infoLines({t}));
      forAdopt.splice(forAdopt.end(), infoLines({t}));
    }
    forAdopt.push_back(nullptr);
    const std::vector<KxArgumentBuilder *> given(forAdopt.begin(), std::prev(forAdopt.end()));
    KxMapChangeDetails copyDetails;
    KxMapChangeDetails adoptDetails;
    ASSERT_TRUE(copied.setInfo("MacroInfo:", &forCopy, &copyDetails)) << i;
    ASSERT_TRUE(adopted.adoptInfo("MacroInfo:", &forAdopt, &adoptDetails)) << i;
    EXPECT_TRUE(forAdopt.empty()) << i;
    const std::list<KxArgumentBuilder *> *held = adopted.getInfo("MacroInfo:");
    EXPECT_EQ(given, std::vector<KxArgumentBuilder *>(held->begin(), held->end())) << i;
    EXPECT_EQ(text(copied), text(adopted)) << i;
    for (int side = 0; side < 2; ++side)
    {
      EXPECT_EQ(parentTexts(copyDetails.getChangedInfoLines("MacroInfo:", side)),
                parentTexts(adoptDetails.getChangedInfoLines("MacroInfo:", side)))
          << i << " " << side;
    }
    for (KxArgumentBuilder *b : forCopy)
      delete b;
  }
  std::list<KxArgumentBuilder *> kept = infoLines({"Macro x"});
  EXPECT_FALSE(adopted.adoptInfo("NoSuchInfo:", &kept));
  EXPECT_EQ(1u, kept.size());
  delete kept.front();
  MapPartsLines before;
  adopted.writeInfoToFunctor(&before, "\n");
  LogCapture log;
  auto *own = const_cast<std::list<KxArgumentBuilder *> *>(adopted.getInfo("MacroInfo:"));
  EXPECT_FALSE(adopted.adoptInfo("MacroInfo:", own));
  EXPECT_TRUE(log.contains("cannot set to original list"));
  EXPECT_EQ(before.text, text(adopted));
}

TEST(KxMapSimpleTest, CallbacksPositionsAndOrder)
{
  KxMapSimple map;
  std::vector<std::string> order;
  MapPartsCounter pre, changed, planning, localization;
  pre.order = changed.order = planning.order = localization.order = &order;
  pre.name = "pre";
  changed.name = "changed";
  planning.name = "planning";
  localization.name = "localization";
  map.addPreMapChangedCB(&pre, KxMapInterface::LAST);
  map.addMapChangedCB(&changed, KxMapInterface::FIRST);
  map.addMapChangedPathPlanningCB(&planning, 10);
  map.addMapChangedLocalizationCB(&localization, 10);
  {
    LogCapture log;
    map.addPreMapChangedCB(&pre, static_cast<KxMapInterface::ListPos>(3));
    EXPECT_TRUE(log.contains("KxMapInterface::addPreMapChangedCB: Invalid position."));
    map.addPreWriteFileCB(&pre, 3);
    EXPECT_TRUE(log.contains("KxMapSimple::addToCallbackList invalid position (3)"));
  }

  std::vector<KxPose> points = {KxPose(1, 1, 0)};
  map.setPoints(&points, "");
  map.mapChanged(false, false);
  EXPECT_EQ((std::vector<std::string>{"pre", "changed"}), order);
  order.clear();
  {
    LogCapture log;
    map.mapChanged();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(log.contains("Map was not changed"));
  }
  map.setResolution(7, "");
  map.setOriginLatLongAlt(true, KxPose(1, 1, 0), 0);
  map.mapChanged();
  EXPECT_EQ((std::vector<std::string>{"pre", "changed", "planning", "localization"}), order);
}

TEST(KxMapSimpleTest, MapChangedSeesEveryScanType)
{
  KxMapSimple map;
  ASSERT_TRUE(map.setScanTypes({"A", "B"}));
  MapPartsCounter changed;
  map.addMapChangedCB(&changed, 50);
  map.mapChanged();
  int before = changed.calls;
  // Only the later scan changes; the earliest change time stays the same.
  std::vector<KxPose> points = {KxPose(5, 5, 0)};
  map.setPoints(&points, "B");
  map.mapChanged();
  EXPECT_EQ(before + 1, changed.calls);
  EXPECT_EQ(1, map.getNumPoints(nullptr));
  // Several edits within one millisecond are each announced.
  for (int i = 0; i < 3; ++i)
  {
    std::vector<KxPose> more = {KxPose(i, 0, 0)};
    map.setPoints(&more, "A");
    map.mapChanged();
  }
  EXPECT_EQ(before + 4, changed.calls);
  map.remMapChangedCB(&changed);
}

TEST(KxMapSimpleTest, ScansCategoriesAndLookups)
{
  KxMapSimple map;
  EXPECT_FALSE(map.setScanTypes({}));
  EXPECT_FALSE(map.setScanTypes({"A", "a"}));
  EXPECT_FALSE(map.setScanTypes({"A", ""}));
  EXPECT_EQ(1u, map.getScanTypes().size());
  EXPECT_EQ(map.getScan(""), map.getScan(nullptr));
  ASSERT_TRUE(map.setScanTypes({"A", "B"}));
  EXPECT_EQ(map.getScan("A"), map.getScan(""));
  EXPECT_EQ(map.getScan("B"), map.getScan("b"));
  EXPECT_EQ(nullptr, map.getScan("C"));
  EXPECT_NE(nullptr, map.getScan(nullptr));

  unsigned char small[15];
  memset(small, 0x5a, sizeof(small));
  EXPECT_FALSE(map.calculateChecksum(small, sizeof(small)));
  EXPECT_EQ(0x5a, small[0]);
  unsigned char big[20];
  memset(big, 0x5a, sizeof(big));
  ASSERT_TRUE(map.calculateChecksum(big, sizeof(big)));
  for (int i = 16; i < 20; ++i)
    EXPECT_EQ(0, big[i]);

  struct Path
  {
    const char *base, *file, *real;
  } paths[] = {{"/maps", "a.map", "/maps/a.map"},
               {"/maps/", "a.map", "/maps/a.map"},
               {"/maps", "/abs/a.map", "/abs/a.map"},
               {"/maps", "C:\\a.map", "C:\\a.map"},
               {"/maps", "1:\\a.map", "/maps/1:\\a.map"},
               {"", "a.map", "a.map"},
               {"/m%d", "a.map", "/m%d/a.map"}};
  for (const Path &p : paths)
    EXPECT_EQ(p.real, KxMapInterface::buildRealFileName(p.base, p.file, false)) << p.file;
  EXPECT_TRUE(KxMapInterface::isEmptyScanType(""));
  EXPECT_FALSE(KxMapInterface::isEmptyScanType(nullptr));
  EXPECT_FALSE(KxMapInterface::isEmptyScanType("MainLaser"));
  EXPECT_TRUE(KxMapInterface::isSummaryScanType(nullptr));

  struct Source
  {
    const char *base, *file, *stored;
  } sources[] = {{"/maps/", "/maps/a.map", "a.map"},
                 {"/maps", "/maps/a.map", "a.map"},
                 {"/maps", "/maps2/a.map", "/maps2/a.map"},
                 {"/maps", "/other/a.map", "/other/a.map"},
                 {"/maps", "/maps", ""}};
  for (const Source &s : sources)
  {
    map.setBaseDirectory(s.base);
    map.setSourceFileName("robot", s.file);
    KxMapId id;
    map.getMapId(&id);
    EXPECT_STREQ(s.stored, id.getFileName()) << s.base << " " << s.file;
    EXPECT_STREQ("robot", id.getSourceName());
  }
}

TEST(KxMapSimpleTest, ObjectParamsAndCategoryRaising)
{
  KxMapSimple map;
  loadLines(&map, {"2D-Map-Ex2", "CairnInfo: Params \"Alpha\" \"A1\" int",
                   "CairnInfo: Params \"Goal\" \"Speed\" int \"quoted text\"",
                   "RouteInfo: MacroTemplate x", "DATA"});
  KxArgumentBuilder *params = map.findMapObjectParamInfo("goal");
  ASSERT_NE(nullptr, params);
  EXPECT_EQ(3u, params->getArgc());
  EXPECT_STREQ("quoted text", params->getArg(2));
  EXPECT_EQ(params, map.findMapObjectParamInfo("Goal"));
  EXPECT_EQ(nullptr, map.findMapObjectParamInfo("Nothing"));
  // The category rose when the data began ("MacroTemplate").
  EXPECT_STREQ("2D-Map-Ex4", map.getMapCategory());

  KxArgumentBuilder newParams(512, '\0', false, true);
  newParams.addPlain("\"Width\" double");
  KxMapChangeDetails details;
  ASSERT_TRUE(map.setMapObjectParams("Beta", &newParams, &details));
  const std::list<KxArgumentBuilder *> *cairnInfo = map.getInfo("CairnInfo:");
  ASSERT_EQ(3u, cairnInfo->size());
  EXPECT_STREQ("Params \"Beta\" \"Width\" double",
               (*std::next(cairnInfo->begin()))->getFullString());
  EXPECT_EQ((std::vector<std::string>{"CairnInfo: Params \"Beta\" \"Width\" double"}),
            parentTexts(details.getChangedInfoLines("CairnInfo:", 1)));
  ASSERT_TRUE(map.setMapObjectParams("Goal", nullptr));
  EXPECT_EQ(nullptr, map.findMapObjectParamInfo("Goal"));
  EXPECT_EQ(2u, map.getInfo("CairnInfo:")->size());
  EXPECT_FALSE(map.setMapObjectParams("", &newParams));

  KxMapSimple plain;
  loadLines(&plain, {"2D-Map", "TaskInfo: Task t", "DATA"});
  EXPECT_STREQ("2D-Map", plain.getMapCategory());
}

TEST(KxMapSimpleTest, CopyCloneAndSet)
{
  KxMapSimple map;
  loadLines(&map, {"2D-Map-Ex", "Sources: A B", "ANumPoints: 2", "MapInfo: Thing",
                   "Cairn: Goal 1 2 0 \"\" ICON \"g\"", "Odd: line", "A_DATA", "1 1", "2 2",
                   "B_DATA", "3 3"});
  map.setSourceFileName("robot", "a.map");

  KxMapInterface *clone = map.clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_TRUE(clone->getRemainder()->empty());
  KxMapId a, b;
  map.getMapId(&a);
  clone->getMapId(&b);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(2u, clone->getPoints("A")->size());
  delete clone;

  KxMapSimple target;
  ASSERT_TRUE(target.set(&map));
  // The content is copied; the target keeps its own category, and its
  // scans take the data through setPoints (sorted, bounds from the data).
  EXPECT_STREQ("2D-Map", target.getMapCategory());
  EXPECT_EQ(map.getScanTypes(), target.getScanTypes());
  for (const char *type : {"A", "B"})
  {
    std::vector<KxPose> expected = *map.getPoints(type);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), target.getPoints(type)->size()) << type;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.getPoints(type)->begin()));
    EXPECT_TRUE(target.getPointsAreSorted(type));
  }
  EXPECT_EQ(3, target.getNumPoints(nullptr));
  EXPECT_EQ(1u, target.getMapInfo()->size());
  EXPECT_EQ(1u, target.getMapObjects()->size());
  EXPECT_EQ(1u, target.getRemainder()->size());
  KxMapId copiedId;
  target.getMapId(&copiedId);
  EXPECT_TRUE(copiedId == a);
  EXPECT_FALSE(target.set(nullptr));
  EXPECT_TRUE(target.set(&target));
  EXPECT_EQ(3, target.getNumPoints(nullptr));

  target.clear();
  EXPECT_EQ(0, target.getNumPoints(nullptr));
  EXPECT_TRUE(target.getRemainder()->empty());
  EXPECT_STREQ("", target.getFileName());
}
