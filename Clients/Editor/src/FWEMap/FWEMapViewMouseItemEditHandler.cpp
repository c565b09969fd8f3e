#include "FWEMap/FWEMapViewMouseItemEditHandler.h"

#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapView.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemEditHandler";
} // namespace

FWEMapViewMouseItemEditHandler::FWEMapViewMouseItemEditHandler(QObject *mapWindow, QObject *view,
                                                               bool isPickAny, int button,
                                                               int state, QObject *parent,
                                                               const char *name)
    : FWEMapViewMouseItemPickHandler(view, button, state, parent, name), myMapWindowPtr(mapWindow),
      myIsPickAny(isPickAny)
{
}

FWEMapViewMouseItemEditHandler::~FWEMapViewMouseItemEditHandler() = default;

void FWEMapViewMouseItemEditHandler::handleMouseDoubleClicked(const QPoint &pt, int state,
                                                              int button)
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (!KXQ_ASSERT_TEXT(window != nullptr && window->mapView() != nullptr &&
                           window->mapView()->map() != nullptr,
                       "myMapWindowPtr && myMapWindowPtr->mapView() && "
                       "myMapWindowPtr->mapView()->map() != NULL",
                       UNIT))
    return;
  KxQMapView *view = window->mapView();
  KxQMap *map = view->map();
  const KxQDoubleRect square = hitSquare(view, pt, 2.0);
  if (qobject_cast<FWEMapCoordItemDecorator *>(
          map->findItem(view, square, false, false, nullptr, false)) != nullptr)
    return;
  KxQMapCoordItem *item = nullptr;
  if (myIsPickAny)
    item = findItemAt(pt, state, button, true);
  else
    for (KxQMapCoordItem *selected : map->selectedItems())
      if (selected != nullptr && selected->intersects(square, view))
      {
        item = selected;
        break;
      }
  FWEEditDialogMapItem *dialog = window->editItemDialog();
  if (item == nullptr || item->subject() == nullptr || dialog == nullptr)
    return;
  dialog->editItem(item->subject(), view->screenPointToMap(QPointF(pt)), window->canDraw());
}
