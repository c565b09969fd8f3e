// A simulated robot with its services, or a fleet server with robots behind
// it, in a process of its own, for the application's end-to-end tests.
//
//   fw_journey_fixture robot <root> <user> <password> [queue] [commands] [keepopen]
//   fw_journey_fixture fleet <robots> <map file> [keepopen]
//
// robot: one robot server speaking the client's protocol and checking the
// login; the robot moves round a square on every periodic update; files
// below <root> are its files; its configuration names <root>/plant.map as
// its map, which it serves, and the goals "Shelf" and "Packing" of that map
// in reference parameters (which its defaults leave out); with "queue" it
// has a local queue manager; with "commands" it also takes every command of
// the robot menu and tool bars (home, drive, go, stay, ...).
// fleet: a fleet server and <robots> robots ("R01"...) behind it, each
// moving round a square of its own on the same map; the fleet server has
// the fleet's queue manager.
// keepopen: a client's end frame leaves its connection open until the
// client closes it, as some robots do.
//
// Prints "PORT <port>" once listening, then answers one command per line,
// each answer ending with a line "END":
//   COMMANDS [robot]      "COMMAND <name> <body in hex>" per command received
//   CONFIG                "PARAM <section>/<name>=<value>" per parameter held,
//                         "SAVED <section/list/name>" per parameter of the
//                         last save
//   PUTS                  "PUT <path> <ended> <aborted>" per upload
//   QUEUE                 "SEGMENT <id> <job> <state> <goal>" per segment
//   STATE <id> <state>    changes a queue segment's state
//   HOLDGETS <0|1>        file downloads wait (1) or are answered (0)
//   DROP                  closes every connection of the robot without a word
//   SHUTDOWN <secs>       the robot cannot reach its dock and shuts down in
//                         <secs> seconds (0: none pending); the robot stops
//                         varying its reports so that the value stays
//   LOGINS                "LOGINS <count>" of connections logged in (fleet:
//                         at the fleet server)
//   ENDS                  "ENDS <count>" of end frames clients sent (fleet: to
//                         the fleet server and its robots)
//   REMOVE <robot>        the fleet server tells that a robot left (fleet)
//   STOP                  stops everything; the program ends
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotQueueService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/SimulatedRobot.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string hexOf(const fwtest::Bytes &bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes)
  {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text.empty() ? std::string("-") : text;
}

/// The answers go here; whatever else writes to the standard output (the
/// core's log) goes to the standard error instead.
FILE *answers = stdout;

void say(const std::string &line)
{
  std::fprintf(answers, "%s\n", line.c_str());
}

void end()
{
  std::fprintf(answers, "END\n");
  std::fflush(answers);
}

/// The end frames (command 1) clients sent to a server over TCP.
int endFrames(fwtest::RobotServer &server)
{
  int count = 0;
  for (const fwtest::RobotServer::Received &r : server.received())
    if (r.command == 1 && !r.udp)
      ++count;
  return count;
}

void listCommands(fwtest::SimulatedRobot &robot)
{
  for (const fwtest::SimulatedRobot::Command &c : robot.commands())
    say("COMMAND " + c.name + " " + hexOf(c.body));
}

/// What a robot reports besides its pose: the status kinds, battery,
/// temperature, docking and link health, as a real robot does.
const std::vector<std::string> REPORTS = {"update",
                                          "batteryInfo",
                                          "temperatureInfo",
                                          "physicalInfo",
                                          "getIdentifier",
                                          "getSafeDrive",
                                          "goalName",
                                          "pathPlannerStatus",
                                          "getLocState",
                                          "getAutoDock",
                                          "modeBusyChanged",
                                          "idleProcessingPending",
                                          "dockInfo",
                                          "goalDistanceRemaining",
                                          "mapChangesInProgress",
                                          "getHeartbeatInterval",
                                          "heartbeatTcp",
                                          "heartbeatUdp"};

std::vector<std::string> reportsAnd(const std::vector<std::string> &commands)
{
  std::vector<std::string> names = REPORTS;
  names.insert(names.end(), commands.begin(), commands.end());
  return names;
}

/// A square of a metre and a half that the robot goes round.
std::vector<fwtest::SimulatedRobot::Point> square(int x, int y)
{
  return {{x, y, 0}, {x + 1500, y, 90}, {x + 1500, y + 1500, 180}, {x, y + 1500, 270}};
}

/// The queue commands; false when the command is none of them.
bool answerQueue(fwtest::RobotQueueService &queue, const std::string &command,
                 std::istringstream &words)
{
  if (command == "QUEUE")
  {
    for (const fwtest::RobotQueueService::Segment &s : queue.segments())
      say("SEGMENT " + s.id + " " + s.jobId + " " + std::to_string(s.state) + " " + s.goal);
    return true;
  }
  if (command == "STATE")
  {
    std::string id;
    int state = 0;
    words >> id >> state;
    queue.changeSegment(id,
                        [state](fwtest::RobotQueueService::Segment &s)
                        {
                          s.state = uint8_t(state);
                          s.jobState = uint8_t(state);
                        });
    return true;
  }
  return false;
}

/// The configuration; withGoals adds the section whose parameters name goals.
std::vector<fwtest::ConfigSection> robotConfig(bool withGoals)
{
  fwtest::ConfigSection motion;
  motion.name = "Motion";
  motion.category = "Robot Operation";
  motion.params.push_back(fwtest::ConfigParam::Int("MaxSpeed", 500, 0, 5000));
  motion.params.push_back(fwtest::ConfigParam::Int("Accel", 300, 0, 5000));
  // Bounds of different widths, as the configuration table shows them.
  motion.params.push_back(fwtest::ConfigParam::Int("MaxVel", 750, 0, 2000));
  motion.params.push_back(fwtest::ConfigParam::Int("MaxRotVel", 100, 0, 360));
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "plant.map"));
  if (!withGoals)
    return {motion, files};
  // Parameters that name goals of the map, as a robot's home and charger.
  fwtest::ConfigSection goals;
  goals.name = "Goals";
  goals.category = "Robot Operation";
  for (const auto &named :
       {std::make_pair("HomeGoal", "Shelf"), std::make_pair("ChargeGoal", "Packing")})
  {
    fwtest::ConfigParam goal = fwtest::ConfigParam::Text(named.first, named.second);
    goal.hint = "MapItem:Goal";
    goals.params.push_back(goal);
  }
  return {motion, files, goals};
}

std::string valueText(const fwtest::ConfigParam &p)
{
  switch (p.type)
  {
  case 'I':
    return std::to_string(p.i);
  case '8':
    return std::to_string(p.l);
  case 'D':
    return p.d;
  case 'B':
    return p.b ? "true" : "false";
  default:
    return p.s;
  }
}

/// The commands of the robot's buttons and menus besides those every
/// journey robot takes.
const std::vector<std::string> USER_COMMANDS = {
    "home",          "follow", "wander", "tourGoals",      "undock",          "ratioDrive",
    "gotoPose",      "stay",   "go",     "waitTaskCancel", "pauseTaskCancel", "identSetHereGoal",
    "localizeToPose"};

int runRobot(const std::string &root, const std::string &user, const std::string &password,
             bool hasQueue, bool hasUserCommands, bool isKeepingOpen)
{
  fwtest::RobotServer server;
  server.setKeepOpenAfterEnd(isKeepingOpen);
  server.login().protocolVersion = "4VYQ";
  server.login().user = user;
  server.login().password = password;
  fwtest::SimulatedRobot robot(server);
  std::vector<std::string> commands = {"stop", "dock", "gotoGoal", "reloadConfig"};
  if (hasUserCommands)
    commands.insert(commands.end(), USER_COMMANDS.begin(), USER_COMMANDS.end());
  robot.offer(reportsAnd(commands));
  robot.setPath(square(1000, 1000));
  // Every periodic update moves the robot on and changes its battery.
  robot.setVarying(true);
  fwtest::RobotFileService files(server, root);
  // The defaults leave the goal references out: a default that reaches the
  // client while the robot's toolkit is still starting binds its reference
  // under a map object's lock, and the client warns of the lock order.
  fwtest::RobotConfigService config(server, robotConfig(true), robotConfig(false),
                                    fwtest::RobotConfigService::allNames());
  fwtest::MapDownloadService maps(server, {"getMapBinary"});
  if (!maps.setMap("plant.map", root + "/plant.map"))
  {
    std::fprintf(stderr, "the map %s/plant.map cannot be read\n", root.c_str());
    return 1;
  }
  std::unique_ptr<fwtest::RobotQueueService> queue;
  if (hasQueue)
    queue.reset(new fwtest::RobotQueueService(server, fwtest::RobotQueueService::Mode::Local));
  if (!server.start())
    return 1;
  say("PORT " + std::to_string(server.port()));
  std::fflush(answers);

  std::string line;
  while (std::getline(std::cin, line))
  {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "STOP")
      break;
    if (command == "COMMANDS")
      listCommands(robot);
    else if (command == "CONFIG")
    {
      for (const fwtest::ConfigSection &section : config.config())
        for (const fwtest::ConfigParam &p : section.params)
          say("PARAM " + section.name + "/" + p.name + "=" + valueText(p));
      for (const std::string &name : config.savedNames())
        say("SAVED " + name);
    }
    else if (command == "PUTS")
    {
      for (const fwtest::RobotFileService::PutRecord &put : files.puts())
        say("PUT " + put.path + " " + std::to_string(put.ended) + " " +
            std::to_string(put.aborted));
    }
    else if (queue && answerQueue(*queue, command, words))
    {
    }
    else if (command == "HOLDGETS")
    {
      int hold = 0;
      words >> hold;
      files.setHoldGets(hold != 0);
    }
    else if (command == "DROP")
    {
      for (int connection : server.loggedInConnections())
        server.dropConnection(connection);
    }
    else if (command == "LOGINS")
      say("LOGINS " + std::to_string(server.loggedInConnections().size()));
    else if (command == "ENDS")
      say("ENDS " + std::to_string(endFrames(server)));
    else if (command == "SHUTDOWN")
    {
      int secs = 0;
      words >> secs;
      robot.setVarying(false);
      robot.change(
          [secs](fwtest::SimulatedRobot::State &s)
          {
            s.dockState = secs > 0 ? 1 : 0;
            s.hasSecsToShutdown = true;
            s.secsToShutdown = static_cast<uint16_t>(secs);
          });
    }
    end();
  }
  server.stop();
  end();
  return 0;
}

int runFleet(int count, const std::string &mapFile, bool isKeepingOpen)
{
  fwtest::SimulatedFleet fleet({"identGetConnectionID"});
  fleet.central().setKeepOpenAfterEnd(isKeepingOpen);
  fwtest::RobotQueueService queue(fleet.central(), fwtest::RobotQueueService::Mode::Central);
  std::vector<std::string> names;
  std::vector<fwtest::SimulatedFleet::Entry> entries;
  std::vector<std::unique_ptr<fwtest::MapDownloadService>> maps;
  for (int i = 0; i < count; ++i)
  {
    const std::string name = (i < 9 ? "R0" : "R") + std::to_string(i + 1);
    names.push_back(name);
    fwtest::SimulatedFleet::Entry entry =
        fleet.startRobot(name, reportsAnd({"identSetConnectionID", "stop", "gotoGoal"}));
    if (entry.port == 0)
      return 1;
    fleet.server(name).setKeepOpenAfterEnd(isKeepingOpen);
    fwtest::SimulatedRobot &robot = fleet.robot(name);
    // Five to a row, two metres apart.
    robot.setPath(square(1000 + (i % 5) * 2000, 1000 + (i / 5) * 2000));
    robot.setVarying(true);
    maps.emplace_back(new fwtest::MapDownloadService(fleet.server(name), {"getMapBinary"}));
    if (!maps.back()->setMap("plant.map", mapFile))
      return 1;
    fleet.list(entry);
    entries.push_back(entry);
  }
  if (!fleet.startCentral())
    return 1;
  say("PORT " + std::to_string(fleet.central().port()));
  std::fflush(answers);

  std::string line;
  while (std::getline(std::cin, line))
  {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "STOP")
      break;
    if (command == "COMMANDS")
    {
      std::string name;
      words >> name;
      if (name.empty())
        listCommands(fleet.centralRobot());
      else
        for (const std::string &known : names)
          if (known == name)
            listCommands(fleet.robot(name));
    }
    else if (command == "LOGINS")
      say("LOGINS " + std::to_string(fleet.central().loggedInConnections().size()));
    else if (command == "ENDS")
    {
      int count = endFrames(fleet.central());
      for (const std::string &name : names)
        count += endFrames(fleet.server(name));
      say("ENDS " + std::to_string(count));
    }
    else if (command == "REMOVE")
    {
      std::string name;
      words >> name;
      for (const fwtest::SimulatedFleet::Entry &entry : entries)
        if (entry.robotName == name)
          fleet.announceRemoved(entry);
    }
    else if (answerQueue(queue, command, words))
    {
    }
    end();
  }
  fleet.central().stop();
  for (const std::string &name : names)
    fleet.server(name).stop();
  end();
  return 0;
}
} // namespace

int main(int argc, char **argv)
{
  const int out = dup(1);
  if (out < 0 || dup2(2, 1) < 0 || (answers = fdopen(out, "w")) == nullptr)
    return 1;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "robot" && argc >= 5 && argc <= 8)
  {
    bool hasQueue = false;
    bool hasUserCommands = false;
    bool isKeepingOpen = false;
    for (int i = 5; i < argc; ++i)
    {
      const std::string word = argv[i];
      hasQueue = hasQueue || word == "queue";
      hasUserCommands = hasUserCommands || word == "commands";
      isKeepingOpen = isKeepingOpen || word == "keepopen";
    }
    return runRobot(argv[2], argv[3], argv[4], hasQueue, hasUserCommands, isKeepingOpen);
  }
  if (mode == "fleet" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "keepopen")) &&
      std::atoi(argv[2]) > 0)
    return runFleet(std::atoi(argv[2]), argv[3], argc == 5);
  std::fprintf(stderr,
               "usage: %s robot <root> <user> <password> [queue] [commands] [keepopen]\n"
               "       %s fleet <robots> <map file> [keepopen]\n",
               argv[0], argv[0]);
  return 2;
}
