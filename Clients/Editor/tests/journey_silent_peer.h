#ifndef JOURNEY_SILENT_PEER_H
#define JOURNEY_SILENT_PEER_H

// A peer that takes connections and never answers, and a fleet whose login
// waits for one: what the journeys of a connect or a login under way hold.

#include "fwtesting/SimulatedFleet.h"

#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace journey
{
/// A server on loopback that takes every connection and never says a word;
/// a thread of its own accepts and reads, and notes when each connection
/// closes, whatever the application's loop is doing then.
class SilentPeer
{
public:
  using Clock = std::chrono::steady_clock;

  SilentPeer()
  {
    myListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (myListener < 0 ||
        ::bind(myListener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(myListener, 16) != 0 ||
        ::getsockname(myListener, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        ::pipe2(myWake, O_CLOEXEC) != 0)
      return;
    myPort = ntohs(address.sin_port);
    myThread = std::thread([this] { run(); });
  }
  SilentPeer(const SilentPeer &) = delete;
  SilentPeer &operator=(const SilentPeer &) = delete;
  ~SilentPeer()
  {
    if (myThread.joinable())
    {
      const char stop = 0;
      (void)::write(myWake[1], &stop, 1);
      myThread.join();
    }
    for (int socket : myOpen)
      ::close(socket);
    for (int fd : {myListener, myWake[0], myWake[1]})
      if (fd >= 0)
        ::close(fd);
  }

  int port() const { return myPort; }
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(myPort); }

  int accepted() const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myAccepted;
  }
  /// The connections still open.
  int open() const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return int(myOpen.size());
  }
  /// When a connection last closed; false when none has.
  bool lastClose(Clock::time_point *at) const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    *at = myLastClose;
    return myCloses > 0;
  }
  /// The connections whose other end is still open at this moment: neither
  /// closed here nor shut by the other side (its end reached this socket),
  /// whether or not this peer's thread has had a processor to see it yet.
  int heldOpen() const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    int held = 0;
    for (int socket : myOpen)
    {
      pollfd look{socket, POLLRDHUP, 0};
      if (::poll(&look, 1, 0) <= 0 || (look.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
        ++held;
    }
    return held;
  }

private:
  void run()
  {
    for (;;)
    {
      std::vector<pollfd> watched{{myWake[0], POLLIN, 0}, {myListener, POLLIN, 0}};
      {
        std::lock_guard<std::mutex> guard(myMutex);
        for (int socket : myOpen)
          watched.push_back({socket, POLLIN, 0});
      }
      if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
        return;
      if (watched[0].revents != 0)
        return;
      std::lock_guard<std::mutex> guard(myMutex);
      for (int socket = ::accept4(myListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
           socket >= 0;
           socket = ::accept4(myListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC))
      {
        myOpen.push_back(socket);
        ++myAccepted;
      }
      for (size_t i = 2; i < watched.size(); ++i)
      {
        if (watched[i].revents == 0)
          continue;
        char bytes[4096];
        ssize_t got = 0;
        while ((got = ::recv(watched[i].fd, bytes, sizeof(bytes), 0)) > 0)
        {
        }
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        {
          ::close(watched[i].fd);
          myOpen.erase(std::find(myOpen.begin(), myOpen.end(), watched[i].fd));
          myLastClose = Clock::now();
          ++myCloses;
        }
      }
    }
  }

  int myListener = -1;
  int myWake[2] = {-1, -1};
  int myPort = 0;
  mutable std::mutex myMutex;
  int myAccepted = 0;
  int myCloses = 0;
  Clock::time_point myLastClose;
  std::vector<int> myOpen;
  std::thread myThread;
};

/// A fleet server in this process with its robots behind it, and one robot
/// more in its list whose server takes the connection and never answers:
/// the fleet's login waits for that one until it is given up.
struct SilentMemberFleet
{
  enum Login
  {
    /// The fleet server asks for a user and a password.
    LOGIN_ASKED,
    /// The fleet server and its robots log in without a user.
    NO_USER
  };

  SilentMemberFleet(int robots, Login login) : fleet({"identGetConnectionID"})
  {
    if (login == NO_USER)
    {
      fleet.central().login().user = "";
      fleet.central().login().password = "";
    }
    for (int i = 0; i < robots; ++i)
    {
      const std::string name = (i < 9 ? "R0" : "R") + std::to_string(i + 1);
      const fwtest::SimulatedFleet::Entry entry =
          fleet.startRobot(name, {"update", "stop", "identSetConnectionID"});
      if (login == NO_USER)
      {
        fleet.server(name).login().user = "";
        fleet.server(name).login().password = "";
      }
      fleet.list(entry);
      names.push_back(name);
    }
    fwtest::SimulatedFleet::Entry waiting;
    waiting.port = uint16_t(silent.port());
    waiting.robotName = "Silent";
    fleet.list(waiting);
    isStarted = fleet.startCentral();
  }
  QString text() { return QStringLiteral("127.0.0.1:%1").arg(fleet.central().port()); }
  /// The connections of the fleet's servers still logged in.
  int serverLogins()
  {
    int count = int(fleet.central().loggedInConnections().size());
    for (const std::string &name : names)
      count += int(fleet.server(name).loggedInConnections().size());
    return count;
  }
  /// Those and the silent robot's connections still open.
  int logins() { return serverLogins() + silent.open(); }

  SilentPeer silent;
  fwtest::SimulatedFleet fleet;
  std::vector<std::string> names;
  bool isStarted = false;
};
} // namespace journey

#endif // JOURNEY_SILENT_PEER_H
