#ifndef KXLINUXJOYSTICKSOURCE_H
#define KXLINUXJOYSTICKSOURCE_H

#include "platform/KxJoystickSource.h"

/// Joysticks 0 and 1 of the Linux joystick interface (/dev/input/js0 and
/// /dev/input/js1), read without blocking. Axis values are reported in the
/// range 0..65535.
class KxLinuxJoystickSource : public KxJoystickSource
{
public:
  KxLinuxJoystickSource();
  ~KxLinuxJoystickSource() override;
  KxLinuxJoystickSource(const KxLinuxJoystickSource &) = delete;
  KxLinuxJoystickSource &operator=(const KxLinuxJoystickSource &) = delete;

  int getNumDevices() override { return 2; }
  bool getCaps(int joystick, KxJoystickCaps *caps) override;
  bool getPosition(int joystick, KxJoystickPosition *position) override;

private:
  bool ensureOpen(int joystick);
  void closeDevice(int joystick);

  int myFD[2];
  KxJoystickPosition myState[2];
};

#endif // KXLINUXJOYSTICKSOURCE_H
