#include "fwtesting/RobotDigitalIOService.h"

namespace fwtest
{
const std::vector<std::string> &RobotDigitalIOService::allNames()
{
  static const std::vector<std::string> names = {
      "digitalInputsInfo", "digitalInputs",   "digitalOutputsInfo", "digitalOutputs",
      "IORestart",         "digitalOutputOn", "digitalOutputOff"};
  return names;
}

Bytes RobotDigitalIOService::encodeNames(const std::vector<Port> &ports)
{
  BodyWriter w;
  w.i16(static_cast<int16_t>(ports.size()));
  for (const Port &p : ports)
    w.str(p.name);
  return w;
}

Bytes RobotDigitalIOService::encodeStates(const std::vector<Port> &ports)
{
  BodyWriter w;
  w.i16(static_cast<int16_t>(ports.size()));
  for (const Port &p : ports)
    w.u8(p.isOn ? 1 : 0);
  return w;
}

RobotDigitalIOService::RobotDigitalIOService(RobotServer &server, std::vector<Port> inputs,
                                             std::vector<Port> outputs)
    : myServer(server), myInputs(std::move(inputs)), myOutputs(std::move(outputs))
{
  using Req = RobotServer::Request;
  for (const std::string &name : allNames())
    server.addData(name, "digital I/O");
  auto serve = [this](bool isInputs, bool isNames)
  {
    return [this, isInputs, isNames](const Req &, Bytes &reply)
    {
      std::lock_guard<std::mutex> l(myMutex);
      const std::vector<Port> &ports = isInputs ? myInputs : myOutputs;
      reply = isNames ? encodeNames(ports) : encodeStates(ports);
      return true;
    };
  };
  server.onRequest("digitalInputsInfo", serve(true, true));
  server.onRequest("digitalInputs", serve(true, false));
  server.onRequest("digitalOutputsInfo", serve(false, true));
  server.onRequest("digitalOutputs", serve(false, false));
  server.onRequest("IORestart", [](const Req &, Bytes &) { return false; });
  for (bool isOn : {true, false})
    server.onRequest(isOn ? "digitalOutputOn" : "digitalOutputOff",
                     [this, isOn](const Req &r, Bytes &)
                     {
                       BodyReader in(r.body);
                       const std::string name = in.str();
                       Bytes states;
                       {
                         std::lock_guard<std::mutex> l(myMutex);
                         for (Port &p : myOutputs)
                           if (p.name == name)
                             p.isOn = isOn;
                         states = encodeStates(myOutputs);
                       }
                       push("digitalOutputs", states);
                       return false;
                     });
}

void RobotDigitalIOService::push(const std::string &name, const Bytes &body)
{
  for (const auto &sub : myServer.subscribers(name))
    if (sub.second == -1)
      myServer.push(sub.first, name, body);
}

void RobotDigitalIOService::setInputs(const std::vector<bool> &states)
{
  Bytes body;
  {
    std::lock_guard<std::mutex> l(myMutex);
    for (size_t i = 0; i < states.size() && i < myInputs.size(); i++)
      myInputs[i].isOn = states[i];
    body = encodeStates(myInputs);
  }
  push("digitalInputs", body);
}

void RobotDigitalIOService::setPorts(std::vector<Port> inputs, std::vector<Port> outputs)
{
  std::lock_guard<std::mutex> l(myMutex);
  myInputs = std::move(inputs);
  myOutputs = std::move(outputs);
}

void RobotDigitalIOService::announceRestart(int8_t kind)
{
  push("IORestart", BodyWriter().i8(kind));
}

std::vector<RobotDigitalIOService::Port> RobotDigitalIOService::outputs()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myOutputs;
}
} // namespace fwtest
