// The safety commissioning wizard against a simulated robot with safety
// systems: the ESTOP and safety-laser runs driven through the wizard's
// buttons, the Drive button, cancelling, the finish page and the
// certificate. With FW_SCREENSHOT_DIR set, the pages are photographed there.

#include "FWEGui/FWEMainWindow.h"
#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardFinishPage.h"
#include "FWESafety/FWESafetyWizardIntroPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmEStopPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmZonesPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserErrorPage.h"
#include "FWESafety/FWESafetyWizardSpeedZonesWidget.h"
#include "FWESafety/FWESafetyWizardTriggeredStateWidget.h"
#include "FWESafety/FWESafetyWizardUserPrefs.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "fwtesting/SimulatedSafetySystem.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef KxQSafetyStatusData Safety;
typedef fwtest::SimulatedSafetySystem Sim;
using kxqtest::waitFor;

/// A client commander whose drive stops fail while stopsToFail is above 0.
class StopFailingCommander : public KxQClientRobotCommander
{
public:
  using KxQClientRobotCommander::KxQClientRobotCommander;
  using KxQClientRobotCommander::sendCommand;
  bool sendCommand(int id, int value) override
  {
    if (id == KxQRobotCommands::SAFETY_LASER_TEST_DRIVE && value == 0 && stopsToFail > 0)
    {
      --stopsToFail;
      ++failedStops;
      return false;
    }
    return KxQClientRobotCommander::sendCommand(id, value);
  }
  std::atomic<int> stopsToFail{0};
  std::atomic<int> failedStops{0};
};

class StopFailingToolkit : public KxQClientRobotToolkit
{
public:
  using KxQClientRobotToolkit::KxQClientRobotToolkit;
  KxQRobotCommander *getRobotCommander() override
  {
    KxQRobotCommander *commander = myRobotCommander.load();
    if (commander != nullptr)
      return commander;
    return adoptCommander(new StopFailingCommander(myRobotId, robotName(), clientBase()));
  }
};

const std::vector<std::string> SAFETY_NAMES = {
    "safetyStatusEStop", "safetyStatusSafetyLaser", "queryMotors", "safetyTestStart",
    "safetyTestFinish",  "safetyLaserTestDrive",    "stop"};

/// A robot with safety systems, connected, and its wizard (made by open()).
template <class Toolkit = KxQClientRobotToolkit>
struct SafetyRigOf
{
  SafetyRigOf(const QString &name, int eStopState = Sim::UNKNOWN, int laserState = Sim::UNKNOWN,
              const std::string &model = "HX")
      : link(SAFETY_NAMES, 1, name), safety(link.robot, eStopState, laserState, model)
  {
  }
  ~SafetyRigOf()
  {
    delete wizard;
    kxqtest::flushEvents();
  }

  /// Connects and waits for the safety and motors status.
  bool connect()
  {
    if (link.connect() == nullptr)
      return false;
    KxQRobotStatusData *status = link.toolkit->getRobotStatusData();
    Safety *data = link.toolkit->getSafetyStatusData();
    return status != nullptr && data != nullptr &&
           waitFor(
               [&] {
                 return data->isInitialized() &&
                        status->isStatusAvailable(KxQRobotStatusData::MOTORS);
               });
  }

  /// The robot's answers are waited for as long as the application does,
  /// unless a test times them out itself.
  FWESafetyWizard *open(int waitMs = FWESafetyWizard::ROBOT_WAIT_MS)
  {
    if (!qEnvironmentVariable("FW_SCREENSHOT_DIR").isEmpty())
      KxQEnv::getIt()->setIconPath(kxqtest::projectIconFolder());
    wizard = new FWESafetyWizard(1, nullptr);
    wizard->setRobotWaitMs(waitMs);
    wizard->show();
    return wizard;
  }

  Safety *data() { return link.toolkit->getSafetyStatusData(); }

  void click(QWizard::WizardButton which) { wizard->button(which)->click(); }
  bool waitPage(int id, int timeoutMs = 10000)
  {
    return waitFor([&] { return wizard->currentId() == id; }, timeoutMs);
  }
  /// Waits until the data follows the simulated robot.
  bool waitState(int system, int state)
  {
    return waitFor([&] { return data()->safetyState(system) == state; });
  }

  /// The requests of a command name that reached the robot, as numbers.
  std::vector<std::vector<int>> requests(const std::string &name)
  {
    std::vector<std::vector<int>> out;
    for (const fwtest::Bytes &body : link.robot.commandBodies(name))
    {
      fwtest::BodyReader reader(body);
      std::vector<int> values;
      if (name == "safetyLaserTestDrive")
        values.push_back(reader.u8());
      else
      {
        values.push_back(reader.u16());
        if (name == "safetyTestFinish")
          values.push_back(reader.u8());
      }
      out.push_back(values);
    }
    return out;
  }
  bool waitRequests(const std::string &name, size_t count)
  {
    return waitFor([&] { return requests(name).size() >= count; });
  }
  /// Names of the commands received, in order.
  std::vector<std::string> commandNames()
  {
    std::vector<std::string> names;
    for (const fwtest::SimulatedRobot::Command &command : link.robot.commands())
      names.push_back(command.name);
    return names;
  }

  kxqtest::ToolkitLinkOf<Toolkit> link;
  Sim safety;
  FWESafetyWizard *wizard = nullptr;
};
using SafetyRig = SafetyRigOf<>;

void shoot(QWidget *widget, const QString &name)
{
  if (qEnvironmentVariable("FW_SCREENSHOT_DIR").isEmpty())
    return;
  kxqtest::flushEvents();
  kxqtest::saveShot(widget, name);
}

QString labelTexts(QWidget *page)
{
  QString all;
  for (QLabel *label : page->findChildren<QLabel *>())
    all += label->text() + "\n";
  return all;
}

/// Holds the page's Drive button until cond holds, then releases it.
template <class Page>
bool holdDrive(Page *page, const std::function<bool()> &cond)
{
  QTest::mousePress(page->driveButton(), Qt::LeftButton);
  const bool isMet = waitFor(cond, 10000);
  QTest::mouseRelease(page->driveButton(), Qt::LeftButton);
  return isMet;
}

/// Answers the next save dialog with a path typed in full; keeps the path
/// the dialog proposed.
void answerSaveDialog(const QString &path, QString *proposed = nullptr)
{
  kxqtest::whenModal<QFileDialog>(
      [path, proposed](QFileDialog *dialog)
      {
        if (proposed != nullptr)
          *proposed = dialog->selectedFiles().value(0);
        QLineEdit *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        if (name != nullptr)
          name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
      });
}

/// Runs an ESTOP test to the brakes page.
void runEStopToBrakes(SafetyRig &rig)
{
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  ASSERT_EQ(FWESafetyWizard::INTRO_PAGE, wizard->currentId());
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::ESTOP_SETUP_PAGE, wizard->currentId());
  ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
  rig.safety.pressEStopButton(true);
  ASSERT_TRUE(waitFor([&] { return rig.data()->isEStopButtonPressed(); }));
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::ESTOP_CONFIRM_BRAKES_PAGE, wizard->currentId());
}
} // namespace

TEST(FWESafetyWizardTest, OpensOnTheIntroductionAndShowsTheRobotsNameLiterally)
{
  SafetyRig rig("<b>R</b>", Sim::COMMISSIONED, Sim::UNKNOWN);
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  EXPECT_EQ(QString("<b>R</b> Safety Commissioning"), wizard->windowTitle());
  EXPECT_EQ(FWESafetyWizard::INTRO_PAGE, wizard->currentId());
  EXPECT_EQ(Qt::PlainText, wizard->subTitleFormat());
  auto *intro = qobject_cast<FWESafetyWizardIntroPage *>(wizard->currentPage());
  ASSERT_NE(nullptr, intro);
  // The laser is not commissioned: it is the default choice.
  EXPECT_TRUE(intro->radioButton(Safety::SAFETY_LASER)->isChecked());
  EXPECT_TRUE(intro->statusLabel(Safety::ESTOP)->text().contains("(Commissioned)"));
  EXPECT_FALSE(wizard->isNextTestVisible());
  EXPECT_FALSE(wizard->isConfirmQueryVisible());
  shoot(wizard, "safety_intro");
  for (int id : wizard->pageIds())
  {
    const QString texts = labelTexts(wizard->page(id));
    EXPECT_FALSE(texts.contains("<b>R</b>")) << "page " << id;
    for (QLabel *label : wizard->page(id)->findChildren<QLabel *>())
    {
      if (label->text().contains("&lt;b&gt;"))
      {
        EXPECT_EQ(Qt::RichText, label->textFormat()) << "page " << id;
      }
    }
  }
  EXPECT_TRUE(labelTexts(wizard->page(FWESafetyWizard::ESTOP_PENDING_RELEASE_PAGE))
                  .contains("robot &lt;b&gt;R&lt;/b&gt;"));
}

TEST(FWESafetyWizardTest, AnEStopRunPassesAndTheCertificateIsWrittenEscaped)
{
  fwtest::TempDir dir;
  FWEMainWindow *mainWindow = FWEMainWindow::getIt();
  SafetyRig rig(QString::fromUtf8("Ro{b}\\ot \xc3\xbc"));
  runEStopToBrakes(rig);
  FWESafetyWizard *wizard = rig.wizard;
  EXPECT_TRUE(mainWindow->isCommissioningRobot(1));
  EXPECT_EQ((std::vector<std::vector<int>>{{0}}), rig.requests("safetyTestStart"));
  EXPECT_TRUE(wizard->isConfirmQueryVisible());
  shoot(wizard, "safety_estop_brakes");
  rig.click(QWizard::CustomButton2);
  ASSERT_EQ(FWESafetyWizard::ESTOP_FINISH_PAGE, wizard->currentId());
  ASSERT_TRUE(rig.waitRequests("safetyTestFinish", 1));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}}), rig.requests("safetyTestFinish"));
  auto *finish = qobject_cast<FWESafetyWizardFinishPage *>(wizard->currentPage());
  ASSERT_NE(nullptr, finish);
  ASSERT_TRUE(waitFor([&] { return finish->certificateButton()->isVisible(); }));
  EXPECT_EQ(QString("Test Complete"), finish->subTitle());
  EXPECT_TRUE(finish->resultLabel()->text().contains("successfully completed"));
  EXPECT_TRUE(finish->resultLabel()->text().contains("Release the ESTOP button on the robot."));
  EXPECT_TRUE(wizard->isNextTestVisible());
  shoot(wizard, "safety_estop_finish");

  // The certificate: proposed in the home folder, saved to the test's.
  const QString target = QString::fromStdString(dir.dir()) + "/cert.rtf";
  QString proposed;
  answerSaveDialog(target, &proposed);
  finish->certificateButton()->click();
  EXPECT_TRUE(proposed.endsWith("EStop Safety Commissioning Certificate.rtf"));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rtf = file.readAll();
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  int depth = 0;
  for (int i = 0; i < rtf.size(); ++i)
  {
    if (rtf[i] == '\\')
      ++i; // an escaped character, or a control word's first letter
    else if (rtf[i] == '{')
      ++depth;
    else if (rtf[i] == '}')
      --depth;
    ASSERT_GE(depth, 0) << "at " << i;
  }
  EXPECT_EQ(0, depth);
  EXPECT_TRUE(rtf.contains("HX Ro\\{b\\}\\\\ot \\u252? (core serial number: SN-1"));
  EXPECT_TRUE(rtf.contains("commissioned for ESTOP operation"));
  EXPECT_TRUE(rtf.contains(QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + " }"));
  EXPECT_FALSE(rtf.contains("^date"));

  // The folder is remembered, also for the other system, and saved.
  FWESafetyWizardUserPrefs *prefs = wizard->userPrefs();
  ASSERT_NE(nullptr, prefs);
  EXPECT_EQ(QString("cert.rtf"), prefs->certificateFileName(Safety::ESTOP));
  const QString folder = QString::fromStdString(dir.dir()) + "/";
  EXPECT_EQ(folder, prefs->certificateDirName(Safety::ESTOP));
  EXPECT_EQ(folder, prefs->lastCertificateDirName());
  prefs->saveState();
  FWESafetyWizardUserPrefs reread(true);
  EXPECT_EQ(QString("cert.rtf"), reread.certificateFileName(Safety::ESTOP));
  EXPECT_EQ(folder, reread.certificateDirName(Safety::ESTOP));
  EXPECT_EQ(QString("Safety Laser Safety Commissioning Certificate.rtf"),
            reread.certificateFileName(Safety::SAFETY_LASER));
  EXPECT_TRUE(reread.certificateDirName(Safety::SAFETY_LASER).isEmpty());

  // A target that cannot be written: a box, and nothing left behind.
  const QString blocked = QString::fromStdString(dir.dir()) + "/blocked";
  ASSERT_TRUE(QDir().mkpath(blocked));
  QString proposedAgain;
  answerSaveDialog(blocked + "/missing/cert.rtf", &proposedAgain);
  {
    kxqtest::BoxAnswerer answerer("OK");
    finish->certificateButton()->click();
    ASSERT_EQ(1, answerer.texts.size());
    EXPECT_TRUE(answerer.texts[0].contains("cannot be written"));
  }
  EXPECT_EQ(QDir::cleanPath(folder + "cert.rtf"), QDir::cleanPath(proposedAgain))
      << "the last folder and name are proposed";
  EXPECT_TRUE(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  // A folder as target (the dialog would open it): the rename fails.
  QString error;
  EXPECT_FALSE(finish->writeCertificate(blocked, &error));
  EXPECT_TRUE(error.contains("cannot be written"));
  EXPECT_TRUE(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
      << "no temporary file is left beside a target that is a folder";

  rig.click(QWizard::FinishButton);
  EXPECT_FALSE(mainWindow->isCommissioningRobot(1));
}

TEST(FWESafetyWizardTest, EStopFailuresAreToldToTheRobot)
{
  enum Case
  {
    BRAKES_NO,
    NEVER_IN_TEST,
    HARDWARE_FAILURE
  };
  for (Case c : {BRAKES_NO, NEVER_IN_TEST, HARDWARE_FAILURE})
  {
    SCOPED_TRACE(int(c));
    SafetyRig rig("R");
    if (c == BRAKES_NO)
    {
      runEStopToBrakes(rig);
      rig.click(QWizard::CustomButton3);
    }
    else
    {
      Sim::Settings settings;
      settings.startDelayMs = c == NEVER_IN_TEST ? -1 : 0;
      rig.safety.setSettings(settings);
      ASSERT_TRUE(rig.connect());
      rig.open(c == NEVER_IN_TEST ? 300 : 5000);
      rig.click(QWizard::NextButton);
      ASSERT_EQ(FWESafetyWizard::ESTOP_SETUP_PAGE, rig.wizard->currentId());
      if (c == HARDWARE_FAILURE)
      {
        ASSERT_TRUE(waitFor([&] { return rig.wizard->isTestStarted(Safety::ESTOP); }));
        rig.safety.reportHardwareFailure(Sim::ESTOP);
      }
    }
    ASSERT_TRUE(rig.waitPage(FWESafetyWizard::ESTOP_FINISH_PAGE));
    ASSERT_TRUE(rig.waitRequests("safetyTestFinish", 1));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}}), rig.requests("safetyTestFinish"));
    EXPECT_EQ(KxQ::TRI_STATE_FAILED, rig.wizard->testStatus(Safety::ESTOP));
    auto *finish = qobject_cast<FWESafetyWizardFinishPage *>(rig.wizard->currentPage());
    ASSERT_NE(nullptr, finish);
    ASSERT_TRUE(waitFor([&] { return finish->subTitle() == "Test Failed"; }));
    EXPECT_FALSE(finish->certificateButton()->isVisible());
    if (c == HARDWARE_FAILURE)
    {
      EXPECT_TRUE(finish->resultLabel()->text().contains("ESTOP hardware failure"));
    }
  }
}

TEST(FWESafetyWizardTest, AnEStopPressedAtTheStartIsReleasedFirst)
{
  SafetyRig rig("R");
  rig.safety.pressEStopButton(true);
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::ESTOP_PENDING_RELEASE_PAGE, wizard->currentId());
  EXPECT_TRUE(wizard->isConfirmQueryVisible());
  rig.click(QWizard::CustomButton2); // yes, it is pressed
  ASSERT_EQ(FWESafetyWizard::ESTOP_REQUEST_RELEASE_PAGE, wizard->currentId());
  rig.safety.pressEStopButton(false);
  ASSERT_TRUE(waitFor([&] { return !rig.data()->isEStopButtonPressed(); }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQRobotStatusData *status = rig.link.toolkit->getRobotStatusData();
        return status->motorsState() == KxQRobotStatusData::ENABLED;
      }));
  rig.click(QWizard::NextButton);
  EXPECT_EQ(FWESafetyWizard::ESTOP_SETUP_PAGE, wizard->currentId());
  EXPECT_TRUE(rig.waitRequests("safetyTestStart", 1));
}

TEST(FWESafetyWizardTest, ALaserRunDrivesTheWheelsOnlyWhileDriveIsHeld)
{
  SafetyRig rig("R", Sim::COMMISSIONED, Sim::UNKNOWN);
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_SETUP_PAGE, wizard->currentId());
  ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
  shoot(wizard, "safety_laser_setup");
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE, wizard->currentId());
  auto *zones = qobject_cast<FWESafetyWizardSafetyLaserConfirmZonesPage *>(wizard->currentPage());
  ASSERT_NE(nullptr, zones);
  ASSERT_TRUE(zones->driveButton()->isEnabled());
  EXPECT_FALSE(wizard->isConfirmQueryEnabled()) << "Yes and No wait for a drive";

  // Held until the robot is steady: a 1 at each repeat, then one 0.
  ASSERT_TRUE(holdDrive(zones, [&] { return rig.data()->isSteady(); }));
  ASSERT_TRUE(waitFor([&] { return rig.safety.driveOffCount() == 1; }));
  EXPECT_FALSE(rig.safety.isWheelsTurning());
  const int ons = rig.safety.driveOnCount();
  EXPECT_GE(ons, 2);
  QTest::qWait(400);
  EXPECT_EQ(ons, rig.safety.driveOnCount()) << "nothing after the stop";
  EXPECT_EQ(1, rig.safety.driveOffCount());
  const std::vector<std::vector<int>> drives = rig.requests("safetyLaserTestDrive");
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(std::vector<int>{0}, drives.back());
  for (size_t i = 0; i + 1 < drives.size(); ++i)
    EXPECT_EQ(std::vector<int>{1}, drives[i]);
  ASSERT_TRUE(waitFor([&] { return wizard->isConfirmQueryEnabled(); }));
  for (int zone = 0; zone <= 4; ++zone)
    EXPECT_TRUE(zones->speedZonesDisplay()->isZoneTriggered(zone)) << zone;
  EXPECT_FALSE(zones->speedZonesDisplay()->isZoneTriggered(5));
  // The speed comes in a packet of its own.
  EXPECT_TRUE(waitFor([&] { return zones->maximumSpeedLabel()->text().endsWith("750"); }))
      << zones->maximumSpeedLabel()->text().toStdString();
  shoot(wizard, "safety_laser_zones");
  // Yes by its key letter, as a user presses it: no other button answers it.
  QApplication::setActiveWindow(wizard);
  QTest::keyClick(wizard, Qt::Key_Y, Qt::AltModifier);
  ASSERT_TRUE(rig.waitPage(FWESafetyWizard::LASER_SETUP_ESTOP_PAGE));
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_CONFIRM_ESTOP_PAGE, wizard->currentId());
  auto *confirm = qobject_cast<FWESafetyWizardSafetyLaserConfirmEStopPage *>(wizard->currentPage());
  ASSERT_NE(nullptr, confirm);
  EXPECT_FALSE(wizard->button(QWizard::NextButton)->isEnabled());

  rig.safety.placeObstacle(true);
  ASSERT_TRUE(holdDrive(confirm, [&] { return confirm->triggeredState()->isTriggered(); }));
  EXPECT_TRUE(rig.safety.isLaserEStop());
  EXPECT_FALSE(rig.safety.isWheelsTurning());
  ASSERT_TRUE(waitFor([&] { return !confirm->isDriving(); }));
  shoot(wizard, "safety_laser_estop");
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_FINISH_PAGE, wizard->currentId());
  ASSERT_TRUE(rig.waitRequests("safetyTestFinish", 1));
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 1}}), rig.requests("safetyTestFinish"));
  auto *finish = qobject_cast<FWESafetyWizardFinishPage *>(wizard->currentPage());
  ASSERT_TRUE(waitFor([&] { return finish->certificateButton()->isVisible(); }));
  EXPECT_EQ(QString("Test Complete"), finish->subTitle());
}

TEST(FWESafetyWizardTest, LaserObjectsNearAndAPressedEStopRestartTheRun)
{
  SafetyRig rig("R");
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  qobject_cast<FWESafetyWizardIntroPage *>(wizard->currentPage())
      ->radioButton(Safety::SAFETY_LASER)
      ->click();
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_SETUP_PAGE, wizard->currentId());
  ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
  rig.safety.placeObjectsNear(true);
  ASSERT_TRUE(waitFor([&] { return rig.data()->isEStopLaser(); }));
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_CLEAR_AREA_PAGE, wizard->currentId());
  shoot(wizard, "safety_laser_clear_area");
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE, wizard->currentId());
  auto *zones = qobject_cast<FWESafetyWizardSafetyLaserConfirmZonesPage *>(wizard->currentPage());
  // Drive while the laser still sees objects: back to the clear-area page.
  zones->driveButton()->click();
  ASSERT_EQ(FWESafetyWizard::LASER_CLEAR_AREA_PAGE, wizard->currentId());
  rig.safety.placeObjectsNear(false);
  ASSERT_TRUE(waitFor([&] { return !rig.data()->isEStopLaser(); }));
  rig.click(QWizard::NextButton);
  ASSERT_EQ(FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE, wizard->currentId());
  // Drive with the ESTOP pressed: the run restarts at the release page.
  rig.safety.pressEStopButton(true);
  ASSERT_TRUE(waitFor([&] { return rig.data()->isEStopButtonPressed(); }));
  zones->driveButton()->click();
  EXPECT_EQ(FWESafetyWizard::LASER_PENDING_RELEASE_PAGE, wizard->currentId());
  EXPECT_EQ(0, rig.safety.driveOnCount());
}

TEST(FWESafetyWizardTest, BrokenZonesAskFirstAndAFailedLaserCanBeOverridden)
{
  for (bool isOverride : {true, false})
  {
    SCOPED_TRACE(isOverride);
    KxQOptionalMessageBox::setShowMessage("/safetyLaserContinuousZonesMsg", true);
    SafetyRig rig("R", Sim::COMMISSIONED, Sim::UNKNOWN);
    Sim::Settings settings;
    settings.zonePath = {2, 3, 5};
    settings.idleZone = 2;
    rig.safety.setSettings(settings);
    ASSERT_TRUE(rig.connect());
    FWESafetyWizard *wizard = rig.open();
    rig.click(QWizard::NextButton);
    ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
    rig.click(QWizard::NextButton);
    auto *zones = qobject_cast<FWESafetyWizardSafetyLaserConfirmZonesPage *>(wizard->currentPage());
    ASSERT_NE(nullptr, zones);
    ASSERT_TRUE(holdDrive(zones, [&] { return rig.data()->isSteady(); }));
    ASSERT_TRUE(waitFor([&] { return wizard->isConfirmQueryEnabled(); }));
    // The display follows the robot's data a loop turn later.
    EXPECT_TRUE(waitFor([&] { return zones->speedZonesDisplay()->isZoneTriggered(5); }));
    EXPECT_FALSE(zones->speedZonesDisplay()->isZoneTriggered(4));
    QString question;
    kxqtest::whenModal<KxQOptionalMessageBox>(
        [&](KxQOptionalMessageBox *box)
        {
          question = box->text();
          box->button(1)->click(); // No
        });
    rig.click(QWizard::CustomButton2);
    EXPECT_TRUE(question.contains("continuous series of speed zones"));
    EXPECT_EQ(FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE, wizard->currentId());
    // The operator says the zones were wrong: the error page.
    rig.click(QWizard::CustomButton3);
    ASSERT_EQ(FWESafetyWizard::LASER_ERROR_PAGE, wizard->currentId());
    auto *error = qobject_cast<FWESafetyWizardSafetyLaserErrorPage *>(wizard->currentPage());
    EXPECT_TRUE(error->reasonLabel()->text().contains("did not correctly report the speed"));
    EXPECT_FALSE(error->reasonLabel()->text().contains("contact your robot provider"));
    EXPECT_TRUE(rig.requests("safetyTestFinish").empty()) << "the error page decides";
    shoot(wizard, "safety_laser_error");
    rig.click(isOverride ? QWizard::CustomButton2 : QWizard::CustomButton3);
    ASSERT_EQ(FWESafetyWizard::LASER_FINISH_PAGE, wizard->currentId());
    ASSERT_TRUE(rig.waitRequests("safetyTestFinish", 1));
    EXPECT_EQ((std::vector<std::vector<int>>{{1, isOverride ? 1 : 0}}),
              rig.requests("safetyTestFinish"));
    auto *finish = qobject_cast<FWESafetyWizardFinishPage *>(wizard->currentPage());
    ASSERT_TRUE(waitFor(
        [&]
        {
          return finish->subTitle() == (isOverride ? "Manual Override" : "Test Failed") &&
                 !finish->resultLabel()->text().contains("One moment");
        }));
    EXPECT_FALSE(finish->certificateButton()->isVisible());
    if (isOverride)
      EXPECT_TRUE(finish->resultLabel()->text().contains("manual override"));
    else
      EXPECT_TRUE(finish->resultLabel()->text().contains("did not correctly report"));
  }
}

TEST(FWESafetyWizardTest, ACancelStopsTheHeldDriveAndADroppedClientStopsTheWheels)
{
  for (bool isDropped : {false, true})
  {
    SCOPED_TRACE(isDropped);
    SafetyRig rig("R", Sim::COMMISSIONED, Sim::COMMISSIONED);
    ASSERT_TRUE(rig.connect());
    FWESafetyWizard *wizard = rig.open();
    qobject_cast<FWESafetyWizardIntroPage *>(wizard->currentPage())
        ->radioButton(Safety::SAFETY_LASER)
        ->click();
    rig.click(QWizard::NextButton);
    ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
    rig.click(QWizard::NextButton);
    auto *zones = qobject_cast<FWESafetyWizardSafetyLaserConfirmZonesPage *>(wizard->currentPage());
    ASSERT_NE(nullptr, zones);
    QTest::mousePress(zones->driveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return rig.safety.isWheelsTurning(); }));
    if (isDropped)
    {
      // The client can no longer repeat: the robot stops by itself.
      rig.link.server.dropConnection(rig.link.connection());
      ASSERT_TRUE(waitFor([&] { return !rig.safety.isWheelsTurning(); }));
      const int deadMan = rig.safety.settings().deadManMs;
      EXPECT_GE(rig.safety.longestCoast().count(), deadMan);
      EXPECT_LT(rig.safety.longestCoast().count(), deadMan + 400);
      QTest::mouseRelease(zones->driveButton(), Qt::LeftButton);
      continue;
    }
    rig.click(QWizard::CancelButton);
    // The stop goes before the test is ended, not on the timer.
    ASSERT_TRUE(rig.waitRequests("safetyTestFinish", 1));
    const std::vector<std::string> names = rig.commandNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ("safetyLaserTestDrive", names[names.size() - 2]);
    EXPECT_EQ(std::vector<int>{0}, rig.requests("safetyLaserTestDrive").back());
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 1}}), rig.requests("safetyTestFinish"))
        << "commissioned before: it stays so";
    const int ons = rig.safety.driveOnCount();
    QTest::mouseRelease(zones->driveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !rig.safety.isWheelsTurning(); }));
    QTest::qWait(400);
    EXPECT_EQ(ons, rig.safety.driveOnCount());
    EXPECT_EQ(1, rig.safety.driveOffCount());
  }
}

TEST(FWESafetyWizardTest, AStopThatCannotBeSentIsToldAndSentAgain)
{
  SafetyRigOf<StopFailingToolkit> rig("R", Sim::COMMISSIONED, Sim::UNKNOWN);
  ASSERT_TRUE(rig.connect());
  FWESafetyWizard *wizard = rig.open();
  rig.click(QWizard::NextButton);
  ASSERT_TRUE(waitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }));
  rig.click(QWizard::NextButton);
  auto *zones = qobject_cast<FWESafetyWizardSafetyLaserConfirmZonesPage *>(wizard->currentPage());
  ASSERT_NE(nullptr, zones);
  auto *commander = dynamic_cast<StopFailingCommander *>(rig.link.toolkit->getRobotCommander());
  ASSERT_NE(nullptr, commander);
  commander->stopsToFail = 2;
  ASSERT_TRUE(holdDrive(zones, [&] { return rig.safety.isWheelsTurning(); }));
  ASSERT_TRUE(waitFor([&] { return commander->failedStops == 1; }));
  EXPECT_TRUE(zones->isStopPending());
  EXPECT_TRUE(zones->drivePrompt()->text().contains("stop command could not be sent"));
  shoot(wizard, "safety_laser_stop_not_sent");
  // Sent again on the drive timer until it goes.
  ASSERT_TRUE(waitFor([&] { return rig.safety.driveOffCount() == 1; }));
  EXPECT_EQ(2, commander->failedStops.load());
  EXPECT_FALSE(zones->isStopPending());
  EXPECT_FALSE(zones->drivePrompt()->text().contains("could not be sent"));
}

TEST(FWESafetyWizardTest, CancelEndsOnlyATestThatRunsUnjudged)
{
  struct Row
  {
    int initial;
    bool isStarted;
    bool isJudged;
    int expectedPassed; // -1: nothing sent
  };
  const Row rows[] = {
      {Sim::COMMISSIONED, true, false, 1}, {Sim::UNKNOWN, true, false, 0},
      {Sim::FAILED, true, false, 0},       {Sim::COMMISSIONED, false, false, -1},
      {Sim::UNKNOWN, true, true, -1},      {Sim::DISABLED, true, false, -1},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.initial * 100 + row.isStarted * 10 + row.isJudged);
    SafetyRig rig("R", row.initial, Sim::UNKNOWN);
    Sim::Settings settings;
    settings.startDelayMs = row.isStarted ? 0 : -1;
    rig.safety.setSettings(settings);
    ASSERT_TRUE(rig.connect());
    // A short wait only where the robot never answers.
    FWESafetyWizard *wizard = rig.open(row.isStarted ? 5000 : 300);
    QSignalSpy canceled(wizard, &FWESafetyWizard::testCanceled);
    // The ESTOP set-up page directly: also for a disabled system.
    wizard->restartTest(Safety::ESTOP);
    ASSERT_EQ(FWESafetyWizard::ESTOP_SETUP_PAGE, wizard->currentId());
    if (row.isStarted)
    {
      ASSERT_TRUE(waitFor([&] { return wizard->isTestStarted(Safety::ESTOP); }));
    }
    if (row.isJudged)
      wizard->setTestStatus(Safety::ESTOP, KxQ::TRI_STATE_FAILED);
    rig.click(QWizard::CancelButton);
    EXPECT_EQ(row.expectedPassed >= 0 ? 1 : 0, canceled.count());
    // Past the robot wait: no page timer speaks after the cancel.
    QTest::qWait(500);
    const std::vector<std::vector<int>> finishes = rig.requests("safetyTestFinish");
    if (row.expectedPassed < 0)
      EXPECT_TRUE(finishes.empty());
    else
      EXPECT_EQ((std::vector<std::vector<int>>{{0, row.expectedPassed}}), finishes);
    EXPECT_EQ(FWESafetyWizard::INTRO_PAGE, wizard->currentId());
  }
}

TEST(FWESafetyWizardTest, TheFinishPageFollowsTheRobotsFinalWord)
{
  for (auto rule : {Sim::FinishRule::StayInTest, Sim::FinishRule::AlwaysFailed})
  {
    SCOPED_TRACE(int(rule));
    SafetyRig rig("R");
    Sim::Settings settings;
    settings.finishRule = rule;
    rig.safety.setSettings(settings);
    runEStopToBrakes(rig);
    rig.wizard->setRobotWaitMs(rule == Sim::FinishRule::StayInTest ? 300 : 5000);
    rig.click(QWizard::CustomButton2); // brakes heard: passed
    ASSERT_EQ(FWESafetyWizard::ESTOP_FINISH_PAGE, rig.wizard->currentId());
    auto *finish = qobject_cast<FWESafetyWizardFinishPage *>(rig.wizard->currentPage());
    ASSERT_TRUE(waitFor([&] { return finish->subTitle() == "Test Failed"; }));
    EXPECT_FALSE(finish->certificateButton()->isVisible())
        << "no certificate for what the robot did not confirm";
    if (rule == Sim::FinishRule::StayInTest)
      EXPECT_TRUE(finish->resultLabel()->text().contains("has not reported that the ESTOP"));
    else
    {
      EXPECT_TRUE(finish->resultLabel()->text().contains("commissioning test has failed"));
      EXPECT_EQ(Safety::SAFETY_FAILED, rig.wizard->initialTestStatus(Safety::ESTOP));
    }
  }
}

TEST(FWESafetyWizardTest, TheMotorsDialogDoesNotFollowARobotUnderTest)
{
  FWEMainWindow *mainWindow = FWEMainWindow::getIt();
  SafetyRig rig("R");
  ASSERT_TRUE(rig.connect());
  KxQEnv::getIt()->setCurrentRobotId(1);
  EXPECT_FALSE(mainWindow->isCommissioningRobot(1));
  FWESafetyWizard *wizard = rig.open();
  EXPECT_TRUE(mainWindow->isCommissioningRobot(1));
  rig.click(QWizard::CancelButton);
  EXPECT_FALSE(mainWindow->isCommissioningRobot(1));
  KxQEnv::getIt()->setCurrentRobotId(0);
  (void)wizard;
}
