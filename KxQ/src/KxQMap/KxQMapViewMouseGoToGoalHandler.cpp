#include "KxQMap/KxQMapViewMouseGoToGoalHandler.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMouseGoToGoalHandler";
const char *const ALL_ROUTES = "<All>";
} // namespace

KxQMapViewMouseGoToGoalHandler::KxQMapViewMouseGoToGoalHandler(int robotId, KxQMapView *view,
                                                               int button, int modifiers,
                                                               QObject *parent, const char *name,
                                                               bool isListenToCurrentRobot)
    : KxQMapViewMouseHandler(parent, name), myButton(button), myModifiers(modifiers), myRobotId(0),
      myIsEnabled(true), myMapView(view),
      myMapViewObjectPtr(view != nullptr ? view->toQObject() : nullptr)
{
  if (isListenToCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

KxQMapViewMouseGoToGoalHandler::~KxQMapViewMouseGoToGoalHandler() = default;

void KxQMapViewMouseGoToGoalHandler::setRobotId(int robotId)
{
  if (!myCommanderPtr.isNull())
    disconnect(myCommanderPtr.data(), SIGNAL(commandEnabledChanged(int, int, bool)), this,
               SLOT(handleCommandEnabledChanged(int, int, bool)));
  myCommanderPtr.clear();
  myRobotId = robotId;
  KxQRobotCommander *commander = robotId != 0 ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (commander == nullptr)
    return;
  myCommanderPtr = commander;
  connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
          SLOT(handleCommandEnabledChanged(int, int, bool)));
  handleCommandEnabledChanged(robotId, KxQRobotCommands::GO_TO_GOAL,
                              commander->isCommandEnabled(KxQRobotCommands::GO_TO_GOAL));
}

void KxQMapViewMouseGoToGoalHandler::handleCommandEnabledChanged(int robotId, int commandId,
                                                                 bool isEnabled)
{
  if (robotId == myRobotId && commandId == KxQRobotCommands::GO_TO_GOAL)
    myIsEnabled = isEnabled;
}

void KxQMapViewMouseGoToGoalHandler::handleFindRoute(QString routeName)
{
  myRouteName = routeName;
}

KxQMapView *KxQMapViewMouseGoToGoalHandler::view()
{
  return myMapViewObjectPtr.isNull() ? nullptr : myMapView;
}

KxQMapCoordItem *KxQMapViewMouseGoToGoalHandler::asGoal(KxQMapItem *item)
{
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  KxQCoordDataSubject *subject = coordItem != nullptr ? coordItem->subject() : nullptr;
  if (subject == nullptr)
    return nullptr;
  const QString goal = QStringLiteral("Goal");
  const QString type = subject->type();
  if (type == goal)
    return coordItem;
  KxQMapData *data = view()->mapData();
  KxQMapPrototypeMgr *mgr = data != nullptr ? data->prototypeMgr() : nullptr;
  return mgr != nullptr && mgr->parentType(type) == goal ? coordItem : nullptr;
}

void KxQMapViewMouseGoToGoalHandler::handleMouseMoved(const QPoint &pt, int, int buttons)
{
  // While a button drags the map, nothing under the pointer is asked.
  if (!myIsEnabled || buttons != Qt::NoButton)
    return;
  KxQMapView *mapView = view();
  if (!KXQ_ASSERT_TEXT(mapView != nullptr, "myMapView != NULL", UNIT))
    return;
  if (mapView->mapData() == nullptr)
    return;
  KxQMapItem *found = mapView->hoverItemAt(pt);
  KxQMapCoordItem *goal = asGoal(found);
  if (goal == nullptr)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(found);
    KxQCoordDataSubject *subject = coordItem != nullptr ? coordItem->subject() : nullptr;
    if (subject != nullptr && subject->type() == QLatin1String("CairnGroup"))
      goal = asGoal(mapView->findItemAt(pt, 2, true, found));
  }
  if (goal != nullptr)
  {
    myGoalItemPtr = goal;
    mapView->setFocusItem(goal);
  }
  else if (!myGoalItemPtr.isNull() && mapView->focusItem() == myGoalItemPtr.data())
  {
    mapView->setFocusItem(nullptr);
    myGoalItemPtr.clear();
  }
}

void KxQMapViewMouseGoToGoalHandler::handleMouseDoubleClicked(const QPoint &, int state, int button)
{
  if (!myIsEnabled)
    return;
  if (myGoalItemPtr.isNull())
  {
    if (view() != nullptr && view()->map() != nullptr)
      view()->map()->clearSelection(true);
    return;
  }
  if (button != myButton || (state & int(Qt::KeyboardModifierMask)) != myModifiers)
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  auto *goalData = qobject_cast<KxQGoalData *>(myGoalItemPtr->subject());
  if (!KXQ_ASSERT_TEXT(goalData != nullptr, "goalData != NULL", UNIT))
    return;
  const QString goalName = goalData->tag();
  if (myGoalItemPtr->isSelected() && !myRouteName.isEmpty() &&
      myRouteName != QLatin1String(ALL_ROUTES))
    commander->sendCommand(KxQRobotCommands::GO_TO_ROUTE_GOAL, myRouteName, goalName);
  else
    commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, goalName);
}

void KxQMapViewMouseGoToGoalHandler::disconnectFromView(KxQMapView *mapView)
{
  KxQMapViewMouseHandler::disconnectFromView(mapView);
  if (view() != nullptr && !myGoalItemPtr.isNull() && view()->focusItem() == myGoalItemPtr.data())
    view()->setFocusItem(nullptr);
  myGoalItemPtr.clear();
}
