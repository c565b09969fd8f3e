#ifndef KXQCLIENTROBOTTOOLKIT_H
#define KXQCLIENTROBOTTOOLKIT_H

#include "KxQRobot/KxQRobotToolkit.h"

#include <QString>

class KxQClientRobotUserPrefs;

/// The toolkit of a robot reached over its own connection. Here: the request
/// intervals that its producers ask for, lengthened as the fleet grows.
class KxQClientRobotToolkit : public KxQRobotToolkit
{
  Q_OBJECT

public:
  enum FleetSize
  {
    SMALL_FLEET = 0,
    MODERATE_FLEET = 1,
    LARGE_FLEET = 2
  };

  enum
  {
    MIN_MODULATED_INTERVAL = 100,
    MAX_MODULATED_INTERVAL = 10000
  };

  ~KxQClientRobotToolkit() override;

  /// The preferred interval of a data kind, unscaled (-1 when none is set).
  static int getRequestInterval(const QString& dataTypeName);
  /// The same, scaled to the fleet size when the robot's toolkit is a client
  /// toolkit.
  static int getRequestInterval(const QString& dataTypeName, int robotId);
  /// The class of the fleet of initialised robots.
  static int getFleetSize();
  static QString fleetSizeName(int fleetSize);
  /// A positive interval times the fleet's timing factor, kept to
  /// 100..10000 ms; other values unchanged.
  static int modulateTimingInterval(int interval);

  /// The connection preferences, with their interval changes reaching this
  /// toolkit.
  virtual KxQClientRobotUserPrefs* connectRequestIntervalPrefs() = 0;

protected:
  explicit KxQClientRobotToolkit(int robotId);
};

#endif // KXQCLIENTROBOTTOOLKIT_H
