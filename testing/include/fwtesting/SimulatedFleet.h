#ifndef FWTESTING_SIMULATEDFLEET_H
#define FWTESTING_SIMULATEDFLEET_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"

namespace fwtest
{
/// A central fleet server and the robots behind it: the central server is a
/// RobotServer (with a simulated robot for its own kinds) that answers
/// "clientList" and pushes "clientAdded" and "clientRemoved"; every robot is
/// a simulated robot on a server and port of its own.
class SimulatedFleet
{
public:
  /// One robot of the list as the central server reports it.
  struct Entry
  {
    std::string host = "127.0.0.1"; ///< empty: the central server's host
    uint16_t port = 0;
    std::string robotName;
    std::string flags = "";
    std::string ipAddress = "127.0.0.1";
  };

  /// Every server speaks this protocol version.
  explicit SimulatedFleet(const std::vector<std::string> &centralNames = {},
                          const std::string &protocolVersion = "4VYQ");
  ~SimulatedFleet();
  SimulatedFleet(const SimulatedFleet &) = delete;
  SimulatedFleet &operator=(const SimulatedFleet &) = delete;

  RobotServer &central() { return *myCentral; }
  SimulatedRobot &centralRobot() { return *myCentralRobot; }
  bool startCentral();

  /// Starts a robot offering names on a server of its own; its entry (with
  /// an empty host when asked). Not yet in the list.
  Entry startRobot(const std::string &name, const std::vector<std::string> &names,
                   bool isHostEmpty = false);
  RobotServer &server(const std::string &robotName);
  SimulatedRobot &robot(const std::string &robotName);

  /// Puts an entry in the list "clientList" answers.
  void list(const Entry &entry);
  /// "clientList" answers in packets of at most this many robots, each
  /// with its own count (0, the default: one packet).
  void setListPacketSize(int robots);
  /// Lists an entry and tells the connections that asked.
  void announceAdded(const Entry &entry);
  /// Takes an entry off the list and tells the connections that asked.
  void announceRemoved(const Entry &entry);
  /// Pushes a body as it stands under a name to the connections that asked.
  void pushRaw(const std::string &name, const Bytes &body);

  static Bytes encode(const Entry &entry);

private:
  struct Member
  {
    std::string name;
    std::unique_ptr<RobotServer> server;
    std::unique_ptr<SimulatedRobot> robot;
  };
  Member *find(const std::string &name);

  std::string myProtocolVersion;
  std::unique_ptr<RobotServer> myCentral;
  std::unique_ptr<SimulatedRobot> myCentralRobot;
  std::mutex myMutex;
  std::vector<Entry> myList;
  int myListPacketSize = 0;
  std::vector<std::unique_ptr<Member>> myMembers;
};
} // namespace fwtest

#endif
