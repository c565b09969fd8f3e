#include "fwtesting/ClientSession.h"

#include "fwtesting/RobotServer.h"
#include "net/KxClientBase.h"

namespace fwtest
{
bool startSession(RobotServer &server, KxClientBase &client)
{
  if (!server.start() ||
      !client.blockingConnect("127.0.0.1", server.port(), true, server.login().user.c_str(),
                              server.login().password.c_str()))
    return false;
  client.runAsync();
  return true;
}

void endSession(RobotServer &server, KxClientBase &client)
{
  client.stopRunning();
  client.disconnect();
  server.stop();
}
} // namespace fwtest
