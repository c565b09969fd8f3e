#include "FWEMap/FWEMapViewMouseItemPickHandler.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemPickHandler";
const int PICK_KEY_MASK = int(0xfe000000);
} // namespace

FWEMapViewMouseItemPickHandler::FWEMapViewMouseItemPickHandler(QObject *view, int button, int state,
                                                               QObject *parent, const char *name)
    : KxQMapViewMouseHandler(parent, name), myViewPtr(view), myButton(button), myState(state),
      myIsSelectOnPick(true)
{
}

FWEMapViewMouseItemPickHandler::~FWEMapViewMouseItemPickHandler() = default;

KxQDoubleRect FWEMapViewMouseItemPickHandler::hitSquare(KxQMapView *view, const QPoint &pt,
                                                        double pixels)
{
  if (view == nullptr)
    return KxQDoubleRect();
  const KxQDoubleRect square = KxQDoubleRect::fromCorners(pt.x() - pixels, pt.y() - pixels,
                                                          pt.x() + pixels, pt.y() + pixels);
  return view->screenRectToMap(square);
}

bool FWEMapViewMouseItemPickHandler::isEasyEditDataItems()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
         mainWindow->userPrefs()->isEasyEditDataItems();
}

KxQMapViewWidget *FWEMapViewMouseItemPickHandler::mapView()
{
  return qobject_cast<KxQMapViewWidget *>(myViewPtr.data());
}

bool FWEMapViewMouseItemPickHandler::isStateAccepted(int state) const
{
  const int keys = state & PICK_KEY_MASK;
  return keys == myState || keys == int(Qt::ControlModifier);
}

bool FWEMapViewMouseItemPickHandler::isDataItem(KxQMapCoordItem *item)
{
  KxQMapViewWidget *view = mapView();
  if (item == nullptr || item->subject() == nullptr || view == nullptr || view->map() == nullptr ||
      view->map()->mapData() == nullptr)
    return false;
  KxQMapPrototypeMgr *prototypes = view->map()->mapData()->prototypeMgr();
  return prototypes != nullptr && prototypes->isMapDataItem(item->subject()->type());
}

KxQMapCoordItem *FWEMapViewMouseItemPickHandler::findItemAt(const QPoint &pt, int state, int button,
                                                            bool isHandleExcluded)
{
  if (button != myButton || !isStateAccepted(state))
    return nullptr;
  KxQMapViewWidget *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(mapView()) && (mapView()->map())", UNIT))
    return nullptr;
  KxQMap *map = view->map();
  const bool isMulti = isEasyEditDataItems() || (state & PICK_KEY_MASK) == int(Qt::ControlModifier);
  const KxQDoubleRect square = hitSquare(view, pt, 2.0);
  KxQMapItem *top = map->findItem(view, square, !isHandleExcluded, false, nullptr, false);
  if (auto *decorator = qobject_cast<FWEMapCoordItemDecorator *>(top))
  {
    if (isHandleExcluded)
      return nullptr;
    top = decorator->decoratedItem();
  }
  else if (top != nullptr && !top->isEditable())
    top = map->findItem(view, square, true, false, nullptr, false);
  auto *item = qobject_cast<KxQMapCoordItem *>(top);
  if (item == nullptr)
    return nullptr;
  if (!myIsSelectOnPick || item->isSelected())
    return item;
  if (!isMulti && isDataItem(item))
    return nullptr;
  map->selectOnly(item, true);
  return item;
}
