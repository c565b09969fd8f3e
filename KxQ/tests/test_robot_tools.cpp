// The robot tool actions against a simulated robot on the fixture's server:
// safe drive with its question, the start and end of a scan, and the
// shutdown of every robot. The robot is named "<b>R</b>": questions must
// show the name as it is.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobotTools.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQInputTextDialog.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/WireCodec.h"

#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::State RobotState;

namespace
{
const QString TOOLS_ROBOT_NAME = "<b>R</b>";

class RobotToolsTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("RobotToolsTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    tools.reset();
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  KxQClientRobotToolkit *connect(const std::vector<std::string> &names, int robotId = 1)
  {
    link.reset(new ToolkitLink(names, robotId, TOOLS_ROBOT_NAME));
    return link->connect();
  }

  /// The bodies of a command the robot received up to a "stop" sent now.
  std::vector<fwtest::Bytes> bodiesOf(const std::string &name)
  {
    return link->bodiesUntilStop(name);
  }

  /// Answers the next confirmation box with a button; keeps its text.
  void answerBox(int button)
  {
    kxqtest::whenModal<KxQOptionalMessageBox>(
        [this, button](KxQOptionalMessageBox *box)
        {
          asked.append(box->text());
          box->button(button)->click();
        });
  }

  static int ourRun;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<KxQActionsRobotTools> tools;
  QStringList asked;
};

int RobotToolsTest::ourRun = 0;
} // namespace

TEST_F(RobotToolsTest, DisablingSafeDriveAsksFirstAndADeclineKeepsTheActionOn)
{
  ASSERT_NE(nullptr, connect({"update", "getSafeDrive", "setSafeDrive", "stop"}));
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor([&] { return status->isStatusAvailable(KxQRobotStatusData::SAFE_DRIVE); }));
  tools.reset(new KxQActionsRobotTools(0, nullptr, nullptr, false));
  KxQAction *safeDrive = tools->safeDriveAction();
  tools->setRobotId(1);
  EXPECT_TRUE(tools->canSetSafeDrive());
  EXPECT_TRUE(safeDrive->isEnabled());
  EXPECT_TRUE(safeDrive->isChecked());

  answerBox(1);
  safeDrive->setChecked(false);
  EXPECT_TRUE(safeDrive->isChecked());
  EXPECT_TRUE(bodiesOf("setSafeDrive").empty());
  ASSERT_EQ(1, asked.size());
  EXPECT_TRUE(QTextDocumentFragment::fromHtml(asked[0]).toPlainText().contains(
      "Use caution when driving robot " + TOOLS_ROBOT_NAME + "."))
      << asked[0].toStdString();

  answerBox(0);
  safeDrive->setChecked(false);
  EXPECT_FALSE(safeDrive->isChecked());
  safeDrive->setChecked(true);
  const std::vector<fwtest::Bytes> bodies = bodiesOf("setSafeDrive");
  ASSERT_EQ(2u, bodies.size());
  EXPECT_EQ(fwtest::Bytes({0}), bodies[0]);
  EXPECT_EQ(fwtest::Bytes({1}), bodies[1]);
  EXPECT_EQ(2, asked.size());

  // The robot's own report sets the action without sending anything.
  link->robot.change([](RobotState &s) { s.safeDrive = 0; });
  ASSERT_TRUE(waitFor([&] { return !safeDrive->isChecked(); }));
  EXPECT_TRUE(bodiesOf("setSafeDrive").empty());
}

TEST_F(RobotToolsTest, ScansStartWithANameAndStopWithoutAQuestionWhenNotMapping)
{
  ASSERT_NE(nullptr, connect({"update", "mappingStatus", "mappingStart", "mappingEnd", "stop"}));
  tools.reset(new KxQActionsRobotTools(1, nullptr, nullptr, false));
  KxQAction *start = tools->startMappingAction();
  KxQAction *stop = tools->stopMappingAction();
  tools->setRobotId(1);
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(stop->isEnabled());

  // Cancelled, or OK held back while the name is empty: nothing is sent.
  kxqtest::whenModal<KxQInputTextDialog>(
      [](KxQInputTextDialog *dialog)
      {
        EXPECT_EQ(QString("startMapDlg"), dialog->objectName());
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        dialog->reject();
      });
  start->trigger();
  kxqtest::whenModal<KxQInputTextDialog>(
      [](KxQInputTextDialog *dialog)
      {
        dialog->lineEdit()->setText("Lab");
        dialog->okButton()->click();
      });
  start->trigger();
  std::vector<fwtest::Bytes> bodies = bodiesOf("mappingStart");
  ASSERT_EQ(1u, bodies.size());
  fwtest::BodyReader reader(bodies[0]);
  EXPECT_EQ("Lab", reader.str());

  // Not mapping: sent at once.
  tools->handleStopMapping();
  EXPECT_EQ(1u, bodiesOf("mappingEnd").size());
  EXPECT_TRUE(asked.isEmpty());

  // Mapping a scan named Lab: the question names it.
  link->robot.change([](RobotState &s) { s.mapFileName = "Lab"; });
  ASSERT_TRUE(waitFor([&] { return stop->isEnabled() && !start->isEnabled(); }));
  answerBox(0);
  stop->trigger();
  EXPECT_EQ(1u, bodiesOf("mappingEnd").size());
  ASSERT_EQ(1, asked.size());
  EXPECT_TRUE(asked[0].contains("If the scan (Lab) is not complete")) << asked[0].toStdString();
}

TEST_F(RobotToolsTest, ShutdownAllReachesEveryRobotWithACommanderButCentralServers)
{
  // 1: no commander; 2: a central server; 3: the simulated robot; 4: another.
  class CommanderToolkit : public kxqtest::FakeToolkit
  {
  public:
    using kxqtest::FakeToolkit::FakeToolkit;
    KxQRobotCommander *getRobotCommander() override { return &commander; }
    kxqtest::RecordingCommander commander{robotId()};
  };
  auto *bare = new kxqtest::FakeToolkit(1, "bare");
  auto *central = new CommanderToolkit(2, "central", true);
  auto *other = new CommanderToolkit(4, "other");
  for (kxqtest::FakeToolkit *toolkit : std::vector<kxqtest::FakeToolkit *>{bare, central, other})
  {
    toolkit->setInit(true);
    KxQRobotToolkit::setIt(toolkit);
  }
  ASSERT_NE(nullptr, connect({"update", "shutdownRobot", "stop"}, 3));

  tools.reset(new KxQActionsRobotTools(3, nullptr, nullptr, false));
  kxqtest::BoxAnswerer answerer("No");
  tools->shutdownAllRobotsAction()->trigger();
  EXPECT_EQ(1, answerer.texts.size());
  EXPECT_TRUE(bodiesOf("shutdownRobot").empty());

  answerer.setButtonText("Yes");
  kxqtest::MessageCapture log;
  tools->shutdownAllRobotsAction()->trigger();
  EXPECT_EQ(1u, bodiesOf("shutdownRobot").size());
  ASSERT_EQ(1, other->commander.sent.size());
  EXPECT_EQ(QVariantList({KxQRobotCommands::SHUTDOWN}), other->commander.sent[0]);
  EXPECT_TRUE(central->commander.sent.isEmpty());
  EXPECT_TRUE(log.contains("ASSERT: \"commander != NULL\""));
}

TEST_F(RobotToolsTest, ReloadOnAnIdleRobotAsksUntilToldNotToAndAutoDockFollowsThePreference)
{
  ASSERT_NE(nullptr, connect({"update", "idleProcessingPending", "reloadConfig", "getAutoDock",
                              "setAutoDock", "stop"}));
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return status->isStatusAvailable(KxQRobotStatusData::IDLE_PROCESSING_PENDING) &&
               status->isStatusAvailable(KxQRobotStatusData::AUTO_DOCK);
      }));
  tools.reset(new KxQActionsRobotTools(0, nullptr, nullptr, false));
  KxQAction *reload = tools->reloadConfigAction();
  KxQAction *autoDock = tools->autoDockAction();
  tools->setRobotId(1);
  EXPECT_TRUE(tools->canSetAutoDock());

  kxqtest::whenModal<KxQOptionalMessageBox>(
      [this](KxQOptionalMessageBox *box)
      {
        asked.append(box->settingsKey());
        box->doNotShowCheckBox()->setChecked(true);
        box->button(0)->click();
      });
  reload->trigger();
  reload->trigger();
  EXPECT_EQ(QStringList({"/reloadConfigOnIdle"}), asked);
  EXPECT_EQ(2u, bodiesOf("reloadConfig").size());

  // Not to be confirmed: switched off at once.
  KxQRobotCommanderUserPrefs *prefs = link->toolkit->getRobotCommander()->userPrefs(true);
  prefs->setConfirmCommand(KxQRobotCommands::SET_AUTO_DOCK, false);
  ASSERT_TRUE(waitFor([&] { return autoDock->isChecked(); }));
  autoDock->setChecked(false);
  prefs->setConfirmCommand(KxQRobotCommands::SET_AUTO_DOCK, true);
  EXPECT_EQ(std::vector<fwtest::Bytes>({fwtest::Bytes({0})}), bodiesOf("setAutoDock"));
  EXPECT_EQ(1, asked.size());
}
