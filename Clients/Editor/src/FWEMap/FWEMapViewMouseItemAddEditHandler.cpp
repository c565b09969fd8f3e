#include "FWEMap/FWEMapViewMouseItemAddEditHandler.h"

#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "FWEMap/FWEMapViewMouseItemAddHandler.h"
#include "FWEMap/FWEMapViewMouseItemMoveHandler.h"
#include "FWEMap/FWEMapViewMouseItemPickHandler.h"
#include "FWEMap/FWEMapViewMouseItemResizeHandler.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemAddEditHandler";
} // namespace

FWEMapViewMouseItemAddEditHandler::FWEMapViewMouseItemAddEditHandler(
    const QString &typeName, QObject *mapWindow, KxQMapViewWidget *view, int button, int state,
    int altState, QObject *parent, const char *name)
    : KxQMapViewMouseHandler(parent, name), myMapWindowPtr(mapWindow), myViewPtr(view),
      myButton(button), myState(state)
{
  myResizeHandler =
      new FWEMapViewMouseItemResizeHandler(view, button, state, altState, this, "ResizeHandler");
  myMoveHandler =
      new FWEMapViewMouseItemMoveHandler(view, button, state, this, "MoveHandler", true);
  myAddHandler = new FWEMapViewMouseItemAddHandler(typeName, mapWindow, view, button, state,
                                                   int(Qt::ControlModifier), this, "AddHandler");
}

FWEMapViewMouseItemAddEditHandler::~FWEMapViewMouseItemAddEditHandler()
{
  endGestures();
}

bool FWEMapViewMouseItemAddEditHandler::isValid()
{
  return myAddHandler->isValid();
}

bool FWEMapViewMouseItemAddEditHandler::isReady()
{
  return myAddHandler->isReady();
}

KxQMapViewWidget *FWEMapViewMouseItemAddEditHandler::mapView()
{
  return myViewPtr.data();
}

void FWEMapViewMouseItemAddEditHandler::connectToView(KxQMapView *view)
{
  KxQMapViewMouseHandler::connectToView(view);
  if (view != nullptr && view->toQObject() != nullptr)
    connect(view->toQObject(), SIGNAL(focusChanged(bool)), this, SLOT(handleFocusChanged(bool)),
            Qt::UniqueConnection);
}

void FWEMapViewMouseItemAddEditHandler::disconnectFromView(KxQMapView *view)
{
  // Detached mid-gesture (a mode switched over): no release will come.
  endGestures();
  if (view != nullptr && view->toQObject() != nullptr)
    disconnect(view->toQObject(), SIGNAL(focusChanged(bool)), this, SLOT(handleFocusChanged(bool)));
  KxQMapViewMouseHandler::disconnectFromView(view);
}

void FWEMapViewMouseItemAddEditHandler::handleFocusChanged(bool hasFocus)
{
  if (!hasFocus)
    endGestures();
}

void FWEMapViewMouseItemAddEditHandler::endGestures()
{
  myMoveHandler->endGesture();
  myResizeHandler->endGesture();
  myAddHandler->endGesture();
}

void FWEMapViewMouseItemAddEditHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  myCurrentHandler.clear();
  if (button != myButton)
    return;
  KxQMapViewWidget *view = myViewPtr.data();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(mapView()) && (mapView()->map())", UNIT))
    return;
  KxQMap *map = view->map();
  const KxQDoubleRect square = FWEMapViewMouseItemPickHandler::hitSquare(view, pt, 2.0);
  KxQMapItem *top = map->findItem(view, square, false, false, nullptr, false);
  KxQMapViewMouseHandler *chosen = myAddHandler;
  if (qobject_cast<FWEMapCoordItemDecorator *>(top) != nullptr)
    chosen = myResizeHandler;
  else if (top != nullptr && top->isSelected() && map->selectedCount() == 1)
    chosen = myMoveHandler;
  myCurrentHandler = chosen;
  chosen->handleMousePressed(pt, state, button);
}

void FWEMapViewMouseItemAddEditHandler::handleMouseReleased(const QPoint &pt, int state, int button)
{
  if (myCurrentHandler.isNull())
    return;
  myCurrentHandler->handleMouseReleased(pt, state, button);
  emit mouseActionFinished();
}

void FWEMapViewMouseItemAddEditHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseMoved(pt, state, buttons);
}

void FWEMapViewMouseItemAddEditHandler::handleMouseDoubleClicked(const QPoint &pt, int state,
                                                                 int button)
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseDoubleClicked(pt, state, button);
}

void FWEMapViewMouseItemAddEditHandler::handleMouseLeft()
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseLeft();
}

void FWEMapViewMouseItemAddEditHandler::handleMouseEntered()
{
  if (!myCurrentHandler.isNull())
    myCurrentHandler->handleMouseEntered();
}
