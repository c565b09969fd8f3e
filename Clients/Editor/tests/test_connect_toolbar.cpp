// The main window's connect tool bar against the robot-server fixture:
// validation of the server text, connecting and disconnecting, the error
// boxes, Esc, the login after a refused password, the window buttons and
// the record of the robots' windows; the validators and the status monitor.

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEClientSubRobotToolkit.h"
#include "FWEClient/FWEToolkitInitStatusMonitor.h"
#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEEscCancelConnectFilter.h"
#include "FWEWidgets/FWEInchesValidator.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileUserPrefs.h"
#include "FWEWidgets/FWERegExpValidator.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQCheckColorBox.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ctb
{
using kxqtest::flushEvents;
using kxqtest::waitFor;

FWEMainWindow *mainWindow()
{
  return FWEMainWindow::getIt();
}

FWEToolBarRobotServer *bar()
{
  return qobject_cast<FWEToolBarRobotServer *>(mainWindow()->toolBar(0));
}

/// Runs action once, on the GUI thread, as soon as cond holds (also while a
/// modal box or a connect waits).
class When : public QObject
{
public:
  When(std::function<bool()> cond, std::function<void()> action)
      : myCond(std::move(cond)), myAction(std::move(action))
  {
    myTimer.setInterval(10);
    QObject::connect(&myTimer, &QTimer::timeout, this,
                     [this]
                     {
                       if (myIsDone || !myCond())
                         return;
                       myIsDone = true;
                       myTimer.stop();
                       myAction();
                     });
    myTimer.start();
  }
  bool isDone() const { return myIsDone; }

private:
  std::function<bool()> myCond;
  std::function<void()> myAction;
  QTimer myTimer;
  bool myIsDone = false;
};

QMessageBox *visibleBox(const QString &objectName = QString())
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible() && (objectName.isEmpty() || box->objectName() == objectName))
        return box;
  return nullptr;
}

QList<QMessageBox *> visibleBoxes(const QString &objectName)
{
  QList<QMessageBox *> boxes;
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible() && box->objectName() == objectName)
        boxes.append(box);
  return boxes;
}

/// Answers every modal information box with OK and keeps its text.
class InfoBoxes : public QObject
{
public:
  InfoBoxes()
  {
    myTimer.setInterval(10);
    QObject::connect(&myTimer, &QTimer::timeout, this,
                     [this]
                     {
                       QWidget *modal = QApplication::activeModalWidget();
                       if (auto *box = qobject_cast<QMessageBox *>(modal))
                       {
                         texts << box->text();
                         box->done(QMessageBox::Ok);
                       }
                       else if (auto *own = qobject_cast<KxQMessageBox *>(modal))
                       {
                         texts << own->text();
                         own->done(0);
                       }
                     });
    myTimer.start();
  }
  QStringList texts;

private:
  QTimer myTimer;
};

std::vector<fwtest::ConfigSection> robotConfig()
{
  fwtest::ConfigSection motion;
  motion.name = "Motion";
  motion.category = "Robot Operation";
  motion.params.push_back(fwtest::ConfigParam::Int("MaxSpeed", 500, 0, 5000));
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "current.map"));
  return {motion, files};
}

QList<FWEEditWindow *> robotWindows(int robotId)
{
  QList<FWEEditWindow *> windows;
  for (const QPointer<FWEEditWindow> &window : mainWindow()->findRemoteEditWindows(robotId))
    if (!window.isNull() && !window->isClosing())
      windows.append(window.data());
  return windows;
}

void closeAllEditWindows()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible())
        box->close();
  mainWindow()->mdiArea()->closeAllSubWindows();
  waitFor([] { return mainWindow()->mdiArea()->subWindowList().isEmpty(); });
  flushEvents();
}

/// One robot on the fixture, with a configuration naming a map and the map
/// file; the tool bar logs in with an empty user and password.
class Robot
{
public:
  explicit Robot(bool isStart = true)
  {
    QDir().mkpath(QString::fromStdString(dir.dir()));
    dir.write("current.map", "2D-Map\nMinPos: 0 0\nMaxPos: 10 10\nNumPoints: 0\nDATA\n");
    server.login().protocolVersion = "4VYQ";
    server.login().user = "";
    server.login().password = "";
    robot.offer({"update", "stop"});
    if (isStart)
      server.start();
  }
  // The toolkits end while the server still answers: a connection the
  // server drops is taken for a robot restarting, and reconnected.
  ~Robot() { kxqtest::clearToolkits(); }
  Robot(const Robot &) = delete;
  Robot &operator=(const Robot &) = delete;

  QString text() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

  fwtest::TempDir dir{"fwe_connect_bar"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir()};
  fwtest::RobotConfigService config{server, robotConfig(), robotConfig(),
                                    fwtest::RobotConfigService::allNames()};
};

void setChecks(bool fleet, bool config, bool map, bool portalis)
{
  const bool states[FWEFileFormats::TARGET_COUNT] = {fleet, config, map, false, portalis, false};
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    if (KxQCheckToolButton *button = bar()->targetButton(target))
      button->setOn(states[target]);
}

/// Types the text into the server box and clicks Connect; returns when the
/// connect has ended.
void connectTo(const QString &text)
{
  bar()->serverComboBox()->setEditText(text);
  bar()->connectButton()->click();
}

class FWEConnectToolBarTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEWindowKinds::registerAll();
    mainWindow()->resize(1100, 800);
    mainWindow()->show();
    flushEvents();
  }

  void SetUp() override
  {
    ASSERT_NE(nullptr, bar());
    FWEToolkitInitializer::getIt()->setInitStatusTarget(nullptr);
  }

  void TearDown() override
  {
    closeAllEditWindows();
    bar()->serverComboBox()->setEditText(QString());
    kxqtest::clearToolkits();
    flushEvents();
    setChecks(false, true, false, false);
    flushEvents();
  }
};
} // namespace ctb

using namespace ctb;

TEST_F(FWEConnectToolBarTest, ToolBarSitsInTheMainWindowWithItsButtons)
{
  FWEToolBarRobotServer *tools = bar();
  EXPECT_EQ(QStringLiteral("ConnectTools"), tools->objectName());
  EXPECT_EQ(QStringLiteral("/ToolBar/RobotServer/"), tools->settingsGroup());
  EXPECT_EQ(QStringLiteral("Connect Tools"), tools->windowTitle());
  EXPECT_EQ(QStringLiteral("&Connect"), tools->connectButton()->text());
  ASSERT_NE(nullptr, tools->serverComboBox());
  EXPECT_TRUE(tools->serverComboBox()->isEditable());
  EXPECT_EQ(255, tools->serverComboBox()->lineEdit()->maxLength());
  const char *texts[FWEFileFormats::TARGET_COUNT] = {"Fleet", "Config",   "Map",
                                                     nullptr, "Portalis", nullptr};
  int width = -1;
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
  {
    KxQCheckToolButton *button = tools->targetButton(target);
    if (texts[target] == nullptr)
    {
      EXPECT_EQ(nullptr, button);
      continue;
    }
    ASSERT_NE(nullptr, button) << texts[target];
    EXPECT_EQ(QString::fromLatin1(texts[target]), button->text());
    EXPECT_FALSE(button->isToolButtonEnabled()) << texts[target];
    EXPECT_TRUE(button->isVisible());
    if (width >= 0)
    {
      EXPECT_EQ(width, button->width());
    }
    width = button->width();
  }
  if (!qEnvironmentVariableIsEmpty("FW_SCREENSHOT_DIR"))
    kxqtest::saveShot(tools, "connect_toolbar");
}

TEST_F(FWEConnectToolBarTest, BadServerTextsAreRefusedBeforeAnythingConnects)
{
  struct Case
  {
    const char *text;
    const char *message;
  } cases[] = {
      {"", "Please enter the name or IP address of your robot or"},
      {"<Server>", "Please enter the name or IP address of your robot or"},
      {"host:7x", "'7x' is not a valid server port."},
      {"host:0", "'0' is not a valid server port."},
      {"host:70000", "'70000' is not a valid server port."},
      {"host:4294967298", "'4294967298' is not a valid server port."},
      {"host:", "'' is not a valid server port."},
      {"256.1.1.1", "'256.1.1.1' is not a valid IP address."},
  };
  QSignalSpy connecting(FWEToolkitInitializer::getIt(), SIGNAL(connectingToRobotId(int)));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    InfoBoxes boxes;
    connectTo(QString::fromLatin1(c.text));
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_TRUE(boxes.texts.first().startsWith(QString::fromLatin1(c.message)))
        << qPrintable(boxes.texts.first());
    EXPECT_TRUE(bar()->isEnabled());
  }
  EXPECT_EQ(0, connecting.count());
  EXPECT_TRUE(KxQEnv::getIt()->robotIds(false).isEmpty());

  // Typed: characters outside a server text are refused as they come, and
  // a blank at either end vanishes.
  QLineEdit *edit = bar()->serverComboBox()->lineEdit();
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("bad_host!"));
  EXPECT_EQ(QStringLiteral("bad_host"), edit->text());
  QTest::keyClicks(edit, QStringLiteral(" "));
  EXPECT_EQ(QStringLiteral("bad_host"), edit->text());
  edit->clear();
}

TEST(FWEConnectValidators, ServerTextAndInches)
{
  FWERegExpValidator server(QRegExp(QStringLiteral("^(\\s)*[\\w\\.\\-\\:]*(\\s)*$")));
  struct Case
  {
    const char *text;
    const char *tidied;
    QValidator::State state;
  } cases[] = {{"  host:7272 ", "host:7272", QValidator::Acceptable},
               {"ho st", "ho st", QValidator::Invalid},
               {"a\t\tb", "a b", QValidator::Invalid},
               {"robot-1.plant", "robot-1.plant", QValidator::Acceptable}};
  for (const Case &c : cases)
  {
    QString text = QString::fromLatin1(c.text);
    int pos = text.size();
    EXPECT_EQ(c.state, server.validate(text, pos)) << c.text;
    EXPECT_EQ(QString::fromLatin1(c.tidied), text);
  }

  // The inches validator names the rule that failed.
  class Inches : public FWEInchesValidator
  {
  public:
    QStringList messages;

  protected:
    void showInvalidInputMessage(const QString &message) const override
    {
      const_cast<Inches *>(this)->messages << message;
      FWEInchesValidator::showInvalidInputMessage(message);
    }
  };
  const fwtest::ScopedValue<int> units(&KxQ::setCoordDisplay, KxQ::COORD_DISPLAY_FEET_INCHES,
                                       KxQ::coordDisplay());
  Inches inches;
  struct Refusal
  {
    const char *text;
    const char *message;
  } refusals[] = {
      {"2.5/8", "Either a decimal (.) or a fraction (/) may be entered, but not both."},
      {"1.2-3-4", "Either a decimal (.) or a fraction (/) may be entered, but not both."},
      {"11\" x", "Only digits and the following characters may be entered:\n\t'  \"  -  .  /"},
      {"11\" 2", "The inch symbol (\") must be at the end."},
  };
  int shown = 0;
  QString explanation;
  When box([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
           [&]
           {
             auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
             ++shown;
             explanation = modal->text();
             modal->done(QMessageBox::Ok);
           });
  for (const Refusal &r : refusals)
  {
    QString text = QString::fromLatin1(r.text);
    int pos = 0;
    EXPECT_EQ(QValidator::Invalid, inches.validate(text, pos)) << r.text;
    ASSERT_FALSE(inches.messages.isEmpty());
    EXPECT_EQ(QString::fromLatin1(r.message), inches.messages.last()) << r.text;
  }
  // The fourth refusal in a row explains the form with the examples.
  EXPECT_EQ(1, shown);
  EXPECT_TRUE(explanation.startsWith(QStringLiteral("The inch symbol (\") must be at the end.\n\n"
                                                    "Examples of valid input include:")))
      << qPrintable(explanation);
  for (const char *good : {"-2' 11-1/2\"", "2' 11.5\"", "2.5'", "11\""})
  {
    QString text = QString::fromLatin1(good);
    int pos = 0;
    EXPECT_NE(QValidator::Invalid, inches.validate(text, pos)) << good;
  }
}

TEST(FWEConnectStatusMonitor, RetryTextsTellThatEscCancels)
{
  FWEToolkitInitStatusMonitor monitor(nullptr);
  QStatusBar *status = mainWindow()->statusBar();
  monitor.handleErrorMessageChanged(QStringLiteral("Could not connect to robot R.\nRetrying..."));
  EXPECT_EQ(QStringLiteral("Could not connect to robot R.\nRetrying... ('Esc' to cancel.)"),
            status->currentMessage());
  monitor.handleErrorMessageChanged(QStringLiteral("Robot R refused"));
  EXPECT_EQ(QStringLiteral("Robot R refused"), status->currentMessage());
  monitor.handleErrorMessageChanged(QString());
  EXPECT_TRUE(status->currentMessage().isEmpty());
  EXPECT_FALSE(monitor.handleInvalidUserInfo(1));
}

TEST_F(FWEConnectToolBarTest, ConnectOpensTheCheckedWindowsAndDisconnectClosesThem)
{
  Robot r;
  setChecks(false, true, true, false);
  // Blanks around the text are tidied before it is checked and kept.
  connectTo(QStringLiteral("  ") + r.text() + QStringLiteral(" "));
  const int robotId = bar()->currentRobotId();
  ASSERT_NE(0, robotId);
  EXPECT_EQ(r.text(), bar()->lastConnectText());
  EXPECT_EQ(QStringLiteral("Dis&connect"), bar()->connectButton()->text());
  EXPECT_GE(bar()->serverComboBox()->findText(r.text()), 0);
  EXPECT_EQ(r.text(), KxQEnv::getIt()->robotServerUserPrefs()->getCurrent());
  EXPECT_FALSE(bar()->isEscCancelEnabled());
  EXPECT_TRUE(bar()->isEnabled());
  // The box shows the robot's whole name and port.
  flushEvents();
  QLineEdit *edit = bar()->serverComboBox()->lineEdit();
  EXPECT_EQ(r.text(), edit->text());
  EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(r.text()) +
                               2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));

  // The configuration window at once, the map once the checker knows it.
  ASSERT_TRUE(waitFor(
      [&]
      {
        return mainWindow()->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET) !=
                   nullptr &&
               mainWindow()->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET) != nullptr;
      }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        return bar()->hasTargetWindow(robotId, FWEFileFormats::CONFIG_TARGET) &&
               bar()->hasTargetWindow(robotId, FWEFileFormats::MAP_TARGET);
      }));
  EXPECT_TRUE(bar()->targetButton(FWEFileFormats::CONFIG_TARGET)->isExtra());
  EXPECT_TRUE(bar()->targetButton(FWEFileFormats::CONFIG_TARGET)->isToolButtonEnabled());
  EXPECT_FALSE(bar()->targetButton(FWEFileFormats::PORTALIS_TARGET)->isExtra());
  EXPECT_EQ(nullptr, bar()->connectWindowBox() != nullptr && bar()->connectWindowBox()->isVisible()
                         ? bar()->connectWindowBox()
                         : nullptr);
  if (!qEnvironmentVariableIsEmpty("FW_SCREENSHOT_DIR"))
    kxqtest::saveShot(mainWindow(), "connect_toolbar_connected");

  // Disconnect: the windows close, then the connection.
  bar()->connectButton()->click();
  ASSERT_TRUE(waitFor([&] { return robotWindows(robotId).isEmpty(); }));
  ASSERT_TRUE(r.server.waitFor([&] { return true; }));
  ASSERT_TRUE(waitFor([&] { return r.server.loggedInConnections().empty(); }));
  ASSERT_TRUE(waitFor([&] { return bar()->currentRobotId() == 0; }));
  EXPECT_EQ(QStringLiteral("&Connect"), bar()->connectButton()->text());
}

TEST_F(FWEConnectToolBarTest, NoCheckedWindowGivesTheHintAndRobotNamesReadLiterally)
{
  Robot r;
  setChecks(false, false, false, false);
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), true);
  connectTo(r.text());
  const int robotId = bar()->currentRobotId();
  ASSERT_NE(0, robotId);
  ASSERT_NE(nullptr, bar()->connectWindowBox());
  EXPECT_TRUE(bar()->connectWindowBox()->isVisible());
  EXPECT_TRUE(
      bar()->connectWindowBox()->text().startsWith(QStringLiteral("<p>To edit the settings for ")));
  EXPECT_TRUE(robotWindows(robotId).isEmpty());
  bar()->connectWindowBox()->close();

  // A robot named in markup: its name is text in every box.
  Robot marked;
  const int markedId = FWEToolkitInitializer::getIt()->connectToServer(
      KxQUserInfo(QString(), QString()),
      KxQRobotServerInfo(QStringLiteral("127.0.0.1"), marked.server.port(),
                         QStringLiteral("<b>R</b>")));
  ASSERT_NE(0, markedId);
  bar()->showConnectWindowMessage(markedId);
  EXPECT_TRUE(bar()->connectWindowBox()->text().contains(QStringLiteral("&lt;b&gt;R&lt;/b&gt;")))
      << qPrintable(bar()->connectWindowBox()->text());
  bar()->connectWindowBox()->close();

  bar()->serverComboBox()->setEditText(QStringLiteral("<b>R</b>"));
  ASSERT_EQ(markedId, bar()->currentRobotId());
  EXPECT_TRUE(bar()->targetButton(FWEFileFormats::MAP_TARGET)->isToolButtonEnabled());

  // Errors of that robot go into one box, as plain text; Cancel ends it.
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(markedId);
  QObject::connect(toolkit, SIGNAL(errorMessageChanged(QString)), bar(),
                   SLOT(handleErrorMessageChanged(QString)));
  QMetaObject::invokeMethod(toolkit, "setErrorMessage", Qt::DirectConnection,
                            Q_ARG(QString, QStringLiteral("Lost <b>R</b>")));
  QMetaObject::invokeMethod(toolkit, "setErrorMessage", Qt::DirectConnection,
                            Q_ARG(QString, QStringLiteral("Still lost <b>R</b>")));
  ASSERT_TRUE(waitFor([&] { return bar()->messageBox(QStringLiteral("<b>R</b>")) != nullptr; }));
  QMessageBox *box = bar()->messageBox(QStringLiteral("<b>R</b>"));
  EXPECT_EQ(Qt::PlainText, box->textFormat());
  EXPECT_EQ(QStringLiteral("Still lost <b>R</b>"), box->text());
  EXPECT_EQ(1, visibleBoxes(QStringLiteral("connectMessageBox")).size());
  ASSERT_NE(nullptr, box->button(QMessageBox::Cancel));
  box->button(QMessageBox::Cancel)->click();
  EXPECT_EQ(QStringLiteral("Cancelling <b>R</b>"), mainWindow()->statusBar()->currentMessage());
  EXPECT_TRUE(toolkit->isShuttingDown());
  // Cancelled, the robot is not connected again behind the user.
  EXPECT_FALSE(FWERobotRestartManager::getIt()->isServerRestarting(QStringLiteral("<b>R</b>")));
  EXPECT_TRUE(waitFor([&] { return bar()->messageBox(QStringLiteral("<b>R</b>")) == nullptr; }));

  // The fleet view of a robot without the queuing manager opens after a box
  // that names the robot as text.
  Robot plain;
  const int plainId = FWEToolkitInitializer::getIt()->connectToServer(
      KxQUserInfo(QString(), QString()),
      KxQRobotServerInfo(QStringLiteral("127.0.0.1"), plain.server.port(),
                         QStringLiteral("<i>F</i>")));
  ASSERT_NE(0, plainId);
  bar()->serverComboBox()->setEditText(QStringLiteral("<i>F</i>"));
  ASSERT_EQ(plainId, bar()->currentRobotId());
  EXPECT_TRUE(bar()->targetButton(FWEFileFormats::UNKNOWN_TARGET)->isToolButtonEnabled());
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/fleetWindowNoQM"), true);
  InfoBoxes boxes;
  bar()->checkShowFleet(plainId, false);
  ASSERT_TRUE(waitFor([&] { return !boxes.texts.isEmpty(); }));
  EXPECT_TRUE(boxes.texts.first().contains(
      QStringLiteral("limited functionality for &lt;i&gt;F&lt;/i&gt;")))
      << qPrintable(boxes.texts.first());
  EXPECT_TRUE(waitFor([&] { return robotWindows(plainId).size() == 1; }));
}

TEST_F(FWEConnectToolBarTest, AClosedPortRetriesInABoxAndEscGivesUp)
{
  Robot r;
  const QString text = r.text();
  r.server.stop();
  setChecks(false, true, false, false);
  QString boxText;
  bool hadCancel = false;
  bool wasFiltering = false;
  bool wasDisabled = false;
  // While the connect waits: the retry text in the robot's box, then Esc.
  When esc([&]
           { return bar()->messageBox(text) != nullptr && bar()->messageBox(text)->isVisible(); },
           [&]
           {
             QMessageBox *box = bar()->messageBox(text);
             boxText = box->text();
             hadCancel = box->button(QMessageBox::Cancel) != nullptr;
             wasFiltering = bar()->isEscCancelEnabled() && bar()->escCancelFilter() != nullptr;
             wasDisabled = !bar()->isEnabled();
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(mainWindow(), &press);
           });
  connectTo(text);
  ASSERT_TRUE(esc.isDone());
  EXPECT_TRUE(boxText.contains(QStringLiteral("Retrying..."))) << qPrintable(boxText);
  EXPECT_TRUE(hadCancel);
  EXPECT_TRUE(wasFiltering);
  EXPECT_TRUE(wasDisabled);
  EXPECT_EQ(0, bar()->currentRobotId());
  EXPECT_TRUE(bar()->isEnabled());
  EXPECT_FALSE(bar()->isEscCancelEnabled());
  EXPECT_TRUE(waitFor([&] { return bar()->messageBox(text) == nullptr; }));
  // A failed connect does not enter the history.
  EXPECT_NE(text, KxQEnv::getIt()->robotServerUserPrefs()->getCurrent());
}

TEST_F(FWEConnectToolBarTest, ARefusedPasswordOpensTheLoginDialogForThatServer)
{
  Robot r(false);
  const std::string password = "pw7Qz.unique";
  r.server.login().user = "operator";
  r.server.login().password = password;
  ASSERT_TRUE(r.server.start());
  setChecks(false, true, false, false);
  kxqtest::MessageCapture messages;
  fwtest::LogCapture log;
  QSignalSpy displayed(FWEToolkitInitializer::getIt(),
                       SIGNAL(loginDialogDisplayedChanged(QString)));
  QString serverShown;
  bool serverEnabled = true;
  bool noErrorBox = false;
  When login([] { return bar()->loginDialog() != nullptr && bar()->loginDialog()->isVisible(); },
             [&]
             {
               FWERobotLoginDialog *dialog = bar()->loginDialog();
               KxQLoginInfoBox *box = dialog->loginBox();
               serverShown = box->serverText();
               serverEnabled = box->serverCombo()->isEnabled();
               noErrorBox = bar()->messageBox(r.text()) == nullptr;
               EXPECT_TRUE(bar()->isLoginDialogDisplayed());
               EXPECT_TRUE(FWEToolkitInitializer::getIt()->isLoginDialogDisplayed(r.text()));
               EXPECT_EQ(QLineEdit::Password, box->passwordField()->echoMode());
               box->userNameCombo()->setEditText(QStringLiteral("operator"));
               QTest::keyClicks(box->passwordField(), QString::fromStdString(password));
               dialog->connectButton()->click();
             });
  connectTo(r.text());
  ASSERT_TRUE(login.isDone());
  EXPECT_EQ(r.text(), serverShown);
  EXPECT_FALSE(serverEnabled);
  EXPECT_TRUE(noErrorBox);
  EXPECT_FALSE(bar()->isLoginDialogDisplayed());
  EXPECT_EQ(2, displayed.count());
  const int robotId = bar()->currentRobotId();
  ASSERT_NE(0, robotId);
  EXPECT_EQ(QStringLiteral("Dis&connect"), bar()->connectButton()->text());
  ASSERT_TRUE(waitFor(
      [&] {
        return mainWindow()->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET) !=
               nullptr;
      }));

  // The password is in no log line and in no settings file.
  KxQEnv::getIt()->robotServerUserPrefs()->saveState();
  KxQEnv::getIt()->userNameUserPrefs()->saveState();
  flushEvents();
  for (const std::string &line : log.lines())
    EXPECT_EQ(std::string::npos, line.find(password)) << line;
  EXPECT_EQ(0, messages.count(QString::fromStdString(password)));
  QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext())
  {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(password)))
        << qPrintable(file.fileName());
  }
}

TEST_F(FWEConnectToolBarTest, AProtocolRefusalGivesAnOkBoxEachTime)
{
  Robot r(false);
  r.server.setRejection(4, "");
  ASSERT_TRUE(r.server.start());
  struct Closer
  {
    ~Closer()
    {
      for (QMessageBox *box : visibleBoxes(QStringLiteral("versionMessageBox")))
        box->close();
    }
  } closer;
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    connectTo(r.text());
    EXPECT_EQ(0, bar()->currentRobotId());
    ASSERT_TRUE(waitFor(
        [&] { return visibleBoxes(QStringLiteral("versionMessageBox")).size() == attempt; }));
    EXPECT_EQ(nullptr, bar()->messageBox(r.text()));
    EXPECT_NE(nullptr,
              visibleBoxes(QStringLiteral("versionMessageBox")).first()->button(QMessageBox::Ok));
  }
  for (QMessageBox *box : visibleBoxes(QStringLiteral("versionMessageBox")))
    box->close();
}

TEST_F(FWEConnectToolBarTest, TheLastWindowOfARobotEndsItsConnection)
{
  Robot r;
  setChecks(false, true, false, false);
  connectTo(r.text());
  const int robotId = bar()->currentRobotId();
  ASSERT_NE(0, robotId);
  const QString name = KxQEnv::getIt()->robotName(robotId);
  ASSERT_TRUE(
      waitFor([&] { return bar()->hasTargetWindow(robotId, FWEFileFormats::CONFIG_TARGET); }));
  FWEEditWindow *config = bar()->targetWindow(robotId, FWEFileFormats::CONFIG_TARGET);
  FWEEditWindow *map = mainWindow()->addNewRemoteEditWindow(name, FWEFileFormats::MAP_FORMAT);
  ASSERT_NE(nullptr, map);
  ASSERT_TRUE(waitFor([&] { return bar()->countRobotWindows(robotId) == 2; }));
  EXPECT_TRUE(bar()->targetButton(FWEFileFormats::MAP_TARGET)->isExtra());

  // A second robot's window made active makes that robot current.
  Robot other;
  const int otherId = FWEToolkitInitializer::getIt()->connectToServer(
      KxQUserInfo(QString(), QString()), KxQRobotServerInfo(other.text()));
  ASSERT_NE(0, otherId);
  FWEEditWindow *otherMap =
      mainWindow()->addNewRemoteEditWindow(other.text(), FWEFileFormats::MAP_FORMAT);
  ASSERT_NE(nullptr, otherMap);
  // (As the main window reports an activation.)
  bar()->handleEditWindowActivated(otherMap);
  ASSERT_TRUE(waitFor([&] { return bar()->currentRobotId() == otherId; }));
  EXPECT_EQ(other.text(), bar()->serverComboBox()->currentText());
  bar()->handleEditWindowActivated(map);
  ASSERT_TRUE(waitFor([&] { return bar()->currentRobotId() == robotId; }));
  EXPECT_EQ(r.text(), bar()->serverComboBox()->currentText());

  // Closing one of two windows activates the other.
  map->parentWidget()->close();
  ASSERT_TRUE(waitFor([&] { return mainWindow()->activeEditWindow() == config; }));
  EXPECT_EQ(1, bar()->countRobotWindows(robotId));
  EXPECT_FALSE(r.server.loggedInConnections().empty());

  // Closing the last one ends the connection; the server sees it go.
  config->parentWidget()->close();
  ASSERT_TRUE(waitFor([&] { return r.server.loggedInConnections().empty(); }));
  EXPECT_TRUE(waitFor(
      [&]
      {
        KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
        return toolkit == nullptr || toolkit->isShuttingDown();
      }));
  EXPECT_FALSE(other.server.loggedInConnections().empty());
}

TEST_F(FWEConnectToolBarTest, NoMapOrFleetWindowInTheStartUpPhase)
{
  Robot r(false);
  r.robot.offer({"startupGetState"});
  r.robot.change([](fwtest::SimulatedRobot::State &s) { s.startupState = 0; });
  ASSERT_TRUE(r.server.start());
  setChecks(true, false, true, false);
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), false);
  InfoBoxes boxes;
  connectTo(r.text());
  const int robotId = bar()->currentRobotId();
  ASSERT_NE(0, robotId);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return toolkit->getRobotStatusData()->isStatusAvailable(
                   KxQRobotStatusData::STARTUP_STATE) &&
               toolkit->getRobotStatusData()->startupState() == 0;
      }));
  bar()->checkShowMap(robotId, false);
  bar()->checkShowFleet(robotId, false);
  flushEvents();
  EXPECT_TRUE(robotWindows(robotId).isEmpty());
  EXPECT_TRUE(boxes.texts.isEmpty());
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), true);
}

TEST_F(FWEConnectToolBarTest, CheckBoxesPreferredTargetAndHistoryAreKept)
{
  setChecks(true, false, true, true);
  bar()->targetButton(FWEFileFormats::MAP_TARGET)->checkBox()->click();
  bar()->remoteTargetPrefs()->setCurrentTarget(FWEFileFormats::PORTALIS_TARGET);
  bar()->remoteTargetPrefs()->saveState();
  FWEOpenRemoteFileUserPrefs read(QStringLiteral("/ConnectRemote"));
  EXPECT_TRUE(read.isTargetSelected(FWEFileFormats::UNKNOWN_TARGET));
  EXPECT_FALSE(read.isTargetSelected(FWEFileFormats::CONFIG_TARGET));
  EXPECT_FALSE(read.isTargetSelected(FWEFileFormats::MAP_TARGET));
  EXPECT_TRUE(read.isTargetSelected(FWEFileFormats::PORTALIS_TARGET));
  EXPECT_EQ(FWEFileFormats::PORTALIS_TARGET, read.currentTarget());

  // A new tool bar shows the history sorted, the current text chosen.
  KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs();
  servers->setCurrent(QStringLiteral("zeta:7000"));
  servers->clearHistory();
  servers->setCurrent(QStringLiteral("alpha"));
  servers->setCurrent(QStringLiteral("mid.plant"));
  servers->saveState();
  KxQRobotServerUserPrefs readServers;
  EXPECT_EQ(QStringLiteral("mid.plant"), readServers.getCurrent());
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(mainWindow()->actionSet(1));
  auto *fileActions = qobject_cast<FWEActionsFile *>(mainWindow()->actionSet(0));
  std::unique_ptr<FWEToolBarRobotServer> fresh(new FWEToolBarRobotServer(
      serverActions, fileActions, KxQEnv::getIt()->userNameUserPrefs(), servers,
      QStringLiteral("/ToolBar/RobotServerTest/"), mainWindow()));
  QStringList items;
  for (int i = 0; i < fresh->serverComboBox()->count(); ++i)
    items << fresh->serverComboBox()->itemText(i);
  EXPECT_EQ(QStringList({"alpha", "mid.plant", "zeta:7000"}), items);
  EXPECT_EQ(QStringLiteral("mid.plant"), fresh->serverComboBox()->currentText());
  EXPECT_TRUE(fresh->targetButton(FWEFileFormats::PORTALIS_TARGET)->isOn());
  EXPECT_FALSE(fresh->targetButton(FWEFileFormats::CONFIG_TARGET)->isOn());
  fresh.reset();
  servers->clearHistory();
  servers->setCurrent(QString());
  servers->saveState();
}

TEST_F(FWEConnectToolBarTest, ASubRobotsLastWindowTakesItsServerEntryOnly)
{
  fwtest::SimulatedFleet fleet({"identGetConnectionID"});
  fwtest::SimulatedFleet::Entry entry = fleet.startRobot("Sub1", {"identSetConnectionID", "stop"});
  fleet.list(entry);
  ASSERT_TRUE(fleet.startCentral());
  KxQEnv *env = KxQEnv::getIt();
  auto *central =
      new FWEClientRobotToolkit(env->nextRobotId(), KxQUserInfo("operator", "secret"),
                                KxQRobotServerInfo("127.0.0.1", fleet.central().port(), "Central"));
  KxQRobotToolkit::setIt(central);
  central->requestRestart();
  ASSERT_TRUE(waitFor([&] { return central->isInit() && central->isCentralServer(); }));
  auto *sub = FWEClientSubRobotToolkit::create(
      env->nextRobotId(), KxQUserInfo("operator", "secret"),
      KxQRobotServerInfo("127.0.0.1", entry.port, QStringLiteral("Sub1")), central);
  KxQRobotToolkit::setIt(sub);
  sub->requestRestart();
  ASSERT_TRUE(waitFor([&] { return sub->isInit() && sub->isConnected(); }));

  FWEEditWindow *window =
      mainWindow()->addNewRemoteEditWindow(QStringLiteral("Sub1"), FWEFileFormats::MAP_FORMAT);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(waitFor([&] { return bar()->countRobotWindows(sub->robotId()) == 1; }));
  // (As the main window reports an activation.)
  bar()->handleEditWindowActivated(window);
  const int index = bar()->serverComboBox()->findText(QStringLiteral("Sub1"));
  ASSERT_GE(index, 0);
  EXPECT_EQ(sub->fullServerHostName(), bar()->serverComboBox()->itemData(index).toString());
  EXPECT_EQ(sub->robotId(), bar()->currentRobotId());

  window->parentWidget()->close();
  ASSERT_TRUE(
      waitFor([&] { return bar()->serverComboBox()->findText(QStringLiteral("Sub1")) < 0; }));
  flushEvents();
  EXPECT_FALSE(sub->isShuttingDown());
  EXPECT_FALSE(central->isShuttingDown());
}
