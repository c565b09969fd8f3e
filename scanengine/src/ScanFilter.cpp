#include "scanengine/ScanFilter.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Keeps the points that pass, in their order.
template <class Keep>
void keepPoints(Scan *scan, Keep keep)
{
  if (scan == nullptr)
    return;
  ScanPoint *p = ScanPoints(scan);
  int kept = 0;
  for (int i = 0; i < scan->count; ++i)
    if (keep(p[i]))
      p[kept++] = p[i];
  scan->count = kept;
}

} // namespace

void ScanFilterMaxRange(Scan *scan, double limit)
{
  keepPoints(scan, [limit](const ScanPoint &p) { return p.range < limit; });
}

void ScanKeepLinePoints(Scan *scan)
{
  keepPoints(scan, [](const ScanPoint &p) { return p.line >= 0; });
}

void ScanKeepReflectors(Scan *scan, void *)
{
  keepPoints(scan, [](const ScanPoint &p) { return p.reflectance >= 32; });
}

void ScanReducePoints(Scan *scan, double radius)
{
  if (scan == nullptr || scan->count <= 0)
    return;
  Pose S;
  ScanScannerPose(scan, &S);
  ScanPoint *p = ScanPoints(scan);
  const double limit = 2 * radius;
  int out = 0;
  int i = 0;
  while (i < scan->count)
  {
    // The group's first point always belongs to it.
    double sx = p[i].x, sy = p[i].y;
    int j = i + 1;
    while (j < scan->count && hypot(p[j].x - p[i].x, p[j].y - p[i].y) < limit)
    {
      sx += p[j].x;
      sy += p[j].y;
      ++j;
    }
    int line = p[i].line;
    double mx = sx / (j - i), my = sy / (j - i);
    ScanPoint &q = p[out++];
    q.x = mx;
    q.y = my;
    q.bearing = static_cast<float>(NormAngle(atan2(my - S.y, mx - S.x) - S.th));
    q.range = static_cast<float>(hypot(mx - S.x, my - S.y));
    q.weight = j - i;
    q.line = line;
    i = j;
  }
  scan->count = out;
}

bool ScanSensorsOverlap(const Scan *a, const Scan *b)
{
  if (a == nullptr || b == nullptr)
    return false;
  double d = ScanScannerDistance(a, b);
  return d <= a->maxRange + b->maxRange && d <= 2 * (a->meanRange + b->meanRange);
}

int ScanPointBearingOrder(const void *p, const void *q)
{
  return ScanPointCompareBearing(p, q);
}

int PointPairCompareDistance(const void *p, const void *q)
{
  const PointPair *a = static_cast<const PointPair *>(p);
  const PointPair *b = static_cast<const PointPair *>(q);
  double da = (a->x1 - a->x2) * (a->x1 - a->x2) + (a->y1 - a->y2) * (a->y1 - a->y2);
  double db = (b->x1 - b->x2) * (b->x1 - b->x2) + (b->y1 - b->y2) * (b->y1 - b->y2);
  return da < db ? -1 : (da > db ? 1 : 0);
}

// ---- projection filter ----

namespace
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
  double bearing;       // of the mean, from the viewpoint
  double distance;      // from the viewpoint; below 0 until first asked (distanceOf)
  double roughDistance; // the same from the squared distance; below 0 until asked
  int mark;
  int first; // points
  int last;
  int objFirst; // segments of object k (entry k)
  int objLast;
};

typedef std::vector<Segment> Segments;

// NormAngle with its two common cases inline (same arithmetic); the rest
// goes to NormAngle itself.
inline double normAngle(double a)
{
  if (fabs(a) < M_PI)
    return a;
  if (fabs(a) <= 1.5 * (2 * M_PI))
    return a < 0 ? a + 2 * M_PI : a - 2 * M_PI;
  return NormAngle(a);
}

// An object's bearing span, as the hidden test compares it: `lo`/`hi` bare
// for the object marked, `loWide`/`hiWide` 2 degrees wider for the object
// in front.
struct Span
{
  double lo;
  double hi;
  double loWide;
  double hiWide;
  bool reversed;
};

void objectSpans(const Segments &segs, int objects, std::vector<Span> &spans)
{
  spans.resize(objects);
  for (int i = 0; i < objects; ++i)
  {
    double b1 = segs[segs[i].objFirst].bearing, b2 = segs[segs[i].objLast].bearing;
    Span &sp = spans[i];
    sp.reversed = b2 < b1;
    sp.lo = fmin(b1, b2);
    sp.hi = fmax(b1, b2);
    sp.loWide = sp.lo - FILTER_DEG2;
    sp.hiWide = sp.hi + FILTER_DEG2;
  }
}

// Objects in the order of `loWide`; those whose span is not a number can
// overlap nothing and are left out. Returns the widest wide span (infinite
// when some end is not finite).
double byLowBearing(const std::vector<Span> &spans, std::vector<int> &order)
{
  order.clear();
  double widest = 0;
  for (int i = 0; i < static_cast<int>(spans.size()); ++i)
    if (!std::isnan(spans[i].loWide))
    {
      order.push_back(i);
      const Span &sp = spans[i];
      widest = std::isfinite(sp.loWide) && std::isfinite(sp.hiWide)
                   ? std::max(widest, sp.hiWide - sp.loWide)
                   : INFINITY;
    }
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return spans[a].loWide < spans[b].loWide; });
  return widest;
}

// The segment's distance from the viewpoint, worked out when first asked.
inline double distanceOf(Segment &seg, double vx, double vy)
{
  if (!(seg.distance >= 0))
    seg.distance = hypot(seg.x - vx, seg.y - vy);
  return seg.distance;
}

// The distance as the square root of the squared distance: within a few
// units in the last place of distanceOf, and far cheaper.
inline double roughDistanceOf(Segment &seg, double vx, double vy)
{
  if (!(seg.roughDistance >= 0))
  {
    const double dx = seg.x - vx, dy = seg.y - vy;
    seg.roughDistance = sqrt(dx * dx + dy * dy);
  }
  return seg.roughDistance;
}

// Whether `far` lies more than `margin` farther from the viewpoint than
// `near`, as distanceOf compares them: decided from the rough distances
// unless they come too close for their rounding to be ruled out.
inline bool fartherBy(Segment &far, Segment &near, double margin, double vx, double vy)
{
  const double a = roughDistanceOf(far, vx, vy), b = roughDistanceOf(near, vx, vy) + margin;
  const double tolerance = 1e-9 * (fabs(a) + fabs(b)) + 1e-9;
  if (a > b + tolerance)
    return true;
  if (a < b - tolerance)
    return false;
  return distanceOf(far, vx, vy) > distanceOf(near, vx, vy) + margin;
}

// The run's distance to the next (the last's: to the first).
double toNextOf(sg::FilterShape &shape, int i)
{
  sg::FilterShape::Run &r = shape.runs[i];
  if (!(r.toNext >= 0))
  {
    const sg::FilterShape::Run &n = shape.runs[(i + 1) % shape.runs.size()];
    r.toNext = hypot(n.x - r.x, n.y - r.y);
  }
  return r.toNext;
}

// Whether the run's distance to the next is above `limit`, as toNextOf
// compares: decided from the squared distance when that is far enough
// from the limit's square for rounding not to matter.
bool nextFartherThan(sg::FilterShape &shape, int i, double limit)
{
  const double q = shape.runs[i].toNext2, l2 = limit * limit;
  if (q > l2 * (1 + 1e-9))
    return true;
  if (q < l2 * (1 - 1e-9))
    return false;
  return toNextOf(shape, i) > limit;
}

// Whether the run's distance to the next is at most `limit`, the same way.
bool nextWithin(sg::FilterShape &shape, int i, double limit)
{
  const double q = shape.runs[i].toNext2, l2 = limit * limit;
  if (q > l2 * (1 + 1e-9))
    return false;
  if (q < l2 * (1 - 1e-9))
    return true;
  return toNextOf(shape, i) <= limit;
}

// The segments seen from (vx, vy): the shape's runs with their bearings.
void viewSegments(const sg::FilterShape &shape, double vx, double vy, Segments &segs)
{
  const size_t s = shape.runs.size();
  segs.resize(s);
  for (size_t i = 0; i < s; ++i)
  {
    const sg::FilterShape::Run &r = shape.runs[i];
    Segment &seg = segs[i];
    seg.x = r.x;
    seg.y = r.y;
    seg.bearing = atan2(r.y - vy, r.x - vx);
    seg.distance = -1;
    seg.roughDistance = -1;
    seg.mark = Visible;
    seg.first = r.first;
    seg.last = r.last;
    seg.objFirst = seg.objLast = 0;
  }
}

// For each run, the neighbours that decide whether it is seen from behind:
// the next and the previous run at least 100 mm away, both within 500 mm
// (-1 when there are not both).
void behindNeighbours(sg::FilterShape &shape)
{
  if (shape.behindReady)
    return;
  const int s = static_cast<int>(shape.runs.size());
  shape.behind.assign(static_cast<size_t>(s), std::make_pair(-1, -1));
  const std::vector<sg::FilterShape::Run> &runs = shape.runs;
  // The distance between runs a and b, as its square and exactly: the
  // exact one only where the square leaves a comparison in doubt.
  struct Gap
  {
    double q;
    int a, b; // b < 0: the distance from a to the next run
  };
  auto gap = [&runs](int a, int b)
  {
    const double dx = runs[a].x - runs[b].x, dy = runs[a].y - runs[b].y;
    return Gap{dx * dx + dy * dy, a, b};
  };
  auto exact = [&shape, &runs](const Gap &g)
  {
    return g.b < 0 ? toNextOf(shape, g.a)
                   : hypot(runs[g.a].x - runs[g.b].x, runs[g.a].y - runs[g.b].y);
  };
  auto atLeast = [&exact](const Gap &g, double limit)
  {
    const double l2 = limit * limit;
    if (g.q > l2 * (1 + 1e-9))
      return true;
    if (g.q < l2 * (1 - 1e-9))
      return false;
    return exact(g) >= limit;
  };
  auto atMost = [&exact](const Gap &g, double limit)
  {
    const double l2 = limit * limit;
    if (g.q > l2 * (1 + 1e-9))
      return false;
    if (g.q < l2 * (1 - 1e-9))
      return true;
    return exact(g) <= limit;
  };
  for (int i = 0; s >= 2 && i < s; ++i)
  {
    int a = -1, e = -1;
    Gap da = {0, 0, 0}, de = {0, 0, 0};
    for (int j = 1; j < s && a < 0; ++j)
    {
      Gap d = j == 1 ? Gap{runs[i].toNext2, i, -1} : gap((i + j) % s, i);
      if (atLeast(d, 100))
      {
        a = (i + j) % s;
        da = d;
      }
    }
    for (int j = 1; j < s && e < 0; ++j)
    {
      const int p = (i - 1 + s) % s;
      Gap d = j == 1 ? Gap{runs[p].toNext2, p, -1} : gap((i - j + s) % s, i);
      if (atLeast(d, 100))
      {
        e = (i - j + s) % s;
        de = d;
      }
    }
    if (a >= 0 && e >= 0 && atMost(da, 500) && atMost(de, 500))
      shape.behind[static_cast<size_t>(i)] = std::make_pair(a, e);
  }
  shape.behindReady = true;
}

// Marks the segments seen from behind: the neighbours at least 100 mm away
// on either side lie within 500 mm and turn the wrong way. Then smooths.
int markFromBehind(Segments &segs, sg::FilterShape &shape)
{
  int s = static_cast<int>(segs.size());
  if (s >= 2)
  {
    behindNeighbours(shape);
    for (int i = 0; i < s; ++i)
    {
      const std::pair<int, int> &n = shape.behind[static_cast<size_t>(i)];
      if (n.first >= 0 && normAngle(segs[n.first].bearing - segs[n.second].bearing) < 0)
        segs[i].mark = FromBehind;
    }
  }
  for (int j = 1; j <= s; ++j)
  {
    // Segments j - 1, j and j + 1, cyclically (j - 1 < s always).
    const int here = j == s ? 0 : j;
    int next = j + 1;
    while (next >= s)
      next -= s;
    Segment &seg = segs[here];
    int unmarked =
        (segs[j - 1].mark == Visible) + (seg.mark == Visible) + (segs[next].mark == Visible);
    seg.mark = unmarked <= 1 ? FromBehind : Visible;
  }
  int m = 0;
  for (int i = 0; i < s; ++i)
    m += segs[i].mark != Visible;
  return m;
}

// Groups consecutive segments into objects; entry k holds object k's first
// and last segment. Returns the number of objects.
int formObjects(Segments &segs, sg::FilterShape &shape)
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
    if (segs[i].mark != head.mark || nextFartherThan(shape, i - 1, 500))
    {
      add(start, i - 1);
      start = i;
      continue;
    }
    double turn = normAngle(segs[i].bearing - head.bearing);
    if (head.mark != Visible)
      turn = -turn;
    if (turn < -FILTER_DEG2 || turn > M_PI / 2)
    {
      add(start, i);
      start = i;
    }
  }
  // The last object wraps round to segment 0 when it continues it.
  bool wraps = start > 0 && segs[start].mark == segs[0].mark && nextWithin(shape, s - 1, 500);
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
inline bool inSpan(double angle, double lo, double hi)
{
  return normAngle(angle - lo) >= 0 && normAngle(hi - angle) >= 0;
}

// A frame object's bearing span, 10 degrees wider at both ends.
struct FrameSpan
{
  double lo;
  double hi;
  bool valid;
};

// The valid frame spans by the bearing of their low end, so that a test
// for "some frame span ..." looks only at the spans that can pass it: each
// span under its low end one turn down, as it is and one turn up, in order.
// The tests themselves are the exact ones; the order only passes over
// spans that cannot pass them (with a margin far above any rounding).
class FrameIndex
{
public:
  // False when some bearing is not finite: the caller then tries every span.
  bool build(const std::vector<FrameSpan> &spans)
  {
    myKeys.clear();
    myTiny.clear();
    myWidest = 0;
    for (int f = 0; f < static_cast<int>(spans.size()); ++f)
    {
      const FrameSpan &fs = spans[f];
      if (!std::isfinite(fs.lo) || !std::isfinite(fs.hi))
        return false;
      if (!fs.valid)
        continue;
      // A span of almost no width is always tried: whether a bearing lies
      // in it turns on rounding.
      const double w = normAngle(fs.hi - fs.lo);
      if (!(w >= 1e-6))
      {
        myTiny.push_back(f);
        continue;
      }
      myWidest = std::max(myWidest, w);
      for (double turn : {-2 * M_PI, 0.0, 2 * M_PI})
        myKeys.push_back(Key{fs.lo + turn, f});
    }
    std::sort(myKeys.begin(), myKeys.end(), [](const Key &a, const Key &b) { return a.lo < b.lo; });
    return true;
  }

  // Calls visit(f) for the spans whose low end may lie from `from` to
  // `from + length` (bearings within a turn of the spans') until one
  // returns true; whether one did. Spans of almost no width are not asked.
  template <class Visit>
  bool anyLowIn(double from, double length, Visit visit) const
  {
    const double lo = from - MARGIN, hi = from + length + MARGIN;
    auto it = std::lower_bound(myKeys.begin(), myKeys.end(), lo,
                               [](const Key &k, double v) { return k.lo < v; });
    for (; it != myKeys.end() && it->lo <= hi; ++it)
      if (visit(it->f))
        return true;
    return false;
  }

  // Calls visit(f) for the spans whose arc may hold bearing a until one
  // returns true; whether one did.
  template <class Visit>
  bool anyArcAt(double a, Visit visit) const
  {
    for (int f : myTiny)
      if (visit(f))
        return true;
    return anyLowIn(a - myWidest, myWidest, visit);
  }

  // Calls visit(f) for every span of almost no width until one returns
  // true; whether one did.
  template <class Visit>
  bool anyTiny(Visit visit) const
  {
    for (int f : myTiny)
      if (visit(f))
        return true;
    return false;
  }

private:
  static constexpr double MARGIN = 1e-6;
  struct Key
  {
    double lo;
    int f;
  };
  std::vector<Key> myKeys;
  std::vector<int> myTiny;
  double myWidest = 0;
};

// Marks the unmarked segments of the scan's objects that no frame object
// sees; returns how many. Stops after the object that takes the count,
// with `already` marked before, above `budget`.
int markOutsideFrame(Segments &segs, int objects, Segments &frame, int frameObjects,
                     std::vector<FrameSpan> &spans, FrameIndex &index, int already, double budget)
{
  int s = static_cast<int>(segs.size());
  int marked = 0;
  spans.resize(frameObjects);
  for (int f = 0; f < frameObjects; ++f)
  {
    FrameSpan &fs = spans[f];
    fs.lo = frame[frame[f].objFirst].bearing - FILTER_DEG10;
    fs.hi = frame[frame[f].objLast].bearing + FILTER_DEG10;
    fs.valid = normAngle(fs.hi - fs.lo) > 0;
  }
  // Whether a frame span covers the object, and whether one overlaps it
  // (asked only when none covers); whether a frame span sees a segment.
  // Each holds when some span passes its test, whatever the order they
  // are tried in: with the index only the spans that can pass are tried.
  const bool indexed = index.build(spans);
  auto covers = [&spans](int f, double b1, double b2)
  {
    const FrameSpan &fs = spans[f];
    double m1 = normAngle(b1 - fs.lo), m2 = normAngle(fs.hi - b2);
    return fs.valid && m1 >= 0 && m1 <= M_PI / 2 && m2 >= 0 && m2 <= M_PI / 2;
  };
  auto holds = [&spans](int f, double b)
  { return spans[f].valid && inSpan(b, spans[f].lo, spans[f].hi); };
  auto overlapsSpan = [&spans, &holds](int f, double b1, double b2)
  { return holds(f, b1) || holds(f, b2) || (spans[f].valid && inSpan(spans[f].lo, b1, b2)); };
  auto anySpan = [frameObjects](auto test)
  {
    for (int f = 0; f < frameObjects; ++f)
      if (test(f))
        return true;
    return false;
  };
  for (int i = 0; i < objects; ++i)
  {
    int of = segs[i].objFirst, ol = segs[i].objLast;
    if (segs[of].mark == FromBehind)
      continue;
    double b1 = segs[of].bearing, b2 = segs[ol].bearing;
    bool covered, overlaps;
    if (indexed && std::isfinite(b1) && std::isfinite(b2))
    {
      // A covering span's low end lies within 90 degrees below b1.
      auto coverTest = [&](int f) { return covers(f, b1, b2); };
      covered = index.anyLowIn(b1 - M_PI / 2, M_PI / 2, coverTest) || index.anyTiny(coverTest);
      overlaps = false;
      if (!covered)
      {
        // Else the low end lies t after b1, with t from 0 to 180 degrees
        // and b2 at most 180 degrees after the low end.
        double from = 0, length = M_PI;
        double L = fmod(b2 - b1, 2 * M_PI);
        if (L < 0)
          L += 2 * M_PI;
        if (L > 1e-6 && L < 2 * M_PI - 1e-6)
        {
          from = std::max(0.0, L - M_PI);
          length = std::min(M_PI, L) - from;
        }
        auto test = [&](int f) { return overlapsSpan(f, b1, b2); };
        overlaps = index.anyArcAt(b1, test) || index.anyArcAt(b2, test) ||
                   index.anyLowIn(b1 + from, length, test);
      }
    }
    else
    {
      covered = anySpan([&](int f) { return covers(f, b1, b2); });
      overlaps = !covered && anySpan([&](int f) { return overlapsSpan(f, b1, b2); });
    }
    if (covered)
      continue;
    for (int k = of;; k = nextIn(k, s))
    {
      if (segs[k].mark == Visible)
      {
        const double b = segs[k].bearing;
        auto test = [&](int f) { return holds(f, b); };
        bool seen =
            overlaps && (indexed && std::isfinite(b) ? index.anyArcAt(b, test) : anySpan(test));
        if (!seen)
        {
          segs[k].mark = OutsideFrame;
          ++marked;
        }
      }
      if (k == ol)
        break;
    }
    if (already + marked > budget)
      break;
  }
  return marked;
}

struct FilterWork
{
  sg::FilterShape shape;
  sg::FilterShape frameShape;
  Segments segs;
  Segments frameSegs;
  std::vector<Span> spans;
  std::vector<Span> frameSpans;
  std::vector<int> order;
  std::vector<int> frameOrder;
  std::vector<int> hits;
  std::vector<FrameSpan> frameView;
  FrameIndex frameIndex;
};

// This thread's working arrays (out of line: the thread-local address is
// then taken once per filter, not in every loop).
__attribute__((noinline)) FilterWork &filterWork()
{
  static thread_local FilterWork work;
  return work;
}

// Marks the segments of object i that lie behind the nearest-in-bearing
// segment of object j (of `other`, which may be the scan itself) by more than
// `margin`; returns how many. The caller has checked that the spans overlap.
int markHidden(Segments &segs, int i, const Span &spanI, Segments &other, int j, const Span &spanJ,
               double margin, double vx, double vy)
{
  int s = static_cast<int>(segs.size()), so = static_cast<int>(other.size());
  int of = segs[i].objFirst, ol = segs[i].objLast;
  int jf = other[j].objFirst, jl = other[j].objLast;
  double loJ = spanJ.loWide, hiJ = spanJ.hiWide;
  bool fromLast = spanI.reversed != spanJ.reversed;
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
      if (fartherBy(segs[k], other[at], margin, vx, vy))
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

} // namespace

bool sg::filterShapeOf(const Scan *scan, FilterShape &shape)
{
  shape.runs.clear();
  shape.behind.clear();
  shape.behindReady = false;
  if (scan == nullptr)
    return true;
  const ScanPoint *p = ScanPoints(scan);
  shape.runs.reserve(static_cast<size_t>(scan->count));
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
      shape.runs.push_back(
          FilterShape::Run{sx / (i - first), sy / (i - first), 0, -1, first, i - 1});
    if (i < scan->count)
    {
      first = i;
      sx = p[i].x;
      sy = p[i].y;
    }
  }
  const size_t s = shape.runs.size();
  for (size_t i = 0; i < s; ++i)
  {
    FilterShape::Run &r = shape.runs[i];
    const FilterShape::Run &n = shape.runs[(i + 1) % s];
    const double dx = n.x - r.x, dy = n.y - r.y;
    r.toNext2 = dx * dx + dy * dy;
  }
  return true;
}

double sg::projectionFilterShaped(const Scan *scan, FilterShape &shape, double vx, double vy,
                                  const Scan *frame, FilterShape *frameShape, double maxRatio,
                                  Scan *out, bool *applied, bool stopOver)
{
  if (applied != nullptr)
    *applied = false;
  if (scan == nullptr || scan->count <= 0)
    return 0;
  // Working arrays kept from call to call: the filter runs for every pair
  // of scans tried.
  FilterWork &work = filterWork();
  Segments &segs = work.segs;
  viewSegments(shape, vx, vy, segs);
  int s = static_cast<int>(segs.size());
  int m = markFromBehind(segs, shape);
  if (m > s * maxRatio)
    return static_cast<double>(m) / s;
  // Past this many marks the scan is not filtered: with stopOver the
  // marking ends there (the ratio is then above maxRatio, not the whole).
  const double budget = stopOver ? s * maxRatio : INFINITY;

  Segments &frameSegs = work.frameSegs;
  frameSegs.clear();
  bool haveFrame = frame != nullptr && frame->count > 0 && frameShape != nullptr;
  if (haveFrame)
    viewSegments(*frameShape, vx, vy, frameSegs);

  int objects = formObjects(segs, shape);
  int frameObjects = haveFrame ? formObjects(frameSegs, *frameShape) : 0;
  if (haveFrame)
  {
    m += markOutsideFrame(segs, objects, frameSegs, frameObjects, work.frameView, work.frameIndex,
                          m, budget);
    if (m > s * maxRatio)
      return static_cast<double>(m) / s;
  }
  // Only objects whose spans overlap can hide one another: each object
  // finds those from the spans sorted by their low end. They are then tried
  // in index order, as a marked segment changes where later ones look.
  std::vector<Span> &spans = work.spans, &frameSpans = work.frameSpans;
  std::vector<int> &order = work.order, &frameOrder = work.frameOrder, &hits = work.hits;
  objectSpans(segs, objects, spans);
  objectSpans(frameSegs, frameObjects, frameSpans);
  const double widest = byLowBearing(spans, order);
  const double frameWidest = byLowBearing(frameSpans, frameOrder);
  // An object overlaps si when its low end is at most si.hi and its high
  // end at least si.lo: the search starts where the low ends come within
  // the widest span (and a little more, for rounding) of si.lo.
  auto overlapping = [&hits](const Span &si, const std::vector<Span> &with,
                             const std::vector<int> &sorted, double wide, int self)
  {
    hits.clear();
    auto from = sorted.begin();
    const double key = si.lo - wide - 1e-6;
    if (std::isfinite(key))
      from = std::lower_bound(sorted.begin(), sorted.end(), key,
                              [&with](int j, double k) { return with[j].loWide < k; });
    for (auto it = from; it != sorted.end(); ++it)
    {
      int j = *it;
      if (!(with[j].loWide <= si.hi))
        break;
      if (j != self && si.lo <= with[j].hiWide)
        hits.push_back(j);
    }
    std::sort(hits.begin(), hits.end());
  };
  for (int i = 0; i < objects; ++i)
  {
    if (segs[segs[i].objFirst].mark == FromBehind)
      continue;
    const Span &si = spans[i];
    overlapping(si, spans, order, widest, i);
    for (int j : hits)
      m += markHidden(segs, i, si, segs, j, spans[j], 0, vx, vy);
    overlapping(si, frameSpans, frameOrder, frameWidest, -1);
    for (int f : hits)
      m += markHidden(segs, i, si, frameSegs, f, frameSpans[f], 1000, vx, vy);
    if (m > budget)
      break;
  }

  if (m <= s * maxRatio && out != nullptr)
  {
    ScanCopy(scan, out);
    keepVisible(out, segs);
    if (applied != nullptr)
      *applied = true;
  }
  return static_cast<double>(m) / s;
}

double sg::projectionFilterInto(const Scan *scan, double vx, double vy, const Scan *frame,
                                double maxRatio, Scan *out, bool *applied)
{
  if (applied != nullptr)
    *applied = false;
  if (scan == nullptr || scan->count <= 0)
    return 0;
  FilterWork &work = filterWork();
  if (!filterShapeOf(scan, work.shape))
  {
    printf("WARNING: ScanProjectionFilter out of memory, scan not filtered!\n");
    return 0;
  }
  bool haveFrame = frame != nullptr && frame->count > 0;
  if (haveFrame && !filterShapeOf(frame, work.frameShape))
  {
    printf("WARNING: ScanProjectionFilter out of memory, frame scan ignored!\n");
    haveFrame = false;
  }
  return projectionFilterShaped(scan, work.shape, vx, vy, haveFrame ? frame : nullptr,
                                haveFrame ? &work.frameShape : nullptr, maxRatio, out, applied,
                                false);
}

double ScanProjectionFilter(Scan *scan, double vx, double vy, const Scan *frame, double maxRatio)
{
  return sg::projectionFilterInto(scan, vx, vy, frame, maxRatio, scan, nullptr);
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
    ra = ScanProjectionFilter(a, view.x, view.y, b, maxRatio);
    if (ra <= maxRatio && b != nullptr)
    {
      ScanScannerPose(a, &view);
      rb = ScanProjectionFilter(b, view.x, view.y, before, maxRatio);
    }
    ScanFree(before);
  }
  if (ratioA != nullptr)
    *ratioA = ra;
  if (ratioB != nullptr)
    *ratioB = rb;
}
