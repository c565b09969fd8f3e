#ifndef KXQHASMODIFIABLEROBOTID_H
#define KXQHASMODIFIABLEROBOTID_H

#include "KxQCore/KxQHasRobotId.h"

/// Interface of objects whose robot can be changed by their owner. The
/// implementing QObject declares setRobotId as a slot.
class KxQHasModifiableRobotId : public KxQHasRobotId
{
public:
  virtual void setRobotId(int robotId) = 0;
};

#endif // KXQHASMODIFIABLEROBOTID_H
