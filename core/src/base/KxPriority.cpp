#include "base/KxPriority.h"

const char *KxPriority::getPriorityName(int priority)
{
  static const char *const names[] = {"Basic",  "Intermediate", "Advanced",
                                      "Expert", "Factory",      "Calibration"};
  if (priority < BASIC || priority > CALIBRATION)
    return "Unknown";
  return names[priority];
}
