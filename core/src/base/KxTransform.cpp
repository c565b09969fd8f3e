#include "base/KxTransform.h"

#include "base/KxMath.h"

#include <cmath>

KxTransform::KxTransform() : myX(0), myY(0), myTh(0), myCos(1), mySin(0) {}

KxTransform::KxTransform(double x, double y, double th)
    : myX(x), myY(y), myTh(th), myCos(std::cos(th * M_PI / 180.0)),
      mySin(std::sin(th * M_PI / 180.0))
{
}

KxTransform::~KxTransform() {}

KxPose KxTransform::apply(const KxPose &source) const
{
  double x = source.getX() * myCos + source.getY() * mySin + myX;
  double y = source.getY() * myCos - source.getX() * mySin + myY;
  return KxPose(x, y, KxMath::wrapDegrees(KxMath::wrapDegrees(source.getTh() + myTh)));
}
