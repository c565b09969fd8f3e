// Robot commander, robot-command binding of actions and buttons, action sets,
// and the application object's catch-all.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQRobotCommander.h"

#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
// A commander whose commands the test switches on and off.
class TestCommander : public kxqtest::RecordingCommander
{
public:
  explicit TestCommander(int robotId) : RecordingCommander(robotId) {}
  bool isCommandEnabled(int commandId) override { return myEnabled.contains(commandId); }

  void setCommandEnabled(int commandId, bool isEnabled)
  {
    if (isEnabled)
      myEnabled.insert(commandId);
    else
      myEnabled.remove(commandId);
    postCommandEnabledChanged(commandId, isEnabled);
    flushEvents();
  }
  int listenerCount() { return receivers(SIGNAL(commandEnabledChanged(int, int, bool))); }

  QSet<int> myEnabled;
};

class BindingCommanderToolkit : public kxqtest::FakeToolkit
{
public:
  BindingCommanderToolkit(int id, bool hasCommander)
      : FakeToolkit(id, QString("robot%1").arg(id)),
        myCommander(hasCommander ? new TestCommander(id) : nullptr)
  {
  }
  ~BindingCommanderToolkit() override { delete myCommander; }
  KxQRobotCommander *getRobotCommander() override { return myCommander; }

  TestCommander *myCommander;
};

class BindingTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  TestCommander *addRobot(bool hasCommander = true)
  {
    BindingCommanderToolkit *toolkit =
        new BindingCommanderToolkit(KxQEnv::getIt()->nextRobotId(), hasCommander);
    KxQRobotToolkit::setIt(toolkit);
    myLastRobotId = toolkit->robotId();
    return toolkit->myCommander;
  }

  int myLastRobotId = 0;
};

// The three bindable kinds seen through one face.
struct Bound
{
  std::shared_ptr<QObject> object;
  KxQRobotCommandBindable *bindable;
  std::function<void(bool)> setEnabled;
  std::function<bool()> isEnabled;
};

Bound makeBound(const char *kind)
{
  if (QByteArray(kind) == "action")
  {
    auto action = std::make_shared<KxQAction>(nullptr, "action");
    return {action, action.get(), [a = action.get()](bool on) { a->setEnabled(on); },
            [a = action.get()] { return a->isEnabled(); }};
  }
  if (QByteArray(kind) == "push")
  {
    auto button = std::make_shared<KxQPushButton>(QString("push"));
    return {button, button.get(), [b = button.get()](bool on) { b->setEnabled(on); },
            [b = button.get()] { return b->isEnabled(); }};
  }
  auto button = std::make_shared<KxQToolButton>();
  return {button, button.get(), [b = button.get()](bool on) { b->setEnabled(on); },
          [b = button.get()] { return b->isEnabled(); }};
}

const char *const KINDS[] = {"action", "push", "tool"};
} // namespace

TEST_F(BindingTest, CommanderRegistryNamesAndEvents)
{
  TestCommander commander(3);
  EXPECT_TRUE(commander.addCustomCommand("beep", "Beeps", false));
  EXPECT_FALSE(commander.addCustomCommand("beep", "Other", true));
  EXPECT_FALSE(commander.addCustomCommand("", "none", true));
  EXPECT_TRUE(commander.addCustomCommand("say", "Says", true));
  EXPECT_EQ(QStringList({"beep", "say"}), commander.customCommands());
  EXPECT_EQ(QString("Beeps"), commander.commandDescription("beep"));
  EXPECT_FALSE(commander.isParamRequired("beep"));
  EXPECT_TRUE(commander.isParamRequired("say"));
  EXPECT_FALSE(commander.isCommandValid("missing"));
  {
    MessageCapture capture;
    EXPECT_FALSE(commander.isParamRequired("missing"));
    EXPECT_TRUE(capture.contains("ASSERT: \"info != NULL\" in KxQRobot/KxQRobotCommander"));
  }

  const struct
  {
    int id;
    const char *name;
    bool isRobotCommand;
  } cases[] = {{0, "STOP", true},
               {9, "GO_TO_POINT", true},
               {61, "LAST_ROBOT_COMMAND", true},
               {62, "RESET_CAMERA", false},
               {73, "LAST_STD_COMMAND", false},
               {74, "<unknown>", false},
               {-1, "<unknown>", false}};
  for (const auto &c : cases)
  {
    EXPECT_EQ(QString(c.name), KxQRobotCommander::commandName(c.id)) << c.id;
    EXPECT_EQ(c.isRobotCommand, commander.isRobotCommand(c.id)) << c.id;
  }

  // Enabled-changed events: no flag enables; a negative id emits nothing.
  QSignalSpy spy(&commander, SIGNAL(commandEnabledChanged(int, int, bool)));
  QCoreApplication::postEvent(
      &commander,
      new KxQEmitSignalEvent(KxQRobotCommander::SIGNAL_COMMAND_ENABLED_CHANGED, new QVariant(28)));
  QCoreApplication::postEvent(
      &commander, new KxQEmitSignalEvent(KxQRobotCommander::SIGNAL_COMMAND_ENABLED_CHANGED,
                                         new QVariant(-4), new QVariant(true)));
  flushEvents();
  ASSERT_EQ(1, spy.count());
  EXPECT_EQ(QVariantList({3, 28, true}), spy.at(0));

  QSignalSpy sentSpy(&commander, SIGNAL(robotCommandSent(int)));
  commander.noteCommandSent(11);
  flushEvents();
  EXPECT_EQ(11, commander.lastCommand());
  ASSERT_EQ(1, sentSpy.count());
  EXPECT_EQ(nullptr, KxQRobotCommander::getIt(999));
}

TEST_F(BindingTest, EffectiveStateIsUserAndCommandEnabled)
{
  TestCommander *commander = addRobot();
  const int robot = myLastRobotId;
  const int command = KxQRobotCommands::SET_SAFE_DRIVE;
  const struct
  {
    bool user;
    bool command;
  } table[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const char *kind : KINDS)
  {
    for (const auto &row : table)
    {
      SCOPED_TRACE(std::string(kind) + (row.user ? " user on" : " user off") +
                   (row.command ? " command on" : " command off"));
      commander->myEnabled.clear();
      if (row.command)
        commander->myEnabled.insert(command);
      Bound bound = makeBound(kind);
      bound.bindable->bindRobotCommand(robot, command);
      bound.setEnabled(row.user);
      EXPECT_EQ(row.user && row.command, bound.isEnabled());
    }
  }
}

TEST_F(BindingTest, EnabledChangedOnceWhenTheCommandComesOn)
{
  TestCommander *commander = addRobot();
  const int robot = myLastRobotId;
  for (const char *kind : KINDS)
  {
    SCOPED_TRACE(kind);
    commander->myEnabled.clear();
    Bound bound = makeBound(kind);
    bound.bindable->bindRobotCommand(robot, KxQRobotCommands::DOCK);
    QSignalSpy spy(bound.object.get(), SIGNAL(enabledChanged(bool)));
    bound.setEnabled(true);
    EXPECT_FALSE(bound.isEnabled());
    EXPECT_EQ(0, spy.count());

    // Another robot's or another command's report changes nothing.
    bound.bindable->handleCommandEnabledChanged(robot + 1, KxQRobotCommands::DOCK, true);
    commander->setCommandEnabled(KxQRobotCommands::UNDOCK, true);
    EXPECT_FALSE(bound.isEnabled());
    EXPECT_EQ(0, spy.count());

    commander->setCommandEnabled(KxQRobotCommands::DOCK, true);
    EXPECT_TRUE(bound.isEnabled());
    ASSERT_EQ(1, spy.count());
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    commander->setCommandEnabled(KxQRobotCommands::DOCK, true);
    EXPECT_EQ(1, spy.count());
  }
}

TEST_F(BindingTest, RebindingLeavesOneConnection)
{
  TestCommander *first = addRobot();
  const int robot1 = myLastRobotId;
  TestCommander *second = addRobot();
  const int robot2 = myLastRobotId;
  for (const char *kind : KINDS)
  {
    SCOPED_TRACE(kind);
    Bound bound = makeBound(kind);
    bound.bindable->bindRobotCommand(robot1, KxQRobotCommands::STOP);
    bound.bindable->bindRobotCommand(robot1, KxQRobotCommands::STOP);
    EXPECT_EQ(1, first->listenerCount());
    bound.bindable->bindRobotCommand(robot2, KxQRobotCommands::STOP);
    EXPECT_EQ(0, first->listenerCount());
    EXPECT_EQ(1, second->listenerCount());
    bound.bindable->bindRobotCommand(0, KxQRobotCommands::STOP);
    EXPECT_EQ(0, second->listenerCount());
  }
}

TEST_F(BindingTest, BindingToNoCommanderPushButtonKeepsItsState)
{
  TestCommander *commander = addRobot();
  const int robot = myLastRobotId;
  addRobot(false);
  const int robotWithout = myLastRobotId;
  const struct
  {
    const char *kind;
    bool enabledAfterNoRobot;
  } table[] = {{"action", false}, {"push", true}, {"tool", false}};
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.kind);
    // Disabled by its command, then bound to robot 0: a push button keeps the
    // disabled state, the others take the command as disabled.
    Bound bound = makeBound(row.kind);
    bound.bindable->bindRobotCommand(robot, KxQRobotCommands::HOME);
    EXPECT_FALSE(bound.isEnabled());
    bound.bindable->bindRobotCommand(0, 5);
    EXPECT_FALSE(bound.isEnabled());

    // Enabled by its command, then bound to a robot without a commander.
    commander->myEnabled.insert(KxQRobotCommands::HOME);
    bound.bindable->bindRobotCommand(robot, KxQRobotCommands::HOME);
    EXPECT_TRUE(bound.isEnabled());
    bound.bindable->bindRobotCommand(robotWithout, KxQRobotCommands::HOME);
    EXPECT_EQ(row.enabledAfterNoRobot, bound.isEnabled());
    commander->myEnabled.clear();
  }
}

TEST_F(BindingTest, ActionSetMakesKeyedActionsConnectedToTheSet)
{
  QObject window;
  // The set's slot here is deleteLater(), so a trigger shows as its deletion.
  KxQActionSet *set = new KxQActionSet(&window);
  QPointer<KxQActionSet> guard(set);
  KxQAction *cancel =
      set->createAction("insert_cancel.png", "insert/", "&Cancel", "Cancel the insertion",
                        SLOT(deleteLater()), "/cancelInsert", "Ctrl+K");
  EXPECT_EQ(&window, cancel->parent());
  EXPECT_EQ(QString("/cancelInsert"), cancel->objectName());
  EXPECT_EQ(QString("/cancelInsert"), cancel->key());
  EXPECT_EQ(QString("Cancel the insertion"), cancel->statusTip());
  EXPECT_EQ(QKeySequence("Ctrl+K"), cancel->shortcut());
  EXPECT_FALSE(cancel->isCheckable());

  KxQAction *toggle = set->createToggleAction("a.png", "map/", "Show", "Shows", nullptr, "/show");
  EXPECT_TRUE(toggle->isCheckable());
  toggle->setToggleToolTips("Hide it", "Show it");
  EXPECT_EQ(QString("Show it"), toggle->toolTip());
  toggle->setChecked(true);
  EXPECT_EQ(QString("Hide it"), toggle->toolTip());
  EXPECT_EQ(QString("Hide it"), toggle->statusTip());
  toggle->setToggleToolTips("", "Show it");
  EXPECT_EQ(QString("Hide it"), toggle->toolTip());

  KxQActionPlusString *named = static_cast<KxQActionPlusString *>(
      set->createStringAction("first", "a.png", "map/", "Go", "Goes", nullptr, "/go", ""));
  QSignalSpy activated(named, SIGNAL(activated(QString)));
  named->activate("second");
  named->trigger();
  ASSERT_EQ(2, activated.count());
  EXPECT_EQ(QString("second"), activated.at(0).at(0).toString());
  EXPECT_EQ(QString("second"), activated.at(1).at(0).toString());

  cancel->trigger();
  flushEvents();
  EXPECT_EQ(nullptr, guard.data());
}

TEST(KxQApplication, ThrowingSlotIsLoggedOnceAndTheApplicationRunsOn)
{
  KxQApplication *app = KxQApplication::getIt();
  ASSERT_NE(nullptr, app);
  KxQPushButton button(QString("throw"));
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked,
                   [&clicks]
                   {
                     ++clicks;
                     if (clicks == 1)
                       throw std::runtime_error("slot failed");
                   });
  MessageCapture capture;
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(2, clicks);
  EXPECT_EQ(1, capture.count("KxQApplication::notify caught"));
  EXPECT_EQ(1, capture.count("KxQApplication::notify caught std:exception: slot failed"));
}

TEST(KxQApplication, MainWidgetSetIsAnnouncedOncePerNewWidget)
{
  KxQApplication *app = KxQApplication::getIt();
  QSignalSpy spy(app, SIGNAL(mainWidgetSet()));
  {
    QWidget main;
    app->setMainWidget(&main);
    app->setMainWidget(&main);
    app->setMainWidget(nullptr);
    EXPECT_EQ(1, spy.count());
    app->setMainWidget(&main);
    EXPECT_EQ(2, spy.count());
    EXPECT_EQ(&main, KxQApplication::getMainWidget());
  }
  // The main window is not owned: once gone it reads as none.
  EXPECT_EQ(nullptr, KxQApplication::getMainWidget());
}
