#include "FWERobot/FWEDebugToolsDialog.h"

#include "FWERobot/FWEDebugToolsDialogUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace
{
const char *const UNIT = "FWEGui/FWEDebugToolsDialog";
}

FWEDebugToolsDialog::FWEDebugToolsDialog(QWidget *parent) : KxQDialogWithRobotId(parent)
{
  buildForm();
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWEDebugToolsDialogUserPrefs *>(mainWindow->userPrefsOfType(20));
  KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr", UNIT);
  connect(myGoButton, &QPushButton::clicked, this, &FWEDebugToolsDialog::onGoButtonClicked);
  connect(myStayButton, &QPushButton::clicked, this, &FWEDebugToolsDialog::onStayButtonClicked);
  myStayButton->setToolTip(tr("Request the robot to stay for one additional minute"));
  myGoButton->setToolTip(tr("Request the robot to go"));
  loadDialogState();
}

FWEDebugToolsDialog::~FWEDebugToolsDialog()
{
  release();
  saveDialogState();
}

KxQDialogWithRobotId *FWEDebugToolsDialog::create(QWidget *parent)
{
  return new FWEDebugToolsDialog(parent);
}

void FWEDebugToolsDialog::buildForm()
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEDebugToolsDialog"));
  resize(240, 90);
  setMinimumSize(240, 90);
  setMaximumSize(240, 90);
  setFocusPolicy(Qt::StrongFocus);
  setSizeGripEnabled(false);
  setWindowTitle(tr("Dialog"));
  myStayButton = new QPushButton(tr("Stay"), this);
  myStayButton->setObjectName(QStringLiteral("stayButton"));
  myStayButton->setGeometry(10, 10, 75, 23);
  myStayButton->setDefault(true);
  myGoButton = new QPushButton(tr("Go"), this);
  myGoButton->setObjectName(QStringLiteral("goButton"));
  myGoButton->setGeometry(9, 39, 75, 23);
  myStayLabel = new QLabel(this);
  myStayLabel->setObjectName(QStringLiteral("stayLabel"));
  myStayLabel->setGeometry(91, 10, 141, 21);
  myStayLabel->setEnabled(false);
  myButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
  myButtonBox->setObjectName(QStringLiteral("buttonBox"));
  myButtonBox->setGeometry(150, 60, 75, 23);
  myButtonBox->setCenterButtons(true);
  myButtonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString FWEDebugToolsDialog::departureText(int s)
{
  if (s >= 120)
    return tr("Departs in %1 minutes").arg(s / 60);
  if (s >= 60)
    return tr("Departs in %1 minute").arg(1);
  if (s >= 2)
    return tr("Departs in %1 seconds").arg(s);
  if (s == 1)
    return tr("Departs in %1 second").arg(1);
  return QString();
}

void FWEDebugToolsDialog::updateLabel()
{
  myStayLabel->setText(departureText(mySecondsRemaining));
}

void FWEDebugToolsDialog::setRobotId(int id)
{
  if (id == robotId())
    return;
  KxQDialogWithRobotId::setRobotId(id);
  handleRobotIdChanged(id);
  setEnabled(true);
}

void FWEDebugToolsDialog::updateWindowTitle()
{
  KxQEnv *env = KxQEnv::getIt();
  if (robotId() != 0)
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(robotId())));
  else
    setWindowTitle(tr("%1").arg(env->appName()));
}

void FWEDebugToolsDialog::release()
{
  if (!myStatusDataPtr.isNull())
    myStatusDataPtr->disconnect(this);
  if (!myCommanderPtr.isNull())
    myCommanderPtr->disconnect(this);
  myStatusDataPtr.clear();
  myCommanderPtr.clear();
  mySecondsRemaining = 0;
}

void FWEDebugToolsDialog::handleRobotIdChanged(int id)
{
  updateWindowTitle();
  release();
  if (id == 0)
  {
    myStayButton->setEnabled(false);
    myGoButton->setEnabled(false);
    updateLabel();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(id);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "myRobotCommanderPtr != NULL", UNIT))
    return;
  myCommanderPtr = commander;
  myStatusDataPtr = toolkit->getRobotStatusData();
  // A toolkit without status data gives no countdown.
  if (!myStatusDataPtr.isNull())
  {
    if (myStatusDataPtr->isWaitingOrPaused())
      mySecondsRemaining = myStatusDataPtr->waitRemaining();
    connect(myStatusDataPtr, &KxQRobotStatusData::waitStarted, this,
            &FWEDebugToolsDialog::handleWaitStarted);
    connect(myStatusDataPtr, &KxQRobotStatusData::waitComplete, this,
            &FWEDebugToolsDialog::handleWaitComplete);
    connect(myStatusDataPtr, &KxQRobotStatusData::waitRemainingChanged, this,
            &FWEDebugToolsDialog::handleWaitRemainingChanged);
  }
  connect(commander, &KxQRobotCommander::commandEnabledChanged, this,
          &FWEDebugToolsDialog::handleCommandEnabledChanged);
  myStayButton->setEnabled(commander->isCommandEnabled(KxQRobotCommands::STAY));
  myGoButton->setEnabled(commander->isCommandEnabled(KxQRobotCommands::GO));
  updateLabel();
}

void FWEDebugToolsDialog::onGoButtonClicked()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  if (KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    commander->sendCommand(KxQRobotCommands::GO);
}

void FWEDebugToolsDialog::onStayButtonClicked()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId());
  if (KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    commander->sendCommand(KxQRobotCommands::STAY);
}

void FWEDebugToolsDialog::handleCommandEnabledChanged(int id, int commandId, bool isCmdEnabled)
{
  if (robotId() == 0 || id != robotId())
    return;
  if (commandId == KxQRobotCommands::STAY)
    myStayButton->setEnabled(isCmdEnabled);
  else if (commandId == KxQRobotCommands::GO)
    myGoButton->setEnabled(isCmdEnabled);
}

void FWEDebugToolsDialog::handleWaitStarted(int waitType, int)
{
  if (waitType == 1 || waitType == 2)
    mySecondsRemaining = 0;
  updateLabel();
}

void FWEDebugToolsDialog::handleWaitComplete(int, int)
{
  mySecondsRemaining = 0;
  updateLabel();
}

void FWEDebugToolsDialog::handleWaitRemainingChanged(int sec)
{
  mySecondsRemaining = sec;
  updateLabel();
}

void FWEDebugToolsDialog::loadDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
}

void FWEDebugToolsDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}
