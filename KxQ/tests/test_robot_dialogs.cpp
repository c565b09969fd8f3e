// The dialogs that report a robot's state, against a simulated robot on the
// fixture's server (motors, docking, start-up, message of the day), the
// download dialog on a toolkit's own download data, the robot status box,
// the input text dialog and the robot-bound dialog base. The robot is named
// "<b>R</b>": every dialog must show the name as it is.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQApplication.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQDialogWithRobotId.h"
#include "KxQGui/KxQDownloadStatusDialog.h"
#include "KxQGui/KxQInputTextDialog.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQGui/KxQMessageOfTheDayDialog.h"
#include "KxQGui/KxQMotorsStatusDialog.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQGui/KxQRobotDockingStatusDialog.h"
#include "KxQGui/KxQRobotStartupStatusDialog.h"
#include "KxQGui/KxQTextEdit.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/RobotPopupService.h"
#include "fwtesting/WireCodec.h"

#include <QScopeGuard>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fwtest::BodyWriter;
using kxqtest::BoxAnswerer;
using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::State RobotState;

namespace
{
const QString DIALOGS_ROBOT_NAME = "<b>R</b>";

/// What a rich-text label shows, as plain text.
QString dialogShown(const QString &richText)
{
  return QTextDocumentFragment::fromHtml(richText).toPlainText();
}

class RobotDialogTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("RobotDialogTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  /// A robot named "<b>R</b>" offering the names, its toolkit connected.
  KxQClientRobotToolkit *connect(const std::vector<std::string> &names,
                                 const std::function<void(RobotState &)> &edit = nullptr)
  {
    link.reset(new ToolkitLink(names, 1, DIALOGS_ROBOT_NAME));
    if (edit)
      link->robot.change(edit);
    return link->connect();
  }

  /// The status data once it reports the kind of status.
  KxQRobotStatusData *statusWith(KxQRobotStatusData::StatusType type)
  {
    KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
    if (status == nullptr || !waitFor([&] { return status->isStatusAvailable(type); }))
      return nullptr;
    return status;
  }

  /// The bodies of a command the robot received up to a "stop" sent now.
  std::vector<fwtest::Bytes> bodiesOf(const std::string &name)
  {
    return link->bodiesUntilStop(name);
  }

  static int ourRun;
  std::unique_ptr<ToolkitLink> link;
};

int RobotDialogTest::ourRun = 0;

/// A start-up dialog whose confirmation before "Restart Now" says no.
class RefusingStartupDialog : public KxQRobotStartupStatusDialog
{
public:
  using KxQRobotStartupStatusDialog::KxQRobotStartupStatusDialog;

protected:
  bool confirmRestartNow(int) override { return false; }
};
} // namespace

TEST_F(RobotDialogTest, MotorsDialogFollowsTheMotorsAndEnablesThemWhenTheServerCan)
{
  for (bool canEnable : {true, false})
  {
    SCOPED_TRACE(canEnable);
    std::vector<std::string> names = {"update", "queryMotors", "stop"};
    if (canEnable)
      names.push_back("enableMotors");
    ASSERT_NE(nullptr, connect(names, [](RobotState &s) { s.motors = 1; }));
    KxQRobotStatusData *status = statusWith(KxQRobotStatusData::MOTORS);
    ASSERT_NE(nullptr, status);
    ASSERT_TRUE(waitFor([&] { return status->motorsState() == KxQRobotStatusData::E_STOP; }));

    KxQMotorsStatusDialog dialog("App", 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(canEnable ? QString("Enable") : QString("OK"), dialog.button()->text());
    EXPECT_FALSE(dialog.button()->isEnabled());
    const QString text = dialogShown(dialog.messageLabel()->text());
    EXPECT_TRUE(
        text.contains("The emergency stop on robot " + DIALOGS_ROBOT_NAME + " has been pressed."))
        << text.toStdString();
    EXPECT_EQ(!canEnable, text.contains("The robot does not support the enabling of its motors"));

    // Neither Escape nor the window's close button closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());

    link->robot.change([](RobotState &s) { s.motors = 2; });
    ASSERT_TRUE(waitFor([&] { return dialog.button()->isEnabled(); }));
    EXPECT_TRUE(dialogShown(dialog.messageLabel()->text()).contains("has been released"));
    if (canEnable)
    {
      dialog.button()->click();
      EXPECT_EQ(QString("Enabling the motors..."), dialog.messageLabel()->text());
      EXPECT_EQ(1u, bodiesOf("enableMotors").size());
    }

    // Enabled again: the dialog closes after its delay, not at once.
    link->robot.change([](RobotState &s) { s.motors = 0; });
    ASSERT_TRUE(waitFor([&] { return dialog.isClosing(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
    link.reset();
    flushEvents();
  }
}

TEST_F(RobotDialogTest, MotorsDialogBoundToEnabledMotorsClosesAtOnceAndNotesLostLinks)
{
  ASSERT_NE(nullptr, connect({"update", "queryMotors", "stop"}));
  ASSERT_NE(nullptr, statusWith(KxQRobotStatusData::MOTORS));
  KxQMotorsStatusDialog dialog("App", 0);
  dialog.show();
  dialog.setRobotId(1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(1000, dialog.closeDelay());
  kxqtest::MessageCapture capture;
  dialog.setCloseDelay(-1);
  EXPECT_TRUE(capture.contains("ASSERT: \"msecs >= 0\""));
  EXPECT_EQ(1000, dialog.closeDelay());

  dialog.show();
  link->server.dropConnection(link->connection());
  ASSERT_TRUE(waitFor([&] { return dialog.isClosing(); }));
  EXPECT_EQ(QString("Lost connection to the robot."), dialog.messageLabel()->text());
  EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
}

TEST_F(RobotDialogTest, DockingDialogCountsDownAndANewWarningOutlivesTheCancel)
{
  ASSERT_NE(nullptr, connect({"update", "dockInfo", "stop"}));
  KxQDockingStatusData *docking = link->toolkit->getDockingStatusData();
  ASSERT_NE(nullptr, docking);
  KxQRobotDockingStatusDialog dialog("App", 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialogShown(dialog.message(2))
                  .contains("Robot " + DIALOGS_ROBOT_NAME + " is attempting to dock"));

  struct Row
  {
    int seconds;
    const char *countdown;
  };
  for (const Row &row :
       {Row{125, "2 minutes, 5 seconds"}, Row{60, "1 minute, 0 seconds"},
        Row{45, "      45 seconds"}, Row{61, "1 minute, 1 second"}, Row{2, "      2 seconds"}})
  {
    link->robot.change([&](RobotState &s) { s.secsToShutdown = row.seconds; });
    ASSERT_TRUE(waitFor([&] { return dialog.countdownLabel()->text() == row.countdown; }))
        << row.seconds << ": " << dialog.countdownLabel()->text().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isWarningShown());
    EXPECT_EQ(2, dialog.messageIndex());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
  }
  link->robot.change(
      [](RobotState &s)
      {
        s.lowBatteryDock = 1;
        s.secsToShutdown = 90;
      });
  ASSERT_TRUE(waitFor([&] { return dialog.messageIndex() == 1; }));
  link->robot.change([](RobotState &s) { s.secsToShutdown = 1; });
  ASSERT_TRUE(waitFor([&] { return dialog.messageIndex() == 3; }));
  EXPECT_TRUE(dialog.countdownLabel()->text().isEmpty());
  EXPECT_FALSE(dialog.okButton()->isEnabled());

  // Cancelled: the close timer runs; a new warning stops it.
  link->robot.change([](RobotState &s) { s.secsToShutdown = 0; });
  ASSERT_TRUE(waitFor([&] { return dialog.messageIndex() == 4; }));
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  EXPECT_FALSE(dialog.isWarningShown());
  QTimer *closeTimer = dialog.findChild<QTimer *>("KxQRobotDockingStatusDialog");
  ASSERT_NE(nullptr, closeTimer);
  EXPECT_TRUE(closeTimer->isActive());
  link->robot.change([](RobotState &s) { s.secsToShutdown = 30; });
  ASSERT_TRUE(waitFor([&] { return dialog.messageIndex() == 1; }));
  EXPECT_FALSE(closeTimer->isActive());
  EXPECT_TRUE(dialog.isVisible());

  // A cancel's own timer still closes the dialog.
  link->robot.change([](RobotState &s) { s.secsToShutdown = 0; });
  ASSERT_TRUE(waitFor([&] { return dialog.messageIndex() == 4; }));
  EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); }, 20000));
}

TEST_F(RobotDialogTest, StartupDialogPostponesOncePerChoiceAndRestartsNow)
{
  ASSERT_NE(nullptr, connect({"update", "startupGetState", "configCausingRestart",
                              "startupSetRestartDelay", "stop"},
                             [](RobotState &s)
                             {
                               s.startupState = 2;
                               s.startupSecs = 120;
                               s.configCausingRestart = 0;
                             }));
  KxQRobotStatusData *status = statusWith(KxQRobotStatusData::STARTUP_STATE);
  ASSERT_NE(nullptr, status);
  ASSERT_TRUE(waitFor([&] { return status->startupSecsToRestart() == 120; }));

  KxQRobotStartupStatusDialog dialog("App", 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(DIALOGS_ROBOT_NAME + " is about to restart.", dialog.messageLabel()->text());
  EXPECT_EQ(Qt::PlainText, dialog.messageLabel()->textFormat());
  EXPECT_TRUE(dialog.postponeButton()->isEnabled());
  EXPECT_TRUE(dialog.restartButton()->isEnabled());

  const fwtest::Bytes seconds1800 = BodyWriter().u16(1800).data();
  const fwtest::Bytes seconds300 = BodyWriter().u16(300).data();
  const fwtest::Bytes now = BodyWriter().u16(0).data();
  QList<QAction *> choices = dialog.minutesMenu()->actions();
  ASSERT_EQ(2, choices.count());
  EXPECT_EQ(QString("30 minutes"), choices.at(1)->text());
  choices.at(1)->trigger();
  EXPECT_EQ(std::vector<fwtest::Bytes>({seconds1800}), bodiesOf("startupSetRestartDelay"));
  dialog.postponeButton()->click();
  EXPECT_EQ(std::vector<fwtest::Bytes>({seconds1800}), bodiesOf("startupSetRestartDelay"));
  choices.at(0)->trigger();
  EXPECT_EQ(std::vector<fwtest::Bytes>({seconds300}), bodiesOf("startupSetRestartDelay"));
  dialog.restartButton()->click();
  EXPECT_EQ(std::vector<fwtest::Bytes>({now}), bodiesOf("startupSetRestartDelay"));

  RefusingStartupDialog refusing("App", 1);
  refusing.restartButton()->click();
  EXPECT_TRUE(bodiesOf("startupSetRestartDelay").empty());

  // No restart pending: both buttons off.
  link->robot.change(
      [](RobotState &s)
      {
        s.startupState = 4;
        s.startupSecs = 0;
      });
  ASSERT_TRUE(
      waitFor([&] { return dialog.currentMessage() == DIALOGS_ROBOT_NAME + " is running."; }));
  EXPECT_FALSE(dialog.postponeButton()->isEnabled());
  EXPECT_FALSE(dialog.restartButton()->isEnabled());
  // The status box follows the robot.
  EXPECT_TRUE(waitFor([&] { return dialog.robotBox()->statusField()->text() == "Idle"; }));
  EXPECT_EQ(QString("Ready"), dialog.robotBox()->modeField()->text());
}

TEST_F(RobotDialogTest, StartupDialogShowsAPendingConfigurationRestartAtOnce)
{
  ASSERT_NE(nullptr, connect({"update", "startupGetState", "configCausingRestart", "stop"},
                             [](RobotState &s) { s.configCausingRestart = 1; }));
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_NE(nullptr, status);
  ASSERT_TRUE(waitFor([&] { return status->isConfigCausingRestart(); }));
  KxQRobotStartupStatusDialog dialog("App", 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.currentMessage().startsWith(DIALOGS_ROBOT_NAME + " is"));
}

TEST_F(RobotDialogTest, MessageOfTheDaySavesOnTheRobotAndKeepsTextThatDidNotSave)
{
  // The message manager asks for the message once there is a main widget.
  QWidget main;
  KxQApplication::getIt()->setMainWidget(&main);
  link.reset(new ToolkitLink({"update", "stop", "setMOTD"}, 1, DIALOGS_ROBOT_NAME));
  fwtest::RobotPopupService popups(link->server);
  // The server's thread calls the service until the link is gone.
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  popups.setMessageOfTheDay("Hello", popups.robotNow());
  ASSERT_NE(nullptr, link->connect());
  KxQMessageMgr *mgr = link->toolkit->getMessageMgr();
  ASSERT_NE(nullptr, mgr);
  ASSERT_TRUE(waitFor([&] { return mgr->messageOfTheDay() == "Hello"; }));

  QPointer<KxQMessageOfTheDayDialog> dialog = new KxQMessageOfTheDayDialog(1, "MOTD");
  dialog->show();
  EXPECT_EQ("Robot " + DIALOGS_ROBOT_NAME + "'s Message of the Day", dialog->titleLabel()->text());
  EXPECT_EQ(Qt::PlainText, dialog->titleLabel()->textFormat());
  EXPECT_EQ(QString("Hello"), dialog->editor()->toPlainText());
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_FALSE(dialog->applyButton()->isEnabled());

  dialog->editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog->editor(), " all");
  EXPECT_TRUE(dialog->applyButton()->isEnabled());
  dialog->applyButton()->click();
  EXPECT_EQ(QString("Saving message..."), dialog->statusLabel()->text());
  ASSERT_TRUE(waitFor([&] { return !dialog->isSaveInProgress(); }));
  EXPECT_EQ(QString("Message successfully saved"), dialog->statusLabel()->text());
  EXPECT_FALSE(dialog->applyButton()->isEnabled());
  EXPECT_EQ(QString("Hello all"), mgr->messageOfTheDay());
  EXPECT_EQ(std::vector<fwtest::Bytes>({BodyWriter().str("Hello all").data()}),
            bodiesOf("setMOTD"));

  // A failed save: the error shows, OK closes nothing, the text stays.
  link->robot.change([](RobotState &s) { s.motdResult = 1; });
  dialog->editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog->editor(), "!");
  {
    // The robot's name shows as it is, not as markup.
    QString error;
    Qt::TextFormat format = Qt::AutoText;
    kxqtest::whenModal<QMessageBox>(
        [&](QMessageBox *box)
        {
          error = box->text();
          format = box->textFormat();
          box->buttons().first()->click();
        });
    dialog->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return !error.isEmpty(); }));
    EXPECT_TRUE(error.startsWith("An error occurred while attempting to save"));
    EXPECT_TRUE(error.contains(DIALOGS_ROBOT_NAME)) << error.toStdString();
    EXPECT_EQ(Qt::PlainText, format);
  }
  flushEvents();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModified());
  EXPECT_EQ(QString("Hello all!"), dialog->editor()->toPlainText());

  // A lost connection keeps the dialog and the text too.
  link->server.dropConnection(link->connection());
  ASSERT_TRUE(waitFor([&] { return dialog->statusLabel()->text().startsWith("The connection"); }));
  EXPECT_EQ("The connection to robot " + DIALOGS_ROBOT_NAME + " has been lost.",
            dialog->statusLabel()->text());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QString("Hello all!"), dialog->editor()->toPlainText());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  // Closing the window asks first; "Cancel" keeps everything.
  {
    BoxAnswerer answer("Cancel");
    dialog->close();
    EXPECT_EQ(1, answer.texts.count());
  }
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  {
    BoxAnswerer answer("No");
    dialog->cancelButton()->click();
    EXPECT_EQ(1, answer.texts.count());
  }
  flushEvents();
  EXPECT_TRUE(dialog.isNull());
  link.reset();
  KxQApplication::getIt()->setMainWidget(nullptr);
}

TEST_F(RobotDialogTest, MessageOfTheDayChangesRobotOnlyAfterTheRunningSave)
{
  QWidget main;
  KxQApplication::getIt()->setMainWidget(&main);
  link.reset(new ToolkitLink({"update", "stop", "setMOTD"}, 1, DIALOGS_ROBOT_NAME));
  fwtest::RobotPopupService popups(link->server);
  // The server's thread calls the service until the link is gone.
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  ASSERT_NE(nullptr, link->connect());
  KxQRobotToolkit::setIt(new kxqtest::FakeToolkit(2, "Other"));

  for (bool isClosedMeanwhile : {false, true})
  {
    SCOPED_TRACE(isClosedMeanwhile);
    QPointer<KxQMessageOfTheDayDialog> dialog = new KxQMessageOfTheDayDialog(1, "MOTD");
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return dialog->okButton()->isEnabled(); }));
    dialog->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog->editor(), "Saved first");
    dialog->applyButton()->click();
    ASSERT_TRUE(dialog->isSaveInProgress());
    dialog->setRobotId(2);
    EXPECT_EQ(1, dialog->robotId());
    if (isClosedMeanwhile)
    {
      dialog->close();
      EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return dialog->robotId() == 2; }));
    EXPECT_EQ(QString("Robot Other's Message of the Day"), dialog->titleLabel()->text());
    EXPECT_TRUE(dialog->editor()->isReadOnly());
    EXPECT_EQ(std::vector<fwtest::Bytes>({BodyWriter().str("Saved first").data()}),
              bodiesOf("setMOTD"));
    delete dialog.data();
  }
  link.reset();
  KxQApplication::getIt()->setMainWidget(nullptr);
}

TEST_F(RobotDialogTest, MessageOfTheDayIsReadOnlyWithoutTheCommandAndOkClosesUnchanged)
{
  ASSERT_NE(nullptr, connect({"update", "stop"}));
  QPointer<KxQMessageOfTheDayDialog> dialog = new KxQMessageOfTheDayDialog(1, "MOTD");
  dialog->show();
  EXPECT_TRUE(dialog->editor()->isReadOnly());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  EXPECT_FALSE(dialog->applyButton()->isEnabled());
  dialog->setRobotId(0);
  QMetaObject::invokeMethod(dialog.data(), "handleOk");
  flushEvents();
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(RobotDialogTest, DownloadDialogFollowsTheDownloadAndAcknowledgesOnOk)
{
  kxqtest::FakeToolkit *toolkit = new kxqtest::FakeToolkit(1, DIALOGS_ROBOT_NAME);
  KxQRobotToolkit::setIt(toolkit);
  KxQDownloadStatusData *data = toolkit->getDownloadStatusData();
  ASSERT_NE(nullptr, data);
  KxQOptionalMessageBox::setShowMessage(KxQDownloadStatusDialog::SHOW_KEY, true);
  QMainWindow main;
  KxQDownloadStatusDialog dialog(0, "Download", &main);
  EXPECT_GE(dialog.width(), 300);
  EXPECT_FALSE(dialog.isVisible());

  data->addDownloadInfo("getConfig started", KxQDownloadStatusData::ADD_TYPE_NOTICE);
  ASSERT_TRUE(waitFor([&] { return data->isInProgress(); }));
  dialog.setRobotId(1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.isOverrideCursorSet());
  ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
  EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
  EXPECT_EQ(QString("Downloading configuration data..."), main.statusBar()->currentMessage());
  EXPECT_TRUE(dialog.statusLabel()->text().startsWith("Robot " + DIALOGS_ROBOT_NAME +
                                                      "'s configuration has been modified."));
  EXPECT_TRUE(dialog.details()->toPlainText().contains("getConfig started"));

  data->addDownloadInfo("getConfig done", KxQDownloadStatusData::ADD_TYPE_COMPLETE);
  ASSERT_TRUE(waitFor([&] { return !dialog.isOverrideCursorSet(); }));
  EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
  EXPECT_EQ(QString("Configuration download complete"), main.statusBar()->currentMessage());
  main.statusBar()->showMessage("other");
  QMetaObject::invokeMethod(&dialog, "handleSubjectChanged");
  EXPECT_EQ(QString("other"), main.statusBar()->currentMessage());

  dialog.okButton()->click();
  EXPECT_TRUE(data->isAcked());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
  dialog.setRobotId(1);
  EXPECT_FALSE(dialog.isVisible());

  // Do not show again: later downloads still move the cursor, not the dialog.
  dialog.show();
  dialog.doNotShowCheckBox()->setChecked(true);
  dialog.hide();
  EXPECT_FALSE(KxQOptionalMessageBox::isShowMessage(KxQDownloadStatusDialog::SHOW_KEY));
  data->addDownloadInfo("again", KxQDownloadStatusData::ADD_TYPE_NOTICE);
  ASSERT_TRUE(waitFor([&] { return dialog.isOverrideCursorSet(); }));
  EXPECT_FALSE(dialog.isVisible());
  dialog.setRobotId(0);
  EXPECT_FALSE(dialog.isOverrideCursorSet());
  EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
  KxQOptionalMessageBox::setShowMessage(KxQDownloadStatusDialog::SHOW_KEY, true);
}

TEST_F(RobotDialogTest, RobotBoxShowsTheRobotWithItsWaitCountdownAndCopiesIt)
{
  ASSERT_NE(nullptr, connect({"update", "waitTaskState", "pauseTaskState", "stop"},
                             [](RobotState &s) { s.waitState = 150; }));
  ASSERT_NE(nullptr, statusWith(KxQRobotStatusData::WAIT_STATE));
  KxQRobotData *data = link->toolkit->getRobotData();
  ASSERT_NE(nullptr, data);
  KxQRobotBox box(nullptr, nullptr, "box", Qt::WindowFlags(),
                  KxQRobotBox::STATUS | KxQRobotBox::MODE | KxQRobotBox::POSITION,
                  KxQRobotBox::HEADING_IN_DEGREES | KxQRobotBox::SHOW_WAIT_TIME);
  box.setRobotData(data);
  ASSERT_TRUE(waitFor([&] { return box.statusField()->text().startsWith("Idle  ("); }))
      << box.statusField()->text().toStdString();
  EXPECT_TRUE(box.isEnabled());
  EXPECT_TRUE(box.statusField()->text().endsWith("minutes)") ||
              box.statusField()->text().endsWith("minute)"));
  EXPECT_EQ(QString("Ready"), box.modeField()->text());
  EXPECT_EQ(QString("0 deg"), box.headingField()->text());

  QMetaObject::invokeMethod(&box, "handleCopyAll");
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("Status:\tIdle  (")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("Mode:\tReady\n"));
  EXPECT_TRUE(copied.endsWith("Velocity:\t0 mm/sec\n"));

  box.setRobotData(nullptr);
  EXPECT_FALSE(box.isEnabled());
  EXPECT_TRUE(box.statusField()->text().isEmpty());
}

TEST(RobotBox, WaitTimesAndFieldGroups)
{
  struct Row
  {
    int seconds;
    const char *text;
  };
  for (const Row &row : {Row{-1, "Waiting"}, Row{0, "Waiting"}, Row{1, "Waiting  (1 second)"},
                         Row{59, "Waiting  (59 seconds)"}, Row{60, "Waiting  (1 minute)"},
                         Row{119, "Waiting  (1 minute)"}, Row{120, "Waiting  (2 minutes)"},
                         Row{179, "Waiting  (2 minutes)"}})
    EXPECT_EQ(QString(row.text), KxQRobotBox::withWaitTime("Waiting", row.seconds));

  KxQRobotBox modeOnly(nullptr, nullptr, nullptr, Qt::WindowFlags(), KxQRobotBox::MODE, 0);
  EXPECT_EQ(1, modeOnly.popupMenu()->actions().count());
  EXPECT_FALSE(modeOnly.isEnabled());
  KxQRobotBox all(nullptr, nullptr, nullptr, Qt::WindowFlags(), 15,
                  KxQRobotBox::EXTENDED_STATUS_BUTTON | KxQRobotBox::EXTENDED_STATUS_SHOWN);
  EXPECT_EQ(2, all.popupMenu()->actions().count());
  EXPECT_TRUE(all.statusField()->isHidden());
  EXPECT_FALSE(all.extendedStatusField()->isHidden());
  EXPECT_EQ(QString("-"), all.extendedStatusButton()->text());
}

TEST(InputTextDialog, RequiredTextHoldsOkBackAndGetTextAnswers)
{
  KxQInputTextDialog required("Map", "Name:", QLineEdit::Normal, "", false, true, 512);
  EXPECT_FALSE(required.okButton()->isEnabled());
  EXPECT_EQ(512, required.lineEdit()->maxLength());
  QTest::keyClicks(required.lineEdit(), "a");
  EXPECT_TRUE(required.okButton()->isEnabled());
  QTest::keyClick(required.lineEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(required.okButton()->isEnabled());
  KxQInputTextDialog free("Map", "Name:", QLineEdit::Password, "", true, false, 0);
  EXPECT_TRUE(free.okButton()->isEnabled());
  EXPECT_EQ(QLineEdit::Password, free.lineEdit()->echoMode());
  EXPECT_EQ(32767, free.lineEdit()->maxLength());

  // Drives the next modal dialog: types the text, then OK or Cancel.
  auto answer = [](const QString &text, bool isOk)
  {
    QTimer::singleShot(0,
                       [text, isOk]
                       {
                         auto *dialog =
                             qobject_cast<KxQInputTextDialog *>(QApplication::activeModalWidget());
                         if (dialog == nullptr)
                           return;
                         dialog->lineEdit()->setText(text);
                         (isOk ? dialog->okButton() : dialog->cancelButton())->click();
                       });
  };
  bool ok = false;
  answer("scan7", true);
  EXPECT_EQ(QString("scan7"), KxQInputTextDialog::getText("Scan", "Number:", &ok));
  EXPECT_TRUE(ok);
  answer("ignored", false);
  EXPECT_TRUE(KxQInputTextDialog::getText("Scan", "Number:", &ok).isNull());
  EXPECT_FALSE(ok);
  answer("", true);
  EXPECT_EQ(QString(""), KxQInputTextDialog::getText("Scan", "Number:"));
  flushEvents();
}

TEST(DialogWithRobotId, StartsWithoutRobotAndDeletesItselfOnClose)
{
  class Derived : public KxQDialogWithRobotId
  {
  public:
    void setRobotId(int robotId) override
    {
      ++calls;
      KxQDialogWithRobotId::setRobotId(robotId);
    }
    int calls = 0;
  };
  QPointer<Derived> dialog = new Derived;
  EXPECT_EQ(KxQ::NULL_ROBOT_ID, dialog->robotId());
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
  QMetaObject::invokeMethod(dialog.data(), "setRobotId", Q_ARG(int, 4));
  EXPECT_EQ(1, dialog->calls);
  EXPECT_EQ(4, dialog->robotId());
  dialog->show();
  dialog->close();
  flushEvents();
  EXPECT_TRUE(dialog.isNull());
}
