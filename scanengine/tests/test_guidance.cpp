#include "ScanTestUtil.h"

using namespace scantest;

namespace
{

// ---- guidance rails ----

struct Track
{
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;

  // A bare scan at a robot pose (rails look at poses and flags only).
  int add(double x, double y, double th, bool guidance)
  {
    Scan *s = ScanNew(0);
    s->pose.pose = {x, y, th};
    s->guidance = guidance ? 1 : 0;
    owned.emplace_back(s);
    scans.push_back(s);
    return static_cast<int>(scans.size()) - 1;
  }
  Scan **data() { return scans.data(); }
  int size() const { return static_cast<int>(scans.size()); }

  // Adds a scan and hands the grown array to the rails. The scan is added
  // before data() is taken: adding may move the array.
  bool feed(GuidanceHandle *h, double x, double y, double th, bool guidance)
  {
    int i = add(x, y, th, guidance);
    return GuidanceAddScan(h, data(), i);
  }

  // n guidance scans 300 mm apart in the heading's direction, then one off
  // the guide.
  void run(GuidanceHandle *h, double x0, double y0, double th, int n)
  {
    for (int i = 0; i < n; ++i)
      feed(h, x0 + 300 * i * cos(th), y0 + 300 * i * sin(th), th, true);
    feed(h, 0, 20000, 0, false);
  }
};

struct GuidanceDeleter
{
  void operator()(GuidanceHandle *h) const { GuidanceFree(h); }
};
using GuidancePtr = std::unique_ptr<GuidanceHandle, GuidanceDeleter>;

struct Line
{
  double x1, y1, x2, y2;
};

Line railLine(const GuidanceHandle *h, int i)
{
  Line l = {NAN, NAN, NAN, NAN};
  EXPECT_TRUE(GuidanceGetLine(h, i, &l.x1, &l.y1, &l.x2, &l.y2));
  return l;
}

TEST(Guidance, RailsStartOnTheSixthScan)
{
  GuidancePtr h(GuidanceNew());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->GuidanceLineMinDist, 500);
  EXPECT_EQ(h->MergeGuidanceLines, 1);
  Track t;
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(t.feed(h.get(), 1000 + 300 * i, 0, 0, true));
  EXPECT_EQ(GuidanceCount(h.get()), 0);
  for (Scan *s : t.scans)
    EXPECT_EQ(s->rail, -1);
  ASSERT_TRUE(t.feed(h.get(), 2500, 0, 0, true));
  ASSERT_EQ(GuidanceCount(h.get()), 1);
  for (Scan *s : t.scans)
    EXPECT_EQ(s->rail, 0);
  Rail *a = reinterpret_cast<Rail *>(SgListFirst(&h->rails));
  EXPECT_EQ(a->first, 0);
  EXPECT_EQ(a->end, 6);
  Line l = railLine(h.get(), 0);
  EXPECT_NEAR(l.x1, 1000, 1e-6);
  EXPECT_NEAR(l.x2, 2500, 1e-6);
  EXPECT_NEAR(l.y1, 0, 1e-6);
  EXPECT_FALSE(GuidanceGetLine(h.get(), 1, &l.x1, &l.y1, &l.x2, &l.y2));
  EXPECT_FALSE(GuidanceGetLine(nullptr, 0, &l.x1, &l.y1, &l.x2, &l.y2));

  // Off the guide: the run ends.
  int off = t.add(3000, 1000, 0, false);
  GuidanceAddScan(h.get(), t.data(), off);
  EXPECT_EQ(t.scans[off]->rail, -1);
  EXPECT_EQ(h->current, nullptr);

  struct Case
  {
    double x, y, th;
    int rail;
  };
  const Case cases[] = {
      {1500, 600, 0, -1},         // 600 mm off: not on it
      {1500, 400, 0, 0},          // 400 mm off, same heading: on it
      {1800, -300, M_PI, 0},      // driven backwards
      {1800, -300, 40 * DEG, -1}, // heading too far off
  };
  for (const Case &c : cases)
  {
    int i = t.add(c.x, c.y, c.th, true);
    GuidanceAddScan(h.get(), t.data(), i);
    EXPECT_EQ(t.scans[i]->rail, c.rail) << c.x << " " << c.y << " " << c.th;
    if (c.rail == 0)
    {
      EXPECT_EQ(h->runCount, 0);
      EXPECT_EQ(a->end, i + 1);
    }
  }
  EXPECT_TRUE(GuidanceAddScan(nullptr, t.data(), 0));
  EXPECT_FALSE(GuidanceAddScan(h.get(), nullptr, 0));
}

TEST(Guidance, MergeRenumbersLaterRails)
{
  GuidancePtr h(GuidanceNew());
  Track t;
  // A, then B at 3 degrees starting 300 mm past A's end (kept apart while
  // driving by a small distance), then C far away.
  GuidanceSetMinDist(h.get(), 200);
  t.run(h.get(), 0, 0, 0, 11);
  t.run(h.get(), 3300, 0, 3 * DEG, 11);
  t.run(h.get(), 0, 5000, 0, 8);
  ASSERT_EQ(GuidanceCount(h.get()), 3);
  GuidanceSetMinDist(h.get(), 500);
  Printed p = capture([&] { GuidanceUpdate(h.get(), t.data(), t.size()); });
  EXPECT_EQ(p.out, "Merged rail B into A.\n");
  ASSERT_EQ(GuidanceCount(h.get()), 2);
  for (int i = 0; i < t.size(); ++i)
  {
    int expected = i < 24 ? (t.scans[i]->guidance ? 0 : -1) : (t.scans[i]->guidance ? 1 : -1);
    EXPECT_EQ(t.scans[i]->rail, expected) << i;
  }
  Line a = railLine(h.get(), 0);
  EXPECT_NEAR(a.x1, 0, 30);
  EXPECT_NEAR(a.x2, 6300, 30);
  Line c = railLine(h.get(), 1);
  EXPECT_NEAR(c.y1, 5000, 1e-6);

  // Without merging nothing joins.
  GuidancePtr apart(GuidanceNew());
  GuidanceSetMerge(apart.get(), 0);
  std::swap(h, apart);
  t = Track();
  GuidanceSetMinDist(h.get(), 200);
  t.run(h.get(), 0, 0, 0, 11);
  t.run(h.get(), 3300, 0, 3 * DEG, 11);
  GuidanceSetMinDist(h.get(), 500);
  GuidanceUpdate(h.get(), t.data(), t.size());
  EXPECT_EQ(GuidanceCount(h.get()), 2);
}

TEST(Guidance, MainDirectionAndSnapping)
{
  GuidancePtr h(GuidanceNew());
  Track t;
  t.run(h.get(), 0, 0, 2 * DEG, 30);        // 8.7 m
  t.run(h.get(), 0, 3000, 91 * DEG, 10);    // 2.7 m, within a tenth of 90 degrees
  t.run(h.get(), 5000, 6000, 30 * DEG, 10); // its own direction
  GuidanceSetMerge(h.get(), 0);

  // Without an increment each rail is its own group: the longest wins.
  GuidanceUpdate(h.get(), t.data(), t.size());
  EXPECT_NEAR(h->mainDir, 2 * DEG, 1e-9);
  Line b = railLine(h.get(), 1);
  EXPECT_NEAR(atan2(b.y2 - b.y1, b.x2 - b.x1), 91 * DEG, 1e-9);

  // With 90 degrees the first two group (weighted by length); refitting
  // snaps both onto the main direction.
  GuidanceSetAlignDirIncrement(h.get(), M_PI / 2);
  GuidanceMainDir(h.get());
  EXPECT_NEAR(h->mainDir, 2 * DEG + 2700 * (-1 * DEG) / (8700 + 2700), 1e-6);
  GuidanceUpdate(h.get(), t.data(), t.size());
  Line a = railLine(h.get(), 0);
  b = railLine(h.get(), 1);
  Line c = railLine(h.get(), 2);
  EXPECT_NEAR(NormAngleMod(atan2(a.y2 - a.y1, a.x2 - a.x1) - h->mainDir, M_PI / 2), 0, 1e-9);
  EXPECT_NEAR(NormAngleMod(atan2(b.y2 - b.y1, b.x2 - b.x1) - h->mainDir, M_PI / 2), 0, 1e-9);
  EXPECT_NEAR(atan2(c.y2 - c.y1, c.x2 - c.x1), 30 * DEG, 1e-9);
}

TEST(Guidance, MatchAcrossTheRail)
{
  GuidancePtr h(GuidanceNew());
  Track t;
  t.add(-5000, 3000, 0, false);
  // 31 scans on the rail being grown: no answer yet (the run count reaches
  // 31 on the 31st).
  for (int i = 0; i < 30; ++i)
  {
    int k = t.add(1000 + 200 * i, 0, 0, true);
    GuidanceAddScan(h.get(), t.data(), k);
    EXPECT_FALSE(GuidanceMatch(h.get(), t.data(), nullptr, nullptr, t.scans[k]));
  }
  int k = t.add(1000 + 200 * 30, 0, 0, true);
  GuidanceAddScan(h.get(), t.data(), k);
  EXPECT_TRUE(GuidanceMatch(h.get(), t.data(), nullptr, nullptr, t.scans[k]));

  // A scan 100 mm off the rail and turned by 0.1: seen from the rail's
  // first scan it is on the rail, in the rail's direction.
  Scan *s = t.scans[t.add(3000, 100, 0.1, true)];
  int index = -1;
  PoseGauss pose;
  ASSERT_TRUE(GuidanceMatch(h.get(), t.data(), &index, &pose, s));
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(pose.pose.x, 2000, 1e-6);
  EXPECT_NEAR(pose.pose.y, 0, 1e-6);
  EXPECT_NEAR(pose.pose.th, 0, 1e-9);
  EXPECT_NEAR(pose.cov.m[0], 1e16, 1e6);
  EXPECT_NEAR(pose.cov.m[4], 2500, 1e-3);
  EXPECT_NEAR(pose.cov.m[8], 25 * DEG * DEG, 1e-12);
  // Driving the other way: the rail's direction turned.
  s->pose.pose.th = M_PI - 0.1;
  ASSERT_TRUE(GuidanceMatch(h.get(), t.data(), &index, &pose, s));
  EXPECT_NEAR(fabs(pose.pose.th), M_PI, 1e-9);
  // Off the guide, or nowhere near a rail.
  s->guidance = 0;
  EXPECT_FALSE(GuidanceMatch(h.get(), t.data(), &index, &pose, s));
  s->guidance = 1;
  s->pose.pose.y = 2000;
  EXPECT_FALSE(GuidanceMatch(h.get(), t.data(), &index, &pose, s));
}

// ---- reflector posts ----

struct Post
{
  double x, y, r;
};

// Ranges and reflectances of n beams over 360 degrees from s: posts
// reflect (100) over the part of their face within `face` of the direction
// to the scanner, walls do not.
void castHall(const Pose &s, int n, const std::vector<Wall> &walls, const std::vector<Post> &posts,
              double face, std::vector<uint16_t> &ranges, std::vector<uint16_t> &refl)
{
  ranges.assign(static_cast<size_t>(n), 0);
  refl.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i)
  {
    double a = s.th - M_PI + 2 * M_PI * i / n;
    double dx = cos(a), dy = sin(a);
    double best = castRay(s.x, s.y, a, walls);
    bool reflective = false;
    for (const Post &p : posts)
    {
      double fx = s.x - p.x, fy = s.y - p.y;
      double b = fx * dx + fy * dy, c = fx * fx + fy * fy - p.r * p.r;
      double disc = b * b - c;
      if (disc < 0)
        continue;
      double t = -b - sqrt(disc);
      if (t <= 0 || t >= best)
        continue;
      best = t;
      double hx = s.x + t * dx - p.x, hy = s.y + t * dy - p.y;
      reflective = fabs(NormAngle(atan2(hy, hx) - atan2(-fy, -fx) - M_PI)) <= face;
    }
    if (std::isfinite(best) && best < 65535)
    {
      ranges[static_cast<size_t>(i)] = static_cast<uint16_t>(lround(best));
      refl[static_cast<size_t>(i)] = reflective ? 100 : 0;
    }
  }
}

Scan *hallScan(const Pose &at, const std::vector<Post> &posts, double face = M_PI,
               uint16_t reflectance = 100)
{
  const std::vector<Wall> walls = {{-3000, -5000, 17000, -5000},
                                   {17000, -5000, 17000, 9000},
                                   {17000, 9000, -3000, 9000},
                                   {-3000, 9000, -3000, -5000}};
  std::vector<uint16_t> ranges, refl;
  castHall(at, 1440, walls, posts, face, ranges, refl);
  for (uint16_t &r : refl)
    if (r != 0)
      r = reflectance;
  PoseGauss robot = {at, Matrix3Zero};
  double end = M_PI - 2 * M_PI / 1440;
  return ScanFromRanges(1440, 1, 0, ranges.data(), refl.data(), 0, &robot, 0, 0, nullptr, -M_PI,
                        end, 65535, SWEEP);
}

struct ReflectorDeleter
{
  void operator()(ReflectorHandle *h) const { ReflectorFree(h); }
};
using ReflectorPtr = std::unique_ptr<ReflectorHandle, ReflectorDeleter>;
using ArcsPtr = std::unique_ptr<ArcScan, SgDeleter>;

TEST(Reflectors, DetectionLimits)
{
  const std::vector<Post> posts = {{3000, 1000, 300}};
  const Pose at = {0, 0, 0.2};
  // A full face: one post, where it stands.
  ScanPtr seen(hallScan(at, posts));
  ArcsPtr arcs(ReflectorDetect(seen.get()));
  ASSERT_TRUE(arcs);
  ASSERT_EQ(arcs->count, 1);
  const Arc &a = ArcScanArcs(arcs.get())[0];
  EXPECT_NEAR(a.cx, 3000, 5);
  EXPECT_NEAR(a.cy, 1000, 5);
  EXPECT_NEAR(a.radius, 300, 5);
  EXPECT_GT(a.span, 120 * DEG);
  EXPECT_LE(a.variance, 25);

  // Reflectance 31 is not a reflector.
  ScanPtr dull(hallScan(at, posts, M_PI, 31));
  EXPECT_EQ(ReflectorDetect(dull.get()), nullptr);
  // Only 90 degrees of the face reflect: too short an arc.
  ScanPtr narrow(hallScan(at, posts, 45 * DEG));
  ArcsPtr none(ReflectorDetect(narrow.get()));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->count, 0);
  EXPECT_EQ(ReflectorFindPost(narrow.get()), nullptr);
  // A round thing of the wrong size.
  ScanPtr small(hallScan(at, {{3000, 1000, 200}}));
  ArcsPtr wrong(ReflectorDetect(small.get()));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->count, 0);

  // Two posts: the one nearer to the robot.
  ScanPtr two(hallScan(at, {{3000, 1000, 300}, {-1500, 2000, 300}}));
  ArcsPtr nearest(ReflectorFindPost(two.get()));
  ASSERT_TRUE(nearest);
  ASSERT_EQ(nearest->count, 1);
  EXPECT_NEAR(ArcScanArcs(nearest.get())[0].cx, -1500, 5);
  EXPECT_EQ(ReflectorDetect(nullptr), nullptr);
}

TEST(Reflectors, PostsKeepTheClosestObservation)
{
  ReflectorPtr h(ReflectorNew());
  ASSERT_TRUE(h);
  const Post post = {5000, 0, 300};
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  // Scan i sees the post from the given distance (or another post 4 m away).
  auto add = [&](double distance, double postX = 5000)
  {
    owned.emplace_back(hallScan({postX - distance, 600, 0}, {{postX, 0, 300}}));
    scans.push_back(owned.back().get());
    return ReflectorAddScan(h.get(), scans.data(), static_cast<int>(scans.size()) - 1);
  };
  ASSERT_TRUE(add(5000)); // scan 0
  ReflectorPost *p = reinterpret_cast<ReflectorPost *>(SgListFirst(&h->posts));
  EXPECT_EQ(p->first, 0);
  EXPECT_EQ(p->best, 0);
  EXPECT_EQ(scans[0]->post, 0);
  for (int i = 1; i < 4; ++i)
    ASSERT_TRUE(add(5200));
  EXPECT_EQ(p->best, 0);  // farther: not kept
  ASSERT_TRUE(add(3000)); // scan 4, within 10 scans: kept
  EXPECT_EQ(p->best, 4);
  for (int i = 5; i < 16; ++i)
    ASSERT_TRUE(add(3500));
  ASSERT_TRUE(add(1500)); // scan 16: 12 after the kept one
  EXPECT_EQ(p->best, 4);
  EXPECT_EQ(p->end, 17);
  EXPECT_EQ(GuidanceCount(h.get()), 1);
  double x, y, r;
  ASSERT_TRUE(ReflectorGet(h.get(), 0, &x, &y, &r));
  EXPECT_NEAR(x, post.x, 5);
  EXPECT_NEAR(y, post.y, 5);
  EXPECT_NEAR(r, 300, 5);
  EXPECT_FALSE(ReflectorGet(h.get(), 1, &x, &y, &r));
  EXPECT_FALSE(ReflectorGet(nullptr, 0, &x, &y, &r));

  // 4 m from the known centre: a new post; 2 m: the known one.
  Arc arc = ArcScanArcs(p->observation)[0];
  arc.cx += 4000;
  EXPECT_EQ(ReflectorFindNode(h.get(), &arc), nullptr);
  arc.cx -= 2000;
  EXPECT_EQ(ReflectorFindNode(h.get(), &arc), p);
  ASSERT_TRUE(add(3000, 9000));
  EXPECT_EQ(GuidanceCount(h.get()), 2);
  EXPECT_EQ(scans.back()->post, 1);

  // The observation follows its scan: turn scan 4 by 90 degrees about its
  // robot position.
  Pose robot = scans[4]->pose.pose;
  PoseGauss turned = scans[4]->pose;
  turned.pose.th += M_PI / 2;
  ScanSetPose(scans[4], &turned);
  ReflectorUpdate(h.get(), scans.data());
  ASSERT_TRUE(ReflectorGet(h.get(), 0, &x, &y, &r));
  EXPECT_NEAR(x, robot.x - (post.y - robot.y), 5);
  EXPECT_NEAR(y, robot.y + (post.x - robot.x), 5);
  EXPECT_TRUE(ReflectorAddScan(nullptr, scans.data(), 0));
}

// A hall with two guidance rails and three posts, driven through.
TEST(GuidanceAndReflectors, Hall)
{
  const std::vector<Post> posts = {{3000, 2000, 300}, {7000, -2000, 300}, {12500, 4500, 300}};
  GuidancePtr rails(GuidanceNew());
  ReflectorPtr reflectors(ReflectorNew());
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  auto drive = [&](double x, double y, double th, bool guidance)
  {
    owned.emplace_back(hallScan({x, y, th}, posts));
    owned.back()->guidance = guidance ? 1 : 0;
    scans.push_back(owned.back().get());
    int i = static_cast<int>(scans.size()) - 1;
    ASSERT_TRUE(GuidanceAddScan(rails.get(), scans.data(), i));
    ASSERT_TRUE(ReflectorAddScan(reflectors.get(), scans.data(), i));
  };
  for (int i = 0; i <= 30; ++i)
    drive(300 * i, 0, 0, true);
  for (int i = 1; i <= 3; ++i)
    drive(9000 + 300 * i, 300 * i, 45 * DEG, false);
  for (int i = 0; i <= 20; ++i)
    drive(10000, 1000 + 250 * i, M_PI / 2, true);
  GuidanceUpdate(rails.get(), scans.data(), static_cast<int>(scans.size()));

  ASSERT_EQ(GuidanceCount(rails.get()), 2);
  Line a = railLine(rails.get(), 0), b = railLine(rails.get(), 1);
  EXPECT_NEAR(a.x1, 0, 1e-6);
  EXPECT_NEAR(a.x2, 9000, 1e-6);
  EXPECT_NEAR(a.y1, 0, 1e-6);
  EXPECT_NEAR(b.x1, 10000, 1e-6);
  EXPECT_NEAR(b.y1, 1000, 1e-6);
  EXPECT_NEAR(b.y2, 6000, 1e-6);

  ASSERT_EQ(GuidanceCount(reflectors.get()), 3);
  for (int i = 0; i < 3; ++i)
  {
    double x, y, r;
    ASSERT_TRUE(ReflectorGet(reflectors.get(), i, &x, &y, &r));
    bool found = false;
    for (const Post &p : posts)
      found = found || (fabs(x - p.x) < 10 && fabs(y - p.y) < 10 && fabs(r - p.r) < 10);
    EXPECT_TRUE(found) << x << " " << y << " " << r;
  }
}

TEST(GuidanceAndReflectors, NoneInTheOfficeLog)
{
  LogPtr log(DataLogNew(dataFile("intel.log").c_str()));
  GuidancePtr rails(GuidanceNew());
  ReflectorPtr reflectors(ReflectorNew());
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  capture(
      [&]
      {
        while (Scan *s = DataLogReadScan(log.get()))
        {
          owned.emplace_back(s);
          scans.push_back(s);
          int i = static_cast<int>(scans.size()) - 1;
          GuidanceAddScan(rails.get(), scans.data(), i);
          ReflectorAddScan(reflectors.get(), scans.data(), i);
        }
      });
  GuidanceUpdate(rails.get(), scans.data(), static_cast<int>(scans.size()));
  EXPECT_GT(scans.size(), 900u);
  EXPECT_EQ(GuidanceCount(rails.get()), 0);
  EXPECT_EQ(GuidanceCount(reflectors.get()), 0);
}

TEST(Reflectors, MatchGivesThePoseInTheFrameOfTheKeptObservation)
{
  // Post A is first seen by scan 0 and kept from scan 2 (closer); post B
  // is first seen by scan 1. Scan 3 sees both but is placed 200 mm and
  // 2 degrees off: the match puts it back, relative to the scan whose
  // observation of A is kept, which is the scan it names.
  const std::vector<Post> posts = {{3000, 0, 300}, {3000, 4000, 300}};
  ReflectorPtr h(ReflectorNew());
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  auto add = [&](const Pose &truth, const std::vector<Post> &seen)
  {
    owned.emplace_back(hallScan(truth, seen));
    scans.push_back(owned.back().get());
    return ReflectorAddScan(h.get(), scans.data(), static_cast<int>(scans.size()) - 1);
  };
  ASSERT_TRUE(add({0, 500, 0}, posts));
  ASSERT_TRUE(add({0, 3500, 0}, posts));
  ASSERT_TRUE(add({1000, 0, 0}, posts));
  const Pose truth = {1500, 2000, 0.1};
  ASSERT_TRUE(add(truth, posts));
  Scan *off = scans[3];
  ScanShift(off, 150, -130);
  ScanRotateAbout(off, 0.035, off->pose.pose.x, off->pose.pose.y);
  ASSERT_EQ(GuidanceCount(h.get()), 2);

  int earliest = -1;
  int16_t post = -1;
  PoseGauss pose;
  ASSERT_TRUE(ReflectorMatch(h.get(), scans.data(), 3, &earliest, &post, &pose));
  EXPECT_EQ(earliest, 2);
  EXPECT_EQ(post, 0);
  Pose back;
  PoseAdd(&scans[static_cast<size_t>(earliest)]->pose.pose, &pose.pose, &back);
  EXPECT_NEAR(back.x, truth.x, 20);
  EXPECT_NEAR(back.y, truth.y, 20);
  EXPECT_NEAR(NormAngle(back.th - truth.th), 0, 0.01);
  EXPECT_EQ(pose.cov.m[0], 10000);
  EXPECT_EQ(pose.cov.m[8], 0.007615435494667714);

  // One post in sight: no match, nothing written.
  ASSERT_TRUE(add({1500, 2000, 0}, {posts[1]}));
  PoseGauss untouched = PoseGaussZero;
  earliest = -1;
  EXPECT_FALSE(ReflectorMatch(h.get(), scans.data(), 4, &earliest, &post, &untouched));
  EXPECT_EQ(earliest, -1);
  EXPECT_EQ(untouched.pose.x, 0);
}

} // namespace
