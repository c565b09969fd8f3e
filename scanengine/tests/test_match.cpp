#include "ScanTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace scantest;

namespace
{

// An 8 m x 7 m room with a pillar and a slanted cupboard, so that both
// directions and the heading are fixed by what a scanner sees.
std::vector<Wall> furnishedRoom()
{
  return {{0, 0, 8000, 0},          {8000, 0, 8000, 7000},    {8000, 7000, 0, 7000},
          {0, 7000, 0, 0},          {5000, 2000, 6000, 2000}, {6000, 2000, 6000, 3500},
          {6000, 3500, 5000, 3500}, {5000, 3500, 5000, 2000}, {1000, 5000, 2500, 5500}};
}

// A 270-degree scan of the walls taken at `truth`, placed at `placed`.
Scan *scanAt(const Pose &truth, const Pose &placed, const std::vector<Wall> &walls, int beams = 541)
{
  std::vector<uint16_t> ranges = castRanges(truth, beams, -135 * DEG, 135 * DEG, walls);
  PoseGauss robot = {placed, Matrix3Zero};
  return ScanFromRanges(beams, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, nullptr, -135 * DEG,
                        135 * DEG, 65535, SWEEP);
}

struct Offset
{
  const char *name;
  double dx, dy, dth; // mm, mm, degrees
};

const Offset OFFSETS[] = {
    {"none", 0, 0, 0},
    {"small", 20, -15, 1},
    {"medium", 150, -100, 5},
    // The point matcher's bearing window opens at 20 degrees.
    {"largest", -500, 400, -18},
};

typedef int (*Matcher)(Scan *, Scan *, PoseGauss *, double *);
int coxMatch(Scan *m, Scan *d, PoseGauss *r, double *s)
{
  return ScanMatchCox(m, nullptr, d, nullptr, r, s);
}

struct Named
{
  const char *name;
  Matcher match;
};
const Named MATCHERS[] = {
    {"points", ScanMatchPoints}, {"lines", coxMatch}, {"auto", ScanMatchAuto}};

TEST(ScanMatch, RecoversKnownOffsetsInARoom)
{
  const std::vector<Wall> walls = furnishedRoom();
  const Pose M = {2500, 3000, 0.3}, D = {3200, 4300, 0.5};
  Pose truth;
  PoseDiff(&M, &D, &truth);
  for (const Named &matcher : MATCHERS)
    for (const Offset &o : OFFSETS)
    {
      SCOPED_TRACE(std::string(matcher.name) + " " + o.name);
      Pose guess = {D.x + o.dx, D.y + o.dy, D.th + o.dth * DEG};
      ScanPtr model(scanAt(M, M, walls)), data(scanAt(D, guess, walls));
      PoseGauss result;
      double score = -1;
      ASSERT_EQ(matcher.match(model.get(), data.get(), &result, &score), ScanMatchOk);
      EXPECT_LT(hypot(result.pose.x - truth.x, result.pose.y - truth.y), 10);
      EXPECT_LT(fabs(NormAngle(result.pose.th - truth.th)), 0.5 * DEG);
      EXPECT_GE(score, 0);
      EXPECT_LT(score, 100);
      // A covariance: symmetric, positive variances.
      const double *c = result.cov.m;
      EXPECT_GT(c[0], 0);
      EXPECT_GT(c[4], 0);
      EXPECT_GT(c[8], 0);
      EXPECT_EQ(c[1], c[3]);
      EXPECT_EQ(c[2], c[6]);
      EXPECT_EQ(c[5], c[7]);
      // The caller's scans keep their pose and points.
      EXPECT_EQ(data->pose.pose.x, guess.x);
      EXPECT_EQ(data->pose.pose.th, guess.th);
    }
}

TEST(ScanMatch, IdenticalScansGiveTheIdentity)
{
  // Exact points on the walls of a room, 270 degrees around the scanner.
  std::vector<std::pair<double, double>> all, front;
  addSegment(all, 3000, -2000, 3000, 2500, 50);
  addSegment(all, 3000, 2500, -1000, 2500, 50);
  addSegment(all, -1000, 2500, -1000, -2000, 50);
  addSegment(all, -1000, -2000, 3000, -2000, 50);
  for (auto &p : all)
    if (fabs(atan2(p.second, p.first)) < 135 * DEG)
      front.push_back(p);
  for (const Named &matcher : MATCHERS)
  {
    ScanPtr model(scanOf(front, {0, 0, 0})), data(scanOf(front, {0, 0, 0}));
    ScanSortPoints(model.get());
    ScanSortPoints(data.get());
    PoseGauss result;
    double score = -1;
    ASSERT_EQ(matcher.match(model.get(), data.get(), &result, &score), ScanMatchOk) << matcher.name;
    EXPECT_NEAR(result.pose.x, 0, 1e-9);
    EXPECT_NEAR(result.pose.y, 0, 1e-9);
    EXPECT_NEAR(result.pose.th, 0, 1e-12);
    EXPECT_NEAR(score, 0, 1e-9);
  }
}

TEST(ScanMatch, CorridorLeavesTheWeakDirection)
{
  // Two parallel walls 3 m apart, 40 m long: nothing fixes the position
  // along them.
  const std::vector<Wall> corridor = {{-20000, -1500, 20000, -1500}, {20000, 1500, -20000, 1500}};
  const Pose M = {0, 0, 0}, D = {1000, 200, 0.05};
  const Pose guess = {D.x + 300, D.y - 80, D.th + 3 * DEG};
  Pose truth, guessed;
  PoseDiff(&M, &D, &truth);
  PoseDiff(&M, &guess, &guessed);

  ScanPtr model(scanAt(M, M, corridor)), data(scanAt(D, guess, corridor));
  PoseGauss result;
  // The point matcher refuses the pair.
  EXPECT_EQ(ScanMatchPoints(model.get(), data.get(), &result, nullptr), ScanMatchDegenerate);
  // The line matcher (chosen by the entry: both scans are walls) corrects
  // across and in heading and keeps the guess along the walls.
  for (Matcher match : {coxMatch, ScanMatchAuto})
  {
    ASSERT_EQ(match(model.get(), data.get(), &result, nullptr), ScanMatchOk);
    EXPECT_NEAR(result.pose.x, guessed.x, 5);
    EXPECT_NEAR(result.pose.y, truth.y, 10);
    EXPECT_NEAR(result.pose.th, truth.th, 0.5 * DEG);
    EXPECT_GT(result.cov.m[0], 100 * result.cov.m[4]); // uncertain along the walls
  }
}

TEST(ScanMatch, PairsWithoutOverlapFail)
{
  // The data scan is of another room 20 m away.
  std::vector<Wall> other;
  for (const Wall &w : furnishedRoom())
    other.push_back({w.x1 + 20000, w.y1, w.x2 + 20000, w.y2});
  const Pose M = {2500, 3000, 0.3}, D = {23200, 4300, 0.5};
  for (const Named &matcher : MATCHERS)
  {
    ScanPtr model(scanAt(M, M, furnishedRoom())), data(scanAt(D, D, other));
    PoseGauss result = PoseGaussZero;
    EXPECT_EQ(matcher.match(model.get(), data.get(), &result, nullptr), ScanMatchTooFewPoints)
        << matcher.name;
    EXPECT_EQ(result.pose.x, 0);
  }
}

TEST(ScanMatch, MissingAndTooFewPoints)
{
  ScanPtr model(scanAt({2500, 3000, 0.3}, {2500, 3000, 0.3}, furnishedRoom()));
  for (const Named &matcher : MATCHERS)
  {
    EXPECT_EQ(matcher.match(nullptr, model.get(), nullptr, nullptr), ScanMatchMissingScan);
    EXPECT_EQ(matcher.match(model.get(), nullptr, nullptr, nullptr), ScanMatchMissingScan);
  }
  // Five points 200 mm apart stay five after the reduction.
  std::vector<std::pair<double, double>> few;
  addSegment(few, 3000, 0, 3000, 800, 200);
  ScanPtr data(scanOf(few, {2500, 3000, 0.3}));
  EXPECT_EQ(ScanMatchPoints(model.get(), data.get(), nullptr, nullptr), ScanMatchTooFewPoints);
  EXPECT_EQ(ScanMatchCox(model.get(), nullptr, data.get(), nullptr, nullptr, nullptr),
            ScanMatchTooFewPoints);
}

TEST(ScanMatch, EntryPicksTheMatcherByLines)
{
  const Pose M = {2500, 3000, 0.3}, D = {3200, 4300, 0.5}, guess = {3250, 4280, 0.53};
  // Walls: the line matcher.
  {
    ScanPtr model(scanAt(M, M, furnishedRoom())), data(scanAt(D, guess, furnishedRoom()));
    PoseGauss a, b;
    ASSERT_EQ(ScanMatchAuto(model.get(), data.get(), &a, nullptr), ScanMatchOk);
    ASSERT_EQ(coxMatch(model.get(), data.get(), &b, nullptr), ScanMatchOk);
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
  }
  // Clutter (round posts, no straight wall): the point matcher.
  {
    std::vector<Wall> posts;
    for (int i = 0; i < 24; ++i)
    {
      double cx = 500 + (i % 6) * 1700 + (i % 3) * 200, cy = 500 + (i / 6) * 1500 + (i % 2) * 300;
      for (int k = 0; k < 8; ++k)
      {
        double a0 = k * M_PI / 4, a1 = (k + 1) * M_PI / 4;
        posts.push_back(
            {cx + 150 * cos(a0), cy + 150 * sin(a0), cx + 150 * cos(a1), cy + 150 * sin(a1)});
      }
    }
    ScanPtr model(scanAt(M, M, posts, 1081)), data(scanAt(D, guess, posts, 1081));
    LinesPtr ml(LineScanExtract(model.get(), 1)), dl(LineScanExtract(data.get(), 1));
    EXPECT_LE(LineScanTotalLength(ml.get()) / ScanContourLength(model.get()), 0.5);
    PoseGauss a, b;
    int ca = ScanMatchAuto(model.get(), data.get(), &a, nullptr);
    int cb = ScanMatchPoints(model.get(), data.get(), &b, nullptr);
    EXPECT_EQ(ca, ScanMatchOk);
    EXPECT_EQ(ca, cb);
    if (ca == ScanMatchOk && cb == ScanMatchOk)
    {
      EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
    }
  }
}

TEST(ScanMatch, PointCovarianceDividesBy2nMinus3)
{
  // Four pairs along the x axis whose x differences (+10, -10, -10, +10)
  // no motion explains: sigma^2 = 4 * 100 / (2 * 4 - 3) = 80, and the x
  // variance is 8 sigma^2 / n.
  PointPair pairs[] = {
      {-1500, 0, -1510, 0}, {-500, 0, -490, 0}, {500, 0, 510, 0}, {1500, 0, 1490, 0}};
  Matrix3 cov;
  double score = 0;
  ASSERT_EQ(PointMatchCovariance(pairs, 4, &cov, &score), ScanMatchOk);
  EXPECT_NEAR(cov.m[0], 8 * 80 / 4.0, 1e-9);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(PointMatchCovariance(pairs, 1, &cov, &score), ScanMatchNoInverse);
}

TEST(ScanMatch, WeakDirectionOfTheTranslationSolve)
{
  double tx, ty;
  // Well conditioned: the full solve.
  ASSERT_TRUE(CoxSolveTranslation(4, 1, 3, 6, 5, &tx, &ty));
  EXPECT_NEAR(4 * tx + 1 * ty, 6, 1e-9);
  EXPECT_NEAR(1 * tx + 3 * ty, 5, 1e-9);
  // Below 5 % of the strong eigenvalue: only the strong direction moves.
  ASSERT_TRUE(CoxSolveTranslation(0.01, 0, 1, 7, 3, &tx, &ty));
  EXPECT_EQ(tx, 0);
  EXPECT_NEAR(ty, 3, 1e-12);
  EXPECT_FALSE(CoxSolveTranslation(0, 0, 0, 1, 1, &tx, &ty));
}

// ---- the real office log ----

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A scan's points in its own frame.
std::vector<std::pair<double, double>> pointsInScanFrame(const Scan *scan)
{
  std::vector<std::pair<double, double>> out;
  const Pose &p = scan->pose.pose;
  const double c = cos(p.th), s = sin(p.th);
  const ScanPoint *pt = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
  {
    double dx = pt[i].x - p.x, dy = pt[i].y - p.y;
    out.push_back({c * dx + s * dy, -s * dx + c * dy});
  }
  return out;
}

// How well the data points, placed at `rel` in the model's frame, lie on
// the model's outline (neighbouring points less than 300 mm apart joined):
// the mean distance of the closest 80 % of them, mm.
double outlineResidual(const std::vector<std::pair<double, double>> &model,
                       const std::vector<std::pair<double, double>> &data, const Pose &rel)
{
  std::vector<double> d;
  const double c = cos(rel.th), s = sin(rel.th);
  for (const auto &q : data)
  {
    const double x = c * q.first - s * q.second + rel.x, y = s * q.first + c * q.second + rel.y;
    double best = 1e18;
    for (size_t k = 0; k < model.size(); ++k)
    {
      double ax = model[k].first, ay = model[k].second, t = 0, ex = 0, ey = 0;
      if (k + 1 < model.size())
      {
        ex = model[k + 1].first - ax;
        ey = model[k + 1].second - ay;
        double l2 = ex * ex + ey * ey;
        if (l2 > 0 && l2 < 90000)
          t = std::min(1.0, std::max(0.0, ((x - ax) * ex + (y - ay) * ey) / l2));
      }
      best = std::min(best, hypot(ax + t * ex - x, ay + t * ey - y));
    }
    d.push_back(best);
  }
  std::sort(d.begin(), d.end());
  d.resize(d.size() * 8 / 10);
  double sum = 0;
  for (double v : d)
    sum += v;
  return d.empty() ? 0 : sum / d.size();
}

TEST(ScanMatch, OfficeLogPairs)
{
  LogPtr log(DataLogNew(dataFile("intel.log").c_str()));
  ASSERT_TRUE(log);
  std::vector<ScanPtr> scans;
  capture(
      [&]
      {
        while (Scan *s = DataLogReadScan(log.get()))
          if (scans.size() < 201)
            scans.emplace_back(s);
          else
            ScanFree(s);
      });
  std::vector<Pose> truth = readTruthFile(dataFile("intel.truth"));
  ASSERT_GE(scans.size(), 201u);
  ASSERT_GE(truth.size(), 201u);

  // Error of a relative pose: position, plus heading weighted by 1 m.
  auto error = [](const Pose &p, const Pose &t)
  { return hypot(p.x - t.x, p.y - t.y) + 1000 * fabs(NormAngle(p.th - t.th)); };
  std::vector<double> odoPos, odoTurn, matchPos, matchTurn, backPos, backTurn, fitMatch, fitTruth;
  int closer = 0, perturbedCloser = 0, failed = 0, fitsBetter = 0;
  for (int k = 0; k < 200; ++k)
  {
    Pose t, odo;
    PoseDiff(&truth[k], &truth[k + 1], &t);
    PoseDiff(&scans[k]->pose.pose, &scans[k + 1]->pose.pose, &odo);

    // From the log's odometry.
    ScanPtr model(ScanDup(scans[k].get())), data(ScanDup(scans[k + 1].get()));
    PoseGauss r;
    Pose est = odo;
    if (ScanMatchAuto(model.get(), data.get(), &r, nullptr) == ScanMatchOk)
      est = r.pose;
    else
      ++failed;
    odoPos.push_back(hypot(odo.x - t.x, odo.y - t.y));
    odoTurn.push_back(fabs(NormAngle(odo.th - t.th)));
    matchPos.push_back(hypot(est.x - t.x, est.y - t.y));
    matchTurn.push_back(fabs(NormAngle(est.th - t.th)));
    closer += error(est, t) < error(odo, t);
    const auto modelPoints = pointsInScanFrame(model.get()),
               dataPoints = pointsInScanFrame(data.get());
    fitMatch.push_back(outlineResidual(modelPoints, dataPoints, est));
    fitTruth.push_back(outlineResidual(modelPoints, dataPoints, t));
    fitsBetter += fitMatch.back() <= fitTruth.back();

    // The same pair matched the other way round: without the truth's own
    // error, this is how well the matcher repeats itself.
    PoseGauss back;
    if (ScanMatchAuto(data.get(), model.get(), &back, nullptr) == ScanMatchOk &&
        ScanMatchAuto(model.get(), data.get(), &r, nullptr) == ScanMatchOk)
    {
      PoseGaussInverse(&back);
      backPos.push_back(hypot(back.pose.x - r.pose.x, back.pose.y - r.pose.y));
      backTurn.push_back(fabs(NormAngle(back.pose.th - r.pose.th)));
    }

    // From odometry made worse by 150 mm across, 105 mm along and 3 degrees.
    PoseGauss worse = data->pose;
    worse.pose.x += k % 2 ? 150 : -150;
    worse.pose.y += k % 3 ? 105 : -105;
    worse.pose.th += (k % 2 ? 3 : -3) * (k % 3 ? 1 : -1) * DEG;
    ScanSetPose(data.get(), &worse);
    Pose guess;
    PoseDiff(&model->pose.pose, &worse.pose, &guess);
    est = guess;
    if (ScanMatchAuto(model.get(), data.get(), &r, nullptr) == ScanMatchOk)
      est = r.pose;
    perturbedCloser += error(est, t) < error(guess, t);
  }
  printf("office log, 200 consecutive pairs: median error odometry %.1f mm %.3f deg, matched "
         "%.1f mm %.3f deg; matched closer than odometry: %d; failed: %d; from worse "
         "odometry closer: %d; matched both ways %zu, apart %.1f mm %.3f deg; the scans fit "
         "the match at least as well as the truth: %d (median %.1f mm against %.1f mm)\n",
         median(odoPos), median(odoTurn) / DEG, median(matchPos), median(matchTurn) / DEG, closer,
         failed, perturbedCloser, backPos.size(), median(backPos), median(backTurn) / DEG,
         fitsBetter, median(fitMatch), median(fitTruth));
  // The truth itself is good to about 2 cm and 0.3 degree between
  // neighbouring scans, as is the log's odometry: the pose that fits the two
  // scans best (searched from both the truth and the match) lies a median
  // 22 mm from the truth and is closer to it than the odometry in only about
  // half of the pairs, so closer than the odometry cannot be asked of any
  // matcher here. The match agrees with the truth as well as they do, and
  // where the two differ the scans side with the match.
  EXPECT_LT(median(matchPos), 30);
  EXPECT_LT(median(matchTurn), 0.5 * DEG);
  EXPECT_LE(failed, 10);
  EXPECT_GE(fitsBetter, 140);
  EXPECT_LT(median(fitMatch), median(fitTruth));
  // From a guess that is clearly off, the match is nearly always closer.
  EXPECT_GE(perturbedCloser, 190);
  // Either way round, a pair gives the same pose to a few millimetres.
  EXPECT_GE(backPos.size(), 190u);
  EXPECT_LT(median(backPos), 6);
  EXPECT_LT(median(backTurn), 0.15 * DEG);
}

} // namespace
