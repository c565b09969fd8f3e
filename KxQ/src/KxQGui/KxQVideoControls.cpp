#include "KxQGui/KxQVideoControls.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQCameraBox.h"
#include "KxQGui/KxQCameraKeyPanTiltHandler.h"
#include "KxQGui/KxQCameraKeyResetHandler.h"
#include "KxQGui/KxQCameraKeyZoomHandler.h"
#include "KxQGui/KxQCameraMousePanTiltHandler.h"
#include "KxQGui/KxQCameraMousePointHandler.h"
#include "KxQGui/KxQCameraSliderBox.h"
#include "KxQGui/KxQCameraWheelZoomHandler.h"
#include "KxQGui/KxQCenterWidget.h"
#include "KxQGui/KxQContextMenuEventFilter.h"
#include "KxQGui/KxQCustomizeToolBarDialog.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQMiniToolBarVideo.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQScrollView.h"
#include "KxQGui/KxQVideoKeyToggleAxisHandler.h"
#include "KxQGui/KxQVideoStatusLabel.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQGui/KxQVideoWindowModeFilter.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQVideoData.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "KxQGui/KxQVideoControls";
} // namespace

KxQVideoControls::KxQVideoControls(int robotId, const QString &cameraName,
                                   KxQMainWindowUserPrefs *prefs, QWidget *parent, const char *name,
                                   int initialWidth)
    : QObject(parent), myRobotId(robotId), myCameraIndex(-1), myCameraName(cameraName),
      myMainWindowPrefs(prefs), myParentWidget(parent),
      myInitialWidth(initialWidth < 1 ? 100 : initialWidth), myButtonLayout(LAYOUT_ON_TOP),
      myVideoGridLayout(nullptr), myTitleLabel(nullptr), myToolBar(nullptr), myStatusLabel(nullptr),
      myVideoArea(nullptr), myCenterWidget(nullptr), myButtonsPopup(nullptr),
      myKeyZoomHandler(nullptr), myKeyPanTiltHandler(nullptr), myKeyResetHandler(nullptr),
      myCtrlPointHandler(nullptr), myMousePointHandler(nullptr), myMousePanTiltHandler(nullptr),
      myModeFilter(nullptr), mySliderBox(nullptr), myCameraBox(nullptr), myCustomizeDialog(nullptr)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("VideoControls"));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && commander != nullptr,
                       "(toolkit != NULL) && (commander != NULL)", UNIT))
    return;
  KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (!KXQ_ASSERT_TEXT(cameras != nullptr, "cameraCollection != NULL", UNIT))
    return;
  myCameraIndex = cameras->getCameraNames().indexOf(cameraName);
  myDisplayName = cameras->getCameraDisplayName(cameraName);
  const int alertDelay = prefs != nullptr ? prefs->videoWarningThreshold() : 10000;
  const bool canDrive =
      commander->isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA, cameraName);
  const bool canPoint =
      commander->isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_PERCENT, cameraName);
  const bool canAbsolute =
      commander->isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_ABSOLUTE, cameraName);
  if (toolkit->getVideoData(cameraName) != nullptr)
    buildVideoPanel(alertDelay);
  if (toolkit->getCameraData(cameraName) != nullptr)
    buildControls(canAbsolute);
  if (!myVideoWindow.isNull())
    buildHandlers(canDrive, canPoint);
  if (prefs != nullptr)
  {
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handleMainWindowPrefsChanged()));
    handleMainWindowPrefsChanged();
  }
}

KxQVideoControls::~KxQVideoControls()
{
  delete myKeyZoomHandler;
  delete myKeyPanTiltHandler;
  delete myKeyResetHandler;
  delete myCtrlPointHandler;
  delete myMousePointHandler;
  delete myMousePanTiltHandler;
  delete myModeFilter;
}

QString KxQVideoControls::displayName()
{
  return myDisplayName;
}

void KxQVideoControls::buildVideoPanel(int alertDelay)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQVideoData *video = toolkit->getVideoData(myCameraName);
  QWidget *panel = new QWidget(myParentWidget);
  myVideoPanel = panel;
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  panel->setSizePolicy(policy);
  panel->setMinimumHeight(50);
  myVideoGridLayout = new QGridLayout(panel);
  myVideoGridLayout->setContentsMargins(1, 1, 1, 1);
  myVideoGridLayout->setSpacing(1);

  myTitleLabel = new QLabel(tr("%1: ").arg(myDisplayName), panel);
  // The display name is the robot's text.
  KxQ::showAsPlainText(myTitleLabel);
  myTitleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  myStatusLabel = new KxQVideoStatusLabel(video, alertDelay, panel);

  myToolBar =
      new KxQMiniToolBarVideo(myRobotId, myCameraName, Qt::Horizontal, panel, nullptr, true);
  connect(myToolBar, SIGNAL(layoutChanged()), this, SLOT(handleToolBarLayoutChanged()));
  connect(myToolBar, SIGNAL(showControlsToggled(bool)), this,
          SLOT(handleShowControlsToggled(bool)));
  connect(myToolBar, SIGNAL(pointToggled(bool)), this, SLOT(handlePointToggled(bool)));
  myToolBar->readState();

  myVideoArea = new QWidget(panel);
  myVideoArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  QHBoxLayout *box = new QHBoxLayout(myVideoArea);
  box->setContentsMargins(0, 0, 0, 0);
  myCenterWidget = new KxQCenterWidget(myVideoArea);
  myCenterWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  box->addWidget(myCenterWidget, 3);

  KxQVideoWindow *window = new KxQVideoWindow(video, myCenterWidget, nullptr, Qt::WindowFlags(),
                                              KxQVideoWindow::SIZE_FREE, myInitialWidth, true);
  window->setMinimumSize(0, 0);
  myVideoWindow = window;
  myStatusLabel->setVideoWindow(window);

  applyButtonLayout(myButtonLayout, true);
  myVideoGridLayout->setRowStretch(myVideoGridLayout->rowCount() - 1, 3);
  myVideoGridLayout->setColumnStretch(myVideoGridLayout->columnCount() - 2, 3);

  myVideoPopup = new KxQPopupMenu(myParentWidget);
  if (myToolBar->buttonCount() > 0)
    myVideoPopup->addAction(tr("Customize..."))->setData(int(DATA_CUSTOMIZE));
  connect(myVideoPopup.data(), SIGNAL(aboutToShow()), this, SLOT(handleVideoPopupAboutToShow()));
  connect(myVideoPopup.data(), SIGNAL(triggered(QAction *)), this,
          SLOT(handleVideoPopupTriggered(QAction *)));
  myButtonsPopup = new KxQPopupMenu(myVideoPopup.data());
  connect(myButtonsPopup, SIGNAL(triggered(QAction *)), this,
          SLOT(handleButtonsPopupTriggered(QAction *)));
  panel->installEventFilter(new KxQContextMenuEventFilter(myVideoPopup.data(), panel, this));
}

void KxQVideoControls::buildControls(bool canAbsolute)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQCameraData *camera = toolkit->getCameraData(myCameraName);
  KxQScrollView *container = new KxQScrollView(myParentWidget);
  myControlsContainer = container;
  container->setMinimumSize(0, 22);
  container->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  container->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  container->setWidgetResizable(true);
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QWidget *inner = new QWidget();
  QVBoxLayout *column = new QVBoxLayout(inner);
  if (camera->isLimitsKnown())
  {
    mySliderBox = new KxQCameraSliderBox(camera, inner);
    mySliderBox->setMinimumSize(0, 0);
    mySliderBox->setEnabled(canAbsolute);
    column->addWidget(mySliderBox);
  }
  else
  {
    QWidget *row = new QWidget(inner);
    QHBoxLayout *rowBox = new QHBoxLayout(row);
    rowBox->setSpacing(0);
    rowBox->setContentsMargins(0, 0, 0, 0);
    myCameraBox = new KxQCameraBox(camera, row, nullptr, Qt::WindowFlags(), Qt::Vertical);
    rowBox->addWidget(myCameraBox);
    column->addWidget(row);
  }
  container->setMinimumHeight(22);
  column->addStretch();
  inner->adjustSize();
  inner->setMinimumSize(0, 0);
  container->setWidget(inner);
}

void KxQVideoControls::buildHandlers(bool canDrive, bool canPoint)
{
  KxQVideoWindow *window = myVideoWindow.data();
  const int mask = int(Qt::KeyboardModifierMask);
  if (canDrive)
  {
    KxQArrowKeys::getIt()->addArrowKeyWidget(KxQArrowKeys::CAMERA_MODE, window);
    KxQKeyboardUserPrefs *keys = KxQEnv::getIt()->keyboardPrefs();
    const int zoomState = keys != nullptr ? keys->zoomState() : int(Qt::ShiftModifier);
    myKeyZoomHandler =
        new KxQCameraKeyZoomHandler(Qt::Key_Up, zoomState, Qt::Key_Down, zoomState, mask);
    myKeyPanTiltHandler = new KxQCameraKeyPanTiltHandler(Qt::Key_Up, 0, Qt::Key_Down, 0,
                                                         Qt::Key_Right, 0, Qt::Key_Left, 0, mask);
    myKeyResetHandler = new KxQCameraKeyResetHandler(Qt::Key_R, Qt::ControlModifier, mask);
    for (QObject *handler :
         {static_cast<QObject *>(myKeyZoomHandler), static_cast<QObject *>(myKeyPanTiltHandler),
          static_cast<QObject *>(myKeyResetHandler)})
      connect(window, SIGNAL(keyPressed(const QString &, int, int)), handler,
              SLOT(handleKeyPressed(const QString &, int, int)));
    KxQCameraWheelZoomHandler *wheel = new KxQCameraWheelZoomHandler(window, 0);
    connect(window, SIGNAL(wheeled(QPoint, int, int)), wheel,
            SLOT(handleWheeled(QPoint, int, int)));
  }
  if (canPoint)
  {
    myCtrlPointHandler =
        new KxQCameraMousePointHandler(window, Qt::LeftButton, Qt::ControlModifier);
    myMousePointHandler = new KxQCameraMousePointHandler(window, Qt::LeftButton, 0);
    myMousePointHandler->setEnabled(false);
    myMousePanTiltHandler = new KxQCameraMousePanTiltHandler(window, Qt::RightButton, 0);
    myCtrlPointHandler->connectToVideo();
    myMousePointHandler->connectToVideo();
    myMousePanTiltHandler->connectToVideo();
    myModeFilter = new KxQVideoWindowModeFilter(window);
    window->installEventFilter(myModeFilter);
  }
  KxQVideoKeyToggleAxisHandler *axes =
      new KxQVideoKeyToggleAxisHandler(window, Qt::Key_A, Qt::ControlModifier, mask);
  connect(window, SIGNAL(keyPressed(const QString &, int, int)), axes,
          SLOT(handleKeyPressed(const QString &, int, int)));
  window->setWhatsThis(whatsThisText(canPoint));
}

QString KxQVideoControls::whatsThisText(bool canPoint)
{
  KxQKeyboardUserPrefs *keys = KxQEnv::getIt()->keyboardPrefs();
  QString zoom = KxQKeyboardUserPrefs::modifierText(keys != nullptr ? keys->zoomState()
                                                                    : int(Qt::ShiftModifier));
  if (!zoom.isNull())
    zoom += tr("-");
  QString text =
      tr("<p align=center><b>%1</b></p>The camera may be panned, tilted, and zoomed using the "
         "mouse, the joystick, or the keyboard."
         "<p><b>Mouse</b><ol>"
         "<li>Point the camera at a place by holding the Ctrl key and clicking on it with the "
         "left mouse button.</li>"
         "<li>Drag the picture with the right mouse button held down; the camera follows.</li>"
         "<li>Zoom in and out by turning the mouse wheel.</li></ol></p>"
         "<p><b>Joystick</b><ol>"
         "<li>Turn on the joystick button of the camera tool bar.</li>"
         "<li>Move the joystick to pan and tilt the camera.</li></ol></p>"
         "<p><b>Keyboard</b><ol>"
         "<li>Click on the video window so that it has the keyboard focus.</li>"
         "<li>Pan and tilt by pressing the arrow keys.</li>"
         "<li>Reset the camera by pressing Ctrl-R; show or hide the cross-hairs with Ctrl-A.</li>"
         "<li>Zoom in by pressing %2Up arrow; zoom out by pressing %3Down arrow.</li></ol></p>")
          .arg(tr("Video"), zoom, zoom);
  if (canPoint)
  {
    const QString point =
        tr("<p><img src=\"%1\"> <b>Point Camera Mode</b></p>Enter this mode by <i>first</i> "
           "pressing the %2 key and holding it down.  Click on the video window with the left "
           "mouse button to point the camera at the clicked location.  Exit the mode by "
           "releasing the %3 key.")
            .arg(QDir(KxQEnv::getIt()->iconPath())
                     .filePath(QStringLiteral("cursors/camera_point_cursor.png")),
                 tr("Ctrl"), tr("Ctrl"));
    text += tr("<p align=center><b>Special Video Modes</b></p>%1").arg(point);
  }
  return text;
}

int KxQVideoControls::robotId() const
{
  return myRobotId;
}

QString KxQVideoControls::cameraName()
{
  return myCameraName;
}

void KxQVideoControls::setActionSets(KxQActionsCamera *cameraActions,
                                     KxQActionsJoystick *joystickActions)
{
  if (myToolBar != nullptr)
    myToolBar->setActionSets(cameraActions, joystickActions);
}

QWidget *KxQVideoControls::getVideoWidget()
{
  return myVideoPanel.data();
}

QWidget *KxQVideoControls::getControlsWidget()
{
  return myControlsContainer.data();
}

KxQVideoWindow *KxQVideoControls::getVideoWindow()
{
  return myVideoWindow.data();
}

KxQMiniToolBarVideo *KxQVideoControls::getToolBar()
{
  return myToolBar;
}

int KxQVideoControls::videoHeightForWidth(int w)
{
  return myVideoWindow.isNull() ? 0 : myVideoWindow->heightForWidth(w);
}

int KxQVideoControls::controlsHeightHint()
{
  return myControlsContainer.isNull() ? 0 : myControlsContainer->sizeHint().height();
}

bool KxQVideoControls::isControlsVisible()
{
  return !myControlsContainer.isNull() &&
         myControlsContainer->isVisibleTo(myControlsContainer->parentWidget());
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

void KxQVideoControls::relayoutPanel()
{
  if (myVideoPanel.isNull())
    return;
  QApplication::sendPostedEvents(myVideoPanel.data(), QEvent::LayoutRequest);
  QApplication::postEvent(myVideoPanel.data(), new QEvent(QEvent::LayoutRequest));
}

void KxQVideoControls::applyButtonLayout(int layout, bool isForced)
{
  if (!isForced && layout == myButtonLayout)
    return;
  myButtonLayout = layout;
  if (!KXQ_ASSERT_TEXT(myVideoGridLayout != nullptr, "myVideoGridLayout != NULL", UNIT))
    return;
  for (QWidget *w : {static_cast<QWidget *>(myTitleLabel), static_cast<QWidget *>(myStatusLabel),
                     static_cast<QWidget *>(myToolBar), myVideoArea})
    myVideoGridLayout->removeWidget(w);
  if (layout == LAYOUT_ON_SIDE)
  {
    myTitleLabel->hide();
    myVideoGridLayout->addWidget(myStatusLabel, 4, 0);
    myToolBar->setOrientation(Qt::Vertical);
    myVideoGridLayout->addWidget(myToolBar, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    myVideoGridLayout->addWidget(myVideoArea, 0, 1, 5, 3);
  }
  else
  {
    myVideoGridLayout->addWidget(myTitleLabel, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    myTitleLabel->show();
    myVideoGridLayout->addWidget(myStatusLabel, 0, 2);
    myToolBar->setOrientation(Qt::Horizontal);
    myVideoGridLayout->addWidget(myToolBar, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    myVideoGridLayout->addWidget(myVideoArea, 1, 0, 4, 3);
  }
  relayoutPanel();
}

void KxQVideoControls::handleMainWindowPrefsChanged()
{
  if (!KXQ_ASSERT_TEXT(!myMainWindowPrefs.isNull(), "myMainWindowPrefs != NULL", UNIT))
    return;
  applyButtonLayout(myMainWindowPrefs->isHorizontalCameraButtons() ? LAYOUT_ON_TOP : LAYOUT_ON_SIDE,
                    false);
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void KxQVideoControls::handleVideoPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(!myVideoPopup.isNull() && myButtonsPopup != nullptr,
                       "(myVideoPopup != NULL) && (myButtonsPopup != NULL)", UNIT))
    return;
  if (!myLayoutMenuAction.isNull())
    myVideoPopup->removeAction(myLayoutMenuAction.data());
  myButtonsPopup->clear();
  bool hasVisibleButton = false;
  for (int i = 0; myToolBar != nullptr && i < myToolBar->buttonCount(); ++i)
    if (myToolBar->isButtonVisible(i))
      hasVisibleButton = true;
  QAction *first = myButtonsPopup->addAction(hasVisibleButton ? tr("On Top") : tr("Show"));
  first->setData(int(DATA_ON_TOP));
  first->setCheckable(true);
  first->setChecked(myButtonLayout == LAYOUT_ON_TOP);
  QAction *second = myButtonsPopup->addAction(hasVisibleButton ? tr("On Side") : tr("Hide"));
  second->setData(int(DATA_ON_SIDE));
  second->setCheckable(true);
  second->setChecked(myButtonLayout == LAYOUT_ON_SIDE);
  myLayoutMenuAction = myButtonsPopup->menuAction();
  myLayoutMenuAction->setText(hasVisibleButton ? tr("Button Layout") : tr("Camera Title"));
  myLayoutMenuAction->setData(int(DATA_LAYOUT_MENU));
  myVideoPopup->addAction(myLayoutMenuAction.data());
}

void KxQVideoControls::handleButtonsPopupTriggered(QAction *action)
{
  const int data = action != nullptr ? action->data().toInt() : 0;
  if (data != DATA_ON_TOP && data != DATA_ON_SIDE)
    return;
  if (!KXQ_ASSERT_TEXT(!myMainWindowPrefs.isNull(), "myMainWindowPrefs != NULL", UNIT))
    return;
  myMainWindowPrefs->setHorizontalCameraButtons(data == DATA_ON_TOP);
}

void KxQVideoControls::handleVideoPopupTriggered(QAction *action)
{
  if (action == nullptr || action->data().toInt() != DATA_CUSTOMIZE)
    return;
  if (!KXQ_ASSERT_TEXT(myToolBar != nullptr, "myToolBar != NULL", UNIT))
    return;
  if (myCustomizeDialog == nullptr)
  {
    const QString title =
        tr("%1 - Customize %2 Buttons").arg(KxQEnv::getIt()->appName(), myDisplayName);
    myCustomizeDialog = new KxQCustomizeToolBarDialog(
        title, QList<KxQHasToolButtons *>() << myToolBar, myVideoPanel.data(), nullptr, false);
  }
  myCustomizeDialog->show();
}

// ---------------------------------------------------------------------------
// Tool bar and controls
// ---------------------------------------------------------------------------

void KxQVideoControls::handleToolBarLayoutChanged()
{
  if (!KXQ_ASSERT_TEXT(myToolBar != nullptr, "myToolBar != NULL", UNIT))
    return;
  bool hasVisibleButton = false;
  for (int i = 0; i < myToolBar->buttonCount(); ++i)
    if (myToolBar->isButtonVisible(i))
      hasVisibleButton = true;
  myToolBar->setVisible(hasVisibleButton);
  relayoutPanel();
}

void KxQVideoControls::handleShowControlsToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(!myControlsContainer.isNull(), "myControlsContainer != NULL", UNIT))
    return;
  const bool wasVisible = isControlsVisible();
  myControlsContainer->setVisible(isOn);
  if (wasVisible != isControlsVisible())
    emit controlsVisibleChanged(myCameraName, isControlsVisible());
}

void KxQVideoControls::setControlsVisible(bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(myToolBar != nullptr, "myToolBar != NULL", UNIT))
    return;
  myToolBar->setShowControlsChecked(isVisible);
}

void KxQVideoControls::handleControlsCollapsed()
{
  if (myToolBar != nullptr)
    myToolBar->setShowControlsChecked(false);
}

void KxQVideoControls::setDetailsVisible(bool isVisible)
{
  if (myCameraBox != nullptr)
    myCameraBox->setVisible(isVisible);
}

void KxQVideoControls::setEnabled(bool isEnabled)
{
  if (!myControlsContainer.isNull())
    myControlsContainer->setEnabled(isEnabled);
  if (myToolBar != nullptr)
    myToolBar->setEnabled(isEnabled);
}

void KxQVideoControls::handlePointToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myMousePointHandler != nullptr, "myMousePointHandler != NULL", UNIT))
    return;
  if (myMousePointHandler->isEnabled() == isOn)
    return;
  myMousePointHandler->setEnabled(isOn);
  if (myModeFilter != nullptr)
    myModeFilter->setPointCursorOn(isOn);
}

// ---------------------------------------------------------------------------
// Robot
// ---------------------------------------------------------------------------

void KxQVideoControls::setRobotId(int robotId)
{
  myRobotId = robotId;
  myCameraName.clear();
  myDisplayName.clear();
  KxQCameraData *camera = nullptr;
  KxQVideoData *video = nullptr;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (cameras != nullptr)
  {
    const QStringList names = cameras->getCameraNames();
    if (myCameraIndex >= 0 && myCameraIndex < names.size())
      myCameraName = names.at(myCameraIndex);
    if (!myCameraName.isEmpty())
    {
      camera = toolkit->getCameraData(myCameraName);
      video = toolkit->getVideoData(myCameraName);
      myDisplayName = cameras->getCameraDisplayName(myCameraName);
    }
  }
  if (myTitleLabel != nullptr)
    myTitleLabel->setText(myDisplayName.isEmpty() ? QString() : tr("%1: ").arg(myDisplayName));
  if (!myVideoWindow.isNull())
    myVideoWindow->setVideoData(video);
  if (myCameraBox != nullptr)
    myCameraBox->setCameraData(camera);
  if (myStatusLabel != nullptr)
    myStatusLabel->setVideoData(video);
  if (myVideoGridLayout != nullptr)
    applyButtonLayout(myButtonLayout, true);
  setEnabled(robotId != KxQ::NULL_ROBOT_ID);
}
