#include "base/KxMovingAverage.h"

KxMovingAverage::KxMovingAverage(uint64_t windowSize)
    : myWindowSize(windowSize), mySum(0), myCount(0)
{
}

KxMovingAverage::~KxMovingAverage() {}

void KxMovingAverage::add(double x)
{
  if (myWindowSize == 0)
    return;
  if (myValues.size() < myWindowSize)
  {
    myValues.push_back(x);
    ++myCount;
    mySum += x;
    return;
  }
  mySum += x - myValues[myOldest];
  myValues[myOldest] = x;
  if (++myOldest == myValues.size())
    myOldest = 0;
}

double KxMovingAverage::getAverage() const
{
  if (myCount == 0)
    return 0;
  return mySum / static_cast<double>(myCount);
}
