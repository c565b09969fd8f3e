#include "FWERobot/FWETeskTelnetSocket.h"

#include "FWERobot/FWEDataListenerInterface.h"

#include <QCoreApplication>

FWETeskTelnetSocket::FWETeskTelnetSocket(QObject *parent)
    : QObject(parent), myConnectionFlag(1), mySocket(nullptr), myListener(nullptr)
{
  connect(&mySocket, SIGNAL(connected()), this, SLOT(connected()));
  connect(&mySocket, SIGNAL(disconnected()), this, SLOT(disconnected()));
  connect(&mySocket, SIGNAL(readyRead()), this, SLOT(readyRead()));
  connect(&mySocket, SIGNAL(error(QAbstractSocket::SocketError)), this,
          SLOT(error(QAbstractSocket::SocketError)));
  connect(&mySocket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
          SLOT(stateChanged(QAbstractSocket::SocketState)));
}

FWETeskTelnetSocket::~FWETeskTelnetSocket()
{
  // Nobody hears of the end of a connection the owner did not close.
  myListener = nullptr;
  mySocket.disconnect(this);
  mySocket.abort();
}

void FWETeskTelnetSocket::connectToServer(const QString &host, FWEDataListenerInterface *listener,
                                          int port)
{
  const QAbstractSocket::SocketState state = mySocket.state();
  if (state == QAbstractSocket::ConnectedState)
    return;
  if (state != QAbstractSocket::UnconnectedState)
  {
    mySocket.abort();
    myListener = nullptr;
  }
  QCoreApplication::postEvent(this, new SocketQConnectEvent(host, listener, port));
}

void FWETeskTelnetSocket::disconnectFromServer()
{
  if (mySocket.state() != QAbstractSocket::UnconnectedState)
  {
    // An open connection reports disconnected() from inside the abort.
    mySocket.abort();
    myListener = nullptr;
  }
}

bool FWETeskTelnetSocket::isConnected() const
{
  return mySocket.state() == QAbstractSocket::ConnectedState;
}

void FWETeskTelnetSocket::sendLine(const QByteArray &line)
{
  if (myConnectionFlag != 3)
    return;
  QCoreApplication::postEvent(this, new SocketQDataEvent(line + "\r\n"));
}

bool FWETeskTelnetSocket::event(QEvent *e)
{
  switch (int(e->type()))
  {
  case 1000:
    mySocket.write(static_cast<SocketQDataEvent *>(e)->myBytes);
    return true;
  case 1001:
  {
    if (mySocket.state() == QAbstractSocket::ConnectedState)
      return true;
    auto *request = static_cast<SocketQConnectEvent *>(e);
    myListener = request->myListener;
    mySocket.connectToHost(request->myHost, quint16(request->myPort), QIODevice::ReadWrite,
                           QAbstractSocket::AnyIPProtocol);
    return true;
  }
  default:
    return QObject::event(e);
  }
}

void FWETeskTelnetSocket::connected()
{
  qDebug("FWETeskTelnetSocket::connected()");
  myConnectionFlag = 3;
  QCoreApplication::postEvent(this, new SocketQDataEvent(QByteArrayLiteral("\r\n")));
  if (myListener != nullptr)
    myListener->handleConnected();
}

void FWETeskTelnetSocket::disconnected()
{
  qDebug("FWETeskTelnetSocket::disconnected()");
  myConnectionFlag = 1;
  if (myListener != nullptr)
    myListener->handleDisconnected();
}

void FWETeskTelnetSocket::readyRead()
{
  const QByteArray bytes = mySocket.readAll();
  qDebug("FWETeskTelnetSocket::readyRead() %i bytes", int(bytes.size()));
  if (myListener != nullptr)
    myListener->handleDataReceived(bytes);
}

void FWETeskTelnetSocket::error(QAbstractSocket::SocketError socketError)
{
  qDebug("FWETeskTelnetSocket::error(%i)", int(socketError));
  if (myListener != nullptr)
    myListener->handleSocketError(socketError);
}

void FWETeskTelnetSocket::stateChanged(QAbstractSocket::SocketState newState)
{
  qDebug("FWETeskTelnetSocket::stateChanged(%i)", int(newState));
}
