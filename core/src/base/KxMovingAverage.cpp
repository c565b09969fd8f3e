#include "base/KxMovingAverage.h"

KxMovingAverage::KxMovingAverage(uint64_t windowSize)
    : myWindowSize(windowSize), mySum(0), myCount(0)
{
}

KxMovingAverage::~KxMovingAverage() {}

void KxMovingAverage::add(double x)
{
  ++myCount;
  mySum += x;
  myValues.push_front(x);
  if (myValues.size() > myWindowSize)
  {
    mySum -= myValues.back();
    myValues.pop_back();
    --myCount;
  }
}

double KxMovingAverage::getAverage() const
{
  if (myCount == 0)
    return 0;
  return mySum / static_cast<double>(myCount);
}
