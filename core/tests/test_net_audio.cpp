// The network audio client over a robot connection: the codec it chooses,
// the robot's levels, the robot's audio stream and the push-to-talk switch.

#include "audio/KxNetAudioClient.h"
#include "audio/KxNetAudioIO.h"

#include "NetAudioTestDevice.h"

#include "devices/KxSerialConnection.h"
#include "net/KxClientBase.h"

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using fwtest::BodyWriter;
using fwtest::Bytes;

namespace
{
/// A robot offering some names, and a client logged in to it that the test
/// drives itself.
struct AudioRobot
{
  explicit AudioRobot(const std::vector<std::string> &names) : extras(server)
  {
    extras.offer(names);
  }
  bool connect()
  {
    return server.start() &&
           client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret");
  }
  int connection()
  {
    std::vector<int> ids = server.loggedInConnections();
    return ids.empty() ? 0 : ids.back();
  }
  template <class Pred>
  bool drive(Pred pred, int msec = 20000)
  {
    return fwtest::waitFor(
        [&]
        {
          client.loopOnce();
          return pred();
        },
        msec);
  }

  fwtest::RobotServer server;
  fwtest::SimulatedRobotExtras extras;
  KxClientBase client;
};

struct Levels
{
  Levels() : functor(this, &Levels::hit) {}
  void hit(float level) { seen.push_back(level); }
  std::vector<float> seen;
  KxFunctor1C<Levels, float> functor;
};

/// A client on the test device (stereo, no stream) with the real codec,
/// and a push-to-talk switch the test presses.
class TestAudioClient : public KxNetAudioClient
{
public:
  using KxNetAudioClient::KxNetAudioClient;
  bool readMicrophoneSwitch(bool *isPressed) override
  {
    *isPressed = isPressedNow;
    return true;
  }
  KxNetAudioIO *createAudioIO(int codecFormat, int capacity) override
  {
    device = new netaudiotest::TestAudio(2);
    KxNetAudioIO *io = new KxNetAudioIO(codecFormat, capacity, device);
    device->engine = io;
    return io;
  }
  bool isPressedNow = false;
  netaudiotest::TestAudio *device = nullptr;
};

struct TalkRecorder
{
  TalkRecorder() : functor(this, &TalkRecorder::hit) {}
  void hit(bool isTalking) { seen.push_back(isTalking); }
  std::vector<bool> seen;
  KxFunctor1C<TalkRecorder, bool> functor;
};
} // namespace

TEST(KxNetAudioClient, CodecFollowsTheServersRequests)
{
  struct Row
  {
    std::vector<std::string> names;
    int codec;
    const char *serveName;
    const char *note;
  };
  const Row rows[] = {
      {{"serveAudioNB", "clientAudioNB"},
       KxNetAudioClient::CODEC_SPEEX_NB,
       "serveAudioNB",
       "Using Speex Narrowband (NB) Codec."},
      {{"clientAudioWB", "serveAudioNB"},
       KxNetAudioClient::CODEC_SPEEX_WB,
       "serveAudioWB",
       "Using Speex Wideband (WB) Codec"},
      {{"serveAudio"}, KxNetAudioClient::CODEC_UNSPECIFIED, "serveAudio", "deprecated"},
      {{}, KxNetAudioClient::CODEC_UNSPECIFIED, "serveAudio", "does not seem to support"},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.serveName);
    fwtest::LogCapture log;
    AudioRobot robot(row.names);
    ASSERT_TRUE(robot.connect());
    TestAudioClient audio(&robot.client, nullptr);
    audio.init();
    EXPECT_EQ(row.codec, audio.codecFormat());
    EXPECT_EQ(row.codec, audio.getAudioIO()->getCodecFormat());
    EXPECT_STREQ(row.serveName, audio.serveAudioName());
    EXPECT_TRUE(log.contains(row.note));
    EXPECT_TRUE(audio.initLocalAudio());
    EXPECT_FALSE(audio.isMixerOpened()) << "the test device has no mixer";
    EXPECT_FLOAT_EQ(-1.0f, audio.getLocalVolume());
  }
}

TEST(KxNetAudioClient, RobotLevels)
{
  AudioRobot robot({"AudioVol", "setAudioVol", "AudioRecLev"});
  ASSERT_TRUE(robot.connect());
  KxNetAudioClient audio(&robot.client, nullptr);
  Levels volumes;
  audio.addVolumeCallback(&volumes.functor);
  audio.init();
  EXPECT_TRUE(audio.canSetVolume());
  EXPECT_FALSE(audio.canSetRecordLevel());
  EXPECT_FLOAT_EQ(-1.0f, audio.getVolume(4000)) << "nothing reported yet";

  // Two equal reports call the listeners once.
  ASSERT_TRUE(robot.drive([&] { return volumes.seen.size() == 1; }));
  EXPECT_FLOAT_EQ(0.5f, volumes.seen[0]);
  robot.extras.push(robot.connection(), "AudioVol", robot.extras.encode("AudioVol"));
  robot.extras.change([](fwtest::SimulatedRobotExtras::State &s) { s.recordLevel = 41; });

  // A new volume goes out as percent and comes back.
  audio.setVolume(0.709f);
  ASSERT_TRUE(robot.drive([&] { return volumes.seen.size() == 2; }));
  EXPECT_FLOAT_EQ(0.7f, volumes.seen[1]);
  std::vector<Bytes> sent = robot.extras.received("setAudioVol");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(Bytes({70, 0, 0, 0}), sent[0]);
  EXPECT_FLOAT_EQ(0.7f, audio.getVolume(4000));
  audio.remVolumeCallback(&volumes.functor);
}

TEST(KxNetAudioClient, RobotStreamFramesAreBounded)
{
  fwtest::LogCapture log;
  AudioRobot robot({"serveAudioNB", "clientAudioNB", "endClientAudio"});
  ASSERT_TRUE(robot.connect());
  TestAudioClient audio(&robot.client, nullptr);
  audio.init();
  ASSERT_TRUE(audio.initLocalAudio());
  EXPECT_TRUE(audio.canReceiveAudio());
  audio.startReceivingAudio();
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.currentMode());
  EXPECT_TRUE(audio.device->isOutput);
  // The robot's own stream: two frames of its tone every 50 ms.
  KxNetAudioIO *io = audio.getAudioIO();
  ASSERT_TRUE(robot.drive([&] { return io->getOutputQueueCount() >= 4; }));
  EXPECT_FALSE(log.contains("error decoding"));
  audio.stopReceivingAudio();
  EXPECT_EQ(0, io->getOutputQueueCount());
  EXPECT_FALSE(audio.device->isOutput);
  EXPECT_FALSE(log.contains("out-of order audio packet"));
  robot.extras.change([](fwtest::SimulatedRobotExtras::State &s) { s.isAudioServed = false; });
  audio.startReceivingAudio();
  for (int i = 0; i < 5; ++i)
    robot.client.loopOnce();

  const int connection = robot.connection();
  auto frames = [](int sequence, int length, int sent)
  {
    BodyWriter w;
    w.u8(1).i32(length).bytes(std::vector<uint8_t>(size_t(sent), 7));
    if (sequence >= 0)
      w.u8(uint8_t(sequence));
    return w.data();
  };
  // A length out of range or past the end drops the packet; the next one
  // plays.
  const struct
  {
    int length;
    int sent;
    const char *note;
  } bad[] = {{200, 200, "out of range (200, maximum 128)"},
             {-1, 0, "out of range (-1, maximum 128)"},
             {100, 20, "shorter than its 1 frames"}};
  for (const auto &row : bad)
  {
    SCOPED_TRACE(row.length);
    const int before = io->getOutputQueueCount();
    robot.server.push(connection, "serveAudioNB", frames(-1, row.length, row.sent));
    robot.server.push(connection, "serveAudioNB", frames(-1, 10, 10));
    ASSERT_TRUE(robot.drive([&] { return io->getOutputQueueCount() == before + 1; }));
    EXPECT_TRUE(log.contains(row.note));
  }

  // Sequences count on modulo 256.
  for (int sequence : {254, 255, 0, 1})
    robot.server.push(connection, "serveAudioNB", frames(sequence, 10, 10));
  ASSERT_TRUE(robot.drive([&] { return log.count("out-of order audio packet") == 1; }))
      << "the robot's own stream came before";
  robot.server.push(connection, "serveAudioNB", frames(2, 10, 10));
  robot.server.push(connection, "serveAudioNB", frames(4, 10, 10));
  ASSERT_TRUE(robot.drive([&] { return log.count("out-of order audio packet") == 2; }));
  EXPECT_EQ(2u, log.count("out-of order audio packet"));

  audio.stopReceivingAudio();
  EXPECT_EQ(0, audio.currentMode());
}

TEST(KxNetAudioClient, CapturedFramesGoOutTenAtATime)
{
  AudioRobot robot({"serveAudioNB", "clientAudioNB", "endClientAudio"});
  ASSERT_TRUE(robot.connect());
  TestAudioClient audio(&robot.client, nullptr);
  audio.init();
  ASSERT_TRUE(audio.initLocalAudio());
  audio.startSendingAudio();
  EXPECT_TRUE(audio.device->isInput);
  for (int i = 0; i < 25; ++i)
    audio.device->capture(0.1f * float(i % 5));
  ASSERT_TRUE(robot.drive([&] { return robot.extras.received("clientAudioNB").size() == 3; }));
  const std::vector<Bytes> sent = robot.extras.received("clientAudioNB");
  const int expected[] = {10, 10, 5};
  for (size_t p = 0; p < sent.size(); ++p)
  {
    fwtest::BodyReader r(sent[p]);
    ASSERT_EQ(expected[p], r.u8());
    for (int f = 0; f < expected[p]; ++f)
    {
      const int32_t length = r.i32();
      ASSERT_GT(length, 0);
      ASSERT_LE(length, 128);
      r.bytes(size_t(length));
    }
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(0u, r.remaining()) << "no sequence byte";
  }
  for (int i = 0; i < 10; ++i)
    robot.client.loopOnce();
  EXPECT_EQ(3u, robot.extras.received("clientAudioNB").size()) << "nothing captured, nothing sent";
  audio.stopSendingAudio();
  EXPECT_FALSE(audio.device->isInput);
  ASSERT_TRUE(robot.drive([&] { return robot.extras.received("endClientAudio").size() == 1; }));
}

TEST(KxNetAudioClient, AuxiliaryLayers)
{
  fwtest::LogCapture log;
  AudioRobot robot(
      {"serveAudioWB", "listAuxAudioLayersWB", "serveAudioWBAux1", "serveAudioWBAux2"});
  robot.extras.change(
      [](fwtest::SimulatedRobotExtras::State &s) {
        s.audioLayers = {{2, "two"}, {1, "one"}};
      });
  ASSERT_TRUE(robot.connect());
  TestAudioClient audio(&robot.client, nullptr);
  audio.init();
  ASSERT_TRUE(audio.initLocalAudio());
  EXPECT_TRUE(audio.canListAuxAudioLayers());
  KxNetAudioIO *io = audio.getAudioIO();
  // Each listed layer is asked for once, in the list's order; its frames
  // go to its own queue.
  ASSERT_TRUE(
      robot.drive([&] { return io->getAuxQueueCount(1) == 2 && io->getAuxQueueCount(2) == 2; }));
  const std::vector<std::string> lines = log.lines();
  auto at = [&](const std::string &text)
  {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos)
        return int(i);
    return -1;
  };
  ASSERT_GE(at("->Requesting layer 2."), 0);
  EXPECT_LT(at("->Requesting layer 2."), at("->Requesting layer 1."));
  EXPECT_TRUE(audio.device->isOutput);
  const int connection = robot.connection();
  robot.extras.push(connection, "listAuxAudioLayersWB",
                    robot.extras.encode("listAuxAudioLayersWB"));
  ASSERT_TRUE(robot.drive([&] { return log.count("Server has 2 auxilliary sound layers.") == 2; }));
  EXPECT_EQ(2u, log.count("->Requesting layer"));

  // A layer id that was never requested is dropped, and makes no queue.
  BodyWriter stray;
  stray.u16(40000).str("stray").u8(1).i32(2).u8(1).u8(2);
  robot.server.push(connection, "serveAudioWBAux2", stray.data());
  ASSERT_TRUE(robot.drive([&] { return log.contains("layer 40000, which was never requested"); }));
  EXPECT_EQ(-1, io->getAuxQueueCount(40000));

  // Both layers idle while not listening: playback stops after its queue.
  robot.server.push(connection, "serveAudioWBAux1",
                    robot.extras.encodeAudio("serveAudioWBAux1", 0));
  robot.server.push(connection, "serveAudioWBAux2",
                    robot.extras.encodeAudio("serveAudioWBAux2", 0));
  ASSERT_TRUE(robot.drive([&] { return log.contains("all aux channels are now idle"); }));
  EXPECT_TRUE(audio.device->isDraining);
}

TEST(KxNetAudioClient, PushToTalkSwitch)
{
  AudioRobot robot({"serveAudioNB", "clientAudioNB", "endClientAudio"});
  ASSERT_TRUE(robot.connect());
  KxSerialConnection port;
  TestAudioClient audio(&robot.client, &port);
  TalkRecorder talk;
  audio.myTalkModeCallback = &talk.functor;
  audio.init();
  ASSERT_TRUE(audio.initLocalAudio());
  audio.startReceivingAudio();

  // A second robot on the same connection thread, listening.
  AudioRobot other({"serveAudioNB"});
  ASSERT_TRUE(other.connect());
  TestAudioClient otherAudio(&other.client, nullptr);
  otherAudio.init();
  ASSERT_TRUE(otherAudio.initLocalAudio());
  otherAudio.startReceivingAudio();
  auto driveBoth = [&](auto pred)
  {
    return fwtest::waitFor(
        [&]
        {
          robot.client.loopOnce();
          other.client.loopOnce();
          return pred();
        });
  };

  audio.isPressedNow = true;
  ASSERT_TRUE(driveBoth([&] { return talk.seen.size() == 1; }));
  EXPECT_TRUE(talk.seen[0]);
  EXPECT_TRUE(audio.isTalkMode());
  EXPECT_EQ(KxNetAudioClient::MODE_SENDING, audio.currentMode()) << "talking, not listening";
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.requestedMode()) << "listening comes back";
  EXPECT_TRUE(audio.device->isInput);
  EXPECT_FALSE(audio.device->isOutput);

  // Talk mode ends 800 ms after the release; meanwhile the other robot's
  // stream keeps arriving.
  fwtest::LogCapture log;
  audio.isPressedNow = false;
  ASSERT_TRUE(driveBoth([&] { return log.contains("Mic switch released"); }));
  const int heardBefore = otherAudio.getAudioIO()->getOutputQueueCount();
  ASSERT_TRUE(driveBoth([&] { return talk.seen.size() == 2; }));
  EXPECT_GE(otherAudio.getAudioIO()->getOutputQueueCount(), heardBefore + 4);
  EXPECT_FALSE(talk.seen[1]);
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.currentMode());
  EXPECT_FALSE(audio.device->isInput);
  EXPECT_TRUE(audio.device->isOutput);
  ASSERT_TRUE(robot.drive([&] { return robot.extras.received("endClientAudio").size() == 1; }));
}

TEST(KxNetAudioClient, SwitchOnAPortWithoutModemLines)
{
  // A pseudo-terminal opens like a serial port but has no carrier line.
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
  fwtest::LogCapture log;
  AudioRobot robot({"serveAudioNB", "clientAudioNB"});
  ASSERT_TRUE(robot.connect());
  KxSerialConnection port;
  ASSERT_EQ(0, port.open(name));
  KxNetAudioClient audio(&robot.client, &port);
  audio.init();
  EXPECT_TRUE(audio.isMicrophoneSwitchUsed());
  ASSERT_TRUE(robot.drive([&] { return log.contains("microphone switch cannot be read"); }));
  for (int i = 0; i < 10; ++i)
    robot.client.loopOnce();
  EXPECT_EQ(1u, log.count("microphone switch cannot be read")) << "said once";
  EXPECT_FALSE(audio.isTalkMode());
  close(slave);
  close(master);
}
