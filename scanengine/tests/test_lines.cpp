#include "ScanTestUtil.h"

using namespace scantest;

namespace
{

// Angle between a fitted line's normal and a wall's direction, from a right angle.
double angleToWall(const ScanLine &l, const Wall &w)
{
  double wa = atan2(w.y2 - w.y1, w.x2 - w.x1);
  double la = atan2(l.a, -l.b); // the line's direction (-b, a)
  return fabs(NormAngleMod(la - wa, M_PI));
}

double distToInfiniteWall(double x, double y, const Wall &w)
{
  double ex = w.x2 - w.x1, ey = w.y2 - w.y1;
  return fabs((x - w.x1) * ey - (y - w.y1) * ex) / hypot(ex, ey);
}

TEST(LineExtraction, LShapedWall)
{
  // Two walls meeting at a right angle, seen from the origin.
  std::vector<Wall> walls = {{-2500, 2000, 2000, 2000}, {2000, 2000, 2000, -3000}};
  Pose scanner = {0, 0, 0.2};
  PoseGauss robot = {scanner, Matrix3Zero};
  for (int kind : {1, 4})
  {
    std::vector<uint16_t> ranges = castRanges(scanner, 361, -M_PI / 2, M_PI / 2, walls);
    ScanPtr scan(ScanFromRanges(361, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, nullptr,
                                -M_PI / 2, M_PI / 2, 65535, SWEEP));
    LinesPtr lines(LineScanExtract(scan.get(), kind));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->count, 2) << "kind " << kind;
    EXPECT_STREQ(lines->name, scan->name);
    for (int i = 0; i < 2; ++i)
    {
      const ScanLine &l = LineScanLines(lines.get())[i];
      // Which wall: the nearer to the line's middle.
      double mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
      const Wall &w = distToInfiniteWall(mx, my, walls[0]) < distToInfiniteWall(mx, my, walls[1])
                          ? walls[0]
                          : walls[1];
      EXPECT_LT(distToInfiniteWall(l.x1, l.y1, w), 5) << "kind " << kind << " line " << i;
      EXPECT_LT(distToInfiniteWall(l.x2, l.y2, w), 5) << "kind " << kind << " line " << i;
      EXPECT_LT(angleToWall(l, w), 0.5 * M_PI / 180) << "kind " << kind << " line " << i;
      EXPECT_GT(l.length, 1500);
      EXPECT_LE(l.mse, LineKind(kind)->fitDist * LineKind(kind)->fitDist);
      EXPECT_EQ(l.link, -1);
      // Both reach near the corner.
      EXPECT_LT(std::min(hypot(l.x1 - 2000, l.y1 - 2000), hypot(l.x2 - 2000, l.y2 - 2000)), 150);
    }
  }
}

TEST(LineExtraction, StraightRunAndItsEnds)
{
  std::vector<std::pair<double, double>> pts;
  addSegment(pts, -1000, 2000, 1000, 2000, 20);
  // The first and last points lie off the line: the ends are projections.
  pts.front().second += 8;
  pts.back().second -= 8;
  ScanPtr scan(scanOf(pts));
  LinesPtr lines(LineScanExtract(scan.get(), 1));
  ASSERT_EQ(lines->count, 1);
  const ScanLine &l = LineScanLines(lines.get())[0];
  EXPECT_EQ(l.first, 0);
  EXPECT_EQ(l.last, scan->count - 1);
  double d1 = l.a * pts.front().first + l.b * pts.front().second + l.c;
  EXPECT_NEAR(l.x1, pts.front().first - d1 * l.a, 1e-9);
  EXPECT_NEAR(l.y1, pts.front().second - d1 * l.b, 1e-9);
  EXPECT_NE(l.y1, pts.front().second);
  EXPECT_NEAR(l.length, hypot(l.x2 - l.x1, l.y2 - l.y1), 1e-9);
  EXPECT_NEAR(l.spacing, l.length / (l.last - l.first), 1e-9);
  // (-b, a) runs from the first towards the last point.
  EXPECT_GT(-l.b * (pts.back().first - pts.front().first) +
                l.a * (pts.back().second - pts.front().second),
            0);
  for (int i = 0; i < scan->count; ++i)
    EXPECT_EQ(ScanPoints(scan.get())[i].line, 0);

  EXPECT_NEAR(LineDistance(&l, 0, 2100), 100, 1);
  EXPECT_NEAR(LineDistance(&l, 1300, 2000), 300, 1); // beyond the end: to the end point
}

TEST(LineExtraction, RunsAndSplits)
{
  // A run whose chord is shorter than the minimum gives no line, however
  // many points it has.
  std::vector<std::pair<double, double>> shortRun;
  addSegment(shortRun, 0, 2000, 200, 2000, 2);
  ScanPtr shortScan(scanOf(shortRun));
  LinesPtr none(LineScanExtract(shortScan.get(), 1));
  EXPECT_EQ(none->count, 0);

  // Kind 4: one point 100 mm off a straight wall of 50 points splits it.
  std::vector<std::pair<double, double>> wall;
  addSegment(wall, -1000, 2000, 1000, 2000, 2000.0 / 49);
  ASSERT_EQ(wall.size(), 50u);
  wall[25].second += 100;
  ScanPtr bumped(scanOf(wall));
  LinesPtr split(LineScanExtract(bumped.get(), 4));
  ASSERT_EQ(split->count, 2);
  for (int i = 0; i < split->count; ++i)
  {
    const ScanLine &l = LineScanLines(split.get())[i];
    EXPECT_FALSE(l.first < 25 && l.last > 25) << l.first << ".." << l.last;
  }
  EXPECT_EQ(ScanPoints(bumped.get())[25].line, -1);
  // The same wall without the bump is one line.
  wall[25].second -= 100;
  ScanPtr flat(scanOf(wall));
  LinesPtr one(LineScanExtract(flat.get(), 4));
  EXPECT_EQ(one->count, 1);

  // Kind 0: 20 mm spacing then 250 mm spacing ends the run at the change,
  // though 250 mm is below the largest gap.
  std::vector<std::pair<double, double>> spaced;
  for (int i = 0; i < 30; ++i)
    spaced.emplace_back(-3000 + 20 * i, 3000);
  for (int i = 0; i < 30; ++i)
    spaced.emplace_back(-3000 + 20 * 29 + 250 * (i + 1), 3000);
  ScanPtr change(scanOf(spaced));
  LinesPtr parts(LineScanExtract(change.get(), 0));
  ASSERT_EQ(parts->count, 2);
  EXPECT_EQ(LineScanLines(parts.get())[0].last, 29);
  EXPECT_EQ(LineScanLines(parts.get())[1].first, 30);

  // Fewer points than the minimum: no lines, no point on a line.
  std::vector<std::pair<double, double>> few;
  addSegment(few, 0, 2000, 1000, 2000, 250);
  ScanPtr fewScan(scanOf(few));
  ScanPoints(fewScan.get())[0].line = 7;
  LinesPtr empty(LineScanExtract(fewScan.get(), 1));
  EXPECT_EQ(empty->count, 0);
  for (int i = 0; i < fewScan->count; ++i)
    EXPECT_EQ(ScanPoints(fewScan.get())[i].line, -1);

  EXPECT_EQ(LineScanExtract(flat.get(), 6), nullptr);
  EXPECT_EQ(LineScanExtract(nullptr, 1), nullptr);
}

TEST(LineExtraction, Helpers)
{
  std::vector<std::pair<double, double>> pts = {{0, 0}, {100, 5}, {200, -30}, {300, 2}, {400, 0}};
  ScanPtr scan(scanOf(pts));
  const ScanPoint *p = ScanPoints(scan.get());
  double dmax;
  EXPECT_EQ(LineFarthestPoint(p, 5, 0, 1, 0, &dmax), 2);
  EXPECT_EQ(dmax, 30);
  EXPECT_EQ(LineFarthestPoint(p, 2, 0, 1, 0, &dmax), 1);
  EXPECT_EQ(dmax, 0);
  EXPECT_NEAR(LineMeanSquareDist(p, 5, 0, 1, 0), (25 + 900 + 4) / 5.0, 1e-9);
  double a, b, c;
  EXPECT_FALSE(LineFit(p, 5, &a, nullptr, &c));
  EXPECT_FALSE(LineFit(p, 0, &a, &b, &c));
  // An index outside the points is no out-of-bounds read.
  EXPECT_FALSE(LineSideBias(p, 5, -3, 0, 1, 0));
  EXPECT_FALSE(LineSideBias(p, 5, 9, 0, 1, 0));
}

TEST(LineExtraction, IntelLinesFitTheirPoints)
{
  LogPtr log(DataLogNew(dataFile("intel.log").c_str()));
  ASSERT_TRUE(log);
  int scans = 0, total = 0;
  double worst[LINE_KINDS] = {0};
  capture(
      [&]
      {
        while (Scan *raw = DataLogReadScan(log.get()))
        {
          ScanPtr scan(raw);
          ++scans;
          for (int kind : {1, 4})
          {
            const LineKindParams *k = LineKind(kind);
            LinesPtr lines(LineScanExtract(scan.get(), kind));
            ASSERT_TRUE(lines);
            total += lines->count;
            const ScanPoint *p = ScanPoints(scan.get());
            for (int i = 0; i < lines->count; ++i)
            {
              const ScanLine &l = LineScanLines(lines.get())[i];
              ASSERT_GE(l.length, k->minLength);
              ASSERT_LE(l.mse, k->fitDist * k->fitDist);
              for (int j = l.first; j <= l.last; ++j)
              {
                double d = fabs(l.a * p[j].x + l.b * p[j].y + l.c);
                worst[kind] = std::max(worst[kind], d);
                // No point of a line lies farther than 4 F from it (the
                // outlier limit of the fit).
                ASSERT_LE(d, 4 * k->fitDist) << "scan " << scans << " line " << i << " point " << j;
              }
            }
            // Every point marked with a line lies in that line's range.
            for (int j = 0; j < scan->count; ++j)
            {
              int li = p[j].line;
              ASSERT_LT(li, lines->count);
              if (li >= 0)
              {
                ASSERT_GE(j, LineScanLines(lines.get())[li].first);
                ASSERT_LE(j, LineScanLines(lines.get())[li].last);
              }
            }
          }
        }
      });
  EXPECT_EQ(scans, 910);
  EXPECT_GT(total, 910 * 4); // an office: several walls in every scan
  RecordProperty("worst_distance_kind1", std::to_string(worst[1]));
  RecordProperty("worst_distance_kind4", std::to_string(worst[4]));
}

} // namespace
