#ifndef KXTCPCONNECTION_H
#define KXTCPCONNECTION_H

#include <string>

#include "devices/KxDeviceConnection.h"

class KxSocket;

/// A device reached over TCP.
class KxTcpConnection : public KxDeviceConnection
{
public:
  /// Open results (0 is success); the socket's error codes.
  enum Open
  {
    OPEN_NET_FAIL = 1,
    OPEN_BAD_HOST = 2,
    OPEN_NO_ROUTE = 3,
    OPEN_CON_REFUSED = 4
  };

  KxTcpConnection();
  ~KxTcpConnection() override;

  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool openSimple() override;
  bool close() override;
  const char *getStatusMessage(int messageNumber) const override;

  /// Null host gives "localhost"; the port name becomes "host:port".
  void setPort(const char *host, int port);
  const char *getHost() const { return myHostName.c_str(); }
  int getPort() const { return myPortNum; }
  /// setPort, then internalOpen.
  int open(const char *host, int port);
  /// 0 on success, else an Open result (or -1).
  int internalOpen();

  KxSocket *getSocket() { return mySocket; }

protected:
  bool myOwnSocket;
  KxSocket *mySocket;
  int myStatus;
  std::string myHostName;
  int myPortNum;
};

#endif // KXTCPCONNECTION_H
