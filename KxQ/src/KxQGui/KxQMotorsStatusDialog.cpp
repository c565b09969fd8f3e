#include "KxQGui/KxQMotorsStatusDialog.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QTimer>

namespace
{
const char *UNIT = "KxQGui/KxQMotorsStatusDialog";
}

KxQMotorsStatusDialog::KxQMotorsStatusDialog(const QString &caption, int robotId, QWidget *parent,
                                             const char *name, bool isModal, Qt::WindowFlags flags,
                                             bool isFollowCurrentRobot)
    : QDialog(parent, flags), myRobotId(KxQ::NULL_ROBOT_ID), myIsCanEnable(false),
      myCloseTimer(nullptr), myIsClosing(false), myIsClosed(true), myCloseDelay(1000)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQMotorsStatusDialog"));
  setModal(isModal);
  setWindowTitle(caption);
  setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addSpacing(5);
  myMessageLabel = new KxQLabel(tr("<br><br>"), this);
  myMessageLabel->setTextFormat(Qt::RichText);
  myMessageLabel->setWordWrap(true);
  layout->addWidget(myMessageLabel, 3, Qt::AlignTop);
  layout->addStretch(0);
  QWidget *row = new QWidget(this);
  QHBoxLayout *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  myButton = new KxQPushButton(tr("OK"), row);
  rowLayout->addWidget(myButton);
  layout->addWidget(row);
  connect(myButton, SIGNAL(clicked()), this, SLOT(accept()));

  myCloseTimer = new QTimer(this);
  myCloseTimer->setObjectName(QStringLiteral("KxQMotorsStatusDialogCloseTimer"));
  myCloseTimer->setSingleShot(true);
  connect(myCloseTimer, SIGNAL(timeout()), this, SLOT(handleCloseTimeout()));

  connect(KxQEnv::getIt(), SIGNAL(robotConnectionChanged(int, bool)), this,
          SLOT(handleConnectionChanged(int, bool)));
  if (isFollowCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

KxQMotorsStatusDialog::~KxQMotorsStatusDialog() = default;

int KxQMotorsStatusDialog::robotId() const
{
  return myRobotId;
}

void KxQMotorsStatusDialog::setCloseDelay(int msecs)
{
  if (!KXQ_ASSERT(msecs >= 0, UNIT))
    return;
  myCloseDelay = msecs;
}

void KxQMotorsStatusDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != KxQ::NULL_ROBOT_ID && !myStatusData.isNull())
    disconnect(myStatusData.data(), SIGNAL(motorsStateChanged(int)), this,
               SLOT(handleMotorsStateChanged(int)));
  const bool wasCanEnable = myIsCanEnable;
  myRobotId = robotId;
  myStatusData = nullptr;
  myIsCanEnable = false;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
      myStatusData = toolkit->getRobotStatusData();
    if (KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId))
      myIsCanEnable = commander->isCommandAvailable(KxQRobotCommands::ENABLE_MOTORS);
    buildStateTexts();
  }
  if (myIsCanEnable != wasCanEnable)
  {
    disconnect(myButton, SIGNAL(clicked()), this, nullptr);
    if (myIsCanEnable)
    {
      myButton->setText(tr("Enable"));
      connect(myButton, SIGNAL(clicked()), this, SLOT(handleEnable()));
    }
    else
    {
      myButton->setText(tr("OK"));
      connect(myButton, SIGNAL(clicked()), this, SLOT(accept()));
    }
  }
  // A close decided while binding happens at once.
  const int closeDelay = myCloseDelay;
  myCloseDelay = 0;
  if (!myStatusData.isNull() && myStatusData->isStatusAvailable(KxQRobotStatusData::MOTORS))
  {
    connect(myStatusData.data(), SIGNAL(motorsStateChanged(int)), this,
            SLOT(handleMotorsStateChanged(int)));
    handleMotorsStateChanged(myStatusData->motorsState());
  }
  else
  {
    myMessageLabel->setText(tr("Motor status information is not available."));
    myButton->setEnabled(false);
    startClose();
  }
  myCloseDelay = closeDelay;
}

void KxQMotorsStatusDialog::buildStateTexts()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  // The robot's name is shown in rich text: escaped.
  const QString name = toolkit != nullptr ? toolkit->robotName().toHtmlEscaped() : QString();
  const int kind = toolkit != nullptr ? toolkit->robotModelType() : 0;
  QString enableHint;
  QString afterHint;
  if (!myIsCanEnable)
  {
    enableHint = tr("<p>The robot does not support the enabling of its motors from %1.</p><p> "
                    "Please consult the system documentation for instructions.</p>")
                     .arg(KxQEnv::getIt()->appName().toHtmlEscaped());
    afterHint = enableHint;
  }
  else
  {
    enableHint = tr("<p>Click Enable to re-enable the robot's motors.</p>");
    afterHint = kind == 0 ? tr("<p>Afterwards, click Enable to re-enable the robot's motors.</p>")
                          : tr("<p>Click Enable, or press the robot's ON button, to re-enable the "
                               "motors.</p>");
  }
  myStateTexts[KxQRobotStatusData::ENABLED] = tr("<p>Robot %1's motors are enabled.</p>").arg(name);
  if (kind == 0)
  {
    myStateTexts[KxQRobotStatusData::E_STOP] =
        tr("<p>The emergency stop on robot %1 has been pressed.</p><p>To restart the robot, "
           "release the emergency stop and press the 'On' button on the robot.</p>%2")
            .arg(name, afterHint);
    myStateTexts[KxQRobotStatusData::DISABLED_E_STOP] =
        tr("<p>The emergency stop on robot %1 has been released.</p>%2").arg(name, enableHint);
  }
  else
  {
    myStateTexts[KxQRobotStatusData::E_STOP] =
        tr("<p>The ESTOP on robot %1 has been pressed.</p><p>To restart the robot:<ol><li>Release "
           "the ESTOP.</li><li>Click Enable, or press the robot's ON button, to re-enable the "
           "motors.</li></ol></p>")
            .arg(name);
    myStateTexts[KxQRobotStatusData::DISABLED_E_STOP] =
        tr("<p>The ESTOP on robot %1 has been released.</p>%2").arg(name, afterHint);
  }
  myStateTexts[KxQRobotStatusData::DISABLED_OTHER] =
      tr("<p>Robot %1's motors have been disabled.</p>%2").arg(name, enableHint);
}

void KxQMotorsStatusDialog::handleMotorsStateChanged(int state)
{
  if (!KXQ_ASSERT((state >= 0) && (state < KxQRobotStatusData::MOTORS_STATE_COUNT), UNIT))
    return;
  myMessageLabel->setText(myStateTexts[state]);
  if (state == KxQRobotStatusData::ENABLED)
  {
    myButton->setEnabled(false);
    startClose();
  }
  else if (state == KxQRobotStatusData::E_STOP)
  {
    myButton->setEnabled(false);
    show();
  }
  else
  {
    myButton->setEnabled(true);
    show();
  }
}

void KxQMotorsStatusDialog::handleEnable()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT(commander != NULL, UNIT))
    return;
  commander->sendCommand(KxQRobotCommands::ENABLE_MOTORS);
  myMessageLabel->setText(tr("Enabling the motors..."));
}

void KxQMotorsStatusDialog::show()
{
  myIsClosing = false;
  myIsClosed = false;
  myCloseTimer->stop();
  KxQ::showDialog(this);
}

void KxQMotorsStatusDialog::startClose()
{
  if (myIsClosed)
    return;
  if (myCloseTimer == nullptr || myCloseDelay <= 0)
  {
    myIsClosing = false;
    myIsClosed = true;
    accept();
    return;
  }
  if (myIsClosing)
    return;
  myIsClosing = true;
  myCloseTimer->start(myCloseDelay);
}

void KxQMotorsStatusDialog::accept()
{
  myIsClosing = false;
  myIsClosed = true;
  QDialog::accept();
}

void KxQMotorsStatusDialog::reject()
{
  // Only the button or the motors coming back close the dialog.
}

void KxQMotorsStatusDialog::handleCloseTimeout()
{
  if (myIsClosing && !myIsClosed)
  {
    myIsClosing = false;
    myIsClosed = true;
    QDialog::reject();
  }
  else if (!myIsClosing)
    qDebug("%sKxQMotorsStatusDialog::handleCloseTimeout() close was cancelled",
           KxQ::robotName(myRobotId));
}

void KxQMotorsStatusDialog::showEvent(QShowEvent *event)
{
  if (myIsClosing)
    qDebug("KxQMotorsStatusDialog::showEvent() cancelling close");
  myIsClosing = false;
  myIsClosed = false;
  myCloseTimer->stop();
  QDialog::showEvent(event);
}

void KxQMotorsStatusDialog::handleConnectionChanged(int robot, bool isConnected)
{
  if (isConnected || robot != myRobotId || KxQEnv::getIt()->isShuttingDown())
    return;
  qDebug("KxQMotorsStatusDialog::handleConnectionChanged(%i)", robot);
  myMessageLabel->setText(tr("Lost connection to the robot."));
  startClose();
}
