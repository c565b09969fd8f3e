#include "platform/KxLinuxJoystickSource.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// Device values run from -32767 to 32767.
unsigned int toRaw(int value)
{
  long v = (long)value + 32767;
  if (v < 0)
    v = 0;
  if (v > 65534)
    v = 65534;
  return (unsigned int)(v * 65535L / 65534L);
}

} // namespace

KxLinuxJoystickSource::KxLinuxJoystickSource()
{
  myFD[0] = myFD[1] = -1;
  for (KxJoystickPosition &p : myState)
    for (unsigned int &a : p.axes)
      a = toRaw(0);
}

KxLinuxJoystickSource::~KxLinuxJoystickSource()
{
  closeDevice(0);
  closeDevice(1);
}

void KxLinuxJoystickSource::closeDevice(int joystick)
{
  if (myFD[joystick] >= 0)
    ::close(myFD[joystick]);
  myFD[joystick] = -1;
}

bool KxLinuxJoystickSource::ensureOpen(int joystick)
{
  if (joystick < 0 || joystick > 1)
    return false;
  if (myFD[joystick] >= 0)
    return true;
  std::string path = "/dev/input/js" + std::to_string(joystick);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  myFD[joystick] = fd;
  myState[joystick] = KxJoystickPosition();
  for (unsigned int &a : myState[joystick].axes)
    a = toRaw(0);
  return true;
}

bool KxLinuxJoystickSource::getCaps(int joystick, KxJoystickCaps *caps)
{
  if (caps == nullptr || !ensureOpen(joystick))
    return false;
  unsigned char axes = 0;
  unsigned char buttons = 0;
  if (::ioctl(myFD[joystick], JSIOCGAXES, &axes) != 0 ||
      ::ioctl(myFD[joystick], JSIOCGBUTTONS, &buttons) != 0)
  {
    closeDevice(joystick);
    return false;
  }
  caps->xMin = 0;
  caps->xMax = 65535;
  caps->numAxes = axes;
  caps->numButtons = buttons;
  return true;
}

bool KxLinuxJoystickSource::getPosition(int joystick, KxJoystickPosition *position)
{
  if (position == nullptr || !ensureOpen(joystick))
    return false;
  KxJoystickPosition &state = myState[joystick];
  js_event ev;
  for (;;)
  {
    ssize_t n = ::read(myFD[joystick], &ev, sizeof(ev));
    if (n == (ssize_t)sizeof(ev))
    {
      unsigned char type = ev.type & ~JS_EVENT_INIT;
      if (type == JS_EVENT_AXIS && ev.number < 6)
        state.axes[ev.number] = toRaw(ev.value);
      else if (type == JS_EVENT_BUTTON && ev.number < 32)
      {
        if (ev.value != 0)
          state.buttons |= (1u << ev.number);
        else
          state.buttons &= ~(1u << ev.number);
      }
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    // Unplugged or broken: forget the device until it answers again.
    closeDevice(joystick);
    return false;
  }
  *position = state;
  return true;
}
