#ifndef FWTESTING_LINESERVER_H
#define FWTESTING_LINESERVER_H

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fwtest
{
/// A plain TCP text service on 127.0.0.1 (ephemeral port): it records every
/// byte its clients send and sends whatever text the test queues, one send
/// call per queued piece, so a test can split lines across reads.
class LineServer
{
public:
  LineServer();
  ~LineServer();
  LineServer(const LineServer &) = delete;
  LineServer &operator=(const LineServer &) = delete;

  bool start();
  void stop();
  uint16_t port() const { return myPort; }

  /// Sends a piece to the current client; false without one.
  bool send(const std::string &text);
  /// Closes the current client's connection.
  void dropClient();
  /// Every byte received since start (or the last clear).
  std::string received();
  void clearReceived();
  /// Connections accepted so far.
  int connections();
  bool hasClient();

private:
  void run();

  int myListenFd = -1;
  int myWakeFds[2] = {-1, -1};
  int myClientFd = -1;
  uint16_t myPort = 0;
  std::thread myThread;
  std::mutex myMutex;
  std::string myReceived;
  int myConnections = 0;
  bool myIsStopping = false;
};
} // namespace fwtest

#endif // FWTESTING_LINESERVER_H
