#include "scanengine/LeastSquares.h"
#include "scanengine/ScanMatch.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The pairs by ascending squared distance, in the order the C library's
// sort gives (a merge sort: pairs at equal distance keep their order);
// with a distance that is not a number there is no ordering, and the
// library's sort decides as before.
void sortByDistance(PointPair *pairs, int n)
{
  auto d2 = [](const PointPair &p)
  { return (p.x1 - p.x2) * (p.x1 - p.x2) + (p.y1 - p.y2) * (p.y1 - p.y2); };
  for (int i = 0; i < n; ++i)
    if (std::isnan(d2(pairs[i])))
    {
      qsort(pairs, static_cast<size_t>(n), sizeof(PointPair), PointPairCompareDistance);
      return;
    }
  std::stable_sort(pairs, pairs + n,
                   [&d2](const PointPair &a, const PointPair &b) { return d2(a) < d2(b); });
}

const double WINDOW_START = 0.3490658503988659;       // 20 degrees
const double WINDOW_MARGIN = 0.03490658503988659;     // 2 degrees
const double POINT_STOP_TURN = 0.0008726646259971648; // 0.05 degree
const double PARTNER_LIMIT = 4000000;                 // (2000 mm)^2
const double SEGMENT_LIMIT = 90000;                   // (300 mm)^2
const int POINT_MAX_ITERATIONS = 40;

using sg::sq;

double pairDistance(const PointPair &p)
{
  return hypot(p.x1 - p.x2, p.y1 - p.y2);
}

// The model's bearings as one sorted circle seen three times over (one turn
// below, as they are, one turn above), so that the window of offsets
// [-pi, pi) around any direction is one run of consecutive indices.
class BearingCircle
{
public:
  BearingCircle(const ScanPoint *p, int m) : myPoints(p), myCount(m) {}

  double at(int j) const { return myPoints[j % myCount].bearing + 2 * M_PI * (j / myCount - 1); }
  // First index in [from, to) whose bearing is >= v (or > v when strict).
  int bound(int from, int to, double v, bool strict) const
  {
    while (from < to)
    {
      int mid = from + (to - from) / 2;
      double b = at(mid);
      if (strict ? b <= v : b < v)
        from = mid + 1;
      else
        to = mid;
    }
    return from;
  }
  const ScanPoint &point(int j) const { return myPoints[j % myCount]; }

private:
  const ScanPoint *myPoints;
  int myCount;
};

// Keeps the first 3/4 (or 2/3) of the sorted pairs and those after them up
// to the first farther than the limit.
template <class T, class Dist>
int keepNearest(T *pairs, int n, double share, double limit, Dist dist)
{
  int keep = static_cast<int>(floor(share * n));
  while (keep < n && dist(pairs[keep]) <= limit)
    ++keep;
  return keep;
}

} // namespace

bool PairsWellConditioned(const PointPair *pairs, int n)
{
  if (pairs == nullptr || n <= 0)
    return false;
  double sxx = 0, syy = 0, sxy = 0;
  int start = 0;
  for (int i = 1; i <= n; ++i)
  {
    if (i < n && hypot(pairs[i].x1 - pairs[i - 1].x1, pairs[i].y1 - pairs[i - 1].y1) < 300)
      continue;
    // Scatter of the run start .. i-1 about its own mean.
    int k = i - start;
    double mx = 0, my = 0;
    for (int j = start; j < i; ++j)
    {
      mx += pairs[j].x1;
      my += pairs[j].y1;
    }
    mx /= k;
    my /= k;
    for (int j = start; j < i; ++j)
    {
      double u = pairs[j].x1 - mx, v = pairs[j].y1 - my;
      sxx += u * u;
      syy += v * v;
      sxy += u * v;
    }
    start = i;
  }
  double mean = (sxx + syy) / 2;
  double root = sqrt(sq((sxx - syy) / 2) + sxy * sxy);
  double high = mean + root, low = mean - root;
  return high > 0 && low / high > 0.05;
}

int PointMatchCovariance(const PointPair *pairs, int n, Matrix3 *cov, double *score)
{
  if (pairs == nullptr || n < 2)
    return ScanMatchNoInverse;
  Matrix3 H = Matrix3Zero;
  double b[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i)
  {
    const PointPair &p = pairs[i];
    double v = (p.x1 + p.x2) / 2, u = (p.y1 + p.y2) / 2;
    double ex = p.x1 - p.x2, ey = p.y1 - p.y2;
    H.m[0] += 1;
    H.m[2] -= u;
    H.m[4] += 1;
    H.m[5] += v;
    H.m[8] += u * u + v * v;
    b[0] += ex;
    b[1] += ey;
    b[2] += ey * v - ex * u;
  }
  H.m[6] = H.m[2];
  H.m[7] = H.m[5];
  if (!Matrix3Inverse(&H))
    return ScanMatchNoInverse;
  Matrix3Symmetrize(&H);
  double t[3];
  for (int r = 0; r < 3; ++r)
    t[r] = H.m[3 * r] * b[0] + H.m[3 * r + 1] * b[1] + H.m[3 * r + 2] * b[2];
  double sum = 0;
  for (int i = 0; i < n; ++i)
  {
    const PointPair &p = pairs[i];
    double v = (p.x1 + p.x2) / 2, u = (p.y1 + p.y2) / 2;
    sum += sq((p.x1 - p.x2) - (t[0] - u * t[2])) + sq((p.y1 - p.y2) - (t[1] + v * t[2]));
  }
  double sigma2 = n > 2 ? sum / (2 * n - 3) : sum;
  double f = 8 * std::max(sigma2, 1e-12);
  if (cov != nullptr)
  {
    for (int i = 0; i < 9; ++i)
      cov->m[i] = f * H.m[i];
    Matrix3Symmetrize(cov);
  }
  if (score != nullptr)
    *score = sq(pairDistance(pairs[n / 2]));
  return ScanMatchOk;
}

int PointMatchStep(Scan *model, Scan *work, PointPair *closePairs, PointPair *rangePairs,
                   double window, double maxDist, int *closeCount, int *rangeCount, double *dx,
                   double *dy, double *dth)
{
  if (model == nullptr || work == nullptr || closePairs == nullptr || rangePairs == nullptr)
    return ScanMatchMissingScan;
  ScanSortPoints(model);
  const int m = model->count;
  const ScanPoint *mp = ScanPoints(model);
  const ScanPoint *wp = ScanPoints(work);
  BearingCircle circle(mp, std::max(m, 1));
  const double w = window;
  int nc = 0, nr = 0;

  for (int i = 0; m > 0 && i < work->count; ++i)
  {
    const ScanPoint &P = wp[i];
    const double beta = NormAngle(P.bearing);
    const double r = P.range;
    // The scanner the point was seen from.
    const double sx = P.x - r * cos(beta), sy = P.y - r * sin(beta);

    // The model points whose offsets lie in [-pi, pi), then the window.
    int L = circle.bound(0, 3 * m, beta - M_PI, false);
    int R = L + m;
    auto offset = [&](int j) { return circle.at(j) - beta; };
    int start = circle.bound(L, R, beta - w, false) - 1;
    if (start < L || offset(start) < -2 * w)
      ++start;
    int end = circle.bound(L, R, beta + w, true);
    if (end >= R || offset(end) > 2 * w)
      --end;
    if (start > end || offset(start) > w || offset(end) < -w)
      continue;

    double bestClose = PARTNER_LIMIT, bestRange = PARTNER_LIMIT;
    double cx = 0, cy = 0, rx = 0, ry = 0;
    bool haveClose = false, haveRange = false;
    auto tryClose = [&](double x, double y)
    {
      double d2 = sq(x - P.x) + sq(y - P.y);
      if (d2 < bestClose)
      {
        bestClose = d2;
        cx = x;
        cy = y;
        haveClose = true;
      }
    };
    auto tryRange = [&](double x, double y, double range)
    {
      double d2 = sq(range - r);
      if (d2 < bestRange)
      {
        bestRange = d2;
        rx = x;
        ry = y;
        haveRange = true;
      }
    };

    if (start == end)
    {
      const ScanPoint &q = circle.point(start);
      if (fabs(offset(start)) <= w)
      {
        tryClose(q.x, q.y);
        tryRange(q.x, q.y, q.range);
      }
    }
    else
    {
      // A partner inside a segment whose end ranges bracket the point's.
      bool bracketed = false;
      double bx = 0, by = 0, bdist = 0;
      for (int j = start; j < end; ++j)
      {
        const ScanPoint &a = circle.point(j), &b = circle.point(j + 1);
        double ex = b.x - a.x, ey = b.y - a.y;
        double len2 = ex * ex + ey * ey;
        if (len2 >= SEGMENT_LIMIT)
        {
          tryClose(a.x, a.y);
          tryClose(b.x, b.y);
          tryRange(a.x, a.y, a.range);
          tryRange(b.x, b.y, b.range);
          continue;
        }
        double t = len2 > 0 ? ((P.x - a.x) * ex + (P.y - a.y) * ey) / len2 : 0;
        t = std::min(1.0, std::max(0.0, t));
        tryClose(a.x + t * ex, a.y + t * ey);

        double ra = a.range, rb = b.range;
        if ((rb - r) * (ra - r) <= 0)
        {
          double pa = offset(j), pb = offset(j + 1);
          double f = 0.5;
          if (fabs(ra - rb) > 1e-12 && r > 0 && pb != pa)
          {
            double phi = (ra * pa - rb * pb + (rb * ra / r) * (pb - pa)) / (ra - rb);
            f = std::min(1.0, std::max(0.0, (phi - pa) / (pb - pa)));
          }
          double x = a.x + f * ex, y = a.y + f * ey;
          double d = hypot(x - P.x, y - P.y);
          if (!bracketed || d <= bdist)
          {
            bracketed = true;
            bx = x;
            by = y;
            bdist = d;
          }
        }
        else if (sq(ra - r) <= sq(rb - r))
          tryRange(a.x, a.y, ra);
        else
          tryRange(b.x, b.y, rb);
      }
      if (bracketed)
        tryRange(bx, by, hypot(bx - sx, by - sy));
    }
    if (haveClose)
      closePairs[nc++] = PointPair{P.x, P.y, cx, cy};
    if (haveRange)
      rangePairs[nr++] = PointPair{P.x, P.y, rx, ry};
  }

  if (2 * nc < work->count || 2 * nr < work->count)
    return ScanMatchTooFewPoints;
  if (!PairsWellConditioned(closePairs, nc))
    return ScanMatchDegenerate;
  sortByDistance(closePairs, nc);
  sortByDistance(rangePairs, nr);
  nc = keepNearest(closePairs, nc, 0.75, maxDist, pairDistance);
  nr = keepNearest(rangePairs, nr, 0.75, maxDist, pairDistance);
  if (closeCount != nullptr)
    *closeCount = nc;
  if (rangeCount != nullptr)
    *rangeCount = nr;
  double cx = work->pose.pose.x, cy = work->pose.pose.y;
  if (!LeastSquare(closePairs, nc, cx, cy, dx, dy, nullptr) ||
      !LeastSquare(rangePairs, nr, cx, cy, nullptr, nullptr, dth))
    return ScanMatchFitFailed;
  return ScanMatchOk;
}

int PointMatchIterate(Scan *model, Scan *data, Scan *work, PointPair *closePairs,
                      PointPair *rangePairs, PoseGauss *result, double *score)
{
  if (model == nullptr || data == nullptr || work == nullptr)
    return ScanMatchMissingScan;
  // Bearings become world directions from the scanner.
  Pose S;
  ScanScannerPose(data, &S);
  ScanPoint *dp = ScanPoints(data);
  for (int i = 0; i < data->count; ++i)
  {
    dp[i].bearing = static_cast<float>(atan2(dp[i].y - S.y, dp[i].x - S.x));
    dp[i].range = static_cast<float>(hypot(dp[i].x - S.x, dp[i].y - S.y));
  }

  double tx = 0, ty = 0, tth = 0;
  double window = WINDOW_START, limit = 500;
  int closeCount = 0;
  for (int iteration = 0; iteration < POINT_MAX_ITERATIONS; ++iteration)
  {
    ScanCopy(data, work);
    ScanRotateAbout(work, tth, work->pose.pose.x, work->pose.pose.y);
    ScanShift(work, tx, ty);
    Pose moved;
    ScanScannerPose(work, &moved);
    work->pose = data->pose;
    ScanPoint *wp = ScanPoints(work);
    for (int i = 0; i < work->count; ++i)
      wp[i].bearing = static_cast<float>(wp[i].bearing + tth);

    ScanPoint *mp = ScanPoints(model);
    for (int i = 0; i < model->count; ++i)
    {
      mp[i].bearing = static_cast<float>(atan2(mp[i].y - moved.y, mp[i].x - moved.x));
      mp[i].range = static_cast<float>(hypot(mp[i].x - moved.x, mp[i].y - moved.y));
    }

    double dx = 0, dy = 0, dth = 0;
    int rangeCount = 0;
    int code = PointMatchStep(model, work, closePairs, rangePairs, window + WINDOW_MARGIN,
                              limit + 100, &closeCount, &rangeCount, &dx, &dy, &dth);
    if (code != ScanMatchOk)
      return code;
    tx += dx;
    ty += dy;
    tth += dth;
    if (hypot(dx, dy) < 1 && fabs(dth) < POINT_STOP_TURN)
      break;
    window *= exp(-0.05);
    limit /= 2;
  }

  if (result == nullptr)
    return ScanMatchOk;
  PoseGauss corrected = data->pose;
  corrected.pose.x += tx;
  corrected.pose.y += ty;
  corrected.pose.th = NormAngle(corrected.pose.th + tth);
  double s = 0;
  int code = PointMatchCovariance(closePairs, closeCount, &corrected.cov, &s);
  if (code != ScanMatchOk)
    return code;
  if (score != nullptr)
    *score = s;
  PoseGauss origin = model->pose;
  origin.cov = Matrix3Zero;
  PoseGaussDiff(&origin, &corrected, result);
  return ScanMatchOk;
}

int ScanMatchPoints(Scan *model, Scan *data, PoseGauss *result, double *score)
{
  if (model == nullptr || data == nullptr)
    return ScanMatchMissingScan;
  Scan *m = ScanDup(model);
  Scan *d = ScanDup(data);
  Scan *work = nullptr;
  PointPair *pairs = nullptr;
  int code = ScanMatchNoMemory;
  if (m != nullptr && d != nullptr)
  {
    ScanReducePoints(m, 50);
    ScanReducePoints(d, 50);
    size_t room = static_cast<size_t>(std::max(std::max(m->count, d->count), 1));
    work = ScanNew(d->count);
    pairs = static_cast<PointPair *>(Sgcalloc(2 * room, sizeof(PointPair)));
    if (work != nullptr && pairs != nullptr)
    {
      if (m->count < 6 || d->count < 6)
        code = ScanMatchTooFewPoints;
      else
        code = PointMatchIterate(m, d, work, pairs, pairs + room, result, score);
    }
  }
  Sgfree(pairs);
  ScanFree(work);
  ScanFree(d);
  ScanFree(m);
  return code;
}
