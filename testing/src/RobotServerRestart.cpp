#include "fwtesting/RobotServer.h"

namespace fwtest
{
bool RobotServer::restart()
{
  const int tcpPort = myTcpPort;
  const int udpPort = myUdpPort;
  stop();
  {
    std::lock_guard<std::recursive_mutex> lock(myMutex);
    myConnections.clear();
    myRestartTcpPort = tcpPort;
    myRestartUdpPort = udpPort;
  }
  const bool isStarted = start();
  std::lock_guard<std::recursive_mutex> lock(myMutex);
  myRestartTcpPort = 0;
  myRestartUdpPort = 0;
  return isStarted && myTcpPort == tcpPort;
}
} // namespace fwtest
