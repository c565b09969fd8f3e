// The updaters that place a group, draw a polygon and span a rectangle.
#include "KxQMap/KxQMapGroupUpdater.h"
#include "KxQMap/KxQMapPolyItemUpdater.h"
#include "KxQMap/KxQMapRectUpdater.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapPolyItem.h"
#include "KxQMap/KxQMapRect.h"

#include <cmath>
#include <cstdlib>

namespace
{
const char *const UNIT = "KxQMap/KxQMapItemUpdaters";
} // namespace

// ---------------------------------------------------------------- group

KxQMapGroupUpdater::KxQMapGroupUpdater(KxQMap *map) : KxQMapCoordItemUpdater(map) {}

KxQMapGroup *KxQMapGroupUpdater::updatedItem()
{
  return qobject_cast<KxQMapGroup *>(realMapItem());
}

KxQGroupData *KxQMapGroupUpdater::updatedData()
{
  KxQMapGroup *item = updatedItem();
  return item != nullptr ? qobject_cast<KxQGroupData *>(item->subject()) : nullptr;
}

void KxQMapGroupUpdater::beginUpdate(const QPointF &point, double)
{
  KxQGroupData *group = updatedData();
  if (!KXQ_ASSERT_TEXT(group != nullptr, "group != NULL", UNIT))
    return;
  group->moveBy(-myLastOffset.x(), -myLastOffset.y());
  myLastOffset = point;
  group->moveBy(point.x(), point.y());
  group->setInitialized(true);
}

void KxQMapGroupUpdater::continueUpdate(const QPointF &, double)
{
  KXQ_ASSERT_TEXT(updatedData() != nullptr, "group != NULL", UNIT);
}

// ---------------------------------------------------------------- polygon

KxQMapPolyItemUpdater::KxQMapPolyItemUpdater(KxQMap *map) : KxQMapCoordItemUpdater(map) {}

KxQMapPolyItem *KxQMapPolyItemUpdater::updatedItem()
{
  return qobject_cast<KxQMapPolyItem *>(realMapItem());
}

KxQPolyData *KxQMapPolyItemUpdater::updatedData()
{
  KxQMapPolyItem *item = updatedItem();
  return item != nullptr ? qobject_cast<KxQPolyData *>(item->subject()) : nullptr;
}

void KxQMapPolyItemUpdater::beginUpdate(const QPointF &point, double)
{
  KxQPolyData *poly = updatedData();
  if (!KXQ_ASSERT_TEXT(poly != nullptr, "poly != NULL", UNIT))
    return;
  myPoints = QPolygon();
  myPoints.append(QPoint(int(point.x()), int(point.y())));
  poly->setPoints(myPoints);
  poly->setInitialized(true);
}

void KxQMapPolyItemUpdater::continueUpdate(const QPointF &point, double)
{
  KxQPolyData *poly = updatedData();
  if (!KXQ_ASSERT_TEXT(poly != nullptr, "poly != NULL", UNIT))
    return;
  myPoints.append(QPoint(int(point.x()), int(point.y())));
  poly->setPoints(myPoints);
}

// ---------------------------------------------------------------- rectangle

KxQMapRectUpdater::KxQMapRectUpdater(KxQMap *map)
    : KxQMapCoordItemUpdater(map), myIsOrientationFixed(false)
{
}

KxQMapRect *KxQMapRectUpdater::updatedItem()
{
  return qobject_cast<KxQMapRect *>(realMapItem());
}

KxQRectData *KxQMapRectUpdater::updatedData()
{
  KxQMapRect *item = updatedItem();
  return item != nullptr ? qobject_cast<KxQRectData *>(item->subject()) : nullptr;
}

void KxQMapRectUpdater::beginUpdate(const QPointF &point, double)
{
  KxQRectData *rect = updatedData();
  if (!KXQ_ASSERT_TEXT(rect != nullptr, "rect != NULL", UNIT))
    return;
  myAnchor = point;
  myIsOrientationFixed = false;
  const QPoint anchor(int(point.x()), int(point.y()));
  rect->setCornerPoints(anchor, anchor);
  rect->setInitialized(true);
}

void KxQMapRectUpdater::continueUpdate(const QPointF &point, double scale)
{
  KxQRectData *rect = updatedData();
  if (!KXQ_ASSERT_TEXT(rect != nullptr, "rect != NULL", UNIT))
    return;
  const QPoint anchor(int(myAnchor.x()), int(myAnchor.y()));
  const int dx = int(point.x() - myAnchor.x());
  const int dy = int(point.y() - myAnchor.y());
  const int length = std::abs(dx) + std::abs(dy);
  if (length <= myDragThreshold / scale)
  {
    rect->setCornerPoints(anchor, anchor);
    return;
  }
  if (!myIsOrientationFixed)
  {
    double rotation = 0;
    if (std::fabs(point.x() - myAnchor.x()) > std::fabs(point.y() - myAnchor.y()))
      rotation = point.x() > myAnchor.x() ? 0 : 180;
    else
      rotation = point.y() > myAnchor.y() ? 90 : 270;
    rect->setRotation(rotation);
    if (length * scale > 50)
      myIsOrientationFixed = true;
  }
  const QPoint p(int(point.x()), int(point.y()));
  rect->setCornerPoints(QPoint(std::min(anchor.x(), p.x()), std::min(anchor.y(), p.y())),
                        QPoint(std::max(anchor.x(), p.x()), std::max(anchor.y(), p.y())));
  rect->postRotationChanged();
}
