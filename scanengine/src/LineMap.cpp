#include "scanengine/LineScan.h"

#include "LineCells.h"
#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using sg::INF;
const double COS30 = 0.8660254037844387;

// Foot of (x, y) on the line a x + b y + c = 0 ((a, b) a unit normal).
void project(double a, double b, double c, double x, double y, double &px, double &py)
{
  double d = a * x + b * y + c;
  px = x - d * a;
  py = y - d * b;
}

// Foot of (x, y) on the infinite line through two points (the point itself
// when they coincide).
void projectThrough(double x1, double y1, double x2, double y2, double x, double y, double &px,
                    double &py)
{
  double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  if (!(len2 > 0))
  {
    px = x;
    py = y;
    return;
  }
  double t = ((x - x1) * dx + (y - y1) * dy) / len2;
  px = x1 + t * dx;
  py = y1 + t * dy;
}

// Moves the line's end nearer to (x, y) there; `fromStart` and `fromEnd` are
// the ends' distances from it.
void moveNearerEnd(ScanLine &line, double x, double y, double fromStart, double fromEnd)
{
  if (fromStart <= fromEnd)
  {
    line.x1 = x;
    line.y1 = y;
    line.length = fromEnd;
  }
  else
  {
    line.x2 = x;
    line.y2 = y;
    line.length = fromStart;
  }
}

void freeAll(LineScan **lines, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    Sgfree(lines[i]);
}

// A line's points, held in place (an array of points) or gathered (an
// array of pointers into the scans): the merge and the alignment read both.
inline const ScanPoint &pointAt(const ScanPoint *p, int64_t i)
{
  return p[i];
}

inline const ScanPoint &pointAt(const ScanPoint *const *p, int64_t i)
{
  return *p[i];
}

// LineMeanSquareDist over either kind of points.
template <class P>
double meanSquare(P points, int n, double a, double b, double c)
{
  if (n < 1)
    return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i)
  {
    const ScanPoint &p = pointAt(points, i);
    double d = a * p.x + b * p.y + c;
    sum += d * d;
  }
  return sum / n;
}

// A line's points as a fit needs them: their count, mean and the sums of
// their squared and crossed offsets from the mean.
struct LineMoments
{
  double n, mx, my, cxx, cxy, cyy;
};

template <class P>
LineMoments momentsOf(P points, int n)
{
  LineMoments m = {static_cast<double>(n), 0, 0, 0, 0, 0};
  if (n < 1)
    return m;
  for (int i = 0; i < n; ++i)
  {
    m.mx += pointAt(points, i).x;
    m.my += pointAt(points, i).y;
  }
  m.mx /= n;
  m.my /= n;
  for (int i = 0; i < n; ++i)
  {
    const double dx = pointAt(points, i).x - m.mx, dy = pointAt(points, i).y - m.my;
    m.cxx += dx * dx;
    m.cxy += dx * dy;
    m.cyy += dy * dy;
  }
  return m;
}

// The moments of two sets of points together.
LineMoments together(const LineMoments &a, const LineMoments &b)
{
  const double n = a.n + b.n, dx = b.mx - a.mx, dy = b.my - a.my, w = a.n * b.n / n;
  return {n,
          a.mx + dx * b.n / n,
          a.my + dy * b.n / n,
          a.cxx + b.cxx + dx * dx * w,
          a.cxy + b.cxy + dx * dy * w,
          a.cyy + b.cyy + dy * dy * w};
}

// The mean square distance of the points from a x + b y + c = 0.
double meanSquareOf(const LineMoments &m, double a, double b, double c)
{
  const double d = a * m.mx + b * m.my + c;
  return (a * a * m.cxx + 2 * a * b * m.cxy + b * b * m.cyy) / m.n + d * d;
}

// LineFit from the moments; `first` and `last` the points' ends.
void fitOf(const LineMoments &m, const ScanPoint &first, const ScanPoint &last, double &a,
           double &b, double &c)
{
  const double phi = atan2(-2 * m.cxy, m.cyy - m.cxx);
  a = cos(phi / 2);
  b = sin(phi / 2);
  if ((last.x - first.x) * b - (last.y - first.y) * a > 0)
  {
    a = -a;
    b = -b;
  }
  c = -(a * m.mx + b * m.my);
}

// The fit of two lines that may merge: the merged points (in `buffer` or,
// given, their sources in `from`; k of them, ordered along the longer
// line), the line through them, their mean
// square distance from it and, when the lines' moments were given, theirs.
struct PairFit
{
  double a, b, c;
  int k;
  double mse;
  LineMoments moments;
};

// Whether lines U and V (points up[0..nu), vp[0..nv)) merge: the tests of a
// merge in their order, none of which changes anything. With `from` the
// merged points' sources go there, in the buffer's order, and the buffer is
// filled only when a test reads the points in order. With the lines'
// moments (`mu`, `mv`) the fit and its distances come from them, not from
// passes over the points.
template <class P>
bool fitPair(const ScanLine &U, P up, int nu, const ScanLine &V, P vp, int nv,
             const LineKindParams &kind, int kindNo, ScanPoint *buffer, const ScanPoint **from,
             PairFit &fit, const LineMoments *mu = nullptr, const LineMoments *mv = nullptr)
{
  const bool byMoments = mu != nullptr && mv != nullptr;
  if (U.a * V.a + U.b * V.b < COS30)
    return false;
  const bool uIsA = !(U.length < V.length);
  const ScanLine &A = uIsA ? U : V;
  const ScanLine &B = uIsA ? V : U;
  const P ap = uIsA ? up : vp, bp = uIsA ? vp : up;
  const int na = uIsA ? nu : nv, nb = uIsA ? nv : nu;

  // B's ends along and across A.
  double dx = A.x2 - A.x1, dy = A.y2 - A.y1, len2 = dx * dx + dy * dy;
  if (!(len2 > 0))
    return false;
  double len = sqrt(len2);
  double t1 = ((B.x1 - A.x1) * dx + (B.y1 - A.y1) * dy) / len2;
  double t2 = ((B.x2 - A.x1) * dx + (B.y2 - A.y1) * dy) / len2;
  double d1 = fabs((B.x1 - A.x1) * dy - (B.y1 - A.y1) * dx) / len;
  double d2 = fabs((B.x2 - A.x1) * dy - (B.y2 - A.y1) * dx) / len;
  const double T = kind.splitDist;
  auto inside = [](double t) { return t >= 0 && t <= 1; };
  if (!(d1 <= T && d2 <= T && (inside(t1) || inside(t2))))
    return false;

  // Both ranges merged in their order along A; each point's place along A
  // is reckoned once.
  int k = 0;
  {
    auto pos = [&](const ScanPoint &p) { return -A.b * p.x + A.a * p.y; };
    auto take = [&](const ScanPoint &p)
    {
      if (from != nullptr)
        from[k++] = &p;
      else
        buffer[k++] = p;
    };
    int i = 0, j = 0;
    if (na > 0 && nb > 0)
    {
      double posA = pos(pointAt(ap, 0)), posB = pos(pointAt(bp, 0));
      for (;;)
        if (posB <= posA)
        {
          take(pointAt(bp, j));
          if (++j == nb)
            break;
          posB = pos(pointAt(bp, j));
        }
        else
        {
          take(pointAt(ap, i));
          if (++i == na)
            break;
          posA = pos(pointAt(ap, i));
        }
    }
    while (i < na)
      take(pointAt(ap, i++));
    while (j < nb)
      take(pointAt(bp, j++));
  }
  bool filled = from == nullptr;
  auto fill = [&]()
  {
    for (int x = 0; !filled && x < k; ++x)
      buffer[x] = *from[x];
    filled = true;
  };
  auto at = [&](int x) -> const ScanPoint & { return from != nullptr ? *from[x] : buffer[x]; };
  double a, b, c;
  LineMoments am = {}, bm = {}, merged = {};
  if (byMoments)
  {
    am = uIsA ? *mu : *mv;
    bm = uIsA ? *mv : *mu;
    merged = together(am, bm);
    if (k <= 1)
      return false;
    fitOf(merged, at(0), at(k - 1), a, b, c);
  }
  else
  {
    fill();
    if (k <= 1 || !LineFit(buffer, k, &a, &b, &c))
      return false;
  }

  double E = std::min(625.0, 2 * (A.mse + B.mse));
  if ((t1 >= 0 && t2 - 1 < 1 - t1) || (t2 <= 1 && t2 > -t1))
    E *= 20; // B lies along A
  else
  {
    // B continues A: not when the merged points bend away to one side.
    fill();
    int f = LineFarthestPoint(buffer, k, a, b, c, nullptr);
    int s = LineSplitIndex(buffer, k, f, a, b, c, kindNo);
    if (LineSideBias(buffer, k, s, a, b, c))
      return false;
  }
  if (byMoments)
  {
    const double mse = meanSquareOf(merged, a, b, c);
    if (meanSquareOf(am, a, b, c) > E || meanSquareOf(bm, a, b, c) > E || mse > E)
      return false;
    fit = {a, b, c, k, mse, merged};
    return true;
  }
  if (meanSquare(ap, na, a, b, c) > E || meanSquare(bp, nb, a, b, c) > E)
    return false;
  const double mse = LineMeanSquareDist(buffer, k, a, b, c);
  if (mse > E)
    return false;
  fit = {a, b, c, k, mse, LineMoments{}};
  return true;
}

// The merged line in P's place (P the line whose points come first);
// `first` stays P's, `last` is Q's last. `start` and `end` are the merged
// points' first and last.
ScanLine mergedLine(const ScanLine &P, int qLast, const PairFit &fit, const ScanPoint &start,
                    const ScanPoint &end)
{
  ScanLine merged = P;
  project(fit.a, fit.b, fit.c, start.x, start.y, merged.x1, merged.y1);
  project(fit.a, fit.b, fit.c, end.x, end.y, merged.x2, merged.y2);
  merged.length = hypot(merged.x2 - merged.x1, merged.y2 - merged.y1);
  merged.last = qLast;
  merged.link = -1;
  merged.a = fit.a;
  merged.b = fit.b;
  merged.c = fit.c;
  merged.mse = fit.mse;
  merged.spacing = merged.length / (merged.last - merged.first + 1);
  return merged;
}

// One merge of lines u and v (u < v) of a pass over the line scan as it
// is, every pair's point ranges taken from the scan; true when v was merged
// into slot u (and removed).
class Merger
{
public:
  Merger(LineScan *ls, Scan *scan, const LineKindParams &kind, int kindNo, ScanPoint *buffer)
      : myLines(ls), myScan(scan), myKind(kind), myKindNo(kindNo), myBuffer(buffer),
        myMoments(static_cast<size_t>(std::max(ls->count, 0)))
  {
    // Each line's moments from its points, then a merge's from the two
    // lines' (as the merge by cells keeps them, so that both come out alike).
    const ScanLine *lines = LineScanLines(ls);
    for (int l = 0; l < ls->count; ++l)
      if (valid(lines[l]))
        myMoments[static_cast<size_t>(l)] =
            momentsOf(ScanPoints(scan) + lines[l].first, lines[l].last - lines[l].first + 1);
  }

  bool merge(int u, int v)
  {
    ScanLine *lines = LineScanLines(myLines);
    ScanPoint *pts = ScanPoints(myScan);
    const ScanLine &U = lines[u], &V = lines[v];
    if (!valid(U) || !valid(V))
      return false;
    if (std::max(U.first, V.first) <= std::min(U.last, V.last))
      return false; // overlapping ranges: not two separate lines
    PairFit fit;
    const ScanPoint *up = pts + U.first, *vp = pts + V.first;
    if (!fitPair(U, up, U.last - U.first + 1, V, vp, V.last - V.first + 1, myKind, myKindNo,
                 myBuffer, nullptr, fit, &myMoments[static_cast<size_t>(u)],
                 &myMoments[static_cast<size_t>(v)]))
      return false;

    // Make the two ranges adjacent: Q's points move down behind P's, the
    // lines between move up.
    int ip = U.first < V.first ? u : v, iq = ip == u ? v : u;
    ScanLine &P = lines[ip];
    ScanLine &Q = lines[iq];
    if (P.last + 1 < Q.first)
    {
      int q = Q.last - Q.first + 1;
      int plast = P.last, qfirst = Q.first;
      std::rotate(pts + plast + 1, pts + qfirst, pts + Q.last + 1);
      for (int x = 0; x < myLines->count; ++x)
      {
        ScanLine &X = lines[x];
        if (x == ip || x == iq || X.first < plast || X.last > qfirst)
          continue;
        if (X.first == plast)
          X.first += 1;
        if (X.last == qfirst)
          X.last -= 1;
        X.first += q;
        X.last += q;
      }
      Q.first = plast + 1;
      Q.last = plast + q;
    }

    ScanLine merged = mergedLine(P, Q.last, fit, myBuffer[0], myBuffer[fit.k - 1]);
    memcpy(pts + merged.first, myBuffer, static_cast<size_t>(fit.k) * sizeof(ScanPoint));
    lines[u] = merged;
    myMoments[static_cast<size_t>(u)] = fit.moments;
    myMoments.erase(myMoments.begin() + v);
    memmove(lines + v, lines + v + 1,
            static_cast<size_t>(myLines->count - v - 1) * sizeof(ScanLine));
    --myLines->count;
    return true;
  }

private:
  bool valid(const ScanLine &l) const
  {
    return l.first >= 0 && l.first <= l.last && l.last < myScan->count;
  }

  LineScan *myLines;
  Scan *myScan;
  const LineKindParams &myKind;
  int myKindNo;
  ScanPoint *myBuffer;
  std::vector<LineMoments> myMoments; // of the lines in their slots
};

// Whether the lines' ranges follow one another without gaps, in line
// order, inside the scan: then every merge keeps the ranges in line order
// and a merged line's points can be kept apart until the end.
bool rangesTiled(const LineScan *ls, const Scan *scan)
{
  const ScanLine *lines = LineScanLines(ls);
  for (int i = 0; i < ls->count; ++i)
  {
    const ScanLine &l = lines[i];
    if (l.first < 0 || l.first > l.last || l.last >= scan->count ||
        (i > 0 && l.first != lines[i - 1].last + 1))
      return false;
  }
  return true;
}

// Lines are listed in cells of this size (mm) when they merge.
const double MERGE_CELL = 2000;

// The passes of the merge with the lines listed by cell: a line is tried
// only with the later lines whose box comes within the split distance of
// its own (a pair farther apart fails the distance test), in the same order
// as the plain walk, so the result is the walk's. Needs tiled ranges, which
// index `points`. A merged line keeps pointers to its points, not copies.
// Returns the points of the lines left, one line after another, the lines'
// ranges renumbered into it from the first line's start. With `into` each
// line's index goes to the index of the line it ended in. (A point may
// end one line and start the next, so a line is not known by its points.)
std::vector<const ScanPoint *> mergeByCells(LineScan *ls, const ScanPoint *const *points,
                                            const LineKindParams &kind, int kindNo,
                                            std::vector<int> *into = nullptr)
{
  const int n = ls->count;
  ScanLine *lines = LineScanLines(ls);
  const int base = lines[0].first;
  std::vector<ScanLine> rec(lines, lines + n);
  // A line's points: its range of `points` until it merges, then its own.
  std::vector<const ScanPoint *const *> at(static_cast<size_t>(n));
  std::vector<int> size(static_cast<size_t>(n));
  std::vector<std::vector<const ScanPoint *>> own(static_cast<size_t>(n));
  std::vector<char> alive(static_cast<size_t>(n), 1);
  std::vector<LineMoments> moments(static_cast<size_t>(n));
  std::vector<int> mergedInto(static_cast<size_t>(n), -1); // a lower line, alive then
  std::vector<ScanPoint> buffer;
  std::vector<const ScanPoint *> from;
  sg::LineCells cells(MERGE_CELL);
  for (int i = 0; i < n; ++i)
  {
    at[i] = points + rec[i].first;
    size[i] = rec[i].last - rec[i].first + 1;
    moments[i] = momentsOf(at[i], size[i]);
    cells.add(i, rec[i].x1, rec[i].y1, rec[i].x2, rec[i].y2);
  }
  // The split distance and a margin for rounding.
  const double reach = kind.splitDist * (1 + 1e-9) + 1;
  std::vector<int> near;
  auto gather = [&](int u, int after)
  {
    near.clear();
    const ScanLine &U = rec[u];
    cells.visit(std::min(U.x1, U.x2) - reach, std::min(U.y1, U.y2) - reach,
                std::max(U.x1, U.x2) + reach, std::max(U.y1, U.y2) + reach,
                [&](int id)
                {
                  if (id > after && alive[id])
                    near.push_back(id);
                });
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
  };

  int count = n, merges = 0;
  bool merged = true;
  while (count > 0 && merged)
  {
    merged = false;
    for (int u = 0; u < n; ++u)
    {
      if (!alive[u])
        continue;
      int after = u;
      for (bool again = true; again;)
      {
        again = false;
        gather(u, after);
        for (int v : near)
        {
          after = v;
          const size_t both = static_cast<size_t>(size[u]) + static_cast<size_t>(size[v]);
          if (buffer.size() < both)
          {
            buffer.resize(both);
            from.resize(both);
          }
          PairFit fit;
          if (!fitPair(rec[u], at[u], size[u], rec[v], at[v], size[v], kind, kindNo, buffer.data(),
                       from.data(), fit, &moments[u], &moments[v]))
            continue;
          moments[u] = fit.moments;
          rec[u] = mergedLine(rec[u], rec[u].first + fit.k - 1, fit, *from[0], *from[fit.k - 1]);
          own[u].assign(from.begin(), from.begin() + fit.k);
          at[u] = own[u].data();
          size[u] = fit.k;
          std::vector<const ScanPoint *>().swap(own[v]);
          alive[v] = 0;
          mergedInto[v] = u;
          --count;
          merged = again = true;
          cells.add(u, rec[u].x1, rec[u].y1, rec[u].x2, rec[u].y2);
          // Drop the listings of merged lines now and then.
          if (++merges % 4096 == 0)
            cells.prune([&](int id) { return !alive[id]; });
          break;
        }
      }
    }
  }

  // The lines in their order, their points one after another.
  std::vector<const ScanPoint *> out;
  out.reserve(static_cast<size_t>(lines[n - 1].last - base + 1));
  int slot = 0;
  for (int i = 0; i < n; ++i)
  {
    if (!alive[i])
      continue;
    ScanLine l = rec[i];
    l.first = base + static_cast<int>(out.size());
    l.last = l.first + size[i] - 1;
    out.insert(out.end(), at[i], at[i] + size[i]);
    std::vector<const ScanPoint *>().swap(own[i]);
    if (into != nullptr)
      mergedInto[i] = slot;
    lines[slot++] = l;
  }
  ls->count = slot;
  if (into != nullptr)
  {
    // A line merged into a lower one ends where that one ends.
    into->assign(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i)
      (*into)[i] = alive[i] ? mergedInto[i] : (*into)[mergedInto[i]];
  }
  return out;
}

// The line nearest to a point by LineDistance, the first of equal
// distances: the lines listed by cell and searched ring by ring around the
// point's cell until no unseen line can be as near as the best seen.
class NearestLine
{
public:
  NearestLine(const ScanLine *lines, int n)
      : myLines(lines), myCount(n), myCells(NEAREST_CELL), mySeen(static_cast<size_t>(n), 0)
  {
    myWalk = sg::lineWalk();
    for (int i = 0; i < n && !myWalk; ++i)
      myCells.add(i, lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
  }

  int find(double x, double y)
  {
    int64_t cx, cy;
    if (myWalk || !myCells.cellOf(x, cx) || !myCells.cellOf(y, cy))
      return walk(x, y);
    if (++myStamp == 0)
    {
      std::fill(mySeen.begin(), mySeen.end(), 0);
      myStamp = 1;
    }
    int best = -1, seen = 0;
    double bestDist = INF;
    auto look = [&](int id)
    {
      if (mySeen[id] == myStamp)
        return;
      mySeen[id] = myStamp;
      ++seen;
      double d = LineDistance(&myLines[id], x, y);
      if (d < bestDist || (d == bestDist && id < best))
      {
        bestDist = d;
        best = id;
      }
    };
    for (int id : myCells.everywhere())
      look(id);
    const double cell = myCells.cell();
    for (int64_t r = 0; seen < myCount; ++r)
    {
      for (int64_t i = cx - r; i <= cx + r; ++i)
      {
        myCells.visitCell(i, cy - r, look);
        if (r > 0)
          myCells.visitCell(i, cy + r, look);
      }
      for (int64_t j = cy - r + 1; j <= cy + r - 1; ++j)
      {
        myCells.visitCell(cx - r, j, look);
        myCells.visitCell(cx + r, j, look);
      }
      // Every line not seen yet lies outside the square of rings 0..r.
      double outside = std::min(std::min(x - (cx - r) * cell, (cx + r + 1) * cell - x),
                                std::min(y - (cy - r) * cell, (cy + r + 1) * cell - y));
      if (bestDist < outside * (1 - 1e-9) - 1e-6)
        break;
      if (r >= MAX_RINGS)
        return walk(x, y); // far from every line
    }
    return best;
  }

private:
  int walk(double x, double y) const
  {
    int best = -1;
    double bestDist = INF;
    for (int l = 0; l < myCount; ++l)
    {
      double d = LineDistance(&myLines[l], x, y);
      if (d < bestDist)
      {
        bestDist = d;
        best = l;
      }
    }
    return best;
  }

  static constexpr double NEAREST_CELL = 2000; // mm
  static constexpr int64_t MAX_RINGS = 32;
  const ScanLine *myLines;
  int myCount;
  sg::LineCells myCells;
  std::vector<unsigned> mySeen;
  unsigned myStamp = 0;
  bool myWalk = false;
};

} // namespace

namespace
{
// Appends the scans' points that lie on no line to cp from k on; returns
// the new end.
int appendUnlinedPoints(Scan *const *scans, int n, ScanPoint *cp, int k)
{
  for (int s = 0; s < n; ++s)
  {
    const ScanPoint *p = ScanPoints(scans[s]);
    for (int j = 0; j < scans[s]->count; ++j)
      if (p[j].line < 0)
        cp[k++] = p[j];
  }
  return k;
}

thread_local bool walkLines = false;
} // namespace

bool sg::lineWalk()
{
  return walkLines;
}

sg::LineWalkScope::LineWalkScope() : myBefore(walkLines)
{
  walkLines = true;
}

sg::LineWalkScope::~LineWalkScope()
{
  walkLines = myBefore;
}

void LineScanMergeLines(LineScan *lineScan, Scan *scan, int kind, int *map)
{
  const LineKindParams *params = LineKind(kind);
  if (lineScan == nullptr || scan == nullptr || params == nullptr)
    return;
  ScanPoint *buffer = static_cast<ScanPoint *>(
      Sgmalloc(static_cast<size_t>(std::max(scan->count, 1)) * sizeof(ScanPoint)));
  if (buffer == nullptr)
  {
    fprintf(stderr, "Unable to allocate buffer for %ld scan points.\nLineScanMergeLines failed.\n",
            static_cast<long>(scan->count));
    return;
  }
  const int n0 = lineScan->count;
  if (n0 > 0 && rangesTiled(lineScan, scan) && !sg::lineWalk())
  {
    ScanPoint *pts = ScanPoints(scan);
    std::vector<const ScanPoint *> in(static_cast<size_t>(scan->count));
    for (int i = 0; i < scan->count; ++i)
      in[static_cast<size_t>(i)] = pts + i;
    const int base = LineScanLines(lineScan)[0].first;
    const std::vector<const ScanPoint *> order = mergeByCells(lineScan, in.data(), *params, kind);
    std::vector<ScanPoint> out;
    out.reserve(order.size());
    for (const ScanPoint *p : order)
      out.push_back(*p);
    memcpy(pts + base, out.data(), out.size() * sizeof(ScanPoint));
  }
  else
  {
    Merger merger(lineScan, scan, *params, kind, buffer);
    bool merged = true;
    while (lineScan->count > 0 && merged)
    {
      merged = false;
      for (int i = 1; i <= lineScan->count; ++i)
        for (int j = i; j < lineScan->count;)
        {
          if (merger.merge(i - 1, j))
            merged = true; // the next line is now in slot j
          else
            ++j;
        }
    }
  }
  ScanLine *lines = LineScanLines(lineScan);
  ScanPoint *pts = ScanPoints(scan);
  for (int k = 0; k < lineScan->count; ++k)
    for (int i = std::max(lines[k].first, 0); i <= lines[k].last && i < scan->count; ++i)
    {
      if (map != nullptr && pts[i].line >= 0 && pts[i].line < n0)
        map[pts[i].line] = k;
      pts[i].line = k;
    }
  Sgfree(buffer);
}

namespace
{

// The lines of each scan, kept with room for the lines found only; the
// scans' points and lines counted. False (nothing kept) when out of memory
// or when the points are too many for one composite scan.
bool extractAll(Scan *const *scans, int n, int kind, sg::Buffer<LineScan *> &perScan,
                int64_t &points, int64_t &lineCount)
{
  points = lineCount = 0;
  if (!perScan.reserve(static_cast<size_t>(n)))
  {
    perror("Out of memory!\n");
    return false;
  }
  for (int i = 0; i < n; ++i)
  {
    LineScan *ls = LineScanExtract(scans[i], kind);
    if (ls == nullptr)
    {
      freeAll(perScan.data(), perScan.size());
      return false;
    }
    if (ls->room > ls->count)
      if (void *fit =
              Sgrealloc(ls, sizeof(LineScan) + static_cast<size_t>(ls->count) * sizeof(ScanLine)))
      {
        ls = static_cast<LineScan *>(fit);
        ls->room = ls->count;
      }
    perScan.push(ls);
    points += scans[i]->count;
    lineCount += ls->count;
  }
  if (points + lineCount > INT_MAX)
  {
    fprintf(stderr, "LineScanComposite: %lld points are too many\n",
            static_cast<long long>(points + lineCount));
    freeAll(perScan.data(), perScan.size());
    return false;
  }
  return true;
}

// Every input point pointed at its merged line: `translation` maps the
// scans' lines (as their points name them) to the merged ones; points on no
// line take the nearest.
void pointAtMergedLines(Scan *const *scans, int n, const LineScan *out, const int *translation,
                        int N)
{
  NearestLine nearest(LineScanLines(out), out->count);
  for (int s = 0; s < n; ++s)
  {
    ScanPoint *p = ScanPoints(scans[s]);
    for (int j = 0; j < scans[s]->count; ++j)
    {
      if (p[j].line >= 0 && p[j].line < N)
      {
        p[j].line = translation[p[j].line];
        continue;
      }
      p[j].line = nearest.find(p[j].x, p[j].y);
    }
  }
}

// LineScanComposite through the composite scan: its points merged in
// place, as the plain walk of the line pairs needs them.
LineScan *compositeByCopy(Scan *const *scans, int n, int kind, Scan **compositeOut)
{
  sg::Buffer<LineScan *> perScan;
  int64_t points = 0, lineCount = 0;
  if (!extractAll(scans, n, kind, perScan, points, lineCount))
    return nullptr;
  const int N = static_cast<int>(lineCount);
  Scan *composite = ScanNew(static_cast<int>(points + lineCount));
  LineScan *out = LineScanNew(nullptr, N);
  if (composite == nullptr || out == nullptr)
  {
    ScanFree(composite);
    Sgfree(out);
    freeAll(perScan.data(), perScan.size());
    return nullptr;
  }
  snprintf(composite->name, sizeof(composite->name), "Composite scan from %d scans.", n);
  snprintf(out->name, sizeof(out->name), "Composite line scan from %d scans.", n);

  // The points of every line, line by line, then those on no line.
  ScanPoint *cp = ScanPoints(composite);
  ScanLine *cl = LineScanLines(out);
  int k = 0, g = 0;
  for (int s = 0; s < n; ++s)
  {
    ScanPoint *p = ScanPoints(scans[s]);
    const ScanLine *lines = LineScanLines(perScan[static_cast<size_t>(s)]);
    for (int l = 0; l < perScan[static_cast<size_t>(s)]->count; ++l, ++g)
    {
      ScanLine line = lines[l];
      line.first = k;
      for (int j = lines[l].first; j <= lines[l].last; ++j)
      {
        p[j].line = g;
        cp[k] = p[j];
        cp[k++].line = g;
      }
      line.last = k - 1;
      cl[g] = line;
    }
  }
  k = appendUnlinedPoints(scans, n, cp, k);
  composite->count = k;
  out->count = g;
  freeAll(perScan.data(), perScan.size());

  // Merge, then point every input point at its merged line.
  int *translation =
      N > 0 ? static_cast<int *>(Sgmalloc(static_cast<size_t>(N) * sizeof(int))) : nullptr;
  if (translation != nullptr)
  {
    std::fill(translation, translation + N, -1);
    LineScanMergeLines(out, composite, kind, translation);
    pointAtMergedLines(scans, n, out, translation, N);
    Sgfree(translation);
  }

  if (compositeOut != nullptr)
    *compositeOut = composite;
  else
    ScanFree(composite);
  return out;
}

template <class P>
double alignMainDir(LineScan *lineScan, P pts, int64_t count, double m);

// The merged lines of the scans with their points left where they are:
// the merge holds pointers into the scans, so the points are not copied
// (the composite scan is made only when asked for). With `align` the lines
// near the main direction are turned onto it (modulo *align) from their
// points, the main direction going to `mainDirOut`.
LineScan *composeLines(Scan *const *scans, int n, int kind, Scan **compositeOut,
                       const double *align, double *mainDirOut)
{
  if (sg::lineWalk())
  {
    Scan *composite = nullptr;
    LineScan *out = compositeByCopy(scans, n, kind, &composite);
    if (out != nullptr && align != nullptr)
    {
      const double mu = LineScanAlignMainDir(out, composite, *align);
      if (mainDirOut != nullptr)
        *mainDirOut = mu;
    }
    if (compositeOut != nullptr)
      *compositeOut = composite;
    else
      ScanFree(composite);
    return out;
  }
  sg::Buffer<LineScan *> perScan;
  int64_t points = 0, lineCount = 0;
  if (!extractAll(scans, n, kind, perScan, points, lineCount))
    return nullptr;
  const int N = static_cast<int>(lineCount);
  LineScan *out = LineScanNew(nullptr, N);
  if (out == nullptr)
  {
    freeAll(perScan.data(), perScan.size());
    return nullptr;
  }
  snprintf(out->name, sizeof(out->name), "Composite line scan from %d scans.", n);

  // The points of every line, line by line; each input point on a line
  // names its line.
  std::vector<const ScanPoint *> order;
  ScanLine *cl = LineScanLines(out);
  int g = 0;
  for (int s = 0; s < n; ++s)
  {
    ScanPoint *p = ScanPoints(scans[s]);
    const ScanLine *lines = LineScanLines(perScan[static_cast<size_t>(s)]);
    for (int l = 0; l < perScan[static_cast<size_t>(s)]->count; ++l, ++g)
    {
      ScanLine line = lines[l];
      line.first = static_cast<int>(order.size());
      for (int j = lines[l].first; j <= lines[l].last; ++j)
      {
        p[j].line = g;
        order.push_back(p + j);
      }
      line.last = static_cast<int>(order.size()) - 1;
      cl[g] = line;
    }
  }
  out->count = g;
  freeAll(perScan.data(), perScan.size());

  std::vector<int> translation;
  if (N > 0)
    order = mergeByCells(out, order.data(), *LineKind(kind), kind, &translation);

  if (compositeOut != nullptr)
  {
    // The points of every merged line, line by line, then those on no line.
    Scan *composite = ScanNew(static_cast<int>(points + lineCount));
    if (composite == nullptr)
    {
      Sgfree(out);
      *compositeOut = nullptr;
      return nullptr;
    }
    snprintf(composite->name, sizeof(composite->name), "Composite scan from %d scans.", n);
    ScanPoint *cp = ScanPoints(composite);
    int k = 0;
    for (int l = 0; l < out->count; ++l)
      for (; k <= cl[l].last; ++k)
      {
        cp[k] = *order[k];
        cp[k].line = l;
      }
    k = appendUnlinedPoints(scans, n, cp, k);
    composite->count = k;
    *compositeOut = composite;
  }

  if (N > 0)
    pointAtMergedLines(scans, n, out, translation.data(), N);
  if (align != nullptr)
  {
    const double mu = alignMainDir(out, order.data(), static_cast<int64_t>(order.size()), *align);
    if (mainDirOut != nullptr)
      *mainDirOut = mu;
  }
  return out;
}

} // namespace

LineScan *LineScanComposite(Scan *const *scans, int n, int kind, Scan **compositeOut)
{
  if (compositeOut != nullptr)
    *compositeOut = nullptr;
  if (scans == nullptr || n <= 0 || LineKind(kind) == nullptr)
    return nullptr;
  return composeLines(scans, n, kind, compositeOut, nullptr, nullptr);
}

LineScan *LineScanCompositeAligned(Scan *const *scans, int n, int kind, double m,
                                   double *mainDirOut)
{
  if (mainDirOut != nullptr)
    *mainDirOut = INF;
  if (scans == nullptr || n <= 0 || LineKind(kind) == nullptr)
    return nullptr;
  return composeLines(scans, n, kind, nullptr, &m, mainDirOut);
}

double LineScanMainDir(const LineScan *lineScan, double m, double tolerance, double *weightOut)
{
  if (weightOut != nullptr)
    *weightOut = 0;
  if (lineScan == nullptr || lineScan->count <= 0 || m == 0)
    return INF;
  const int n = lineScan->count;
  const ScanLine *lines = LineScanLines(lineScan);
  sg::Buffer<double> dirs;
  sg::Buffer<char> grouped;
  if (!dirs.reserve(static_cast<size_t>(n)) || !grouped.reserve(static_cast<size_t>(n)))
  {
    perror("Out of memory!\n");
    return INF;
  }
  for (int i = 0; i < n; ++i)
  {
    dirs.push(NormAngleMod(atan2(lines[i].a, -lines[i].b), m));
    grouped.push(0);
  }
  double best = INF, bestWeight = 4000;
  for (int j = 0; j < n; ++j)
  {
    if (grouped[static_cast<size_t>(j)])
      continue;
    double W = lines[j].length, mu = dirs[static_cast<size_t>(j)];
    for (int k = j + 1; k < n; ++k)
    {
      if (grouped[static_cast<size_t>(k)])
        continue;
      double delta = NormAngleMod(dirs[static_cast<size_t>(k)] - mu, m);
      if (fabs(delta) < tolerance)
      {
        grouped[static_cast<size_t>(k)] = 1;
        W += lines[k].length;
        mu += lines[k].length * delta / W;
      }
    }
    grouped[static_cast<size_t>(j)] = 1;
    if (W > bestWeight)
    {
      best = mu;
      bestWeight = W;
    }
  }
  if (weightOut != nullptr && best != INF)
    *weightOut = bestWeight;
  return best;
}

namespace
{

// LineScanAlignMainDir with a line's points pts[first..last] (count of
// them; pts may be null).
template <class P>
double alignMainDir(LineScan *lineScan, P pts, int64_t count, double m)
{
  double tolerance = 0.075 * m;
  double mu = LineScanMainDir(lineScan, m, tolerance, nullptr);
  if (mu == INF)
    return mu;
  ScanLine *lines = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
  {
    ScanLine &l = lines[i];
    double th = atan2(-l.a, l.b);
    double delta = NormAngleMod(th - mu, m);
    if (!(fabs(delta) < tolerance))
      continue;
    double th2 = th - delta;
    double a = -sin(th2), b = cos(th2);
    bool withPoints = pts != nullptr && l.first >= 0 && l.first <= l.last && l.last < count;
    double mx, my;
    if (withPoints)
    {
      mx = my = 0;
      for (int j = l.first; j <= l.last; ++j)
      {
        mx += pointAt(pts, j).x;
        my += pointAt(pts, j).y;
      }
      mx /= l.last - l.first + 1;
      my /= l.last - l.first + 1;
    }
    else
    {
      mx = (l.x1 + l.x2) / 2;
      my = (l.y1 + l.y2) / 2;
    }
    double c = -(a * mx + b * my);
    double sx1 = withPoints ? pointAt(pts, l.first).x : l.x1;
    double sy1 = withPoints ? pointAt(pts, l.first).y : l.y1;
    double sx2 = withPoints ? pointAt(pts, l.last).x : l.x2;
    double sy2 = withPoints ? pointAt(pts, l.last).y : l.y2;
    project(a, b, c, sx1, sy1, l.x1, l.y1);
    project(a, b, c, sx2, sy2, l.x2, l.y2);
    l.length = hypot(l.x2 - l.x1, l.y2 - l.y1);
    l.spacing = l.length / (l.last - l.first + 1);
    l.a = a;
    l.b = b;
    l.c = c;
    if (withPoints)
      l.mse = meanSquare(pts + l.first, l.last - l.first + 1, a, b, c);
  }
  return mu;
}

} // namespace

double LineScanAlignMainDir(LineScan *lineScan, const Scan *scan, double m)
{
  if (scan == nullptr)
    return alignMainDir(lineScan, static_cast<const ScanPoint *>(nullptr), 0, m);
  return alignMainDir(lineScan, ScanPoints(scan), scan->count, m);
}

namespace
{

// Lines of a corner pair lie this close (mm, between their boxes): both
// ends within 200 mm of the corner, or crossing. The margin covers rounding.
const double CORNER_REACH = 400 + 1;
// A join takes a start this close to an end (mm), and a margin.
const double JOIN_REACH = 400 + 1;
const double CORNER_CELL = 2000, JOIN_CELL = 1000; // mm

double reachAt(double reach, double x1, double y1, double x2, double y2)
{
  double scale = std::max(std::max(fabs(x1), fabs(x2)), std::max(fabs(y1), fabs(y2)));
  return reach + 1e-9 * (std::isfinite(scale) ? scale : 0);
}

// Corner of lines i and j: both lines' nearer ends move to their
// intersection.
void cornerPair(ScanLine *lines, int i, int j)
{
  ScanLine &I = lines[i], &J = lines[j];
  double dxi = I.x2 - I.x1, dyi = I.y2 - I.y1, dxj = J.x2 - J.x1, dyj = J.y2 - J.y1;
  double D = dxj * dyi - dyj * dxi;
  if (!(fabs(D) >= 1e-10))
    return;
  double wx = I.x1 - J.x1, wy = I.y1 - J.y1;
  double ti = (wx * dyj - wy * dxj) / D, tj = (wx * dyi - wy * dxi) / D;
  double X = I.x1 + ti * dxi, Y = I.y1 + ti * dyi;
  double l = hypot(I.x1 - X, I.y1 - Y), m = hypot(I.x2 - X, I.y2 - Y);
  double o = hypot(J.x1 - X, J.y1 - Y), t = hypot(J.x2 - X, J.y2 - Y);
  bool within = ti >= 0 && ti <= 1 && tj >= 0 && tj <= 1;
  bool near = std::min(l, m) < 200 && std::min(o, t) < 200;
  if (!(within || near) || (m < l) != (o < t))
    return;
  moveNearerEnd(I, X, Y, l, m);
  moveNearerEnd(J, X, Y, o, t);
}

// Join of line i's end to line best's start: they meet half-way.
void joinPair(ScanLine *lines, int i, int best)
{
  ScanLine &I = lines[i];
  ScanLine &J = lines[best];
  I.link = best;
  double oldX = I.x2, oldY = I.y2;
  double px, py;
  projectThrough(I.x1, I.y1, I.x2, I.y2, J.x1, J.y1, px, py);
  double ex = (I.x2 + px) / 2, ey = (I.y2 + py) / 2;
  double di = hypot(ex - I.x1, ey - I.y1);
  if (di > 0)
  {
    I.x2 = ex;
    I.y2 = ey;
    I.length = di;
  }
  projectThrough(J.x1, J.y1, J.x2, J.y2, oldX, oldY, px, py);
  double fx = (J.x1 + px) / 2, fy = (J.y1 + py) / 2;
  double dj = hypot(J.x2 - fx, J.y2 - fy);
  if (dj > 0)
  {
    J.x1 = fx;
    J.y1 = fy;
    J.length = dj;
  }
}

// The later lines (after `after`) whose box comes within `reach` of the
// box of (x1, y1)-(x2, y2), ascending.
void gatherNear(const sg::LineCells &cells, double x1, double y1, double x2, double y2,
                double reach, int after, std::vector<int> &out)
{
  out.clear();
  double r = reachAt(reach, x1, y1, x2, y2);
  cells.visit(std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r,
              std::max(y1, y2) + r,
              [&](int id)
              {
                if (id > after)
                  out.push_back(id);
              });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace

void LineScanConnectCorners(LineScan *lineScan)
{
  if (lineScan == nullptr)
    return;
  const int n = lineScan->count;
  ScanLine *lines = LineScanLines(lineScan);

  if (sg::lineWalk())
  {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        cornerPair(lines, i, j);
  }
  else
  {
    // Pairs in the walk's order, each line tried with the later lines near
    // it only (a pair farther apart is no corner); a moved line is listed
    // again where it lies now.
    sg::LineCells cells(CORNER_CELL);
    for (int i = 0; i < n; ++i)
      cells.add(i, lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
    std::vector<int> near;
    for (int i = 0; i < n; ++i)
    {
      int after = i;
      for (bool again = true; again;)
      {
        again = false;
        const ScanLine &I = lines[i];
        gatherNear(cells, I.x1, I.y1, I.x2, I.y2, CORNER_REACH, after, near);
        for (int j : near)
        {
          after = j;
          const double ends[8] = {I.x1,        I.y1,        I.x2,        I.y2,
                                  lines[j].x1, lines[j].y1, lines[j].x2, lines[j].y2};
          cornerPair(lines, i, j);
          const double now[8] = {I.x1,        I.y1,        I.x2,        I.y2,
                                 lines[j].x1, lines[j].y1, lines[j].x2, lines[j].y2};
          if (memcmp(ends, now, sizeof(ends)) != 0)
          {
            cells.add(i, lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
            cells.add(j, lines[j].x1, lines[j].y1, lines[j].x2, lines[j].y2);
            again = true;
            break;
          }
        }
      }
    }
  }

  // Joins: a line's end and the nearest following start meet half-way.
  if (sg::lineWalk())
  {
    for (int i = 0; i + 1 < n; ++i)
    {
      const ScanLine &I = lines[i];
      int best = -1;
      double bestDist = 400;
      for (int j = 0; j < n; ++j)
      {
        if (j == i)
          continue;
        double d = hypot(lines[j].x1 - I.x2, lines[j].y1 - I.y2);
        if (d <= bestDist)
        {
          bestDist = d;
          best = j;
        }
      }
      if (best >= 0)
        joinPair(lines, i, best);
    }
    return;
  }
  // Starts listed by cell: only those within reach of an end can join it.
  sg::LineCells starts(JOIN_CELL);
  for (int j = 0; j < n; ++j)
    starts.add(j, lines[j].x1, lines[j].y1, lines[j].x1, lines[j].y1);
  std::vector<int> near;
  for (int i = 0; i + 1 < n; ++i)
  {
    const ScanLine &I = lines[i];
    gatherNear(starts, I.x2, I.y2, I.x2, I.y2, JOIN_REACH, -1, near);
    // The nearest start within 400 mm, the later line on equal distances.
    int best = -1;
    double bestDist = 400;
    for (int j : near)
    {
      if (j == i)
        continue;
      double d = hypot(lines[j].x1 - I.x2, lines[j].y1 - I.y2);
      if (d <= bestDist)
      {
        bestDist = d;
        best = j;
      }
    }
    if (best < 0)
      continue;
    double sx = lines[best].x1, sy = lines[best].y1;
    joinPair(lines, i, best);
    if (lines[best].x1 != sx || lines[best].y1 != sy)
      starts.add(best, lines[best].x1, lines[best].y1, lines[best].x1, lines[best].y1);
  }
}

double LineScanTotalLength(const LineScan *lineScan)
{
  if (lineScan == nullptr)
    return 0;
  double sum = 0;
  const ScanLine *lines = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
    sum += lines[i].length;
  return sum;
}
