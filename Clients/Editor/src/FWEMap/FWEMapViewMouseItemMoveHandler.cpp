#include "FWEMap/FWEMapViewMouseItemMoveHandler.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemMoveHandler";
const int MOVE_KEY_MASK = int(0xfe000000);

bool isEasyEditDataItems()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
         mainWindow->userPrefs()->isEasyEditDataItems();
}

bool isMoveDataItems()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
         mainWindow->userPrefs()->isMoveDataItems();
}
} // namespace

FWEMapViewMouseItemMoveHandler::FWEMapViewMouseItemMoveHandler(KxQMapViewWidget *view, int button,
                                                               int state, QObject *parent,
                                                               const char *name,
                                                               bool isSelectOnPress)
    : KxQMapViewMouseHandler(parent, name), myView(view), myButton(button), myState(state),
      myIsSelectOnPress(isSelectOnPress), myIsDragging(false), myIsMoveNotBegun(true),
      myIsCyclePending(false), myPushedX(0), myPushedY(0)
{
}

FWEMapViewMouseItemMoveHandler::~FWEMapViewMouseItemMoveHandler()
{
  endGesture();
}

KxQMapViewWidget *FWEMapViewMouseItemMoveHandler::mapView()
{
  return myView.data();
}

bool FWEMapViewMouseItemMoveHandler::isStateAccepted(int state) const
{
  const int keys = state & MOVE_KEY_MASK;
  return keys == (myState & MOVE_KEY_MASK) || keys == int(Qt::ControlModifier);
}

bool FWEMapViewMouseItemMoveHandler::isDataItem(KxQMapCoordItem *item)
{
  if (item == nullptr || item->subject() == nullptr || myView.isNull() ||
      myView->map() == nullptr || myView->map()->mapData() == nullptr)
    return false;
  KxQMapPrototypeMgr *prototypes = myView->map()->mapData()->prototypeMgr();
  return prototypes != nullptr && prototypes->isMapDataItem(item->subject()->type());
}

void FWEMapViewMouseItemMoveHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  handlePressOrClick(pt, state, button, false);
}

void FWEMapViewMouseItemMoveHandler::handleMouseClicked(const QPoint &pt, int state, int button)
{
  handlePressOrClick(pt, state, button, true);
}

void FWEMapViewMouseItemMoveHandler::handlePressOrClick(const QPoint &pt, int state, int button,
                                                        bool isClick)
{
  if (isClick && !myIsCyclePending)
    return;
  myIsCyclePending = false;
  if (button != myButton || !isStateAccepted(state))
    return;
  if (!KXQ_ASSERT_TEXT((!myView.isNull()) && (myView->map() != NULL),
                       "(mapView()) && (mapView()->map())", UNIT))
    return;
  KxQMap *map = myView->map();
  const bool isCtrl = (state & MOVE_KEY_MASK) == int(Qt::ControlModifier);
  const bool isMulti = isEasyEditDataItems() || isCtrl;
  auto *item = qobject_cast<KxQMapCoordItem *>(myView->findItemAt(pt, 2, true, nullptr));
  if (isClick && item != nullptr)
    item = qobject_cast<KxQMapCoordItem *>(myView->findItemAt(pt, 2, true, item));
  if (item == nullptr)
    return;
  bool isData = isDataItem(item);
  if (myIsSelectOnPress)
  {
    if (item->isSelected())
    {
      if (isData && !isMulti)
        return;
      if (isCtrl)
        map->deselectItem(item, true);
      else
        myIsCyclePending = true;
    }
    else
    {
      if (isData && !isMulti)
        return;
      KxQMapCoordItem *selected =
          isCtrl ? map->selectItem(item, true, nullptr, true) : map->selectOnly(item, true);
      if (selected == nullptr)
        return;
      if (selected != item)
      {
        item = selected;
        isData = isDataItem(item);
      }
    }
  }
  if (!item->isSelected())
    return;
  if (isData && !isMoveDataItems() && !isCtrl)
    return;
  myIsDragging = true;
  myStartPoint = myLastPoint = myView->screenPointToMap(QPointF(pt));
  myPushedX = 0;
  myPushedY = 0;
}

void FWEMapViewMouseItemMoveHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (!myIsDragging)
    return;
  if (!KXQ_ASSERT_TEXT((!myView.isNull()) && (myView->map() != NULL),
                       "(mapView()) && (mapView()->map())", UNIT))
    return;
  // No button held: the release went elsewhere (the view lost the mouse).
  if ((buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
  {
    endGesture();
    return;
  }
  if (buttons != myButton || !isStateAccepted(state))
    return;
  KxQMap *map = myView->map();
  const QPointF p = myView->screenPointToMap(QPointF(pt));
  myLastPoint = p;
  const int totalX = int(p.x() - myStartPoint.x());
  const int totalY = int(p.y() - myStartPoint.y());
  if (myIsMoveNotBegun)
  {
    const int d = int(std::sqrt(double(totalX) * totalX + double(totalY) * totalY));
    const double zoom = myView->zoom();
    if (zoom <= 0 || 2.0 / zoom > d)
      return;
  }
  // The offset since the press less what was pushed: no fraction is lost.
  const int dx = totalX - myPushedX;
  const int dy = totalY - myPushedY;
  if (dx == 0 && dy == 0)
    return;
  const QList<KxQCoordDataSubject *> subjects = map->selectedSubjects();
  if (subjects.isEmpty())
    return;
  FWEUndoStack *stack = myIsMoveNotBegun ? FWEUndoStack::getIt() : myMacroStack.data();
  if (stack == nullptr)
    return;
  if (myIsMoveNotBegun)
  {
    myIsMoveNotBegun = false;
    myMacroStack = stack;
    stack->beginMacro(tr("Move items"));
  }
  myPushedX += dx;
  myPushedY += dy;
  stack->push(new FWECmdMapItemMove(map, subjects, dx, dy));
}

void FWEMapViewMouseItemMoveHandler::handleMouseReleased(const QPoint &, int, int)
{
  if (!myIsDragging)
    return;
  endGesture();
}

void FWEMapViewMouseItemMoveHandler::endGesture()
{
  if (!myIsDragging)
    return;
  if (!myIsMoveNotBegun)
  {
    myIsMoveNotBegun = true;
    myIsCyclePending = false;
    if (!myMacroStack.isNull())
      myMacroStack->endMacro();
    myMacroStack.clear();
  }
  myIsDragging = false;
  if (!myView.isNull() && myView->map() != nullptr)
  {
    // The scene's tiles need no end-of-edit step: only the held repaint.
    myView->map()->setUpdatesEnabled(true, true);
  }
}

void FWEMapViewMouseItemMoveHandler::disconnectFromView(KxQMapView *view)
{
  endGesture();
  KxQMapViewMouseHandler::disconnectFromView(view);
}
