#include "fwtesting/RobotServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/KxMD5.h"

namespace fwtest
{
namespace
{
enum
{
  CMD_SHUTDOWN = 1,
  CMD_INTRO = 2,
  CMD_UDP_INTRO = 3,
  CMD_UDP_CONFIRMED = 4,
  CMD_CONNECTED = 5,
  CMD_REJECTED = 6,
  CMD_LIST = 129,
  CMD_LIST_ARGRET = 131,
  CMD_LIST_GROUPFLAGS = 133,
  REQ_PERIODIC = 129,
  REQ_STOP = 130
};

sockaddr_in loopback(int port)
{
  sockaddr_in sin;
  std::memset(&sin, 0, sizeof(sin));
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sin.sin_port = htons(static_cast<uint16_t>(port));
  return sin;
}

int boundPort(int fd)
{
  sockaddr_in sin;
  socklen_t len = sizeof(sin);
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &len) != 0)
    return 0;
  return ntohs(sin.sin_port);
}
} // namespace

RobotServer::RobotServer() = default;

RobotServer::~RobotServer()
{
  stop();
}

void RobotServer::setUdpMode(UdpMode mode)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myUdpMode = mode;
}

void RobotServer::setRejection(int reason, const std::string &text)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myRejectReason = reason;
  myRejectText = text;
}

uint16_t RobotServer::addData(const DataEntry &entry)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  DataEntry copy = entry;
  if (copy.command == 0)
    copy.command = myNextCommand++;
  myEntries.push_back(copy);
  return copy.command;
}

uint16_t RobotServer::addData(const std::string &name, const std::string &description)
{
  DataEntry entry;
  entry.name = name;
  entry.description = description;
  return addData(entry);
}

void RobotServer::onRequest(const std::string &name, Handler handler)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myHandlers[name] = std::move(handler);
}

void RobotServer::setPushOverUdp(bool udp)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myPushOverUdp = udp;
}

void RobotServer::setKeepOpenAfterEnd(bool keepOpen)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myKeepOpenAfterEnd = keepOpen;
}

void RobotServer::setCloseHeldAtEndOfStream(bool held)
{
  {
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myIsCloseHeld = held;
    for (auto &entry : myConnections)
    {
      Connection &conn = *entry.second;
      if (held || !conn.isStreamEnded || conn.closed)
        continue;
      int error = 0;
      socklen_t length = sizeof(error);
      if (::getsockopt(conn.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0 &&
          conn.error == 0)
        conn.error = error;
      closeConnection(conn);
    }
    notify();
  }
  wake();
}

void RobotServer::setReceiveBufferSize(int bytes)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myReceiveBuffer = bytes;
  // Accepted sockets take it from the listening one, the window they
  // offer first included.
  if (myListenFd >= 0 && bytes > 0)
    ::setsockopt(myListenFd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

void RobotServer::setReadsHeld(bool held)
{
  {
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myReadsHeld = held;
    myHeldReadBudget = 0;
  }
  wake();
}

void RobotServer::letHeldReadsTake(size_t bytes)
{
  {
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myHeldReadBudget += bytes;
    // Read in one go, a receive buffer grows to what came: the window it
    // opened would let through what the reads still hold back. Each keeps
    // the size it has (the system doubles what it is given).
    for (auto &entry : myConnections)
    {
      int receive = 0;
      socklen_t length = sizeof(receive);
      if (entry.second->fd >= 0 &&
          ::getsockopt(entry.second->fd, SOL_SOCKET, SO_RCVBUF, &receive, &length) == 0)
      {
        receive /= 2;
        ::setsockopt(entry.second->fd, SOL_SOCKET, SO_RCVBUF, &receive, sizeof(receive));
      }
    }
  }
  wake();
}

void RobotServer::setReadRate(size_t bytesPerSecond)
{
  {
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myReadRate = bytesPerSecond;
    myPacedBudget = 0;
    myPacedAt = std::chrono::steady_clock::now();
  }
  wake();
}

void RobotServer::setReportWhileReading(const std::string &name, size_t everyBytes)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myReportName = name;
  myReportEvery = everyBytes;
}

size_t RobotServer::pacedBudgetLocked(std::chrono::steady_clock::time_point now)
{
  if (myReadRate == 0)
    return SIZE_MAX;
  const double rate = double(myReadRate);
  myPacedBudget += rate * std::chrono::duration<double>(now - myPacedAt).count();
  myPacedAt = now;
  // What was not taken while nothing came is not saved up beyond 10 ms:
  // the rate holds over any stretch of the stream.
  myPacedBudget = std::min(myPacedBudget, rate / 100);
  return size_t(myPacedBudget);
}

void RobotServer::wake()
{
  uint64_t one = 1;
  if (myWakeFd >= 0 && ::write(myWakeFd, &one, sizeof(one)) < 0)
  {
    // The loop also wakes on its poll time-out.
  }
}

bool RobotServer::start()
{
  if (myRunning)
    return true;
  myListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  myUdpFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  myWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (myListenFd < 0 || myUdpFd < 0 || myWakeFd < 0)
  {
    stop();
    return false;
  }
  int one = 1;
  setsockopt(myListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  if (myReceiveBuffer > 0)
    setsockopt(myListenFd, SOL_SOCKET, SO_RCVBUF, &myReceiveBuffer, sizeof(myReceiveBuffer));
  sockaddr_in sin = loopback(myRestartTcpPort);
  sockaddr_in udpSin = loopback(myRestartUdpPort);
  if (::bind(myListenFd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) != 0 ||
      ::listen(myListenFd, 64) != 0 ||
      ::bind(myUdpFd, reinterpret_cast<sockaddr *>(&udpSin), sizeof(udpSin)) != 0)
  {
    stop();
    return false;
  }
  myTcpPort = boundPort(myListenFd);
  myUdpPort = boundPort(myUdpFd);
  myRunning = true;
  myThread = std::thread(&RobotServer::run, this);
  return true;
}

void RobotServer::stop()
{
  if (myRunning)
  {
    myRunning = false;
    uint64_t one = 1;
    if (::write(myWakeFd, &one, sizeof(one)) < 0)
    {
      // The loop also wakes on its poll time-out.
    }
  }
  if (myThread.joinable())
    myThread.join();
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  for (auto &entry : myConnections)
    closeConnection(*entry.second);
  for (int *fd : {&myListenFd, &myUdpFd, &myWakeFd})
  {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
  notify();
}

void RobotServer::run()
{
  std::vector<pollfd> fds;
  std::vector<int> ids;
  while (myRunning)
  {
    fds.clear();
    ids.clear();
    fds.push_back({myWakeFd, POLLIN, 0});
    fds.push_back({myListenFd, POLLIN, 0});
    fds.push_back({myUdpFd, POLLIN, 0});
    int timeout = 50;
    {
      std::lock_guard<std::recursive_mutex> lock(myMutex);
      auto now = std::chrono::steady_clock::now();
      // A paced read waits for its budget to grow, a millisecond's worth
      // at a time rather than a few bytes a turn.
      const bool isPacedOut =
          myReadRate > 0 && pacedBudgetLocked(now) < std::max<size_t>(1, myReadRate / 1000);
      if (isPacedOut)
        timeout = 1;
      for (auto &entry : myConnections)
      {
        Connection &conn = *entry.second;
        // Held, with nothing left to take, a connection is not even
        // watched: its hang-up would wake the loop for ever.
        if (conn.closed || conn.isStreamEnded || (myReadsHeld && myHeldReadBudget == 0) ||
            isPacedOut)
          continue;
        fds.push_back({conn.fd, POLLIN, 0});
        ids.push_back(conn.id);
        for (const Subscription &sub : conn.subscriptions)
        {
          if (sub.interval <= 0)
            continue;
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sub.due - now).count();
          timeout = std::max<int>(0, std::min<int>(timeout, static_cast<int>(ms)));
        }
      }
    }
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (!myRunning)
      break;
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    if (ready > 0)
    {
      if (fds[0].revents & POLLIN)
      {
        uint64_t value;
        while (::read(myWakeFd, &value, sizeof(value)) > 0)
        {
        }
      }
      if (fds[1].revents & POLLIN)
        acceptOne();
      if (fds[2].revents & POLLIN)
        readUdp();
      for (size_t i = 0; i < ids.size(); i++)
      {
        if (fds[i + 3].revents == 0)
          continue;
        Connection *conn = find(ids[i]);
        if (conn != nullptr && !conn->closed)
          readConnection(*conn);
      }
    }
    runSubscriptions();
  }
}

void RobotServer::acceptOne()
{
  sockaddr_in peer;
  socklen_t len = sizeof(peer);
  int fd = ::accept4(myListenFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0)
    return;
  // A client that stops reading must not stall the fixture for long.
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  // Every frame goes out as it is sent, as the client's do: held back
  // until the client acknowledges the one before, the later frames of a
  // burst would wait for its delayed acknowledgement (up to 40 ms).
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  auto conn = std::make_unique<Connection>();
  conn->id = myNextId++;
  conn->fd = fd;
  conn->key1 = 0x11110000u + static_cast<uint32_t>(conn->id);
  conn->key2 = 0x22220000u + static_cast<uint32_t>(conn->id);
  conn->udpAddr = peer;
  Connection &ref = *conn;
  myConnections[conn->id] = std::move(conn);
  BodyWriter intro;
  intro.str(myLogin.serverVersion)
      .u16(static_cast<uint16_t>(myUdpMode == UdpMode::None ? 0 : myUdpPort))
      .u32(ref.key1)
      .u32(ref.key2)
      .str(myLogin.challenge)
      .str(myLogin.protocolVersion);
  sendFrameLocked(ref, CMD_INTRO, intro);
  notify();
}

void RobotServer::readConnection(Connection &conn)
{
  uint8_t buf[65536];
  size_t size = sizeof(buf);
  if (myReadsHeld)
    size = std::min(size, myHeldReadBudget);
  size = std::min(size, pacedBudgetLocked(std::chrono::steady_clock::now()));
  if (size == 0)
    return;
  ssize_t n = ::recv(conn.fd, buf, size, MSG_DONTWAIT);
  if (n == 0 && myIsCloseHeld)
  {
    conn.isStreamEnded = true;
    notify();
    return;
  }
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
  {
    if (n < 0 && conn.error == 0)
      conn.error = errno;
    closeConnection(conn);
    notify();
    return;
  }
  if (n < 0)
    return;
  if (myReadsHeld)
    myHeldReadBudget -= static_cast<size_t>(n);
  if (myReadRate > 0)
    myPacedBudget -= double(n);
  conn.bytesRead += static_cast<size_t>(n);
  conn.stream.feed(buf, static_cast<size_t>(n));
  Frame frame;
  while (!conn.closed && conn.stream.next(frame))
    handleFrame(conn, frame, false);
  const uint16_t report = myReportEvery > 0 ? commandOf(myReportName) : 0;
  if (report != 0 && conn.bytesRead - conn.reportedAt >= myReportEvery)
  {
    conn.reportedAt = conn.bytesRead;
    sendFrameLocked(conn, report, BodyWriter().u32(static_cast<uint32_t>(conn.bytesRead)));
  }
  notify();
}

void RobotServer::readUdp()
{
  uint8_t buf[65536];
  for (;;)
  {
    sockaddr_in from;
    socklen_t len = sizeof(from);
    ssize_t n = ::recvfrom(myUdpFd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr *>(&from), &len);
    if (n <= 0)
      break;
    Frame frame;
    if (!decodeFrame(buf, static_cast<size_t>(n), frame))
      continue;
    if (myUdpMode != UdpMode::Normal)
    {
      myReceived.push_back({0, frame.command, frame.body, true});
      continue;
    }
    Connection *owner = nullptr;
    if (frame.command == CMD_UDP_INTRO)
    {
      BodyReader reader(frame.body);
      uint32_t key = reader.u32();
      for (auto &entry : myConnections)
        if (!entry.second->closed && entry.second->key1 == key)
          owner = entry.second.get();
      if (owner != nullptr)
      {
        owner->udpAddr = from;
        owner->haveUdp = true;
        myReceived.push_back({owner->id, frame.command, frame.body, true});
        sendFrameLocked(*owner, CMD_UDP_CONFIRMED, Bytes());
      }
      continue;
    }
    for (auto &entry : myConnections)
    {
      Connection &conn = *entry.second;
      if (!conn.closed && conn.haveUdp && conn.udpAddr.sin_addr.s_addr == from.sin_addr.s_addr &&
          conn.udpAddr.sin_port == from.sin_port)
        owner = &conn;
    }
    if (owner == nullptr)
    {
      myReceived.push_back({0, frame.command, frame.body, true});
      continue;
    }
    handleFrame(*owner, frame, true);
  }
  notify();
}

void RobotServer::handleFrame(Connection &conn, const Frame &frame, bool udp)
{
  Received received{conn.id, frame.command, frame.body, udp};
  if (!udp)
    received.offset = conn.bytesRead - conn.stream.buffered();
  myReceived.push_back(received);
  if (!conn.loggedIn)
  {
    if (frame.command == CMD_INTRO && !udp)
      handleLogin(conn, frame);
    return;
  }
  BodyReader reader(frame.body);
  switch (frame.command)
  {
  case CMD_SHUTDOWN:
    if (!myKeepOpenAfterEnd)
      closeConnection(conn);
    return;
  case CMD_UDP_CONFIRMED:
    conn.udpConfirmed = true;
    return;
  case CMD_CONNECTED:
    conn.tcpOnly = true;
    return;
  case REQ_PERIODIC:
  {
    uint16_t command = reader.u16();
    int32_t interval = reader.i32();
    Bytes args = reader.rest();
    if (!reader.ok())
      return;
    const DataEntry *entry = entryByCommand(command);
    if (entry == nullptr)
      return;
    conn.subscriptions.erase(std::remove_if(conn.subscriptions.begin(), conn.subscriptions.end(),
                                            [&](const Subscription &s)
                                            { return s.command == command; }),
                             conn.subscriptions.end());
    Subscription sub;
    sub.command = command;
    sub.name = entry->name;
    sub.args = args;
    sub.interval = interval;
    sub.due = std::chrono::steady_clock::now();
    conn.subscriptions.push_back(sub);
    return;
  }
  case REQ_STOP:
  {
    uint16_t command = reader.u16();
    conn.subscriptions.erase(std::remove_if(conn.subscriptions.begin(), conn.subscriptions.end(),
                                            [&](const Subscription &s)
                                            { return s.command == command; }),
                             conn.subscriptions.end());
    return;
  }
  default:
    handleRequest(conn, frame.command, frame.body, udp, 0);
    return;
  }
}

Bytes RobotServer::expectedDigest() const
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  KxMD5::State state;
  KxMD5::init(&state);
  for (const std::string *part : {&myLogin.serverKey, &myLogin.challenge, &myLogin.password})
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>(part->data()),
                  static_cast<int>(part->size()));
  Bytes digest(16);
  KxMD5::finish(&state, digest.data());
  return digest;
}

void RobotServer::handleLogin(Connection &conn, const Frame &frame)
{
  BodyReader reader(frame.body);
  uint16_t clientUdpPort = reader.u16();
  std::string user = reader.str();
  Bytes digest = reader.bytes(16);
  std::string protocol = reader.str();
  reader.u8();
  if (myRejectReason != 0)
  {
    sendFrameLocked(conn, CMD_REJECTED,
                    BodyWriter().i16(static_cast<int16_t>(myRejectReason)).str(myRejectText));
    return;
  }
  if (!reader.ok() || user != myLogin.user || digest != expectedDigest())
  {
    sendFrameLocked(conn, CMD_REJECTED, BodyWriter().i16(1).str("bad user/password"));
    return;
  }
  if (!protocol.empty() && protocol != myLogin.protocolVersion)
  {
    sendFrameLocked(conn, CMD_REJECTED, BodyWriter().i16(4).str("wrong protocol version"));
    return;
  }
  conn.loggedIn = true;
  conn.udpAddr.sin_port = htons(clientUdpPort);
  sendFrameLocked(conn, CMD_CONNECTED, Bytes());

  BodyWriter list;
  list.u16(static_cast<uint16_t>(myEntries.size()));
  for (const DataEntry &e : myEntries)
    list.u16(e.command).str(e.name).str(e.description);
  sendFrameLocked(conn, CMD_LIST, list);
  BodyWriter argRet;
  argRet.u16(static_cast<uint16_t>(myEntries.size()));
  for (const DataEntry &e : myEntries)
    argRet.u16(e.command).str(e.argDescription).str(e.retDescription);
  sendFrameLocked(conn, CMD_LIST_ARGRET, argRet);
  BodyWriter groups;
  groups.u16(static_cast<uint16_t>(myEntries.size()));
  for (const DataEntry &e : myEntries)
    groups.u16(e.command).str(e.group).str(e.flags);
  sendFrameLocked(conn, CMD_LIST_GROUPFLAGS, groups);

  if (myUdpMode == UdpMode::Normal && clientUdpPort != 0)
  {
    Bytes intro = encodeFrame(CMD_UDP_INTRO, BodyWriter().u32(conn.key2));
    sendUdpLocked(conn, intro);
  }
}

void RobotServer::handleRequest(Connection &conn, uint16_t command, const Bytes &body, bool udp,
                                int interval)
{
  const DataEntry *entry = entryByCommand(command);
  if (entry == nullptr)
    return;
  auto it = myHandlers.find(entry->name);
  if (it == myHandlers.end())
    return;
  Request request;
  request.connection = conn.id;
  request.command = command;
  request.name = entry->name;
  request.body = body;
  request.udp = udp;
  request.interval = interval;
  Handler handler = it->second;
  Bytes reply;
  if (!handler(request, reply) || conn.closed)
    return;
  bool overUdp = (udp || (interval > 0 && myPushOverUdp)) && conn.haveUdp && !conn.tcpOnly &&
                 myUdpMode == UdpMode::Normal;
  if (overUdp)
    sendUdpLocked(conn, encodeFrame(command, reply));
  else
    sendFrameLocked(conn, command, reply);
}

void RobotServer::runSubscriptions()
{
  auto now = std::chrono::steady_clock::now();
  std::vector<int> ids;
  for (auto &entry : myConnections)
    ids.push_back(entry.first);
  for (int id : ids)
  {
    Connection *conn = find(id);
    if (conn == nullptr || conn->closed)
      continue;
    // Copy: a handler may change the subscriptions.
    std::vector<Subscription> subs = conn->subscriptions;
    for (const Subscription &sub : subs)
    {
      if (sub.due > now)
        continue;
      handleRequest(*conn, sub.command, sub.args, false, sub.interval > 0 ? sub.interval : 0);
      for (Subscription &live : conn->subscriptions)
        if (live.command == sub.command)
          live.due = sub.interval > 0 ? now + std::chrono::milliseconds(sub.interval)
                                      : std::chrono::steady_clock::time_point::max();
    }
  }
}

void RobotServer::closeConnection(Connection &conn)
{
  if (conn.fd >= 0)
  {
    ::shutdown(conn.fd, SHUT_RDWR);
    ::close(conn.fd);
  }
  conn.fd = -1;
  conn.closed = true;
  conn.subscriptions.clear();
}

bool RobotServer::sendAllLocked(Connection &conn, const Bytes &bytes)
{
  if (conn.closed || conn.fd < 0)
    return false;
  size_t sent = 0;
  while (sent < bytes.size())
  {
    ssize_t n = ::send(conn.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
    {
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && conn.error == 0)
        conn.error = errno;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RobotServer::sendFrameLocked(Connection &conn, uint16_t command, const Bytes &body)
{
  const bool isSent = sendAllLocked(conn, encodeFrame(command, body));
  if (isSent && myIsRecordingSends)
    mySends.push_back({command, std::chrono::steady_clock::now()});
  return isSent;
}

void RobotServer::recordSends(bool isOn)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myIsRecordingSends = isOn;
}

std::vector<RobotServer::Sent> RobotServer::sends()
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  return mySends;
}

bool RobotServer::sendUdpLocked(Connection &conn, const Bytes &bytes)
{
  if (conn.closed)
    return false;
  ssize_t n = ::sendto(myUdpFd, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr *>(&conn.udpAddr), sizeof(conn.udpAddr));
  return n == static_cast<ssize_t>(bytes.size());
}

RobotServer::Connection *RobotServer::find(int connection)
{
  auto it = myConnections.find(connection);
  return it != myConnections.end() ? it->second.get() : nullptr;
}

const RobotServer::DataEntry *RobotServer::entryByCommand(uint16_t command) const
{
  for (const DataEntry &entry : myEntries)
    if (entry.command == command)
      return &entry;
  return nullptr;
}

bool RobotServer::sendFrame(int connection, uint16_t command, const Bytes &body)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && sendFrameLocked(*conn, command, body);
}

bool RobotServer::sendRaw(int connection, const Bytes &bytes)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && sendAllLocked(*conn, bytes);
}

bool RobotServer::sendUdpRaw(int connection, const Bytes &bytes)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && sendUdpLocked(*conn, bytes);
}

bool RobotServer::sendUdpFrame(int connection, uint16_t command, const Bytes &body)
{
  return sendUdpRaw(connection, encodeFrame(command, body));
}

bool RobotServer::push(int connection, const std::string &name, const Bytes &body, bool udp)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  uint16_t command = commandOf(name);
  if (conn == nullptr || command == 0)
    return false;
  if (udp)
    return sendUdpLocked(*conn, encodeFrame(command, body));
  return sendFrameLocked(*conn, command, body);
}

void RobotServer::dropConnection(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  if (conn != nullptr)
    closeConnection(*conn);
  notify();
}

void RobotServer::shutdownAll(bool abortive)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  for (auto &entry : myConnections)
  {
    if (entry.second->closed)
      continue;
    sendFrameLocked(*entry.second, CMD_SHUTDOWN, Bytes());
    if (abortive && entry.second->fd >= 0)
    {
      linger reset{1, 0};
      setsockopt(entry.second->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    closeConnection(*entry.second);
  }
  notify();
}

std::vector<RobotServer::Received> RobotServer::received()
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  return myReceived;
}

std::vector<RobotServer::Received> RobotServer::received(int connection, uint16_t command)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  std::vector<Received> out;
  for (const Received &r : myReceived)
    if (r.connection == connection && r.command == command)
      out.push_back(r);
  return out;
}

void RobotServer::clearReceived()
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myReceived.clear();
}

std::vector<int> RobotServer::loggedInConnections()
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  std::vector<int> ids;
  for (auto &entry : myConnections)
    if (entry.second->loggedIn && !entry.second->closed)
      ids.push_back(entry.first);
  return ids;
}

bool RobotServer::isOpen(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && !conn->closed;
}

bool RobotServer::isUdpConfirmed(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && conn->udpConfirmed;
}

bool RobotServer::isTcpOnly(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && conn->tcpOnly;
}

uint32_t RobotServer::udpIntroKey(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr ? conn->key2 : 0;
}

size_t RobotServer::heldBytesBound(int connection)
{
  // "min default max" of the send buffers' sizes.
  size_t sendMax = 4u << 20;
  std::ifstream sizes("/proc/sys/net/ipv4/tcp_wmem");
  size_t least = 0, usual = 0, most = 0;
  if (sizes >> least >> usual >> most)
    sendMax = most;
  return sendMax + receiveBufferSize(connection) + (1u << 20);
}

size_t RobotServer::receiveBufferSize(int connection)
{
  int receive = 0;
  socklen_t length = sizeof(receive);
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  if (conn == nullptr || conn->fd < 0 ||
      ::getsockopt(conn->fd, SOL_SOCKET, SO_RCVBUF, &receive, &length) != 0)
    return 0;
  return static_cast<size_t>(receive);
}

namespace
{
bool isSameAddress(const sockaddr_in &a, const sockaddr_in &b)
{
  return a.sin_family == AF_INET && b.sin_family == AF_INET && a.sin_port == b.sin_port &&
         a.sin_addr.s_addr == b.sin_addr.s_addr;
}

/// This process's socket whose own address is local and whose peer's is
/// remote; -1 when there is none.
int findSocket(const sockaddr_in &local, const sockaddr_in &remote)
{
  DIR *dir = ::opendir("/proc/self/fd");
  if (dir == nullptr)
    return -1;
  int found = -1;
  while (const dirent *entry = ::readdir(dir))
  {
    char *end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0')
      continue;
    sockaddr_in self{};
    sockaddr_in peer{};
    socklen_t selfLength = sizeof(self);
    socklen_t peerLength = sizeof(peer);
    if (::getsockname(int(fd), reinterpret_cast<sockaddr *>(&self), &selfLength) == 0 &&
        ::getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0 &&
        isSameAddress(self, local) && isSameAddress(peer, remote))
    {
      found = int(fd);
      break;
    }
  }
  ::closedir(dir);
  return found;
}
} // namespace

size_t RobotServer::clientBytesStuck(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  sockaddr_in server{};
  sockaddr_in client{};
  socklen_t serverLength = sizeof(server);
  socklen_t clientLength = sizeof(client);
  if (conn == nullptr || conn->fd < 0 ||
      ::getsockname(conn->fd, reinterpret_cast<sockaddr *>(&server), &serverLength) != 0 ||
      ::getpeername(conn->fd, reinterpret_cast<sockaddr *>(&client), &clientLength) != 0)
    return 0;
  const int fd = findSocket(client, server);
  tcp_info info{};
  socklen_t length = sizeof(info);
  int queued = 0;
  int unsent = 0;
  int receive = 0;
  socklen_t receiveLength = sizeof(receive);
  if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof(info.tcpi_snd_wnd) ||
      ::ioctl(fd, SIOCOUTQ, &queued) != 0 || ::ioctl(fd, SIOCOUTQNSD, &unsent) != 0 ||
      ::getsockopt(conn->fd, SOL_SOCKET, SO_RCVBUF, &receive, &receiveLength) != 0)
    return 0;
  // The window counts from the first byte not acknowledged: what is in
  // flight takes its share. Besides what it lets through now, the server
  // takes at most about its receive buffer (twice, for the kernel's
  // rounding and its growth as it fills).
  const long inFlight = long(queued) - long(unsent);
  const long window = std::max(0L, long(info.tcpi_snd_wnd) - inFlight);
  const long stuck = long(unsent) - window - 2L * receive;
  return stuck > 0 ? size_t(stuck) : 0;
}

size_t RobotServer::bytesRead(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr ? conn->bytesRead : 0;
}

bool RobotServer::isStreamEnded(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr && conn->isStreamEnded;
}

int RobotServer::connectionError(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr ? conn->error : 0;
}

size_t RobotServer::subscriptionCount(int connection)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  Connection *conn = find(connection);
  return conn != nullptr ? conn->subscriptions.size() : 0;
}

std::map<int, int> RobotServer::subscribers(const std::string &name)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  std::map<int, int> result;
  for (auto &entry : myConnections)
  {
    if (entry.second->closed)
      continue;
    for (const Subscription &sub : entry.second->subscriptions)
      if (sub.name == name)
        result[entry.first] = sub.interval;
  }
  return result;
}

uint16_t RobotServer::commandOf(const std::string &name)
{
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  for (const DataEntry &entry : myEntries)
    if (entry.name == name)
      return entry.command;
  return 0;
}

bool RobotServer::waitFor(const std::function<bool()> &pred, int timeoutMs)
{
  std::unique_lock<std::recursive_mutex> lock(myMutex);
  return myCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

bool RobotServer::waitForLogins(size_t count, int timeoutMs)
{
  return waitFor([&] { return loggedInConnections().size() >= count; }, timeoutMs);
}

bool RobotServer::waitForReceived(int connection, uint16_t command, size_t count, int timeoutMs)
{
  return waitFor([&] { return received(connection, command).size() >= count; }, timeoutMs);
}
} // namespace fwtest
