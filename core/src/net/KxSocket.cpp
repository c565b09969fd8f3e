#include "net/KxSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"

namespace
{
std::atomic<bool> ourInitialized(false);

void *handleText(int fd)
{
  return reinterpret_cast<void *>(static_cast<intptr_t>(fd));
}

/// Whole-text integer, base 10 or base 16 after "0x".
bool parsePort(const char *text, int *value)
{
  if (text == nullptr || *text == '\0')
    return false;
  int base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    base = 16;
    text += 2;
    if (*text == '\0')
      return false;
  }
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, base);
  if (errno != 0 || end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
    return false;
  *value = static_cast<int>(v);
  return true;
}

/// Counts a finished transfer, or keeps the system error of a failed one.
int tally(ssize_t n, std::atomic<int> &calls, std::atomic<int> &bytes, std::atomic<int> &lastError)
{
  if (n > 0)
  {
    calls++;
    bytes += static_cast<int>(n);
  }
  else if (n < 0)
  {
    lastError = errno;
  }
  return static_cast<int>(n);
}
} // namespace

KxSocket::KxSocket()
    : myType(Unknown), myError(NoErr), myCloseFDOnClose(true), myFD(-1), myPort(-1),
      myNonBlocking(false), myLastOsError(0), mySends(0), myBytesSent(0), myRecvs(0), myBytesRecv(0)
{
  std::memset(&mySin, 0, sizeof(mySin));
}

KxSocket::~KxSocket()
{
  close();
}

bool KxSocket::init()
{
  // A peer that goes away must be an error return, never a dead process.
  std::signal(SIGPIPE, SIG_IGN);
  ourInitialized = true;
  return true;
}

void KxSocket::shutdown()
{
  if (ourInitialized)
  {
    KxLog::log(KxLog::Verbose, "KxSocket::shutdown calling WSACleanup");
    ourInitialized = false;
  }
}

void KxSocket::clearError()
{
  myError = NoErr;
  myErrorStr.clear();
}

bool KxSocket::hostAddr(const char *host, in_addr *addr)
{
  if (host == nullptr || *host == '\0')
    return false;
  if (inet_aton(host, addr) != 0)
    return true;
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  addrinfo *result = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
    return false;
  *addr = reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr;
  freeaddrinfo(result);
  return true;
}

void KxSocket::splitHostPort(const char *rawHost, int defaultPort, char *host, size_t hostLength,
                             int *port)
{
  if (host == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxSocket: useHost was NULL");
    return;
  }
  if (port == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxSocket: port was NULL");
    return;
  }
  if (hostLength > 0)
    host[0] = '\0';
  if (rawHost == nullptr || rawHost[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "KxSocket: rawHost was NULL or empty");
    return;
  }
  KxArgumentBuilder args(512, ':');
  args.addPlain(rawHost);
  if (args.getArgc() == 0)
  {
    KxLog::log(KxLog::Normal, "KxSocket: rawHost was empty");
    return;
  }
  if (args.getArgc() > 2)
  {
    KxLog::log(KxLog::Normal, "KxSocket: too many arguments in hostname %s", args.getFullString());
    return;
  }
  int newPort = defaultPort;
  if (args.getArgc() == 2 && !parsePort(args.getArg(1), &newPort))
  {
    KxLog::log(KxLog::Normal, "KxSocket: port given in hostname was not an integer it was %s",
               args.getArg(1));
    return;
  }
  if (hostLength > 0)
  {
    std::strncpy(host, args.getArg(0), hostLength - 1);
    host[hostLength - 1] = '\0';
  }
  *port = newPort;
}

bool KxSocket::connect(const char *host, int port, int type, const char *openOnIP, int timeoutMsec)
{
  clearError();
  init();
  if (myFD >= 0)
    close();

  char localName[1024];
  std::string rawHost;
  if (host == nullptr)
  {
    if (gethostname(localName, sizeof(localName)) != 0)
    {
      localName[0] = '\0';
      myError = ConBadHost;
      myErrorStr = std::string("Failure to locate host '") + localName + "'";
      KxLog::logWithOsError(KxLog::Normal, "KxSocket::connect: gethostname failed");
      return false;
    }
    localName[sizeof(localName) - 1] = '\0';
    rawHost = localName;
  }
  else
  {
    rawHost = host;
  }

  char useHost[1024];
  int usePort = port;
  splitHostPort(rawHost.c_str(), port, useHost, sizeof(useHost), &usePort);

  std::memset(&mySin, 0, sizeof(mySin));
  if (!hostAddr(useHost, &mySin.sin_addr))
  {
    KxLog::logWithOsError(KxLog::Normal, "KxSocket::hostAddr: gethostbyname failed");
    std::memset(&mySin.sin_addr, 0, sizeof(mySin.sin_addr));
    updateIPString();
    myError = ConBadHost;
    myErrorStr = std::string("Could not find the address of '") + (host ? host : "") + "'";
    return false;
  }
  mySin.sin_family = AF_INET;
  mySin.sin_port = htons(static_cast<uint16_t>(usePort));
  updateIPString();

  if (type == TCP)
    myFD = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  else if (type == UDP)
    myFD = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  myType = type;
  myHost = host ? host : "";
  myPort = port;
  if (myFD < 0)
  {
    myError = NetFail;
    myErrorStr = type == TCP ? "Failure to make TCP socket" : "Failure to make UDP socket";
    KxLog::logWithOsError(KxLog::Normal, "KxSocket::connect: could not create socket");
    return false;
  }

  if (openOnIP != nullptr && openOnIP[0] != '\0')
  {
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    if (!hostAddr(openOnIP, &local.sin_addr) ||
        ::bind(myFD, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0)
    {
      KxLog::log(KxLog::Normal, "Couldn't find ip of %s to open on", openOnIP);
      ::close(myFD);
      myFD = -1;
      myError = NetFail;
      myErrorStr = "Failure to connect socket";
      return false;
    }
  }

  int err = 0;
  if (type == TCP && timeoutMsec >= 0)
  {
    if (connectWithin(timeoutMsec))
      return true;
    err = errno;
  }
  else
  {
    if (::connect(myFD, reinterpret_cast<sockaddr *>(&mySin), sizeof(mySin)) == 0)
      return true;
    err = errno;
  }
  myErrorStr = "Failure to connect socket" + std::to_string(err);
  if (err == EADDRNOTAVAIL)
    myError = ConBadHost;
  else if (err == ENETUNREACH)
    myError = ConNoRoute;
  else if (err == ECONNREFUSED)
    myError = ConRefused;
  else
    myError = NetFail;
  errno = err;
  KxLog::logWithOsError(KxLog::Verbose, "KxSocket::connect: Failure to connect");
  ::shutdown(myFD, SHUT_RDWR);
  ::close(myFD);
  myFD = -1;
  return false;
}

bool KxSocket::connectWithin(int timeoutMsec)
{
  const int flags = fcntl(myFD, F_GETFL, 0);
  if (flags < 0 || fcntl(myFD, F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  int err = 0;
  if (::connect(myFD, reinterpret_cast<sockaddr *>(&mySin), sizeof(mySin)) != 0)
  {
    err = errno;
    if (err == EINPROGRESS)
    {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsec);
      err = ETIMEDOUT;
      for (;;)
      {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd waiting = {myFD, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0)
        {
          socklen_t length = sizeof(err);
          if (getsockopt(myFD, SOL_SOCKET, SO_ERROR, &err, &length) != 0)
            err = errno;
          break;
        }
        if (ready < 0 && errno == EINTR)
          continue;
        if (ready < 0)
          err = errno;
        if (ready < 0 || left <= 0)
          break;
      }
    }
  }
  // The caller sees the socket as an ordinary connect leaves it.
  if (fcntl(myFD, F_SETFL, flags) != 0 && err == 0)
    err = errno;
  errno = err;
  return err == 0;
}

bool KxSocket::create(int type)
{
  clearError();
  if (myFD >= 0)
    close();
  if (type == TCP || type == UDP)
  {
    myFD = type == TCP ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                       : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (myFD < 0)
    {
      myError = NetFail;
      myErrorStr = type == TCP ? "Failure to make TCP socket" : "Failure to make UDP socket";
      KxLog::logWithOsError(KxLog::Normal, type == TCP
                                               ? "KxSocket::create: could not create tcp socket"
                                               : "KxSocket::create: could not create udp socket");
      return false;
    }
  }
  myType = type;
  return true;
}

bool KxSocket::bindFirstFreePort(int startPort, const char *openOnHost)
{
  if (myFD < 0)
    return false;
  for (int port = startPort < 1 ? 1 : startPort; port < 65000; port++)
  {
    std::memset(&mySin, 0, sizeof(mySin));
    updateIPString();
    if (openOnHost != nullptr)
    {
      if (!hostAddr(openOnHost, &mySin.sin_addr))
      {
        KxLog::logWithOsError(KxLog::Normal, "KxSocket::hostAddr: gethostbyname failed");
        std::memset(&mySin.sin_addr, 0, sizeof(mySin.sin_addr));
        KxLog::log(KxLog::Normal, "Couldn't find ip of %s to open on", openOnHost);
        return false;
      }
    }
    else
    {
      mySin.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    mySin.sin_family = AF_INET;
    mySin.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(myFD, reinterpret_cast<sockaddr *>(&mySin), sizeof(mySin)) == 0)
    {
      updateIPString();
      return true;
    }
    if (errno == EINVAL || errno == EBADF || errno == ENOTSOCK)
      break; // already bound or not a socket: no port will do
  }
  myError = NetFail;
  myErrorStr = "Failure to bind socket";
  return false;
}

bool KxSocket::close()
{
  clearError();
  const char *type = typeName(myType);
  bool known = !myHost.empty() && myPort != -1;
  if (myFD >= 0)
  {
    if (known)
      KxLog::log(KxLog::Verbose, "Closing %s socket %s:%i (0x%p)", type, myHost.c_str(), myPort,
                 handleText(myFD));
    else
      KxLog::log(KxLog::Verbose, "Closing %s socket (0x%p)", type, handleText(myFD));
  }
  if (myCloseFDOnClose && myFD >= 0)
  {
    int ret = ::shutdown(myFD, SHUT_RDWR);
    if (ret != 0 && errno != ENOTCONN)
      KxLog::log(KxLog::Normal, "Shutdown %s socket (0x%p) returns %i (error = %i)", type,
                 handleText(myFD), ret, errno);
    ret = ::close(myFD);
    if (ret != 0)
      KxLog::log(KxLog::Normal, "Close %s socket (0x%p) returns %i (error = %i)", type,
                 handleText(myFD), ret, errno);
    myFD = -1;
    myNonBlocking = false;
    if (known)
      KxLog::log(KxLog::Verbose, "%s socket %s:%i closed", type, myHost.c_str(), myPort);
    else
      KxLog::log(KxLog::Verbose, "%s socket closed", type);
    return true;
  }
  KxLog::log(KxLog::Verbose, "Close %s socket requires no action", type);
  // A handle handed over to another socket is no longer ours.
  myFD = -1;
  myCloseFDOnClose = true;
  return false;
}

bool KxSocket::shutdownSending()
{
  if (myFD < 0)
    return false;
  if (::shutdown(myFD, SHUT_WR) == 0)
    return true;
  myLastOsError = errno;
  KxLog::log(KxLog::Verbose, "Shutdown of sending %s socket (0x%p) failed (error = %i)",
             typeName(myType), handleText(myFD), int(myLastOsError));
  return false;
}

int KxSocket::discardReceived(int most)
{
  if (myFD < 0)
    return -1;
  char scratch[4096];
  int dropped = 0;
  while (dropped < most)
  {
    const size_t length = std::min(sizeof(scratch), static_cast<size_t>(most - dropped));
    ++myReadCalls;
    const ssize_t n = ::recv(myFD, scratch, length, MSG_DONTWAIT);
    if (n > 0)
    {
      dropped += tally(n, myRecvs, myBytesRecv, myLastOsError);
      continue;
    }
    if (n == 0)
      return -1;
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      break;
    myLastOsError = errno;
    return -1;
  }
  return dropped;
}

int KxSocket::read(void *buffer, int length, unsigned int msWait)
{
  if (myFD < 0 || buffer == nullptr || length < 0)
  {
    myLastOsError = EBADF;
    return -1;
  }
  if (msWait != 0)
  {
    pollfd pfd;
    pfd.fd = myFD;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int r = ::poll(&pfd, 1, static_cast<int>(msWait));
    if (r <= 0)
      return 0;
  }
  ++myReadCalls;
  ssize_t n = ::recv(myFD, buffer, static_cast<size_t>(length), 0);
  return tally(n, myRecvs, myBytesRecv, myLastOsError);
}

int KxSocket::write(const void *buffer, int length)
{
  if (myFD < 0 || buffer == nullptr || length < 0)
  {
    myLastOsError = EBADF;
    return -1;
  }
  // A non-blocking socket is written at once: when full it says so itself,
  // a readiness check first would only cost another system call.
  if (myNonBlocking)
  {
    ssize_t n = ::send(myFD, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return 0;
    return tally(n, mySends, myBytesSent, myLastOsError);
  }
  pollfd pfd;
  pfd.fd = myFD;
  pfd.events = POLLOUT;
  pfd.revents = 0;
  int r = ::poll(&pfd, 1, 0);
  if (r <= 0 || (pfd.revents & POLLOUT) == 0)
  {
    if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
    {
      // Let send report the failure so the caller sees the lost peer.
    }
    else
    {
      return 0;
    }
  }
  ssize_t n = ::send(myFD, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
  return tally(n, mySends, myBytesSent, myLastOsError);
}

int KxSocket::getUnacknowledged() const
{
  int queued = 0;
  if (myFD < 0 || ::ioctl(myFD, SIOCOUTQ, &queued) != 0)
    return -1;
  return queued;
}

int KxSocket::getUnsent() const
{
  int unsent = 0;
  if (myFD < 0 || ::ioctl(myFD, SIOCOUTQNSD, &unsent) != 0)
    return -1;
  return unsent;
}

int KxSocket::recvFrom(void *buffer, int length, sockaddr_in *sin)
{
  if (myFD < 0 || buffer == nullptr || length < 0)
  {
    myLastOsError = EBADF;
    return -1;
  }
  sockaddr_in from;
  socklen_t len = sizeof(from);
  std::memset(&from, 0, sizeof(from));
  ++myReadCalls;
  ssize_t n = ::recvfrom(myFD, buffer, static_cast<size_t>(length), 0,
                         reinterpret_cast<sockaddr *>(&from), &len);
  tally(n, myRecvs, myBytesRecv, myLastOsError);
  if (sin != nullptr)
    *sin = from;
  return static_cast<int>(n);
}

int KxSocket::recvFromMany(char *const *buffers, int length, int *sizes, sockaddr_in *froms,
                           int count)
{
  enum
  {
    MOST = 16
  };
  if (myFD < 0 || buffers == nullptr || sizes == nullptr || froms == nullptr || length < 0 ||
      count <= 0)
  {
    myLastOsError = EBADF;
    return -1;
  }
  count = count < MOST ? count : MOST;
  iovec parts[MOST];
  mmsghdr messages[MOST];
  std::memset(messages, 0, sizeof(messages[0]) * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    parts[i].iov_base = buffers[i];
    parts[i].iov_len = static_cast<size_t>(length);
    std::memset(&froms[i], 0, sizeof(froms[i]));
    messages[i].msg_hdr.msg_name = &froms[i];
    messages[i].msg_hdr.msg_namelen = sizeof(froms[i]);
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  ++myReadCalls;
  const int n =
      ::recvmmsg(myFD, messages, static_cast<unsigned int>(count), MSG_WAITFORONE, nullptr);
  if (n < 0)
  {
    myLastOsError = errno;
    return -1;
  }
  for (int i = 0; i < n; ++i)
  {
    sizes[i] = static_cast<int>(messages[i].msg_len);
    tally(sizes[i], myRecvs, myBytesRecv, myLastOsError);
  }
  return n;
}

int KxSocket::sendTo(const void *buffer, int length, const sockaddr_in *sin)
{
  if (myFD < 0 || buffer == nullptr || length < 0 || sin == nullptr)
  {
    myLastOsError = EBADF;
    return -1;
  }
  ssize_t n = ::sendto(myFD, buffer, static_cast<size_t>(length), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr *>(sin), sizeof(*sin));
  return tally(n, mySends, myBytesSent, myLastOsError);
}

bool KxSocket::setLinger(int seconds)
{
  clearError();
  linger lin;
  lin.l_onoff = seconds != 0 ? 1 : 0;
  lin.l_linger = seconds;
  if (myFD < 0 || setsockopt(myFD, SOL_SOCKET, SO_LINGER, &lin, sizeof(lin)) != 0)
  {
    myErrorStr = "Failure to setsockopt LINGER";
    myError = NetFail;
    KxLog::logWithOsError(KxLog::Normal, "KxSocket::setLinger: setsockopt failed");
    return false;
  }
  return true;
}

bool KxSocket::setNonBlock()
{
  clearError();
  int flags = myFD >= 0 ? fcntl(myFD, F_GETFL, 0) : -1;
  if (flags < 0 || fcntl(myFD, F_SETFL, flags | O_NONBLOCK) != 0)
  {
    myErrorStr = "Failure to fcntl O_NONBLOCK";
    myError = NetFail;
    KxLog::logWithOsError(KxLog::Normal, "KxSocket::setNonBlock: fcntl failed");
    return false;
  }
  myNonBlocking = true;
  return true;
}

bool KxSocket::setNoDelay(bool flag)
{
  if (myType != TCP || myFD < 0)
    return false;
  int value = flag ? 1 : 0;
  return setsockopt(myFD, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0;
}

bool KxSocket::setUnsentLimit(int bytes)
{
  if (myType != TCP || myFD < 0 || bytes <= 0)
    return false;
  return setsockopt(myFD, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof(bytes)) == 0;
}

void KxSocket::transfer(KxSocket *other)
{
  if (other == nullptr || other == this)
    return;
  if (myFD >= 0)
    close();
  myFD = other->myFD;
  myType = other->myType;
  mySin = other->mySin;
  myIPString = other->myIPString;
  myHost = other->myHost;
  myPort = other->myPort;
  myNonBlocking = other->myNonBlocking;
  myCloseFDOnClose = true;
  other->myFD = -1;
  other->myType = Unknown;
  other->myNonBlocking = false;
  std::memset(&other->mySin, 0, sizeof(other->mySin));
  other->myIPString.clear();
}

void KxSocket::updateIPString()
{
  const unsigned char *b = reinterpret_cast<const unsigned char *>(&mySin.sin_addr.s_addr);
  char text[128];
  std::snprintf(text, sizeof(text), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  myIPString = text;
}

int KxSocket::getLocalPort() const
{
  if (myFD < 0)
    return 0;
  sockaddr_in local;
  socklen_t len = sizeof(local);
  if (getsockname(myFD, reinterpret_cast<sockaddr *>(&local), &len) != 0)
    return 0;
  return ntohs(local.sin_port);
}

const char *KxSocket::typeName(int type)
{
  if (type == UDP)
    return "UDP";
  if (type == TCP)
    return "TCP";
  return "Unknown";
}

int KxSocket::hostToNetOrder(int value)
{
  return htons(static_cast<uint16_t>(value));
}

int KxSocket::netToHostOrder(int value)
{
  return ntohs(static_cast<uint16_t>(value));
}
