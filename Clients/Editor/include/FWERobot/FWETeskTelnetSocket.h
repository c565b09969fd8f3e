#ifndef FWETESKTELNETSOCKET_H
#define FWETESKTELNETSOCKET_H

#include <QEvent>
#include <QObject>
#include <QTcpSocket>

class FWEDataListenerInterface;

/// An event the console socket posts to itself.
class SocketQEvent : public QEvent
{
public:
  explicit SocketQEvent(int type) : QEvent(QEvent::Type(type)) {}
};

/// Bytes to write (type 1000).
class SocketQDataEvent : public SocketQEvent
{
public:
  explicit SocketQDataEvent(const QByteArray &bytes) : SocketQEvent(1000), myBytes(bytes) {}
  QByteArray myBytes;
};

/// A connection request (type 1001).
class SocketQConnectEvent : public SocketQEvent
{
public:
  SocketQConnectEvent(const QString &host, FWEDataListenerInterface *listener, int port)
      : SocketQEvent(1001), myHost(host), myListener(listener), myPort(port)
  {
  }
  QString myHost;
  FWEDataListenerInterface *myListener;
  int myPort;
};

/// The text console's TCP connection. Connecting and writing go through
/// events posted to itself, so they run from the event loop in the order
/// asked; every line leaves with CR LF.
class FWETeskTelnetSocket : public QObject
{
  Q_OBJECT

public:
  explicit FWETeskTelnetSocket(QObject *parent = nullptr);
  ~FWETeskTelnetSocket() override;

  void connectToServer(const QString &host, FWEDataListenerInterface *listener, int port);
  void disconnectFromServer();
  bool isConnected() const;
  void sendLine(const QByteArray &line);

  bool event(QEvent *e) override;

public slots:
  void connected();
  void disconnected();
  void readyRead();
  void error(QAbstractSocket::SocketError socketError);
  void stateChanged(QAbstractSocket::SocketState newState);

private:
  int myConnectionFlag;
  QTcpSocket mySocket;
  FWEDataListenerInterface *myListener;
};

#endif // FWETESKTELNETSOCKET_H
