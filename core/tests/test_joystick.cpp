#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

#include "devices/KxJoystickDevice.h"

namespace
{

// Readings injected by the test; counts how often the device is read.
class FakeSource : public KxJoystickSource
{
public:
  int getNumDevices() override { return devices; }
  bool getCaps(int joystick, KxJoystickCaps *caps) override
  {
    if (joystick >= devices || !present[joystick])
      return false;
    *caps = this->caps;
    return true;
  }
  bool getPosition(int joystick, KxJoystickPosition *position) override
  {
    ++reads;
    lastJoystick = joystick;
    if (joystick >= devices || !present[joystick] || unplugged)
      return false;
    *position = this->position;
    return true;
  }

  int devices = 2;
  bool present[2] = {true, true};
  bool unplugged = false;
  KxJoystickCaps caps;
  KxJoystickPosition position;
  int reads = 0;
  int lastJoystick = -1;
};

// Waits (with a deadline) until the 5 ms rate limit lets a read through.
void updateAfterRateLimit(KxJoystickDevice &joy, FakeSource &src)
{
  int before = src.reads;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (src.reads == before && std::chrono::steady_clock::now() < end)
    joy.update();
  ASSERT_GT(src.reads, before);
}

void setAll(KxJoystickPosition &p, unsigned int raw)
{
  for (unsigned int &a : p.axes)
    a = raw;
}

} // namespace

TEST(KxJoystickDeviceTest, NoJoystickMeansUnavailable)
{
  FakeSource src;
  src.present[0] = src.present[1] = false;
  KxJoystickDevice joy(true, false, &src);
  EXPECT_FALSE(joy.init());
  EXPECT_FALSE(joy.isAvailable());

  FakeSource none;
  none.devices = 0;
  KxJoystickDevice joy2(true, false, &none);
  EXPECT_FALSE(joy2.init());
}

TEST(KxJoystickDeviceTest, SecondJoystickWhenFirstDoesNotAnswer)
{
  FakeSource src;
  src.caps.xMax = 65535;
  src.present[0] = false;
  KxJoystickDevice joy(true, false, &src);
  ASSERT_TRUE(joy.init());
  EXPECT_EQ(joy.getJoystickNumber(), 1);
  EXPECT_TRUE(joy.isAvailable());
}

TEST(KxJoystickDeviceTest, ScalingToPlusMinus128)
{
  struct Case
  {
    unsigned int raw;
    int axis1;
    int others;
  };
  // Range 65535: the centre reads -1 on X (127.998 truncated, minus 128)
  // and 0 on the others.
  for (const Case &c :
       {Case{32767, -1, 0}, Case{0, -128, 128}, Case{65535, 128, -128}, Case{49151, 63, -63}})
  {
    SCOPED_TRACE(c.raw);
    FakeSource src;
    src.caps.xMax = 65535;
    setAll(src.position, c.raw);
    KxJoystickDevice joy(true, false, &src);
    ASSERT_TRUE(joy.init());
    EXPECT_EQ(joy.getAxis(1), c.axis1);
    for (unsigned int axis = 2; axis <= 6; ++axis)
      EXPECT_EQ(joy.getAxis(axis), c.others) << axis;
    EXPECT_EQ(joy.getAxis(7), 0);
    // init captured the position as calibration and centre.
    EXPECT_EQ(joy.getCenterX(), c.axis1);
    EXPECT_EQ(joy.getMinX(), c.axis1);
    EXPECT_EQ(joy.getMaxY(), c.others);
  }
}

TEST(KxJoystickDeviceTest, ButtonsCalibrationAndRateLimit)
{
  FakeSource src;
  src.caps.xMax = 65535;
  setAll(src.position, 32767);
  src.position.buttons = (1u << 0) | (1u << 4) | (1u << 11) | (1u << 12);
  KxJoystickDevice joy(true, false, &src);
  ASSERT_TRUE(joy.init());

  // Two calls within 5 ms read the device once.
  updateAfterRateLimit(joy, src);
  int reads = src.reads;
  bool b1 = joy.getButton(1);
  bool b5 = joy.getButton(5);
  EXPECT_LE(src.reads, reads + 1);
  EXPECT_TRUE(b1);
  EXPECT_TRUE(b5);
  EXPECT_FALSE(joy.getButton(2));
  EXPECT_TRUE(joy.getButton(12));
  EXPECT_FALSE(joy.getButton(13)); // only twelve buttons
  EXPECT_FALSE(joy.getButton(0));

  // Moving the stick widens the observed range; the throttle is noticed.
  EXPECT_FALSE(joy.getThrottleMoved());
  src.position.axes[0] = 65535;
  src.position.axes[1] = 0;
  src.position.axes[2] = 0;
  updateAfterRateLimit(joy, src);
  EXPECT_EQ(joy.getAxis(1), 128);
  EXPECT_EQ(joy.getAxis(2), 128);
  EXPECT_EQ(joy.getMaxX(), 128);
  EXPECT_EQ(joy.getMinX(), -1);
  EXPECT_EQ(joy.getMaxY(), 128);
  EXPECT_TRUE(joy.getThrottleMoved());
  EXPECT_EQ(joy.getCenterX(), -1);

  src.position.axes[0] = 0;
  updateAfterRateLimit(joy, src);
  joy.captureCenter();
  EXPECT_EQ(joy.getCenterX(), -128);
  joy.resetCalibration();
  EXPECT_EQ(joy.getMaxX(), -128);
  EXPECT_EQ(joy.getMinX(), -128);
}

TEST(KxJoystickDeviceTest, UnpluggedZeroesEverything)
{
  FakeSource src;
  src.caps.xMax = 65535;
  setAll(src.position, 0);
  src.position.buttons = 0xFFF;
  KxJoystickDevice joy(true, false, &src);
  ASSERT_TRUE(joy.init());
  EXPECT_TRUE(joy.getButton(3));
  src.unplugged = true;
  updateAfterRateLimit(joy, src);
  EXPECT_FALSE(joy.isAvailable());
  for (unsigned int axis = 1; axis <= 6; ++axis)
    EXPECT_EQ(joy.getAxis(axis), 0);
  for (unsigned int b = 1; b <= 12; ++b)
    EXPECT_FALSE(joy.getButton(b));
  src.unplugged = false;
  EXPECT_TRUE(joy.init());
}

TEST(KxJoystickDeviceTest, DeviceWithoutRangeDoesNotDivideByZero)
{
  FakeSource src; // xMin == xMax == 0
  setAll(src.position, 0);
  KxJoystickDevice joy(true, false, &src);
  ASSERT_TRUE(joy.init());
  EXPECT_EQ(joy.getAxis(1), -128);
}

TEST(KxJoystickDeviceTest, SystemJoysticksWhenNoneAttached)
{
  if (access("/dev/input/js0", F_OK) == 0 || access("/dev/input/js1", F_OK) == 0)
    GTEST_SKIP() << "a joystick is attached";
  KxJoystickDevice joy;
  EXPECT_FALSE(joy.init());
  EXPECT_FALSE(joy.isAvailable());
}
