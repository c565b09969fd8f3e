#ifndef KXPRIORITY_H
#define KXPRIORITY_H

/// Priorities of configuration parameters and their names.
class KxPriority
{
public:
  enum Priority
  {
    BASIC = 0,
    INTERMEDIATE = 1,
    ADVANCED = 2,
    EXPERT = 3,
    FACTORY = 4,
    CALIBRATION = 5
  };

  /// "Basic" ... "Calibration", "Unknown" for any other value.
  static const char *getPriorityName(int priority);
};

#endif // KXPRIORITY_H
