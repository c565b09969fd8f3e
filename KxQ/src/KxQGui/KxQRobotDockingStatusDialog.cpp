#include "KxQGui/KxQRobotDockingStatusDialog.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDelayedClose.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMessageBox>

namespace
{
const char *UNIT = "KxQGui/KxQRobotDockingStatusDialog";
}

KxQRobotDockingStatusDialog::KxQRobotDockingStatusDialog(const QString &caption, int robotId,
                                                         QWidget *parent, const char *name,
                                                         bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(KxQ::NULL_ROBOT_ID), myIsWarningShown(false),
      myMessageIndex(0), myIsHideAfterBinding(false), myLastSeconds(-1), myMinutes(-1),
      mySeconds(-1), myDelayedClose(this, QStringLiteral("KxQRobotDockingStatusDialog"),
                                    SLOT(handleCloseTimeout()), CLOSE_MSECS)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQRobotDockingStatusDialog"));
  setModal(isModal);
  setWindowTitle(caption);

  QGridLayout *grid = new QGridLayout(this);
  grid->setSpacing(6);
  grid->setColumnStretch(1, 3);
  grid->setRowMinimumHeight(0, 10);
  myIconLabel = new KxQLabel(this);
  grid->addWidget(myIconLabel, 1, 0, Qt::AlignCenter | Qt::AlignTop);
  myMessageLabel = new KxQLabel(this);
  myMessageLabel->setTextFormat(Qt::RichText);
  myMessageLabel->setWordWrap(true);
  myMessageLabel->setMinimumWidth(50);
  grid->addWidget(myMessageLabel, 1, 1);
  grid->setRowMinimumHeight(2, 8);
  myCountdownLabel = new KxQLabel(QStringLiteral(" "), this);
  grid->addWidget(myCountdownLabel, 3, 0, 1, 2, Qt::AlignCenter | Qt::AlignTop);
  grid->setRowMinimumHeight(4, 12);
  grid->setRowStretch(4, 3);
  myButtonRow = new QWidget(this);
  QHBoxLayout *rowLayout = new QHBoxLayout(myButtonRow);
  rowLayout->setSpacing(10);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  myButtonRow->setMinimumWidth(250);
  myOkButton = new KxQPushButton(tr("OK"), myButtonRow);
  rowLayout->addWidget(myOkButton);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(accept()));
  grid->addWidget(myButtonRow, 5, 0, 1, 2);
  setMinimumWidth(250);
  setMinimumHeight(0);

  KxQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

KxQRobotDockingStatusDialog::~KxQRobotDockingStatusDialog() = default;

int KxQRobotDockingStatusDialog::robotId() const
{
  return myRobotId;
}

QString KxQRobotDockingStatusDialog::message(int index) const
{
  return index >= 0 && index < MESSAGE_COUNT ? myMessages[index] : QString();
}

void KxQRobotDockingStatusDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != KxQ::NULL_ROBOT_ID && !myDockingStatusPtr.isNull())
    disconnect(myDockingStatusPtr.data(), nullptr, this, nullptr);
  myRobotId = robotId;
  myIsHideAfterBinding = false;
  for (QString &text : myMessages)
    text = QString();
  myMessageIndex = 0;
  myIsWarningShown = false;
  myDockingStatusPtr = nullptr;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    QString name;
    if (toolkit != nullptr)
    {
      myDockingStatusPtr = toolkit->getDockingStatusData();
      // Shown in rich text: escaped.
      name = toolkit->robotName().toHtmlEscaped();
    }
    myMessages[1] =
        tr("<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot %1 is "
           "attempting to dock due to low battery voltage, but it is unable to reach the dock.  If "
           "it does not make any progress, robot %2 will shutdown in:  ")
            .arg(name, name);
    myMessages[2] =
        tr("<p align=center><b><nobr>Pending Robot Shutdown</nobr></b></p><p>Robot %1 is "
           "attempting to dock, but is unable to reach the dock.  If it does not make any "
           "progress, robot %2 will shutdown in:  ")
            .arg(name, name);
    myMessages[3] = tr("<p align=center><b>Robot %1 is shutting down...</b></p>").arg(name);
    myMessages[4] = tr("<p>The pending shutdown of robot %1 has been cancelled.</p><p>This "
                       "message will automatically close in a few moments...</p>")
                        .arg(name);
    if (!myDockingStatusPtr.isNull())
    {
      connect(myDockingStatusPtr.data(), SIGNAL(subjectChanged()), this,
              SLOT(handleDockingStatusSubjectChanged()));
      handleDockingStatusSubjectChanged();
      if (myLastSeconds == 0)
        myIsHideAfterBinding = true;
    }
    else
      myIsHideAfterBinding = true;
  }
  if (myIsHideAfterBinding)
    hide();
  myIsHideAfterBinding = false;
}

void KxQRobotDockingStatusDialog::handleDockingStatusSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(
          (myDockingStatusPtr) && (myMessageLabel != NULL) && (myCountdownLabel != NULL),
          "(myDockingStatusPtr) && (myMessageLabel != NULL) && (myCountdownLabel != NULL)", UNIT))
    return;
  const int seconds = myDockingStatusPtr->secsToShutdown();
  if (seconds == myLastSeconds)
    return;
  myLastSeconds = seconds;
  myOkButton->setEnabled(seconds == 0);
  if (seconds < 1)
  {
    setMessageIndex(4);
    if (myIsWarningShown)
    {
      myIsWarningShown = false;
      myIconLabel->setPixmap(QMessageBox::standardIcon(QMessageBox::Information));
    }
    myCountdownLabel->setText(QString());
    startClose();
  }
  else
  {
    const int index = seconds == 1 ? 3 : (myDockingStatusPtr->isLowBatteryDock() ? 1 : 2);
    setMessageIndex(index);
    updateCountdown();
    if (!myIsWarningShown)
    {
      myIsWarningShown = true;
      myIconLabel->setPixmap(QMessageBox::standardIcon(QMessageBox::Warning));
    }
    stopClose();
    show();
  }
}

void KxQRobotDockingStatusDialog::setMessageIndex(int index)
{
  if (myMessageLabel == nullptr || index == myMessageIndex || index < 0 || index >= MESSAGE_COUNT)
    return;
  myMessageIndex = index;
  myMessageLabel->setText(myMessages[index]);
  // The dialog only grows.
  const int oldHeight = height();
  adjustSize();
  if (height() < oldHeight)
    resize(width(), height() + 20);
  if (minimumWidth() < width())
  {
    resize(width() + 10, height());
    setMinimumWidth(width());
  }
  if (minimumHeight() < height())
  {
    resize(width(), height() + 10);
    setMinimumHeight(height());
  }
}

void KxQRobotDockingStatusDialog::updateCountdown()
{
  if (myCountdownLabel == nullptr)
    return;
  if (myLastSeconds <= 1)
  {
    myCountdownLabel->setText(QString());
    return;
  }
  myMinutes = myLastSeconds / 60;
  mySeconds = myLastSeconds % 60;
  QString minutesText;
  if (myMinutes == 0)
    minutesText = tr("      ");
  else if (myMinutes == 1)
    minutesText = tr("1 minute, ");
  else
    minutesText = tr("%1 minutes, ").arg(myMinutes);
  const QString text = mySeconds == 1 ? tr("%1%2 second").arg(minutesText).arg(mySeconds)
                                      : tr("%1%2 seconds").arg(minutesText).arg(mySeconds);
  myCountdownLabel->setText(text);
  myCountdownLabel->adjustSize();
  if (myCountdownLabel->minimumWidth() < myCountdownLabel->width())
    myCountdownLabel->setMinimumWidth(myCountdownLabel->width());
}

void KxQRobotDockingStatusDialog::show()
{
  KxQ::showDialog(this);
}

void KxQRobotDockingStatusDialog::accept()
{
  QDialog::accept();
}

void KxQRobotDockingStatusDialog::handleConnectionChanged(int robot, bool isConnected)
{
  if (isConnected || KxQEnv::getIt()->isShuttingDown())
    return;
  qDebug("KxQRobotDockingStatusDialog::handleConnectionChanged(%i)", robot);
  close();
}

void KxQRobotDockingStatusDialog::startClose()
{
  myDelayedClose.start();
}

void KxQRobotDockingStatusDialog::stopClose()
{
  // A new warning must not be closed by the timer of an earlier close.
  myDelayedClose.stop();
}

void KxQRobotDockingStatusDialog::handleCloseTimeout()
{
  close();
}

void KxQRobotDockingStatusDialog::closeEvent(QCloseEvent *event)
{
  if (myDelayedClose.isRequested())
    QDialog::closeEvent(event);
}
