// The audio and volume data of a robot connection, against a simulated
// robot on the fixture server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientAudioData.h"
#include "KxQClient/KxQClientVolumeData.h"
#include "KxQCore/KxQLog.h"

#include "audio/KxNetAudioClient.h"
#include "audio/KxNetAudioIO.h"

#include "fwtesting/FileAudioDevice.h"
#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>
#include <pty.h>
#include <unistd.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
class AudioTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    qInstallMessageHandler(&KxQLog::handleQtMessage);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::resetEnv();
  }

  /// A robot with these names; the connection is serviced by a network
  /// thread once started.
  void connect(const std::vector<std::string> &names)
  {
    link.reset(new kxqtest::RobotLink({"update"}));
    extras.reset(new fwtest::SimulatedRobotExtras(link->server));
    extras->offer(names);
    ASSERT_TRUE(link->connect());
  }

  fwtest::LogCapture log;
  std::unique_ptr<kxqtest::RobotLink> link;
  std::unique_ptr<fwtest::SimulatedRobotExtras> extras;
};

fwtest::Bytes percent(int value)
{
  return fwtest::BodyWriter().i32(value).data();
}
} // namespace

TEST_F(AudioTest, VolumeFollowsTheRobot)
{
  connect({"AudioVol", "setAudioVol"});
  KxQClientVolumeData volume(1, &link->client);
  link->serve();
  QSignalSpy changed(&volume, SIGNAL(subjectChanged()));
  EXPECT_FLOAT_EQ(-1.0f, volume.serverVolume(4000));
  EXPECT_TRUE(waitFor([&] { return link->requestedInterval("AudioVol") == 4000; }));

  // 50 (the first answer), 50 again, 70: two volumes, two notifications.
  ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
  EXPECT_FLOAT_EQ(0.5f, volume.serverVolume(4000));
  extras->push(link->connection(), "AudioVol", percent(50));
  extras->push(link->connection(), "AudioVol", percent(70));
  ASSERT_TRUE(waitFor([&] { return changed.count() == 2; }));
  EXPECT_FLOAT_EQ(0.7f, volume.serverVolume(4000));
  flushEvents();
  EXPECT_EQ(2, changed.count());

  // A new volume goes out as whole percent.
  EXPECT_TRUE(volume.canSetServerVolume());
  volume.setServerVolume(0.337f);
  ASSERT_TRUE(waitFor([&] { return !extras->received("setAudioVol").empty(); }));
  EXPECT_EQ(percent(33), extras->received("setAudioVol")[0]);
  EXPECT_TRUE(waitFor([&] { return volume.serverVolume(4000) == 0.33f; }));
  link->halt();
}

TEST_F(AudioTest, VolumeMadeBeforeTheConnectionHearsNothing)
{
  link.reset(new kxqtest::RobotLink({"update"}));
  extras.reset(new fwtest::SimulatedRobotExtras(link->server));
  extras->offer({"AudioVol"});
  KxQClientVolumeData early(1, &link->client);
  EXPECT_TRUE(log.contains("cannot initialize until connected to server"));
  ASSERT_TRUE(link->connect());
  link->serve();
  early.serverVolume(100);
  ASSERT_TRUE(waitFor([&] { return extras->sentCount("AudioVol") >= 2; }));
  link->halt();
  flushEvents();
  EXPECT_FLOAT_EQ(-1.0f, early.serverVolume(100));
}

TEST_F(AudioTest, ListeningTalkingAndCapabilities)
{
  connect({"serveAudioNB", "clientAudioNB", "endClientAudio", "AudioVol"});
  KxQClientAudioData audio(1, &link->client, QString());
  link->serve();
  EXPECT_TRUE(audio.isListenServed());
  EXPECT_TRUE(audio.isTalkServed());
  EXPECT_FALSE(audio.canListen()) << "no local audio here";
  EXPECT_FALSE(audio.initializeLocalAudio());
  EXPECT_FALSE(audio.hasVolumeControl()) << "neither set request nor a local mixer";
  EXPECT_FALSE(audio.isMicrophoneButtonUsed());

  audio.setListening(true);
  audio.setListening(true);
  EXPECT_EQ(1u, log.count("Started receiving audio"));
  EXPECT_TRUE(log.contains("already listening or not listening"));
  EXPECT_TRUE(waitFor([&] { return link->requestedInterval("serveAudioNB") == 50; }));
  audio.setListening(false);
  EXPECT_TRUE(waitFor([&] { return link->requestedInterval("serveAudioNB") == 0; }));

  // The button talks, and tells the views on the GUI thread.
  QSignalSpy talk(&audio, SIGNAL(talkModeChanged(bool)));
  audio.handleMicrophoneButton(true);
  EXPECT_TRUE(audio.isTalking());
  ASSERT_TRUE(waitFor([&] { return talk.count() == 1; }));
  EXPECT_TRUE(talk[0][0].toBool());
  audio.handleMicrophoneButton(false);
  ASSERT_TRUE(waitFor([&] { return !extras->received("endClientAudio").empty(); }));

  kxqtest::MessageCapture messages;
  KxQClientAudioData orphan(1, nullptr, QString());
  orphan.setTalking(true);
  EXPECT_TRUE(messages.contains("clientBase"));
  EXPECT_TRUE(messages.contains("myAudioClient"));
  EXPECT_FALSE(orphan.isTalking());
  link->halt();
}

TEST_F(AudioTest, MicrophoneButtonPort)
{
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
  connect({"serveAudioNB", "clientAudioNB"});
  {
    KxQClientAudioData audio(1, &link->client, QString::fromUtf8(name));
    EXPECT_TRUE(audio.isMicrophoneButtonUsed());
    EXPECT_TRUE(log.contains("Using microphone button on first serial port."));
  }
  KxQClientAudioData missing(1, &link->client, "/nonexistent/tty");
  EXPECT_FALSE(missing.isMicrophoneButtonUsed());
  EXPECT_TRUE(log.contains("could not open serial connection on port \"/nonexistent/tty\""));
  close(slave);
  close(master);
}

TEST_F(AudioTest, LocalAudioHearsAndTalksToTheRobot)
{
  // No device: the robot's audio is listed, but there is no local audio.
  connect({"serveAudioNB", "clientAudioNB", "endClientAudio"});
  {
    KxQClientAudioData silent(1, &link->client, QString());
    EXPECT_FALSE(silent.initializeLocalAudio());
    EXPECT_FALSE(silent.canListen());
    EXPECT_FALSE(silent.canBoostListenLevel());
  }

  // ALSA's file device: playback goes to a file, capture reads a tone.
  fwtest::TempDir dir;
  fwtest::FileAudioDevice files(dir.dir(), true);
  KxQClientAudioData audio(1, &link->client, QString());
  QSignalSpy initialized(&audio, SIGNAL(initializedLocalAudioIO()));
  link->serve();
  ASSERT_TRUE(audio.initializeLocalAudio());
  EXPECT_EQ(1, initialized.count());
  EXPECT_TRUE(audio.canListen());
  EXPECT_TRUE(audio.canTalk());
  EXPECT_TRUE(audio.canBoostListenLevel());
  EXPECT_TRUE(audio.canBoostTalkLevel());
  EXPECT_FALSE(audio.hasLocalMixer()) << "the file device has no mixer";
  EXPECT_FLOAT_EQ(-1.0f, audio.localVolume());

  // The robot's tone reaches the device: played, or queued once the null
  // device, which takes samples as fast as they come, has filled the file
  // up to the test's cap.
  audio.setListening(true);
  KxNetAudioIO *io = audio.audioClient()->getAudioIO();
  ASSERT_TRUE(waitFor(
      [&]
      {
        int loud = 0;
        for (int16_t v : files.played())
          if (std::abs(int(v)) > 4000)
            ++loud;
        return loud > 100 || io->getOutputQueueCount() >= 4;
      }));
  audio.setListening(false);

  // The local tone goes to the robot, doubled on request.
  audio.setInputMultiplier(2);
  EXPECT_FLOAT_EQ(2.0f, audio.audioClient()->getAudioIO()->getInputMultiplier());
  audio.setTalking(true);
  ASSERT_TRUE(waitFor([&] { return extras->received("clientAudioNB").size() >= 2; }));
  audio.setTalking(false);
  ASSERT_TRUE(waitFor([&] { return !extras->received("endClientAudio").empty(); }));
  link->halt();
}
