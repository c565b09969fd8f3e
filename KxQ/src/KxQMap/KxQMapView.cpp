#include "KxQMap/KxQMapView.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItem.h"

#include <QtMath>

namespace
{
const char* const UNIT = "KxQMap/KxQMapView";
} // namespace

KxQMapView::KxQMapView(KxQMap* map, bool isDoubleBuffered, int viewType)
  : myMap(map), myZoom(1.0), myUserRotation(0), myIsShowAllItemTypes(false),
    myIsDoubleBuffered(isDoubleBuffered), myViewType(viewType), myRenderHint(0), myIsDirty(true)
{
  updateMatrices();
}

KxQMapView::~KxQMapView() = default;

bool KxQMapView::isLayerVisible(int layerId)
{
  if (myViewType == 1 && KxQMap::isDataLineItemLayer(layerId))
    return false;
  auto it = myLayerVisible.constFind(layerId);
  return it == myLayerVisible.constEnd() ? true : it.value();
}

void KxQMapView::setLayerVisible(int layerId, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(layerId > KxQ::NULL_LAYER_ID, "layer > KxQ::NULL_LAYER_ID", UNIT))
    return;
  const bool old = isLayerVisible(layerId);
  myLayerVisible[layerId] = isVisible;
  if (old != isVisible)
    myIsDirty = true;
}

KxQMap* KxQMapView::map()
{
  return myMap;
}

KxQMapData* KxQMapView::mapData()
{
  return myMap ? myMap->mapData() : nullptr;
}

double KxQMapView::rotation()
{
  return myUserRotation;
}

QPointF KxQMapView::center()
{
  return myCenter;
}

double KxQMapView::zoom()
{
  return myZoom;
}

double KxQMapView::scaleByInverseZoom(double pixels)
{
  return pixels / myZoom;
}

double KxQMapView::scaleByZoom(double mm)
{
  return mm * myZoom;
}

const KxQDoubleRect& KxQMapView::screenRect()
{
  return myScreenRect;
}

static KxQDoubleRect mapped(const QTransform& t, const KxQDoubleRect& r)
{
  const QRectF m = t.mapRect(QRectF(QPointF(r.minX, r.minY), QPointF(r.maxX, r.maxY)));
  return KxQDoubleRect(m.left(), m.top(), m.right(), m.bottom());
}

KxQDoubleRect KxQMapView::screenRectToMap(const KxQDoubleRect& rect)
{
  return mapped(myPixelToMap, rect);
}

KxQDoubleRect KxQMapView::mapRectToScreen(const KxQDoubleRect& rect)
{
  return mapped(myMapToPixel, rect);
}

QPointF KxQMapView::mapPointToScreen(const QPointF& point)
{
  return myMapToPixel.map(point);
}

QPointF KxQMapView::screenPointToMap(const QPointF& point)
{
  return myPixelToMap.map(point);
}

QTransform KxQMapView::mapToPixel()
{
  return myMapToPixel;
}

bool KxQMapView::hasExtraTransform()
{
  return false;
}

KxQDoubleRect KxQMapView::visibleMapRect()
{
  return screenRectToMap(myScreenRect);
}

bool KxQMapView::setZoomAndCenter(const QPointF& center, double zoom)
{
  if (!KXQ_ASSERT_TEXT(zoom > 0, "newZoom > 0", UNIT))
    return false;
  myZoom = zoom;
  myCenter = center;
  updateMatrices();
  myIsDirty = true;
  return true;
}

void KxQMapView::setUserRotation(double degrees)
{
  if (degrees == myUserRotation)
    return;
  myUserRotation = degrees;
  updateMatrices();
  myIsDirty = true;
}

void KxQMapView::updateScreenRect(int width, int height)
{
  myScreenRect = KxQDoubleRect::fromCorners(0, 0, width, height);
  updateMatrices();
}

void KxQMapView::setShowItemType(const QString& type, bool isShown)
{
  if (!KXQ_ASSERT_TEXT(!type.isEmpty(), "!KxQ::isStringEmpty(type)", UNIT))
    return;
  const bool old = isShowItemType(type);
  myItemTypeShown[type] = isShown;
  if (old != isShowItemType(type))
    myIsDirty = true;
}

bool KxQMapView::isShowItemType(const QString& type)
{
  if (type.isEmpty() || myIsShowAllItemTypes)
    return true;
  auto it = myItemTypeShown.constFind(type);
  return it == myItemTypeShown.constEnd() ? true : it.value();
}

void KxQMapView::setShowAllItemTypes(bool isShown)
{
  myIsShowAllItemTypes = isShown;
}

int KxQMapView::renderHint()
{
  return myRenderHint;
}

void KxQMapView::updateMatrices()
{
  // Pixels to centred y-up pixels, then scale, rotate and move to the centre.
  const int halfW = int(myScreenRect.maxX - myScreenRect.minX) / 2;
  const int halfH = int(myScreenRect.maxY - myScreenRect.minY) / 2;
  const QTransform screen(1, 0, 0, -1, -halfW, halfH);
  QTransform zoomRot;
  zoomRot.translate(myCenter.x(), myCenter.y());
  zoomRot.rotate(myUserRotation);
  zoomRot.scale(1.0 / myZoom, 1.0 / myZoom);
  myPixelToMap = screen * zoomRot;
  myMapToPixel = myPixelToMap.inverted();
}

bool KxQMapView::isLayerPickable(int layerId)
{
  auto it = myLayerPickable.constFind(layerId);
  return it == myLayerPickable.constEnd() ? true : it.value();
}

void KxQMapView::setLayerPickable(int layerId, bool isPickable)
{
  if (!KXQ_ASSERT_TEXT(layerId > KxQ::NULL_LAYER_ID, "layer > KxQ::NULL_LAYER_ID", UNIT))
    return;
  myLayerPickable[layerId] = isPickable;
}

void KxQMapView::zoomAtPoint(const QPointF& p, double factor)
{
  if (!KXQ_ASSERT_TEXT(factor > 0, "scale > 0", UNIT))
    return;
  const QPointF s = mapPointToScreen(p);
  if (!setZoomAndCenter(p, myZoom * factor))
    return;
  const QPointF t = screenPointToMap(s);
  setZoomAndCenter(p + (p - t), myZoom);
}
