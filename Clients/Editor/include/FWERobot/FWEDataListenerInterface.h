#ifndef FWEDATALISTENERINTERFACE_H
#define FWEDATALISTENERINTERFACE_H

#include <QAbstractSocket>
#include <QByteArray>

/// Whatever listens to a text console connection.
class FWEDataListenerInterface
{
public:
  virtual void handleDataReceived(const QByteArray &bytes) = 0;
  virtual void handleConnected() = 0;
  virtual void handleDisconnected() = 0;
  virtual void handleSocketError(QAbstractSocket::SocketError error) = 0;
  virtual ~FWEDataListenerInterface() = default;
};

#endif // FWEDATALISTENERINTERFACE_H
