#include "base/KxLineSegment.h"

#include "base/KxUtil.h"

#include <algorithm>
#include <cmath>

namespace
{
const double PARALLEL = 1e-13;

bool between(double v, double e1, double e2)
{
  return (v >= e1 && v <= e2) || (v >= e2 && v <= e1);
}
} // namespace

KxLineSegment::KxLineSegment(double x1, double y1, double x2, double y2)
    : myX1(0), myY1(0), myX2(0), myY2(0)
{
  newEndPoints(x1, y1, x2, y2);
}

KxLineSegment::~KxLineSegment() {}

void KxLineSegment::newEndPoints(double x1, double y1, double x2, double y2)
{
  myX1 = x1;
  myY1 = y1;
  myX2 = x2;
  myY2 = y2;
  myLine.setLine(y1 - y2, x2 - x1, x2 * y1 - x1 * y2);
}

bool KxLineSegment::intersectsLine(double a2, double b2, double c2, KxPose *point) const
{
  double a1 = myLine.getA();
  double b1 = myLine.getB();
  double c1 = myLine.getC();
  double d = -(a1 * b2 - b1 * a2);
  if (std::fabs(d) < PARALLEL)
    return false;
  KxPose p((b1 * c2 - c1 * b2) / d, (a2 * c1 - c2 * a1) / d, 0);
  if (!spansPoint(p))
    return false;
  if (point != nullptr)
    point->set(p);
  return true;
}

bool KxLineSegment::intersects(const KxLine *line, KxPose *point) const
{
  if (line == nullptr)
    return false;
  return intersectsLine(line->getA(), line->getB(), line->getC(), point);
}

bool KxLineSegment::intersects(const KxLineSegment *other, KxPose *point) const
{
  if (other == nullptr)
    return false;
  KxPose p;
  if (!intersectsLine(other->myLine.getA(), other->myLine.getB(), other->myLine.getC(), &p))
    return false;
  if (!other->spansPoint(p))
    return false;
  if (point != nullptr)
    point->set(p);
  return true;
}

bool KxLineSegment::spansPoint(const KxPose &p) const
{
  const double eps = KxUtil::epsilon();
  double dx = std::fabs(myX1 - myX2);
  double dy = std::fabs(myY1 - myY2);
  if (dx < eps && dy < eps)
    return std::fabs(myX1 - p.getX()) < eps && std::fabs(myY1 - p.getY()) < eps;
  if (dx < eps)
    return between(p.getY(), myY1, myY2);
  if (!between(p.getX(), myX1, myX2))
    return false;
  if (dy < eps)
    return true;
  return between(p.getY(), myY1, myY2);
}

double KxLineSegment::perpendicularSquaredDistance(const KxPose &p) const
{
  double a = myLine.getA();
  double b = myLine.getB();
  KxPose foot;
  if (!intersectsLine(-b, a, a * p.getY() - b * p.getX(), &foot))
    return -1;
  return p.squaredDistanceTo(foot);
}

double KxLineSegment::perpendicularDistance(const KxPose &p) const
{
  double squared = KxLineSegment::perpendicularSquaredDistance(p);
  return squared < 0 ? -1 : std::sqrt(squared);
}

double KxLineSegment::distanceTo(const KxPose &p) const
{
  double d = perpendicularDistance(p);
  if (d >= 0)
    return d;
  int d2 = KxUtil::roundToInt(p.distanceTo(endPoint2()));
  int d1 = KxUtil::roundToInt(p.distanceTo(endPoint1()));
  return static_cast<double>(std::min(d2, d1));
}

KxPose KxLineSegment::midPoint() const
{
  return KxPose((myX1 + myX2) * 0.5, (myY1 + myY2) * 0.5, 0);
}

KxPose KxLineSegment::endPoint1() const
{
  return KxPose(myX1, myY1, 0);
}

KxPose KxLineSegment::endPoint2() const
{
  return KxPose(myX2, myY2, 0);
}

bool KxLineSegment::operator==(const KxLineSegment &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myX1 - other.myX1) < eps && std::fabs(myY1 - other.myY1) < eps &&
         std::fabs(myX2 - other.myX2) < eps && std::fabs(myY2 - other.myY2) < eps;
}

bool KxLineSegment::operator!=(const KxLineSegment &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myX1 - other.myX1) > eps || std::fabs(myY1 - other.myY1) > eps ||
         std::fabs(myX2 - other.myX2) > eps || std::fabs(myY2 - other.myY2) > eps;
}

bool KxLineSegment::operator<(const KxLineSegment &other) const
{
  const double eps = KxUtil::epsilon();
  if (std::fabs(myX1 - other.myX1) > eps)
    return myX1 < other.myX1;
  if (std::fabs(myY1 - other.myY1) > eps)
    return myY1 < other.myY1;
  if (std::fabs(myX2 - other.myX2) > eps)
    return myX2 < other.myX2;
  if (std::fabs(myY2 - other.myY2) > eps)
    return myY2 < other.myY2;
  return false;
}
