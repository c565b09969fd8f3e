#include "platform/KxSerialPort.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

struct BaudEntry
{
  int baud;
  speed_t speed;
};

const BaudEntry BAUDS[] = {
    {50, B50},         {75, B75},         {110, B110},        {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},        {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},      {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},  {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

bool speedOf(int baud, speed_t *speed)
{
  for (const BaudEntry &e : BAUDS)
    if (e.baud == baud)
    {
      *speed = e.speed;
      return true;
    }
  return false;
}

termios *tio(void *p)
{
  return static_cast<termios *>(p);
}

} // namespace

KxSerialPort::KxSerialPort() : myFD(-1), mySettings(new termios()) {}

KxSerialPort::~KxSerialPort()
{
  if (myFD >= 0)
    close();
  delete tio(mySettings);
}

bool KxSerialPort::open(const char *path)
{
  if (myFD >= 0 || path == nullptr || path[0] == '\0')
  {
    errno = myFD >= 0 ? EBUSY : ENOENT;
    return false;
  }
  // Non-blocking so that a port waiting for carrier does not hang the open.
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY)
  {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  myFD = fd;
  return true;
}

bool KxSerialPort::readSettings()
{
  return myFD >= 0 && ::tcgetattr(myFD, tio(mySettings)) == 0;
}

bool KxSerialPort::isValidBaud(int baud)
{
  speed_t s;
  return speedOf(baud, &s);
}

bool KxSerialPort::setBaud(int baud)
{
  if (baud <= 0)
    return true;
  speed_t speed;
  if (!speedOf(baud, &speed))
  {
    errno = EINVAL;
    return false;
  }
  return ::cfsetispeed(tio(mySettings), speed) == 0 && ::cfsetospeed(tio(mySettings), speed) == 0;
}

bool KxSerialPort::applyRaw()
{
  if (myFD < 0)
    return false;
  termios *t = tio(mySettings);
  ::cfmakeraw(t);
  t->c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t->c_cflag |= CS8 | CLOCAL | CREAD;
  t->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = 0;
  return ::tcsetattr(myFD, TCSANOW, t) == 0;
}

void KxSerialPort::setModemLines(bool on)
{
  if (myFD < 0)
    return;
  int bits = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(myFD, on ? TIOCMBIS : TIOCMBIC, &bits);
}

int KxSerialPort::queued()
{
  int count = 0;
  if (myFD < 0 || ::ioctl(myFD, FIONREAD, &count) != 0)
    return -1;
  return count;
}

int KxSerialPort::read(char *data, unsigned int size)
{
  if (myFD < 0)
    return -1;
  for (;;)
  {
    ssize_t got = ::read(myFD, data, size);
    if (got >= 0)
      return (int)got;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return 0;
    if (errno != EINTR)
      return -1;
  }
}

int KxSerialPort::write(const char *data, unsigned int size)
{
  if (myFD < 0)
    return -1;
  unsigned int done = 0;
  while (done < size)
  {
    ssize_t n = ::write(myFD, data + done, size - done);
    if (n > 0)
    {
      done += (unsigned int)n;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      pollfd p = {myFD, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    return -1;
  }
  return (int)done;
}

bool KxSerialPort::carrierDetect(bool *ok)
{
  int bits = 0;
  bool good = myFD >= 0 && ::ioctl(myFD, TIOCMGET, &bits) == 0;
  if (ok != nullptr)
    *ok = good;
  return good && (bits & TIOCM_CD) != 0;
}

bool KxSerialPort::close()
{
  if (myFD < 0)
    return true;
  int dtr = TIOCM_DTR;
  ::ioctl(myFD, TIOCMBIC, &dtr);
  ::tcflush(myFD, TCIOFLUSH);
  int rc = ::close(myFD);
  myFD = -1;
  return rc == 0;
}
