#include "FWESafety/FWESafetyWizardPage.h"

#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardEStopPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpacerItem>

#include <algorithm>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardPage";
typedef KxQSafetyStatusData Safety;

QByteArray systemName(int system)
{
  return Safety::safetySystemText(system).toUtf8();
}
} // namespace

FWESafetyWizardPage::FWESafetyWizardPage(FWESafetyWizard *wizard)
    : QWizardPage(wizard), myGridLayout(nullptr), myIsInitialized(false)
{
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  if (wizard != nullptr)
    connect(wizard, &QWizard::currentIdChanged, this,
            &FWESafetyWizardPage::handleWizardCurrentIdChanged);
  KxQSafetyStatusData *data = wizard != nullptr ? wizard->safetyStatusData() : nullptr;
  if (data != nullptr)
    connect(data, &KxQDataSubject::subjectChanged, this,
            &FWESafetyWizardPage::handleSafetyStatusSubjectChanged);
  else
    qDebug("FWESafetyWizardPage::ctor() %s no safety status data",
           wizard != nullptr ? wizard->robotName().toUtf8().constData() : "NULL");
}

FWESafetyWizardPage::~FWESafetyWizardPage() = default;

FWESafetyWizard *FWESafetyWizardPage::safetyWizard() const
{
  FWESafetyWizard *safety = qobject_cast<FWESafetyWizard *>(wizard());
  if (safety != nullptr)
    return safety;
  return qobject_cast<FWESafetyWizard *>(parentWidget());
}

int FWESafetyWizardPage::robotId() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->robotId() : KxQ::NULL_ROBOT_ID;
}

QString FWESafetyWizardPage::robotName() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->robotName() : QString();
}

QString FWESafetyWizardPage::robotNameHtml() const
{
  return robotName().toHtmlEscaped();
}

KxQSafetyStatusData *FWESafetyWizardPage::safetyStatusData() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->safetyStatusData() : nullptr;
}

FWESafetyWizardUserPrefs *FWESafetyWizardPage::userPrefs() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->userPrefs() : nullptr;
}

bool FWESafetyWizardPage::isNextTestVisible() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isNextTestVisible();
}

bool FWESafetyWizardPage::isConfirmQueryVisible() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isConfirmQueryVisible();
}

bool FWESafetyWizardPage::isConfirmQueryEnabled() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isConfirmQueryEnabled();
}

KxQ::TriState FWESafetyWizardPage::testStatus(int system) const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->testStatus(system) : KxQ::TRI_STATE_UNDECIDED;
}

QString FWESafetyWizardPage::testExtraInfo(int system) const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr ? w->testExtraInfo(system) : QString();
}

bool FWESafetyWizardPage::isManualOverride(int system) const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isManualOverride(system);
}

void FWESafetyWizardPage::setNextTestVisible(bool isVisible)
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::setNextTestVisible(%i) error, null safetyWizard", isVisible);
    return;
  }
  w->setNextTestVisible(isVisible);
}

void FWESafetyWizardPage::setConfirmQueryVisible(bool isVisible)
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::setConfirmQueryVisible(%i) error, null safetyWizard", isVisible);
    return;
  }
  // Only the page that shows the query answers it.
  disconnect(w, SIGNAL(yesClicked()), nullptr, nullptr);
  disconnect(w, SIGNAL(noClicked()), nullptr, nullptr);
  w->setConfirmQueryVisible(isVisible);
  if (!isVisible)
    return;
  w->setConfirmQueryEnabled(true);
  connect(w, SIGNAL(yesClicked()), this, SLOT(handleYesClicked()));
  connect(w, SIGNAL(noClicked()), this, SLOT(handleNoClicked()));
}

void FWESafetyWizardPage::setConfirmQueryEnabled(bool isEnabled)
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::setConfirmQueryEnabled(%i) error, null safetyWizard", isEnabled);
    return;
  }
  w->setConfirmQueryEnabled(isEnabled);
}

void FWESafetyWizardPage::setTestStatus(int system, KxQ::TriState status, const QString &extraInfo,
                                        bool isManualOverride)
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::setTestStatus(%s, %i) error, null safetyWizard",
           systemName(system).constData(), int(status));
    return;
  }
  w->setTestStatus(system, status, extraInfo, isManualOverride);
}

void FWESafetyWizardPage::restartCurrentTest()
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::restartCurrentTest() error, null safetyWizard");
    return;
  }
  if (safetySystem() < 0)
  {
    qDebug("FWESafetyWizardPage::restartCurrentTest() error, invalid safety system");
    return;
  }
  w->restartTest(safetySystem(), -1);
}

void FWESafetyWizardPage::handleWizardCurrentIdChanged(int id)
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr || w->page(id) != this)
    myIsInitialized = false;
}

bool FWESafetyWizardPage::isCalledBySafetyData() const
{
  const QObject *caller = sender();
  return caller != nullptr && caller == safetyStatusData();
}

void FWESafetyWizardPage::handleSafetyStatusSubjectChanged()
{
  const int system = safetySystem();
  if (system < 0)
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  if (!isVisible() && isCalledBySafetyData())
    return;
  if (!isTestStarted() && !isStatusMonitored())
    return;
  if (testStatus(system) != KxQ::TRI_STATE_UNDECIDED)
    return;
  const QString text =
      (system == Safety::ESTOP ? tr("<p>Robot %1 has reported an ESTOP hardware failure.</p>%2")
                               : tr("<p>Robot %1 has reported a safety laser failure.</p>%2"))
          .arg(robotNameHtml(), contactProviderText(false));
  const int state = data->safetyState(system);
  if (state == Safety::SAFETY_WARNING || state == Safety::SAFETY_FAILED)
    failCurrentTest(text);
}

bool FWESafetyWizardPage::startTest(int system)
{
  setTestStatus(system, KxQ::TRI_STATE_UNDECIDED, QString(), false);
  KxQRobotCommander *commander =
      robotId() != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId()) : nullptr;
  if (commander != nullptr && commander->sendCommand(KxQRobotCommands::START_SAFETY_TEST, system))
    return true;
  qDebug("FWESafetyWizardPage::startTest(%s) error sending command to robot",
         systemName(system).constData());
  return false;
}

bool FWESafetyWizardPage::finishTest(int system, KxQ::TriState status, const QString &extraInfo,
                                     bool isManualOverride)
{
  setTestStatus(system, status, extraInfo, isManualOverride);
  KxQRobotCommander *commander =
      robotId() != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId()) : nullptr;
  if (commander != nullptr && commander->sendCommand(KxQRobotCommands::STOP_SAFETY_TEST, system,
                                                     status == KxQ::TRI_STATE_PASSED ? 1 : 0))
    return true;
  qDebug("FWESafetyWizardPage::finishTest(%s) error sending command to robot",
         systemName(system).constData());
  return false;
}

void FWESafetyWizardPage::failCurrentTest(const QString &extraInfo)
{
  failTest(extraInfo, true);
}

void FWESafetyWizardPage::failTest(const QString &extraInfo, bool isFinish)
{
  const int system = safetySystem();
  if (!KXQ_ASSERT_TEXT(system >= 0, "safetySystem() >= 0", UNIT))
    return;
  if (testStatus(system) == KxQ::TRI_STATE_FAILED)
    return;
  const QString text =
      !extraInfo.isEmpty()
          ? extraInfo
          : tr("<p>An error occurred when starting the test.</p>%1").arg(contactProviderText(true));
  if (isFinish)
    finishTest(system, KxQ::TRI_STATE_FAILED, text, false);
  else
    setTestStatus(system, KxQ::TRI_STATE_FAILED, text, false);
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->next();
}

bool FWESafetyWizardPage::isTestStarted() const
{
  const int system = safetySystem();
  if (!KXQ_ASSERT_TEXT(system >= 0, "safetySystem() >= 0", UNIT))
    return false;
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::isTestStarted(%s) error, null safetyWizard",
           systemName(system).constData());
    return false;
  }
  return w->isTestStarted(system);
}

void FWESafetyWizardPage::setTestStarted(bool isStarted)
{
  const int system = safetySystem();
  if (!KXQ_ASSERT_TEXT(system >= 0, "safetySystem() >= 0", UNIT))
    return;
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardPage::setTestStarted(%s, %i) error, null safetyWizard",
           systemName(system).constData(), isStarted);
    return;
  }
  w->setTestStarted(system, isStarted);
}

bool FWESafetyWizardPage::isStatusMonitored() const
{
  return false;
}

QString FWESafetyWizardPage::contactProviderText(bool isTryAgain) const
{
  return isTryAgain
             ? tr("<p>Please try again, or contact your robot provider for futher assistance.</p>")
             : tr("<p>Please contact your robot provider for futher assistance.</p>");
}

QString FWESafetyWizardPage::clickNextText(bool isContinuing) const
{
  return isContinuing ? tr("<p>Click Next to continue the test.</p>")
                      : tr("<p>Click Next when done.</p>");
}

void FWESafetyWizardPage::stopTimers() {}

void FWESafetyWizardPage::initializePage()
{
  QWizardPage::initializePage();
  myIsInitialized = true;
  setNextTestVisible(false);
  setConfirmQueryVisible(false);
}

void FWESafetyWizardPage::showEvent(QShowEvent *event)
{
  if (!myIsInitialized)
  {
    myIsInitialized = true;
    initializePage();
  }
  QWizardPage::showEvent(event);
}

QGridLayout *FWESafetyWizardPage::gridLayout()
{
  if (myGridLayout != nullptr)
    return myGridLayout;
  if (layout() == nullptr)
  {
    myGridLayout = new QGridLayout(this);
    myGridLayout->addItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0);
  }
  else
    myGridLayout = new QGridLayout();
  return myGridLayout;
}

int FWESafetyWizardPage::nextRow()
{
  return gridLayout()->rowCount();
}

void FWESafetyWizardPage::addSpacerRow(int width, int height)
{
  gridLayout()->addItem(new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Minimum),
                        nextRow(), 0);
}

QLabel *FWESafetyWizardPage::createLabel(const QString &text)
{
  QLabel *label = new QLabel(this);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setText(text);
  return label;
}

bool FWESafetyWizardPage::isEStopPressed()
{
  KxQSafetyStatusData *data = safetyStatusData();
  const int system = safetySystem();
  if (data != nullptr && system >= 0 && data->safetyState(system) == Safety::SAFETY_TEST)
    return data->isEStopButtonPressed();
  if (robotId() == KxQ::NULL_ROBOT_ID)
    return false;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId());
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr || !status->isStatusAvailable(KxQRobotStatusData::MOTORS))
    return false;
  return status->motorsState() == KxQRobotStatusData::E_STOP;
}

// ESTOP and safety-laser bases

FWESafetyWizardEStopPage::FWESafetyWizardEStopPage(FWESafetyWizard *wizard)
    : FWESafetyWizardPage(wizard)
{
}

FWESafetyWizardEStopPage::~FWESafetyWizardEStopPage() = default;

int FWESafetyWizardEStopPage::safetySystem() const
{
  return Safety::ESTOP;
}

FWESafetyWizardSafetyLaserPage::FWESafetyWizardSafetyLaserPage(FWESafetyWizard *wizard)
    : FWESafetyWizardPage(wizard)
{
}

FWESafetyWizardSafetyLaserPage::~FWESafetyWizardSafetyLaserPage() = default;

int FWESafetyWizardSafetyLaserPage::safetySystem() const
{
  return Safety::SAFETY_LASER;
}

void FWESafetyWizardSafetyLaserPage::failCurrentTest(const QString &extraInfo)
{
  failTest(extraInfo, false);
}

int FWESafetyWizardSafetyLaserPage::errorPageId() const
{
  return FWESafetyWizard::LASER_ERROR_PAGE;
}

int FWESafetyWizardSafetyLaserPage::driveTimeoutMs(int autoRepeatInterval)
{
  return std::max(300, 3 * autoRepeatInterval);
}

FWESafetyWizardSafetyLaserPage::DriveResult FWESafetyWizardSafetyLaserPage::sendDrive(bool isOn)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return DRIVE_NO_ROBOT;
  if (commander->sendCommand(KxQRobotCommands::SAFETY_LASER_TEST_DRIVE, isOn ? 1 : 0))
    return DRIVE_SENT;
  KXQ_ASSERT_TEXT(false, "isSent", UNIT);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId());
  return toolkit != nullptr && toolkit->isConnected() ? DRIVE_NOT_SENT : DRIVE_NO_ROBOT;
}

QString FWESafetyWizardSafetyLaserPage::stopNotSentText(DriveResult result) const
{
  if (result == DRIVE_NO_ROBOT)
    return tr("<p><center><b><font color=#A91B16>The stop command could not be sent: robot %1 "
              "is not connected. Make sure that its wheels have stopped.</font></b></center></p>")
        .arg(robotNameHtml());
  return tr("<p><center><b><font color=#A91B16>The stop command could not be sent to robot %1. "
            "Trying again...</font></b></center></p>")
      .arg(robotNameHtml());
}
