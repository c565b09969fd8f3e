#include "FWEMap/FWEPaneRobot.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"

#include <QStackedWidget>

FWEPaneRobot::FWEPaneRobot(int robotId, QWidget *mapWindow, KxQMapData *mapData,
                           FWEMainWindowUserPrefs *mainPrefs, QWidget *parent, const char *name)
    : FWEMainSplitterPane(mapWindow, parent, name != nullptr ? name : "Map Pane"),
      myMapData(mapData), myMainPrefs(mainPrefs)
{
  setRobotId(robotId);
}

FWEPaneRobot::~FWEPaneRobot() = default;

int FWEPaneRobot::robotId() const
{
  return myRobotId;
}

int FWEPaneRobot::robotId()
{
  return myRobotId;
}

void FWEPaneRobot::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  // The robot widgets would be pages of the stack; the pane has none yet,
  // and keeps the robot it shows.
  myRobotId = robotId;
}

void FWEPaneRobot::setInitialFocus() {}

void FWEPaneRobot::replaceRobotId(int, int) {}

void FWEPaneRobot::setListening(bool) {}
