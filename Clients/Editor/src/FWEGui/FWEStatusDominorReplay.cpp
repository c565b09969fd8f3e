#include "FWEGui/FWEStatusDominorReplay.h"

#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>

namespace
{
const char *UNIT = "FWEGui/FWEStatusDominorReplay";
}

FWEStatusDominorReplay::FWEStatusDominorReplay(QWidget *parent)
    : QWidget(parent), myStatusBar(parent)
{
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
    statusBar->addPermanentWidget(this, 0);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  myPlayPixmap = QApplication::style()
                     ->standardIcon(QStyle::SP_MediaPlay)
                     .pixmap(17, 17)
                     .scaled(17, 17, Qt::KeepAspectRatio, Qt::FastTransformation);
  myIconLabel = new QLabel(this);
  myIconLabel->setObjectName(QStringLiteral("labelStatusReplayFileName"));
  myIconLabel->setPixmap(myPlayPixmap);
  layout->addWidget(myIconLabel);
  myFileNameLabel = new QLabel(this);
  // The file name comes from the robot: never read as markup.
  KxQ::showAsPlainText(myFileNameLabel);
  layout->addWidget(myFileNameLabel);
  adjustSize();

  KxQEnv *env = KxQEnv::getIt();
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          &FWEStatusDominorReplay::onRobotToolkitInitialized);
  connect(env, &KxQEnv::robotToolkitShutdown, this,
          &FWEStatusDominorReplay::onRobotToolkitShutdown);
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr)
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEStatusDominorReplay::onEditWindowActivated);
}

bool FWEStatusDominorReplay::isDebugReplayRobot(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQDebugReplayData *data = toolkit != nullptr ? toolkit->getDebugReplayData() : nullptr;
  return data != nullptr && data->replayState() != KxQDebugReplayData::ReplayState::NONE;
}

void FWEStatusDominorReplay::onRobotToolkitInitialized(int robotId, QString)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQDebugReplayData *data = toolkit != nullptr ? toolkit->getDebugReplayData() : nullptr;
  // The robot's replay state may come after its toolkit is up.
  if (data != nullptr)
    connect(data, &KxQDebugReplayData::replayStateChanged, this,
            &FWEStatusDominorReplay::onReplayStateChanged, Qt::UniqueConnection);
  if (isDebugReplayRobot(robotId) && !myReplayingRobots.contains(robotId))
    myReplayingRobots.append(robotId);
}

void FWEStatusDominorReplay::onReplayStateChanged()
{
  auto *data = qobject_cast<KxQDebugReplayData *>(sender());
  const int robotId = data != nullptr ? data->robotId() : 0;
  if (robotId != 0 && isDebugReplayRobot(robotId) && !myReplayingRobots.contains(robotId))
    myReplayingRobots.append(robotId);
}

void FWEStatusDominorReplay::onRobotToolkitShutdown(int robotId, QString)
{
  myReplayingRobots.removeOne(robotId);
  if (myReplayingRobots.isEmpty())
  {
    setToolTipText(QString());
    hide();
  }
}

void FWEStatusDominorReplay::setToolTipText(const QString &text)
{
  myToolTipText = text;
  // Texts of a recording are shown as they are, never as markup.
  setToolTip(KxQ::plainToolTip(text));
}

void FWEStatusDominorReplay::onEditWindowActivated(QWidget *window)
{
  if (window == nullptr)
    return;
  // Only an edit window can belong to a replaying robot.
  auto *editWindow = qobject_cast<FWEEditWindow *>(window);
  const int robotId = editWindow != nullptr ? editWindow->findRemoteRobotId(true) : 0;
  if (robotId == 0 || !myReplayingRobots.contains(robotId))
  {
    hide();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
  {
    myDebugReplayData = toolkit->getDebugReplayData();
    if (KXQ_ASSERT_TEXT(!myDebugReplayData.isNull(), "myDebugReplayData != NULL", UNIT))
    {
      myFileNameLabel->setText(myDebugReplayData->replayFileName());
      const QString address = myDebugReplayData->sourceAddress();
      const QString version = myDebugReplayData->sourceVersion();
      QString text = QStringLiteral("Floorwright Replay\n");
      text += QStringLiteral("Source IP:  %1\n")
                  .arg(address.isEmpty() ? tr("unknown source IP address") : address);
      text += QStringLiteral("Source ZORM:  %1\n")
                  .arg(version.isEmpty() ? tr("unknown source ZORM version") : version);
      setToolTipText(text);
    }
  }
  show();
}
