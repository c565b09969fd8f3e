#include "KxQGui/KxQRobotStartupStatusDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQDelayedClose.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMenu>

namespace
{
const char *UNIT = "KxQGui/KxQRobotStartupStatusDialog";
const char *MINUTES_PROP = "minutesProp";
} // namespace

KxQRobotStartupStatusDialog::KxQRobotStartupStatusDialog(const QString &caption, int robotId,
                                                         QWidget *parent, const char *name,
                                                         bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(KxQ::NULL_ROBOT_ID), myPostponeMinutes(5),
      myIsHideAfterBinding(false), myIsStartupStateAvailable(false), mySecsToRestart(-1),
      myDelayedClose(this, QStringLiteral("KxQRobotStartupStatusDialog"),
                     SLOT(handleCloseTimeout()), CLOSE_MSECS)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQRobotStartupStatusDialog"));
  setModal(isModal);
  setWindowTitle(caption);
  setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMinimizeButtonHint);

  QGridLayout *grid = new QGridLayout(this);
  grid->setSpacing(6);
  grid->setColumnStretch(1, 3);
  grid->setRowMinimumHeight(0, 10);
  myIconLabel = new KxQLabel(this);
  grid->addWidget(myIconLabel, 1, 0, Qt::AlignCenter | Qt::AlignTop);
  // Robot names go into the message: plain text.
  myMessageLabel = new KxQLabel(QStringLiteral("\n\n"), this);
  KxQ::showAsPlainText(myMessageLabel);
  myMessageLabel->setWordWrap(true);
  myMessageLabel->setMinimumWidth(400);
  myMessageLabel->adjustSize();
  myMessageLabel->setMinimumHeight(myMessageLabel->height());
  grid->addWidget(myMessageLabel, 1, 1, Qt::AlignLeft | Qt::AlignTop);
  grid->setRowMinimumHeight(2, 8);
  myRobotBox = new KxQRobotBox(
      nullptr, this, nullptr, Qt::WindowFlags(), KxQRobotBox::STATUS | KxQRobotBox::MODE,
      KxQRobotBox::HEADING_IN_DEGREES | KxQRobotBox::SHOW_WAIT_TIME, QString(), 5);
  grid->addWidget(myRobotBox, 3, 1);
  grid->setRowMinimumHeight(4, 8);
  grid->setRowMinimumHeight(5, 12);
  grid->setRowStretch(5, 3);
  QDialogButtonBox *buttons = new QDialogButtonBox(this);
  buttons->setMinimumWidth(250);
  grid->addWidget(buttons, 6, 0, 1, 2);

  myMinutesMenu = new QMenu(this);
  QActionGroup *group = new QActionGroup(this);
  group->setExclusive(true);
  connect(group, SIGNAL(triggered(QAction *)), this, SLOT(handleMinutesActionTriggered(QAction *)));
  for (int minutes : {5, 30})
  {
    QAction *action = new QAction(tr("%1 minutes").arg(minutes), group);
    action->setCheckable(true);
    action->setProperty(MINUTES_PROP, minutes);
    action->setChecked(minutes == 5);
    connect(action, SIGNAL(toggled(bool)), this, SLOT(handleMinutesToggled(bool)));
    myMinutesMenu->addAction(action);
  }

  myPostponeButton = new KxQButtonWithPopup(buttons);
  myPostponeButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myPostponeButton->setText(tr("Postpone  "));
  myPostponeButton->setMenu(myMinutesMenu);
  myPostponeButton->setEnabled(false);
  buttons->addButton(myPostponeButton, QDialogButtonBox::ActionRole);
  connect(myPostponeButton, SIGNAL(clicked()), this, SLOT(postpone()));
  myRestartButton = new KxQPushButton(tr("Restart Now"), buttons);
  myRestartButton->setEnabled(false);
  buttons->addButton(myRestartButton, QDialogButtonBox::ApplyRole);
  connect(myRestartButton, SIGNAL(clicked()), this, SLOT(restartNow()));
  myPostponeButton->setMinimumHeight(myRestartButton->sizeHint().height());

  setMinimumWidth(250);
  setMinimumHeight(100);
  setRobotId(robotId);
}

KxQRobotStartupStatusDialog::~KxQRobotStartupStatusDialog() = default;

int KxQRobotStartupStatusDialog::robotId() const
{
  return myRobotId;
}

void KxQRobotStartupStatusDialog::setRobotId(int robotId)
{
  qDebug() << "KxQRobotStartupStatusDialog::setRobotId()"
           << "new =" << robotId << "old =" << myRobotId;
  if (robotId == myRobotId)
    return;
  if (myRobotId != KxQ::NULL_ROBOT_ID)
  {
    if (!myRobotStatusPtr.isNull())
      disconnect(myRobotStatusPtr.data(), nullptr, this, nullptr);
    myRobotStatusPtr = nullptr;
    if (!myRobotData.isNull())
    {
      disconnect(myRobotData.data(), nullptr, this, nullptr);
      myRobotBox->setRobotData(nullptr);
    }
    myRobotData = nullptr;
  }
  myRobotId = robotId;
  myIsHideAfterBinding = false;
  myCurrentMessage = QString("");
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
    {
      myRobotStatusPtr = toolkit->getRobotStatusData();
      myRobotData = toolkit->getRobotData();
    }
    if (!myRobotStatusPtr.isNull())
    {
      KxQRobotStatusData *status = myRobotStatusPtr.data();
      connect(status, SIGNAL(configAboutToRestart(int)), this,
              SLOT(handleConfigAboutToRestart(int)));
      if (status->isConfigCausingRestart())
        showConfigRestart(robotId);
      if (status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE))
      {
        myIsStartupStateAvailable = true;
        connect(status, SIGNAL(startupChanged(int, QString, int)), this,
                SLOT(handleStartupChanged(int, QString, int)));
        updateStartupState(status->startupState(), status->startupSubstateInfo(),
                           status->startupSecsToRestart(), status->robotId());
      }
      else
      {
        qDebug("KxQRobotStartupStatusDialog::setRobotId() no status available for STARTUP_STATE");
        myIsStartupStateAvailable = false;
        myIsHideAfterBinding = true;
      }
    }
    else
    {
      qDebug("KxQRobotStartupStatusDialog::setRobotId() no status available");
      myIsHideAfterBinding = true;
    }
    if (myRobotData.isNull())
      qDebug("KxQRobotStartupStatusDialog::setRobotId() no robot data available");
    else if (myIsStartupStateAvailable)
      myRobotBox->setRobotData(myRobotData.data());
    else
      qDebug() << "KxQRobotStartupStatusDialog::setRobotId()"
               << "not showing data fields";
  }
  else
    qDebug("KxQRobotStartupStatusDialog::setRobotId() NULL_ROBOT_ID");
  if (myIsHideAfterBinding)
    hide();
  myIsHideAfterBinding = false;
}

void KxQRobotStartupStatusDialog::updateStartupState(int state, const QString &, int secsToRestart,
                                                     int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  const QString name = toolkit->robotName();
  QString text;
  switch (state)
  {
  case KxQRobotStatusData::UNKNOWN_STARTUP_STATE:
    text = tr("%1's state is not yet known").arg(name);
    break;
  case KxQRobotStatusData::STARTING:
    text = tr("%1 is starting.%2").arg(name, QString());
    break;
  case KxQRobotStatusData::FAILED_TO_START:
    text = tr("%1 failed to start.%2%3").arg(name, QString(), QString());
    break;
  case KxQRobotStatusData::ABOUT_TO_RESTART:
    text = tr("%1 is about to restart.%2").arg(name, QString());
    break;
  case KxQRobotStatusData::ABOUT_TO_RUN:
    text = tr("%1 is initialized.%2  This window will close momentarily.").arg(name, QString());
    break;
  case KxQRobotStatusData::RUNNING:
    text = tr("%1 is running.%2").arg(name, QString());
    break;
  default:
    break;
  }
  setMessage(text);
  mySecsToRestart = secsToRestart;
  KxQRobotCommander *commander = toolkit->getRobotCommander();
  myPostponeButton->setEnabled(
      commander != nullptr &&
      commander->isCommandAvailable(KxQRobotCommands::STARTUP_POSTPONE_RESTART) &&
      mySecsToRestart > 0);
  myRestartButton->setEnabled(
      commander != nullptr &&
      commander->isCommandAvailable(KxQRobotCommands::STARTUP_RESTART_NOW) && mySecsToRestart > 0);
  updateCountdown();
  if (state != KxQRobotStatusData::UNKNOWN_STARTUP_STATE)
    show();
}

KxQRobotStatusData *KxQRobotStartupStatusDialog::senderStatusData()
{
  KxQRobotStatusData *statusData = qobject_cast<KxQRobotStatusData *>(sender());
  if (!KXQ_ASSERT((statusData != NULL) && (statusData->robotId() != KxQ::NULL_ROBOT_ID), UNIT))
    return nullptr;
  return statusData;
}

void KxQRobotStartupStatusDialog::handleStartupChanged(int state, const QString &subStateInfo,
                                                       int secsToRestart)
{
  if (!KXQ_ASSERT((myRobotStatusPtr) && (myMessageLabel != NULL), UNIT))
    return;
  KxQRobotStatusData *statusData = senderStatusData();
  if (statusData == nullptr)
    return;
  qDebug("KxQRobotStartupStatusDialog::handleStartupChanged() robot %i state %i, \"%s\", %i)",
         statusData->robotId(), state, qPrintable(subStateInfo), secsToRestart);
  updateStartupState(state, subStateInfo, secsToRestart, statusData->robotId());
}

void KxQRobotStartupStatusDialog::handleConfigAboutToRestart(int)
{
  KxQRobotStatusData *statusData = senderStatusData();
  if (statusData == nullptr)
    return;
  showConfigRestart(statusData->robotId());
}

void KxQRobotStartupStatusDialog::showConfigRestart(int robotId)
{
  qDebug("KxQRobotStartupStatusDialog::handleConfigAboutToRestart() robot %i", robotId);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  setMessage(tr("%1 is about to restart due to a change in the configuration.  Please wait a "
                "moment...")
                 .arg(toolkit->robotName()));
  show();
}

void KxQRobotStartupStatusDialog::setMessage(const QString &text)
{
  if (myMessageLabel == nullptr || text == myCurrentMessage)
    return;
  myCurrentMessage = text;
  myMessageLabel->setText(text);
  qDebug("KxQRobotStartupStatusDialog::setMessage() before adjustSize = %i, %i", width(), height());
  myMessageLabel->adjustSize();
  if (myMessageLabel->minimumHeight() < myMessageLabel->height())
    myMessageLabel->setMinimumHeight(myMessageLabel->height());
  qDebug("KxQRobotStartupStatusDialog::setMessage() after adjustSize = %i, %i", width(), height());
  qDebug("KxQRobotStartupStatusDialog::setMessage() minimums = %i, %i", minimumWidth(),
         minimumHeight());
}

void KxQRobotStartupStatusDialog::updateCountdown() {}

bool KxQRobotStartupStatusDialog::confirmRestartNow(int)
{
  return true;
}

KxQRobotCommander *KxQRobotStartupStatusDialog::requestCommander(int *robotId)
{
  if (!KXQ_ASSERT(myRobotStatusPtr, UNIT))
    return nullptr;
  *robotId = myRobotStatusPtr->robotId();
  if (!KXQ_ASSERT(*robotId != KxQ::NULL_ROBOT_ID, UNIT))
    return nullptr;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(*robotId);
  if (!KXQ_ASSERT(commander != NULL, UNIT))
    return nullptr;
  return commander;
}

void KxQRobotStartupStatusDialog::restartNow()
{
  qDebug() << "KxQRobotStartupStatusDialog::restartNow()"
           << "robot ID =" << myRobotId;
  int robotId = KxQ::NULL_ROBOT_ID;
  KxQRobotCommander *commander = requestCommander(&robotId);
  if (commander != nullptr && confirmRestartNow(robotId))
    commander->sendCommand(KxQRobotCommands::STARTUP_RESTART_NOW);
}

void KxQRobotStartupStatusDialog::postpone()
{
  qDebug() << "KxQRobotStartupStatusDialog::postpone()"
           << "robot ID =" << myRobotId;
  if (!KXQ_ASSERT(myPostponeMinutes >= 0, UNIT))
    return;
  qDebug("KxQRobotStartupStatusDialog::postpone() postponing restart by %i minutes",
         myPostponeMinutes);
  int robotId = KxQ::NULL_ROBOT_ID;
  if (KxQRobotCommander *commander = requestCommander(&robotId))
    commander->sendCommand(KxQRobotCommands::STARTUP_POSTPONE_RESTART, myPostponeMinutes * 60);
}

void KxQRobotStartupStatusDialog::handleMinutesToggled(bool isOn)
{
  if (!isOn)
    return;
  // Only the duration is taken here: the group's trigger of the same choice
  // postpones, so one choice sends one request.
  QAction *action = qobject_cast<QAction *>(sender());
  if (!KXQ_ASSERT(action != NULL, UNIT))
    return;
  bool ok = false;
  const int minutes = action->property(MINUTES_PROP).toInt(&ok);
  if (ok)
    myPostponeMinutes = minutes;
}

void KxQRobotStartupStatusDialog::handleMinutesActionTriggered(QAction *action)
{
  if (!KXQ_ASSERT(action != NULL, UNIT))
    return;
  const QVariant m = action->property(MINUTES_PROP);
  if (!KXQ_ASSERT(m.isValid(), UNIT))
    return;
  bool ok = false;
  myPostponeMinutes = m.toInt(&ok);
  if (!KXQ_ASSERT(ok, UNIT))
    myPostponeMinutes = 5;
  postpone();
}

void KxQRobotStartupStatusDialog::show()
{
  KxQ::showDialog(this);
}

void KxQRobotStartupStatusDialog::startClose()
{
  myDelayedClose.start();
}

void KxQRobotStartupStatusDialog::stopClose()
{
  // A new warning must not be closed by the timer of an earlier close.
  myDelayedClose.stop();
}

void KxQRobotStartupStatusDialog::handleCloseTimeout()
{
  close();
}

void KxQRobotStartupStatusDialog::closeEvent(QCloseEvent *event)
{
  if (myDelayedClose.isRequested())
    QDialog::closeEvent(event);
}
