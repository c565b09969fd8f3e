#include "ScanTestUtil.h"

#include <cstring>
#include <random>

// The projection filter as it was first written, plainly: every object
// against every other. The engine's filter skips the pairs that cannot
// overlap and must give the same bits.

using namespace scantest;

namespace plainfilter
{

const double FILTER_DEG2 = 0.03490658503988659;  // 2 degrees
const double FILTER_DEG10 = 0.17453292519943295; // 10 degrees

enum Mark
{
  Visible = 0,
  FromBehind = 1,
  Hidden = 2,
  OutsideFrame = 3,
};

struct Segment
{
  double x; // mean position
  double y;
  double bearing; // of the mean, from the viewpoint
  double distance;
  int mark;
  int first; // points
  int last;
  int objFirst; // segments of object k (entry k)
  int objLast;
};

typedef std::vector<Segment> Segments;

double segDist(const Segment &a, const Segment &b)
{
  return hypot(a.x - b.x, a.y - b.y);
}

// Runs of points within 200 mm of the run's first point, seen from (vx, vy).
bool buildSegments(const Scan *scan, double vx, double vy, Segments &segs)
{
  const ScanPoint *p = ScanPoints(scan);
  int first = 0;
  double sx = 0, sy = 0;
  for (int i = 0; i <= scan->count; ++i)
  {
    if (i < scan->count && i > first)
    {
      double dx = p[i].x - p[first].x, dy = p[i].y - p[first].y;
      if (dx * dx + dy * dy < 40000)
      {
        sx += p[i].x;
        sy += p[i].y;
        continue;
      }
    }
    if (i > first)
    {
      Segment s;
      s.x = sx / (i - first);
      s.y = sy / (i - first);
      s.bearing = atan2(s.y - vy, s.x - vx);
      s.distance = hypot(s.x - vx, s.y - vy);
      s.mark = Visible;
      s.first = first;
      s.last = i - 1;
      s.objFirst = s.objLast = 0;
      segs.push_back(s);
    }
    if (i < scan->count)
    {
      first = i;
      sx = p[i].x;
      sy = p[i].y;
    }
  }
  return true;
}

// Marks the segments seen from behind: the neighbours at least 100 mm away
// on either side lie within 500 mm and turn the wrong way. Then smooths.
int markFromBehind(Segments &segs)
{
  int s = static_cast<int>(segs.size());
  if (s >= 2)
  {
    for (int i = 0; i < s; ++i)
    {
      int a = -1, e = -1;
      for (int j = 1; j < s && a < 0; ++j)
        if (segDist(segs[(i + j) % s], segs[i]) >= 100)
          a = (i + j) % s;
      for (int j = 1; j < s && e < 0; ++j)
        if (segDist(segs[(i - j + s) % s], segs[i]) >= 100)
          e = (i - j + s) % s;
      if (a >= 0 && e >= 0 && segDist(segs[a], segs[i]) <= 500 &&
          segDist(segs[e], segs[i]) <= 500 && NormAngle(segs[a].bearing - segs[e].bearing) < 0)
        segs[i].mark = FromBehind;
    }
  }
  for (int j = 1; j <= s; ++j)
  {
    Segment &seg = segs[j % s];
    int unmarked = (segs[(j - 1) % s].mark == Visible) + (seg.mark == Visible) +
                   (segs[(j + 1) % s].mark == Visible);
    seg.mark = unmarked <= 1 ? FromBehind : Visible;
  }
  int m = 0;
  for (int i = 0; i < s; ++i)
    m += segs[i].mark != Visible;
  return m;
}

// Groups consecutive segments into objects; entry k holds object k's first
// and last segment. Returns the number of objects.
int formObjects(Segments &segs)
{
  int s = static_cast<int>(segs.size());
  if (s == 0)
    return 0;
  int objects = 0;
  auto add = [&](int first, int last)
  {
    segs[objects].objFirst = first;
    segs[objects].objLast = last;
    ++objects;
  };
  int start = 0;
  for (int i = 1; i < s; ++i)
  {
    const Segment &head = segs[start];
    if (segs[i].mark != head.mark || segDist(segs[i], segs[i - 1]) > 500)
    {
      add(start, i - 1);
      start = i;
      continue;
    }
    double turn = NormAngle(segs[i].bearing - head.bearing);
    if (head.mark != Visible)
      turn = -turn;
    if (turn < -FILTER_DEG2 || turn > M_PI / 2)
    {
      add(start, i);
      start = i;
    }
  }
  // The last object wraps round to segment 0 when it continues it.
  bool wraps =
      start > 0 && segs[start].mark == segs[0].mark && segDist(segs[0], segs[s - 1]) <= 500;
  add(start, wraps ? 0 : s - 1);
  return objects;
}

int nextIn(int i, int s)
{
  return (i + 1) % s;
}
int prevIn(int i, int s)
{
  return (i - 1 + s) % s;
}

// Whether an angle lies in the span from lo to hi (counter-clockwise).
bool inSpan(double angle, double lo, double hi)
{
  return NormAngle(angle - lo) >= 0 && NormAngle(hi - angle) >= 0;
}

// Marks the unmarked segments of the scan's objects that no frame object
// sees; returns how many.
int markOutsideFrame(Segments &segs, int objects, Segments &frame, int frameObjects)
{
  int s = static_cast<int>(segs.size());
  int marked = 0;
  for (int i = 0; i < objects; ++i)
  {
    int of = segs[i].objFirst, ol = segs[i].objLast;
    if (segs[of].mark == FromBehind)
      continue;
    double b1 = segs[of].bearing, b2 = segs[ol].bearing;
    bool covered = false, overlaps = false;
    for (int f = 0; f < frameObjects && !covered; ++f)
    {
      double lo = frame[frame[f].objFirst].bearing - FILTER_DEG10;
      double hi = frame[frame[f].objLast].bearing + FILTER_DEG10;
      if (!(NormAngle(hi - lo) > 0))
        continue;
      double m1 = NormAngle(b1 - lo), m2 = NormAngle(hi - b2);
      covered = m1 >= 0 && m1 <= M_PI / 2 && m2 >= 0 && m2 <= M_PI / 2;
      overlaps = overlaps || inSpan(b1, lo, hi) || inSpan(b2, lo, hi) || inSpan(lo, b1, b2);
    }
    if (covered)
      continue;
    for (int k = of;; k = nextIn(k, s))
    {
      bool seen = false;
      for (int f = 0; f < frameObjects && overlaps && !seen; ++f)
      {
        double lo = frame[frame[f].objFirst].bearing - FILTER_DEG10;
        double hi = frame[frame[f].objLast].bearing + FILTER_DEG10;
        seen = NormAngle(hi - lo) > 0 && inSpan(segs[k].bearing, lo, hi);
      }
      if (segs[k].mark == Visible && !seen)
      {
        segs[k].mark = OutsideFrame;
        ++marked;
      }
      if (k == ol)
        break;
    }
  }
  return marked;
}

// Marks the segments of object i that lie behind the nearest-in-bearing
// segment of object j (of `other`, which may be the scan itself) by more than
// `margin`; returns how many.
int markHidden(Segments &segs, int i, Segments &other, int j, double margin)
{
  int s = static_cast<int>(segs.size()), so = static_cast<int>(other.size());
  int of = segs[i].objFirst, ol = segs[i].objLast;
  int jf = other[j].objFirst, jl = other[j].objLast;
  double bi1 = segs[of].bearing, bi2 = segs[ol].bearing;
  double bj1 = other[jf].bearing, bj2 = other[jl].bearing;
  bool revI = bi2 < bi1, revJ = bj2 < bj1;
  double loI = fmin(bi1, bi2), hiI = fmax(bi1, bi2);
  double loJ = fmin(bj1, bj2) - FILTER_DEG2, hiJ = fmax(bj1, bj2) + FILTER_DEG2;
  if (!(loI <= hiJ && loJ <= hiI))
    return 0;
  bool fromLast = revI != revJ;
  int at = fromLast ? jl : jf;
  int end = fromLast ? jf : jl;
  int marked = 0;
  for (int k = of;; k = nextIn(k, s))
  {
    double bk = segs[k].bearing;
    if (segs[k].mark == Visible && bk >= loJ && bk <= hiJ)
    {
      while (at != end)
      {
        int step = fromLast ? prevIn(at, so) : nextIn(at, so);
        if (!(fabs(other[step].bearing - bk) < fabs(other[at].bearing - bk)))
          break;
        at = step;
      }
      if (segs[k].distance > other[at].distance + margin)
      {
        segs[k].mark = Hidden;
        ++marked;
      }
    }
    if (k == ol)
      break;
  }
  return marked;
}

// Keeps the points of visible segments; a marked segment's points add to the
// weight of the last kept point.
void keepVisible(Scan *scan, Segments &segs)
{
  ScanPoint *p = ScanPoints(scan);
  int out = 0, lastKept = -1, pending = 0;
  for (size_t i = 0; i < segs.size(); ++i)
  {
    const Segment &seg = segs[i];
    int n = seg.last - seg.first + 1;
    if (seg.mark != Visible)
    {
      if (lastKept >= 0)
        p[lastKept].weight += n;
      else
        pending += n;
      continue;
    }
    for (int k = seg.first; k <= seg.last; ++k)
    {
      p[out] = p[k];
      p[out].weight = 1;
      lastKept = out++;
    }
  }
  if (lastKept >= 0)
    p[lastKept].weight += pending;
  scan->count = out;
  ScanSortPoints(scan);
}

double ScanProjectionFilter(Scan *scan, double vx, double vy, const Scan *frame, double maxRatio)
{
  if (scan == nullptr || scan->count <= 0)
    return 0;
  Segments segs;
  if (!buildSegments(scan, vx, vy, segs))
  {
    printf("WARNING: ScanProjectionFilter out of memory, scan not filtered!\n");
    return 0;
  }
  int s = static_cast<int>(segs.size());
  int m = markFromBehind(segs);
  if (m > s * maxRatio)
    return static_cast<double>(m) / s;

  Segments frameSegs;
  bool haveFrame = frame != nullptr && frame->count > 0;
  if (haveFrame && !buildSegments(frame, vx, vy, frameSegs))
  {
    printf("WARNING: ScanProjectionFilter out of memory, frame scan ignored!\n");
    haveFrame = false;
  }

  int objects = formObjects(segs);
  int frameObjects = haveFrame ? formObjects(frameSegs) : 0;
  if (haveFrame)
  {
    m += markOutsideFrame(segs, objects, frameSegs, frameObjects);
    if (m > s * maxRatio)
      return static_cast<double>(m) / s;
  }

  for (int i = 0; i < objects; ++i)
  {
    if (segs[segs[i].objFirst].mark == FromBehind)
      continue;
    for (int j = 0; j < objects; ++j)
      if (j != i)
        m += markHidden(segs, i, segs, j, 0);
    for (int f = 0; f < frameObjects; ++f)
      m += markHidden(segs, i, frameSegs, f, 1000);
  }

  if (m <= s * maxRatio)
    keepVisible(scan, segs);
  return static_cast<double>(m) / s;
}

void ScanProjectionFilterPair(Scan *a, Scan *b, double *ratioA, double *ratioB, double maxRatio)
{
  double ra = 0, rb = 0;
  if (a != nullptr)
  {
    // a as it was, the frame for b.
    Scan *before = b != nullptr ? ScanDup(a) : nullptr;
    Pose view = {0, 0, 0};
    if (b != nullptr)
      ScanScannerPose(b, &view);
    ra = plainfilter::ScanProjectionFilter(a, view.x, view.y, b, maxRatio);
    if (ra <= maxRatio && b != nullptr)
    {
      ScanScannerPose(a, &view);
      rb = plainfilter::ScanProjectionFilter(b, view.x, view.y, before, maxRatio);
    }
    ScanFree(before);
  }
  if (ratioA != nullptr)
    *ratioA = ra;
  if (ratioB != nullptr)
    *ratioB = rb;
}

} // namespace plainfilter

namespace
{

uint64_t bitsOf(double v)
{
  uint64_t b;
  memcpy(&b, &v, sizeof b);
  return b;
}

uint32_t bitsOf(float v)
{
  uint32_t b;
  memcpy(&b, &v, sizeof b);
  return b;
}

// Every point of the two scans, to the bit.
::testing::AssertionResult sameScan(const Scan *want, const Scan *got)
{
  if (want->count != got->count)
    return ::testing::AssertionFailure() << "count " << got->count << ", want " << want->count;
  const ScanPoint *p = ScanPoints(want), *q = ScanPoints(got);
  for (int i = 0; i < want->count; ++i)
    if (bitsOf(p[i].x) != bitsOf(q[i].x) || bitsOf(p[i].y) != bitsOf(q[i].y) ||
        bitsOf(p[i].bearing) != bitsOf(q[i].bearing) || bitsOf(p[i].range) != bitsOf(q[i].range) ||
        p[i].reflectance != q[i].reflectance || p[i].beam != q[i].beam ||
        p[i].weight != q[i].weight || p[i].line != q[i].line)
      return ::testing::AssertionFailure() << "point " << i << " differs";
  return ::testing::AssertionSuccess();
}

// Filters copies of a and b as a pair both ways (the plain form and the
// engine's) and compares ratios and points to the bit; returns whether the
// plain form hid anything.
bool checkPair(const Scan *a, const Scan *b, double maxRatio, const std::string &what)
{
  ScanPtr wa(ScanDup(a)), wb(b != nullptr ? ScanDup(b) : nullptr);
  ScanPtr ga(ScanDup(a)), gb(b != nullptr ? ScanDup(b) : nullptr);
  double wra = -1, wrb = -1, gra = -2, grb = -2;
  plainfilter::ScanProjectionFilterPair(wa.get(), wb.get(), &wra, &wrb, maxRatio);
  ScanProjectionFilterPair(ga.get(), gb.get(), &gra, &grb, maxRatio);
  EXPECT_EQ(bitsOf(wra), bitsOf(gra)) << what << ": ratio a " << gra << ", want " << wra;
  EXPECT_EQ(bitsOf(wrb), bitsOf(grb)) << what << ": ratio b " << grb << ", want " << wrb;
  EXPECT_TRUE(sameScan(wa.get(), ga.get())) << what << ": scan a";
  if (b != nullptr)
  {
    EXPECT_TRUE(sameScan(wb.get(), gb.get())) << what << ": scan b";
  }
  return wra > 0 || wrb > 0;
}

TEST(ProjectionFilter, SameBitsAsThePlainFormOnOfficeScans)
{
  // Pairs of the real log as the matcher filters them: the first scan at
  // the origin, the second where odometry (or a turned guess) puts it.
  ReadLog log = readLog(dataFile("intel.log"));
  ASSERT_GE(log.scans.size(), 400u);
  PoseGauss zero = PoseGaussZero;
  int hid = 0, pairs = 0;
  for (size_t k = 0; k + 10 < 400; k += 3)
    for (int step : {1, 4, 10})
      for (double turn : {0.0, 0.3})
      {
        ScanPtr a(ScanDup(log.scans[k].get())), b(ScanDup(log.scans[k + step].get()));
        PoseGauss at = zero;
        PoseDiff(&a->pose.pose, &b->pose.pose, &at.pose);
        at.pose.th += turn;
        ScanSetPose(a.get(), &zero);
        ScanSetPose(b.get(), &at);
        for (double maxRatio : {0.6666666666666666, 1.0})
        {
          std::string what = "scan " + std::to_string(k) + " +" + std::to_string(step) + " turn " +
                             std::to_string(turn) + " max " + std::to_string(maxRatio);
          hid += checkPair(a.get(), b.get(), maxRatio, what);
          ++pairs;
          if (HasFailure())
            return;
        }
      }
  // The table must reach the hidden and outside-frame paths, not just pass by.
  EXPECT_GT(hid, pairs / 2);
}

TEST(ProjectionFilter, SameBitsAsThePlainFormOnClutter)
{
  // Random points, rings and single scans without a frame: many small
  // objects whose spans overlap in every way, including across the bearing
  // wrap at +-180 degrees.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-4000, 4000), unit(0, 1);
  for (int round = 0; round < 300; ++round)
  {
    auto make = [&](int n, bool ring)
    {
      std::vector<std::pair<double, double>> pts;
      double r0 = 500 + 3000 * unit(rng);
      for (int i = 0; i < n; ++i)
      {
        if (ring)
        {
          double a = 2 * M_PI * i / n, r = r0 + (unit(rng) < 0.2 ? -400 * unit(rng) : 0);
          pts.emplace_back(r * cos(a), r * sin(a));
        }
        else
          pts.emplace_back(coord(rng), coord(rng));
      }
      return pts;
    };
    bool ring = round % 2 == 1;
    int na = 1 + static_cast<int>(rng() % 300), nb = static_cast<int>(rng() % 300);
    ScanPtr a(scanOf(make(na, ring), Pose{coord(rng) / 10, coord(rng) / 10, 0}));
    ScanPtr b(scanOf(make(nb, ring), Pose{coord(rng) / 10, coord(rng) / 10, unit(rng) * 6 - 3}));
    ScanSortPoints(a.get());
    ScanSortPoints(b.get());
    std::string what = "round " + std::to_string(round);
    checkPair(a.get(), b.get(), 2.0 / 3, what);
    checkPair(a.get(), nullptr, 1.0, what + " alone");
    checkPair(b.get(), a.get(), 1.0, what + " swapped");
    if (HasFailure())
      return;
  }
}

TEST(ProjectionFilter, SameBitsAsThePlainFormAtDistancesOnTheLimits)
{
  // Segments exactly 100, 200 and 500 mm apart, and segments exactly as far
  // from the viewpoint as a frame segment in front of them plus the 1000 mm
  // margin (3-4-5 triangles): each limit compared at equality, where a
  // distance worked out another way than the plain form's would tell.
  for (double scale : {1.0, 2.0, 0.5})
    for (int turn = 0; turn < 8; ++turn)
    {
      const double c = cos(turn * M_PI / 4), s = sin(turn * M_PI / 4);
      auto at = [&](double x, double y)
      { return std::make_pair(scale * (c * x - s * y), scale * (c * y + s * x)); };
      std::vector<std::pair<double, double>> far, near;
      for (int k = -6; k <= 6; ++k)
      {
        far.push_back(at(3000 + 500 * k * 0.6, 4000 - 500 * k * 0.8)); // 500 mm apart along a wall
        near.push_back(at(2400 + 500 * k * 0.6, 3200 - 500 * k * 0.8));
      }
      // Runs whose means lie 100 mm apart: {200, 50} after {0}.
      for (double x : {0.0, 200.0, 50.0, 400.0, 250.0})
        far.push_back(at(-2000 + x, -1500));
      ScanPtr a(scanOf(far, Pose{0, 0, 0}));
      ScanPtr b(scanOf(near, Pose{0, 0, 0}));
      std::string what = "scale " + std::to_string(scale) + " turn " + std::to_string(turn);
      checkPair(a.get(), b.get(), 2.0 / 3, what);
      checkPair(a.get(), b.get(), 1.0, what + " max 1");
      checkPair(b.get(), a.get(), 1.0, what + " swapped");
      checkPair(a.get(), nullptr, 1.0, what + " alone");
      if (HasFailure())
        return;
    }
}

} // namespace
