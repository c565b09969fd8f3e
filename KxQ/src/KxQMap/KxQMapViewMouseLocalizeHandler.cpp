#include "KxQMap/KxQMapViewMouseLocalizeHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMouseLocalizeHandler";
} // namespace

KxQMapViewMouseLocalizeHandler::KxQMapViewMouseLocalizeHandler(int robotId, KxQMapView *view,
                                                               int button, int modifiers,
                                                               bool isListenToCurrentRobot)
    : KxQMapViewMousePoseMarkHandler(robotId, view, button, modifiers, isListenToCurrentRobot,
                                     "localizeMark", KxQPoseData::HEADING_REQUIRED,
                                     QColor(204, 153, 204), MARK_CIRCLE, 0)
{
  if (myStatePrefs == nullptr)
    return;
  setRobotId(robotId);
}

KxQMapViewMouseLocalizeHandler::~KxQMapViewMouseLocalizeHandler() = default;

void KxQMapViewMouseLocalizeHandler::setRobotId(int robotId)
{
  myRobotId = robotId;
  followCommander();
}

bool KxQMapViewMouseLocalizeHandler::completeMark(KxQMapItem *item)
{
  KxQPoseData *pose = completedPose(item);
  if (pose == nullptr)
    return false;
  if (KxQRobotCommander *commander = followCommander())
    commander->sendCommand(KxQRobotCommands::LOCALIZE_TO_POINT, pose->x(), pose->y(),
                           int(pose->heading()));
  return false;
}

void KxQMapViewMouseLocalizeHandler::handleRobotCommandSent(int commandId)
{
  if (commandId != KxQRobotCommands::LOCALIZE_TO_POINT)
    hideMark();
}

bool KxQMapViewMouseLocalizeHandler::acceptsButton(int state, int button)
{
  if (button != myButton)
    return false;
  return state == myModifiers || myAcceptedModifiers.contains(state);
}

void KxQMapViewMouseLocalizeHandler::addAcceptedModifiers(int modifiers)
{
  myAcceptedModifiers.append(modifiers);
}

void KxQMapViewMouseLocalizeHandler::disconnectFromView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  KxQMapViewMouseSetItemHandler::disconnectFromView(view);
  stopPlacing();
  hideMark();
}
