#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmEStopPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserErrorPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserSetupEStopPage.h"
#include "FWESafety/FWESafetyWizardTriggeredStateWidget.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardSafetyLaserEStopPages";
typedef KxQSafetyStatusData Safety;
} // namespace

// Obstacle set-up page

FWESafetyWizardSafetyLaserSetupEStopPage::FWESafetyWizardSafetyLaserSetupEStopPage(
    FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), myInstructionLabel(nullptr), myPromptLabel(nullptr)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
  setSubTitle(tr("Setup ESTOP Testing"));
  myInstructionLabel = createLabel(obstacleInstructions());
  gridLayout()->addWidget(myInstructionLabel, nextRow(), 0);
  addSpacerRow(8, 0);
  myPromptLabel = createLabel(QStringLiteral("<br>"));
  gridLayout()->addWidget(myPromptLabel, nextRow(), 0);
  adjustSize();
  setMinimumHeight(height() - 30);
  gridLayout()->setRowStretch(nextRow(), 3);
  myInstructionLabel->setText(QStringLiteral("<br>"));
}

FWESafetyWizardSafetyLaserSetupEStopPage::~FWESafetyWizardSafetyLaserSetupEStopPage() = default;

QString FWESafetyWizardSafetyLaserSetupEStopPage::obstacleInstructions()
{
  KxQSafetyStatusData *data = safetyStatusData();
  const int kind = data != nullptr ? data->robotType() : 0;
  if (kind == 1 || kind == 2)
    return tr("<p>Place a box that is tall enough to be seen by the laser so that it touches "
              "the front of the robot.</p><p><center><img src= "
              ":/resources/safety/vantor_obstacle_box.png /></center></p>");
  return tr("<p>Place a box that is tall enough to be seen by the laser so that it touches the "
            "front of the robot.</p>");
}

void FWESafetyWizardSafetyLaserSetupEStopPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  myInstructionLabel->setText(obstacleInstructions());
  myPromptLabel->setText(clickNextText(false));
}

bool FWESafetyWizardSafetyLaserSetupEStopPage::isComplete() const
{
  return true;
}

int FWESafetyWizardSafetyLaserSetupEStopPage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  return testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED
             ? errorPageId()
             : FWESafetyWizard::LASER_CONFIRM_ESTOP_PAGE;
}

// Triggered-state widget

FWESafetyWizardTriggeredStateWidget::FWESafetyWizardTriggeredStateWidget(const QString &caption,
                                                                         QWidget *parent)
    : QWidget(parent), myTriggeredLabel(nullptr), myTextLabel(nullptr), myIsTriggered(false)
{
  myTriggeredPixmap =
      KxQEnv::getIt()->pixmap(QStringLiteral("triggered.png"), QStringLiteral("safety/"));
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  grid->setColumnMinimumWidth(1, 2);
  grid->setColumnStretch(1, 0);
  int row = 0;
  if (!caption.isEmpty())
  {
    grid->addWidget(new QLabel(caption, this), 0, 0, 1, 4);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(4, 3);
    grid->setRowMinimumHeight(1, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) / 2);
    row = 2;
  }
  myTriggeredLabel = new QLabel(this);
  myTriggeredLabel->setPixmap(myEmptyPixmap);
  myTriggeredLabel->setMinimumSize(myTriggeredPixmap.size());
  grid->addWidget(myTriggeredLabel, row, 1);
  myTextLabel = new QLabel(tr("No"), this);
  myTextLabel->setEnabled(false);
  grid->addWidget(myTextLabel, row, 3);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

FWESafetyWizardTriggeredStateWidget::~FWESafetyWizardTriggeredStateWidget() = default;

void FWESafetyWizardTriggeredStateWidget::setTriggered(bool isTriggered)
{
  if (!KXQ_ASSERT_TEXT((myTriggeredLabel != nullptr) && (myTextLabel != nullptr),
                       "(myTriggeredLabel != NULL) && (myTextLabel != NULL)", UNIT))
    return;
  if (myIsTriggered == isTriggered)
    return;
  myIsTriggered = isTriggered;
  myTriggeredLabel->setPixmap(isTriggered ? myTriggeredPixmap : myEmptyPixmap);
  myTextLabel->setText(isTriggered ? tr("Yes") : tr("No"));
  myTextLabel->setEnabled(isTriggered);
}

// Confirm-ESTOP page

FWESafetyWizardSafetyLaserConfirmEStopPage::FWESafetyWizardSafetyLaserConfirmEStopPage(
    FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), myTriggeredState(nullptr), myDrivePrompt(nullptr),
      myDriveButton(nullptr), mySuccessPrompt(nullptr), myDriveTimer(nullptr), myIsDriving(false),
      myHasDriven(false), myIsEStop(false), myIsStopPending(false)
{
  if (wizard != nullptr)
  {
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
    connect(wizard, &FWESafetyWizard::testStarted, this,
            &FWESafetyWizardSafetyLaserConfirmEStopPage::handleTestStarted);
  }
  setSubTitle(tr("Testing ESTOP"));
  QGridLayout *grid = gridLayout();
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(2, 2);
  grid->addWidget(createLabel(tr("This step of the test verifies that an ESTOP is triggered "
                                 "when the safety laser detects an obstacle.")),
                  nextRow(), 0, 1, 2, Qt::AlignTop);
  addSpacerRow(8, 0);
  addSpacerRow(16, 0);
  myTriggeredState = new FWESafetyWizardTriggeredStateWidget(tr("ESTOP Triggered:"), this);
  grid->addWidget(myTriggeredState, nextRow(), 1, Qt::AlignTop | Qt::AlignHCenter);
  addSpacerRow(8, 0);
  myDrivePrompt = createLabel(QStringLiteral("<br>"));
  grid->addWidget(myDrivePrompt, nextRow(), 0, 1, 2);
  updateDrivePrompt(false);
  addSpacerRow(8, 0);
  myDriveButton = new QPushButton(tr("Drive"), this);
  myDriveButton->setAutoRepeat(true);
  myDriveButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  myDriveButton->setFixedWidth(myDriveButton->sizeHint().width());
  connect(myDriveButton, &QPushButton::clicked, this,
          &FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveClicked);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  myDriveButton->setEnabled(commander != nullptr && commander->isCommandAvailable(
                                                        KxQRobotCommands::SAFETY_LASER_TEST_DRIVE));
  grid->addWidget(myDriveButton, nextRow(), 0, 1, 2, Qt::AlignHCenter);
  addSpacerRow(8, 0);
  mySuccessPrompt = createLabel(QString());
  grid->addWidget(mySuccessPrompt, nextRow(), 0, 1, 2);
  updateSuccessPrompt(2);
  grid->setRowStretch(nextRow(), 3);
  adjustSize();
  setMinimumHeight(height() - 30);
  mySuccessPrompt->setText(tr("<br>"));
  myDriveTimer = new QTimer(this);
  myDriveTimer->setSingleShot(true);
  connect(myDriveTimer, &QTimer::timeout, this,
          &FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveTimeout);
}

FWESafetyWizardSafetyLaserConfirmEStopPage::~FWESafetyWizardSafetyLaserConfirmEStopPage() = default;

bool FWESafetyWizardSafetyLaserConfirmEStopPage::isActive() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isVisible() && w->currentPage() == this;
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveClicked()
{
  // A repeat of a button the closed wizard left pressed drives nothing.
  if (!isActive())
    return;
  qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveClicked()");
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  // Without the data nothing shows the button: no drive then.
  if (data == nullptr || data->isEStopButtonPressed())
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveClicked() when estop "
           "pressed");
    myIsEStop = false;
    myIsDriving = false;
    restartCurrentTest();
    return;
  }
  if (!myIsDriving)
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveClicked() setting myIsEStop "
           "= false");
    myHasDriven = true;
    myIsEStop = false;
    myIsDriving = true;
    emit completeChanged();
    updateDrivePrompt(false);
    updateSuccessPrompt(0);
    handleSafetyStatusSubjectChanged();
  }
  if (sendDrive(true) != DRIVE_SENT)
  {
    myIsDriving = false;
    emit completeChanged();
    return;
  }
  myIsStopPending = false;
  myDriveTimer->setSingleShot(true);
  myDriveTimer->start(driveTimeoutMs(myDriveButton->autoRepeatInterval()));
  if (myIsEStop)
    return;
  if (data->isEStopLaser())
  {
    myHasDriven = true;
    myIsEStop = true;
    myIsDriving = true;
    emit completeChanged();
    updateDrivePrompt(false);
    mySuccessPrompt->setText(clickNextText(true));
    handleSafetyStatusSubjectChanged();
  }
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveTimeout()
{
  if (!myIsStopPending)
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::handleDriveTimeout()");
    myIsDriving = false;
    emit completeChanged();
    updateDrivePrompt(false);
  }
  sendStop();
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::sendStop()
{
  const DriveResult result = sendDrive(false);
  myIsStopPending = result == DRIVE_NOT_SENT;
  if (result == DRIVE_SENT)
  {
    updateDrivePrompt(false);
    return;
  }
  // The wheels may still turn: the operator is told, and the stop goes
  // again on the drive timer while the robot is there.
  myDrivePrompt->setText(stopNotSentText(result));
  if (myIsStopPending)
    myDriveTimer->start(driveTimeoutMs(myDriveButton->autoRepeatInterval()));
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::stopTimers()
{
  if (myDriveButton->isDown())
    myDriveButton->setDown(false);
  if (myIsDriving || myDriveTimer->isActive())
  {
    myDriveTimer->stop();
    myIsDriving = false;
    sendStop();
  }
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::handleSafetyStatusSubjectChanged()
{
  if (!isVisible() && isCalledBySafetyData())
    return;
  FWESafetyWizardSafetyLaserPage::handleSafetyStatusSubjectChanged();
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED)
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  myTriggeredState->setTriggered(myIsEStop);
  if (myIsEStop)
    return;
  if (data->isSteady())
  {
    if (!myIsStopPending)
      updateDrivePrompt(true);
    updateSuccessPrompt(2);
  }
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::updateDrivePrompt(bool isSteady)
{
  if (!KXQ_ASSERT_TEXT(myDrivePrompt != nullptr, "myDrivePrompt != NULL", UNIT))
    return;
  if (myIsEStop && myIsDriving)
    myDrivePrompt->setText(
        tr("<p><center><b><font color=#10359A>Release the Drive button.</font></b></center></p>"));
  else if (isSteady && myIsDriving)
    myDrivePrompt->setText(tr("<p><center><b><font color=#10359A>The robot has reached a steady "
                              "speed. Release the Drive button.</font></b></center></p>"));
  else if (!myIsDriving && myHasDriven)
    myDrivePrompt->setText(
        tr("<p>If you wish to repeat this step, press and hold the Drive button again.</p>"));
  else
    myDrivePrompt->setText(
        tr("<p>Press and hold the Drive button until prompted to release (or done).</p>"));
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::updateSuccessPrompt(int mode)
{
  if (!KXQ_ASSERT_TEXT(mySuccessPrompt != nullptr, "mySuccessPrompt != NULL", UNIT))
    return;
  if (mode == 0)
    mySuccessPrompt->setText(tr("<br>"));
  else if (mode == 1)
    mySuccessPrompt->setText(clickNextText(true));
  else if (mode == 2)
    mySuccessPrompt->setText(
        tr("The safety laser failed to detect the obstacle and trigger an ESTOP. %1")
            .arg(clickNextText(true)));
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::handleTestStarted(int system)
{
  if (system != Safety::SAFETY_LASER)
    return;
  myHasDriven = false;
  myIsEStop = false;
  myIsDriving = false;
  emit completeChanged();
  updateDrivePrompt(false);
  handleSafetyStatusSubjectChanged();
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  myDriveButton->setEnabled(commander != nullptr && commander->isCommandAvailable(
                                                        KxQRobotCommands::SAFETY_LASER_TEST_DRIVE));
  handleSafetyStatusSubjectChanged();
}

bool FWESafetyWizardSafetyLaserConfirmEStopPage::validatePage()
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (myIsEStop || (data != nullptr && data->isEStopLaser()))
  {
    finishTest(Safety::SAFETY_LASER, KxQ::TRI_STATE_PASSED, QString(), false);
    return true;
  }
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_UNDECIDED)
  {
    failCurrentTest(tr("<p>The safety laser on robot %1 failed to correctly detect the obstacle "
                       "and trigger an ESTOP.</p>%2")
                        .arg(robotNameHtml(), contactProviderText(true)));
    return false;
  }
  return true;
}

bool FWESafetyWizardSafetyLaserConfirmEStopPage::isComplete() const
{
  return myHasDriven;
}

int FWESafetyWizardSafetyLaserConfirmEStopPage::nextId() const
{
  return testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED
             ? errorPageId()
             : FWESafetyWizard::LASER_FINISH_PAGE;
}

void FWESafetyWizardSafetyLaserConfirmEStopPage::restartCurrentTest()
{
  FWESafetyWizard *w = safetyWizard();
  if (w == nullptr)
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::restartCurrentTest() error, null "
           "safetyWizard");
    return;
  }
  if (safetySystem() < 0)
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmEStopPage::restartCurrentTest() error, invalid "
           "safety system");
    return;
  }
  int startId = -1;
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr)
  {
    const bool isPressed = data->isEStopButtonPressed();
    handleTestStarted(Safety::SAFETY_LASER);
    if (isPressed)
      startId = FWESafetyWizard::LASER_PENDING_RELEASE_PAGE;
  }
  w->restartTest(Safety::SAFETY_LASER, startId);
}

// Error page

FWESafetyWizardSafetyLaserErrorPage::FWESafetyWizardSafetyLaserErrorPage(FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), myReasonLabel(nullptr)
{
  if (wizard != nullptr)
  {
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
    connect(wizard, &FWESafetyWizard::yesClicked, this,
            &FWESafetyWizardSafetyLaserErrorPage::handleYesClicked);
    connect(wizard, &FWESafetyWizard::noClicked, this,
            &FWESafetyWizardSafetyLaserErrorPage::handleNoClicked);
  }
  setSubTitle(tr("Test Error"));
  QGridLayout *grid = gridLayout();
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 5);
  myReasonLabel = createLabel(QStringLiteral("<br><br>"));
  grid->addWidget(myReasonLabel, nextRow(), 0, 1, 2, Qt::AlignTop);
  addSpacerRow(8, 0);
  const int row = nextRow();
  QLabel *icon = new QLabel(this);
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
  grid->addWidget(icon, row, 0, Qt::AlignTop);
  grid->addWidget(createLabel(tr("<p>The safety laser on robot %1 has <b>not</b> passed the "
                                 "commissioning test. The robot may fail to correctly ESTOP for "
                                 "obstacles in its path.</p>")
                                  .arg(robotNameHtml())),
                  row, 1, Qt::AlignTop);
  addSpacerRow(16, 0);
  grid->addWidget(
      createLabel(tr("<p>Would you like to override the system test results and manually "
                     "commission the robot?</p><ul><li>'Yes' will allow the robot to drive at full "
                     "speed but does not guarantee safe operation.</li><li>'No' will restrict the "
                     "robot to a slow speed until the issue can be resolved.</li></ul>")),
      nextRow(), 0, 1, 2, Qt::AlignTop);
  grid->setRowStretch(nextRow(), 3);
  adjustSize();
  setMinimumHeight(height());
}

FWESafetyWizardSafetyLaserErrorPage::~FWESafetyWizardSafetyLaserErrorPage() = default;

QString FWESafetyWizardSafetyLaserErrorPage::stripContactText(const QString &text) const
{
  for (bool isTryAgain : {false, true})
  {
    const QString ending = contactProviderText(isTryAgain);
    if (text.endsWith(ending, Qt::CaseSensitive))
      return text.left(text.size() - ending.size());
  }
  return text;
}

void FWESafetyWizardSafetyLaserErrorPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  myFailureText = testExtraInfo(Safety::SAFETY_LASER);
  myReasonLabel->setText(stripContactText(myFailureText));
  setConfirmQueryVisible(true);
}

bool FWESafetyWizardSafetyLaserErrorPage::isComplete() const
{
  return false;
}

int FWESafetyWizardSafetyLaserErrorPage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  return FWESafetyWizard::LASER_FINISH_PAGE;
}

void FWESafetyWizardSafetyLaserErrorPage::handleYesClicked()
{
  qDebug("%s FWESafetyWizardSafetyLaserErrorPage::handleYesClicked() manual override",
         robotName().toUtf8().constData());
  finishTest(Safety::SAFETY_LASER, KxQ::TRI_STATE_PASSED,
             tr("The safety laser has been commissioned by a manual override."), true);
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->next();
}

void FWESafetyWizardSafetyLaserErrorPage::handleNoClicked()
{
  // The failure is taken again, now told to the robot.
  setTestStatus(Safety::SAFETY_LASER, KxQ::TRI_STATE_UNDECIDED, QString(), false);
  failTest(myFailureText, true);
}
