#include "fwtesting/SimulatedRobotExtras.h"

#include <speex/speex.h>

#include <cmath>
#include <cstdlib>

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

/// A speech encoder fed with a 1 kHz tone, 160 ms on and 160 ms off.
struct SimulatedRobotExtras::AudioSource
{
  explicit AudioSource(bool isWide)
  {
    speex_bits_init(&bits);
    encoder = speex_encoder_init(isWide ? &speex_wb_mode : &speex_nb_mode);
    int quality = 8;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_encoder_ctl(encoder, SPEEX_GET_SAMPLING_RATE, &rate);
    samples.resize(size_t(frameSize));
  }
  ~AudioSource()
  {
    speex_encoder_destroy(encoder);
    speex_bits_destroy(&bits);
  }
  AudioSource(const AudioSource &) = delete;
  AudioSource &operator=(const AudioSource &) = delete;

  Bytes nextFrame()
  {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frameSize; ++i, ++position)
    {
      const bool isOn = (position * 1000 / rate) % 320 < 160;
      samples[size_t(i)] =
          isOn ? spx_int16_t(8000.0 * std::sin(2.0 * pi * 1000.0 * double(position) / rate)) : 0;
    }
    speex_bits_reset(&bits);
    speex_encode_int(encoder, samples.data(), &bits);
    char out[200];
    const int length = speex_bits_write(&bits, out, sizeof(out));
    return Bytes(out, out + length);
  }

  SpeexBits bits;
  void *encoder = nullptr;
  int frameSize = 0;
  int rate = 8000;
  long position = 0;
  std::vector<spx_int16_t> samples;
};

SimulatedRobotExtras::SimulatedRobotExtras(RobotServer &server) : myServer(server) {}

SimulatedRobotExtras::~SimulatedRobotExtras()
{
  myServer.stop();
}

Bytes SimulatedRobotExtras::encodeAudio(const std::string &name, int frames)
{
  std::lock_guard<std::mutex> lock(myMutex);
  const bool isWide = name.compare(0, 12, "serveAudioWB") == 0;
  std::unique_ptr<AudioSource> &source = myAudio[isWide ? 1 : 0];
  if (source == nullptr)
    source.reset(new AudioSource(isWide));
  BodyWriter w;
  const size_t aux = name.find("Aux");
  if (aux != std::string::npos)
  {
    const uint16_t layer = static_cast<uint16_t>(std::atoi(name.c_str() + aux + 3));
    std::string layerName;
    for (const auto &entry : myState.audioLayers)
      if (entry.first == layer)
        layerName = entry.second;
    w.u16(layer).str(layerName);
  }
  w.u8(static_cast<uint8_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    const Bytes frame = source->nextFrame();
    w.i32(static_cast<int32_t>(frame.size())).bytes(frame);
  }
  w.u8(myAudioSequence[name]++);
  return w.data();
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
    myServer.onRequest(name,
                       [this, name](const RobotServer::Request &request, Bytes &reply)
                       {
                         // The robot's own requests go out when the test makes them.
                         if (name == "beep" || name == "requestClientScreenshot")
                           return false;
                         if (name.compare(0, 10, "serveAudio") == 0)
                         {
                           const State now = state();
                           if (!now.isAudioServed)
                             return false;
                           reply = encodeAudio(name, now.audioFramesPerPacket);
                           countSent(name);
                           return true;
                         }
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
  else if (name.compare(0, 18, "listAuxAudioLayers") == 0)
  {
    w.u16(static_cast<uint16_t>(s.audioLayers.size()));
    for (const auto &layer : s.audioLayers)
      w.u16(layer.first).str(layer.second);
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
