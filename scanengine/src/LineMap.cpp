#include "scanengine/LineScan.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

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

// One merge of lines u and v (u < v) of a pass; true when v was merged into
// slot u (and removed).
class Merger
{
public:
  Merger(LineScan *ls, Scan *scan, const LineKindParams &kind, int kindNo, ScanPoint *buffer)
    : myLines(ls), myScan(scan), myKind(kind), myKindNo(kindNo), myBuffer(buffer)
  {
  }

  bool merge(int u, int v)
  {
    ScanLine *lines = LineScanLines(myLines);
    ScanPoint *pts = ScanPoints(myScan);
    const ScanLine &U = lines[u], &V = lines[v];
    if (U.a * V.a + U.b * V.b < COS30)
      return false;
    const ScanLine &A = U.length < V.length ? V : U;
    const ScanLine &B = U.length < V.length ? U : V;
    if (!valid(A) || !valid(B))
      return false;

    // B's ends along and across A.
    double dx = A.x2 - A.x1, dy = A.y2 - A.y1, len2 = dx * dx + dy * dy;
    if (!(len2 > 0))
      return false;
    double len = sqrt(len2);
    double t1 = ((B.x1 - A.x1) * dx + (B.y1 - A.y1) * dy) / len2;
    double t2 = ((B.x2 - A.x1) * dx + (B.y2 - A.y1) * dy) / len2;
    double d1 = fabs((B.x1 - A.x1) * dy - (B.y1 - A.y1) * dx) / len;
    double d2 = fabs((B.x2 - A.x1) * dy - (B.y2 - A.y1) * dx) / len;
    const double T = myKind.splitDist;
    auto inside = [](double t) { return t >= 0 && t <= 1; };
    if (!(d1 <= T && d2 <= T && (inside(t1) || inside(t2))))
      return false;

    // Both ranges merged in their order along A.
    const ScanLine &P0 = A.first < B.first ? A : B;
    const ScanLine &Q0 = A.first < B.first ? B : A;
    if (P0.last >= Q0.first)
      return false; // overlapping ranges: not two separate lines
    int na = A.last - A.first + 1, nb = B.last - B.first + 1;
    int k = 0;
    {
      auto pos = [&](const ScanPoint &p) { return -A.b * p.x + A.a * p.y; };
      int i = A.first, j = B.first;
      while (i <= A.last && j <= B.last)
        myBuffer[k++] = pos(pts[j]) <= pos(pts[i]) ? pts[j++] : pts[i++];
      while (i <= A.last)
        myBuffer[k++] = pts[i++];
      while (j <= B.last)
        myBuffer[k++] = pts[j++];
    }
    double a, b, c;
    if (k <= 1 || !LineFit(myBuffer, k, &a, &b, &c))
      return false;

    double E = std::min(625.0, 2 * (A.mse + B.mse));
    if ((t1 >= 0 && t2 - 1 < 1 - t1) || (t2 <= 1 && t2 > -t1))
      E *= 20; // B lies along A
    else
    {
      // B continues A: not when the merged points bend away to one side.
      int f = LineFarthestPoint(myBuffer, k, a, b, c, nullptr);
      int s = LineSplitIndex(myBuffer, k, f, a, b, c, myKindNo);
      if (LineSideBias(myBuffer, k, s, a, b, c))
        return false;
    }
    if (LineMeanSquareDist(pts + A.first, na, a, b, c) > E ||
        LineMeanSquareDist(pts + B.first, nb, a, b, c) > E ||
        LineMeanSquareDist(myBuffer, k, a, b, c) > E)
      return false;

    // Make the two ranges adjacent: Q's points move down behind P's, the
    // lines between move up.
    int ip = &P0 == &lines[u] ? u : v, iq = ip == u ? v : u;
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

    ScanLine merged = P;
    project(a, b, c, myBuffer[0].x, myBuffer[0].y, merged.x1, merged.y1);
    project(a, b, c, myBuffer[k - 1].x, myBuffer[k - 1].y, merged.x2, merged.y2);
    merged.length = hypot(merged.x2 - merged.x1, merged.y2 - merged.y1);
    merged.last = Q.last;
    merged.link = -1;
    merged.a = a;
    merged.b = b;
    merged.c = c;
    merged.mse = LineMeanSquareDist(myBuffer, k, a, b, c);
    merged.spacing = merged.length / (merged.last - merged.first + 1);
    memcpy(pts + merged.first, myBuffer, static_cast<size_t>(k) * sizeof(ScanPoint));
    lines[u] = merged;
    memmove(lines + v, lines + v + 1, static_cast<size_t>(myLines->count - v - 1) * sizeof(ScanLine));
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
};

} // namespace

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

LineScan *LineScanComposite(Scan *const *scans, int n, int kind, Scan **compositeOut)
{
  if (compositeOut != nullptr)
    *compositeOut = nullptr;
  if (scans == nullptr || n <= 0 || LineKind(kind) == nullptr)
    return nullptr;

  // The lines of each scan.
  sg::Buffer<LineScan *> perScan;
  if (!perScan.reserve(static_cast<size_t>(n)))
  {
    perror("Out of memory!\n");
    return nullptr;
  }
  int64_t points = 0, lineCount = 0;
  for (int i = 0; i < n; ++i)
  {
    LineScan *ls = LineScanExtract(scans[i], kind);
    if (ls == nullptr)
    {
      freeAll(perScan.data(), perScan.size());
      return nullptr;
    }
    // Kept until all are merged: only with room for the lines found.
    if (ls->room > ls->count)
      if (void *fit = Sgrealloc(ls, sizeof(LineScan) + static_cast<size_t>(ls->count) * sizeof(ScanLine)))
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
    return nullptr;
  }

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
  for (int s = 0; s < n; ++s)
  {
    const ScanPoint *p = ScanPoints(scans[s]);
    for (int j = 0; j < scans[s]->count; ++j)
      if (p[j].line < 0)
        cp[k++] = p[j];
  }
  composite->count = k;
  out->count = g;
  freeAll(perScan.data(), perScan.size());

  // Merge, then point every input point at its merged line.
  int *translation = N > 0 ? static_cast<int *>(Sgmalloc(static_cast<size_t>(N) * sizeof(int))) : nullptr;
  if (translation != nullptr)
  {
    std::fill(translation, translation + N, -1);
    LineScanMergeLines(out, composite, kind, translation);
    const ScanLine *merged = LineScanLines(out);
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
        int best = -1;
        double bestDist = INF;
        for (int l = 0; l < out->count; ++l)
        {
          double d = LineDistance(&merged[l], p[j].x, p[j].y);
          if (d < bestDist)
          {
            bestDist = d;
            best = l;
          }
        }
        p[j].line = best;
      }
    }
    Sgfree(translation);
  }

  if (compositeOut != nullptr)
    *compositeOut = composite;
  else
    ScanFree(composite);
  return out;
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

double LineScanAlignMainDir(LineScan *lineScan, const Scan *scan, double m)
{
  double tolerance = 0.075 * m;
  double mu = LineScanMainDir(lineScan, m, tolerance, nullptr);
  if (mu == INF)
    return mu;
  ScanLine *lines = LineScanLines(lineScan);
  const ScanPoint *pts = scan != nullptr ? ScanPoints(scan) : nullptr;
  for (int i = 0; i < lineScan->count; ++i)
  {
    ScanLine &l = lines[i];
    double th = atan2(-l.a, l.b);
    double delta = NormAngleMod(th - mu, m);
    if (!(fabs(delta) < tolerance))
      continue;
    double th2 = th - delta;
    double a = -sin(th2), b = cos(th2);
    bool withPoints = pts != nullptr && l.first >= 0 && l.first <= l.last && l.last < scan->count;
    double mx, my;
    if (withPoints)
    {
      mx = my = 0;
      for (int j = l.first; j <= l.last; ++j)
      {
        mx += pts[j].x;
        my += pts[j].y;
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
    double sx1 = withPoints ? pts[l.first].x : l.x1, sy1 = withPoints ? pts[l.first].y : l.y1;
    double sx2 = withPoints ? pts[l.last].x : l.x2, sy2 = withPoints ? pts[l.last].y : l.y2;
    project(a, b, c, sx1, sy1, l.x1, l.y1);
    project(a, b, c, sx2, sy2, l.x2, l.y2);
    l.length = hypot(l.x2 - l.x1, l.y2 - l.y1);
    l.spacing = l.length / (l.last - l.first + 1);
    l.a = a;
    l.b = b;
    l.c = c;
    if (withPoints)
      l.mse = LineMeanSquareDist(pts + l.first, l.last - l.first + 1, a, b, c);
  }
  return mu;
}

void LineScanConnectCorners(LineScan *lineScan)
{
  if (lineScan == nullptr)
    return;
  const int n = lineScan->count;
  ScanLine *lines = LineScanLines(lineScan);

  // Corners: both lines' nearer ends move to their intersection.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
    {
      ScanLine &I = lines[i], &J = lines[j];
      double dxi = I.x2 - I.x1, dyi = I.y2 - I.y1, dxj = J.x2 - J.x1, dyj = J.y2 - J.y1;
      double D = dxj * dyi - dyj * dxi;
      if (!(fabs(D) >= 1e-10))
        continue;
      double wx = I.x1 - J.x1, wy = I.y1 - J.y1;
      double ti = (wx * dyj - wy * dxj) / D, tj = (wx * dyi - wy * dxi) / D;
      double X = I.x1 + ti * dxi, Y = I.y1 + ti * dyi;
      double l = hypot(I.x1 - X, I.y1 - Y), m = hypot(I.x2 - X, I.y2 - Y);
      double o = hypot(J.x1 - X, J.y1 - Y), t = hypot(J.x2 - X, J.y2 - Y);
      bool within = ti >= 0 && ti <= 1 && tj >= 0 && tj <= 1;
      bool near = std::min(l, m) < 200 && std::min(o, t) < 200;
      if (!(within || near) || (m < l) != (o < t))
        continue;
      moveNearerEnd(I, X, Y, l, m);
      moveNearerEnd(J, X, Y, o, t);
    }

  // Joins: a line's end and the nearest following start meet half-way.
  for (int i = 0; i + 1 < n; ++i)
  {
    ScanLine &I = lines[i];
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
    if (best < 0)
      continue;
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
