#include "FWEWidgets/FWEStatusRobotVoltage.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQRobot/KxQRobotData.h"

FWEStatusRobotVoltage::FWEStatusRobotVoltage(int robotId, QWidget *parent,
                                             bool isFollowingCurrentRobot, bool showDetails)
    : FWEStatusRobotReading(parent, showDetails, "FWEStatusRobotVoltage",
                            QStringLiteral("VoltageTimer"))
{
  start(robotId, isFollowingCurrentRobot);
}

int FWEStatusRobotVoltage::displayedVoltageType()
{
  return myVoltageType;
}

double FWEStatusRobotVoltage::displayedVoltage()
{
  return myVoltage;
}

double FWEStatusRobotVoltage::displayedStateOfCharge()
{
  return myStateOfCharge;
}

QString FWEStatusRobotVoltage::toolTipText() const
{
  const bool isCharge = myVoltageType == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE;
  return tr(" %1%2   ")
      .arg(isCharge ? myStateOfCharge : myVoltage, 4, 'f', 1)
      .arg(isCharge ? tr("%") : tr("V"));
}

void FWEStatusRobotVoltage::clearReadings()
{
  // Below any reading: the next one is shown.
  myVoltageType = 0;
  myVoltage = -1.0;
  myStateOfCharge = -1.0;
}

QString FWEStatusRobotVoltage::idleIconName() const
{
  return QStringLiteral("disabled_battery_empty.png");
}

QString FWEStatusRobotVoltage::blinkOnIconName() const
{
  return QStringLiteral("battery_low.png");
}

QString FWEStatusRobotVoltage::blinkOffIconName() const
{
  return QStringLiteral("battery_empty.png");
}

void FWEStatusRobotVoltage::refresh()
{
  if (myRobotDataPtr.isNull())
    return;
  const int type = int(myRobotDataPtr->voltageType());
  double value = 0;
  double low = 0;
  double shutdown = 0;
  if (type == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE)
  {
    value = myRobotDataPtr->stateOfCharge();
    if (value == myStateOfCharge && type == myVoltageType)
      return;
    myVoltageType = type;
    myStateOfCharge = value;
    low = myRobotDataPtr->lowStateOfCharge();
    shutdown = myRobotDataPtr->shutdownStateOfCharge();
    setDetailsText(tr(" %1% ").arg(value, 4, 'f', 1));
  }
  else
  {
    value = myRobotDataPtr->voltage();
    if (value == myVoltage && type == myVoltageType)
      return;
    myVoltageType = type;
    myVoltage = value;
    low = myRobotDataPtr->lowVoltage();
    shutdown = myRobotDataPtr->shutdownVoltage();
    setDetailsText(tr(" %1V ").arg(value, 4, 'f', 1));
  }
  myShutdownLevel = shutdown;

  int level = 1;
  if (value <= low)
    level = value <= low - (low - shutdown) * 0.5 ? 3 : 2;

  static const char *const ICONS[] = {"", "battery_high.png", "battery_medium.png",
                                      "battery_low.png"};
  applyLevel(level, QLatin1String(ICONS[level]));
}

void FWEStatusRobotVoltage::fileNotice(int /*level*/)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->showLowVoltageMessage(myRobotDataPtr->robotId(),
                                      KxQRobotData::VoltageType(myVoltageType), myShutdownLevel);
}

void FWEStatusRobotVoltage::withdrawNotice()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->hideLowVoltageMessage(myRobotDataPtr->robotId());
}
