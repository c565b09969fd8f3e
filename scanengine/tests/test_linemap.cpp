#include "ScanTestUtil.h"

#include "SgInternal.h"

#include <cstring>

using namespace scantest;

namespace
{

double direction(const ScanLine &l)
{
  return atan2(l.y2 - l.y1, l.x2 - l.x1);
}

// A 360-degree scan of walls from a scanner pose.
Scan *scanOfWalls(const Pose &at, const std::vector<Wall> &walls)
{
  std::vector<uint16_t> ranges = castRanges(at, 720, -M_PI, M_PI - M_PI / 360, walls);
  PoseGauss robot = {at, Matrix3Zero};
  return ScanFromRanges(720, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI,
                        M_PI - M_PI / 360, 65535, SWEEP);
}

TEST(LineMap, MergingLinesOfTwoScans)
{
  struct Case
  {
    const char *name;
    Pose a, b;   // the two scanners
    Wall wa, wb; // the wall each sees
    int lines;   // merged lines
  };
  const Case cases[] = {
      {"overlapping parts of one wall",
       {1500, -1500, 0},
       {3500, -1500, 0},
       {0, 0, 3000, 0},
       {2000, 0, 5000, 0},
       1},
      {"one part inside the other",
       {2500, -1500, 0},
       {2500, -1500, 0},
       {0, 0, 5000, 0},
       {1500, 0, 3000, 0},
       1},
      // A gap is not bridged: a line must reach into the other's extent.
      {"100 mm gap", {1500, -1500, 0}, {3500, -1500, 0}, {0, 0, 2450, 0}, {2550, 0, 5000, 0}, 2},
      {"200 mm apart sideways",
       {1500, -1500, 0},
       {3500, -1500, 0},
       {0, 0, 3000, 0},
       {2000, 200, 5000, 200},
       2},
      {"35 degrees apart",
       {1500, -1500, 0},
       {1500, -1500, 0},
       {0, 0, 3000, 0},
       {1500, 0, 1500 + 3000 * cos(35 * DEG), 3000 * sin(35 * DEG)},
       2},
      // Seen from both sides: opposite normals.
      {"both sides of one wall",
       {1500, -1500, 0},
       {2500, 1500, 0},
       {0, 0, 3000, 0},
       {1000, 0, 4000, 0},
       2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ScanPtr a(scanOfWalls(c.a, {c.wa})), b(scanOfWalls(c.b, {c.wb}));
    Scan *scans[] = {a.get(), b.get()};
    Scan *composite = nullptr;
    LinesPtr lines(LineScanComposite(scans, 2, 4, &composite));
    ScanPtr owned(composite);
    ASSERT_TRUE(lines);
    ASSERT_TRUE(composite);
    EXPECT_EQ(lines->count, c.lines);
    EXPECT_STREQ(lines->name, "Composite line scan from 2 scans.");
    EXPECT_STREQ(composite->name, "Composite scan from 2 scans.");
    EXPECT_EQ(composite->count, a->count + b->count); // no point shared by two lines
    // Every line's points lie in its range of the composite scan, on it.
    for (int k = 0; k < lines->count; ++k)
    {
      const ScanLine &l = LineScanLines(lines.get())[k];
      for (int i = l.first; i <= l.last; ++i)
      {
        const ScanPoint &p = ScanPoints(composite)[i];
        EXPECT_EQ(p.line, k);
        EXPECT_LT(fabs(l.a * p.x + l.b * p.y + l.c), 5);
      }
    }
    // The input points name their merged line.
    for (Scan *s : scans)
      for (int i = 0; i < s->count; ++i)
      {
        int line = ScanPoints(s)[i].line;
        ASSERT_TRUE(line >= 0 && line < lines->count);
        EXPECT_LT(
            LineDistance(&LineScanLines(lines.get())[line], ScanPoints(s)[i].x, ScanPoints(s)[i].y),
            5);
      }
    if (c.lines == 1)
    {
      const ScanLine &l = LineScanLines(lines.get())[0];
      double lo = std::min(c.wa.x1, c.wb.x1), hi = std::max(c.wa.x2, c.wb.x2);
      EXPECT_NEAR(std::min(l.x1, l.x2), lo, 30);
      EXPECT_NEAR(std::max(l.x1, l.x2), hi, 30);
      EXPECT_EQ(l.last - l.first + 1, composite->count);
      EXPECT_NEAR(l.spacing, l.length / composite->count, 1e-9);
    }
  }
  EXPECT_EQ(LineScanComposite(nullptr, 2, 4, nullptr), nullptr);
  Scan *none[] = {nullptr};
  EXPECT_EQ(LineScanComposite(none, 0, 4, nullptr), nullptr);
}

// The map lines of some scans as a map is made (merged, aligned, joined at
// corners), the composite scan and the merged line of every input point.
struct MadeLines
{
  std::vector<ScanLine> lines;
  std::vector<ScanPoint> composite;
  std::vector<int> pointLines;
  int extracted = 0; // lines of the scans before merging
};

// inOne: merged and aligned by LineScanCompositeAligned, no composite scan.
MadeLines makeLines(const std::vector<Scan *> &scans, bool inOne = false)
{
  MadeLines m;
  for (Scan *s : scans)
  {
    LinesPtr own(LineScanExtract(s, 4));
    m.extracted += own->count;
  }
  if (inOne)
  {
    LinesPtr lines(LineScanCompositeAligned(scans.data(), static_cast<int>(scans.size()), 4,
                                            M_PI / 2, nullptr));
    if (!lines)
      return m;
    LineScanConnectCorners(lines.get());
    m.lines.assign(LineScanLines(lines.get()), LineScanLines(lines.get()) + lines->count);
    for (Scan *s : scans)
      for (int i = 0; i < s->count; ++i)
        m.pointLines.push_back(ScanPoints(s)[i].line);
    return m;
  }
  Scan *composite = nullptr;
  LinesPtr lines(LineScanComposite(scans.data(), static_cast<int>(scans.size()), 4, &composite));
  ScanPtr ownedComposite(composite);
  if (!lines || composite == nullptr)
    return m;
  LineScanAlignMainDir(lines.get(), composite, M_PI / 2);
  LineScanConnectCorners(lines.get());
  m.lines.assign(LineScanLines(lines.get()), LineScanLines(lines.get()) + lines->count);
  m.composite.assign(ScanPoints(composite), ScanPoints(composite) + composite->count);
  for (Scan *s : scans)
    for (int i = 0; i < s->count; ++i)
      m.pointLines.push_back(ScanPoints(s)[i].line);
  return m;
}

// Field by field, to the bit (the composite scans when both have one).
void expectSameLines(const MadeLines &a, const MadeLines &b)
{
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < a.lines.size(); ++i)
  {
    const ScanLine &x = a.lines[i], &y = b.lines[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(x.first, y.first);
    EXPECT_EQ(x.last, y.last);
    EXPECT_EQ(x.link, y.link);
    for (auto f : {&ScanLine::x1, &ScanLine::y1, &ScanLine::x2, &ScanLine::y2, &ScanLine::length,
                   &ScanLine::spacing, &ScanLine::a, &ScanLine::b, &ScanLine::c, &ScanLine::mse})
      ASSERT_EQ(x.*f, y.*f);
  }
  if (!a.composite.empty() && !b.composite.empty())
  {
    ASSERT_EQ(a.composite.size(), b.composite.size());
  }
  for (size_t i = 0; i < std::min(a.composite.size(), b.composite.size()); ++i)
  {
    const ScanPoint &p = a.composite[i], &q = b.composite[i];
    ASSERT_TRUE(p.x == q.x && p.y == q.y && p.beam == q.beam && p.line == q.line) << i;
  }
  EXPECT_TRUE(a.pointLines == b.pointLines);
}

// The lines of many scans are merged with the lines listed by grid cell,
// each line tried only with its neighbours: the result must be the plain
// walk's over every pair, to the bit, wherever the lines lie.
TEST(LineMap, MergingByCellGivesTheWalksLines)
{
  auto box = [](double x, double y, double w, double h)
  {
    return std::vector<Wall>{
        {x, y, x + w, y}, {x + w, y, x + w, y + h}, {x + w, y + h, x, y + h}, {x, y + h, x, y}};
  };
  auto with = [](std::vector<Wall> a, const std::vector<Wall> &b)
  {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case
  {
    const char *name;
    std::vector<Wall> walls;
    std::vector<Pose> scanners;
    std::vector<std::pair<double, double>> stray; // one more scan of loose points
  };
  std::vector<Pose> corridor, spread;
  for (int i = 0; i < 20; ++i)
    corridor.push_back({1000.0 + 2000 * i, 1000, 0.1 * i});
  for (int i = 0; i < 8; ++i)
    spread.push_back({-3000.0 + 900 * i, -1900.0 + 500 * (i % 3), 0.3 * i});
  const Case cases[] = {
      // Walls just either side of the cell borders (every 2 m), in all four
      // quadrants.
      {"across cell borders",
       with(box(-4010, -2010, 8030, 4050),
            {{-1990, -1000, -1990, 1000}, {2010, -1000, 2010, 1000}}),
       spread,
       {}},
      // 40 m walls: the merged lines span twenty cells and more.
      {"long corridor", {{0, 0, 40000, 0}, {40000, 2000, 0, 2000}, {0, 2000, 0, 0}}, corridor, {}},
      {"diagonal walls",
       {{-5000, -5000, 5000, 5000}, {-5000, -3000, 3000, 5000}, {-4000, 2000, 4000, -6000}},
       {{-2000, -500, 0}, {0, 500, 1}, {1500, -500, 2}, {-500, 0, 3}},
       {}},
      // Two copies of a room 100 m apart, and points on no line: close to
      // cell corners, far from every line, and beyond the search's rings.
      {"far apart copies and loose points",
       with(box(0, 0, 9000, 5000), box(100000, 0, 9000, 5000)),
       {{2000, 2000, 0}, {7000, 3000, 1}, {102000, 2000, 0}, {107000, 3000, 1}},
       {{4000, 2000},
        {6000, -2000},
        {50000, 2500},
        {-80000, 90000},
        {300000, -1},
        {104000.5, 4000}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<ScanPtr> owned;
    std::vector<Scan *> scans;
    for (const Pose &at : c.scanners)
    {
      owned.emplace_back(scanOfWalls(at, c.walls));
      scans.push_back(owned.back().get());
    }
    if (!c.stray.empty())
    {
      owned.emplace_back(scanOf(c.stray));
      scans.push_back(owned.back().get());
    }
    MadeLines indexed = makeLines(scans);
    MadeLines walked;
    {
      sg::LineWalkScope walk;
      walked = makeLines(scans);
    }
    ASSERT_FALSE(indexed.lines.empty());
    EXPECT_LT(indexed.lines.size(), static_cast<size_t>(indexed.extracted)); // lines did merge
    ASSERT_FALSE(indexed.composite.empty());
    expectSameLines(indexed, walked);
    // Merged and aligned in one, without the composite copy: the same.
    expectSameLines(makeLines(scans, true), walked);
  }
}

TEST(LineMap, MainDirectionAndAlignment)
{
  // 5 m at 0 degrees, 1 m at 4 degrees (joins its group), 1 m at 8 degrees.
  auto at = [](double x, double y, double len, double deg)
  { return lineOf(x, y, x + len * cos(deg * DEG), y + len * sin(deg * DEG)); };
  LinesPtr ls = linesOf({at(0, 0, 5000, 0), at(0, 2000, 1000, 4), at(0, 4000, 1000, 98)});
  double weight = 0;
  double mu = LineScanMainDir(ls.get(), M_PI / 2, 0.075 * M_PI / 2, &weight);
  EXPECT_NEAR(mu, 1000 * 4 * DEG / 6000, 1e-12);
  EXPECT_NEAR(weight, 6000, 1e-9);

  ScanLine before8 = LineScanLines(ls.get())[2];
  ScanLine before4 = LineScanLines(ls.get())[1];
  EXPECT_NEAR(LineScanAlignMainDir(ls.get(), nullptr, M_PI / 2), mu, 1e-12);
  const ScanLine *l = LineScanLines(ls.get());
  EXPECT_NEAR(direction(l[0]), mu, 1e-12);
  EXPECT_NEAR(direction(l[1]), mu, 1e-12);
  EXPECT_NEAR(hypot(l[1].a, l[1].b), 1, 1e-12);
  // About its middle, keeping its length.
  EXPECT_NEAR((l[1].x1 + l[1].x2) / 2, (before4.x1 + before4.x2) / 2, 1e-9);
  EXPECT_NEAR((l[1].y1 + l[1].y2) / 2, (before4.y1 + before4.y2) / 2, 1e-9);
  EXPECT_NEAR(l[1].length, 1000 * cos(4 * DEG - mu), 1e-6);
  EXPECT_EQ(memcmp(&l[2], &before8, sizeof(ScanLine)), 0);

  // 4000 mm in all is not enough for a main direction.
  LinesPtr short_ = linesOf({at(0, 0, 2000, 0), at(0, 500, 2000, 3)});
  ScanLine kept = LineScanLines(short_.get())[1];
  EXPECT_EQ(LineScanMainDir(short_.get(), M_PI / 2, 0.1, &weight), INFINITY);
  EXPECT_EQ(weight, 0);
  EXPECT_EQ(LineScanAlignMainDir(short_.get(), nullptr, M_PI / 2), INFINITY);
  EXPECT_EQ(memcmp(&LineScanLines(short_.get())[1], &kept, sizeof(ScanLine)), 0);
  EXPECT_EQ(LineScanMainDir(nullptr, M_PI / 2, 0.1, nullptr), INFINITY);
}

TEST(LineMap, CornersAndJoins)
{
  // Ends 150 mm short of their intersection: a closed corner.
  LinesPtr near = linesOf({lineOf(0, 0, 1850, 0), lineOf(2000, 150, 2000, 2000)});
  LineScanConnectCorners(near.get());
  const ScanLine *l = LineScanLines(near.get());
  EXPECT_EQ(l[0].x2, 2000);
  EXPECT_EQ(l[0].y2, 0);
  EXPECT_EQ(l[1].x1, 2000);
  EXPECT_EQ(l[1].y1, 0);
  EXPECT_EQ(l[0].length, 2000);
  EXPECT_EQ(l[1].length, 2000);
  EXPECT_EQ(l[0].link, 1);
  EXPECT_EQ(l[1].link, -1); // the last line never links

  // 250 mm short: no corner, only the join draws both ends half-way.
  LinesPtr far = linesOf({lineOf(0, 0, 1750, 0), lineOf(2000, 250, 2000, 2000)});
  LineScanConnectCorners(far.get());
  l = LineScanLines(far.get());
  EXPECT_EQ(l[0].link, 1);
  EXPECT_NEAR(l[0].x2, 1875, 1e-9);
  EXPECT_NEAR(l[0].y2, 0, 1e-9);
  EXPECT_NEAR(l[1].x1, 2000, 1e-9);
  EXPECT_NEAR(l[1].y1, 125, 1e-9);
  EXPECT_NEAR(l[1].length, 1875, 1e-9);

  // 250 mm past the intersection, which lies within both: trimmed to it.
  LinesPtr crossing = linesOf({lineOf(0, 0, 2250, 0), lineOf(2000, -250, 2000, 2000)});
  LineScanConnectCorners(crossing.get());
  l = LineScanLines(crossing.get());
  EXPECT_EQ(l[0].x2, 2000);
  EXPECT_EQ(l[1].y1, 0);

  // Parallel lines have no corner; an end more than 400 mm from every start
  // has no join.
  LinesPtr parallel = linesOf({lineOf(0, 0, 1000, 0), lineOf(0, 1000, 1000, 1000)});
  LineScanConnectCorners(parallel.get());
  EXPECT_EQ(LineScanLines(parallel.get())[0].link, -1);
  EXPECT_EQ(LineScanLines(parallel.get())[0].x2, 1000);
  LineScanConnectCorners(nullptr);
}

TEST(LineMap, TotalLength)
{
  LinesPtr ls = linesOf({lineOf(0, 0, 3000, 4000), lineOf(0, 0, 100, 0)});
  EXPECT_NEAR(LineScanTotalLength(ls.get()), 5100, 1e-9);
  EXPECT_EQ(LineScanTotalLength(nullptr), 0);
}

// ---- the real office log ----

// The building's axes (modulo 90 degrees) from the directions between
// neighbouring points, weighted by their distance.
double buildingAxis(Scan *const *scans, int n)
{
  double sx = 0, sy = 0;
  for (int k = 0; k < n; ++k)
  {
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 1; i < scans[k]->count; ++i)
    {
      double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, d = hypot(dx, dy);
      if (d < 20 || d > 200)
        continue;
      double a = 4 * atan2(dy, dx);
      sx += d * cos(a);
      sy += d * sin(a);
    }
  }
  return atan2(sy, sx) / 4;
}

TEST(LineMap, OfficeLogAtTrueMap)
{
  LogPtr log(DataLogNew(dataFile("intel.log").c_str()));
  std::vector<Pose> truth = readTruthFile(dataFile("intel.truth"));
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  capture(
      [&]
      {
        while (scans.size() < 100)
        {
          Scan *s = DataLogReadScan(log.get());
          if (s == nullptr)
            break;
          owned.emplace_back(s);
          scans.push_back(s);
        }
      });
  ASSERT_EQ(scans.size(), 100u);
  for (size_t k = 0; k < scans.size(); ++k)
  {
    PoseGauss at = {truth[k], Matrix3Zero};
    ScanSetPose(scans[k], &at);
  }
  double axis = buildingAxis(scans.data(), 100);

  // Merged by cell as by the walk over every pair, on real data.
  MadeLines indexed = makeLines(scans), walked;
  {
    sg::LineWalkScope walk;
    walked = makeLines(scans);
  }
  expectSameLines(indexed, walked);
  expectSameLines(makeLines(scans, true), walked);

  // As the map is made: merged lines, aligned, joined at corners.
  Scan *composite = nullptr;
  LinesPtr lines(LineScanComposite(scans.data(), 100, 4, &composite));
  ScanPtr ownedComposite(composite);
  ASSERT_TRUE(lines);
  double mu = LineScanAlignMainDir(lines.get(), composite, M_PI / 2);
  LineScanConnectCorners(lines.get());
  printf("Total length ls: %f\n", LineScanTotalLength(lines.get()));
  printf("%d lines, main direction %.3f deg, building axis %.3f deg\n", lines->count, mu / DEG,
         axis / DEG);

  EXPECT_LT(fabs(NormAngleMod(mu - axis, M_PI / 2)), 1 * DEG);
  EXPECT_GT(LineScanTotalLength(lines.get()), 50000);
  // Most walls end in a joined corner.
  int links = 0, closed = 0;
  const ScanLine *l = LineScanLines(lines.get());
  for (int k = 0; k < lines->count; ++k)
  {
    if (l[k].link < 0)
      continue;
    ++links;
    const ScanLine &next = l[l[k].link];
    double gap = hypot(l[k].x2 - next.x1, l[k].y2 - next.y1);
    EXPECT_LT(gap, 200);
    closed += gap == 0;
  }
  EXPECT_GE(links, 10);
  EXPECT_GE(2 * closed, links);
  // Lines near the main direction lie on it.
  int aligned = 0;
  for (int k = 0; k < lines->count; ++k)
    aligned += fabs(NormAngleMod(atan2(-l[k].a, l[k].b) - mu, M_PI / 2)) < 1e-9;
  EXPECT_GE(2 * aligned, lines->count);
}

} // namespace
