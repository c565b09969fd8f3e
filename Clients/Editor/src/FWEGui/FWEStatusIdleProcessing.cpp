#include "FWEGui/FWEStatusIdleProcessing.h"

#include "FWECore/FWEEditWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAnimator.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>
#include <QVector>

namespace
{
const char *UNIT = "FWEGui/FWEStatusIdleProcessing";

/// The frames, read once for the whole process.
QVector<QPixmap> &idleProcessingFrames()
{
  static QVector<QPixmap> frames;
  return frames;
}
} // namespace

FWEStatusIdleProcessing::FWEStatusIdleProcessing(int robotId, QWidget *parent, bool isLoopForever,
                                                 bool hasText)
    : QWidget(parent), myIsLoopForever(isLoopForever)
{
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (idleProcessingFrames().isEmpty())
  {
    for (int k = 0; k < FRAME_COUNT; ++k)
      idleProcessingFrames().append(KxQEnv::getIt()->pixmap(
          QStringLiteral("robot_idle_process%1.png").arg(k + 1), QStringLiteral("status/")));
  }
  myIconLabel = new QLabel(this);
  myIconLabel->setMargin(0);
  layout->addWidget(myIconLabel);
  if (hasText)
  {
    myTextLabel = new QLabel(this);
    myTextLabel->setMargin(0);
    myTextLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    myTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(myTextLabel);
  }
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
  {
    statusBar->addPermanentWidget(this, 0);
    hide();
  }
  setRobotId(robotId);
}

FWEStatusIdleProcessing::~FWEStatusIdleProcessing()
{
  KxQAnimator::getIt()->removeAnimation(this);
}

void FWEStatusIdleProcessing::setRobotId(int robotId)
{
  if (KxQEnv::getIt()->isShuttingDown() || robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    setToolTip(QString());
    if (!myRobotStatusData.isNull())
      disconnect(myRobotStatusData.data(), nullptr, this, nullptr);
  }
  myRobotId = robotId;
  myRobotStatusData.clear();
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
      return;
    myRobotStatusData = toolkit->getRobotStatusData();
    if (!KXQ_ASSERT_TEXT(!myRobotStatusData.isNull(), "myRobotStatusData", UNIT))
      return;
    connect(myRobotStatusData.data(), &QObject::destroyed, this,
            &FWEStatusIdleProcessing::handleRobotStatusDataDestroyed);
    if (myRobotStatusData->isStatusAvailable(KxQRobotStatusData::IDLE_PROCESSING_PENDING))
    {
      // A robot's name is shown as it is, never as markup.
      const QString tip = tr("Robot %1 will update when idle").arg(toolkit->robotName());
      setToolTip(KxQ::plainToolTip(tip));
      connect(myRobotStatusData.data(), &KxQRobotStatusData::idleProcessingPendingChanged, this,
              &FWEStatusIdleProcessing::handleIdleProcessingPendingChanged);
      handleIdleProcessingPendingChanged(myRobotStatusData->isIdleProcessingPending());
      return;
    }
  }
  handleIdleProcessingPendingChanged(false);
}

void FWEStatusIdleProcessing::handleIdleProcessingPendingChanged(bool isPending)
{
  if (!isPending)
  {
    if (myTextLabel != nullptr)
      myTextLabel->setText(QString());
    hide();
    return;
  }
  if (myTextLabel != nullptr)
    myTextLabel->setText(tr("Update Pending"));
  show();
}

void FWEStatusIdleProcessing::handleRobotStatusDataDestroyed()
{
  myRobotStatusData.clear();
  handleIdleProcessingPendingChanged(false);
}

void FWEStatusIdleProcessing::handleEditWindowActivated(QWidget *w)
{
  auto *window = qobject_cast<FWEEditWindow *>(w);
  if (window != nullptr && window->isRemoteFile())
    setRobotId(window->findRemoteRobotId(true));
  else
    setRobotId(0);
}

void FWEStatusIdleProcessing::showEvent(QShowEvent *event)
{
  myCycleCount = 0;
  if (!idleProcessingFrames().isEmpty())
    myIconLabel->setPixmap(idleProcessingFrames().at(0));
  KxQAnimator::getIt()->addAnimation(this);
  QWidget::showEvent(event);
}

void FWEStatusIdleProcessing::hideEvent(QHideEvent *event)
{
  KxQAnimator::getIt()->removeAnimation(this);
  QWidget::hideEvent(event);
}

void FWEStatusIdleProcessing::animate()
{
  if (myCycleCount >= CYCLE_LIMIT)
    return;
  myFrameIndex = (myFrameIndex + 1) % FRAME_COUNT;
  if (myFrameIndex < idleProcessingFrames().size())
    myIconLabel->setPixmap(idleProcessingFrames().at(myFrameIndex));
  if (myFrameIndex == 0 && !myIsLoopForever)
    ++myCycleCount;
}
