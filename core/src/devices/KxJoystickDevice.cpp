#include "devices/KxJoystickDevice.h"

#include "platform/KxLinuxJoystickSource.h"

KxJoystickDevice::KxJoystickDevice(bool useOSCal, bool useOldCal, KxJoystickSource *source)
    : myMaxX(0), myMinX(0), myMaxY(0), myMinY(0), myCenterX(0), myCenterY(0),
      myHaveThrottleMoved(false), myAxisRange(1), myIsAvailable(false), myUseOSCal(useOSCal),
      myUseOldCal(useOldCal), myFirstUpdate(true), myJoyNum(0), myPrevThrottle(0), mySource(source),
      myOwnSource(source == nullptr)
{
  if (mySource == nullptr)
    mySource = new KxLinuxJoystickSource();
}

KxJoystickDevice::~KxJoystickDevice()
{
  if (myOwnSource)
    delete mySource;
}

bool KxJoystickDevice::init()
{
  myAxisRange = 1;
  myPrevThrottle = 0;
  int count = mySource->getNumDevices();
  KxJoystickPosition pos;
  if (count >= 1 && mySource->getCaps(0, &myCaps) && mySource->getPosition(0, &pos))
    myJoyNum = 0;
  else if (count >= 2 && mySource->getCaps(1, &myCaps) && mySource->getPosition(1, &pos))
    myJoyNum = 1;
  else
  {
    myIsAvailable = false;
    return false;
  }
  int range = (int)myCaps.xMax - (int)myCaps.xMin;
  // A device that reports no range would divide by zero.
  myAxisRange = range > 0 ? range : 1;
  myIsAvailable = true;
  resetCalibration();
  captureCenter();
  return true;
}

void KxJoystickDevice::update()
{
  if (!myFirstUpdate && myLastUpdate.elapsedMsec() < 5)
    return;
  myLastUpdate.setToNow();
  bool ok = mySource->getPosition(myJoyNum, &myPosition);
  myFirstUpdate = false;
  if (!ok)
  {
    for (unsigned int i = 1; i <= 6; ++i)
      myAxes[i] = 0;
    for (unsigned int i = 1; i <= 12; ++i)
      myButtons[i] = false;
    myIsAvailable = false;
    return;
  }
  double r = myAxisRange;
  int axes[6];
  axes[0] = (int)(myPosition.axes[0] * 256.0 / r) - 128;
  for (int i = 1; i < 6; ++i)
    axes[i] = (int)(128.0 - myPosition.axes[i] * 256.0 / r);
  if (axes[2] != myPrevThrottle)
    myHaveThrottleMoved = true;
  if (axes[0] > myMaxX)
    myMaxX = axes[0];
  if (axes[0] < myMinX)
    myMinX = axes[0];
  if (axes[1] > myMaxY)
    myMaxY = axes[1];
  if (axes[1] < myMinY)
    myMinY = axes[1];
  for (unsigned int i = 0; i < 6; ++i)
    myAxes[i + 1] = axes[i];
  myPrevThrottle = axes[2];
  for (unsigned int i = 0; i < 12; ++i)
    myButtons[i + 1] = (myPosition.buttons & (1u << i)) != 0;
}

bool KxJoystickDevice::getButton(unsigned int button)
{
  update();
  if (button == 0 || button > myButtons.size())
    return false;
  auto it = myButtons.find(button);
  return it != myButtons.end() && it->second;
}

void KxJoystickDevice::resetCalibration()
{
  update();
  myMaxX = myMinX = myCenterX = getAxis(1);
  myMaxY = myMinY = myCenterY = getAxis(2);
}

void KxJoystickDevice::captureCenter()
{
  update();
  myCenterX = getAxis(1);
  myCenterY = getAxis(2);
}

int KxJoystickDevice::getAxis(unsigned int axis) const
{
  auto it = myAxes.find(axis);
  return it != myAxes.end() ? it->second : 0;
}
