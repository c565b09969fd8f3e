#include "ScanTestUtil.h"

#include <algorithm>
#include <cstring>

using namespace scantest;

namespace
{

struct ProbDeleter
{
  void operator()(PoseProb *p) const { PoseProbFree(p); }
};
using ProbPtr = std::unique_ptr<PoseProb, ProbDeleter>;

PoseGauss gaussOf(double x, double y, double th, double vx, double vy, double vth)
{
  PoseGauss pg = PoseGaussZero;
  pg.pose = {x, y, th};
  pg.cov.m[0] = vx;
  pg.cov.m[4] = vy;
  pg.cov.m[8] = vth;
  return pg;
}

// A grid of nx x ny x nth cells of 200 mm and 2 degrees at the origin.
ProbPtr gridOf(int nx, int ny, int nth)
{
  ProbPtr p(PoseProbNew(PoseProbGrid, 200, 200, 0.03490658503988659, 0));
  PoseGrid *g = PoseProbGetGrid(p.get());
  EXPECT_TRUE(
      PoseGridResize(g, 200.0 * (nx - 1), 200.0 * (ny - 1), 0.03490658503988659 * (nth - 1)));
  std::fill(g->cells, g->cells + nx * ny * nth, 0.0f);
  return p;
}

float &cell(PoseGrid *g, int x, int y, int t)
{
  return g->cells[x + g->nx * (y + g->ny * t)];
}

} // namespace

TEST(PoseSearchBox, CoversTheUncertaintyAtKSigmas)
{
  double minX, minY, minTh, extX, extY, extTh;
  PoseGauss exact = gaussOf(1000, 2000, 0.5, 0, 0, 0);
  PoseSearchBox(&exact, 4, &minX, &minY, &minTh, &extX, &extY, &extTh);
  EXPECT_EQ(minX, 1000);
  EXPECT_EQ(minY, 2000);
  EXPECT_DOUBLE_EQ(minTh, 0.5);
  EXPECT_EQ(extX + extY + extTh, 0);

  PoseGauss axes = gaussOf(0, 0, 0, 100 * 100, 50 * 50, 0.01);
  PoseSearchBox(&axes, 2, &minX, &minY, nullptr, &extX, &extY, nullptr);
  EXPECT_NEAR(minX, -200, 1e-9);
  EXPECT_NEAR(minY, -100, 1e-9);
  EXPECT_NEAR(extX, 400, 1e-9);

  // A heading half-width beyond pi is capped: every heading is covered.
  PoseGauss lost = gaussOf(0, 0, 1, 1, 1, 4);
  PoseSearchBox(&lost, 4, nullptr, nullptr, &minTh, nullptr, nullptr, &extTh);
  EXPECT_DOUBLE_EQ(extTh, 2 * M_PI);
}

TEST(PoseGrid, ResizeKeepsCellsOfTheSameSizeAndRefusesHugeGrids)
{
  ProbPtr p = gridOf(5, 4, 3);
  PoseGrid *g = PoseProbGetGrid(p.get());
  cell(g, 2, 1, 1) = 0.5f;
  float *before = g->cells;
  EXPECT_TRUE(PoseGridResize(g, 800, 600, 0.0698));
  EXPECT_EQ(g->cells, before);
  EXPECT_EQ(cell(g, 2, 1, 1), 0.5f);

  // 1 km x 1 km at 200 mm x all headings: 6.5e9 cells are refused before
  // anything is allocated, and the grid stays as it was.
  Printed out = capture([&] { EXPECT_FALSE(PoseGridResize(g, 1e6, 1e6, 2 * M_PI)); });
  EXPECT_NE(out.err.find("too large"), std::string::npos);
  EXPECT_EQ(g->nx * g->ny * g->nth, 60);
  EXPECT_EQ(g->cells, before);
}

TEST(PoseGrid, MaximumAndEstimate)
{
  ProbPtr p = gridOf(12, 12, 9);
  PoseGrid *g = PoseProbGetGrid(p.get());
  int ix, iy, ith;
  EXPECT_EQ(PoseGridMax(g, &ix, &iy, &ith), 0);
  EXPECT_EQ(ix + iy + ith, 0);

  // Ties: the lower plane wins, then the lower row and column.
  cell(g, 7, 6, 5) = 0.9f;
  cell(g, 3, 8, 4) = 0.9f;
  cell(g, 2, 8, 4) = 0.9f;
  EXPECT_FLOAT_EQ(PoseGridMax(g, &ix, &iy, &ith), 0.9f);
  EXPECT_EQ(ix, 2);
  EXPECT_EQ(iy, 8);
  EXPECT_EQ(ith, 4);

  // A block around (5, 5, 4) and a second region 1.2 m away.
  std::fill(g->cells, g->cells + 12 * 12 * 9, 0.0f);
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y)
      cell(g, x, y, 4) = x == 5 && y == 5 ? 1.0f : 0.5f;
  cell(g, 11, 5, 4) = 0.3f;
  PoseGauss est;
  double second;
  int border;
  EXPECT_FLOAT_EQ(PoseGridEstimate(g, &est, &second, &border), 1.0f);
  EXPECT_NEAR(est.pose.x, 1000, 1e-6);
  EXPECT_NEAR(est.pose.y, 1000, 1e-6);
  EXPECT_NEAR(est.pose.th, 4 * g->cellTh, 1e-9);
  EXPECT_GT(est.cov.m[0], 0);
  EXPECT_EQ(est.cov.m[1], est.cov.m[3]);
  EXPECT_FLOAT_EQ(second, 0.3f);
  EXPECT_EQ(border, 0);

  // A maximum in the outermost column is at the border.
  cell(g, 11, 5, 4) = 2.0f;
  PoseGridEstimate(g, &est, &second, &border);
  EXPECT_EQ(border, 1);
  EXPECT_EQ(PoseGridEstimate(nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(PoseSamples, OneSampleIsItsOwnEstimate)
{
  PoseSample s = {1500, -700, 0.4, 2.5};
  PoseGauss est;
  double second = 0;
  EXPECT_DOUBLE_EQ(PoseSamplesEstimate(&s, 1, &est, &second, nullptr), 1.0);
  EXPECT_NEAR(est.pose.x, 1500, 1e-9);
  EXPECT_NEAR(est.pose.y, -700, 1e-9);
  EXPECT_NEAR(est.pose.th, 0.4, 1e-12);
  EXPECT_EQ(est.cov.m[0], 1e6);
  EXPECT_EQ(est.cov.m[8], 0.030461741978670857);
  EXPECT_EQ(second, -1);
}

TEST(OverlapWeigh, KeepsHypothesesThatExplainThePatch)
{
  // The map: a scan of the room; the patch: the same scan. The grid holds
  // the true pose (keeps its value), the true position turned by 90 degrees
  // (no point lands on a wall: scaled by 1e-8) and zero cells.
  std::vector<Wall> walls = room();
  Pose at = {5000, 3000, 0};
  std::vector<uint16_t> r = castRanges(at, 361, -M_PI / 2, M_PI / 2, walls);
  PoseGauss robot = {at, Matrix3Zero};
  ScanPtr map(ScanFromRanges(361, 1, 0, r.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI / 2,
                             M_PI / 2, 65535, 0));
  ScanPtr patch(ScanDup(map.get()));
  Scan *maps[] = {map.get()}, *patches[] = {patch.get()};

  ProbPtr p(PoseProbNew(PoseProbGrid, 100, 100, 0.03490658503988659, 0));
  PoseGrid *g = PoseProbGetGrid(p.get());
  g->minX = 3000;
  g->minY = 1000;
  g->minTh = 0;
  ASSERT_TRUE(PoseGridResize(g, 4000, 4000, M_PI / 2));
  std::fill(g->cells, g->cells + g->nx * g->ny * g->nth, 0.0f);
  cell(g, 20, 20, 0) = 0.7f;  // (5000, 3000, 0)
  cell(g, 20, 20, 45) = 0.7f; // (5000, 3000, 90 degrees)
  ASSERT_EQ(OverlapWeigh(maps, 1, patches, 1, 100, 100, p.get()), 0);
  EXPECT_FLOAT_EQ(cell(g, 20, 20, 0), 0.7f);
  EXPECT_NEAR(cell(g, 20, 20, 45), 0.7e-8, 0.7e-8 * 0.01);
  EXPECT_EQ(cell(g, 10, 10, 0), 0.0f);

  EXPECT_EQ(OverlapWeigh(maps, 0, patches, 1, 100, 100, p.get()), 2);
  EXPECT_EQ(OverlapWeigh(maps, 1, patches, 0, 100, 100, p.get()), 2);
  EXPECT_DOUBLE_EQ(MissPenalty(0), 1);
  EXPECT_NEAR(MissPenalty(1), 1e-8, 1e-20);
}

TEST(OverlapWeigh, AsksWhileItWorksAndEndsOnAStopOnly)
{
  // The same room as above; the loop search's two long steps ask whether to
  // stop (where a pause holds them): a "go on" changes nothing, a stop ends
  // the step as a failure.
  std::vector<Wall> walls = room();
  Pose at = {5000, 3000, 0};
  std::vector<uint16_t> r = castRanges(at, 361, -M_PI / 2, M_PI / 2, walls);
  PoseGauss robot = {at, Matrix3Zero};
  robot.cov.m[0] = robot.cov.m[4] = 1e5;
  robot.cov.m[8] = 0.01;
  ScanPtr map(ScanFromRanges(361, 1, 0, r.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI / 2,
                             M_PI / 2, 65535, 0));
  ScanPtr patch(ScanDup(map.get()));
  Scan *maps[] = {map.get()}, *patches[] = {patch.get()};
  const PoseGauss predicted = gaussOf(5000, 3000, 0, 1e6, 1e6, 0.05);
  // The grid's cells after init and weighing, or empty when a step failed.
  auto weigh = [&](const std::function<bool()> &stopWanted)
  {
    ProbPtr p(PoseProbNew(PoseProbGrid, 100, 100, 0.03490658503988659, 0));
    PoseGrid *g = PoseProbGetGrid(p.get());
    if (!PoseGridInit(g, &predicted, 16, maps, 1, stopWanted))
      return std::vector<float>();
    if (OverlapWeigh(maps, 1, patches, 1, 100, 100, p.get(), stopWanted) != 0)
      return std::vector<float>();
    return std::vector<float>(g->cells, g->cells + size_t(g->nx) * g->ny * g->nth);
  };
  const std::vector<float> plain = weigh({});
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(std::count_if(plain.begin(), plain.end(), [](float v) { return v > 0; }), 0);
  int asks = 0;
  EXPECT_EQ(weigh([&] { return ++asks, false; }), plain);
  EXPECT_GT(asks, 1);
  const int all = asks;
  for (int stopAt : {1, all / 2, all})
  {
    int n = 0;
    EXPECT_TRUE(weigh([&] { return ++n >= stopAt; }).empty()) << stopAt;
    EXPECT_EQ(n, stopAt) << "ends at the first stop";
  }
}
