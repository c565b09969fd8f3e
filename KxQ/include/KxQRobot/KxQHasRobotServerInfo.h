#ifndef KXQHASROBOTSERVERINFO_H
#define KXQHASROBOTSERVERINFO_H

#include "KxQRobot/KxQRobotServerInfo.h"

/// Something that lists robot servers.
class KxQHasRobotServerInfo
{
public:
  virtual ~KxQHasRobotServerInfo() = default;
  virtual int robotServerInfoCount() = 0;
  /// A copy of one server's description.
  virtual KxQRobotServerInfo robotServerInfo(int index) = 0;
};

#endif // KXQHASROBOTSERVERINFO_H
