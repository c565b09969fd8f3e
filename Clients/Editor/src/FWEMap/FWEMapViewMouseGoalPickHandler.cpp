#include "FWEMap/FWEMapViewMouseGoalPickHandler.h"

#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseGoalPickHandler";
const int GOAL_PICK_KEY_MASK = int(0xfe000000);
} // namespace

FWEMapViewMouseGoalPickHandler::FWEMapViewMouseGoalPickHandler(QObject *view, int button, int state,
                                                               QObject *parent, const char *name)
    : FWEMapViewMouseItemPickHandler(view, button, state, parent, name), myIsSingleClick(true),
      myIsPressed(false)
{
  setSelectOnPick(false);
}

FWEMapViewMouseGoalPickHandler::~FWEMapViewMouseGoalPickHandler() = default;

KxQGoalData *FWEMapViewMouseGoalPickHandler::goal() const
{
  return myGoalPtr.data();
}

void FWEMapViewMouseGoalPickHandler::setSingleClick(bool isSingleClick)
{
  myIsSingleClick = isSingleClick;
}

void FWEMapViewMouseGoalPickHandler::handleMouseMoved(const QPoint &pt, int, int)
{
  KxQMapViewWidget *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView()", UNIT))
    return;
  KxQMapCoordItem *item = findItemAt(pt, myState, myButton, false);
  myGoalPtr = item != nullptr ? qobject_cast<KxQGoalData *>(item->subject()) : nullptr;
  myGoalItemPtr = myGoalPtr.isNull() ? nullptr : item;
  view->setFocusItem(myGoalItemPtr.data());
}

void FWEMapViewMouseGoalPickHandler::pickGoal()
{
  if (myGoalPtr.isNull())
    return;
  if (auto *view = qobject_cast<FWEMapView *>(mapView()))
    view->emitGoalPicked(myGoalPtr->tag());
}

void FWEMapViewMouseGoalPickHandler::handleMousePressed(const QPoint &, int state, int button)
{
  if (!myIsSingleClick || button != myButton || (state & GOAL_PICK_KEY_MASK) != myState)
    return;
  myIsPressed = true;
  pickGoal();
}

void FWEMapViewMouseGoalPickHandler::handleMouseDoubleClicked(const QPoint &, int state, int button)
{
  if (myIsSingleClick || button != myButton || (state & GOAL_PICK_KEY_MASK) != myState)
    return;
  pickGoal();
}

void FWEMapViewMouseGoalPickHandler::handleMouseReleased(const QPoint &, int, int)
{
  if (!myIsSingleClick || !myIsPressed || myGoalPtr.isNull())
    return;
  if (!KXQ_ASSERT_TEXT(mapView() != nullptr && !myGoalItemPtr.isNull(),
                       "mapView() && myGoalItemPtr", UNIT))
    return;
  myIsPressed = false;
  myGoalPtr.clear();
  myGoalItemPtr.clear();
}
