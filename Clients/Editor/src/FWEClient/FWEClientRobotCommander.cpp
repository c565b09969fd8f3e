#include "FWEClient/FWEClientRobotCommander.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEMapDocument.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <cmath>

namespace
{
const char *const UNIT = "FWEClient/FWEClientRobotCommander";

/// A NaN counts as moving: only an exact 0 means "not this way".
bool isNonZero(double value)
{
  return std::isnan(value) || value != 0.0;
}
} // namespace

FWEClientRobotCommander::FWEClientRobotCommander(int robotId, const QString &name,
                                                 KxClientBase *client, QObject *parentCommander)
    : KxQClientSubRobotCommander(robotId, name, client, parentCommander)
{
}

FWEClientRobotCommander::~FWEClientRobotCommander() = default;

bool FWEClientRobotCommander::sendCommand(int commandId, const QString &text)
{
  if (commandId == KxQRobotCommands::GO_TO_GOAL)
  {
    KxQMapData *mapData = localOnlyGoalMap(text);
    if (mapData != nullptr)
    {
      if (mapData->findGoal(text) == nullptr)
      {
        KXQ_ASSERT_TEXT(false, "goalData != NULL", UNIT);
        return false;
      }
      const bool isSent = sendLocalOnlyGoal(mapData, text);
      emit goToLocalOnlyGoalSent(text);
      return isSent;
    }
  }
  const bool isSent = KxQClientSubRobotCommander::sendCommand(commandId, text);
  if (commandId == KxQRobotCommands::GO_TO_GOAL)
    emit goToGoalSent(text);
  return isSent;
}

bool FWEClientRobotCommander::sendCommand(int commandId, int first, int second)
{
  const bool isSent = KxQClientSubRobotCommander::sendCommand(commandId, first, second);
  if (commandId == KxQRobotCommands::DRIVE)
  {
    // first: rotational speed, second: translational speed
    if (second != 0)
      emit moveSent();
    else if (first != 0)
      emit turnSent();
  }
  return isSent;
}

bool FWEClientRobotCommander::sendCommand(int commandId, double a, double b, double c, double d)
{
  const bool isSent = KxQClientSubRobotCommander::sendCommand(commandId, a, b, c, d);
  if (commandId == KxQRobotCommands::RATIO_DRIVE)
  {
    if (isNonZero(a))
      emit moveSent();
    else if (isNonZero(b))
      emit turnSent();
  }
  return isSent;
}

KxQMapData *FWEClientRobotCommander::localOnlyGoalMap(const QString &goalName)
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEMapDocument *window =
      mainWindow != nullptr ? FWEMapDocument::of(mainWindow->activeEditWindow()) : nullptr;
  if (window == nullptr || !window->isLocalOnlyGoal(goalName))
    return nullptr;
  return window->mapData();
}

bool FWEClientRobotCommander::sendLocalOnlyGoal(KxQMapData *mapData, const QString &goalName)
{
  KxQGoalData *goal = mapData != nullptr ? mapData->findGoal(goalName) : nullptr;
  if (goal == nullptr)
    return false;
  const int x = goal->x();
  const int y = goal->y();
  // The base's overloads directly: a pose is neither a move nor a turn.
  if (goal->hasHeading())
    return KxQClientSubRobotCommander::sendCommand(KxQRobotCommands::GO_TO_POINT, x, y,
                                                   int(goal->heading()));
  return KxQClientSubRobotCommander::sendCommand(KxQRobotCommands::GO_TO_POINT, x, y);
}
