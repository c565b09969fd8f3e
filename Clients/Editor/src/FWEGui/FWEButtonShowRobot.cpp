#include "FWEGui/FWEButtonShowRobot.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotToolkit.h"

FWEButtonShowRobot::FWEButtonShowRobot(int robotId, int subRobotId, QObject* mapWindow,
                                       QWidget* parent)
  : KxQToolButton(parent, "FWEButtonShowRobot"), myRobotId(robotId), mySubRobotId(subRobotId),
    myMapWindowPtr(mapWindow), myIsShowEnabled(true)
{
  setCheckable(true);
  setText(tr("Show\nRobot"));
  setIcon(KxQEnv::getIt()->icon(QStringLiteral("show_robot.png"), QStringLiteral("map/"), true));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setToolTip(tr("Show the robot in the map"));
  connect(this, &QAbstractButton::toggled, this, &FWEButtonShowRobot::handleButtonToggled);
  updateEnabled();
}

FWEButtonShowRobot::~FWEButtonShowRobot() = default;

int FWEButtonShowRobot::chosenRobotId() const
{
  return mySubRobotId != 0 ? mySubRobotId : myRobotId;
}

bool FWEButtonShowRobot::isShowEnabled()
{
  return myIsShowEnabled;
}

void FWEButtonShowRobot::replaceRobotId(int oldRobotId, int newRobotId, bool isChecked)
{
  if (oldRobotId == myRobotId)
    myRobotId = newRobotId;
  if (oldRobotId == mySubRobotId)
    mySubRobotId = newRobotId;
  updateEnabled();
  const bool wasBlocked = blockSignals(true);
  setChecked(isChecked && myIsShowEnabled);
  blockSignals(wasBlocked);
}

void FWEButtonShowRobot::handleSubRobotIdChanged(int robotId)
{
  mySubRobotId = robotId;
  setChecked(robotId != 0 && KxQRobotToolkit::getIt(robotId) != nullptr);
}

void FWEButtonShowRobot::updateEnabled()
{
  auto* window = qobject_cast<FWEEditMapWindow*>(myMapWindowPtr.data());
  myIsShowEnabled = window != nullptr && myRobotId != 0 &&
                    (window->isNew() || window->isRobotsCurrentMap());
  setEnabled(myIsShowEnabled);
}

void FWEButtonShowRobot::handleButtonToggled(bool isOn)
{
  emit toggled(isOn, chosenRobotId());
}
