#ifndef KXJOYSTICKSOURCE_H
#define KXJOYSTICKSOURCE_H

/// What a joystick reports about itself.
struct KxJoystickCaps
{
  unsigned int xMin = 0;
  unsigned int xMax = 0;
  int numAxes = 0;
  int numButtons = 0;
};

/// One raw reading: axes X, Y, Z, R, U, V in the device's range
/// (xMin..xMax) and the button mask (button n is bit n-1).
struct KxJoystickPosition
{
  unsigned int axes[6] = {0, 0, 0, 0, 0, 0};
  unsigned int buttons = 0;
};

/// Where joystick readings come from: the system's joysticks, or a test's.
class KxJoystickSource
{
public:
  virtual ~KxJoystickSource() {}
  /// Number of joystick slots the system offers.
  virtual int getNumDevices() = 0;
  /// False when joystick number joystick does not answer.
  virtual bool getCaps(int joystick, KxJoystickCaps *caps) = 0;
  /// False when the joystick cannot be read (unplugged).
  virtual bool getPosition(int joystick, KxJoystickPosition *position) = 0;
};

#endif // KXJOYSTICKSOURCE_H
