#include "fwtesting/SimulatedFleet.h"

#include <algorithm>

namespace fwtest
{
SimulatedFleet::SimulatedFleet(const std::vector<std::string> &centralNames,
                               const std::string &protocolVersion)
    : myProtocolVersion(protocolVersion), myCentral(new RobotServer())
{
  myCentral->login().protocolVersion = protocolVersion;
  myCentralRobot.reset(new SimulatedRobot(*myCentral));
  myCentralRobot->offer(centralNames);
  using Req = RobotServer::Request;
  myCentral->addData("clientList", "the robots behind the server");
  myCentral->onRequest("clientList",
                       [this](const Req &request, Bytes &reply)
                       {
                         std::lock_guard<std::mutex> lock(myMutex);
                         const size_t size =
                             myListPacketSize > 0 ? size_t(myListPacketSize) : myList.size();
                         // Every packet but the last goes ahead of the answer, which is the last.
                         size_t first = 0;
                         do
                         {
                           const size_t end =
                               std::min(myList.size(), first + std::max<size_t>(size, 1));
                           BodyWriter w;
                           w.u16(static_cast<uint16_t>(end - first));
                           for (size_t i = first; i < end; ++i)
                             w.bytes(encode(myList[i]));
                           if (end >= myList.size())
                             reply = w;
                           else
                             myCentral->push(request.connection, "clientList", w);
                           first = end;
                         } while (first < myList.size());
                         return true;
                       });
  // Pushed only: asking subscribes.
  for (const char *pushed : {"clientAdded", "clientRemoved"})
  {
    myCentral->addData(pushed, "a robot joins or leaves");
    myCentral->onRequest(pushed, [](const Req &, Bytes &) { return false; });
  }
}

SimulatedFleet::~SimulatedFleet()
{
  // Each simulated robot stops its server before it goes.
  for (auto &member : myMembers)
    member->robot.reset();
  myMembers.clear();
  myCentralRobot.reset();
}

bool SimulatedFleet::startCentral()
{
  return myCentral->start();
}

Bytes SimulatedFleet::encode(const Entry &entry)
{
  return BodyWriter()
      .str(entry.host)
      .u16(entry.port)
      .str(entry.robotName)
      .str(entry.flags)
      .str(entry.ipAddress);
}

SimulatedFleet::Entry SimulatedFleet::startRobot(const std::string &name,
                                                 const std::vector<std::string> &names,
                                                 bool isHostEmpty)
{
  std::unique_ptr<Member> member(new Member);
  member->name = name;
  member->server.reset(new RobotServer());
  member->server->login().protocolVersion = myProtocolVersion;
  member->robot.reset(new SimulatedRobot(*member->server));
  member->robot->offer(names);
  member->robot->change([&](SimulatedRobot::State &s) { s.identifier = name; });
  Entry entry;
  if (!member->server->start())
    return entry;
  entry.port = static_cast<uint16_t>(member->server->port());
  entry.robotName = name;
  if (isHostEmpty)
    entry.host.clear();
  std::lock_guard<std::mutex> lock(myMutex);
  myMembers.push_back(std::move(member));
  return entry;
}

SimulatedFleet::Member *SimulatedFleet::find(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  for (auto &member : myMembers)
    if (member->name == name)
      return member.get();
  return nullptr;
}

RobotServer &SimulatedFleet::server(const std::string &robotName)
{
  return *find(robotName)->server;
}

SimulatedRobot &SimulatedFleet::robot(const std::string &robotName)
{
  return *find(robotName)->robot;
}

void SimulatedFleet::list(const Entry &entry)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myList.push_back(entry);
}

void SimulatedFleet::setListPacketSize(int robots)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myListPacketSize = robots;
}

void SimulatedFleet::pushRaw(const std::string &name, const Bytes &body)
{
  for (const auto &subscriber : myCentral->subscribers(name))
    myCentral->push(subscriber.first, name, body);
}

void SimulatedFleet::announceAdded(const Entry &entry)
{
  list(entry);
  pushRaw("clientAdded", encode(entry));
}

void SimulatedFleet::announceRemoved(const Entry &entry)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myList.erase(std::remove_if(myList.begin(), myList.end(),
                                [&](const Entry &e)
                                { return e.port == entry.port && e.robotName == entry.robotName; }),
                 myList.end());
  }
  pushRaw("clientRemoved", encode(entry));
}
} // namespace fwtest
