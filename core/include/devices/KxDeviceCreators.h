#ifndef KXDEVICECREATORS_H
#define KXDEVICECREATORS_H

class KxDeviceConnection;

/// The device-connection creators that library start-up registers under
/// "serial", "serial422" and "tcp". Each takes (port, second value, log
/// prefix) and returns a new, unopened connection that the caller owns.
class KxDeviceCreators
{
public:
  static KxDeviceConnection *makeSerialConnection(const char *port, const char *second,
                                                  const char *logPrefix);
  static KxDeviceConnection *makeSerial422Connection(const char *port, const char *second,
                                                     const char *logPrefix);
  static KxDeviceConnection *makeTcpConnection(const char *host, const char *port,
                                               const char *logPrefix);

private:
  KxDeviceCreators() = delete;
};

#endif // KXDEVICECREATORS_H
