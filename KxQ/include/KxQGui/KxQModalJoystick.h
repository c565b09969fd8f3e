#ifndef KXQMODALJOYSTICK_H
#define KXQMODALJOYSTICK_H

class KxJoystickDevice;
class KxQRobotCommander;

/// A joystick mode: turns the stick and buttons into commands for one
/// purpose. The joystick manager hands it each poll while it is current.
class KxQModalJoystick
{
public:
  enum
  {
    NULL_MODE_ID = 0
  };

  virtual ~KxQModalJoystick() = default;
  /// False keeps the mode current when a mode button is pressed.
  virtual bool canLeave(bool isPreviousButton) = 0;
  virtual bool isActiveForRobot(int robotId) = 0;
  virtual int modeId() = 0;
  /// Every poll while one of the buttons 1 to 6 is down.
  virtual void doDrive(KxJoystickDevice *device, KxQRobotCommander *commander) = 0;
  virtual void doEnter(KxJoystickDevice *device, KxQRobotCommander *commander) = 0;
  virtual void doLeave(KxJoystickDevice *device, KxQRobotCommander *commander) = 0;
  /// Once when all buttons are released after a drive.
  virtual void doStop(KxJoystickDevice *device, KxQRobotCommander *commander) = 0;
  /// Before a drive that follows a stop.
  virtual void doStart(KxJoystickDevice *device, KxQRobotCommander *commander) = 0;
  /// True asks for doStart before the coming drive even without a stop.
  virtual bool isStartNeeded() = 0;
};

#endif // KXQMODALJOYSTICK_H
