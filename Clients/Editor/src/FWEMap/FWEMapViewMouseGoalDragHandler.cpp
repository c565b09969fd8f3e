#include "FWEMap/FWEMapViewMouseGoalDragHandler.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapBeeper.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQTaskDraggable.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QApplication>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseGoalDragHandler";
const int GOAL_DRAG_KEY_MASK = int(0xfe000000);
const int GOALS_TASK_LIST = 2;
} // namespace

FWEMapViewMouseGoalDragHandler::FWEMapViewMouseGoalDragHandler(FWEEditMapWindow *mapWindow,
                                                               QObject *view, int button, int state,
                                                               QObject *parent, const char *name)
    : FWEMapViewMouseItemPickHandler(view, button, state, parent, name), myMapWindowPtr(mapWindow),
      myIsPressed(false), myDragSource(0)
{
  // The goal is only looked up: selecting stays the select handler's, which
  // toggles a goal under Ctrl beside this handler.
  setSelectOnPick(false);
}

FWEMapViewMouseGoalDragHandler::~FWEMapViewMouseGoalDragHandler() = default;

KxQGoalData *FWEMapViewMouseGoalDragHandler::goal() const
{
  return myGoalPtr.data();
}

void FWEMapViewMouseGoalDragHandler::pickGoal(const QPoint &pt, int state, int button)
{
  KxQMapCoordItem *item = findItemAt(pt, state, button, false);
  myGoalPtr = item != nullptr ? qobject_cast<KxQGoalData *>(item->subject()) : nullptr;
}

void FWEMapViewMouseGoalDragHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  if (button != myButton)
    return;
  if (myMapWindowPtr.isNull() || !myMapWindowPtr->isPaneVisible(ROUTE_PANE_ID))
    return;
  myPressPoint = pt;
  myIsPressed = true;
  myGoalPtr.clear();
  myDragPtr.clear();
  pickGoal(pt, state, button);
  if (!myGoalPtr.isNull())
    emit gestureClaimed();
}

void FWEMapViewMouseGoalDragHandler::handleMouseMoved(const QPoint &pt, int state, int)
{
  if (!myIsPressed || !myDragPtr.isNull() || (state & GOAL_DRAG_KEY_MASK) != myState)
    return;
  if (myGoalPtr.isNull())
    pickGoal(pt, state, myButton);
  if (!myGoalPtr.isNull() &&
      (pt - myPressPoint).manhattanLength() >= QApplication::startDragDistance())
    startDrag();
}

KxQTaskDraggable *FWEMapViewMouseGoalDragHandler::createDrag(KxQGoalData *goal)
{
  if (goal == nullptr)
    return nullptr;
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull() && myMapWindowPtr->mapView() != nullptr &&
                           myMapWindowPtr->mapView()->mapData() != nullptr,
                       "(myMapWindow != NULL) && (myMapWindow->mapView() != NULL) && "
                       "(myMapWindow->mapView()->mapData() != NULL)",
                       UNIT))
    return nullptr;
  const QString tag = goal->tag();
  KxQTaskListData *goals = myMapWindowPtr->mapView()->mapData()->taskList(GOALS_TASK_LIST);
  // A goal task carries its goal's name as its class (so the goal pick
  // finds it too).
  KxQTaskData *task = goals != nullptr ? goals->findTask(tag, true) : nullptr;
  if (task == nullptr)
    return nullptr;
  auto *drag = new KxQTaskDraggable(KxQTaskDraggable::GOAL_DRAG_KIND,
                                    QList<KxQTaskData *>() << task, myMapWindowPtr.data(), tag);
  drag->setMimeData(drag->createMimeData());
  return drag;
}

void FWEMapViewMouseGoalDragHandler::startDrag()
{
  if (myGoalPtr.isNull())
    return;
  KxQTaskDraggable *drag = createDrag(myGoalPtr.data());
  if (drag == nullptr)
  {
    FWEMapBeeper::beep();
    myIsPressed = false;
    return;
  }
  myDragSource = KxQTaskDraggable::GOAL_DRAG_KIND;
  myDragPtr = drag;
  // The drag loop eats the release: whatever else this press began ends now.
  emit gestureClaimed();
  execDrag(drag);
  // The drag loop ate the release.
  myIsPressed = false;
  myGoalPtr.clear();
  if (!myDragPtr.isNull())
    myDragPtr->deleteLater();
  myDragPtr.clear();
}

void FWEMapViewMouseGoalDragHandler::execDrag(QDrag *drag)
{
  drag->exec(Qt::CopyAction);
}

void FWEMapViewMouseGoalDragHandler::handleMouseReleased(const QPoint &, int, int)
{
  myIsPressed = false;
  myGoalPtr.clear();
  myDragPtr.clear();
}

void FWEMapViewMouseGoalDragHandler::handleMouseLeft()
{
  handleMouseReleased(QPoint(), 0, 0);
}
