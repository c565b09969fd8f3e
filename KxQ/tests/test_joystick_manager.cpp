// The joystick manager over a test joystick: plugging in and out, the mode
// buttons, the drive cycle of the current mode, the background rule, and
// the joystick preferences page.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsJoystick.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQJoystick.h"
#include "KxQGui/KxQJoystickPrefsBox.h"
#include "KxQGui/KxQJoystickUserPrefs.h"
#include "KxQGui/KxQModalJoystick.h"
#include "KxQGui/KxQUserPrefsDialog.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "devices/KxJoystickDevice.h"
#include "platform/KxJoystickSource.h"

#include <QActionGroup>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// A joystick the test plugs in, unplugs and presses.
class TestJoystickSource : public KxJoystickSource
{
public:
  TestJoystickSource()
  {
    caps.xMax = 255;
    caps.numButtons = 12;
    caps.numAxes = 2;
  }
  int getNumDevices() override { return 2; }
  bool getCaps(int joystick, KxJoystickCaps *c) override
  {
    if (joystick != 0 || !plugged)
      return false;
    *c = caps;
    return true;
  }
  bool getPosition(int joystick, KxJoystickPosition *p) override
  {
    ++reads;
    if (joystick != 0 || !plugged)
      return false;
    p->buttons = buttons;
    return true;
  }
  void press(int button) { buttons |= 1u << (button - 1); }
  void releaseAll() { buttons = 0; }

  bool plugged = false;
  unsigned int buttons = 0;
  int reads = 0;
  KxJoystickCaps caps;
};

/// A mode that records its calls.
class TestMode : public KxQModalJoystick
{
public:
  explicit TestMode(int id, bool isActive = true) : myId(id), myIsActive(isActive) {}
  bool canLeave(bool) override { return true; }
  bool isActiveForRobot(int) override { return myIsActive; }
  int modeId() override { return myId; }
  void doDrive(KxJoystickDevice *, KxQRobotCommander *) override { calls.push_back("drive"); }
  void doEnter(KxJoystickDevice *, KxQRobotCommander *) override { calls.push_back("enter"); }
  void doLeave(KxJoystickDevice *, KxQRobotCommander *) override { calls.push_back("leave"); }
  void doStop(KxJoystickDevice *, KxQRobotCommander *) override { calls.push_back("stop"); }
  void doStart(KxJoystickDevice *, KxQRobotCommander *) override { calls.push_back("start"); }
  bool isStartNeeded() override { return false; }

  std::vector<std::string> calls;

private:
  int myId;
  bool myIsActive;
};

class JoystickManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("JoystickManagerTest%1").arg(ourRun++));
    front.reset(new QWidget());
    front->show();
    QApplication::setActiveWindow(front.get());
    waitFor([&] { return QApplication::activeWindow() == front.get(); }, 2000);
  }
  void TearDown() override
  {
    KxQJoystick::setIt(nullptr);
    joystick.reset();
    front.reset();
    flushEvents();
    kxqtest::resetEnv();
  }

  /// Polls until the device has read the source again (its reads are at
  /// most every 5 ms), then once more for the manager.
  void poll()
  {
    const int before = source.reads;
    waitFor(
        [&]
        {
          joystick->device()->update();
          return source.reads > before;
        });
    joystick->handleJoystick();
  }

  static int ourRun;
  std::unique_ptr<QWidget> front;
  TestJoystickSource source;
  std::unique_ptr<KxQJoystick> joystick;
};

int JoystickManagerTest::ourRun = 0;
} // namespace

TEST_F(JoystickManagerTest, PluggingInAndOutSwitchesThePollInterval)
{
  joystick.reset(new KxQJoystick(false, &source));
  EXPECT_FALSE(joystick->isConnected());
  QSignalSpy connection(joystick.get(), SIGNAL(connectionChanged(bool)));
  poll();
  EXPECT_EQ(2000, joystick->pollTimer()->interval());
  EXPECT_EQ(0, connection.count());
  source.plugged = true;
  poll();
  EXPECT_TRUE(joystick->isConnected());
  EXPECT_EQ(100, joystick->pollTimer()->interval());
  ASSERT_EQ(1, connection.count());
  EXPECT_TRUE(connection.at(0).at(0).toBool());
  source.plugged = false;
  poll();
  EXPECT_FALSE(joystick->isConnected());
  ASSERT_EQ(2, connection.count());
  EXPECT_FALSE(connection.at(1).at(0).toBool());
  // The timer finds it again by itself.
  source.plugged = true;
  EXPECT_TRUE(waitFor([&] { return joystick->isConnected(); }, 10000));
}

TEST_F(JoystickManagerTest, ModeButtonsStepAndTheDriveCycleFollowsTheButtons)
{
  source.plugged = true;
  joystick.reset(new KxQJoystick(false, &source));
  joystick->pollTimer()->stop();
  ASSERT_TRUE(joystick->isConnected());
  auto *first = new TestMode(11);
  auto *second = new TestMode(12);
  joystick->addMode(first);
  joystick->addMode(second);
  kxqtest::MessageCapture log;
  joystick->addMode(nullptr);
  joystick->addMode(new TestMode(0));
  EXPECT_EQ(1, log.count("joystick != NULL"));
  EXPECT_EQ(1, log.count("joystick->modeId() != NULL_MODE_ID"));
  EXPECT_EQ(QList<int>({11, 12}), joystick->modeIds());
  QSignalSpy modes(joystick.get(), SIGNAL(modeChanged(int)));

  source.press(5);
  poll();
  EXPECT_EQ(12, joystick->currentModeId());
  source.releaseAll();
  poll();
  source.press(6);
  poll();
  EXPECT_EQ(11, joystick->currentModeId());
  source.press(6);
  poll();
  EXPECT_EQ(11, joystick->currentModeId());
  ASSERT_EQ(2, modes.count());
  EXPECT_EQ(12, modes.at(0).at(0).toInt());
  EXPECT_EQ(11, modes.at(1).at(0).toInt());
  // The mode buttons drive too; the first mode is entered from the second.
  EXPECT_EQ(std::vector<std::string>({"drive", "stop", "leave"}), second->calls);
  EXPECT_EQ(std::vector<std::string>({"enter", "drive", "drive"}), first->calls);
  first->calls.clear();

  // Held: a drive per poll; released: one stop; again: start, then drive.
  source.releaseAll();
  source.press(1);
  poll();
  poll();
  source.releaseAll();
  poll();
  poll();
  source.press(2);
  poll();
  const std::vector<std::string> expected = {"drive", "drive", "stop", "start", "drive"};
  EXPECT_EQ(expected, first->calls);

  // In the background nothing happens.
  first->calls.clear();
  QApplication::setActiveWindow(nullptr);
  ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == nullptr; }));
  poll();
  EXPECT_TRUE(first->calls.empty());

  EXPECT_TRUE(joystick->removeMode(11, true));
  EXPECT_EQ(0, joystick->currentModeId());
  EXPECT_FALSE(joystick->removeMode(11, true));
}

TEST_F(JoystickManagerTest, InactiveModesAreSkippedAndTheLastModeStays)
{
  source.plugged = true;
  joystick.reset(new KxQJoystick(false, &source));
  joystick->pollTimer()->stop();
  auto *a = new TestMode(21);
  auto *b = new TestMode(22, false);
  auto *c = new TestMode(23);
  for (TestMode *mode : {a, b, c})
    joystick->addMode(mode);
  joystick->setCurrentMode(23);
  // Next at the last mode keeps it; previous skips the inactive one.
  source.press(5);
  poll();
  EXPECT_EQ(23, joystick->currentModeId());
  source.releaseAll();
  poll();
  kxqtest::MessageCapture log;
  source.press(6);
  poll();
  EXPECT_EQ(21, joystick->currentModeId());
  EXPECT_EQ(1, log.count("Joystick mode 22 is not active"));
  joystick->removeAllModes(true);
  EXPECT_EQ(0, joystick->currentModeId());
}

TEST_F(JoystickManagerTest, ThePreferencesPageOpensInTheDialogAndSavesTheFlip)
{
  joystick.reset(new KxQJoystick(false, &source));
  KxQJoystick::setIt(joystick.get());
  KxQUserPrefsDialog dialog("Preferences", nullptr, nullptr, false, Qt::WindowFlags(),
                            KxQUserPrefsDialog::JOYSTICK_PAGE, true, false);
  ASSERT_EQ(1, dialog.pages().size());
  auto *page = qobject_cast<KxQJoystickPrefsBox *>(dialog.pages().at(0));
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(QString("&Joystick"), page->title());
  dialog.show();
  dialog.grab().save("/tmp/48-joystick-prefs.png");
  KxQCheckBox *flip = page->findChild<KxQCheckBox *>("flipYCheck");
  ASSERT_NE(nullptr, flip);
  EXPECT_EQ(QString("Fly mode for camera"), flip->text());
  EXPECT_FALSE(flip->isChecked());
  QSignalSpy flipped(joystick->getUserPrefs(true), SIGNAL(cameraFlipChanged(bool)));
  flip->setChecked(true);
  EXPECT_EQ(0, flipped.count());
  page->savePrefs();
  ASSERT_EQ(1, flipped.count());
  EXPECT_TRUE(flipped.at(0).at(0).toBool());
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  EXPECT_TRUE(settings->value("/JoystickPrefs/isCameraFlip").toBool());
}

namespace
{
/// A commander that offers the drive commands the test names.
class DriveOfferCommander : public KxQRobotCommander
{
public:
  explicit DriveOfferCommander(int robotId) : KxQRobotCommander(robotId) {}
  bool isCommandAvailable(int id) override { return offered.contains(id); }
  bool isCommandEnabled(int id) override { return offered.contains(id); }
  QList<int> offered;
};

class DriveOfferToolkit : public kxqtest::FakeToolkit
{
public:
  explicit DriveOfferToolkit(int id)
      : kxqtest::FakeToolkit(id, "J"), commander(id), robotData(id, nullptr)
  {
  }
  KxQRobotCommander *getRobotCommander() override { return &commander; }
  KxQRobotData *getRobotData() override { return &robotData; }
  DriveOfferCommander commander;
  KxQRobotData robotData;
};
} // namespace

TEST_F(JoystickManagerTest, JoystickActionsFollowTheConnectionAndAskForTheRobotsMode)
{
  joystick.reset(new KxQJoystick(false, &source));
  joystick->pollTimer()->stop();
  KxQJoystick::setIt(joystick.get());
  for (int id : {1, 4, 5})
    joystick->addMode(new TestMode(id));
  auto *toolkit = new DriveOfferToolkit(1);
  KxQRobotToolkit::setIt(toolkit);
  toolkit->commander.offered = {KxQRobotCommands::RATIO_DRIVE};
  QWidget parent;
  KxQActionsJoystick actions(1, &parent, false);
  KxQAction *robot = actions.robotJoystickAction();
  KxQAction *camera = actions.cameraJoystickAction("cam1");
  EXPECT_EQ(nullptr, actions.cameraJoystickAction(""));
  EXPECT_EQ(camera, actions.cameraJoystickAction("cam1"));
  EXPECT_FALSE(robot->isEnabled());
  EXPECT_FALSE(camera->isEnabled());
  EXPECT_TRUE(camera->whatsThis().contains("manipulate cam1 with"));

  source.plugged = true;
  poll();
  EXPECT_TRUE(robot->isEnabled());
  EXPECT_TRUE(camera->isEnabled());
  EXPECT_EQ(QString("Point/zoom cam1 with joystick"), camera->onToggleToolTip());

  struct Case
  {
    QList<int> offered;
    bool isLateral;
    int mode;
  };
  const Case cases[] = {{{KxQRobotCommands::RATIO_DRIVE}, true, 5},
                        {{KxQRobotCommands::RATIO_DRIVE, KxQRobotCommands::DRIVE}, false, 4},
                        {{KxQRobotCommands::DRIVE}, false, 1}};
  for (const Case &c : cases)
  {
    toolkit->commander.offered = c.offered;
    toolkit->getRobotData()->setPhysicalInfo("t", "s", 500, 400, 300, c.isLateral);
    actions.setRobotId(0);
    EXPECT_FALSE(actions.actionGroup()->isEnabled());
    actions.setRobotId(1);
    EXPECT_TRUE(actions.actionGroup()->isEnabled());
    robot->setChecked(true);
    EXPECT_EQ(c.mode, joystick->currentModeId()) << c.mode;
    EXPECT_EQ(QString("Joystick drives robot"), robot->offToggleToolTip()) << c.mode;
    robot->setChecked(false);
    EXPECT_EQ(0, joystick->currentModeId()) << c.mode;
  }
  KxQEnv::getIt()->clearRobotToolkit(1);
  delete toolkit;
}
