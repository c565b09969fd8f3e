#ifndef KXMOVINGAVERAGE_H
#define KXMOVINGAVERAGE_H

#include <cstdint>
#include <deque>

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
  std::deque<double> myValues; // newest first
};

#endif // KXMOVINGAVERAGE_H
