#include "fwtesting/LineServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fwtest
{
LineServer::LineServer() = default;

LineServer::~LineServer()
{
  stop();
}

bool LineServer::start()
{
  myListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (myListenFd < 0)
    return false;
  int one = 1;
  ::setsockopt(myListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(myListenFd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
      ::listen(myListenFd, 8) != 0 ||
      ::getsockname(myListenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 ||
      ::pipe2(myWakeFds, O_CLOEXEC) != 0)
  {
    ::close(myListenFd);
    myListenFd = -1;
    return false;
  }
  myPort = ntohs(addr.sin_port);
  myIsStopping = false;
  myThread = std::thread([this] { run(); });
  return true;
}

void LineServer::stop()
{
  if (!myThread.joinable())
    return;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsStopping = true;
  }
  char c = 0;
  (void)!::write(myWakeFds[1], &c, 1);
  myThread.join();
  std::lock_guard<std::mutex> lock(myMutex);
  if (myClientFd >= 0)
    ::close(myClientFd);
  myClientFd = -1;
  ::close(myListenFd);
  ::close(myWakeFds[0]);
  ::close(myWakeFds[1]);
  myListenFd = myWakeFds[0] = myWakeFds[1] = -1;
}

void LineServer::run()
{
  for (;;)
  {
    int client = -1;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      if (myIsStopping)
        return;
      client = myClientFd;
    }
    pollfd fds[3] = {{myWakeFds[0], POLLIN, 0}, {myListenFd, POLLIN, 0}, {client, POLLIN, 0}};
    const int n = ::poll(fds, client >= 0 ? 3 : 2, -1);
    if (n < 0)
      continue;
    if (fds[0].revents != 0)
    {
      char buf[16];
      (void)!::read(myWakeFds[0], buf, sizeof(buf));
      continue;
    }
    if (fds[1].revents & POLLIN)
    {
      const int fd = ::accept4(myListenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0)
      {
        std::lock_guard<std::mutex> lock(myMutex);
        // One client at a time: a new one replaces the old.
        if (myClientFd >= 0)
          ::close(myClientFd);
        myClientFd = fd;
        ++myConnections;
      }
      continue;
    }
    if (client >= 0 && fds[2].revents != 0)
    {
      char buf[4096];
      const ssize_t got = ::recv(client, buf, sizeof(buf), 0);
      std::lock_guard<std::mutex> lock(myMutex);
      if (got > 0)
        myReceived.append(buf, size_t(got));
      else if (myClientFd == client)
      {
        ::close(myClientFd);
        myClientFd = -1;
      }
    }
  }
}

bool LineServer::send(const std::string &text)
{
  std::lock_guard<std::mutex> lock(myMutex);
  if (myClientFd < 0)
    return false;
  size_t done = 0;
  while (done < text.size())
  {
    const ssize_t n = ::send(myClientFd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

void LineServer::dropClient()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    if (myClientFd >= 0)
      ::shutdown(myClientFd, SHUT_RDWR);
  }
  char c = 0;
  (void)!::write(myWakeFds[1], &c, 1);
}

std::string LineServer::received()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myReceived;
}

void LineServer::clearReceived()
{
  std::lock_guard<std::mutex> lock(myMutex);
  myReceived.clear();
}

int LineServer::connections()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myConnections;
}

bool LineServer::hasClient()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientFd >= 0;
}
} // namespace fwtest
