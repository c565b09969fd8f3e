#include "KxVideoEx/KxGeometry3d.h"

#include "base/KxLog.h"
#include "base/KxMath.h"

#include <cmath>
#include <limits>

namespace KxGeometry3d
{

KxPoint3d toCartesian(const KxPoint3d &v)
{
  const double phi = degToRad(v[1]);
  const double th = degToRad(v[2]);
  return KxPoint3d(v[0] * std::sin(phi) * std::cos(th), v[0] * std::sin(phi) * std::sin(th),
                   v[0] * std::cos(phi));
}

KxPoint3d toSpherical(const KxPoint3d &p)
{
  const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  double phi = 0;
  if (r != 0)
  {
    phi = radToDeg(std::acos(p[2] / r));
    if (std::isnan(phi))
      phi = 180;
  }
  double th = 0;
  if (p[0] != 0)
    th = radToDeg(std::atan2(p[1], p[0]));
  return KxPoint3d(r, phi, th);
}

KxPoint3d cross(const KxPoint3d &a, const KxPoint3d &b)
{
  return KxPoint3d(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

double distance(const KxPoint3d &a, const KxPoint3d &b)
{
  const KxPoint3d d = a - b;
  return std::sqrt(d.dot(d));
}

double distanceXY(const KxPoint3d &a, const KxPoint3d &b)
{
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

void translate(KxPoint3d &p, double dx, double dy, double dz)
{
  p[0] += dx;
  p[1] += dy;
  p[2] += dz;
}

KxPoint3d rotateAboutZ(const KxPoint3d &p, double degrees)
{
  const double a = degToRad(degrees);
  const double c = std::cos(a);
  const double s = std::sin(a);
  return KxPoint3d(p[0] * c - p[1] * s, p[1] * c + p[0] * s, p[2]);
}

bool rotateAboutZ(KxPoint3d *p, double degrees)
{
  if (p == nullptr)
    return false;
  *p = rotateAboutZ(*p, degrees);
  return true;
}

bool rotatePointList(std::vector<KxPoint3d> *list, double degrees)
{
  if (list == nullptr)
    return false;
  for (KxPoint3d &p : *list)
    p = rotateAboutZ(p, degrees);
  return true;
}

bool translatePointList(std::vector<KxPoint3d> *list, double dx, double dy, double dz)
{
  if (list == nullptr)
    return false;
  for (KxPoint3d &p : *list)
    translate(p, dx, dy, dz);
  return true;
}

KxPoint3d multiplyRow(const KxPoint3d &v, const double m[16])
{
  return KxPoint3d(v[0] * m[0] + v[1] * m[4] + v[2] * m[8], v[0] * m[1] + v[1] * m[5] + v[2] * m[9],
                   v[0] * m[2] + v[1] * m[6] + v[2] * m[10]);
}

bool isAngleBetween(double a, double start, double end)
{
  a = KxMath::wrapDegrees(a);
  start = KxMath::wrapDegrees(start);
  end = KxMath::wrapDegrees(end);
  if (start < end)
    return a > start && a < end;
  if (start > end)
    return a > start || a < end;
  return false;
}

double segmentLength(const KxLineSegment3d &s)
{
  return distance(s.getStart(), s.getEnd());
}

KxPoint3d segmentMidpoint(const KxLineSegment3d &s)
{
  return (s.getStart() + s.getEnd()) * 0.5;
}

bool projectOnLine(const KxLineSegment3d &s, const KxPoint3d &q, KxPoint3d *out)
{
  const KxPoint3d d = s.getEnd() - s.getStart();
  const double b = d.dot(d);
  if (b == 0 || out == nullptr)
    return false;
  *out = s.getStart() + ((q - s.getStart()).dot(d) / b) * d;
  return true;
}

double distanceToLine(const KxLineSegment3d &s, const KxPoint3d &q)
{
  KxPoint3d p;
  if (!projectOnLine(s, q, &p))
    return -1;
  return distance(q, p);
}

bool intersectAtHeight(const KxLineSegment3d &s, double h, KxPoint3d *out)
{
  const KxPoint3d d = s.getEnd() - s.getStart();
  if (d[2] == 0 || out == nullptr)
    return false;
  const double t = (h - s.getStart()[2]) / d[2];
  if (t <= 0)
    return false;
  *out = s.getStart() + t * d;
  return true;
}

namespace
{
bool tiny(const KxPoint3d &v)
{
  const double e = 1e-13;
  return std::fabs(v[0]) < e && std::fabs(v[1]) < e && std::fabs(v[2]) < e;
}
} // namespace

bool closestPoints(const KxLineSegment3d &a, const KxLineSegment3d &b, KxLineSegment3d *out)
{
  if (out == nullptr)
    return false;
  const KxPoint3d p1 = a.getStart(), p2 = a.getEnd(), p3 = b.getStart(), p4 = b.getEnd();
  const KxPoint3d p43 = p4 - p3;
  const KxPoint3d p21 = p2 - p1;
  if (tiny(p43) || tiny(p21))
    return false;
  const KxPoint3d p13 = p1 - p3;
  const double d1343 = p13.dot(p43), d4321 = p43.dot(p21), d1321 = p13.dot(p21);
  const double d4343 = p43.dot(p43), d2121 = p21.dot(p21);
  const double denominator = d2121 * d4343 - d4321 * d4321;
  if (std::fabs(denominator) < 1e-13)
    return false;
  const double mua = (d1343 * d4321 - d1321 * d4343) / denominator;
  const double mub = (d1343 + d4321 * mua) / d4343;
  out->setStart(p1 + mua * p21);
  out->setEnd(p3 + mub * p43);
  return true;
}

bool boundingBox(const std::vector<KxPoint3d> &points, KxPoint3d *min, KxPoint3d *max)
{
  const double inf = std::numeric_limits<double>::infinity();
  KxPoint3d lo(inf, inf, inf), hi(-inf, -inf, -inf);
  for (const KxPoint3d &p : points)
    for (int i = 0; i < 3; ++i)
    {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  if (min != nullptr)
    *min = lo;
  if (max != nullptr)
    *max = hi;
  return !points.empty();
}

double angleBetweenXY(const KxLineSegment3d &s1, const KxLineSegment3d &s2)
{
  const KxPoint3d d1 = s1.getEnd() - s1.getStart();
  const KxPoint3d d2 = s2.getEnd() - s2.getStart();
  const double dot = d1[0] * d2[0] + d1[1] * d2[1];
  if (dot == 0)
    return 0;
  double c = dot / (std::hypot(d1[0], d1[1]) * std::hypot(d2[0], d2[1]));
  // Rounding may carry the quotient a hair past +-1.
  c = std::max(-1.0, std::min(1.0, c));
  return radToDeg(std::acos(c));
}

void logSegment(const KxLineSegment3d &s, const char *label)
{
  const KxPoint3d a = s.getStart(), b = s.getEnd();
  KxLog::log(KxLog::Normal, "%s [%f, %f, %f] -> [%f, %f, %f]", label != nullptr ? label : "", a[0],
             a[1], a[2], b[0], b[1], b[2]);
}

} // namespace KxGeometry3d
