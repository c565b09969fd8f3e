#include "base/KxPose.h"

#include "base/KxLog.h"
#include "base/KxMath.h"
#include "base/KxUtil.h"

#include <cmath>

KxPose::KxPose(double x, double y, double th) : myX(x), myY(y), myTh(0)
{
  myTh = KxMath::wrapDegrees(th);
}

KxPose::~KxPose() {}

void KxPose::set(const KxPose &other)
{
  myX = other.myX;
  myY = other.myY;
  myTh = KxMath::wrapDegrees(other.myTh);
}

void KxPose::set(double x, double y, double th)
{
  myX = x;
  myY = y;
  myTh = KxMath::wrapDegrees(th);
}

void KxPose::setTh(double th)
{
  myTh = KxMath::wrapDegrees(th);
}

double KxPose::distanceTo(const KxPose &other) const
{
  return std::sqrt(squaredDistanceTo(other));
}

double KxPose::squaredDistanceTo(const KxPose &other) const
{
  double dx = myX - other.myX;
  double dy = myY - other.myY;
  return dx * dx + dy * dy;
}

double KxPose::angleTo(const KxPose &other) const
{
  return std::atan2(other.myY - myY, other.myX - myX) * 180.0 / 3.1415927;
}

void KxPose::logValues() const
{
  KxLog::log(KxLog::Terse, "%.0f %.0f %.1f", myX, myY, myTh);
}

KxPose KxPose::operator+(const KxPose &other) const
{
  return KxPose(myX + other.myX, myY + other.myY,
                KxMath::wrapDegrees(KxMath::wrapDegrees(myTh + other.myTh)));
}

KxPose KxPose::operator-(const KxPose &other) const
{
  return KxPose(myX - other.myX, myY - other.myY,
                KxMath::wrapDegrees(KxMath::wrapDegrees(myTh - other.myTh)));
}

bool KxPose::operator==(const KxPose &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myX - other.myX) < eps && std::fabs(myY - other.myY) < eps &&
         std::fabs(myTh - other.myTh) < eps;
}

bool KxPose::operator!=(const KxPose &other) const
{
  const double eps = KxUtil::epsilon();
  return std::fabs(myX - other.myX) > eps || std::fabs(myY - other.myY) > eps ||
         std::fabs(myTh - other.myTh) > eps;
}

bool KxPose::operator<(const KxPose &other) const
{
  const double eps = KxUtil::epsilon();
  if (std::fabs(myX - other.myX) > eps)
    return myX < other.myX;
  if (std::fabs(myY - other.myY) > eps)
    return myY < other.myY;
  if (std::fabs(myTh - other.myTh) > eps)
    return myTh < other.myTh;
  return false;
}
