// Custom robot commands: the tool bar and the dialog against a simulated
// robot whose command lists hold commands with and without a parameter.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQActionsRobotTools.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRobotCommandControls.h"
#include "KxQGui/KxQRobotCommandDialog.h"
#include "KxQGui/KxQToolBarRobotCommand.h"

#include <QLabel>
#include <QMainWindow>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;

namespace
{
class RobotCommandsUiTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("RobotCommandsUiTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    dialog.reset();
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  /// A robot "R" with "beep" (no parameter) and "say2" (one).
  KxQRobotCommander *connect()
  {
    link.reset(new ToolkitLink({"update", "stop", "listCommands", "listStringCommands"}, 1, "R"));
    link->robot.change(
        [](fwtest::SimulatedRobot::State &s)
        {
          s.commands = {{"beep", "<b>x</b>"}};
          s.stringCommands = {{"say2", "Says the parameter"}};
        });
    link->server.addData("beep");
    link->server.addData("say2");
    if (link->connect() == nullptr)
      return nullptr;
    KxQRobotCommander *commander = link->toolkit->getRobotCommander();
    waitFor([&] { return commander->customCommandCount() == 2; });
    return commander;
  }

  /// The bodies of a custom command the robot received.
  std::vector<fwtest::Bytes> received(const std::string &name, size_t count)
  {
    link->server.waitForReceived(link->connection(), link->server.commandOf(name), count, 5000);
    std::vector<fwtest::Bytes> bodies;
    for (const auto &frame :
         link->server.received(link->connection(), link->server.commandOf(name)))
      bodies.push_back(frame.body);
    return bodies;
  }

  static int ourRun;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<KxQRobotCommandDialog> dialog;
};

int RobotCommandsUiTest::ourRun = 0;
} // namespace

TEST_F(RobotCommandsUiTest, TheDialogListsTheCommandsAndSendsTrimmedParameters)
{
  ASSERT_NE(nullptr, connect());
  const QPixmap pixmaps[2];
  dialog.reset(new KxQRobotCommandDialog(1, QIcon(), pixmaps, "Commands"));
  dialog->show();
  KxQRobotCommandControls *controls = dialog->controls();
  KxQComboBox *commands = controls->commandCombo();
  KxQComboBox *param = controls->paramCombo();
  ASSERT_EQ(2, commands->count());
  EXPECT_EQ(QString("beep"), commands->itemText(0));
  EXPECT_EQ(QString("say2"), commands->itemText(1));
  // The robot's description is shown as it is, not as markup.
  EXPECT_EQ(Qt::PlainText, dialog->descriptionLabel()->textFormat());
  EXPECT_EQ(QString("<b>x</b>"), dialog->descriptionLabel()->text());
  EXPECT_FALSE(param->isEnabled());
  EXPECT_TRUE(dialog->sendButton()->isEnabled());
  dialog->sendButton()->click();
  EXPECT_EQ(1u, received("beep", 1).size());

  commands->setCurrentIndex(1);
  EXPECT_TRUE(param->isEnabled());
  EXPECT_FALSE(dialog->sendButton()->isEnabled());
  param->setEditText("   ");
  EXPECT_FALSE(dialog->sendButton()->isEnabled());
  param->setEditText(" p ");
  ASSERT_TRUE(dialog->sendButton()->isEnabled());
  dialog->sendButton()->click();
  std::vector<fwtest::Bytes> bodies = received("say2", 1);
  ASSERT_EQ(1u, bodies.size());
  EXPECT_EQ(fwtest::Bytes({'p', 0}), bodies[0]);
  EXPECT_EQ(QStringList({"p"}), controls->paramHistory());

  // Eleven distinct parameters: the oldest goes.
  for (int i = 0; i < 10; ++i)
  {
    param->setEditText(QString("q%1").arg(i));
    controls->handleSend();
  }
  ASSERT_EQ(10, controls->paramHistory().size());
  EXPECT_EQ(QString("q9"), controls->paramHistory().first());
  EXPECT_FALSE(controls->paramHistory().contains("p"));
  EXPECT_EQ(10, param->count());
}

TEST_F(RobotCommandsUiTest, TheToolBarNamesItsTargetsAndStartsEmpty)
{
  QMainWindow window;
  const QPixmap pixmaps[2];
  KxQToolBarRobotCommand *bar =
      new KxQToolBarRobotCommand(0, QIcon(), pixmaps, "/ToolBar/Commands", &window);
  EXPECT_EQ(QString("Send command to the server (Alt+N)"), bar->sendButton()->toolTip());
  EXPECT_FALSE(bar->sendButton()->isEnabled());
  EXPECT_FALSE(bar->controls()->commandCombo()->isEnabled());

  auto *server = new kxqtest::FakeToolkit(2, "F1", true);
  auto *robot = new kxqtest::FakeToolkit(7, "R7", false, 2);
  KxQRobotToolkit::setIt(server);
  KxQRobotToolkit::setIt(robot);
  bar->setRobotId(7);
  EXPECT_EQ(QString("Send command to R7, or F1 (Alt+N)"), bar->sendButton()->toolTip());
}

TEST_F(RobotCommandsUiTest, TheToolBarKeepsAnEmptyFirstEntryAndTheToolsOpenTheDialog)
{
  ASSERT_NE(nullptr, connect());
  QMainWindow window;
  const QPixmap pixmaps[2];
  KxQToolBarRobotCommand *bar =
      new KxQToolBarRobotCommand(1, QIcon(), pixmaps, "/ToolBar/Commands", &window);
  KxQComboBox *commands = bar->controls()->commandCombo();
  ASSERT_EQ(3, commands->count());
  EXPECT_TRUE(commands->itemText(0).isEmpty());
  EXPECT_FALSE(bar->sendButton()->isEnabled());
  commands->setCurrentIndex(1);
  EXPECT_TRUE(bar->sendButton()->isEnabled());
  bar->sendButton()->click();
  EXPECT_EQ(1u, received("beep", 1).size());

  KxQActionsRobotTools tools(1, nullptr, nullptr, false);
  EXPECT_TRUE(tools.canSendCustomCommands());
  tools.customCommandsAction()->trigger();
  KxQRobotCommandDialog *opened = tools.customCommandsDialog();
  ASSERT_NE(nullptr, opened);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ(2, opened->controls()->commandCombo()->count());
  delete opened;
}
