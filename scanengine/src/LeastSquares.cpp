#include "scanengine/LeastSquares.h"

#include "scanengine/SgRuntime.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int LeastSquare(const PointPair *pairs, int n, double cx, double cy, double *dx, double *dy,
                double *dth)
{
  if (pairs == nullptr || n <= 1)
    return 0;
  double ax = 0, ay = 0, bx = 0, by = 0;
  for (int i = 0; i < n; ++i)
  {
    ax += pairs[i].x1;
    ay += pairs[i].y1;
    bx += pairs[i].x2;
    by += pairs[i].y2;
  }
  ax /= n;
  ay /= n;
  bx /= n;
  by /= n;
  double sxx = 0, sxy = 0, syx = 0, syy = 0;
  for (int i = 0; i < n; ++i)
  {
    double u = pairs[i].x1 - ax, v = pairs[i].y1 - ay;
    double p = pairs[i].x2 - bx, q = pairs[i].y2 - by;
    sxx += u * p;
    sxy += u * q;
    syx += v * p;
    syy += v * q;
  }
  if (!(fabs(sxx + syy) + fabs(sxy - syx) >= 1e-10))
  {
    fprintf(stderr, "LeastSquare: bad condition number\n");
    return 0;
  }
  double th = atan2(sxy - syx, sxx + syy);
  double c = cos(th), s = sin(th);
  if (dx != nullptr)
    *dx = bx - cx - (c * (ax - cx) - s * (ay - cy));
  if (dy != nullptr)
    *dy = by - cy - (s * (ax - cx) + c * (ay - cy));
  if (dth != nullptr)
    *dth = th;
  return 1;
}

bool CircleFit(Arc *arc, const ScanPoint *points, int first, int end)
{
  int n = end - first;
  if (arc == nullptr || points == nullptr || first < 0 || n <= 2)
    return false;
  double mx = 0, my = 0;
  for (int i = first; i < end; ++i)
  {
    mx += points[i].x;
    my += points[i].y;
  }
  mx /= n;
  my /= n;
  double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (int i = first; i < end; ++i)
  {
    double u = points[i].x - mx, v = points[i].y - my;
    suu += u * u;
    svv += v * v;
    suv += u * v;
    suuu += u * u * u;
    svvv += v * v * v;
    suvv += u * v * v;
    svuu += v * u * u;
  }
  double det = suu * svv - suv * suv;
  if (!(fabs(det) >= 0.01))
    return false;
  double h = (svuu + svvv) / 2, k = (suvv + suuu) / 2;
  double uc = (k * svv - h * suv) / det, vc = (h * suu - k * suv) / det;
  double cx = uc + mx, cy = vc + my;
  double radius = sqrt(uc * uc + vc * vc + (suu + svv) / n);
  auto angleOf = [&](int i) { return atan2(points[i].y - cy, points[i].x - cx); };
  double a1 = angleOf(first), am = angleOf((first + end) / 2), a2 = angleOf(end - 1);
  double variance = 0;
  for (int i = first; i < end; ++i)
  {
    double r = hypot(points[i].x - cx, points[i].y - cy) - radius;
    variance += r * r;
  }
  arc->first = first;
  arc->end = end;
  arc->cx = cx;
  arc->cy = cy;
  arc->radius = radius;
  arc->span = fabs(NormAngle(a2 - am) + NormAngle(am - a1));
  arc->variance = variance / (n - 1);
  return true;
}

ArcScan *ArcScanNew(const Scan *scan)
{
  if (scan == nullptr)
    return nullptr;
  int room = scan->count > 0 ? scan->count : 0;
  ArcScan *as = static_cast<ArcScan *>(
      Sgcalloc(1, sizeof(ArcScan) + static_cast<size_t>(room) * sizeof(Arc)));
  if (as == nullptr)
  {
    perror("malloc");
    return nullptr;
  }
  memcpy(as->name, scan->name, sizeof(as->name));
  as->name[sizeof(as->name) - 1] = '\0';
  as->pose = scan->pose;
  as->room = room;
  const ScanPoint *p = ScanPoints(scan);
  Arc *arcs = ArcScanArcs(as);
  int start = 0;
  for (int i = 1; i <= scan->count; ++i)
  {
    if (i < scan->count && hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y) <= 100)
      continue;
    if (i - start > 10 && CircleFit(&arcs[as->count], p, start, i))
      ++as->count;
    start = i;
  }
  return as;
}

void ArcScanRotate(ArcScan *arcScan, double angle)
{
  if (arcScan == nullptr || angle == 0)
    return;
  double c = cos(angle), s = sin(angle);
  double px = arcScan->pose.pose.x, py = arcScan->pose.pose.y;
  Arc *arcs = ArcScanArcs(arcScan);
  for (int i = 0; i < arcScan->count; ++i)
  {
    double dx = arcs[i].cx - px, dy = arcs[i].cy - py;
    arcs[i].cx = dx * c - dy * s + px;
    arcs[i].cy = dx * s + dy * c + py;
  }
  arcScan->pose.pose.th += angle;
}
