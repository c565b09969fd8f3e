#ifndef KXSERIALCONNECTION_H
#define KXSERIALCONNECTION_H

#include <string>

#include "devices/KxDeviceConnection.h"

class KxSerialPort;

/// A serial port (RS-232, or RS-422 by its port type): 8 data bits, no
/// parity, one stop bit, no flow control. Port names are device paths
/// such as "/dev/ttyUSB0"; "COM1" to "COM16" stand for "/dev/ttyS0" to
/// "/dev/ttyS15".
class KxSerialConnection : public KxDeviceConnection
{
public:
  /// Open results (0 is success).
  enum Open
  {
    OPEN_COULD_NOT_OPEN_PORT = 1,
    OPEN_COULD_NOT_SET_UP_PORT = 2,
    OPEN_INVALID_BAUD_RATE = 3,
    OPEN_COULD_NOT_SET_BAUD = 4,
    OPEN_ALREADY_OPEN = 5
  };

  explicit KxSerialConnection(bool rs422 = false);
  ~KxSerialConnection() override;

  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool openSimple() override;
  bool close() override;
  const char *getStatusMessage(int messageNumber) const override;

  /// Null gives "COM1"; also sets the port name.
  void setPort(const char *port);
  const char *getPort() const { return myPort.c_str(); }
  /// setPort, then internalOpen.
  int open(const char *port);
  /// 0 on success, else an Open result.
  int internalOpen();
  /// The carrier-detect line.
  bool getModemStatus();
  /// The carrier-detect line; ok cleared (and nothing printed) when the
  /// port cannot report it, as a pseudo-terminal cannot.
  bool readCarrierDetect(bool *ok);

  /// Baud rate used by the next open (9600 by default).
  void setBaud(int baud) { myBaudRate = baud; }
  int getBaud() const { return myBaudRate; }
  /// When set, DTR and RTS are switched off at open.
  void setHardwareControl(bool hardwareControl) { myHardwareControl = hardwareControl; }
  bool getHardwareControl() const { return myHardwareControl; }

  /// The device path opened for a port name.
  static std::string devicePath(const std::string &port);

protected:
  std::string myPort;
  int myBaudRate;
  int myStatus;
  bool myHardwareControl;
  KxSerialPort *mySerial;
};

#endif // KXSERIALCONNECTION_H
