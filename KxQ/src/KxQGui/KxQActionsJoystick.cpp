#include "KxQGui/KxQActionsJoystick.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQCameraJoystick.h"
#include "KxQGui/KxQJoystick.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QActionGroup>
#include <QWidget>

namespace
{
const char *UNIT = "KxQGui/KxQActionsJoystick";
const char *ROBOT_TIP = "Drive robot with joystick";
} // namespace

KxQActionsJoystick::KxQActionsJoystick(int robotId, QWidget *parent, bool isFollowingCurrentRobot)
    : KxQActionSet(parent), myRobotId(robotId), myDriveCommand(-1), myRobotModeId(-1),
      myGroup(new QActionGroup(parent))
{
  myGroup->setExclusive(false);
  if (KxQJoystick *joystick = KxQJoystick::getIt())
  {
    connect(joystick, SIGNAL(connectionChanged(bool)), this,
            SLOT(handleJoystickConnectionChanged(bool)));
    connect(joystick, SIGNAL(modeChanged(int)), this, SLOT(handleJoystickModeChanged(int)));
    handleJoystickConnectionChanged(joystick->isConnected());
    handleJoystickModeChanged(joystick->currentModeId());
  }
  updateRobotDriveMode();
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQActionsJoystick::~KxQActionsJoystick() = default;

int KxQActionsJoystick::robotId() const
{
  return myRobotId;
}

QActionGroup *KxQActionsJoystick::actionGroup()
{
  return myGroup;
}

KxQAction *KxQActionsJoystick::robotJoystickAction()
{
  if (!myRobotAction.isNull())
    return myRobotAction.data();
  myRobotAction = createToggleAction(
      QStringLiteral("robot_joystick.png"), QStringLiteral("robot/"), tr("&Joystick Robot"),
      tr(ROBOT_TIP), SLOT(handleDriveRobot(bool)), QStringLiteral("/joystickRobot"));
  myGroup->addAction(myRobotAction.data());
  myRobotAction->setWhatsThis(
      tr("<p>Turn on this button to drive the robot with the joystick. </p><p>This button is "
         "disabled if a joystick is not connected to the PC.  </p>"));
  if (KxQJoystick *joystick = KxQJoystick::getIt())
  {
    handleJoystickConnectionChanged(joystick->isConnected());
    handleJoystickModeChanged(joystick->currentModeId());
  }
  return myRobotAction.data();
}

QString KxQActionsJoystick::cameraDisplayName(const QString &cameraName)
{
  KxQRobotToolkit *toolkit =
      myRobotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  const QString display =
      cameras != nullptr ? cameras->getCameraDisplayName(cameraName) : QString();
  return display.isEmpty() ? cameraName : display;
}

KxQAction *KxQActionsJoystick::cameraJoystickAction(const QString &cameraName)
{
  if (cameraName.isEmpty())
    return nullptr;
  auto it = myCameraActions.find(cameraName);
  if (it != myCameraActions.end() && !it.value().isNull())
    return it.value().data();
  KxQAction *action = createStringToggleAction(
      cameraName, QStringLiteral("camera_joystick.png"), QStringLiteral("camera/"),
      tr("&Joystick Camera"), tr("Drive camera with joystick"),
      SLOT(handleDriveCamera(bool, QString)), QStringLiteral("/joystickCamera"));
  myCameraActions.insert(cameraName, action);
  myGroup->addAction(action);
  action->setWhatsThis(tr("<p>Turn on this button to manipulate %1 with the joystick. </p><p>This "
                          "button is disabled if a joystick is not connected to the PC.  </p>")
                           .arg(cameraDisplayName(cameraName).toHtmlEscaped()));
  if (KxQJoystick *joystick = KxQJoystick::getIt())
  {
    handleJoystickConnectionChanged(joystick->isConnected());
    handleJoystickModeChanged(joystick->currentModeId());
  }
  return action;
}

bool KxQActionsJoystick::isRobotDriveAvailable()
{
  return myDriveCommand != -1;
}

bool KxQActionsJoystick::isCameraDriveAvailable(const QString &cameraName)
{
  if (cameraName.isEmpty() || myRobotId == KxQ::NULL_ROBOT_ID)
    return false;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  return commander != nullptr &&
         commander->isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA, cameraName);
}

void KxQActionsJoystick::updateRobotDriveMode()
{
  KxQRobotToolkit *toolkit =
      myRobotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  KxQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  KxQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  const bool isRatio =
      commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::RATIO_DRIVE);
  if (isRatio && data != nullptr && data->hasLateralTrans())
  {
    myDriveCommand = KxQRobotCommands::RATIO_DRIVE;
    myRobotModeId = LATERAL_RATIO_DRIVE_MODE_ID;
  }
  else if (isRatio)
  {
    myDriveCommand = KxQRobotCommands::RATIO_DRIVE;
    myRobotModeId = RATIO_DRIVE_MODE_ID;
  }
  else if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::DRIVE))
  {
    myDriveCommand = KxQRobotCommands::DRIVE;
    myRobotModeId = DRIVE_MODE_ID;
  }
  else
  {
    myDriveCommand = -1;
    myRobotModeId = -1;
  }
  if (!myRobotAction.isNull())
    handleDriveRobot(myRobotAction->isChecked());
}

void KxQActionsJoystick::setRobotId(int robotId)
{
  myRobotId = robotId;
  myGroup->setEnabled(robotId != KxQ::NULL_ROBOT_ID);
  updateRobotDriveMode();
  if (!myRobotAction.isNull())
    myRobotAction->bindRobotCommand(robotId, myDriveCommand);
}

void KxQActionsJoystick::handleDriveRobot(bool isOn)
{
  KxQJoystick *joystick = KxQJoystick::getIt();
  if (!KXQ_ASSERT_TEXT(joystick != nullptr, "joystick != NULL", UNIT))
    return;
  if (isOn)
    joystick->setCurrentMode(myRobotModeId);
  else if (joystick->currentModeId() == myRobotModeId)
    joystick->setCurrentMode(KxQJoystick::NULL_MODE_ID);
}

void KxQActionsJoystick::handleDriveCamera(bool isOn, const QString &cameraName)
{
  KxQJoystick *joystick = KxQJoystick::getIt();
  if (!KXQ_ASSERT_TEXT(joystick != nullptr, "joystick != NULL", UNIT))
    return;
  for (int id : joystick->modeIds())
  {
    auto *camera = dynamic_cast<KxQCameraJoystick *>(joystick->findMode(id));
    if (camera == nullptr || camera->cameraName() != cameraName)
      continue;
    if (isOn)
      joystick->setCurrentMode(id);
    else if (joystick->currentModeId() == id)
      joystick->setCurrentMode(KxQJoystick::NULL_MODE_ID);
    return;
  }
}

void KxQActionsJoystick::handleJoystickConnectionChanged(bool isConnected)
{
  if (!myRobotAction.isNull())
  {
    myRobotAction->setEnabled(isConnected);
    if (isConnected)
      myRobotAction->setToggleToolTips(tr(ROBOT_TIP), QString());
  }
  for (auto it = myCameraActions.begin(); it != myCameraActions.end(); ++it)
  {
    if (it.value().isNull())
      continue;
    it.value()->setEnabled(isConnected);
    if (isConnected)
      it.value()->setToggleToolTips(
          tr("Point/zoom %1 with joystick").arg(cameraDisplayName(it.key())), QString());
  }
  if (isConnected)
    if (KxQJoystick *joystick = KxQJoystick::getIt())
      handleJoystickModeChanged(joystick->currentModeId());
}

void KxQActionsJoystick::handleJoystickModeChanged(int modeId)
{
  auto setChecked = [](KxQAction *action, bool isChecked)
  {
    if (action != nullptr && action->isChecked() != isChecked)
      action->setChecked(isChecked);
  };
  if (modeId == KxQJoystick::NULL_MODE_ID)
  {
    setChecked(myRobotAction.data(), false);
    for (auto &action : myCameraActions)
      setChecked(action.data(), false);
    return;
  }
  if (modeId == DRIVE_MODE_ID || modeId == RATIO_DRIVE_MODE_ID ||
      modeId == LATERAL_RATIO_DRIVE_MODE_ID)
  {
    for (auto &action : myCameraActions)
      setChecked(action.data(), false);
    if (!myRobotAction.isNull())
    {
      setChecked(myRobotAction.data(), true);
      myRobotAction->setToggleToolTips(tr(ROBOT_TIP), tr("Joystick drives robot"));
    }
    return;
  }
  setChecked(myRobotAction.data(), false);
  QString cameraName;
  if (KxQJoystick *joystick = KxQJoystick::getIt())
    if (auto *camera = dynamic_cast<KxQCameraJoystick *>(joystick->findMode(modeId)))
      cameraName = camera->cameraName();
  for (auto it = myCameraActions.begin(); it != myCameraActions.end(); ++it)
    setChecked(it.value().data(), it.key() == cameraName);
}
