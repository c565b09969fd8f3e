#include "ScanTestUtil.h"

#include <algorithm>
#include <random>

using namespace scantest;

namespace
{

std::pair<double, double> polar(double range, double degrees)
{
  return {range * cos(degrees * DEG), range * sin(degrees * DEG)};
}

std::vector<int> beamsOf(const Scan *scan)
{
  std::vector<int> out;
  for (int i = 0; i < scan->count; ++i)
    out.push_back(ScanPoints(scan)[i].beam);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ScanFilters, KeepAndReduce)
{
  std::vector<std::pair<double, double>> pts = {{0, 7999}, {0, 8000}, {10, 8001}, {20, 3000}};
  ScanPtr scan(scanOf(pts));
  ScanFilterMaxRange(scan.get(), 8000);
  EXPECT_EQ(beamsOf(scan.get()), (std::vector<int>{0, 3}));

  ScanPtr marked(scanOf({{0, 1000}, {10, 1000}, {20, 1000}, {30, 1000}}));
  ScanPoints(marked.get())[1].line = 0;
  ScanPoints(marked.get())[3].line = 2;
  ScanPoints(marked.get())[0].reflectance = 31;
  ScanPoints(marked.get())[2].reflectance = 32;
  ScanPtr copy(ScanDup(marked.get()));
  ScanKeepLinePoints(marked.get());
  EXPECT_EQ(beamsOf(marked.get()), (std::vector<int>{1, 3}));
  ScanKeepReflectors(copy.get());
  EXPECT_EQ(beamsOf(copy.get()), (std::vector<int>{2}));

  // Radius 50: a group takes the points closer than 100 mm to its first.
  Pose pose = {0, 0, 0.5};
  ScanPtr dense(
      scanOf({{0, 2000}, {30, 2000}, {60, 2000}, {99, 2000}, {100, 2000}, {300, 2000}}, pose));
  ScanPoints(dense.get())[0].line = 4;
  ScanReducePoints(dense.get(), 50);
  ASSERT_EQ(dense->count, 3);
  const ScanPoint *p = ScanPoints(dense.get());
  EXPECT_NEAR(p[0].x, (0 + 30 + 60 + 99) / 4.0, 1e-9);
  EXPECT_EQ(p[0].weight, 4);
  EXPECT_EQ(p[0].line, 4);
  EXPECT_NEAR(p[0].range, hypot(p[0].x, 2000), 1e-3);
  EXPECT_NEAR(p[0].bearing, NormAngle(atan2(2000, p[0].x) - 0.5), 1e-6);
  EXPECT_EQ(p[1].weight, 1); // 100 is not closer than 100 mm to 0
  EXPECT_EQ(p[1].x, 100);
  EXPECT_EQ(p[2].weight, 1);
  EXPECT_EQ(p[2].x, 300);

  ScanFilterMaxRange(nullptr, 1);
  ScanReducePoints(nullptr, 50);
}

TEST(ScanFilters, SensorsOverlap)
{
  ScanPtr a(ScanNew(0)), b(ScanNew(0));
  a->maxRange = b->maxRange = 3000;
  a->meanRange = b->meanRange = 1000;
  b->pose.pose.x = 4000;
  EXPECT_TRUE(ScanSensorsOverlap(a.get(), b.get()));
  b->pose.pose.x = 4001; // beyond 2 x (1000 + 1000)
  EXPECT_FALSE(ScanSensorsOverlap(a.get(), b.get()));
  a->meanRange = b->meanRange = 5000;
  b->pose.pose.x = 6000;
  EXPECT_TRUE(ScanSensorsOverlap(a.get(), b.get()));
  b->pose.pose.x = 6001; // beyond 3000 + 3000
  EXPECT_FALSE(ScanSensorsOverlap(a.get(), b.get()));
  EXPECT_FALSE(ScanSensorsOverlap(a.get(), nullptr));
}

TEST(ProjectionFilter, ThinWallSeenFromTheOtherSide)
{
  // Both scanners see one thin wall (y = 0), from its two sides.
  std::vector<std::pair<double, double>> below, above;
  for (int i = 0; i <= 80; ++i)
  {
    below.emplace_back(2000 - 50 * i, 0);
    above.emplace_back(-2000 + 50 * i, 0);
  }
  ScanPtr a(scanOf(below, Pose{0, -1000, 0})), b(scanOf(above, Pose{0, 1000, 0}));
  double ra = -1, rb = -1;
  ScanProjectionFilterPair(a.get(), b.get(), &ra, &rb, 2.0 / 3);
  EXPECT_GT(ra, 2.0 / 3);
  EXPECT_EQ(rb, 0);        // not run
  EXPECT_EQ(a->count, 81); // too much marked: not filtered
  EXPECT_EQ(b->count, 81);

  // The same scan seen from its own side is all visible.
  ScanPtr c(scanOf(below, Pose{0, -1000, 0})), d(scanOf(below, Pose{0, -1000, 0}));
  ScanProjectionFilterPair(c.get(), d.get(), &ra, &rb, 2.0 / 3);
  EXPECT_EQ(ra, 0);
  EXPECT_EQ(rb, 0);
  EXPECT_EQ(c->count, 81);
}

TEST(ProjectionFilter, HiddenBehindANearerObject)
{
  // From the viewpoint (0, 0): a near wall (y = 1000) from 73.3 to 106.7
  // degrees, and a far wall (y = 4000) that the scan saw from elsewhere.
  std::vector<std::pair<double, double>> pts;
  const double far[] = {58, 63, 68, 72, 76, 80.5, 85, 89.5, 94, 98.5, 103, 108, 112, 116.5, 121};
  for (double deg : far)
    pts.emplace_back(4000 / tan(deg * DEG), 4000);
  for (double x : {300, 100, -100, -300})
    pts.emplace_back(x, 1000);
  ScanPtr scan(scanOf(pts, Pose{5000, 0, 0}));
  double ratio = ScanProjectionFilter(scan.get(), 0, 0, nullptr, 2.0 / 3);
  // Behind the near wall, and within 2 degrees of its edges: 72 .. 108.
  EXPECT_NEAR(ratio, 9.0 / 19, 1e-12);
  EXPECT_EQ(beamsOf(scan.get()), (std::vector<int>{0, 1, 2, 12, 13, 14, 15, 16, 17, 18}));
  // The removed points weigh on the last kept point before them.
  int weight = 0;
  for (int i = 0; i < scan->count; ++i)
  {
    const ScanPoint &p = ScanPoints(scan.get())[i];
    weight += p.weight;
    if (p.beam == 2)
    {
      EXPECT_EQ(p.weight, 10);
    }
  }
  EXPECT_EQ(weight, 19);
}

TEST(ProjectionFilter, AgainstAFrame)
{
  auto arc = [](double range, double from, double to, double step)
  {
    std::vector<std::pair<double, double>> out;
    for (double deg = from; deg <= to + 1e-9; deg += step)
      out.push_back(polar(range, deg));
    return out;
  };
  // A frame segment 999 mm nearer leaves the scan alone; 1001 mm hides it.
  for (double frameRange : {2001.0, 1999.0})
  {
    ScanPtr scan(scanOf(arc(3000, 78, 102, 6)));
    ScanPtr frame(scanOf(arc(frameRange, 78, 102, 6)));
    double ratio = ScanProjectionFilter(scan.get(), 0, 0, frame.get(), 2.0 / 3);
    if (frameRange > 2000)
    {
      EXPECT_EQ(ratio, 0);
      EXPECT_EQ(scan->count, 5);
    }
    else
    {
      EXPECT_EQ(ratio, 1);
      EXPECT_EQ(scan->count, 5); // all marked: beyond the ratio, not filtered
    }
  }

  // A part of the scan that the frame does not see at all goes.
  std::vector<std::pair<double, double>> pts = arc(3000, 78, 102, 6);
  for (auto p : arc(3000, 150, 174, 6))
    pts.push_back(p);
  ScanPtr scan(scanOf(pts));
  ScanPtr frame(scanOf(arc(2500, 78, 102, 6)));
  double ratio = ScanProjectionFilter(scan.get(), 0, 0, frame.get(), 2.0 / 3);
  EXPECT_EQ(ratio, 0.5);
  EXPECT_EQ(beamsOf(scan.get()), (std::vector<int>{0, 1, 2, 3, 4}));

  EXPECT_EQ(ScanProjectionFilter(nullptr, 0, 0, nullptr, 1), 0);
}

TEST(ProjectionFilter, RandomScansKeepTheirWeight)
{
  // Clutter from random places: whatever is removed is counted on the kept
  // points, and a scan with too much marked stays whole.
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> coord(-4000, 4000);
  for (int round = 0; round < 200; ++round)
  {
    std::vector<std::pair<double, double>> pa, pb;
    int na = 1 + static_cast<int>(rng() % 300), nb = static_cast<int>(rng() % 300);
    for (int i = 0; i < na; ++i)
      pa.emplace_back(coord(rng), coord(rng));
    for (int i = 0; i < nb; ++i)
      pb.emplace_back(coord(rng), coord(rng));
    ScanPtr a(scanOf(pa, Pose{coord(rng), coord(rng), 0})),
        b(scanOf(pb, Pose{coord(rng), coord(rng), 1}));
    ScanSortPoints(a.get());
    ScanSortPoints(b.get());
    double ra, rb;
    ScanProjectionFilterPair(a.get(), b.get(), &ra, &rb, 2.0 / 3);
    int weight = 0;
    for (int i = 0; i < a->count; ++i)
      weight += ScanPoints(a.get())[i].weight;
    ASSERT_GE(ra, 0);
    ASSERT_LE(ra, 1);
    if (ra > 2.0 / 3)
    {
      ASSERT_EQ(a->count, na);
    }
    else if (a->count > 0)
    {
      ASSERT_EQ(weight, na) << "round " << round;
    }
  }
}

TEST(ScanFilters, Comparisons)
{
  ScanPoint a = {}, b = {};
  a.bearing = 0.1f;
  b.bearing = 0.2f;
  EXPECT_EQ(ScanPointBearingOrder(&a, &b), -1);
  EXPECT_EQ(ScanPointBearingOrder(&b, &a), 1);
  EXPECT_EQ(ScanPointBearingOrder(&a, &a), 0);
  PointPair p = {0, 0, 3, 4}, q = {1, 1, 1, 2};
  EXPECT_EQ(PointPairCompareDistance(&p, &q), 1);
  EXPECT_EQ(PointPairCompareDistance(&q, &p), -1);
  EXPECT_EQ(PointPairCompareDistance(&p, &p), 0);
}

} // namespace
