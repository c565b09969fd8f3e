#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardSafetyLaserClearAreaPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserConfirmZonesPage.h"
#include "FWESafety/FWESafetyWizardSafetyLaserSetupPage.h"
#include "FWESafety/FWESafetyWizardSpeedZonesWidget.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardSafetyLaserPages";
typedef KxQSafetyStatusData Safety;
} // namespace

// Set-up page

FWESafetyWizardSafetyLaserSetupPage::FWESafetyWizardSafetyLaserSetupPage(FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), myStartTimer(nullptr), myStatusLabel(nullptr),
      myInstructionLabel(nullptr), myPromptLabel(nullptr), myIsPendingRelease(false),
      myIsLaserEStop(false)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
  setSubTitle(tr("Test Setup"));
  myStatusLabel = createLabel(QStringLiteral("<br>"));
  gridLayout()->addWidget(myStatusLabel, nextRow(), 0);
  addSpacerRow(8, 0);
  myInstructionLabel = createLabel(setupInstructions());
  gridLayout()->addWidget(myInstructionLabel, nextRow(), 0);
  addSpacerRow(8, 0);
  myPromptLabel = createLabel(QStringLiteral("<br>"));
  gridLayout()->addWidget(myPromptLabel, nextRow(), 0);
  adjustSize();
  // The whole height: less would cut the picture of the wrapped steps.
  setMinimumHeight(height());
  gridLayout()->setRowStretch(nextRow(), 3);
  if (wizard != nullptr)
    connect(wizard, &FWESafetyWizard::testCanceled, this,
            &FWESafetyWizardSafetyLaserSetupPage::handleTestCanceled);
}

FWESafetyWizardSafetyLaserSetupPage::~FWESafetyWizardSafetyLaserSetupPage() = default;

QString FWESafetyWizardSafetyLaserSetupPage::setupInstructions()
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return QString();
  const int kind = data->robotType();
  if (kind == 1 || kind == 2)
    return tr("<p><ol><li>Place the robot in an open area with at least 2 meters clear around "
              "the front and sides of the robot.</li> <li>Press the ESTOP button on the "
              "robot.</li><li>Remove the side panels from the robot and unplug the attached "
              "cables.</li><li>Lift each drive wheel up, compressing its springs, and insert a "
              "locking pin into the hole on the rear side of each drive assembly to keep the "
              "wheel lifted. (An M5 x 10 screw works well for this.) The robot's wheels will "
              "not be touching the ground after this is done.</li><li>Release the ESTOP "
              "button.</li></ol></p><p><center><img src= "
              ":/resources/safety/vantor_raise_wheels.png /></center></p>");
  return tr("<p><ol><li>Place the robot in an open area with at least 2 meters clear around the "
            "front and sides of the robot.</li> <li>Press the ESTOP button on the "
            "robot.</li><li>Lift the robot's wheels so that the robot will not move during "
            "operation.</li><li>Release the ESTOP button.</li></ol></p>");
}

void FWESafetyWizardSafetyLaserSetupPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  if (isTestStarted())
  {
    myStatusLabel->setText(tr("The safety laser test for %1 is in progress.").arg(robotNameHtml()));
    myInstructionLabel->setText(setupInstructions());
    myPromptLabel->setText(clickNextText(true));
    return;
  }
  myIsPendingRelease = false;
  myIsLaserEStop = false;
  myStatusLabel->setText(tr("Starting the test..."));
  myInstructionLabel->setText(QString());
  myPromptLabel->setText(QString());
  if (!startTest(Safety::SAFETY_LASER))
  {
    KXQ_ASSERT_TEXT(false, "isCommandSent", UNIT);
    qDebug("FWESafetyWizardSafetyLaserSetupPage::initializePage() %s failing test because "
           "start test command not sent.",
           robotName().toUtf8().constData());
    // Failed once the wizard has finished moving to this page.
    QMetaObject::invokeMethod(
        this, [this] { failCurrentTest(QString()); }, Qt::QueuedConnection);
    return;
  }
  if (data->safetyState(Safety::SAFETY_LASER) == Safety::SAFETY_TEST && data->isDriveMode())
  {
    handleSafetyStatusSubjectChanged();
    return;
  }
  if (myStartTimer == nullptr)
  {
    myStartTimer = new QTimer(this);
    connect(myStartTimer, &QTimer::timeout, this,
            &FWESafetyWizardSafetyLaserSetupPage::handleStartTestTimeout);
  }
  myStartTimer->setSingleShot(true);
  FWESafetyWizard *w = safetyWizard();
  myStartTimer->start(w != nullptr ? w->robotWaitMs() : int(FWESafetyWizard::ROBOT_WAIT_MS));
}

void FWESafetyWizardSafetyLaserSetupPage::handleSafetyStatusSubjectChanged()
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  const bool isDirect = !isCalledBySafetyData();
  if (!isVisible() && !isDirect)
    return;
  FWESafetyWizardSafetyLaserPage::handleSafetyStatusSubjectChanged();
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED || isTestStarted())
    return;
  if (data->safetyState(Safety::SAFETY_LASER) != Safety::SAFETY_TEST)
    return;
  if (!data->isDriveMode())
  {
    qDebug("FWESafetyWizardSafetyLaserSetupPage::handleSafetyStatusSubjectChanged() "
           "SAFETY_TEST, but no drive mode");
    return;
  }
  setTestStarted(true);
  if (myStartTimer != nullptr)
    myStartTimer->stop();
  myStatusLabel->setText(tr("The safety laser test for %1 has started.").arg(robotNameHtml()));
  if (!data->isEStopButtonPressed())
  {
    myInstructionLabel->setText(setupInstructions());
    myPromptLabel->setText(clickNextText(false));
    return;
  }
  myIsPendingRelease = true;
  if (!isDirect)
  {
    FWESafetyWizard *w = safetyWizard();
    if (w != nullptr)
      w->next();
    return;
  }
  if (data->isEStopButtonPressed())
    myIsPendingRelease = false;
  if (data->isEStopLaser())
    myIsLaserEStop = false;
  myStatusLabel->setText(tr("The safety laser test for %1 is in progress.").arg(robotNameHtml()));
  myInstructionLabel->setText(setupInstructions());
  myPromptLabel->setText(clickNextText(true));
}

void FWESafetyWizardSafetyLaserSetupPage::handleStartTestTimeout()
{
  if (isTestStarted())
    return;
  qDebug("FWESafetyWizardSafetyLaserSetupPage::handleStartTestTimeout() %s failing test because "
         "SAFETY_TEST not received",
         robotName().toUtf8().constData());
  KxQSafetyStatusData *data = safetyStatusData();
  QString text;
  if (data != nullptr && !data->isDriveMode())
    text = tr("Robot %1 failed to enter the safety laser drive mode.").arg(robotNameHtml());
  failCurrentTest(text);
}

void FWESafetyWizardSafetyLaserSetupPage::handleTestCanceled(int)
{
  if (myStartTimer != nullptr)
    myStartTimer->stop();
}

void FWESafetyWizardSafetyLaserSetupPage::stopTimers()
{
  if (myStartTimer != nullptr)
    myStartTimer->stop();
}

bool FWESafetyWizardSafetyLaserSetupPage::validatePage()
{
  if (!FWESafetyWizardSafetyLaserPage::validatePage())
    return false;
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return true;
  if (isTestStarted() && !myIsPendingRelease)
    myIsLaserEStop = data->isEStopLaser();
  return true;
}

bool FWESafetyWizardSafetyLaserSetupPage::isComplete() const
{
  return isTestStarted();
}

int FWESafetyWizardSafetyLaserSetupPage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED)
    return errorPageId();
  if (myIsPendingRelease)
    return FWESafetyWizard::LASER_PENDING_RELEASE_PAGE;
  if (myIsLaserEStop)
    return FWESafetyWizard::LASER_CLEAR_AREA_PAGE;
  return FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE;
}

void FWESafetyWizardSafetyLaserSetupPage::setTestStarted(bool isStarted)
{
  FWESafetyWizardSafetyLaserPage::setTestStarted(isStarted);
  emit completeChanged();
}

// Clear-area page

FWESafetyWizardSafetyLaserClearAreaPage::FWESafetyWizardSafetyLaserClearAreaPage(
    FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), myClearAreaLabel(nullptr),
      myInstructionLabel(nullptr), myIsAreaClear(false)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
  setSubTitle(tr("Test Pending"));
  myClearAreaLabel =
      createLabel(tr("<p>An ESTOP has been triggered on robot %1 because objects have been "
                     "detected near the robot. The test cannot proceed until the area is "
                     "clear.</p>")
                      .arg(robotNameHtml()));
  gridLayout()->addWidget(myClearAreaLabel, nextRow(), 0, Qt::AlignTop);
  gridLayout()->setRowMinimumHeight(nextRow(), 8);
  myInstructionLabel =
      createLabel(tr("<p>Remove any objects within 2 meters of the front and sides of the "
                     "robot.</p>%1")
                      .arg(clickNextText(false)));
  gridLayout()->addWidget(myInstructionLabel, nextRow() + 1, 0, Qt::AlignTop);
}

FWESafetyWizardSafetyLaserClearAreaPage::~FWESafetyWizardSafetyLaserClearAreaPage() = default;

void FWESafetyWizardSafetyLaserClearAreaPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  if (!KXQ_ASSERT_TEXT(myClearAreaLabel != nullptr, "myClearAreaLabel != NULL", UNIT))
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr)
  {
    handleSafetyStatusSubjectChanged();
    myIsAreaClear = !data->isEStopLaser();
  }
  gridLayout()->invalidate();
}

void FWESafetyWizardSafetyLaserClearAreaPage::handleSafetyStatusSubjectChanged()
{
  if (!isVisible() && isCalledBySafetyData())
    return;
  FWESafetyWizardSafetyLaserPage::handleSafetyStatusSubjectChanged();
}

bool FWESafetyWizardSafetyLaserClearAreaPage::validatePage()
{
  const bool isValid = FWESafetyWizardSafetyLaserPage::validatePage();
  KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT);
  (void)isValid;
  return true;
}

int FWESafetyWizardSafetyLaserClearAreaPage::nextId() const
{
  return FWESafetyWizard::LASER_CONFIRM_ZONES_PAGE;
}

bool FWESafetyWizardSafetyLaserClearAreaPage::isStatusMonitored() const
{
  return isVisible();
}

// Speed-zone widget

FWESafetyWizardSpeedZonesWidget::FWESafetyWizardSpeedZonesWidget(QWidget *parent, int markZone)
    : QWidget(parent), myMarkZone(markZone), mySeparator(nullptr)
{
  myTriggeredPixmap =
      KxQEnv::getIt()->pixmap(QStringLiteral("triggered.png"), QStringLiteral("safety/"));
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  grid->setColumnMinimumWidth(1, 2);
  grid->setColumnStretch(1, 0);
  int row = 0;
  for (int zone = ZONE_COUNT - 1; zone >= 0; --zone)
  {
    if (zone == myMarkZone && myMarkZone >= 0)
    {
      KxQSeparator *line = new KxQSeparator(this, nullptr, Qt::WindowFlags(), 3);
      line->setOrientation(Qt::Horizontal);
      grid->addWidget(line, row, 0, 1, 2, Qt::AlignTop);
      grid->setRowMinimumHeight(row, 1);
      mySeparator = line;
      ++row;
    }
    myTriggeredLabels[zone] = new QLabel(this);
    myTriggeredLabels[zone]->setPixmap(myEmptyPixmap);
    myTriggeredLabels[zone]->setMinimumSize(myTriggeredPixmap.size());
    grid->addWidget(myTriggeredLabels[zone], row, 0);
    myTextLabels[zone] = new QLabel(tr("Zone %1").arg(zone), this);
    myTextLabels[zone]->setEnabled(false);
    grid->addWidget(myTextLabels[zone], row, 2);
    myIsTriggered[zone] = false;
    ++row;
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

FWESafetyWizardSpeedZonesWidget::~FWESafetyWizardSpeedZonesWidget() = default;

bool FWESafetyWizardSpeedZonesWidget::isZoneTriggered(int zone) const
{
  return zone >= 0 && zone < ZONE_COUNT && myIsTriggered[zone];
}

QLabel *FWESafetyWizardSpeedZonesWidget::textLabel(int zone) const
{
  return zone >= 0 && zone < ZONE_COUNT ? myTextLabels[zone] : nullptr;
}

void FWESafetyWizardSpeedZonesWidget::clearZones()
{
  for (int zone = 0; zone < ZONE_COUNT; ++zone)
    setZoneTriggered(zone, false);
}

void FWESafetyWizardSpeedZonesWidget::setZoneTriggered(int zone, bool isTriggered)
{
  if (!KXQ_ASSERT_TEXT((zone >= 0) && (zone < ZONE_COUNT) && (myTriggeredLabels[zone] != NULL) &&
                           (myTextLabels[zone] != NULL),
                       "(zone >= 0) && (zone < KxQSafetyStatusData::SAFETY_LASER_SPEED_ZONE_COUNT) "
                       "&& (myTriggeredLabels[zone] != NULL) && (myTextLabels[zone] != NULL)",
                       UNIT))
    return;
  if (myIsTriggered[zone] == isTriggered)
    return;
  myIsTriggered[zone] = isTriggered;
  myTriggeredLabels[zone]->setPixmap(isTriggered ? myTriggeredPixmap : myEmptyPixmap);
  myTextLabels[zone]->setEnabled(isTriggered);
}

// Speed-zone page

FWESafetyWizardSafetyLaserConfirmZonesPage::FWESafetyWizardSafetyLaserConfirmZonesPage(
    FWESafetyWizard *wizard)
    : FWESafetyWizardSafetyLaserPage(wizard), mySpeedZonesDisplay(nullptr),
      myCurrentSpeedLabel(nullptr), myMaximumSpeedLabel(nullptr), myDrivePrompt(nullptr),
      myDriveButton(nullptr), mySuccessPrompt(nullptr), myDriveTimer(nullptr), myIsDriving(false),
      myHasDriven(false), myIsBlocked(false), myIsSteady(false), myIsStopPending(false)
{
  QGridLayout *grid = gridLayout();
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(4, 3);
  grid->setColumnMinimumWidth(2, 40);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 2);
  if (wizard != nullptr)
  {
    setTitle(wizard->safetySystemTitle(Safety::SAFETY_LASER));
    connect(wizard, &FWESafetyWizard::yesClicked, this,
            &FWESafetyWizardSafetyLaserConfirmZonesPage::handleYesClicked);
    connect(wizard, &FWESafetyWizard::noClicked, this,
            &FWESafetyWizardSafetyLaserConfirmZonesPage::handleNoClicked);
    connect(wizard, &FWESafetyWizard::testStarted, this,
            &FWESafetyWizardSafetyLaserConfirmZonesPage::handleTestStarted);
  }
  setSubTitle(tr("Testing Speed Zones"));
  KxQSafetyStatusData *data = safetyStatusData();
  const int r = grid->rowCount();
  grid->addWidget(createLabel(tr("This step of the test verifies that the safety laser is "
                                 "correctly reporting the speed zone information for robot %1.")
                                  .arg(robotNameHtml())),
                  r, 0, 1, 4, Qt::AlignTop);
  grid->setRowMinimumHeight(r + 1, 0);
  grid->addWidget(new QLabel(tr("Speed Zones Triggered:"), this), r + 2, 1,
                  Qt::AlignLeft | Qt::AlignTop);
  mySpeedZonesDisplay =
      new FWESafetyWizardSpeedZonesWidget(this, data != nullptr ? data->zoneDivider() : -1);
  grid->addWidget(mySpeedZonesDisplay, r + 3, 1, 5, 1, Qt::AlignHCenter | Qt::AlignTop);
  grid->addWidget(new QLabel(tr("Current Speed:"), this), r + 2, 3, Qt::AlignLeft | Qt::AlignTop);
  myCurrentSpeedLabel = new QLabel(this);
  grid->addWidget(myCurrentSpeedLabel, r + 3, 3, 2, 1, Qt::AlignHCenter | Qt::AlignTop);
  grid->setRowMinimumHeight(r + 4, 8);
  grid->addWidget(new QLabel(tr("Maximum Speed:"), this), r + 5, 3, Qt::AlignLeft | Qt::AlignTop);
  myMaximumSpeedLabel = new QLabel(this);
  grid->addWidget(myMaximumSpeedLabel, r + 6, 3, Qt::AlignHCenter | Qt::AlignTop);
  grid->setRowStretch(r + 7, 2);
  grid->setRowMinimumHeight(r + 8, 8);
  myDrivePrompt = createLabel(QStringLiteral("<br>"));
  grid->addWidget(myDrivePrompt, r + 9, 0, 1, 4);
  updateDrivePrompt(false);
  grid->setRowMinimumHeight(r + 10, 8);
  myDriveButton = new QPushButton(tr("Drive"), this);
  myDriveButton->setAutoRepeat(true);
  myDriveButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  myDriveButton->setFixedWidth(myDriveButton->sizeHint().width());
  connect(myDriveButton, &QPushButton::clicked, this,
          &FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveClicked);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  myDriveButton->setEnabled(commander != nullptr && commander->isCommandAvailable(
                                                        KxQRobotCommands::SAFETY_LASER_TEST_DRIVE));
  grid->addWidget(myDriveButton, r + 11, 0, 1, 4, Qt::AlignHCenter);
  grid->setRowMinimumHeight(r + 12, 8);
  mySuccessPrompt = createLabel(tr("<p>Were all expected speed zones triggered?</p>"));
  grid->addWidget(mySuccessPrompt, r + 13, 0, 1, 4);
  grid->setRowStretch(r + 14, 3);
  myDriveTimer = new QTimer(this);
  myDriveTimer->setSingleShot(true);
  connect(myDriveTimer, &QTimer::timeout, this,
          &FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveTimeout);
  // The question's room stays reserved while its text is blank.
  mySuccessPrompt->adjustSize();
  adjustSize();
  mySuccessPrompt->setMinimumHeight(mySuccessPrompt->height());
  mySuccessPrompt->setText(QStringLiteral("<br>"));
  grid->activate();
  adjustSize();
  setMinimumHeight(height() - 30);
}

FWESafetyWizardSafetyLaserConfirmZonesPage::~FWESafetyWizardSafetyLaserConfirmZonesPage() = default;

void FWESafetyWizardSafetyLaserConfirmZonesPage::initializePage()
{
  FWESafetyWizardSafetyLaserPage::initializePage();
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  myDriveButton->setEnabled(commander != nullptr && commander->isCommandAvailable(
                                                        KxQRobotCommands::SAFETY_LASER_TEST_DRIVE));
  setConfirmQueryVisible(true);
  if (!myHasDriven)
    setConfirmQueryEnabled(false);
  handleSafetyStatusSubjectChanged();
}

bool FWESafetyWizardSafetyLaserConfirmZonesPage::isComplete() const
{
  return false;
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::resetZoneDisplay()
{
  if (mySpeedZonesDisplay != nullptr)
    mySpeedZonesDisplay->clearZones();
  myCurrentSpeedLabel->clear();
  myMaximumSpeedLabel->clear();
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr)
    data->clearSpeedZones();
}

bool FWESafetyWizardSafetyLaserConfirmZonesPage::isActive() const
{
  FWESafetyWizard *w = safetyWizard();
  return w != nullptr && w->isVisible() && w->currentPage() == this;
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveClicked()
{
  // A repeat of a button the closed wizard left pressed drives nothing.
  if (!isActive())
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr && (data->isEStopLaser() || data->isEStopButtonPressed()))
  {
    if (data->isEStopLaser())
      qDebug("FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveClicked() when safety "
             "laser estop");
    else
      qDebug("FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveClicked() when estop "
             "pressed");
    myIsBlocked = true;
    myIsDriving = false;
    resetZoneDisplay();
    restartCurrentTest();
    return;
  }
  myIsBlocked = false;
  if (!myIsDriving)
  {
    myIsDriving = true;
    myHasDriven = true;
    myIsSteady = false;
    resetZoneDisplay();
    updateDrivePrompt(false);
    setConfirmQueryEnabled(false);
  }
  if (sendDrive(true) != DRIVE_SENT)
  {
    myIsDriving = false;
    return;
  }
  myIsStopPending = false;
  myDriveTimer->setSingleShot(true);
  myDriveTimer->start(driveTimeoutMs(myDriveButton->autoRepeatInterval()));
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveTimeout()
{
  if (!myIsStopPending)
  {
    qDebug("FWESafetyWizardSafetyLaserConfirmZonesPage::handleDriveTimeout()");
    myIsDriving = false;
    updateDrivePrompt(false);
    mySuccessPrompt->setText(tr("<p>Were all expected speed zones triggered?</p>"));
    setConfirmQueryEnabled(true);
  }
  sendStop();
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::sendStop()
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

void FWESafetyWizardSafetyLaserConfirmZonesPage::stopTimers()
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

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleSafetyStatusSubjectChanged()
{
  if (!isVisible() && isCalledBySafetyData())
    return;
  FWESafetyWizardSafetyLaserPage::handleSafetyStatusSubjectChanged();
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED)
    return;
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (mySpeedZonesDisplay != nullptr),
                       "(safetyStatusData() != NULL) && (mySpeedZonesDisplay != NULL)", UNIT))
    return;
  for (int zone = 0; zone < Safety::SAFETY_LASER_SPEED_ZONE_COUNT; ++zone)
    mySpeedZonesDisplay->setZoneTriggered(zone, data->isZoneTriggered(zone));
  if (data->isSteady())
    myIsSteady = true;
  if (!myIsStopPending)
    updateDrivePrompt(myIsSteady);
  myCurrentSpeedLabel->setText(QStringLiteral("%1").arg(data->currentSpeed(), 6));
  myMaximumSpeedLabel->setText(QStringLiteral("%1").arg(data->maximumSpeed(), 6));
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::updateDrivePrompt(bool isSteady)
{
  if (isSteady && myIsDriving)
    myDrivePrompt->setText(tr("<p><center><b><font color=#10359A>The robot has reached a steady "
                              "speed. Release the Drive button.</font></b></center></p>"));
  else if (!myIsDriving && myHasDriven)
    myDrivePrompt->setText(
        tr("<p>If you wish to repeat this step, press and hold the Drive button again.</p>"));
  else
    myDrivePrompt->setText(
        tr("<p>Press and hold the Drive button until prompted to release (or done).</p>"));
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleTestStarted(int system)
{
  if (system != Safety::SAFETY_LASER)
    return;
  myIsDriving = false;
  myHasDriven = false;
  updateDrivePrompt(false);
  setConfirmQueryEnabled(false);
  mySuccessPrompt->setText(QStringLiteral("<br>"));
  resetZoneDisplay();
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleYesClicked()
{
  KxQSafetyStatusData *data = safetyStatusData();
  const QString key = QStringLiteral("/safetyLaserContinuousZonesMsg");
  if (data != nullptr && !data->areTriggeredZonesContinuous() &&
      KxQOptionalMessageBox::isShowMessage(key))
  {
    const int answer = KxQOptionalMessageBox::warning(
        key, safetyWizard(), KxQEnv::getIt()->appName(),
        tr("<p>The robot should normally trigger a continuous series of speed zones. This did not "
           "appear to happen during the test.</p><p>Are you sure that all expected zones were "
           "triggered?</p>"),
        KxQMessageBox::yesText(), KxQMessageBox::noText());
    if (answer == 1)
      return;
  }
  setTestStatus(Safety::SAFETY_LASER, KxQ::TRI_STATE_UNDECIDED, QString(), false);
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->next();
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::handleNoClicked()
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
  {
    failCurrentTest(QString());
    return;
  }
  failCurrentTest(tr("<p>The safety laser on robot %1 did not correctly report the speed "
                     "zones.</p>%2")
                      .arg(robotNameHtml(), contactProviderText(false)));
}

int FWESafetyWizardSafetyLaserConfirmZonesPage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  if (testStatus(Safety::SAFETY_LASER) == KxQ::TRI_STATE_FAILED)
    return errorPageId();
  if (myIsBlocked)
    return FWESafetyWizard::LASER_CLEAR_AREA_PAGE;
  return FWESafetyWizard::LASER_SETUP_ESTOP_PAGE;
}

void FWESafetyWizardSafetyLaserConfirmZonesPage::restartCurrentTest()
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
  int startId = -1;
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr)
  {
    if (data->isEStopLaser())
      startId = FWESafetyWizard::LASER_CLEAR_AREA_PAGE;
    else if (data->isEStopButtonPressed())
      startId = FWESafetyWizard::LASER_PENDING_RELEASE_PAGE;
    handleTestStarted(Safety::SAFETY_LASER);
    handleSafetyStatusSubjectChanged();
  }
  w->restartTest(Safety::SAFETY_LASER, startId);
}
