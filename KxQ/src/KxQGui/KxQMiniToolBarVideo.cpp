#include "KxQGui/KxQMiniToolBarVideo.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsJoystick.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

namespace
{
const char *UNIT = "KxQGui/KxQMiniToolBarVideo";
} // namespace

KxQMiniToolBarVideo::KxQMiniToolBarVideo(int robotId, const QString &cameraName,
                                         Qt::Orientation orientation, QWidget *parent,
                                         const char *name, bool isFollowingCurrentRobot)
    : KxQMiniToolBar(QStringLiteral("ToolBar/Camera") + cameraName, orientation, parent, name),
      myRobotId(robotId), myCameraIndex(-1), myCameraName(cameraName), myCameraActions(nullptr),
      myJoystickActions(nullptr), myIsIgnoringToggles(false)
{
  for (KxQToolButton *&b : myButtons)
    b = nullptr;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId);
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (KXQ_ASSERT_TEXT(toolkit != nullptr && commander != nullptr && cameras != nullptr,
                      "(toolkit != NULL) && (commander != NULL) && "
                      "(toolkit->getCameraCollectionData() != NULL)",
                      UNIT))
  {
    myCameraCollection = cameras;
    myCameraIndex = cameras->getCameraNames().indexOf(cameraName);
    myCameraData = toolkit->getCameraData(cameraName);
    const QString folder = QStringLiteral("camera/");
    KxQCameraData *data = myCameraData.data();
    if (data != nullptr && data->hasCameraMode(QStringLiteral("LookAtGoal")) &&
        isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_MODE))
    {
      myButtons[GOAL_BUTTON] = addToggleToolButton("small_camera_goal.png", folder, "Goal",
                                                   tr("Automatically look at destination goal"),
                                                   this, SLOT(handleLookAtGoalButtonToggled(bool)));
      addSeparator();
    }
    if (data != nullptr && isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_PERCENT))
      myButtons[POINT_BUTTON] = addToggleToolButton("small_camera_point.png", folder, "Point",
                                                    tr("Point camera with mouse click"), this,
                                                    SLOT(handlePointButtonToggled(bool)));
    if (data != nullptr && isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA))
      myButtons[JOYSTICK_BUTTON] = addToggleToolButton(
          "small_camera_joystick.png", folder, "Joystick", tr("Point camera with joystick"), this,
          SLOT(handleJoystickButtonToggled(bool)));
    if (data != nullptr && isCameraCommandAvailable(KxQRobotCommands::RESET_CAMERA))
      myButtons[RESET_BUTTON] =
          addToolButton("small_camera_reset.png", folder, "Reset", tr("Reset camera"), this,
                        SLOT(handleResetButtonClicked()));
    addSeparator();
    if (data != nullptr)
    {
      myButtons[SHOW_CONTROLS_BUTTON] = addToggleToolButton(
          "small_camera_controls.png", folder, "ShowControls", tr("Hide camera controls"), this,
          SLOT(handleShowControlsButtonToggled(bool)));
      myButtons[SHOW_CONTROLS_BUTTON]->setChecked(true);
    }
    if (!cameras->getParamNames(cameraName).isEmpty())
      myButtons[SETTINGS_BUTTON] =
          addToolButton("small_camera_params.png", folder, "Settings", tr("Edit camera settings"),
                        this, SLOT(handleParamButtonClicked()));
    if (data != nullptr &&
        data->connectInitialized(this, SLOT(handleCameraDataInitialized()), nullptr))
      handleCameraDataInitialized();
  }
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQMiniToolBarVideo::~KxQMiniToolBarVideo() = default;

int KxQMiniToolBarVideo::robotId() const
{
  return myRobotId;
}

KxQToolButton *KxQMiniToolBarVideo::button(int index) const
{
  return index >= 0 && index < BUTTON_COUNT ? myButtons[index] : nullptr;
}

bool KxQMiniToolBarVideo::isCameraCommandAvailable(int commandId)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCameraCommandAvailable(commandId, myCameraName);
}

bool KxQMiniToolBarVideo::isButtonAvailable(int index)
{
  if (KxQRobotCommander::getIt(myRobotId) == nullptr)
    return false;
  const bool hasData = !myCameraData.isNull();
  switch (index)
  {
  case GOAL_BUTTON:
    return hasData && myCameraData->hasCameraMode(QStringLiteral("LookAtGoal")) &&
           isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_MODE);
  case POINT_BUTTON:
    return hasData && isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_PERCENT);
  case JOYSTICK_BUTTON:
    return hasData && isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA);
  case RESET_BUTTON:
    return hasData && isCameraCommandAvailable(KxQRobotCommands::RESET_CAMERA);
  case SHOW_CONTROLS_BUTTON:
    return hasData;
  case SETTINGS_BUTTON:
    return !myCameraCollection.isNull() &&
           !myCameraCollection->getParamNames(myCameraName).isEmpty();
  default:
    return false;
  }
}

void KxQMiniToolBarVideo::setShowControlsChecked(bool isChecked)
{
  KxQToolButton *b = myButtons[SHOW_CONTROLS_BUTTON];
  if (b != nullptr && b->isChecked() != isChecked)
    b->setChecked(isChecked);
}

bool KxQMiniToolBarVideo::isShowControlsChecked()
{
  return myButtons[SHOW_CONTROLS_BUTTON] != nullptr && myButtons[SHOW_CONTROLS_BUTTON]->isChecked();
}

// ---------------------------------------------------------------------------
// Camera mode
// ---------------------------------------------------------------------------

void KxQMiniToolBarVideo::handleCameraDataInitialized()
{
  KxQCameraData *data = myCameraData.data();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraDataPtr", UNIT))
    return;
  disconnect(data, nullptr, this, nullptr);
  connect(data, SIGNAL(subjectChanged()), this, SLOT(handleCameraSubjectChanged()));
  handleCameraSubjectChanged();
}

void KxQMiniToolBarVideo::handleCameraSubjectChanged()
{
  KxQCameraData *data = myCameraData.data();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraDataPtr", UNIT) || !data->hasCameraModes())
    return;
  const QString mode = data->getCameraMode();
  if (mode == myLastCameraMode)
    return;
  myLastCameraMode = mode;
  myIsIgnoringToggles = true;
  KxQToolButton *point = myButtons[POINT_BUTTON];
  KxQToolButton *goal = myButtons[GOAL_BUTTON];
  if (mode == QLatin1String("Position"))
  {
    if (goal != nullptr)
      goal->setChecked(false);
  }
  else if (mode == QLatin1String("LookAtGoal"))
  {
    if (point != nullptr)
      point->setChecked(false);
    if (goal != nullptr && !goal->isChecked())
      goal->setChecked(true);
  }
  else if (mode == QLatin1String("LookAtPoint"))
  {
    if (point != nullptr)
      point->setChecked(false);
    if (goal != nullptr)
      goal->setChecked(false);
  }
  myIsIgnoringToggles = false;
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

void KxQMiniToolBarVideo::handleLookAtGoalButtonToggled(bool isOn)
{
  if (!myIsIgnoringToggles)
  {
    if (KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId))
      commander->sendCameraCommand(KxQRobotCommands::SET_CAMERA_MODE, myCameraName,
                                   isOn ? QStringLiteral("LookAtGoal") : QStringLiteral("Position"),
                                   nullptr, nullptr);
  }
  if (KxQToolButton *b = myButtons[GOAL_BUTTON])
    b->setToolTip(isOn ? tr("Stop looking at goal") : tr("Automatically look at destination goal"));
}

void KxQMiniToolBarVideo::handlePointButtonToggled(bool isOn)
{
  if (!myIsIgnoringToggles && isOn && isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_MODE))
  {
    if (KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId))
      commander->sendCameraCommand(KxQRobotCommands::SET_CAMERA_MODE, myCameraName,
                                   QStringLiteral("Position"), nullptr, nullptr);
  }
  if (KxQToolButton *b = myButtons[POINT_BUTTON])
    b->setToolTip(isOn ? tr("Stop pointing camera") : tr("Point camera with mouse click"));
  emit pointToggled(isOn);
}

void KxQMiniToolBarVideo::handleResetButtonClicked()
{
  if (KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId))
    commander->sendCameraCommand(KxQRobotCommands::RESET_CAMERA, myCameraName);
}

void KxQMiniToolBarVideo::handleShowControlsButtonToggled(bool isOn)
{
  if (KxQToolButton *b = myButtons[SHOW_CONTROLS_BUTTON])
    b->setToolTip(isOn ? tr("Hide camera controls") : tr("Show camera controls"));
  emit showControlsToggled(isOn);
}

void KxQMiniToolBarVideo::handleParamButtonClicked() {}

// ---------------------------------------------------------------------------
// Joystick
// ---------------------------------------------------------------------------

KxQAction *KxQMiniToolBarVideo::driveCameraAction()
{
  return myJoystickActions != nullptr && !myCameraName.isEmpty()
             ? myJoystickActions->cameraJoystickAction(myCameraName)
             : nullptr;
}

void KxQMiniToolBarVideo::setActionSets(KxQActionsCamera *cameraActions,
                                        KxQActionsJoystick *joystickActions)
{
  myCameraActions = cameraActions;
  myJoystickActions = joystickActions;
  KxQToolButton *joystick = myButtons[JOYSTICK_BUTTON];
  KxQAction *action = driveCameraAction();
  if (action == nullptr)
  {
    if (joystick != nullptr)
      joystick->hide();
    return;
  }
  connect(action, SIGNAL(toggled(bool)), this, SLOT(handleJoystickActionToggled(bool)),
          Qt::UniqueConnection);
  connect(action, SIGNAL(enabledChanged(bool)), this,
          SLOT(handleJoystickActionEnabledChanged(bool)), Qt::UniqueConnection);
  if (joystick != nullptr)
  {
    joystick->setChecked(false);
    joystick->setEnabled(true);
  }
  handleJoystickActionToggled(action->isChecked());
  handleJoystickActionEnabledChanged(action->isEnabled());
}

void KxQMiniToolBarVideo::handleJoystickButtonToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myJoystickActions != nullptr, "myJoystickActions != NULL", UNIT))
    return;
  KxQAction *action = driveCameraAction();
  if (!KXQ_ASSERT_TEXT(action != nullptr, "driveCameraAction != NULL", UNIT))
    return;
  if (action->isChecked() != isOn)
    action->setChecked(isOn);
  if (KxQToolButton *b = myButtons[JOYSTICK_BUTTON])
    b->setToolTip(isOn ? tr("Turn off joystick") : tr("Point camera with joystick"));
}

void KxQMiniToolBarVideo::handleJoystickActionToggled(bool isOn)
{
  KxQToolButton *b = myButtons[JOYSTICK_BUTTON];
  if (b != nullptr && b->isChecked() != isOn)
    b->setChecked(isOn);
}

void KxQMiniToolBarVideo::handleJoystickActionEnabledChanged(bool isEnabled)
{
  if (KxQToolButton *b = myButtons[JOYSTICK_BUTTON])
    b->setEnabled(isEnabled);
}

void KxQMiniToolBarVideo::setEnabled(bool b)
{
  KxQMiniToolBar::setEnabled(b);
  if (b && myButtons[JOYSTICK_BUTTON] != nullptr)
  {
    KxQAction *action = driveCameraAction();
    myButtons[JOYSTICK_BUTTON]->setEnabled(action != nullptr && action->isEnabled());
  }
}

// ---------------------------------------------------------------------------
// Robot
// ---------------------------------------------------------------------------

void KxQMiniToolBarVideo::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  bool wasJoystickOn = false;
  if (myRobotId != KxQ::NULL_ROBOT_ID)
  {
    if (!myCameraData.isNull())
      disconnect(myCameraData.data(), nullptr, this, nullptr);
    if (KxQAction *action = driveCameraAction())
    {
      wasJoystickOn = action->isChecked();
      action->setChecked(false);
      disconnect(action, nullptr, this, nullptr);
    }
  }
  myRobotId = robotId;
  myCameraCollection = nullptr;
  myCameraData = nullptr;
  myCameraName.clear();
  myLastCameraMode.clear();
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    KxQCameraCollectionData *cameras =
        toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
    if (cameras != nullptr)
    {
      myCameraCollection = cameras;
      const QStringList names = cameras->getCameraNames();
      if (myCameraIndex >= 0 && myCameraIndex < names.size())
        myCameraName = names.at(myCameraIndex);
      if (!myCameraName.isEmpty())
        myCameraData = toolkit->getCameraData(myCameraName);
    }
  }
  for (int i = 0; i < BUTTON_COUNT; ++i)
    if (myButtons[i] != nullptr)
      myButtons[i]->setEnabled(isButtonAvailable(i));
  if (myCameraName.isEmpty())
  {
    if (myButtons[JOYSTICK_BUTTON] != nullptr)
      myButtons[JOYSTICK_BUTTON]->setEnabled(false);
  }
  else
  {
    setActionSets(myCameraActions, myJoystickActions);
    if (KxQAction *action = driveCameraAction())
      action->setChecked(wasJoystickOn);
  }
  if (!myCameraData.isNull() &&
      myCameraData->connectInitialized(this, SLOT(handleCameraDataInitialized()), nullptr))
    handleCameraDataInitialized();
}
