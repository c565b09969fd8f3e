#include "ScanTestUtil.h"

#include <cstring>
#include <random>

using namespace scantest;

namespace
{

struct Motion
{
  double cx, cy, th, dx, dy;
};

// Pairs (a, b) with b = a turned by th about (cx, cy), then shifted.
std::vector<PointPair> moved(const std::vector<std::pair<double, double>> &a, const Motion &m,
                             double noise = 0, unsigned seed = 1)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0, noise > 0 ? noise : 1);
  std::vector<PointPair> out;
  for (auto &p : a)
  {
    double x = p.first - m.cx, y = p.second - m.cy;
    double bx = cos(m.th) * x - sin(m.th) * y + m.cx + m.dx;
    double by = sin(m.th) * x + cos(m.th) * y + m.cy + m.dy;
    if (noise > 0)
    {
      bx += n(rng);
      by += n(rng);
    }
    out.push_back({p.first, p.second, bx, by});
  }
  return out;
}

std::vector<std::pair<double, double>> cloud(int n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-4000, 4000);
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < n; ++i)
    out.emplace_back(u(rng) + 1000, u(rng) - 500);
  return out;
}

TEST(LeastSquare, RecoversRigidMotions)
{
  const Motion cases[] = {
      {0, 0, 0, 120, -40},        // pure shift
      {2500, -800, 0, 120, -40},  // the same about another centre
      {300, 400, M_PI / 2, 0, 0}, // a quarter turn about the centre
      {-1000, 2000, 0.3, 55, 800}, {5000, 5000, -2.5, -300, 10},
  };
  for (const Motion &m : cases)
  {
    std::vector<PointPair> pairs = moved(cloud(50, 7), m);
    double dx = 1, dy = 1, dth = 1;
    ASSERT_EQ(LeastSquare(pairs.data(), 50, m.cx, m.cy, &dx, &dy, &dth), 1);
    EXPECT_NEAR(dx, m.dx, 1e-9);
    EXPECT_NEAR(dy, m.dy, 1e-9);
    EXPECT_NEAR(dth, m.th, 1e-9);
  }
  // Outputs may be left out.
  std::vector<PointPair> pairs = moved(cloud(10, 3), cases[3]);
  double dth = 0;
  EXPECT_EQ(LeastSquare(pairs.data(), 10, 0, 0, nullptr, nullptr, &dth), 1);
  EXPECT_NEAR(dth, 0.3, 1e-9);
}

TEST(LeastSquare, NoisyPointsWithinTheExpectedError)
{
  // 200 points over 8 m with 20 mm noise: the heading to about
  // 20 / (sqrt(200) * 2300) rad, the shift to about 20 / sqrt(200) mm.
  Motion m = {1000, -500, 0.2, 350, -120};
  std::vector<PointPair> pairs = moved(cloud(200, 11), m, 20, 5);
  double dx, dy, dth;
  ASSERT_EQ(LeastSquare(pairs.data(), 200, m.cx, m.cy, &dx, &dy, &dth), 1);
  EXPECT_NEAR(dth, m.th, 3e-3 * 0.2 + 1e-3);
  EXPECT_NEAR(dx, m.dx, 6);
  EXPECT_NEAR(dy, m.dy, 6);
}

TEST(LeastSquare, DegenerateInputs)
{
  PointPair one = {1, 2, 3, 4};
  std::vector<PointPair> same(5, PointPair{100, 100, 200, 300});
  Printed p = capture(
      [&]
      {
        EXPECT_EQ(LeastSquare(&one, 1, 0, 0, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(LeastSquare(&one, 0, 0, 0, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(LeastSquare(nullptr, 5, 0, 0, nullptr, nullptr, nullptr), 0);
      });
  EXPECT_EQ(p.err, "");
  double dx = 7;
  p = capture([&] { EXPECT_EQ(LeastSquare(same.data(), 5, 0, 0, &dx, nullptr, nullptr), 0); });
  EXPECT_EQ(p.err, "LeastSquare: bad condition number\n");
  EXPECT_EQ(dx, 7);
}

// Points on a circle from angle a0 to a1 (degrees).
Scan *arcScan(double cx, double cy, double r, double a0, double a1, int n, Pose pose = {0, 0, 0})
{
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < n; ++i)
  {
    double a = (a0 + (a1 - a0) * i / (n - 1)) * DEG;
    pts.emplace_back(cx + r * cos(a), cy + r * sin(a));
  }
  return scanOf(pts, pose);
}

TEST(CircleFit, SampledCircles)
{
  ScanPtr quarter(arcScan(1000, 2000, 300, 0, 90, 30));
  Arc arc;
  ASSERT_TRUE(CircleFit(&arc, ScanPoints(quarter.get()), 0, 30));
  EXPECT_EQ(arc.first, 0);
  EXPECT_EQ(arc.end, 30);
  EXPECT_NEAR(arc.cx, 1000, 1e-6);
  EXPECT_NEAR(arc.cy, 2000, 1e-6);
  EXPECT_NEAR(arc.radius, 300, 1e-6);
  EXPECT_NEAR(arc.span, M_PI / 2, 1e-9);
  EXPECT_NEAR(arc.variance, 0, 1e-9);

  // A part of the points: the run's own indices.
  ASSERT_TRUE(CircleFit(&arc, ScanPoints(quarter.get()), 5, 20));
  EXPECT_EQ(arc.first, 5);
  EXPECT_EQ(arc.end, 20);
  EXPECT_NEAR(arc.radius, 300, 1e-6);
  EXPECT_NEAR(arc.span, 14 * 90.0 / 29 * DEG, 1e-9); // points 5 .. 19 of 30 over 90 degrees

  // Noise shows in the variance.
  ScanPtr noisy(arcScan(0, 0, 300, -80, 80, 40));
  for (int i = 0; i < 40; ++i)
    ScanPoints(noisy.get())[i].x += (i % 2 ? 3 : -3);
  ASSERT_TRUE(CircleFit(&arc, ScanPoints(noisy.get()), 0, 40));
  EXPECT_NEAR(arc.radius, 300, 3);
  EXPECT_GT(arc.variance, 1);
  EXPECT_LT(arc.variance, 20);
}

TEST(CircleFit, DegenerateRunsLeaveTheArc)
{
  ScanPtr line(scanOf({{0, 1000}, {100, 1000}, {200, 1000}, {300, 1000}, {400, 1000}}));
  ScanPtr circle(arcScan(0, 0, 300, 0, 90, 10));
  Arc arc = {-5, -5, 1, 2, 3, 4, 5};
  EXPECT_FALSE(CircleFit(&arc, ScanPoints(line.get()), 0, 5)); // collinear
  EXPECT_FALSE(CircleFit(&arc, ScanPoints(circle.get()), 0, 2));
  EXPECT_FALSE(CircleFit(&arc, ScanPoints(circle.get()), 3, 3));
  EXPECT_TRUE(CircleFit(&arc, ScanPoints(circle.get()), 0, 3));
  arc.first = -5;
  EXPECT_FALSE(CircleFit(nullptr, ScanPoints(circle.get()), 0, 10));
  EXPECT_EQ(arc.first, -5);
}

TEST(ArcScan, RunsOfMoreThanTenPoints)
{
  // Three runs split at gaps over 100 mm: 10 points (too few), 11, and a
  // last run of 15 that ends at the last point.
  std::vector<std::pair<double, double>> pts;
  auto ring = [&](double cx, double cy, int n)
  {
    for (int i = 0; i < n; ++i)
    {
      double a = (-60 + 120.0 * i / (n - 1)) * DEG;
      pts.emplace_back(cx + 300 * cos(a), cy + 300 * sin(a));
    }
  };
  ring(2000, 0, 10);
  ring(0, 3000, 11);
  ring(-3000, 500, 15);
  Pose pose = {100, 200, 0.25};
  ScanPtr scan(scanOf(pts, pose));
  strcpy(scan->name, "posts");
  std::unique_ptr<ArcScan, SgDeleter> arcs(ArcScanNew(scan.get()));
  ASSERT_TRUE(arcs);
  EXPECT_STREQ(arcs->name, "posts");
  EXPECT_EQ(arcs->pose.pose.th, 0.25);
  ASSERT_EQ(arcs->count, 2);
  const Arc *a = ArcScanArcs(arcs.get());
  EXPECT_EQ(a[0].first, 10);
  EXPECT_EQ(a[0].end, 21);
  EXPECT_NEAR(a[0].cy, 3000, 1e-6);
  EXPECT_EQ(a[1].first, 21);
  EXPECT_EQ(a[1].end, 36);
  EXPECT_NEAR(a[1].cx, -3000, 1e-6);

  // Turning about the arc scan's position.
  ArcScanRotate(arcs.get(), M_PI / 2);
  EXPECT_NEAR(a[0].cx, 100 - (3000 - 200), 1e-6);
  EXPECT_NEAR(a[0].cy, 200 + (0 - 100), 1e-6);
  EXPECT_NEAR(arcs->pose.pose.th, 0.25 + M_PI / 2, 1e-12);
  ArcScanRotate(arcs.get(), 3 * M_PI); // not normalised
  EXPECT_NEAR(arcs->pose.pose.th, 0.25 + 3.5 * M_PI, 1e-12);

  EXPECT_EQ(ArcScanNew(nullptr), nullptr);
  ScanPtr empty(ScanNew(0));
  std::unique_ptr<ArcScan, SgDeleter> none(ArcScanNew(empty.get()));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->count, 0);
}

} // namespace
