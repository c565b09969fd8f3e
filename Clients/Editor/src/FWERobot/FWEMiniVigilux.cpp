#include "FWERobot/FWEMiniVigilux.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWERobot/FWERobotMonitorDialog.h"
#include "FWETasks/FWETaskMonitor.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQClient/KxQAudioData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsCamera.h"
#include "KxQGui/KxQActionsJoystick.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQAudioBox.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQToolRobotSay.h"
#include "KxQGui/KxQVideoControls.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char *UNIT = "src/FWEGui/FWEMiniVigilux";
}

FWEMiniVigilux::FWEMiniVigilux(int robotId, KxQMainWindowUserPrefs *mainPrefs,
                               FWERobotMonitorDialogUserPrefs *monitorPrefs, QWidget *parent,
                               int options, const char *name)
    : QWidget(parent), myRobotId(robotId), myMainWindowPrefs(mainPrefs),
      myUserPrefsPtr(monitorPrefs), myOptions(options)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : "FWEMiniVigilux"));
  QWidget::setEnabled(robotId != 0);
  FWEEditMapWindow *mapWindow = nullptr;
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    mapWindow = qobject_cast<FWEEditMapWindow *>(
        main->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
  QMainWindow *main = FWEMainWindowServices::existingWindow();
  myRobotActions = new KxQActionsRobot(robotId, main, this);
  myCameraActions = new KxQActionsCamera(robotId, this, false);
  myJoystickActions = new KxQActionsJoystick(robotId, this, false);

  auto *box = new QVBoxLayout(this);
  mySplitter = new QSplitter(Qt::Vertical, this);
  mySplitter->setObjectName(QStringLiteral("MiniVigiluxSplitter"));
  mySplitter->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  mySplitter->setChildrenCollapsible(false);
  mySplitter->setHandleWidth(std::max(0, style()->pixelMetric(QStyle::PM_SplitterWidth) - 2));

  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  KxQRobotCommander *commander = toolkit->getRobotCommander();
  if (!KXQ_ASSERT_TEXT(commander != NULL, "commander != NULL", UNIT))
    return;
  KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (!KXQ_ASSERT_TEXT(cameras != NULL, "cameraCollection != NULL", UNIT))
    return;

  if ((options & TASKS_OPTION) != 0)
  {
    myTaskMonitorBox = new FWETaskMonitorBox(mapWindow, this);
    box->addWidget(myTaskMonitorBox, 0);
    myTaskMonitorRobot = myTaskMonitorBox->addRobotRow(robotId);
  }
  if (mapWindow != nullptr)
    connect(mapWindow, &FWEEditMapWindow::newGoalAtRobotLocation, this,
            &FWEMiniVigilux::handleNewGoalAtRobotLocation);
  if ((options & VIDEO_OPTION) != 0)
  {
    for (const QString &camera : cameras->getCameraNames())
    {
      if (toolkit->getVideoData(camera) == nullptr)
        continue;
      if (toolkit->getCameraData(camera) != nullptr && myTaskMonitorBox != nullptr)
        myTaskMonitorBox->addRobotRow(robotId);
      auto *controls = new KxQVideoControls(robotId, camera, myMainWindowPrefs, this);
      controls->setActionSets(myCameraActions, myJoystickActions);
      myVideoControls.append(controls);
      if (QWidget *video = controls->getVideoWidget())
      {
        mySplitter->addWidget(video);
        mySplitter->setStretchFactor(mySplitter->indexOf(video), 3);
        ++myVideoCount;
      }
      if (QWidget *panel = controls->getControlsWidget())
      {
        mySplitter->addWidget(panel);
        mySplitter->setStretchFactor(mySplitter->indexOf(panel), 0);
      }
      connect(controls, &KxQVideoControls::controlsVisibleChanged, this,
              &FWEMiniVigilux::handleControlsVisibleChanged);
    }
  }
  if ((options & AUDIO_OPTION) != 0)
  {
    KxQAudioData *audio = toolkit->getAudioData();
    if (audio != nullptr && (audio->canSetRobotVolume() || audio->canSetRobotRecordLevel() ||
                             audio->isLocalAudioInitialized()))
    {
      auto *holder = new QWidget(mySplitter);
      holder->setObjectName(QStringLiteral("AudioBoxHolder"));
      auto *holderLayout = new QVBoxLayout(holder);
      myAudioBox = new KxQAudioBox(audio, holder);
      holderLayout->addWidget(myAudioBox);
      holder->adjustSize();
      holder->setMinimumHeight(holder->height());
      mySplitter->addWidget(holder);
      mySplitter->setStretchFactor(mySplitter->indexOf(holder), 1);
    }
    if (commander->isCommandAvailable(KxQRobotCommands::AUDIO_SAY))
    {
      mySayTool = new KxQToolRobotSay(robotId, main, nullptr);
      mySplitter->addWidget(mySayTool);
      mySplitter->setStretchFactor(mySplitter->indexOf(mySayTool), 1);
    }
  }
  if (myTaskMonitorBox != nullptr)
  {
    myTaskMonitorBox->addMakeGoalButton(robotId);
    myTaskMonitorBox->finishLayout();
  }
  adjustSplitterSizes();
  if (myVideoCount == 0)
  {
    box->addWidget(mySplitter, 0);
    auto *filler = new QWidget(this);
    filler->setObjectName(QStringLiteral("MiniVigiluxFiller"));
    box->addWidget(filler, 3);
  }
  else
    box->addWidget(mySplitter, 3);
  loadState();
}

FWEMiniVigilux::~FWEMiniVigilux()
{
  if (!myUserPrefsPtr.isNull())
    saveState();
}

int FWEMiniVigilux::robotId() const
{
  return myRobotId;
}

int FWEMiniVigilux::videoCount()
{
  return myVideoCount;
}

void FWEMiniVigilux::setInitialFocus() {}

void FWEMiniVigilux::setEnabled(bool isEnabled)
{
  QWidget::setEnabled(isEnabled);
}

void FWEMiniVigilux::adjustSplitterSizes()
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  if (height() <= 50 || width() <= 50)
    return;
  myAreSizesAdjusted = true;
  QList<int> sizes;
  int lastVideo = -1;
  for (KxQVideoControls *controls : myVideoControls)
  {
    if (controls->getVideoWidget() != nullptr)
    {
      lastVideo = sizes.count();
      sizes.append(controls->videoHeightForWidth(myLastWidth));
    }
    if (controls->getControlsWidget() != nullptr)
      sizes.append(controls->controlsHeightHint());
  }
  int sum = 0;
  for (int size : sizes)
    sum += size;
  if (lastVideo >= 0)
  {
    while (sum > height() && sum > 0 && sizes.at(lastVideo) > 0)
    {
      sizes[lastVideo] -= 10;
      sum -= 10;
    }
  }
  myComputedSizes = sizes;
  mySplitter->setSizes(sizes);
}

void FWEMiniVigilux::handleNewGoalAtRobotLocation(int robotId, QString goalName)
{
  if (myTaskMonitorRobot != nullptr && myTaskMonitorRobot->robotId() == robotId)
    myTaskMonitorRobot->handleGoToLocalOnlyGoalSent(goalName);
}

void FWEMiniVigilux::handleControlsVisibleChanged(QString cameraName, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  if (!isVisible)
    return;
  int targetIndex = -1;
  int index = 0;
  for (KxQVideoControls *controls : myVideoControls)
  {
    if (!KXQ_ASSERT_TEXT(controls != NULL, "videoControls != NULL", UNIT))
      continue;
    if (controls->getVideoWidget() != nullptr)
      ++index;
    if (controls->getControlsWidget() != nullptr)
    {
      if (controls->cameraName() == cameraName)
        targetIndex = index;
      ++index;
    }
  }
  if (targetIndex < 0)
    return;
  if (!KXQ_ASSERT_TEXT(mySplitter->sizes().count() > targetIndex,
                       "splitterSizes.count() > targetIndex", UNIT))
    return;
  // The panel keeps the room the splitter gives it; it is redrawn at once.
  mySplitter->setUpdatesEnabled(false);
  mySplitter->setUpdatesEnabled(true);
  mySplitter->repaint();
}

void FWEMiniVigilux::loadState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->restoreSplitterSizes(mySplitter);
}

void FWEMiniVigilux::saveState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->saveSplitterSizes(mySplitter);
  myUserPrefsPtr->saveState();
}

void FWEMiniVigilux::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  myLastWidth = event->size().width();
}
