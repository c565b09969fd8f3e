#ifndef KXSYSTEMSTATUS_H
#define KXSYSTEMSTATUS_H

#include "base/KxFunctor.h"

/// Process-wide status values of the computer, each read under its group's
/// lock and each also offered as a result functor. Nothing updates them
/// yet: they keep their initial values (usage -1, uptimes 0, the five
/// integers -1).
class KxSystemStatus
{
public:
  /// Usage fraction × 100; a negative (unknown) fraction unchanged.
  static double getUsagePercent();
  static unsigned long getUptime();
  /// Uptime minus the uptime at program start.
  static unsigned long getProgramUptime();
  static double getUptimeHours();
  static int getValueA1();
  static int getValueA2();
  /// Value A1 is not 0.
  static bool hasValueA1();
  static int getValueB1();
  static int getValueB2();
  static int getValueB3();

  static KxRetFunctor<double> *getUsagePercentFunctor();
  static KxRetFunctor<unsigned long> *getUptimeFunctor();
  static KxRetFunctor<unsigned long> *getProgramUptimeFunctor();
  static KxRetFunctor<double> *getUptimeHoursFunctor();
  static KxRetFunctor<int> *getValueA1Functor();
  static KxRetFunctor<int> *getValueA2Functor();
  static KxRetFunctor<bool> *hasValueA1Functor();
  static KxRetFunctor<int> *getValueB1Functor();
  static KxRetFunctor<int> *getValueB2Functor();
  static KxRetFunctor<int> *getValueB3Functor();

private:
  KxSystemStatus() = delete;
};

#endif // KXSYSTEMSTATUS_H
