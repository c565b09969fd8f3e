#ifndef KXDEVICECONNECTION_H
#define KXDEVICECONNECTION_H

#include <string>

#include "base/KxTime.h"

class KxBasePacket;

/// Byte-stream connection to a device (serial port or TCP): open, read
/// with a time limit, write, close and a status. One thread uses a
/// connection at a time.
class KxDeviceConnection
{
public:
  /// Status codes returned by getStatus.
  enum Status
  {
    STATUS_NEVER_OPENED = 1,
    STATUS_OPEN = 2,
    STATUS_OPEN_FAILED = 3,
    STATUS_CLOSED_NORMALLY = 4,
    STATUS_CLOSED_ERROR = 5
  };

  KxDeviceConnection();
  virtual ~KxDeviceConnection();
  KxDeviceConnection(const KxDeviceConnection &) = delete;
  KxDeviceConnection &operator=(const KxDeviceConnection &) = delete;

  /// Bytes read (at most size, waiting at most msWait ms), or -1.
  virtual int read(char *data, unsigned int size, unsigned int msWait = 0) = 0;
  /// 0 for a null or empty packet; otherwise writes the whole packet.
  virtual int writePacket(KxBasePacket *packet);
  /// Bytes written, or -1.
  virtual int write(const char *data, unsigned int size) = 0;
  virtual int getStatus() = 0;
  /// True when the connection opened.
  virtual bool openSimple() = 0;
  virtual bool close();
  /// Text of an open result of this kind of connection; "" when unknown.
  virtual const char *getStatusMessage(int messageNumber) const = 0;
  /// The current time, whatever the index.
  virtual KxTime getTimeRead(int index);
  virtual bool isTimeStamping();

  void setPortName(const char *portName);
  void setPortType(const char *portType);
  void setDeviceType(const char *deviceType);
  const char *getPortName() const { return myPortName.c_str(); }
  const char *getPortType() const { return myPortType.c_str(); }
  const char *getDeviceType() const { return myDeviceType.c_str(); }

  /// Text of a status code 1-5 ("never opened" ... "closed on error");
  /// null for other codes.
  static const char *getStatusText(int status);

protected:
  std::string myPortName;
  std::string myPortType;
  std::string myDeviceType;
};

#endif // KXDEVICECONNECTION_H
