#ifndef KXMOVINGAVERAGE_H
#define KXMOVINGAVERAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

/// Average over the last N values added. Not synchronised.
class KxMovingAverage
{
public:
  explicit KxMovingAverage(uint64_t windowSize);
  ~KxMovingAverage();

  void add(double x);
  /// 0 when nothing was added.
  double getAverage() const;

protected:
  uint64_t myWindowSize;
  double mySum;
  uint64_t myCount;
  /// The values in the window, a ring: the oldest is replaced at myOldest
  /// once it is full, so that adding allocates nothing.
  std::vector<double> myValues;
  size_t myOldest = 0;
};

#endif // KXMOVINGAVERAGE_H
