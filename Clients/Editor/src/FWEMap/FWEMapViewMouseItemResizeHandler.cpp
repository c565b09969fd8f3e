#include "FWEMap/FWEMapViewMouseItemResizeHandler.h"

#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "FWEMap/FWEMapLineDecorator.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEMapViewMouseItemPickHandler.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapView.h"

#include <climits>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemResizeHandler";
} // namespace

FWEMapViewMouseItemResizeHandler::FWEMapViewMouseItemResizeHandler(KxQMapView *view, int button,
                                                                   int state, int altState,
                                                                   QObject *parent,
                                                                   const char *name)
    : KxQMapViewMouseSetItemHandler(view, button, state, parent, name), myAltState(altState),
      myIsLineSnapInProgress(false)
{
}

FWEMapViewMouseItemResizeHandler::~FWEMapViewMouseItemResizeHandler()
{
  endGesture();
}

bool FWEMapViewMouseItemResizeHandler::acceptsButton(int state, int button)
{
  return button == myButton && (state == myModifiers || state == myAltState);
}

void FWEMapViewMouseItemResizeHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(mapView() != NULL) && (mapView()->map() != NULL)", UNIT))
    return;
  if (!acceptsButton(state, button))
    return;
  // A press whose release never came: that drag ends first.
  endGesture();
  const KxQDoubleRect square = FWEMapViewMouseItemPickHandler::hitSquare(view, pt, 2.0);
  auto *decorator = qobject_cast<FWEMapCoordItemDecorator *>(
      view->map()->findItem(view, square, false, false, nullptr, false));
  if (decorator == nullptr)
    return;
  KxQMapCoordItemUpdater *updater = decorator->createUpdater(square);
  if (updater == nullptr)
    return;
  setLineSnapInProgress(decorator, true);
  setUpdater(updater);
  KxQMapViewMouseSetItemHandler::handleMousePressed(pt, state, button);
}

void FWEMapViewMouseItemResizeHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  // No button held any more: the release went elsewhere.
  if (isPlacing() && (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
  {
    endGesture();
    return;
  }
  KxQMapViewMouseSetItemHandler::handleMouseMoved(pt, state, buttons);
}

bool FWEMapViewMouseItemResizeHandler::completeMark(KxQMapItem *)
{
  setLineSnapInProgress(nullptr, false);
  return true;
}

bool FWEMapViewMouseItemResizeHandler::cancelMark(KxQMapItem *)
{
  setLineSnapInProgress(nullptr, false);
  return true;
}

void FWEMapViewMouseItemResizeHandler::setLineSnapInProgress(KxQMapItem *item, bool isOn)
{
  if (item != nullptr && isOn)
    myIsLineSnapInProgress = qobject_cast<FWEMapLineDecorator *>(item) != nullptr;
  if (myIsLineSnapInProgress)
  {
    if (FWEMapViewEditableModeManager *manager = FWEMapViewEditableModeManager::activeManager())
      manager->setSnappableInProgress(isOn);
  }
  if (!isOn)
    myIsLineSnapInProgress = false;
}

void FWEMapViewMouseItemResizeHandler::endGesture()
{
  if (!isPlacing() || myUpdater == nullptr || markItem() == nullptr)
  {
    setLineSnapInProgress(nullptr, false);
    return;
  }
  // A point no view contains takes the cancel path: the updater ends and
  // closes its step.
  updateMark(QPoint(INT_MIN / 2, INT_MIN / 2), 0, myButton, true);
}

void FWEMapViewMouseItemResizeHandler::disconnectFromView(KxQMapView *view)
{
  endGesture();
  KxQMapViewMouseSetItemHandler::disconnectFromView(view);
}
