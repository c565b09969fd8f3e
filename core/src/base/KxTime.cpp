#include "base/KxTime.h"

#include <time.h>

namespace
{
const int64_t SECONDS_OFFSET = 1000000;
const int64_t ELAPSED_LIMIT = 2147483647;
} // namespace

KxTime::KxTime() : mySec(0), myMSec(0)
{
  setToNow();
}

KxTime::~KxTime() {}

int64_t KxTime::clockNow()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void KxTime::setToNow()
{
  setToClock(clockNow());
}

void KxTime::setToClock(int64_t clockMs)
{
  mySec = clockMs / 1000 + SECONDS_OFFSET;
  myMSec = clockMs % 1000;
}

int KxTime::elapsedMsec() const
{
  KxTime now;
  return elapsedMsec(now);
}

int KxTime::elapsedMsec(const KxTime &later) const
{
  int64_t diff = (later.mySec * 1000 + later.myMSec) - (mySec * 1000 + myMSec);
  if (diff > ELAPSED_LIMIT)
    return static_cast<int>(ELAPSED_LIMIT);
  if (diff < -ELAPSED_LIMIT)
    return static_cast<int>(-ELAPSED_LIMIT);
  return static_cast<int>(diff);
}

void KxTime::addMSec(int64_t ms)
{
  int64_t total = mySec * 1000 + myMSec + ms;
  mySec = total / 1000;
  myMSec = total % 1000;
}
