#include "FWEFleet/FWEPaneFleet.h"

FWEPaneFleet::FWEPaneFleet(QWidget* parent) : QWidget(parent)
{
}

FWEPaneFleet::~FWEPaneFleet() = default;

void FWEPaneFleet::setSelectedRobot(const QString& robotName)
{
  if (robotName == mySelectedRobot)
    return;
  mySelectedRobot = robotName;
  emit selectedRobotChanged(robotName);
}
