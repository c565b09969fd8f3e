#ifndef KXQHASROBOTSERVERINFO_H
#define KXQHASROBOTSERVERINFO_H

#include "KxQRobot/KxQRobotServerInfo.h"

#include <QtPlugin>

/// Something that lists robot servers.
class KxQHasRobotServerInfo
{
public:
  virtual ~KxQHasRobotServerInfo() = default;
  virtual int robotServerInfoCount() = 0;
  /// A copy of the entry; an empty server info outside the list.
  virtual KxQRobotServerInfo robotServerInfo(int index) = 0;
};

Q_DECLARE_INTERFACE(KxQHasRobotServerInfo, "KxQHasRobotServerInfo")

#endif // KXQHASROBOTSERVERINFO_H
