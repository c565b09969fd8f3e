#include "KxQMap/KxQMapViewMouseGoToHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMouseGoToHandler";
} // namespace

KxQMapViewMouseGoToHandler::KxQMapViewMouseGoToHandler(int robotId, KxQMapView *view, int button,
                                                       int modifiers, bool isListenToCurrentRobot)
    : KxQMapViewMousePoseMarkHandler(robotId, view, button, modifiers, isListenToCurrentRobot,
                                     "goToMark", KxQPoseData::HEADING_OPTIONAL, QColor(Qt::cyan),
                                     MARK_X, 3),
      myIsSentByThis(false)
{
  if (myStatePrefs == nullptr)
    return;
  setRobotId(robotId);
}

KxQMapViewMouseGoToHandler::~KxQMapViewMouseGoToHandler() = default;

void KxQMapViewMouseGoToHandler::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  hideMark();
  myRobotId = robotId;
  followCommander();
}

bool KxQMapViewMouseGoToHandler::completeMark(KxQMapItem *item)
{
  KxQPoseData *pose = completedPose(item);
  if (pose == nullptr)
    return false;
  KxQRobotCommander *commander = followCommander();
  if (commander == nullptr)
    return false;
  if (pose->hasHeading())
    commander->sendCommand(KxQRobotCommands::GO_TO_POINT, pose->x(), pose->y(),
                           int(pose->heading()));
  else
    commander->sendCommand(KxQRobotCommands::GO_TO_POINT, pose->x(), pose->y());
  myIsSentByThis = true;
  return true;
}

void KxQMapViewMouseGoToHandler::handleRobotCommandSent(int commandId)
{
  if (commandId != KxQRobotCommands::GO_TO_POINT || (myIsPlacing && !myIsSentByThis))
    hideMark();
  myIsSentByThis = false;
}

void KxQMapViewMouseGoToHandler::disconnectFromView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  KxQMapViewMouseSetItemHandler::disconnectFromView(view);
  if (!myIsPlacing)
    return;
  stopPlacing();
  if (!myMapPtr.isNull())
    cancelMark(myMapPtr->findItemByTag(myMarkName, QString(), myRobotId, KxQ::NULL_LAYER_ID));
}
