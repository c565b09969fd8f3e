// A fleet of simulated robots in a process of its own, for benchmarks.
//
//   fw_fleet_fixture <robots> <period ms> <pushed names> <offered names>
//                    [<sends file> [<protocol version>]]
//
// Names are comma-separated. Every robot offers the offered names, varies
// the value of each name on every periodic serve, and pushes the pushed
// names every period to the connections that asked for them with -1.
// Prints "PORTS <port>..." once the servers listen; on a line "STOP" (or
// the end of its input) it stops the robots and servers and prints
// "SENT <name> <count>" per name summed over the fleet, then "END".
// Given a sends file (not empty), it writes there, before "END", every frame each robot
// sent over TCP: robot index (u32), command (u16) and the steady clock at
// the send in nanoseconds (i64), little-endian, in the order sent.

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> split(const std::string &text)
{
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ','))
    if (!part.empty())
      parts.push_back(part);
  return parts;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc < 5 || argc > 7)
  {
    std::fprintf(stderr,
                 "usage: %s <robots> <period ms> <pushed names> <offered names> [<sends file> "
                 "[<protocol version>]]\n",
                 argv[0]);
    return 2;
  }
  const int robots = std::atoi(argv[1]);
  const int period = std::atoi(argv[2]);
  const std::vector<std::string> pushed = split(argv[3]);
  const std::vector<std::string> offered = split(argv[4]);
  const std::string sendsFile = argc >= 6 ? argv[5] : "";
  const std::string protocolVersion = argc >= 7 ? argv[6] : "";
  if (robots <= 0 || period <= 0)
    return 2;

  std::vector<std::unique_ptr<fwtest::RobotServer>> servers;
  std::vector<std::unique_ptr<fwtest::SimulatedRobot>> fleet;
  std::string ports = "PORTS";
  for (int i = 0; i < robots; ++i)
  {
    servers.emplace_back(new fwtest::RobotServer());
    fleet.emplace_back(new fwtest::SimulatedRobot(*servers.back()));
    fwtest::SimulatedRobot &robot = *fleet.back();
    robot.offer(offered);
    robot.setVarying(true);
    // Each robot goes round a square of its own, ten to a row 16 m apart.
    const int x = (i % 10) * 16000 - 72000;
    const int y = (i / 10) * 16000 - 40000;
    robot.setPath({{x, y, 0}, {x + 1000, y, 90}, {x + 1000, y + 1000, 180}, {x, y + 1000, 270}});
    servers.back()->recordSends(!sendsFile.empty());
    if (!protocolVersion.empty())
      servers.back()->login().protocolVersion = protocolVersion;
    if (!servers.back()->start())
    {
      std::fprintf(stderr, "server %d did not start\n", i);
      return 1;
    }
    ports += " " + std::to_string(servers.back()->port());
  }
  for (auto &robot : fleet)
    robot->startMoving(pushed, period);
  std::printf("%s\n", ports.c_str());
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line) && line != "STOP")
  {
  }
  // Nothing is served or pushed once the servers and movers have stopped.
  for (auto &server : servers)
    server->stop();
  std::map<std::string, long> sent;
  for (auto &robot : fleet)
  {
    robot->stopMoving();
    for (const auto &entry : robot->sentCounts())
      sent[entry.first] += entry.second;
  }
  if (!sendsFile.empty())
  {
    std::ofstream out(sendsFile, std::ios::binary | std::ios::trunc);
    auto put = [&out](uint64_t value, int bytes)
    {
      for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xff));
    };
    for (size_t i = 0; i < servers.size(); ++i)
      for (const fwtest::RobotServer::Sent &frame : servers[i]->sends())
      {
        put(uint32_t(i), 4);
        put(frame.command, 2);
        put(uint64_t(
                std::chrono::duration_cast<std::chrono::nanoseconds>(frame.at.time_since_epoch())
                    .count()),
            8);
      }
    if (!out.good())
      std::fprintf(stderr, "cannot write %s\n", sendsFile.c_str());
  }
  fleet.clear();
  servers.clear();
  for (const auto &entry : sent)
    std::printf("SENT %s %ld\n", entry.first.c_str(), entry.second);
  std::printf("END\n");
  std::fflush(stdout);
  return 0;
}
