// The network audio client over a robot connection: the codec it chooses,
// the robot's levels, the robot's audio stream and the push-to-talk switch.

#include "audio/KxNetAudioClient.h"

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

using fwtest::Bytes;
using fwtest::BodyWriter;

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
  template <class Pred> bool drive(Pred pred, int msec = 20000)
  {
    return fwtest::waitFor(
        [&] {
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

/// A push-to-talk switch the test presses.
class SwitchedAudioClient : public KxNetAudioClient
{
public:
  using KxNetAudioClient::KxNetAudioClient;
  bool readMicrophoneSwitch(bool *isPressed) override
  {
    *isPressed = isPressedNow;
    return true;
  }
  bool isPressedNow = false;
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
      {{"serveAudioNB", "clientAudioNB"}, KxNetAudioClient::CODEC_SPEEX_NB, "serveAudioNB",
       "Using Speex Narrowband (NB) Codec."},
      {{"clientAudioWB", "serveAudioNB"}, KxNetAudioClient::CODEC_SPEEX_WB, "serveAudioWB",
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
    KxNetAudioClient audio(&robot.client, nullptr);
    audio.init();
    EXPECT_EQ(row.codec, audio.codecFormat());
    EXPECT_STREQ(row.serveName, audio.serveAudioName());
    EXPECT_TRUE(log.contains(row.note));
    EXPECT_FALSE(audio.initLocalAudio()) << "no local devices here";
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
  KxNetAudioClient audio(&robot.client, nullptr);
  audio.init();
  EXPECT_TRUE(audio.canReceiveAudio());
  audio.startReceivingAudio();
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.currentMode());

  const int connection = robot.connection();
  auto frames = [](int sequence, int length, int sent) {
    BodyWriter w;
    w.u8(1).i32(length).bytes(std::vector<uint8_t>(size_t(sent), 7));
    if (sequence >= 0)
      w.u8(uint8_t(sequence));
    return w.data();
  };
  // A length above 128 is read as 128; sequences count on modulo 256.
  for (int sequence : {254, 255, 0, 1})
    robot.server.push(connection, "serveAudioNB", frames(sequence, 200, 128));
  ASSERT_TRUE(robot.drive([&] { return log.count("frame length from serveAudio") == 4; }));
  EXPECT_EQ(0u, log.count("out-of order audio packet"));
  robot.server.push(connection, "serveAudioNB", frames(2, 10, 10));
  robot.server.push(connection, "serveAudioNB", frames(4, 10, 10));
  ASSERT_TRUE(robot.drive([&] { return log.count("out-of order audio packet") == 1; }));
  // A frame longer than the packet is dropped with the packet.
  robot.server.push(connection, "serveAudioNB", frames(6, 100, 20));
  ASSERT_TRUE(robot.drive([&] { return log.contains("shorter than its 1 frames"); }));

  audio.stopReceivingAudio();
  EXPECT_EQ(0, audio.currentMode());
}

TEST(KxNetAudioClient, PushToTalkSwitch)
{
  AudioRobot robot({"serveAudioNB", "clientAudioNB", "endClientAudio"});
  ASSERT_TRUE(robot.connect());
  KxSerialConnection port;
  SwitchedAudioClient audio(&robot.client, &port);
  TalkRecorder talk;
  audio.myTalkModeCallback = &talk.functor;
  audio.init();
  audio.startReceivingAudio();

  audio.isPressedNow = true;
  ASSERT_TRUE(robot.drive([&] { return talk.seen.size() == 1; }));
  EXPECT_TRUE(talk.seen[0]);
  EXPECT_TRUE(audio.isTalkMode());
  EXPECT_EQ(KxNetAudioClient::MODE_SENDING, audio.currentMode()) << "talking, not listening";
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.requestedMode()) << "listening comes back";

  audio.isPressedNow = false;
  ASSERT_TRUE(robot.drive([&] { return talk.seen.size() == 2; }));
  EXPECT_FALSE(talk.seen[1]);
  EXPECT_EQ(KxNetAudioClient::MODE_RECEIVING, audio.currentMode());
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
