#include "devices/KxSerialConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "base/KxUtil.h"
#include "platform/KxSerialPort.h"

namespace
{

const char *OPEN_TEXTS[] = {"Could not open serial port.", "Could not set up serial port.",
                            "Baud rate invalid, could not set baud on serial port.",
                            "Could not set baud rate on serial port.", "Serial port already open."};

} // namespace

KxSerialConnection::KxSerialConnection(bool rs422)
    : myBaudRate(9600), myStatus(STATUS_NEVER_OPENED), myHardwareControl(false),
      mySerial(new KxSerialPort())
{
  setPortType(rs422 ? "serial422" : "serial");
}

KxSerialConnection::~KxSerialConnection()
{
  if (mySerial->isOpen())
    close();
  delete mySerial;
}

void KxSerialConnection::setPort(const char *port)
{
  myPort = port != nullptr ? port : "COM1";
  setPortName(myPort.c_str());
}

std::string KxSerialConnection::devicePath(const std::string &port)
{
  if (port.size() >= 4 && port.size() <= 5 && strncasecmp(port.c_str(), "COM", 3) == 0)
  {
    char *end = nullptr;
    long n = strtol(port.c_str() + 3, &end, 10);
    if (end != nullptr && *end == '\0' && n >= 1 && n <= 16 && port[3] != '0')
      return "/dev/ttyS" + std::to_string(n - 1);
  }
  return port;
}

int KxSerialConnection::open(const char *port)
{
  setPort(port);
  return internalOpen();
}

bool KxSerialConnection::openSimple()
{
  return internalOpen() == 0;
}

int KxSerialConnection::internalOpen()
{
  if (myStatus == STATUS_OPEN)
  {
    KxLog::log(KxLog::Terse, "KxSerialConnection::open: Serial port already open");
    return OPEN_ALREADY_OPEN;
  }
  KxLog::log(KxLog::Verbose, "KxSerialConnection::internalOpen: Connecting to serial port '%s'",
             myPort.c_str());
  std::string path = devicePath(myPort);
  if (!mySerial->open(path.c_str()))
  {
    KxLog::logWithOsError(KxLog::Terse, "KxSerialConnection::open: Could not open serial port '%s'",
                          myPort.c_str());
    return OPEN_COULD_NOT_OPEN_PORT;
  }
  if (!mySerial->readSettings())
  {
    KxLog::logWithOsError(KxLog::Terse,
                          "KxSerialConnection::open: Could not get port data to set up port");
    close();
    myStatus = STATUS_OPEN_FAILED;
    return OPEN_COULD_NOT_SET_UP_PORT;
  }
  if (myBaudRate > 0 && !KxSerialPort::isValidBaud(myBaudRate))
  {
    KxLog::log(KxLog::Terse, "KxSerialConnection::open: Invalid baud rate %d", myBaudRate);
    close();
    myStatus = STATUS_OPEN_FAILED;
    return OPEN_INVALID_BAUD_RATE;
  }
  if (!mySerial->setBaud(myBaudRate))
  {
    KxLog::logWithOsError(KxLog::Terse, "KxSerialConnection::open: Could not set baud rate %d",
                          myBaudRate);
    close();
    myStatus = STATUS_OPEN_FAILED;
    return OPEN_COULD_NOT_SET_BAUD;
  }
  if (!mySerial->applyRaw())
  {
    KxLog::logWithOsError(KxLog::Terse, "KxSerialConnection::open: Could not set up port");
    close();
    myStatus = STATUS_OPEN_FAILED;
    return OPEN_COULD_NOT_SET_UP_PORT;
  }
  mySerial->setModemLines(!myHardwareControl);
  myStatus = STATUS_OPEN;
  KxLog::log(KxLog::Verbose,
             "KxSerialConnection::open: Successfully opened and configured serial port.");
  return 0;
}

int KxSerialConnection::read(char *data, unsigned int size, unsigned int msWait)
{
  if (!mySerial->isOpen() || myStatus != STATUS_OPEN)
  {
    KxLog::log(KxLog::Terse, "KxSerialConnection::read: Connection invalid.");
    return -1;
  }
  if (data == nullptr || size == 0)
    return 0;
  if (msWait != 0)
  {
    KxTime deadline;
    deadline.addMSec(msWait);
    while (deadline.elapsedMsec() < 0)
    {
      int q = mySerial->queued();
      if (q < 0)
        return -1;
      if ((unsigned int)q >= size)
        break;
      KxUtil::sleepMilliseconds(2);
    }
  }
  int q = mySerial->queued();
  if (q < 0)
    return -1;
  if (q == 0)
    return 0;
  unsigned int want = (unsigned int)q < size ? (unsigned int)q : size;
  int got = mySerial->read(data, want);
  if (got < 0)
  {
    KxLog::logWithOsError(KxLog::Terse, "KxSerialConnection::read:  Read failed.");
    return -1;
  }
  return got;
}

int KxSerialConnection::write(const char *data, unsigned int size)
{
  if (!mySerial->isOpen() || myStatus != STATUS_OPEN)
  {
    KxLog::log(KxLog::Terse, "KxSerialConnection::write: Connection invalid.");
    return -1;
  }
  if (size == 0)
    return 0;
  if (data == nullptr)
    return -1;
  int n = mySerial->write(data, size);
  if (n < 0)
  {
    KxLog::logWithOsError(KxLog::Terse, "KxSerialConnection::write: Error on writing.");
    return -1;
  }
  return n;
}

bool KxSerialConnection::close()
{
  if (!mySerial->isOpen())
    return true;
  myStatus = STATUS_CLOSED_NORMALLY;
  bool ok = mySerial->close();
  if (ok)
    KxLog::log(KxLog::Verbose, "KxSerialConnection::close: Successfully closed serial port.");
  else
    KxLog::logWithOsError(KxLog::Verbose,
                          "KxSerialConnection::close: Unsuccessfully closed serial port.");
  return ok;
}

const char *KxSerialConnection::getStatusMessage(int messageNumber) const
{
  if (messageNumber < 1 || messageNumber > 5)
    return "";
  return OPEN_TEXTS[messageNumber - 1];
}

bool KxSerialConnection::readCarrierDetect(bool *ok)
{
  return mySerial->carrierDetect(ok);
}

bool KxSerialConnection::getModemStatus()
{
  bool ok = false;
  bool cd = mySerial->carrierDetect(&ok);
  if (!ok)
  {
    fprintf(stderr, "problem with GetCommModemStatus\n");
    return false;
  }
  return cd;
}
