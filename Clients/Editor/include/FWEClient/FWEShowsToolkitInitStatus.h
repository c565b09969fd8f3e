#ifndef FWESHOWSTOOLKITINITSTATUS_H
#define FWESHOWSTOOLKITINITSTATUS_H

#include <QString>

/// An object that shows how the connection of a robot's toolkit is going.
class FWEShowsToolkitInitStatus
{
public:
  virtual ~FWEShowsToolkitInitStatus() = default;

  virtual void handleStatusMessageChanged(QString message) = 0;
  virtual void handleErrorMessageChanged(QString message) = 0;
  virtual void reset() = 0;
  virtual void clear() = 0;
  /// The server refused the login of the robot: the user may try again.
  /// False when the display cannot offer a login.
  virtual bool handleInvalidUserInfo(int robotId) = 0;
};

#endif // FWESHOWSTOOLKITINITSTATUS_H
