#include "fwtesting/SimulatedRobotExtras.h"

namespace fwtest
{
namespace
{
void writePoints(BodyWriter &w, const std::vector<SimulatedRobotExtras::Point> &points,
                 bool isShortCount)
{
  if (isShortCount)
    w.i16(static_cast<int16_t>(points.size()));
  else
    w.i32(static_cast<int32_t>(points.size()));
  for (const SimulatedRobotExtras::Point &p : points)
    w.i32(p.x).i32(p.y);
}

/// A level request carries percent; the reply is the new level.
bool readLevel(const Bytes &body, int32_t *level)
{
  BodyReader r(body);
  const int32_t value = r.i32();
  if (!r.ok())
    return false;
  *level = value;
  return true;
}
} // namespace

SimulatedRobotExtras::SimulatedRobotExtras(RobotServer &server) : myServer(server) {}

SimulatedRobotExtras::~SimulatedRobotExtras()
{
  myServer.stop();
}

bool SimulatedRobotExtras::isRecorded(const std::string &name) const
{
  return name == "setAudioVol" || name == "setAudioRecLev" || name == "endClientAudio" ||
         name.compare(0, 11, "clientAudio") == 0;
}

void SimulatedRobotExtras::offer(const std::vector<std::string> &names)
{
  for (const std::string &name : names)
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      if (!myOffered.insert(name).second)
        continue;
    }
    myServer.addData(name, "simulated " + name);
    myServer.onRequest(name, [this, name](const RobotServer::Request &request, Bytes &reply) {
      // The robot's own requests go out when the test makes them.
      if (name == "beep" || name == "requestClientScreenshot")
        return false;
      if (isRecorded(name))
      {
        int32_t level = 0;
        {
          std::lock_guard<std::mutex> lock(myMutex);
          myReceived[name].push_back(request.body);
        }
        if (name == "setAudioVol" && readLevel(request.body, &level))
          change([level](State &s) { s.volume = level; });
        else if (name == "setAudioRecLev" && readLevel(request.body, &level))
          change([level](State &s) { s.recordLevel = level; });
        return false;
      }
      {
        std::lock_guard<std::mutex> lock(myMutex);
        reply = encodeLocked(name);
      }
      countSent(name);
      return true;
    });
  }
}

SimulatedRobotExtras::State SimulatedRobotExtras::state()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myState;
}

Bytes SimulatedRobotExtras::encode(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return encodeLocked(name);
}

Bytes SimulatedRobotExtras::encodeLocked(const std::string &name)
{
  const State &s = myState;
  BodyWriter w;
  if (name == "AudioVol")
    w.i32(s.volume);
  else if (name == "AudioRecLev")
    w.i32(s.recordLevel);
  else if (name == "getFaultsWithFlags")
  {
    w.u16(static_cast<uint16_t>(s.faults.size())).u16(s.faultFlagCount);
    for (const Fault &f : s.faults)
    {
      w.str(f.kind).str(f.name).str(f.shortDescription).str(f.longDescription);
      for (uint16_t j = 0; j < s.faultFlagCount; ++j)
        w.u8(j < f.flags.size() ? f.flags[j] : 0);
    }
  }
  else if (name == "getBlockDriving")
  {
    w.u16(static_cast<uint16_t>(s.blockDriving.size()));
    for (const BlockDriving &b : s.blockDriving)
      w.str(b.name).str(b.shortDescription).str(b.longDescription).u16(b.flags);
  }
  else if (name == "payloadPresentCount")
    w.i32(s.payload[0]).i32(s.payload[1]).i32(s.payload[2]);
  else if (name == "getPath")
    writePoints(w, s.path, true);
  else if (name == "getLocPoints")
    writePoints(w, s.locPoints, true);
  else
  {
    auto it = s.pointLists.find(name);
    if (it != s.pointLists.end())
      writePoints(w, it->second, false);
  }
  return w.data();
}

void SimulatedRobotExtras::change(const std::function<void(State &)> &edit)
{
  std::map<std::string, Bytes> before;
  std::map<std::string, Bytes> after;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    for (const std::string &name : myOffered)
      before[name] = encodeLocked(name);
    edit(myState);
    for (const std::string &name : myOffered)
      after[name] = encodeLocked(name);
  }
  // Pushed outside the lock: the server's handlers take it under the
  // server's lock.
  for (const auto &entry : after)
  {
    if (entry.second == before[entry.first])
      continue;
    for (const auto &sub : myServer.subscribers(entry.first))
      if (sub.second == -1 && myServer.push(sub.first, entry.first, entry.second))
        countSent(entry.first);
  }
}

bool SimulatedRobotExtras::push(int connection, const std::string &name, const Bytes &body)
{
  if (!myServer.push(connection, name, body))
    return false;
  countSent(name);
  return true;
}

bool SimulatedRobotExtras::beep(int connection)
{
  return push(connection, "beep", Bytes());
}

bool SimulatedRobotExtras::requestScreenshot(int connection, const std::string &fileName, int id)
{
  BodyWriter w;
  w.str(fileName);
  if (id != -2)
    w.i16(static_cast<int16_t>(id));
  return push(connection, "requestClientScreenshot", w.data());
}

std::vector<Bytes> SimulatedRobotExtras::received(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myReceived[name];
}

void SimulatedRobotExtras::countSent(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  ++mySent[name];
}

long SimulatedRobotExtras::sentCount(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return mySent[name];
}
} // namespace fwtest
