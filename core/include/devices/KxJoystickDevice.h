#ifndef KXJOYSTICKDEVICE_H
#define KXJOYSTICKDEVICE_H

#include <map>

#include "base/KxTime.h"
#include "platform/KxJoystickSource.h"

/// A game controller: the first of the first two joysticks that answers.
/// Reads up to six axes (1 X, 2 Y, 3 Z/throttle, 4 R, 5 U, 6 V) scaled to
/// -128..128 and twelve buttons, at most once every 5 ms.
class KxJoystickDevice
{
public:
  /// source: where readings come from; null uses the system's joysticks.
  /// A given source is not owned.
  KxJoystickDevice(bool useOSCal = true, bool useOldCal = false,
                   KxJoystickSource *source = nullptr);
  ~KxJoystickDevice();
  KxJoystickDevice(const KxJoystickDevice &) = delete;
  KxJoystickDevice &operator=(const KxJoystickDevice &) = delete;

  /// Finds and sets up a joystick; false when none answers.
  bool init();
  /// Reads the device, unless the last read was less than 5 ms ago.
  void update();
  /// State of button 1-12 after an update.
  bool getButton(unsigned int button);
  /// Minima, maxima and centre of X and Y from the current position.
  void resetCalibration();
  /// Centre of X and Y from the current position.
  void captureCenter();
  bool isAvailable() const { return myIsAvailable; }

  /// Last scaled value of axis 1-6 (0 for other numbers).
  int getAxis(unsigned int axis) const;
  bool getThrottleMoved() const { return myHaveThrottleMoved; }
  int getMaxX() const { return myMaxX; }
  int getMinX() const { return myMinX; }
  int getMaxY() const { return myMaxY; }
  int getMinY() const { return myMinY; }
  int getCenterX() const { return myCenterX; }
  int getCenterY() const { return myCenterY; }
  int getJoystickNumber() const { return myJoyNum; }

private:
  int myMaxX, myMinX, myMaxY, myMinY;
  int myCenterX, myCenterY;
  bool myHaveThrottleMoved;
  std::map<unsigned int, int> myAxes;
  std::map<unsigned int, bool> myButtons;
  int myAxisRange;
  bool myIsAvailable;
  // Kept from the constructor: the Linux joystick layer has no calibration
  // of its own to choose.
  [[maybe_unused]] bool myUseOSCal;
  [[maybe_unused]] bool myUseOldCal;
  bool myFirstUpdate;
  KxTime myLastUpdate;
  int myJoyNum;
  int myPrevThrottle;
  KxJoystickPosition myPosition;
  KxJoystickCaps myCaps;
  KxJoystickSource *mySource;
  bool myOwnSource;
};

#endif // KXJOYSTICKDEVICE_H
