#include "KxQGui/KxQVideoStatusLabel.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQVideoData.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>

namespace
{
const char *UNIT = "KxQGui/KxQVideoStatusLabel";
} // namespace

KxQVideoStatusLabel::KxQVideoStatusLabel(KxQVideoData *videoData, int alertDelay, QWidget *parent)
    : QLabel(parent), myAlertDelay(alertDelay), myTimer(nullptr), myState(STATE_NORMAL),
      myIsShowAlert(true), myAlertBox(nullptr), myIsAlertShown(false)
{
  KxQEnv *env = KxQEnv::getIt();
  myBlankIcon = env->pixmap(QStringLiteral("small_camera_blank.png"), QStringLiteral("camera/"));
  myCriticalIcon =
      env->pixmap(QStringLiteral("small_camera_critical.png"), QStringLiteral("camera/"));
  setPixmap(myBlankIcon);
  myTimer = new QTimer(this);
  myTimer->setObjectName(QStringLiteral("KxQVideoStatusLabelTimer"));
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  myTimer->start(1000);
  setVideoData(videoData);
}

KxQVideoStatusLabel::~KxQVideoStatusLabel() = default;

QString KxQVideoStatusLabel::durationText(int msecs)
{
  if (msecs / 1000 > 59)
  {
    const int minutes = msecs / 60000;
    return minutes == 1 ? tr("%1 minute").arg(minutes) : tr("%1 minutes").arg(minutes);
  }
  return tr("%1 seconds").arg(msecs / 1000);
}

KxQVideoData *KxQVideoStatusLabel::videoData()
{
  return myVideoData.data();
}

int KxQVideoStatusLabel::videoState()
{
  return myState;
}

void KxQVideoStatusLabel::setVideoWindow(QWidget *videoWindow)
{
  myVideoWindow = qobject_cast<KxQVideoWindow *>(videoWindow);
}

void KxQVideoStatusLabel::setVideoData(KxQVideoData *videoData)
{
  if (videoData == myVideoData.data())
    return;
  if (!myVideoData.isNull())
  {
    KxQRobotToolkit *old = KxQRobotToolkit::getIt(myVideoData->robotId());
    if (old != nullptr)
      disconnect(old, SIGNAL(connectionChanged(bool)), this, SLOT(handleConnectionChanged(bool)));
  }
  myVideoData = videoData;
  if (!myVideoData.isNull())
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myVideoData->robotId());
    if (toolkit != nullptr)
    {
      connect(toolkit, SIGNAL(connectionChanged(bool)), this, SLOT(handleConnectionChanged(bool)),
              Qt::UniqueConnection);
      KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
      if (cameras != nullptr)
        myCameraDisplayName = cameras->getCameraDisplayName(myVideoData->cameraName());
    }
  }
  handleTimeout();
}

void KxQVideoStatusLabel::setVideoWindowAlarm(bool isAlarm)
{
  KxQVideoWindow *window = myVideoWindow.data();
  if (window == nullptr)
    return;
  if (isAlarm)
    window->setBorderColor(QColor(0xFEBE5A));
  window->setBorderShown(isAlarm);
  window->setFocusFrameShown(!isAlarm);
  window->update();
}

void KxQVideoStatusLabel::handleTimeout()
{
  KxQVideoData *data = myVideoData.data();
  if (data == nullptr)
  {
    hide();
    return;
  }
  if (data->isPaused())
  {
    myState = STATE_PAUSED;
    hide();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(data->robotId());
  if (toolkit != nullptr && !toolkit->isConnected())
  {
    hide();
    return;
  }
  const int elapsed = data->getMSecsSinceFrame();
  // The camera's name comes from the robot: shown as text, not markup.
  const QString camera = myCameraDisplayName.toHtmlEscaped();
  if (myAlertDelay > 0 && elapsed >= myAlertDelay)
  {
    if (myState != STATE_ALARM)
    {
      setPixmap(myCriticalIcon);
      myState = STATE_ALARM;
    }
    show();
    setVideoWindowAlarm(true);
    const QString key = QStringLiteral("/videoDelayAlert");
    if (!KxQOptionalMessageBox::isShowMessage(key))
      return;
    if (myAlertBox == nullptr)
    {
      myAlertBox = new KxQOptionalMessageBox(key, this);
      myAlertBox->setWindowTitle(KxQEnv::getIt()->appName());
      myAlertBox->setTextFormat(Qt::RichText);
      myAlertBox->setIcon(QMessageBox::Warning);
      myAlertBox->setButtonText(0, tr("OK"));
      myAlertBox->setDefaultButton(0);
      myAlertBox->setEscapeButton(0);
    }
    myAlertBox->setText(tr("<p><nobr>There is a problem with the video from %1.</nobr></p><p>It "
                           "has been %2 since a video image was last received.")
                            .arg(camera, durationText(elapsed)));
    if (myIsShowAlert)
    {
      myIsShowAlert = false;
      myAlertBox->adjustSize();
      myAlertBox->show();
      myIsAlertShown = true;
    }
    return;
  }
  if (myState == STATE_NORMAL)
    return;
  if (myState == STATE_ALARM && myAlertBox != nullptr && myAlertBox->isVisible())
  {
    myAlertBox->setText(tr("Video from %1 is now being received.").arg(camera));
    myAlertBox->startClose();
    myIsAlertShown = false;
  }
  setVideoWindowAlarm(false);
  myIsShowAlert = true;
  setPixmap(myBlankIcon);
  myState = STATE_NORMAL;
  hide();
}

void KxQVideoStatusLabel::handleConnectionChanged(bool isConnected)
{
  if (isConnected || myAlertBox == nullptr || !myAlertBox->isVisible())
    return;
  myAlertBox->setText(tr("Video from %1 has been discontinued because the robot has disconnected.")
                          .arg(myCameraDisplayName.toHtmlEscaped()));
  myAlertBox->startClose();
  myIsAlertShown = false;
}

void KxQVideoStatusLabel::showEvent(QShowEvent *event)
{
  handleTimeout();
  QLabel::showEvent(event);
  if (myAlertBox != nullptr && myIsAlertShown &&
      KxQOptionalMessageBox::isShowMessage(myAlertBox->settingsKey()))
    myAlertBox->show();
}

void KxQVideoStatusLabel::hideEvent(QHideEvent *event)
{
  QLabel::hideEvent(event);
  if (myAlertBox != nullptr)
    myAlertBox->hide();
}

bool KxQVideoStatusLabel::event(QEvent *event)
{
  if (event->type() != QEvent::ToolTip)
    return QLabel::event(event);
  QHelpEvent *help = dynamic_cast<QHelpEvent *>(event);
  if (!KXQ_ASSERT_TEXT(help != nullptr, "helpEvt != NULL", UNIT))
    return true;
  KxQVideoData *data = myVideoData.data();
  if (myState != STATE_NORMAL && data != nullptr)
  {
    const int elapsed = data->getMSecsSinceFrame();
    const QString text = elapsed / 1000 > 59
                             ? tr("Video not updated (%1 minutes).").arg(elapsed / 60000)
                             : tr("Video not updated (%1 seconds).").arg(elapsed / 1000);
    QToolTip::showText(help->globalPos(), text, this);
  }
  else
  {
    QToolTip::hideText();
  }
  return true;
}
