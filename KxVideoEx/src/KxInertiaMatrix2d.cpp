#include "KxVideoEx/KxInertiaMatrix2d.h"

#include "KxVideoEx/KxGeometry3d.h"

#include <cmath>

void KxInertiaMatrix2d::reset()
{
  myA = myB = myC = myD = 0;
}

void KxInertiaMatrix2d::addPoint(const KxPoint3d &p)
{
  if (myInertiaForm)
  {
    myB = -myB;
    myC = -myC;
    myInertiaForm = false;
  }
  myA += p[1] * p[1];
  myD += p[0] * p[0];
  myB = myC = myB + p[0] * p[1];
}

double KxInertiaMatrix2d::getAngle()
{
  if (!myInertiaForm)
  {
    myB = -myB;
    myC = -myC;
    myInertiaForm = true;
  }
  return 0.5 * KxGeometry3d::radToDeg(std::atan2(2 * myB, myA - myD));
}
