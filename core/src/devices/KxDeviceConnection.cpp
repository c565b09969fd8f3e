#include "devices/KxDeviceConnection.h"

#include "net/KxBasePacket.h"

namespace
{

const char *STATUS_TEXTS[] = {"never opened", "open", "open failed", "closed", "closed on error"};

} // namespace

KxDeviceConnection::KxDeviceConnection()
    : myPortName("Unknown port name"), myPortType("Unknown port type"),
      myDeviceType("Unknown device type")
{
}

KxDeviceConnection::~KxDeviceConnection() {}

int KxDeviceConnection::writePacket(KxBasePacket *packet)
{
  if (packet == nullptr || packet->getLength() == 0)
    return 0;
  return write(packet->getBuf(), packet->getLength());
}

bool KxDeviceConnection::close()
{
  return false;
}

KxTime KxDeviceConnection::getTimeRead(int /*index*/)
{
  return KxTime();
}

bool KxDeviceConnection::isTimeStamping()
{
  return false;
}

void KxDeviceConnection::setPortName(const char *portName)
{
  myPortName = portName != nullptr ? portName : "Unknown port name";
}

void KxDeviceConnection::setPortType(const char *portType)
{
  myPortType = portType != nullptr ? portType : "Unknown port type";
}

void KxDeviceConnection::setDeviceType(const char *deviceType)
{
  myDeviceType = deviceType != nullptr ? deviceType : "Unknown device type";
}

const char *KxDeviceConnection::getStatusText(int status)
{
  if (status < STATUS_NEVER_OPENED || status > STATUS_CLOSED_ERROR)
    return nullptr;
  return STATUS_TEXTS[status - 1];
}
