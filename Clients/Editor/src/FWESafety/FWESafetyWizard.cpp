#include "FWESafety/FWESafetyWizard.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWESafety/FWESafetyWizardBtnPendingReleasePage.h"
#include "FWESafety/FWESafetyWizardBtnRequestReleasePage.h"
#include "FWESafety/FWESafetyWizardEStopConfirmBrakesPage.h"
#include "FWESafety/FWESafetyWizardEStopSetupPage.h"
#include "FWESafety/FWESafetyWizardFinishPage.h"
#include "FWESafety/FWESafetyWizardIntroPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserClearAreaPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmEStopPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmZonesPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserErrorPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserSetupEStopPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserSetupPage.h"
#include "FWESafety/FWESafetyWizardUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QPushButton>
#include <QShowEvent>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizard";
typedef KxQSafetyStatusData Safety;
} // namespace

FWESafetyWizard::FWESafetyWizard(int robotId, QWidget *parent, Qt::WindowFlags flags)
    : QWizard(parent, flags), myRobotId(robotId), myNextTestButton(nullptr), myYesButton(nullptr),
      myNoButton(nullptr), myIsFirstShow(true), myRobotWaitMs(ROBOT_WAIT_MS)
{
  // The certificate template and the pictures, also from a static library.
  Q_INIT_RESOURCE(FWESafety);
  KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != NULL", UNIT);
  resetTestState();
  setWindowTitle(tr("%1 Safety Commissioning").arg(robotName()));
  // Titles and subtitles carry the robot's name: shown as the text it is.
  setTitleFormat(Qt::PlainText);
  setSubTitleFormat(Qt::PlainText);

  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  mySafetyStatusPtr = toolkit != nullptr ? toolkit->getSafetyStatusData() : nullptr;
  if (!KXQ_ASSERT_TEXT(!mySafetyStatusPtr.isNull(), "mySafetyStatusPtr", UNIT))
    qDebug("FWESafetyWizard::ctor() robot %s[%i] safety status not available",
           robotName().toUtf8().constData(), robotId);

  myRestoreText[Safety::ESTOP] = tr("<p>Release the ESTOP button on the robot.</p>");
  myRestoreText[Safety::SAFETY_LASER] =
      tr("<p>To reassemble the robot:<ul><li>Press the ESTOP button on the robot.</li><li>Remove "
         "the locking pins and lower the wheels.</li><li>Reconnect the cables to the side "
         "panels.</li><li>Install the side panels on the robot.</li><li>Release the ESTOP "
         "button.</li></ul></p>");

  // Composed once, from what the robot has reported by now.
  QString model;
  QString serialNumber;
  QString macAddress;
  if (!mySafetyStatusPtr.isNull())
  {
    model = mySafetyStatusPtr->model();
    serialNumber = mySafetyStatusPtr->serialNumber();
    macAddress = mySafetyStatusPtr->macAddress();
  }
  if (model.isEmpty())
    model = tr("Robot");
  if (serialNumber.isEmpty())
    serialNumber = tr("Unknown");
  if (macAddress.isEmpty())
    macAddress = tr("Unknown");
  myCertificateDescription[Safety::ESTOP] =
      QStringLiteral("This document certifies that %1 %2 (core serial number: %3, MAC address: "
                     "%4) has been commissioned for ESTOP operation according to EN/ISO 13849 "
                     "safety standards. ")
          .arg(model, robotName(), serialNumber, macAddress);
  myCertificateDescription[Safety::SAFETY_LASER] =
      QStringLiteral("This document certifies that %1 %2 (core serial number: %3, MAC address: "
                     "%4) has been commissioned for safety laser operation according to EN/ISO "
                     "13849 safety standards. ")
          .arg(model, robotName(), serialNumber, macAddress);

  setPage(INTRO_PAGE, new FWESafetyWizardIntroPage(this));
  setPage(ESTOP_SETUP_PAGE, new FWESafetyWizardEStopSetupPage(this));
  setPage(ESTOP_PENDING_RELEASE_PAGE,
          new FWESafetyWizardBtnPendingReleasePage(this, Safety::ESTOP, ESTOP_REQUEST_RELEASE_PAGE,
                                                   ESTOP_FINISH_PAGE));
  setPage(ESTOP_REQUEST_RELEASE_PAGE,
          new FWESafetyWizardBtnRequestReleasePage(this, Safety::ESTOP, ESTOP_SETUP_PAGE,
                                                   ESTOP_FINISH_PAGE));
  setPage(ESTOP_CONFIRM_BRAKES_PAGE, new FWESafetyWizardEStopConfirmBrakesPage(this));
  setPage(ESTOP_FINISH_PAGE, new FWESafetyWizardFinishPage(
                                 this, Safety::ESTOP, tr("ESTOP"), myRestoreText[Safety::ESTOP],
                                 myCertificateDescription[Safety::ESTOP]));
  setPage(LASER_SETUP_PAGE, new FWESafetyWizardSafetyLaserSetupPage(this));
  setPage(LASER_PENDING_RELEASE_PAGE,
          new FWESafetyWizardBtnPendingReleasePage(this, Safety::SAFETY_LASER,
                                                   LASER_REQUEST_RELEASE_PAGE, LASER_ERROR_PAGE));
  setPage(LASER_REQUEST_RELEASE_PAGE,
          new FWESafetyWizardBtnRequestReleasePage(this, Safety::SAFETY_LASER, LASER_SETUP_PAGE,
                                                   LASER_ERROR_PAGE));
  setPage(LASER_CLEAR_AREA_PAGE, new FWESafetyWizardSafetyLaserClearAreaPage(this));
  setPage(LASER_CONFIRM_ZONES_PAGE, new FWESafetyWizardSafetyLaserConfirmZonesPage(this));
  setPage(LASER_SETUP_ESTOP_PAGE, new FWESafetyWizardSafetyLaserSetupEStopPage(this));
  setPage(LASER_CONFIRM_ESTOP_PAGE, new FWESafetyWizardSafetyLaserConfirmEStopPage(this));
  setPage(LASER_ERROR_PAGE, new FWESafetyWizardSafetyLaserErrorPage(this));
  setPage(LASER_FINISH_PAGE,
          new FWESafetyWizardFinishPage(this, Safety::SAFETY_LASER, tr("safety laser"),
                                        myRestoreText[Safety::SAFETY_LASER],
                                        myCertificateDescription[Safety::SAFETY_LASER]));

  setButtonLayout({QWizard::Stretch, QWizard::CustomButton2, QWizard::CustomButton3,
                   QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton,
                   QWizard::CustomButton1, QWizard::CancelButton});
  setOption(QWizard::DisabledBackButtonOnLastPage, true);

  myNextTestButton = new QPushButton(tr("Next Test"), this);
  connect(myNextTestButton, &QPushButton::clicked, this, &QWizard::restart);
  myYesButton = new QPushButton(KxQMessageBox::yesText(), this);
  connect(myYesButton, &QPushButton::clicked, this, &FWESafetyWizard::yesClicked);
  myNoButton = new QPushButton(KxQMessageBox::noText(), this);
  connect(myNoButton, &QPushButton::clicked, this, &FWESafetyWizard::noClicked);
  setButton(QWizard::CustomButton1, myNextTestButton);
  setButton(QWizard::CustomButton2, myYesButton);
  setButton(QWizard::CustomButton3, myNoButton);
  setOption(QWizard::HaveCustomButton1, true);
  setOption(QWizard::HaveCustomButton2, true);
  setOption(QWizard::HaveCustomButton3, true);
  // The layout shows every custom button: hidden until a page asks.
  myNextTestButton->hide();
  myYesButton->hide();
  myNoButton->hide();
}

FWESafetyWizard::~FWESafetyWizard()
{
  // A wizard deleted while open leaves the motors dialog free to follow the
  // robot again.
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (isVisible() && mainWindow != nullptr && myRobotId != KxQ::NULL_ROBOT_ID)
    mainWindow->removeCommissioningRobot(myRobotId);
}

FWESafetyWizard *FWESafetyWizard::create(int robotId, QWidget *parent)
{
  return new FWESafetyWizard(robotId, parent);
}

bool FWESafetyWizard::isSystem(int system)
{
  return system == Safety::ESTOP || system == Safety::SAFETY_LASER;
}

void FWESafetyWizard::resetTestState()
{
  for (int system = 0; system < Safety::SAFETY_SYSTEM_COUNT; ++system)
  {
    myTestStatus[system] = KxQ::TRI_STATE_UNDECIDED;
    myExtraInfo[system] = QString();
    myIsManualOverride[system] = false;
    myIsTestStarted[system] = false;
    myInitialStatus[system] = Safety::SAFETY_UNKNOWN;
  }
}

int FWESafetyWizard::robotId()
{
  return myRobotId;
}

QString FWESafetyWizard::robotName()
{
  return KxQEnv::getIt()->robotName(myRobotId);
}

KxQSafetyStatusData *FWESafetyWizard::safetyStatusData()
{
  return mySafetyStatusPtr.data();
}

FWESafetyWizardUserPrefs *FWESafetyWizard::userPrefs()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr
             ? qobject_cast<FWESafetyWizardUserPrefs *>(mainWindow->userPrefsOfType(2))
             : nullptr;
}

QString FWESafetyWizard::safetySystemTitle(int system)
{
  switch (system)
  {
  case Safety::ESTOP:
    return tr("ESTOP Commissioning");
  case Safety::SAFETY_LASER:
    return tr("Safety Laser Commissioning");
  default:
    return QString();
  }
}

bool FWESafetyWizard::isNextTestVisible()
{
  return myNextTestButton != nullptr && myNextTestButton->isVisible();
}

bool FWESafetyWizard::isConfirmQueryVisible()
{
  return myYesButton != nullptr && myNoButton != nullptr && myYesButton->isVisible() &&
         myNoButton->isVisible();
}

bool FWESafetyWizard::isConfirmQueryEnabled()
{
  return myYesButton != nullptr && myNoButton != nullptr && myYesButton->isEnabled() &&
         myNoButton->isEnabled();
}

KxQ::TriState FWESafetyWizard::testStatus(int system)
{
  return isSystem(system) ? myTestStatus[system] : KxQ::TRI_STATE_UNDECIDED;
}

QString FWESafetyWizard::testExtraInfo(int system)
{
  return isSystem(system) ? myExtraInfo[system] : QString();
}

bool FWESafetyWizard::isManualOverride(int system)
{
  return isSystem(system) && myIsManualOverride[system];
}

int FWESafetyWizard::initialTestStatus(int system) const
{
  return isSystem(system) ? myInitialStatus[system] : Safety::SAFETY_UNKNOWN;
}

QString FWESafetyWizard::restoreText(int system) const
{
  return isSystem(system) ? myRestoreText[system] : QString();
}

QString FWESafetyWizard::certificateDescription(int system) const
{
  return isSystem(system) ? myCertificateDescription[system] : QString();
}

void FWESafetyWizard::setNextTestVisible(bool isVisible)
{
  if (myNextTestButton != nullptr)
    myNextTestButton->setVisible(isVisible);
}

void FWESafetyWizard::setConfirmQueryVisible(bool isVisible)
{
  if (myYesButton != nullptr)
    myYesButton->setVisible(isVisible);
  if (myNoButton != nullptr)
    myNoButton->setVisible(isVisible);
}

void FWESafetyWizard::setConfirmQueryEnabled(bool isEnabled)
{
  if (myYesButton != nullptr)
    myYesButton->setEnabled(isEnabled);
  if (myNoButton != nullptr)
    myNoButton->setEnabled(isEnabled);
}

void FWESafetyWizard::setTestStatus(int system, KxQ::TriState status, const QString &extraInfo,
                                    bool isManualOverride)
{
  if (!KXQ_ASSERT_TEXT(isSystem(system), "safetySystem >= 0", UNIT))
    return;
  myTestStatus[system] = status;
  myExtraInfo[system] = extraInfo;
  myIsManualOverride[system] = isManualOverride;
}

void FWESafetyWizard::restartTest(int system, int startId)
{
  if (isSystem(system))
  {
    myTestStatus[system] = KxQ::TRI_STATE_UNDECIDED;
    myExtraInfo[system] = QString();
    myIsManualOverride[system] = false;
    myIsTestStarted[system] = false;
    if (startId >= 0)
      setStartId(startId);
    else
      setStartId(system == Safety::ESTOP ? ESTOP_SETUP_PAGE : LASER_SETUP_PAGE);
  }
  restart();
  setStartId(-1);
}

bool FWESafetyWizard::isTestStarted(int system)
{
  return isSystem(system) && myIsTestStarted[system];
}

void FWESafetyWizard::setTestStarted(int system, bool isStarted)
{
  if (!KXQ_ASSERT_TEXT(isSystem(system), "safetySystem >= 0", UNIT))
    return;
  myIsTestStarted[system] = isStarted;
  if (isStarted)
    emit testStarted(system);
}

void FWESafetyWizard::setInitialTestStatus(int system, int status)
{
  if (isSystem(system))
    myInitialStatus[system] = status;
}

void FWESafetyWizard::showEvent(QShowEvent *event)
{
  if (myIsFirstShow && !mySafetyStatusPtr.isNull())
  {
    myIsFirstShow = false;
    for (int system = 0; system < Safety::SAFETY_SYSTEM_COUNT; ++system)
      myInitialStatus[system] = mySafetyStatusPtr->safetyState(system);
  }
  // While the wizard is open the main window's motors dialog does not
  // follow this robot: pressing the ESTOP during a test raises no dialog.
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr && myRobotId != KxQ::NULL_ROBOT_ID)
    mainWindow->addCommissioningRobot(myRobotId);
  QWizard::showEvent(event);
}

void FWESafetyWizard::done(int result)
{
  // No page timer fires on the closed wizard, and wheels turning under a
  // held Drive button are stopped before the test is ended.
  for (int id : pageIds())
  {
    FWESafetyWizardPage *wizardPage = qobject_cast<FWESafetyWizardPage *>(page(id));
    if (wizardPage != nullptr)
      wizardPage->stopTimers();
  }
  QWizard::done(result);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && myRobotId != KxQ::NULL_ROBOT_ID)
    mainWindow->removeCommissioningRobot(myRobotId);
  if (result == QDialog::Rejected)
  {
    for (int system = 0; system < Safety::SAFETY_SYSTEM_COUNT; ++system)
    {
      if (myInitialStatus[system] == Safety::SAFETY_DISABLED || !myIsTestStarted[system] ||
          myTestStatus[system] != KxQ::TRI_STATE_UNDECIDED)
        continue;
      // The robot falls back to the state it had before the test.
      KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
      if (commander != nullptr)
        commander->sendCommand(KxQRobotCommands::STOP_SAFETY_TEST, system,
                               myInitialStatus[system] == Safety::SAFETY_COMMISSIONED ? 1 : 0);
      emit testCanceled(system);
    }
  }
  myIsFirstShow = true;
  resetTestState();
  restart();
}
