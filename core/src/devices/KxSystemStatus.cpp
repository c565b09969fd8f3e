#include "devices/KxSystemStatus.h"

#include <cstdint>

#include "base/KxMutex.h"

namespace
{

KxMutex ourTimeMutex(true);
double ourUsageFraction = -1.0;
uint32_t ourUptime = 0;
uint32_t ourProgramStartUptime = 0;

KxMutex ourGroupAMutex(true);
int ourValueA1 = -1;
int ourValueA2 = -1;

KxMutex ourGroupBMutex(true);
int ourValueB1 = -1;
int ourValueB2 = -1;
int ourValueB3 = -1;

template <class T>
T readStatusLocked(KxMutex &mutex, const T &value)
{
  mutex.lock();
  T copy = value;
  mutex.unlock();
  return copy;
}

KxGlobalRetFunctor<double> ourUsagePercentCB(&KxSystemStatus::getUsagePercent);
KxGlobalRetFunctor<unsigned long> ourUptimeCB(&KxSystemStatus::getUptime);
KxGlobalRetFunctor<unsigned long> ourProgramUptimeCB(&KxSystemStatus::getProgramUptime);
KxGlobalRetFunctor<double> ourUptimeHoursCB(&KxSystemStatus::getUptimeHours);
KxGlobalRetFunctor<int> ourValueA1CB(&KxSystemStatus::getValueA1);
KxGlobalRetFunctor<int> ourValueA2CB(&KxSystemStatus::getValueA2);
KxGlobalRetFunctor<bool> ourHasValueA1CB(&KxSystemStatus::hasValueA1);
KxGlobalRetFunctor<int> ourValueB1CB(&KxSystemStatus::getValueB1);
KxGlobalRetFunctor<int> ourValueB2CB(&KxSystemStatus::getValueB2);
KxGlobalRetFunctor<int> ourValueB3CB(&KxSystemStatus::getValueB3);

} // namespace

double KxSystemStatus::getUsagePercent()
{
  double fraction = readStatusLocked(ourTimeMutex, ourUsageFraction);
  return fraction < 0 ? fraction : fraction * 100.0;
}

unsigned long KxSystemStatus::getUptime()
{
  return readStatusLocked(ourTimeMutex, ourUptime);
}

unsigned long KxSystemStatus::getProgramUptime()
{
  ourTimeMutex.lock();
  unsigned long up = ourUptime - ourProgramStartUptime;
  ourTimeMutex.unlock();
  return up;
}

double KxSystemStatus::getUptimeHours()
{
  return readStatusLocked(ourTimeMutex, ourUptime) / 3600.0;
}

int KxSystemStatus::getValueA1()
{
  return readStatusLocked(ourGroupAMutex, ourValueA1);
}
int KxSystemStatus::getValueA2()
{
  return readStatusLocked(ourGroupAMutex, ourValueA2);
}
bool KxSystemStatus::hasValueA1()
{
  return readStatusLocked(ourGroupAMutex, ourValueA1) != 0;
}
int KxSystemStatus::getValueB1()
{
  return readStatusLocked(ourGroupBMutex, ourValueB1);
}
int KxSystemStatus::getValueB2()
{
  return readStatusLocked(ourGroupBMutex, ourValueB2);
}
int KxSystemStatus::getValueB3()
{
  return readStatusLocked(ourGroupBMutex, ourValueB3);
}

KxRetFunctor<double> *KxSystemStatus::getUsagePercentFunctor()
{
  return &ourUsagePercentCB;
}
KxRetFunctor<unsigned long> *KxSystemStatus::getUptimeFunctor()
{
  return &ourUptimeCB;
}
KxRetFunctor<unsigned long> *KxSystemStatus::getProgramUptimeFunctor()
{
  return &ourProgramUptimeCB;
}
KxRetFunctor<double> *KxSystemStatus::getUptimeHoursFunctor()
{
  return &ourUptimeHoursCB;
}
KxRetFunctor<int> *KxSystemStatus::getValueA1Functor()
{
  return &ourValueA1CB;
}
KxRetFunctor<int> *KxSystemStatus::getValueA2Functor()
{
  return &ourValueA2CB;
}
KxRetFunctor<bool> *KxSystemStatus::hasValueA1Functor()
{
  return &ourHasValueA1CB;
}
KxRetFunctor<int> *KxSystemStatus::getValueB1Functor()
{
  return &ourValueB1CB;
}
KxRetFunctor<int> *KxSystemStatus::getValueB2Functor()
{
  return &ourValueB2CB;
}
KxRetFunctor<int> *KxSystemStatus::getValueB3Functor()
{
  return &ourValueB3CB;
}
