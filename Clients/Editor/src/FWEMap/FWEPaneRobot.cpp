#include "FWEMap/FWEPaneRobot.h"

#include "FWEGui/FWEMainWindowUserPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"

#include <QStackedWidget>

namespace
{
const char* UNIT = "src/FWEMap/FWEPaneRobot";
}

FWEPaneRobot::FWEPaneRobot(int robotId, QWidget* mapWindow, KxQMapData* mapData,
                           FWEMainWindowUserPrefs* mainPrefs, QWidget* parent, const char* name)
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
  // The robot widgets would be pages of the stack; without it the id stays.
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return;
  myRobotId = robotId;
}

void FWEPaneRobot::setInitialFocus()
{
}

void FWEPaneRobot::replaceRobotId(int, int)
{
}

void FWEPaneRobot::setListening(bool)
{
}
