#ifndef FWTESTING_SIMULATEDROBOTEXTRAS_H
#define FWTESTING_SIMULATEDROBOTEXTRAS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"
#include "fwtesting/WireCodec.h"

namespace fwtest
{
/// Further services of a simulated robot on a RobotServer, in the layouts
/// of the robot protocol: loudspeaker volume and microphone level
/// ("AudioVol", "setAudioVol", "AudioRecLev", "setAudioRecLev"), faults
/// ("getFaultsWithFlags") and the causes that block driving
/// ("getBlockDriving"), payload counts ("payloadPresentCount"), the path
/// ("getPath"), localisation points ("getLocPoints") and further point
/// lists by name; and the robot's requests to the client ("beep",
/// "requestClientScreenshot"). Periodic requests are answered at their
/// interval; names asked for with -1 are pushed whenever a change alters
/// them. Requests that carry something to the robot (the set requests,
/// "endClientAudio", the audio names) are recorded. The robot's audio
/// ("serveAudioWB", "serveAudioNB", "serveAudio" and their layers
/// "serveAudioWBAux%d"...) is a gated 1 kHz tone it encodes itself, and
/// "listAuxAudioLayers" (and its WB and NB forms) lists the state's layers.
class SimulatedRobotExtras
{
public:
  struct Fault
  {
    std::string kind = "fault";
    std::string name;
    std::string shortDescription;
    std::string longDescription;
    std::vector<uint8_t> flags;
  };

  struct BlockDriving
  {
    std::string name;
    std::string shortDescription;
    std::string longDescription;
    uint16_t flags = 0;
  };

  struct Point
  {
    int32_t x = 0;
    int32_t y = 0;
  };

  struct State
  {
    int32_t volume = 50;      ///< percent
    int32_t recordLevel = 40; ///< percent
    uint16_t faultFlagCount = 5;
    std::vector<Fault> faults;
    std::vector<BlockDriving> blockDriving;
    int32_t payload[3] = {0, 0, 0}; ///< detected, configured, maximum
    std::vector<Point> path;
    std::vector<Point> locPoints;
    /// Point lists of other names; sent with 32-bit counts.
    std::map<std::string, std::vector<Point>> pointLists;
    /// Frames in each audio packet served; false: the stream is silent.
    int audioFramesPerPacket = 2;
    bool isAudioServed = true;
    /// The auxiliary sound layers: id and name.
    std::vector<std::pair<uint16_t, std::string>> audioLayers;
  };

  explicit SimulatedRobotExtras(RobotServer &server);
  /// Stops the server: its handlers use this object.
  ~SimulatedRobotExtras();
  SimulatedRobotExtras(const SimulatedRobotExtras &) = delete;
  SimulatedRobotExtras &operator=(const SimulatedRobotExtras &) = delete;

  /// Lists and serves these names (before the server starts).
  void offer(const std::vector<std::string> &names);
  /// Changes the state; each name whose body changed goes to who asked for
  /// it with -1.
  void change(const std::function<void(State &)> &edit);
  State state();
  Bytes encode(const std::string &name);
  /// Sends a body under a listed name to one connection.
  bool push(int connection, const std::string &name, const Bytes &body);
  /// The robot asks for a beep, or a screenshot (id -2: no id field).
  bool beep(int connection);
  bool requestScreenshot(int connection, const std::string &fileName, int id);
  /// Bodies of the recorded requests of a name, in order.
  std::vector<Bytes> received(const std::string &name);
  /// A packet of the robot's audio under a serve audio name or a layer's
  /// name ("serveAudioNBAux3"), with frames encoded frames (0: an idle
  /// layer) and the name's next sequence number.
  Bytes encodeAudio(const std::string &name, int frames);
  /// How often a name was answered or pushed.
  long sentCount(const std::string &name);

private:
  Bytes encodeLocked(const std::string &name);
  bool isRecorded(const std::string &name) const;
  void countSent(const std::string &name);

  struct AudioSource;
  RobotServer &myServer;
  std::unique_ptr<AudioSource> myAudio[2];
  std::map<std::string, uint8_t> myAudioSequence;
  std::mutex myMutex;
  State myState;
  std::set<std::string> myOffered;
  std::map<std::string, std::vector<Bytes>> myReceived;
  std::map<std::string, long> mySent;
};
} // namespace fwtest

#endif
