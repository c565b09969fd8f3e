#include "base/KxLine.h"

#include "base/KxUtil.h"

#include <cmath>

namespace
{
const double DEGENERATE = 1e-13;
}

KxLine::KxLine(double a, double b, double c) : myA(a), myB(b), myC(c) {}

KxLine::~KxLine() {}

void KxLine::setLine(double a, double b, double c)
{
  myA = a;
  myB = b;
  myC = c;
}

bool KxLine::perpendicularPoint(const KxPose &p, KxPose *foot) const
{
  double n = myA * myA + myB * myB;
  if (n < DEGENERATE || foot == nullptr)
    return false;
  double x0 = p.getX();
  double y0 = p.getY();
  double x = (myB * myB * x0 - myA * myB * y0 + myA * myC) / n;
  double y = (myA * myA * y0 - myA * myB * x0 + myB * myC) / n;
  foot->set(x, y, 0);
  return true;
}

double KxLine::perpendicularSquaredDistance(const KxPose &p) const
{
  KxPose foot;
  if (!perpendicularPoint(p, &foot))
    return -1;
  return p.squaredDistanceTo(foot);
}

double KxLine::perpendicularDistance(const KxPose &p) const
{
  KxPose foot;
  if (!perpendicularPoint(p, &foot))
    return -1;
  return p.distanceTo(foot);
}

bool KxLine::operator==(const KxLine &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myA - other.myA) <= eps && std::fabs(myB - other.myB) <= eps &&
         std::fabs(myC - other.myC) <= eps;
}

bool KxLine::operator!=(const KxLine &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myA - other.myA) > eps || std::fabs(myB - other.myB) > eps ||
         std::fabs(myC - other.myC) > eps;
}
