#ifndef KXQROBOTLINK_H
#define KXQROBOTLINK_H

// A robot to test producers against: a simulated robot on the fixture's
// server, a client connection logged in to it, a network thread of its own
// and a client toolkit for the robot id in the environment.

#include "KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "net/KxClientBase.h"

#include <memory>
#include <string>
#include <vector>

namespace kxqtest
{
class RobotLink
{
public:
  explicit RobotLink(const std::vector<std::string>& names, int robotId = 1)
    : robot(server), myRobotId(robotId)
  {
    robot.offer(names);
    toolkit = new FakeClientToolkit(robotId, QString("Robot%1").arg(robotId));
    KxQRobotToolkit::setIt(toolkit);
  }

  ~RobotLink()
  {
    halt();
    delete toolkit;
  }

  /// Starts the server and logs the client in.
  bool connect()
  {
    return server.start() &&
           client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret") &&
           !server.loggedInConnections().empty();
  }

  /// The server's side of the connection.
  int connection()
  {
    std::vector<int> ids = server.loggedInConnections();
    return ids.empty() ? 0 : ids.back();
  }

  /// Hands the connection to a network thread.
  void serve()
  {
    manager.reset(new KxQClientBaseManager());
    manager->addClientBase(myRobotId, &client);
    manager->runAsync();
  }

  /// Ends the network thread: no handler runs after this.
  void halt() { manager.reset(); }

  /// The interval the client asked for a name with; 0 when it did not.
  int requestedInterval(const std::string& name)
  {
    const std::map<int, int> subs = server.subscribers(name);
    auto it = subs.find(connection());
    return it != subs.end() ? it->second : 0;
  }

  /// Every interval the client asked for a name with, in order.
  std::vector<int> requestIntervals(const std::string& name)
  {
    std::vector<int> intervals;
    const uint16_t command = server.commandOf(name);
    for (const fwtest::RobotServer::Received& frame : server.received(connection(), 129))
    {
      fwtest::BodyReader reader(frame.body);
      const uint16_t requested = reader.u16();
      const int32_t interval = reader.i32();
      if (reader.ok() && requested == command)
        intervals.push_back(interval);
    }
    return intervals;
  }

  /// How often the client sent a name's command (requests once).
  size_t onceRequests(const std::string& name)
  {
    return server.received(connection(), server.commandOf(name)).size();
  }

  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot;
  KxClientBase client;
  std::unique_ptr<KxQClientBaseManager> manager;
  FakeClientToolkit* toolkit = nullptr;

private:
  int myRobotId;
};
} // namespace kxqtest

#endif // KXQROBOTLINK_H
