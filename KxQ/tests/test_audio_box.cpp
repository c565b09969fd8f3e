// The audio box: the robot's rows on a simulated robot, the local rows on
// an audio data of the test's own, the boosts and the loss of the data.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQAudioData.h"
#include "KxQClient/KxQClientAudioData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAudioBox.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQLabel.h"

#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Local audio with a mixer, and what the box set.
class LocalAudioData : public KxQAudioData
{
public:
  LocalAudioData() : KxQAudioData(1) {}
  bool canListen() override { return true; }
  bool canTalk() override { return true; }
  bool hasLocalMixer() override { return true; }
  bool canBoostListenLevel() override { return true; }
  bool canBoostTalkLevel() override { return true; }
  float localVolume() override { return volume; }
  float localRecordLevel() override { return recordLevel; }
  void setLocalVolume(float v) override { sets.push_back(v); }
  void setLocalRecordLevel(float l) override { sets.push_back(l); }
  void setInputMultiplier(unsigned int m) override { inputGain = m; }
  void setOutputMultiplier(unsigned int m) override { outputGain = m; }

  float volume = 0.3f;
  float recordLevel = 0.6f;
  std::vector<float> sets;
  unsigned int inputGain = 0;
  unsigned int outputGain = 0;
};

QStringList labelTexts(QWidget *box)
{
  QStringList texts;
  for (KxQLabel *label : box->findChildren<KxQLabel *>())
    if (!label->text().isEmpty())
      texts << label->text();
  return texts;
}

/// The project's icons.
void useProjectIcons()
{
  const QDir tests = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
  KxQEnv::getIt()->setIconPath(tests.absoluteFilePath("../../resources/icons") + "/");
}

/// The box as the user sees it, kept in the test's home folder; it must
/// show more than its background.
void keepPicture(QWidget *box, const QString &name)
{
  box->resize(box->sizeHint().expandedTo(QSize(360, 0)));
  const QImage image = box->grab().toImage();
  const QString folder = qEnvironmentVariableIsSet("FW_PICTURES")
                             ? qEnvironmentVariable("FW_PICTURES")
                             : QDir::homePath();
  image.save(QDir(folder).filePath(name));
  int differing = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (image.pixel(x, y) != image.pixel(0, 0))
        ++differing;
  EXPECT_GT(differing, 200) << name.toStdString();
}

/// The step buttons of a row show the row's icons.
void expectStepIcons(KxQAudioBox *box)
{
  int withIcons = 0;
  for (QToolButton *button : box->findChildren<QToolButton *>())
    if (!button->icon().pixmap(16, 16).isNull())
      ++withIcons;
  EXPECT_EQ(4, withIcons);
}
} // namespace

TEST(KxQAudioBox, RobotRowsOnASimulatedRobot)
{
  kxqtest::resetEnv();
  useProjectIcons();
  kxqtest::RobotLink link({"update"});
  fwtest::SimulatedRobotExtras extras(link.server);
  extras.offer({"AudioVol", "setAudioVol", "AudioRecLev", "setAudioRecLev"});
  ASSERT_TRUE(link.connect());
  {
    KxQClientAudioData audio(1, &link.client, QString());
    link.serve();
    KxQAudioBox box(&audio);
    EXPECT_TRUE(box.isEnabled());
    ASSERT_GE(box.robotRecordLevelIndex(), 0);
    ASSERT_GE(box.robotVolumeIndex(), 0);
    EXPECT_EQ(-1, box.localVolumeIndex()) << "no mixer here";
    EXPECT_EQ(-1, box.localRecordLevelIndex());
    EXPECT_EQ(nullptr, box.listenLevelBoostCheck()) << "no local audio to boost";
    const QStringList texts = labelTexts(&box);
    EXPECT_TRUE(texts.contains("Audio (Incoming):"));
    EXPECT_TRUE(texts.contains("Audio (Output):"));
    EXPECT_TRUE(texts.contains("Robot In:"));
    EXPECT_TRUE(texts.contains("Robot Out:"));
    expectStepIcons(&box);

    // The robot's levels (50 and 40 %) reach the handles and the markers.
    KxQFeedbackSlider *volume = box.getSlider(box.robotVolumeIndex());
    KxQFeedbackSlider *recordLevel = box.getSlider(box.robotRecordLevelIndex());
    ASSERT_TRUE(waitFor(
        [&] { return volume->feedbackValue() == 50 && recordLevel->feedbackValue() == 40; }));
    EXPECT_EQ(50, volume->value());
    keepPicture(&box, "fw_audio_box_robot.png");

    // "Robot Out:" to 40 sends 40; the robot's report moves the marker,
    // the handle stays where the user put it.
    volume->setValue(40);
    ASSERT_TRUE(waitFor([&] { return !extras.received("setAudioVol").empty(); }));
    EXPECT_EQ(fwtest::BodyWriter().i32(40).data(), extras.received("setAudioVol")[0]);
    ASSERT_TRUE(waitFor([&] { return volume->feedbackValue() == 40; }));
    extras.change([](fwtest::SimulatedRobotExtras::State &s) { s.volume = 70; });
    extras.push(link.connection(), "AudioVol", extras.encode("AudioVol"));
    ASSERT_TRUE(waitFor([&] { return volume->feedbackValue() == 70; }));
    EXPECT_EQ(40, volume->value());
    link.halt();
  }
  flushEvents();
}

TEST(KxQAudioBox, LocalRowsBoostsAndLosingTheData)
{
  kxqtest::resetEnv();
  useProjectIcons();
  KxQEnv::getIt()->setAppName("Floorwright");
  std::unique_ptr<LocalAudioData> audio(new LocalAudioData());
  KxQAudioBox box(audio.get());
  EXPECT_EQ(-1, box.robotVolumeIndex());
  EXPECT_EQ(-1, box.robotRecordLevelIndex());
  ASSERT_GE(box.localVolumeIndex(), 0);
  ASSERT_GE(box.localRecordLevelIndex(), 0);
  const QString appName = KxQEnv::getIt()->appName();
  const QStringList texts = labelTexts(&box);
  EXPECT_TRUE(texts.contains(QString("%1 Out:").arg(appName)));
  EXPECT_TRUE(texts.contains(QString("%1 In:").arg(appName)));
  EXPECT_EQ(2, texts.count("2X:"));
  expectStepIcons(&box);

  // Without robot rows the handles follow the levels; moving them there
  // sends nothing back.
  KxQFeedbackSlider *localVolume = box.getSlider(box.localVolumeIndex());
  KxQFeedbackSlider *localRecord = box.getSlider(box.localRecordLevelIndex());
  EXPECT_EQ(30, localVolume->value());
  EXPECT_EQ(60, localRecord->value());
  audio->volume = 0.45f;
  emit audio->subjectChanged();
  EXPECT_EQ(45, localVolume->value());
  EXPECT_TRUE(audio->sets.empty());
  keepPicture(&box, "fw_audio_box_local.png");

  // The user's move is sent.
  localRecord->setValue(80);
  ASSERT_EQ(1u, audio->sets.size());
  EXPECT_FLOAT_EQ(0.8f, audio->sets[0]);

  // Boosts: gains 2, then 1.
  ASSERT_NE(nullptr, box.listenLevelBoostCheck());
  ASSERT_NE(nullptr, box.talkLevelBoostCheck());
  EXPECT_EQ("ListenLevelBoost", box.listenLevelBoostCheck()->objectName());
  box.listenLevelBoostCheck()->setChecked(true);
  EXPECT_EQ(2u, audio->outputGain);
  box.listenLevelBoostCheck()->setChecked(false);
  EXPECT_EQ(1u, audio->outputGain);
  box.talkLevelBoostCheck()->setChecked(true);
  EXPECT_EQ(2u, audio->inputGain);

  // The data goes: every row at its minimum and disabled, the box off.
  audio.reset();
  EXPECT_FALSE(box.isEnabled());
  for (int index : {box.localVolumeIndex(), box.localRecordLevelIndex()})
  {
    EXPECT_FALSE(box.isSliderEnabled(index));
    EXPECT_EQ(0, box.getSlider(index)->value());
    EXPECT_EQ(0, box.getSlider(index)->feedbackValue());
  }
}
