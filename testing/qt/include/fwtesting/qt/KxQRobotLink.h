#ifndef KXQROBOTLINK_H
#define KXQROBOTLINK_H

// A robot to test producers against: a simulated robot on the fixture's
// server, a client connection logged in to it, a network thread of its own
// and a client toolkit for the robot id in the environment. And a robot to
// test a whole client toolkit against: the toolkit connects by itself.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQUserInfo.h"

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "base/KxFunctor.h"
#include "net/KxClientBase.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kxqtest
{
/// Counts the packets of one name that a connection has handled. Added
/// after a producer's handler, it sees each packet once the producer's
/// handler is done with it.
class PacketSeen
{
public:
  PacketSeen(KxClientBase &client, const char *name)
      : myClient(client), myName(name), myFunctor(this, &PacketSeen::hit)
  {
    myClient.addHandler(myName.c_str(), &myFunctor);
  }
  ~PacketSeen() { myClient.remHandler(myName.c_str(), &myFunctor); }
  PacketSeen(const PacketSeen &) = delete;
  PacketSeen &operator=(const PacketSeen &) = delete;

  int count() const { return myCount.load(); }

private:
  void hit(KxNetPacket *) { ++myCount; }

  KxClientBase &myClient;
  std::string myName;
  KxFunctor1C<PacketSeen, KxNetPacket *> myFunctor;
  std::atomic<int> myCount{0};
};

class RobotLink
{
public:
  explicit RobotLink(const std::vector<std::string> &names, int robotId = 1)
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
  int requestedInterval(const std::string &name)
  {
    const std::map<int, int> subs = server.subscribers(name);
    auto it = subs.find(connection());
    return it != subs.end() ? it->second : 0;
  }

  /// Every interval the client asked for a name with, in order.
  std::vector<int> requestIntervals(const std::string &name)
  {
    std::vector<int> intervals;
    const uint16_t command = server.commandOf(name);
    for (const fwtest::RobotServer::Received &frame : server.received(connection(), 129))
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
  size_t onceRequests(const std::string &name)
  {
    return server.received(connection(), server.commandOf(name)).size();
  }

  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot;
  KxClientBase client;
  std::unique_ptr<KxQClientBaseManager> manager;
  FakeClientToolkit *toolkit = nullptr;

private:
  int myRobotId;
};

/// A simulated robot speaking the client's protocol version, and a client
/// toolkit of the test's class for it, registered in the environment.
template <class Toolkit = KxQClientRobotToolkit>
class ToolkitLinkOf
{
public:
  explicit ToolkitLinkOf(const std::vector<std::string> &names, int robotId = 1,
                         const QString &robotName = "R")
      : robot(server), myRobotId(robotId), myRobotName(robotName)
  {
    server.login().protocolVersion = "4VYQ";
    robot.offer(names);
  }

  ~ToolkitLinkOf() { drop(); }

  /// Starts the server and makes the toolkit (not yet connecting).
  Toolkit *make(const QString &password = "secret", bool isRegistered = true)
  {
    if (!server.start())
      return nullptr;
    toolkit = new Toolkit(myRobotId, KxQUserInfo("operator", password),
                          KxQRobotServerInfo("127.0.0.1", server.port(), myRobotName));
    if (isRegistered)
      KxQRobotToolkit::setIt(toolkit);
    return toolkit;
  }

  /// Makes the toolkit, connects it and waits until it is ready.
  Toolkit *connect()
  {
    if (make() == nullptr)
      return nullptr;
    toolkit->requestRestart();
    return waitReady() ? toolkit.data() : nullptr;
  }

  bool waitReady(int timeoutMs = 20000)
  {
    return waitFor(
        [&]
        {
          return !toolkit.isNull() && toolkit->isInit() &&
                 toolkit->connectionState() == KxQRobotToolkit::STATE_READY;
        },
        timeoutMs);
  }

  /// The server's side of the connection.
  int connection()
  {
    std::vector<int> ids = server.loggedInConnections();
    return ids.empty() ? 0 : ids.back();
  }

  /// The command requests that reached the robot before a "stop" sent after
  /// them through the commander (the toolkit's unless given; the robot
  /// offers "stop"), in order; the robot's record is cleared.
  std::vector<fwtest::SimulatedRobot::Command>
  commandsUntilStop(KxQRobotCommander *commander = nullptr)
  {
    if (commander == nullptr && !toolkit.isNull())
      commander = toolkit->getRobotCommander();
    if (commander != nullptr)
      commander->sendCommand(KxQRobotCommands::STOP);
    waitFor(
        [&]
        {
          std::vector<fwtest::SimulatedRobot::Command> all = robot.commands();
          return !all.empty() && all.back().name == "stop";
        });
    std::vector<fwtest::SimulatedRobot::Command> all = robot.commands();
    robot.clearCommands();
    if (!all.empty() && all.back().name == "stop")
      all.pop_back();
    // The queue producer's own subscription to "queueModify" is no command.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const fwtest::SimulatedRobot::Command &c)
                             { return c.name == "queueModify" && c.body.empty(); }),
              all.end());
    return all;
  }

  /// The bodies of one command among commandsUntilStop, in order.
  std::vector<fwtest::Bytes> bodiesUntilStop(const std::string &name)
  {
    std::vector<fwtest::Bytes> bodies;
    for (const fwtest::SimulatedRobot::Command &c : commandsUntilStop())
      if (c.name == name)
        bodies.push_back(c.body);
    return bodies;
  }

  /// Unregisters and deletes the toolkit; its connection goes once the
  /// events have run.
  void drop()
  {
    if (toolkit.isNull())
      return;
    KxQEnv *env = KxQEnv::getIt();
    if (env->getRobotToolkit(myRobotId) == toolkit.data())
      env->clearRobotToolkit(myRobotId);
    delete toolkit.data();
    flushEvents();
  }

  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot;
  QPointer<Toolkit> toolkit;

private:
  int myRobotId;
  QString myRobotName;
};

using ToolkitLink = ToolkitLinkOf<>;
} // namespace kxqtest

#endif // KXQROBOTLINK_H
