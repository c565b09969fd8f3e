#include "devices/KxDeviceCreators.h"

#include <cstdlib>
#include <string>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "devices/KxSerialConnection.h"
#include "devices/KxTcpConnection.h"

namespace
{

const char *COM_PORTS[] = {"COM1", "COM2",  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",  "COM8",
                           "COM9", "COM10", "COM11", "COM12", "COM13", "COM14", "COM15", "COM16"};

KxDeviceConnection *makeSerial(bool rs422, const char *port, const char *logPrefix)
{
  KxSerialConnection *conn = new KxSerialConnection(rs422);
  const char *use = port != nullptr ? port : "";
  for (const char *name : COM_PORTS)
    if (KxUtil::compareNoCase(use, name) == 0)
    {
      use = name;
      break;
    }
  KxLog::log(KxLog::Terse, "%sSet serial port to open %s", logPrefix != nullptr ? logPrefix : "",
             use);
  conn->setPort(use);
  return conn;
}

} // namespace

KxDeviceConnection *KxDeviceCreators::makeSerialConnection(const char *port,
                                                           const char * /*second*/,
                                                           const char *logPrefix)
{
  return makeSerial(false, port, logPrefix);
}

KxDeviceConnection *KxDeviceCreators::makeSerial422Connection(const char *port,
                                                              const char * /*second*/,
                                                              const char *logPrefix)
{
  return makeSerial(true, port, logPrefix);
}

KxDeviceConnection *KxDeviceCreators::makeTcpConnection(const char *host, const char *port,
                                                        const char *logPrefix)
{
  KxTcpConnection *conn = new KxTcpConnection();
  int portNum = port != nullptr ? atoi(port) : 0;
  conn->setPort(host, portNum);
  KxLog::log(KxLog::Terse, "%sSet tcp connection to open %s (and port %d)",
             logPrefix != nullptr ? logPrefix : "", conn->getHost(), portNum);
  return conn;
}
