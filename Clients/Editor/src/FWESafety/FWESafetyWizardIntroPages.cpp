#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardBtnPendingReleasePage.h"
#include "FWESafety/FWESafetyWizardBtnRequestReleasePage.h"
#include "FWESafety/FWESafetyWizardIntroPage.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardIntroPages";
typedef KxQSafetyStatusData Safety;
} // namespace

// Introduction page

FWESafetyWizardIntroPage::FWESafetyWizardIntroPage(FWESafetyWizard *wizard)
    : FWESafetyWizardPage(wizard),
      myButtonGroup(nullptr), myRadioButtons{nullptr, nullptr}, myStatusLabels{nullptr, nullptr}
{
  setTitle(tr("Introduction"));
  KxQSafetyStatusData *data = wizard != nullptr ? wizard->safetyStatusData() : nullptr;
  if (data == nullptr)
  {
    setSubTitle(
        tr("Robot %1 does not have any configured safety systems to test.").arg(robotName()));
    return;
  }
  if (!data->isAnySafetySystemEnabled())
  {
    setSubTitle(tr("The safety systems for robot %1 have been disabled.").arg(robotName()));
    return;
  }
  setSubTitle(tr("Choose a safety system to test and commission."));
  myButtonGroup = new QButtonGroup(this);
  myButtonGroup->setExclusive(true);
  connect(myButtonGroup, &QButtonGroup::idClicked, this,
          &FWESafetyWizardIntroPage::handleSafetySystemButtonClicked);
  const QString texts[2] = {tr("&ESTOP"), tr("Safety &Laser")};
  for (int system = 0; system < 2; ++system)
  {
    QHBoxLayout *row = new QHBoxLayout();
    row->setSpacing(8);
    myRadioButtons[system] = new QRadioButton(texts[system], this);
    myButtonGroup->addButton(myRadioButtons[system], system);
    myStatusLabels[system] = new QLabel(this);
    myStatusLabels[system]->setTextFormat(Qt::RichText);
    row->addWidget(myRadioButtons[system]);
    row->addWidget(myStatusLabels[system]);
    row->addStretch();
    gridLayout()->addLayout(row, nextRow(), 0);
  }
}

FWESafetyWizardIntroPage::~FWESafetyWizardIntroPage() = default;

int FWESafetyWizardIntroPage::safetySystem() const
{
  return -1;
}

QRadioButton *FWESafetyWizardIntroPage::radioButton(int system) const
{
  return system == 0 || system == 1 ? myRadioButtons[system] : nullptr;
}

QLabel *FWESafetyWizardIntroPage::statusLabel(int system) const
{
  return system == 0 || system == 1 ? myStatusLabels[system] : nullptr;
}

void FWESafetyWizardIntroPage::updateStatusLabels(bool selectDefault)
{
  KxQSafetyStatusData *data = safetyStatusData();
  int inTest = -1;
  int untested = -1;
  int notCommissioned = -1;
  for (int system = 0; system < 2; ++system)
  {
    QRadioButton *button = myRadioButtons[system];
    QLabel *label = myStatusLabels[system];
    if (button == nullptr || label == nullptr)
      continue;
    if (data == nullptr)
    {
      label->setText(tr("(Unknown Status)"));
      button->setEnabled(false);
      label->setEnabled(false);
      continue;
    }
    button->setEnabled(true);
    label->setEnabled(true);
    switch (data->safetyState(system))
    {
    case Safety::SAFETY_UNKNOWN:
    case Safety::SAFETY_FAILED:
    case Safety::SAFETY_WARNING:
      label->setText(tr("<b><font color=#A91B16>(Not Commissioned)</font></b>"));
      if (notCommissioned < 0)
        notCommissioned = system;
      if (untested < 0 && testStatus(system) == KxQ::TRI_STATE_UNDECIDED)
        untested = system;
      break;
    case Safety::SAFETY_TEST:
      label->setText(tr("<b><font color=#10359A>(Testing in Progress)</font></b>"));
      if (inTest < 0)
        inTest = system;
      break;
    case Safety::SAFETY_COMMISSIONED:
      label->setText(tr("<b><font color=#0A7434>(Commissioned)</font></b>"));
      break;
    case Safety::SAFETY_DISABLED:
      label->setText(tr("<b>(Disabled)</b>"));
      label->setEnabled(false);
      button->setEnabled(false);
      break;
    default:
      break;
    }
  }
  if (!selectDefault)
    return;
  int chosen = Safety::ESTOP;
  if (inTest >= 0)
    chosen = inTest;
  else if (untested >= 0)
    chosen = untested;
  else if (notCommissioned >= 0)
    chosen = notCommissioned;
  QRadioButton *button = myRadioButtons[chosen];
  if (button != nullptr && button->isEnabled())
    button->setChecked(true);
  emit completeChanged();
}

void FWESafetyWizardIntroPage::initializePage()
{
  FWESafetyWizardPage::initializePage();
  setNextTestVisible(false);
  updateStatusLabels(true);
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
  {
    w->setOption(QWizard::DisabledBackButtonOnLastPage, false);
    w->setOption(QWizard::DisabledBackButtonOnLastPage, true);
  }
}

void FWESafetyWizardIntroPage::handleSafetySystemButtonClicked(int)
{
  emit completeChanged();
}

void FWESafetyWizardIntroPage::handleSafetyStatusSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  updateStatusLabels(false);
}

bool FWESafetyWizardIntroPage::isComplete() const
{
  KxQSafetyStatusData *data = safetyStatusData();
  return data != nullptr && data->isAnySafetySystemEnabled() && myButtonGroup != nullptr &&
         myButtonGroup->checkedId() >= 0;
}

int FWESafetyWizardIntroPage::nextId() const
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (safetyWizard() == nullptr || data == nullptr || !data->isAnySafetySystemEnabled())
    return -1;
  const int checked = myButtonGroup != nullptr ? myButtonGroup->checkedId() : -1;
  if (checked < 0)
  {
    for (QRadioButton *button : myRadioButtons)
      if (button != nullptr && button->isEnabled())
        return FWESafetyWizard::INTRO_PAGE;
    return -1;
  }
  // isEStopPressed reads the robot's status; nextId is const in QWizard only.
  FWESafetyWizardIntroPage *self = const_cast<FWESafetyWizardIntroPage *>(this);
  if (checked == Safety::ESTOP)
    return self->isEStopPressed() ? FWESafetyWizard::ESTOP_PENDING_RELEASE_PAGE
                                  : FWESafetyWizard::ESTOP_SETUP_PAGE;
  if (checked == Safety::SAFETY_LASER)
    return self->isEStopPressed() ? FWESafetyWizard::LASER_PENDING_RELEASE_PAGE
                                  : FWESafetyWizard::LASER_SETUP_PAGE;
  return FWESafetyWizard::INTRO_PAGE;
}

bool FWESafetyWizardIntroPage::validatePage()
{
  FWESafetyWizard *w = safetyWizard();
  const int checked = myButtonGroup != nullptr ? myButtonGroup->checkedId() : -1;
  if (w != nullptr && checked >= 0)
    w->setTestStarted(checked, false);
  return FWESafetyWizardPage::validatePage();
}

// Pending-release page

FWESafetyWizardBtnPendingReleasePage::FWESafetyWizardBtnPendingReleasePage(FWESafetyWizard *wizard,
                                                                           int system,
                                                                           int nextPageId,
                                                                           int failurePageId)
    : FWESafetyWizardPage(wizard), mySystem(system), myNextPageId(nextPageId),
      myFailurePageId(failurePageId)
{
  if (wizard != nullptr)
  {
    setTitle(wizard->safetySystemTitle(system));
    connect(wizard, &FWESafetyWizard::yesClicked, this,
            &FWESafetyWizardBtnPendingReleasePage::handleYesClicked);
    connect(wizard, &FWESafetyWizard::noClicked, this,
            &FWESafetyWizardBtnPendingReleasePage::handleNoClicked);
  }
  setSubTitle(tr("Test Pending"));
  QLabel *label = createLabel(
      tr("<p>The ESTOP button must be released before the test can proceed.</p><p>Please check "
         "the ESTOP button on robot %1. Is it currently pressed?<p>")
          .arg(robotNameHtml()));
  gridLayout()->addWidget(label, nextRow(), 0, Qt::AlignTop);
}

FWESafetyWizardBtnPendingReleasePage::~FWESafetyWizardBtnPendingReleasePage() = default;

int FWESafetyWizardBtnPendingReleasePage::safetySystem() const
{
  return mySystem;
}

void FWESafetyWizardBtnPendingReleasePage::initializePage()
{
  FWESafetyWizardPage::initializePage();
  setTestStatus(mySystem, KxQ::TRI_STATE_UNDECIDED, QString(), false);
  setConfirmQueryVisible(true);
}

bool FWESafetyWizardBtnPendingReleasePage::isComplete() const
{
  return false;
}

bool FWESafetyWizardBtnPendingReleasePage::isStatusMonitored() const
{
  return isVisible();
}

void FWESafetyWizardBtnPendingReleasePage::handleYesClicked()
{
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->next();
}

void FWESafetyWizardBtnPendingReleasePage::handleNoClicked()
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
  {
    failCurrentTest(QString());
    return;
  }
  if (isEStopPressed())
  {
    failTest(tr("<p>Robot %1 is reporting that the ESTOP button is still pressed.</p>%2")
                 .arg(robotNameHtml(), contactProviderText(false)),
             mySystem == Safety::ESTOP);
    return;
  }
  restartCurrentTest();
}

int FWESafetyWizardBtnPendingReleasePage::nextId() const
{
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return -1;
  return testStatus(mySystem) == KxQ::TRI_STATE_FAILED ? myFailurePageId : myNextPageId;
}

// Request-release page

FWESafetyWizardBtnRequestReleasePage::FWESafetyWizardBtnRequestReleasePage(FWESafetyWizard *wizard,
                                                                           int system,
                                                                           int releasedPageId,
                                                                           int failurePageId)
    : FWESafetyWizardPage(wizard), mySystem(system), myReleasedPageId(releasedPageId),
      myFailurePageId(failurePageId), myIsStillPressed(true)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(system));
  setSubTitle(tr("Test Pending"));
  QLabel *label = createLabel(tr("<p>Release the ESTOP button on robot %1.</p>%2")
                                  .arg(robotNameHtml(), clickNextText(false)));
  gridLayout()->addWidget(label, nextRow(), 0, Qt::AlignTop);
}

FWESafetyWizardBtnRequestReleasePage::~FWESafetyWizardBtnRequestReleasePage() = default;

int FWESafetyWizardBtnRequestReleasePage::safetySystem() const
{
  return mySystem;
}

void FWESafetyWizardBtnRequestReleasePage::initializePage()
{
  FWESafetyWizardPage::initializePage();
  myIsStillPressed = safetyStatusData() != nullptr ? isEStopPressed() : true;
}

bool FWESafetyWizardBtnRequestReleasePage::validatePage()
{
  if (!FWESafetyWizardPage::validatePage())
    return false;
  if (!KXQ_ASSERT_TEXT(safetyStatusData() != nullptr, "safetyStatusData() != NULL", UNIT))
    return true;
  if (!isEStopPressed())
  {
    myIsStillPressed = false;
    FWESafetyWizard *w = safetyWizard();
    if (w != nullptr && w->hasVisitedPage(myReleasedPageId))
    {
      // The test ran already: it starts anew.
      restartCurrentTest();
      return false;
    }
    return true;
  }
  if (testStatus(mySystem) == KxQ::TRI_STATE_UNDECIDED)
  {
    myIsStillPressed = true;
    failTest(tr("<p>Robot %1 has detected that the ESTOP button is still pressed.</p>%2")
                 .arg(robotNameHtml(), contactProviderText(false)),
             mySystem == Safety::ESTOP);
    return false;
  }
  return true;
}

int FWESafetyWizardBtnRequestReleasePage::nextId() const
{
  return myIsStillPressed ? myFailurePageId : myReleasedPageId;
}

bool FWESafetyWizardBtnRequestReleasePage::isStatusMonitored() const
{
  return isVisible();
}
