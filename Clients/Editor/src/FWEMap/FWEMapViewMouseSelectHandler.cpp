#include "FWEMap/FWEMapViewMouseSelectHandler.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "FWEMap/FWEMapViewMouseItemMoveHandler.h"
#include "FWEMap/FWEMapViewMouseItemResizeHandler.h"
#include "FWEMap/FWEMapViewMouseMarquisSelectHandler.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseSelectHandler";

bool isSelectionAllowedByWindow()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->canSelect();
}
} // namespace

FWEMapViewMouseSelectHandler::FWEMapViewMouseSelectHandler(KxQMapViewWidget *view,
                                                           bool isSelectAllowed, int button,
                                                           int state, int altState, QObject *parent,
                                                           const char *name)
    : KxQMapViewMouseHandler(parent, name), myView(view), myIsSelectAllowed(isSelectAllowed),
      myButton(button), myState(state), myAltState(altState)
{
  myMoveHandler =
      new FWEMapViewMouseItemMoveHandler(view, button, state, nullptr, "MoveHandler", true);
}

FWEMapViewMouseSelectHandler::~FWEMapViewMouseSelectHandler()
{
  myMoveHandler->endGesture();
  myMoveHandler->deleteLater();
  if (!myResizeHandler.isNull())
    myResizeHandler->deleteLater();
  if (!myMarqueeHandler.isNull())
    myMarqueeHandler->deleteLater();
}

void FWEMapViewMouseSelectHandler::setResizeHandler(KxQMapViewMouseHandler *handler)
{
  myResizeHandler = handler;
}

void FWEMapViewMouseSelectHandler::setMarqueeHandler(KxQMapViewMouseHandler *handler)
{
  if (myIsSelectAllowed)
    myMarqueeHandler = handler;
}

KxQMapViewWidget *FWEMapViewMouseSelectHandler::mapView()
{
  return myView.data();
}

void FWEMapViewMouseSelectHandler::connectToView(KxQMapView *view)
{
  KxQMapViewMouseHandler::connectToView(view);
  if (view != nullptr && view->toQObject() != nullptr)
    connect(view->toQObject(), SIGNAL(focusChanged(bool)), this, SLOT(handleFocusChanged(bool)));
}

void FWEMapViewMouseSelectHandler::disconnectFromView(KxQMapView *view)
{
  // Detached mid-drag (a mode switched over): no release will come.
  endGestures();
  KxQMapViewMouseHandler::disconnectFromView(view);
}

void FWEMapViewMouseSelectHandler::handleFocusChanged(bool hasFocus)
{
  if (!hasFocus)
    endGestures();
}

void FWEMapViewMouseSelectHandler::endGestures()
{
  myMoveHandler->endGesture();
  // A handle drag or rubber band ends as a release outside the view would:
  // its step closes and snapping goes back.
  if (auto *resize = qobject_cast<FWEMapViewMouseItemResizeHandler *>(myResizeHandler.data()))
    resize->endGesture();
  if (auto *marquee = qobject_cast<FWEMapViewMouseMarquisSelectHandler *>(myMarqueeHandler.data()))
    marquee->endGesture();
}

void FWEMapViewMouseSelectHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  myCurrentHandler.clear();
  if (button != myButton)
    return;
  if (!KXQ_ASSERT_TEXT((!myView.isNull()) && (myView->map() != NULL),
                       "(mapView()) && (mapView()->map())", UNIT))
    return;
  const KxQDoubleRect square =
      KxQDoubleRect::fromCorners(pt.x() - 2.0, pt.y() - 2.0, pt.x() + 2.0, pt.y() + 2.0);
  KxQMapItem *top = myView->map()->findItem(myView.data(), myView->screenRectToMap(square), false,
                                            false, nullptr, false);
  const bool isWindowAllowing = isSelectionAllowedByWindow();
  KxQMapViewMouseHandler *chosen = nullptr;
  if (isWindowAllowing && qobject_cast<FWEMapCoordItemDecorator *>(top) != nullptr)
    chosen = myResizeHandler.data();
  else if (isWindowAllowing && top != nullptr && top->isEditable())
  {
    if (myIsSelectAllowed || top->isSelected())
      chosen = myMoveHandler;
  }
  else if (myIsSelectAllowed)
    chosen = myMarqueeHandler.data();
  myCurrentHandler = chosen;
  if (chosen != nullptr)
    chosen->handleMousePressed(pt, state, button);
}

void FWEMapViewMouseSelectHandler::handleMouseReleased(const QPoint &pt, int state, int button)
{
  if (myCurrentHandler.isNull())
    return;
  myCurrentHandler->handleMouseReleased(pt, state, button);
  emit mouseActionFinished();
}

void FWEMapViewMouseSelectHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseMoved(pt, state, buttons);
}

void FWEMapViewMouseSelectHandler::handleMouseClicked(const QPoint &pt, int state, int button)
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseClicked(pt, state, button);
}

void FWEMapViewMouseSelectHandler::handleMouseDoubleClicked(const QPoint &pt, int state, int button)
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseDoubleClicked(pt, state, button);
}

void FWEMapViewMouseSelectHandler::handleMouseLeft()
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseLeft();
}

void FWEMapViewMouseSelectHandler::handleMouseEntered()
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseEntered();
}
