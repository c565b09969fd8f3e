// Driving a simulated robot: the key drive controller fed by the drive
// palette, the palette's buttons and its repeat timer, and the Esc stop
// filter. The fixture stamps each request with its arrival time; every
// sequence ends with a "go" marker.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRectButton.h"
#include "KxQGui/KxQRobotKeyDriveController.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQGui/KxQTriangleButton.h"
#include "KxQGui/KxQTriangleButtonBox.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotData.h"

#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::Command DriveCommand;
typedef KxQRobotCommands DriveCmd;

namespace
{
const std::vector<std::string> RATIO_NAMES = {"update", "stop", "go", "ratioDrive", "physicalInfo"};

std::vector<double> ratioValues(const DriveCommand &command)
{
  fwtest::BodyReader reader(command.body);
  std::vector<double> values;
  for (int i = 0; i < 4; ++i)
    values.push_back(std::stod(reader.str()));
  return values;
}

bool isZero(const DriveCommand &command)
{
  return ratioValues(command) == std::vector<double>({0, 0, 0, 0});
}

class KeyDriveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("KeyDriveTest%1").arg(ourRun++));
    window.reset(new QMainWindow());
    other = new QLineEdit(window.get());
    window->setCentralWidget(other);
    window->resize(300, 200);
    window->show();
    KxQApplication::getIt()->setMainWidget(window.get());
  }

  void TearDown() override
  {
    KxQEscStopRobotFilter::getIt()->remove();
    if (palette)
      KxQArrowKeys::getIt()->removeArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE);
    palette.reset();
    actions.reset();
    KxQApplication::getIt()->setMainWidget(nullptr);
    window.reset();
    second.reset();
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  /// Connects robot 1 with the names; lateral sets the flag of
  /// "physicalInfo". The command preferences: throttle 50, interval 100.
  KxQRobotCommander *
  connectRobot(const std::vector<std::string> &names, bool isLateral = false,
               const std::function<void(fwtest::SimulatedRobot::State &)> &edit = nullptr)
  {
    link.reset(new ToolkitLink(names, 1, "R"));
    link->robot.change(
        [&](fwtest::SimulatedRobot::State &s)
        {
          s.hasLateral = isLateral ? 1 : 0;
          if (edit)
            edit(s);
        });
    if (link->connect() == nullptr)
      return nullptr;
    KxQRobotCommander *commander = link->toolkit->getRobotCommander();
    if (isLateral && !waitFor([&] { return link->toolkit->getRobotData()->hasLateralTrans(); }))
      return nullptr;
    KxQRobotCommanderUserPrefs *prefs = commander->userPrefs(true);
    prefs->setKeyThrottleRatio(50);
    prefs->setKeyDriveSendInterval(100);
    KxQEnv::getIt()->setCurrentRobotId(1, true);
    flushEvents();
    return commander;
  }

  /// The drive palette for robot 1, shown, floating and active, as its
  /// owners make and register it.
  KxQToolBarRobotDrive *makePalette(int robotId = 1)
  {
    actions.reset(new KxQActionsRobot(robotId, window.get(), nullptr));
    palette.reset(new KxQToolBarRobotDrive(robotId, actions.get(), "ToolBar/RobotDrive",
                                           window.get(), window.get()));
    palette->setFloating(true);
    palette->setRobotId(robotId);
    KxQArrowKeys::getIt()->addArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE, palette.get());
    palette->show();
    activate(palette.get());
    return palette.get();
  }

  void activate(QWidget *w)
  {
    QApplication::setActiveWindow(w->window());
    waitFor([&] { return QApplication::activeWindow() == w->window(); }, 2000);
  }

  /// The requests before the "go" marker sent once the releases have taken
  /// effect (of the palette's keys, or of the handler's); the record is
  /// cleared.
  std::vector<DriveCommand> untilMarker(KxQRobotKeyDriveHandler *keys = nullptr)
  {
    if (keys == nullptr && palette)
      keys = palette->keyDriveController();
    if (keys != nullptr)
      waitFor([&] { return !keys->isReleasePending(); });
    link->toolkit->getRobotCommander()->sendCommand(DriveCmd::GO);
    waitFor(
        [&]
        {
          std::vector<DriveCommand> all = link->robot.commands();
          return !all.empty() && all.back().name == "go";
        });
    std::vector<DriveCommand> all = link->robot.commands();
    link->robot.clearCommands();
    if (!all.empty() && all.back().name == "go")
      all.pop_back();
    std::vector<DriveCommand> drives;
    for (const DriveCommand &c : all)
      if (c.name == "ratioDrive" || c.name == "driveJoystick" || c.name == "stop")
        drives.push_back(c);
    return drives;
  }

  size_t countOf(const std::string &name) { return link->robot.commandBodies(name).size(); }

  void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QTest::keyPress(palette.get(), Qt::Key(key), modifiers);
  }
  void releaseKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QTest::keyRelease(palette.get(), Qt::Key(key), modifiers);
  }

  /// The centre of a palette button in its window.
  QPoint centreOf(QWidget *button)
  {
    return button->mapTo(button->window(), button->rect().center());
  }

  static int ourRun;
  std::unique_ptr<QMainWindow> window;
  QLineEdit *other = nullptr;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<ToolkitLink> second;
  std::unique_ptr<KxQActionsRobot> actions;
  std::unique_ptr<KxQToolBarRobotDrive> palette;
};

int KeyDriveTest::ourRun = 0;
} // namespace

TEST_F(KeyDriveTest, HeldUpRepeatsEveryFiftyMillisecondsAndTheReleaseStopsOnce)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  makePalette();
  link->robot.clearCommands();
  // The controller's own repeat timer paces the drive: its ticks are what
  // the drives are counted against, however late a busy machine runs them.
  QTimer *repeat = palette->keyDriveController()->autoRepeatTimer();
  ASSERT_NE(nullptr, repeat);
  EXPECT_EQ(int(KxQRobotKeyDriveController::AUTO_REPEAT_INTERVAL), repeat->interval());
  QSignalSpy ticks(repeat, &QTimer::timeout);
  pressKey(Qt::Key_Up);
  EXPECT_TRUE(palette->buttonBox()->button(0)->isDown());
  ASSERT_TRUE(waitFor([&] { return ticks.count() >= 5; }));
  releaseKey(Qt::Key_Up);
  EXPECT_TRUE(waitFor([&] { return !palette->buttonBox()->button(0)->isDown(); }));
  const std::vector<DriveCommand> sent = untilMarker();
  EXPECT_FALSE(repeat->isActive()) << "the timer still presses the key";
  ASSERT_GE(sent.size(), 7u);
  for (size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_EQ(std::vector<double>({100, 0, 50, 0}), ratioValues(sent[i])) << i;
  EXPECT_TRUE(isZero(sent.back()));
  // One at the press and one a tick until the release took effect, no
  // more, and a stop.
  EXPECT_EQ(sent.size(), size_t(1 + ticks.count() + 1)) << ticks.count() << " ticks";
  for (size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_LE(sent[i].at, sent.back().at);
  // Up and Left together.
  pressKey(Qt::Key_Up);
  pressKey(Qt::Key_Left);
  releaseKey(Qt::Key_Left);
  releaseKey(Qt::Key_Up);
  const std::vector<DriveCommand> both = untilMarker();
  ASSERT_GE(both.size(), 4u);
  EXPECT_EQ(std::vector<double>({100, 0, 50, 0}), ratioValues(both[0]));
  EXPECT_EQ(std::vector<double>({100, 100, 50, 0}), ratioValues(both[1]));
  EXPECT_TRUE(isZero(both.back()));
  // A window system's repeat: releases each followed at once by a press,
  // none marked as a repeat. The drive goes on, its pace the timer's: the
  // repeat's presses send nothing; only the last release stops.
  ticks.clear();
  pressKey(Qt::Key_Up);
  for (int i = 0; i < 5; ++i)
  {
    releaseKey(Qt::Key_Up);
    pressKey(Qt::Key_Up);
    EXPECT_TRUE(palette->buttonBox()->button(0)->isDown()) << i;
  }
  releaseKey(Qt::Key_Up);
  const std::vector<DriveCommand> repeated = untilMarker();
  ASSERT_EQ(size_t(1 + ticks.count() + 1), repeated.size()) << ticks.count() << " ticks";
  EXPECT_EQ(std::vector<double>({100, 0, 50, 0}), ratioValues(repeated[0]));
  EXPECT_TRUE(isZero(repeated.back()));
}

// The window system repeats a held key every 40 ms, its events marked as
// repeats or not: the robot hears from the key at the pace of the key
// drive's own timer all the same, as without the repeat, the timer running
// through the whole hold, and one stop after the last release.
TEST_F(KeyDriveTest, AHeldKeyKeepsItsPaceThroughTheWindowSystemsRepeat)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  makePalette();
  QTimer *pace = palette->keyDriveController()->autoRepeatTimer();
  ASSERT_NE(nullptr, pace);
  for (bool isMarked : {false, true})
  {
    SCOPED_TRACE(isMarked);
    link->robot.clearCommands();
    QSignalSpy ticks(pace, &QTimer::timeout);
    auto send = [&](QEvent::Type type, bool isRepeat)
    {
      QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), isRepeat);
      QApplication::sendEvent(palette.get(), &event);
    };
    const int PAIRS = 25;
    int pairs = 0;
    // Pairs after which the key drive's timer no longer ran.
    int pairsUnpaced = 0;
    QTimer repeat;
    repeat.setInterval(40);
    QObject::connect(&repeat, &QTimer::timeout,
                     [&]
                     {
                       send(QEvent::KeyRelease, isMarked);
                       send(QEvent::KeyPress, isMarked);
                       pairsUnpaced += pace->isActive() ? 0 : 1;
                       if (++pairs == PAIRS)
                         repeat.stop();
                     });
    send(QEvent::KeyPress, false);
    repeat.start();
    ASSERT_TRUE(waitFor([&] { return pairs == PAIRS; }));
    send(QEvent::KeyRelease, false);
    const std::vector<DriveCommand> sent = untilMarker();
    ASSERT_GE(sent.size(), 2u);
    int stops = 0;
    for (const DriveCommand &c : sent)
      stops += isZero(c) ? 1 : 0;
    EXPECT_EQ(1, stops);
    EXPECT_TRUE(isZero(sent.back()));
    EXPECT_EQ(0, pairsUnpaced) << "the repeat stopped the key drive's timer";
    // One at the press, then one a tick until the release takes effect.
    EXPECT_EQ(qint64(sent.size()) - 1, 1 + ticks.count())
        << sent.size() - 1 << " drive requests in " << ticks.count() << " ticks";
  }
}

TEST_F(KeyDriveTest, LosingTheFocusOrHidingThePaletteStopsOnce)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  for (bool isHiding : {false, true})
  {
    makePalette();
    palette->buttonBox()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return palette->buttonBox()->hasFocus(); }));
    EXPECT_EQ(int(KxQArrowKeys::ROBOT_DRIVE_MODE), KxQArrowKeys::getIt()->currentMode());
    link->robot.clearCommands();
    pressKey(Qt::Key_Up);
    ASSERT_TRUE(waitFor([&] { return countOf("ratioDrive") >= 2; }));
    if (isHiding)
      palette->hide();
    else
    {
      activate(other);
      other->setFocus(Qt::OtherFocusReason);
    }
    ASSERT_TRUE(waitFor([&] { return !palette->buttonBox()->hasFocus(); }));
    EXPECT_TRUE(palette->keyDriveController()->autoRepeatKeys().isEmpty());
    ASSERT_TRUE(waitFor(
        [&]
        {
          std::vector<DriveCommand> all = link->robot.commands();
          return !all.empty() && all.back().name == "ratioDrive" && isZero(all.back());
        }));
    // A few timer periods pass: nothing follows the zero.
    const size_t count = countOf("ratioDrive");
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.start(200);
    waitFor([&] { return !quiet.isActive(); });
    EXPECT_EQ(count, countOf("ratioDrive"));
    const std::vector<DriveCommand> sent = untilMarker();
    ASSERT_FALSE(sent.empty()) << isHiding;
    EXPECT_TRUE(isZero(sent.back())) << isHiding;
    int zeros = 0;
    for (const DriveCommand &c : sent)
      zeros += isZero(c) ? 1 : 0;
    EXPECT_EQ(1, zeros) << isHiding;
    EXPECT_EQ(int(KxQArrowKeys::NO_MODE), KxQArrowKeys::getIt()->currentMode());
    releaseKey(Qt::Key_Up);
    KxQArrowKeys::getIt()->removeArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE);
  }
}

TEST_F(KeyDriveTest, AStopFromAnotherControlForgetsTheKeysSilently)
{
  KxQRobotCommander *commander = connectRobot(RATIO_NAMES);
  ASSERT_NE(nullptr, commander);
  makePalette();
  kxqtest::MessageCapture log;
  pressKey(Qt::Key_Up);
  ASSERT_TRUE(waitFor([&] { return countOf("ratioDrive") >= 2; }));
  commander->sendCommand(DriveCmd::STOP);
  KxQRobotKeyDriveHandler *handler = palette->keyDriveController()->currentHandler();
  ASSERT_TRUE(waitFor([&] { return !handler->isKeyPressed(0); }));
  // Several timer periods: the forgotten key is not pressed again.
  QTimer quiet;
  quiet.setSingleShot(true);
  quiet.start(200);
  waitFor([&] { return !quiet.isActive(); });
  EXPECT_FALSE(handler->isKeyPressed(0));
  releaseKey(Qt::Key_Up);
  const std::vector<DriveCommand> sent = untilMarker();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ("stop", sent.back().name);
  for (const DriveCommand &c : sent)
  {
    if (c.name == "ratioDrive")
    {
      EXPECT_FALSE(isZero(c));
    }
  }
}

TEST_F(KeyDriveTest, ThrottleKeysStepByFiveWithinZeroToHundred)
{
  KxQRobotCommander *commander = connectRobot(RATIO_NAMES);
  ASSERT_NE(nullptr, commander);
  makePalette();
  KxQRobotCommanderUserPrefs *prefs = commander->userPrefs(true);
  struct Case
  {
    int start;
    int key;
    int expected;
  };
  const Case cases[] = {
      {50, Qt::Key_F, 55}, {98, Qt::Key_F, 100}, {50, Qt::Key_B, 45}, {3, Qt::Key_B, 0}};
  for (const Case &c : cases)
  {
    prefs->setKeyThrottleRatio(c.start);
    pressKey(c.key, Qt::ControlModifier);
    EXPECT_EQ(c.expected, prefs->keyThrottleRatio()) << c.start;
    palette->keyDriveController()->clearAutoRepeat();
    releaseKey(c.key, Qt::ControlModifier);
    const std::vector<DriveCommand> sent = untilMarker();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(c.expected, ratioValues(sent[0])[2]) << c.start;
  }
}

TEST_F(KeyDriveTest, PlainDriveSumsVelocitiesTranslationFirst)
{
  ASSERT_NE(nullptr, connectRobot({"update", "stop", "go", "driveJoystick"}));
  makePalette();
  KxQRobotCommanderUserPrefs *prefs = link->toolkit->getRobotCommander()->userPrefs(true);
  prefs->setForwardKeyVelocity(500);
  prefs->setReverseKeyVelocity(200);
  prefs->setTurnKeyVelocity(50);
  EXPECT_EQ(int(DriveCmd::DRIVE), palette->driveMode());
  EXPECT_EQ(nullptr, palette->speedTool());
  EXPECT_FALSE(palette->lateralLeftButton()->isVisibleTo(palette.get()));
  pressKey(Qt::Key_Up);
  pressKey(Qt::Key_Down);
  palette->keyDriveController()->clearAutoRepeat();
  // A stop from elsewhere: the plain handler reports the keys released at
  // once, and their releases send nothing.
  link->toolkit->getRobotCommander()->sendCommand(DriveCmd::STOP);
  ASSERT_TRUE(waitFor([&] { return !palette->buttonBox()->button(0)->isDown(); }));
  EXPECT_FALSE(palette->buttonBox()->button(1)->isDown());
  releaseKey(Qt::Key_Up);
  releaseKey(Qt::Key_Down);
  const std::vector<DriveCommand> sent = untilMarker();
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(fwtest::Bytes({0xF4, 0x01, 0x00, 0x00}), sent[0].body);
  EXPECT_EQ(fwtest::Bytes({0x2C, 0x01, 0x00, 0x00}), sent[1].body);
  EXPECT_EQ("stop", sent[2].name);
}

TEST_F(KeyDriveTest, AModifierChordStartsTheDriveAndAnyReleaseOfTheKeyStopsIt)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  KxQRobotKeyDriveController controller(1, true, false);
  controller.setKeyModifiers(int(Qt::ControlModifier));
  kxqtest::MessageCapture log;
  for (Qt::KeyboardModifiers releaseModifiers : {Qt::ControlModifier, Qt::NoModifier})
  {
    controller.handleKeyPressed("", int(Qt::ControlModifier), Qt::Key_Up);
    controller.clearAutoRepeat();
    controller.handleKeyReleased("", int(releaseModifiers), Qt::Key_Up);
    const std::vector<DriveCommand> sent = untilMarker(&controller);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(std::vector<double>({100, 0, 50, 0}), ratioValues(sent[0]));
    EXPECT_TRUE(isZero(sent[1]));
  }
  // Up without Ctrl drives nothing; its release finds nothing held.
  controller.handleKeyPressed("", 0, Qt::Key_Up);
  controller.clearAutoRepeat();
  EXPECT_TRUE(untilMarker(&controller).empty());
  EXPECT_EQ(1, log.count("doKeyReleased() not myAreKeysPressed (0)"));
}

TEST_F(KeyDriveTest, ThePaletteShowsWhatTheRobotOffers)
{
  // Lateral ratio robot: side buttons and the Speed tool.
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES, true));
  makePalette();
  EXPECT_EQ(QString("  Drive"), palette->windowTitle());
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_TRUE(palette->buttonBox()->button(i)->isVisible());
  EXPECT_TRUE(palette->lateralLeftButton()->isVisible());
  EXPECT_TRUE(palette->lateralRightButton()->isVisible());
  ASSERT_NE(nullptr, palette->speedTool());
  EXPECT_TRUE(palette->speedTool()->isVisible());
  EXPECT_TRUE(palette->isEnabled());
  palette->grab().save("/tmp/48-drive-palette-lateral.png");
  // The side keys move it sideways.
  pressKey(Qt::Key_A);
  EXPECT_TRUE(palette->lateralLeftButton()->isDown());
  palette->keyDriveController()->clearAutoRepeat();
  releaseKey(Qt::Key_A);
  std::vector<DriveCommand> sent = untilMarker();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::vector<double>({0, 0, 50, 100}), ratioValues(sent[0]));
  // The lateral left button.
  QWindow *w = palette->windowHandle();
  ASSERT_NE(nullptr, w);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, centreOf(palette->lateralLeftButton()));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centreOf(palette->lateralLeftButton()));
  sent = untilMarker();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::vector<double>({0, 0, 50, 100}), ratioValues(sent[0]));
  EXPECT_TRUE(isZero(sent[1]));

  // Robot id 0 disables the palette.
  palette->setRobotId(0);
  EXPECT_FALSE(palette->isEnabled());
  EXPECT_EQ(-1, palette->driveMode());
}

TEST_F(KeyDriveTest, AButtonDriveRepeatsAtTheSendIntervalAndStopsOnce)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  makePalette();
  palette->grab().save("/tmp/48-drive-palette.png");
  link->robot.clearCommands();
  QWindow *w = palette->windowHandle();
  const QPoint up = centreOf(palette->buttonBox()->button(0));
  QElapsedTimer held;
  held.start();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, up);
  ASSERT_TRUE(palette->isDriving());
  ASSERT_NE(nullptr, palette->repeatTimer());
  EXPECT_EQ(50, palette->repeatTimer()->interval());
  ASSERT_TRUE(waitFor([&] { return countOf("ratioDrive") >= 4; }));
  const qint64 heldMs = held.elapsed();
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, up);
  EXPECT_FALSE(palette->isDriving());
  const std::vector<DriveCommand> sent = untilMarker();
  ASSERT_GE(sent.size(), 5u);
  for (size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_EQ(std::vector<double>({100, 0, 50, 0}), ratioValues(sent[i])) << i;
  // The timer ticks every 50 ms but resends at most once per 100 ms.
  EXPECT_LE(qint64(sent.size() - 1), heldMs / 100 + 2) << heldMs;
  EXPECT_TRUE(isZero(sent.back()));

  // With an interval of 30 ms the timer ticks at it.
  link->toolkit->getRobotCommander()->userPrefs(true)->setKeyDriveSendInterval(30);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, up);
  EXPECT_EQ(30, palette->repeatTimer()->interval());
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, up);
  untilMarker();
}

TEST_F(KeyDriveTest, AButtonDriveWithoutItsReleaseStopsAtTheNextTick)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  enum Ending
  {
    RELEASED_OUTSIDE,
    HIDDEN,
    DEACTIVATED
  };
  for (Ending ending : {RELEASED_OUTSIDE, HIDDEN, DEACTIVATED})
  {
    makePalette();
    link->robot.clearCommands();
    QWindow *w = palette->windowHandle();
    const QPoint up = centreOf(palette->buttonBox()->button(0));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, up);
    ASSERT_TRUE(waitFor([&] { return countOf("ratioDrive") >= 2; })) << ending;
    int ticks = 0;
    QObject::connect(palette->repeatTimer(), &QTimer::timeout, [&] { ++ticks; });
    if (ending == RELEASED_OUTSIDE)
      QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    else if (ending == HIDDEN)
      palette->hide();
    else
      QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(waitFor([&] { return !palette->isDriving(); }, 3000)) << ending;
    EXPECT_LE(ticks, 1) << ending;
    EXPECT_FALSE(palette->buttonBox()->button(0)->isDown()) << ending;
    const std::vector<DriveCommand> sent = untilMarker();
    ASSERT_FALSE(sent.empty()) << ending;
    EXPECT_TRUE(isZero(sent.back())) << ending;
    if (ending != RELEASED_OUTSIDE)
      QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    KxQArrowKeys::getIt()->removeArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE);
    palette.reset();
  }
}

TEST_F(KeyDriveTest, AKeyReleasedWhileTheFilterIsRemovedIsNotHeldForever)
{
  ASSERT_NE(nullptr, connectRobot(RATIO_NAMES));
  makePalette();
  KxQEscStopRobotFilter *filter = KxQEscStopRobotFilter::getIt();
  filter->install();
  QTest::keyPress(other, Qt::Key_Up);
  EXPECT_TRUE(filter->isAnyDriveKeyDown());
  filter->remove();
  QTest::keyRelease(other, Qt::Key_Up);
  activate(palette.get());
  link->robot.clearCommands();
  // A button drive whose release never arrives: the timer must find the
  // input off.
  emit palette->buttonBox()->button(0)->pressed();
  ASSERT_TRUE(palette->isDriving());
  EXPECT_TRUE(waitFor([&] { return !palette->isDriving(); }, 3000));
  const std::vector<DriveCommand> sent = untilMarker();
  ASSERT_FALSE(sent.empty());
  EXPECT_TRUE(isZero(sent.back()));
  int zeros = 0;
  for (const DriveCommand &c : sent)
    zeros += isZero(c) ? 1 : 0;
  EXPECT_EQ(1, zeros);
}

TEST_F(KeyDriveTest, EscStopsTheCurrentRobotFromAnyWidget)
{
  KxQRobotCommander *commander =
      connectRobot({"update", "stop", "go", "ratioDrive", "getModeDataList", "getModeInfo"}, false,
                   [](fwtest::SimulatedRobot::State &s) {
                     s.modeList = {{"A", "stop"}};
                   });
  ASSERT_NE(nullptr, commander);
  KxQEscStopRobotFilter *filter = KxQEscStopRobotFilter::getIt();
  // Not installed: Esc does nothing.
  QTest::keyClick(other, Qt::Key_Escape);
  EXPECT_TRUE(untilMarker().empty());
  filter->install();
  QTest::keyClick(other, Qt::Key_Escape);
  std::vector<DriveCommand> sent = untilMarker();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("stop", sent[0].name);

  // Stop disabled by the robot's mode: a beep, nothing sent.
  // The robot's own state, so the polled answers that follow say the same.
  link->robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.activeMode = "a";
        s.modeLocked = 1;
        s.modeWillUnlock = 0;
      });
  link->robot.pushNow(link->connection(), "getModeInfo");
  ASSERT_TRUE(waitFor([&] { return !commander->isCommandEnabled(DriveCmd::STOP); }));
  kxqtest::MessageCapture log;
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(untilMarker().empty());
  EXPECT_EQ(1, log.count("stop is not enabled for robot 1"));

  // No robot: a beep.
  KxQEnv::getIt()->setCurrentRobotId(0, true);
  QTest::keyClick(other, Qt::Key_Escape);
  EXPECT_EQ(1, log.count("no commander for robot 0"));
  filter->remove();
}

TEST_F(KeyDriveTest, HeldShiftEscAsksOnceAndStopsEveryRobot)
{
  ASSERT_NE(nullptr, connectRobot({"update", "stop", "go"}));
  second.reset(new ToolkitLink({"update", "stop"}, 2, "S"));
  ASSERT_NE(nullptr, second->connect());
  KxQEscStopRobotFilter::getIt()->install();
  int questions = 0;
  int nested = 0;
  // Answers any further question with No, so that a nested one ends.
  QTimer extra;
  KxQOptionalMessageBox *first = nullptr;
  QObject::connect(&extra, &QTimer::timeout,
                   [&]
                   {
                     auto *box =
                         qobject_cast<KxQOptionalMessageBox *>(QApplication::activeModalWidget());
                     if (box != nullptr && box != first && box->isVisible())
                     {
                       ++nested;
                       box->button(1)->click();
                     }
                   });
  kxqtest::whenModal<KxQOptionalMessageBox>(
      [&](KxQOptionalMessageBox *box)
      {
        ++questions;
        first = box;
        extra.start(10);
        // The held keys repeat while the question is open.
        for (int i = 0; i < 3; ++i)
        {
          QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier, QString(), true);
          QApplication::sendEvent(box, &repeat);
        }
        extra.stop();
        box->button(0)->click();
      });
  QTest::keyPress(other, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(1, questions);
  EXPECT_EQ(0, nested);
  EXPECT_TRUE(waitFor(
      [&]
      {
        return link->robot.commandBodies("stop").size() == 1 &&
               second->robot.commandBodies("stop").size() == 1;
      }));
  // Let go, so that no later test finds Shift held.
  QTest::keyRelease(other, Qt::Key_Escape, Qt::ShiftModifier);
  QTest::keyRelease(other, Qt::Key_Shift);
  EXPECT_EQ(Qt::NoModifier, QGuiApplication::keyboardModifiers());
  KxQEscStopRobotFilter::getIt()->remove();
}
