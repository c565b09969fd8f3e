#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardEStopConfirmBrakesPage.h"
#include "FWESafety/FWESafetyWizardEStopSetupPage.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardEStopPages";
typedef KxQSafetyStatusData Safety;
} // namespace

// Set-up page

FWESafetyWizardEStopSetupPage::FWESafetyWizardEStopSetupPage(FWESafetyWizard *wizard)
    : FWESafetyWizardEStopPage(wizard), myStartTimer(nullptr), myStatusLabel(nullptr),
      myInstructionLabel(nullptr), myPromptLabel(nullptr), myIsPendingRelease(false),
      myIsPressDetected(false)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(Safety::ESTOP));
  setSubTitle(tr("Test Setup"));
  myStatusLabel = createLabel(QStringLiteral("<br><br>"));
  gridLayout()->addWidget(myStatusLabel, nextRow(), 0);
  addSpacerRow(8, 0);
  myInstructionLabel = createLabel(QStringLiteral("<br><br>"));
  gridLayout()->addWidget(myInstructionLabel, nextRow(), 0);
  addSpacerRow(8, 0);
  myPromptLabel = createLabel(QStringLiteral("<br><br>"));
  gridLayout()->addWidget(myPromptLabel, nextRow(), 0);
  if (wizard != nullptr)
    connect(wizard, &FWESafetyWizard::testCanceled, this,
            &FWESafetyWizardEStopSetupPage::handleTestCanceled);
}

FWESafetyWizardEStopSetupPage::~FWESafetyWizardEStopSetupPage() = default;

void FWESafetyWizardEStopSetupPage::initializePage()
{
  FWESafetyWizardEStopPage::initializePage();
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  if (isTestStarted())
  {
    myStatusLabel->setText(tr("The ESTOP test for %1 is in progress.").arg(robotNameHtml()));
    myInstructionLabel->setText(QString());
    myPromptLabel->setText(clickNextText(true));
    return;
  }
  myIsPendingRelease = false;
  myIsPressDetected = false;
  myStatusLabel->setText(tr("Starting the test..."));
  myInstructionLabel->setText(QString());
  myPromptLabel->setText(QString());
  if (!startTest(Safety::ESTOP))
  {
    KXQ_ASSERT_TEXT(false, "isCommandSent", UNIT);
    qDebug("FWESafetyWizardEStopSetupPage::initializePage() %s failing test because start test "
           "command not sent.",
           robotName().toUtf8().constData());
    // Failed once the wizard has finished moving to this page.
    QMetaObject::invokeMethod(
        this, [this] { failCurrentTest(QString()); }, Qt::QueuedConnection);
    return;
  }
  if (data->safetyState(Safety::ESTOP) == Safety::SAFETY_TEST)
  {
    handleSafetyStatusSubjectChanged();
    return;
  }
  if (myStartTimer == nullptr)
  {
    myStartTimer = new QTimer(this);
    connect(myStartTimer, &QTimer::timeout, this,
            &FWESafetyWizardEStopSetupPage::handleStartTestTimeout);
  }
  myStartTimer->setSingleShot(true);
  FWESafetyWizard *w = safetyWizard();
  myStartTimer->start(w != nullptr ? w->robotWaitMs() : int(FWESafetyWizard::ROBOT_WAIT_MS));
}

void FWESafetyWizardEStopSetupPage::handleSafetyStatusSubjectChanged()
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  const bool isDirect = !isCalledBySafetyData();
  if (!isVisible() && !isDirect)
    return;
  FWESafetyWizardEStopPage::handleSafetyStatusSubjectChanged();
  if (testStatus(Safety::ESTOP) == KxQ::TRI_STATE_FAILED || isTestStarted())
    return;
  if (data->safetyState(Safety::ESTOP) != Safety::SAFETY_TEST)
    return;
  setTestStarted(true);
  if (myStartTimer != nullptr)
    myStartTimer->stop();
  myStatusLabel->setText(tr("The ESTOP test for %1 has started.").arg(robotNameHtml()));
  if (data->isEStopButtonPressed())
  {
    myIsPendingRelease = true;
    if (!isDirect)
    {
      FWESafetyWizard *w = safetyWizard();
      if (w != nullptr)
        w->next();
      return;
    }
    if (myIsPressDetected)
      myIsPendingRelease = false;
    myStatusLabel->setText(tr("The ESTOP test for %1 is in progress.").arg(robotNameHtml()));
    myPromptLabel->setText(clickNextText(true));
    return;
  }
  myInstructionLabel->setText(
      tr("<p><ol><li>Press the ESTOP button on the robot.</li>   <li>Listen for the robot's brakes "
         "to engage.</li>   </ol></p>"));
  myPromptLabel->setText(clickNextText(false));
}

void FWESafetyWizardEStopSetupPage::handleStartTestTimeout()
{
  if (isTestStarted())
    return;
  failCurrentTest(QString());
}

void FWESafetyWizardEStopSetupPage::handleTestCanceled(int)
{
  if (myStartTimer != nullptr)
    myStartTimer->stop();
}

void FWESafetyWizardEStopSetupPage::stopTimers()
{
  if (myStartTimer != nullptr)
    myStartTimer->stop();
}

bool FWESafetyWizardEStopSetupPage::validatePage()
{
  if (!FWESafetyWizardEStopPage::validatePage())
    return false;
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return true;
  if (isTestStarted() && !myIsPendingRelease)
  {
    if (data->isEStopButtonPressed())
    {
      myIsPressDetected = true;
      return true;
    }
    if (testStatus(Safety::ESTOP) == KxQ::TRI_STATE_UNDECIDED)
    {
      failCurrentTest(tr("<p>Robot %1 has not detected that the ESTOP button was pressed.</p>%2")
                          .arg(robotNameHtml(), contactProviderText(false)));
      return false;
    }
  }
  return true;
}

bool FWESafetyWizardEStopSetupPage::isComplete() const
{
  return isTestStarted();
}

int FWESafetyWizardEStopSetupPage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  if (testStatus(Safety::ESTOP) == KxQ::TRI_STATE_FAILED)
    return FWESafetyWizard::ESTOP_FINISH_PAGE;
  if (myIsPendingRelease)
    return FWESafetyWizard::ESTOP_PENDING_RELEASE_PAGE;
  if (myIsPressDetected)
    return FWESafetyWizard::ESTOP_CONFIRM_BRAKES_PAGE;
  return FWESafetyWizard::ESTOP_FINISH_PAGE;
}

void FWESafetyWizardEStopSetupPage::setTestStarted(bool isStarted)
{
  FWESafetyWizardEStopPage::setTestStarted(isStarted);
  emit completeChanged();
}

// Confirm-brakes page

FWESafetyWizardEStopConfirmBrakesPage::FWESafetyWizardEStopConfirmBrakesPage(
    FWESafetyWizard *wizard)
    : FWESafetyWizardEStopPage(wizard)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(Safety::ESTOP));
  setSubTitle(tr("Confirm Brakes"));
  QLabel *label = new QLabel(tr("Did you hear the robot's brakes engage?"), this);
  gridLayout()->addWidget(label, nextRow(), 0, Qt::AlignLeft);
}

FWESafetyWizardEStopConfirmBrakesPage::~FWESafetyWizardEStopConfirmBrakesPage() = default;

void FWESafetyWizardEStopConfirmBrakesPage::initializePage()
{
  FWESafetyWizardEStopPage::initializePage();
  setConfirmQueryVisible(true);
}

bool FWESafetyWizardEStopConfirmBrakesPage::isComplete() const
{
  return false;
}

int FWESafetyWizardEStopConfirmBrakesPage::nextId() const
{
  return FWESafetyWizard::ESTOP_FINISH_PAGE;
}

void FWESafetyWizardEStopConfirmBrakesPage::handleYesClicked()
{
  finishTest(Safety::ESTOP, KxQ::TRI_STATE_PASSED, QString(), false);
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->next();
}

void FWESafetyWizardEStopConfirmBrakesPage::handleNoClicked()
{
  failCurrentTest(tr("<p>The brakes should have made an audible sound when they engaged after "
                     "the ESTOP button was pressed.</p>%1")
                      .arg(contactProviderText(true)));
}
