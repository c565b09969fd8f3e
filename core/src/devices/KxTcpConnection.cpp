#include "devices/KxTcpConnection.h"

#include <string>

#include <sys/socket.h>

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "base/KxUtil.h"
#include "net/KxSocket.h"

namespace
{

const char *TCP_OPEN_TEXTS[] = {"Network failed.", "Could not find host.", "No route to host.",
                                "Connection refused."};

// True when the peer has closed its end: the socket reads as end of file.
bool peerHasClosed(int fd)
{
  if (fd < 0)
    return false;
  char c;
  ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0;
}

} // namespace

KxTcpConnection::KxTcpConnection()
    : myOwnSocket(true), mySocket(new KxSocket()), myStatus(STATUS_NEVER_OPENED), myPortNum(0)
{
  setPortType("tcp");
}

KxTcpConnection::~KxTcpConnection()
{
  if (myOwnSocket)
    delete mySocket;
}

void KxTcpConnection::setPort(const char *host, int port)
{
  myHostName = host != nullptr ? host : "localhost";
  myPortNum = port;
  std::string name = myHostName + ":" + std::to_string(port);
  setPortName(name.c_str());
}

int KxTcpConnection::open(const char *host, int port)
{
  setPort(host, port);
  return internalOpen();
}

bool KxTcpConnection::openSimple()
{
  return internalOpen() == 0;
}

int KxTcpConnection::internalOpen()
{
  KxSocket::init();
  KxLog::log(KxLog::Normal, "KxTcpConnection::internalOpen: Connecting to %s %d",
             myHostName.c_str(), myPortNum);
  if (mySocket->connect(myHostName.c_str(), myPortNum, KxSocket::TCP))
  {
    myStatus = STATUS_OPEN;
    mySocket->setNonBlock();
    mySocket->setNoDelay(true);
    return 0;
  }
  myStatus = STATUS_OPEN_FAILED;
  int error = mySocket->getError();
  if (error >= OPEN_NET_FAIL && error <= OPEN_CON_REFUSED)
    return error;
  if (error == 0)
    KxLog::log(KxLog::Terse, "KxTcpConnection::open: No error!\n");
  return -1;
}

int KxTcpConnection::read(char *data, unsigned int size, unsigned int msWait)
{
  if (getStatus() != STATUS_OPEN)
  {
    KxLog::log(KxLog::Terse, "KxTcpConnection::read: Attempt to use port that is not open.");
    return -1;
  }
  if (data == nullptr || size == 0)
    return 0;
  KxTime deadline;
  deadline.addMSec(msWait);
  unsigned int total = 0;
  for (;;)
  {
    int remaining = -deadline.elapsedMsec();
    if (remaining < 0)
      remaining = 0;
    if (!mySocket->isOpen())
    {
      KxLog::log(KxLog::Terse,
                 "KxTcpConnection::read: Attempt to read port that already "
                 "closed. (%d)",
                 remaining);
      if (remaining > 0)
        KxUtil::sleepMilliseconds((unsigned int)remaining);
      return -1;
    }
    int got = mySocket->read(data + total, (int)(size - total), (unsigned int)remaining);
    if (got > 0)
      total += (unsigned int)got;
    else if (got == 0 && peerHasClosed(mySocket->getFD()))
    {
      // Readable but nothing came: the peer has hung up.
      KxLog::log(KxLog::Terse, "KxTcpConnection::read: Connection closed by the peer.");
      mySocket->close();
      myStatus = STATUS_CLOSED_ERROR;
      return total > 0 ? (int)total : -1;
    }
    if (total >= size || deadline.elapsedMsec() >= 0)
      return (int)total;
  }
}

int KxTcpConnection::write(const char *data, unsigned int size)
{
  if (getStatus() != STATUS_OPEN)
  {
    KxLog::log(KxLog::Terse, "KxTcpConnection::write: Attempt to use port that is not open.");
    return -1;
  }
  int n = mySocket->write(data, (int)size);
  if (n == -1)
  {
    KxLog::log(KxLog::Terse, "KxTcpConnection::write: Write failed, closing connection.");
    close();
    return -1;
  }
  return n;
}

bool KxTcpConnection::close()
{
  myStatus = STATUS_CLOSED_NORMALLY;
  return mySocket->close();
}

const char *KxTcpConnection::getStatusMessage(int messageNumber) const
{
  if (messageNumber < 1 || messageNumber > 4)
    return "";
  return TCP_OPEN_TEXTS[messageNumber - 1];
}
