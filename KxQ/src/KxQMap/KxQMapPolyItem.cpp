#include "KxQMap/KxQMapPolyItem.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotData.h"

KxQMapPolyItem::KxQMapPolyItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                               KxQMap *map, int layerId, bool isLazySubjectUpdate)
    : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
}

KxQMapPolyItem::~KxQMapPolyItem() = default;

void KxQMapPolyItem::updateFromSubject()
{
  if (mySubject != nullptr)
    myPolygon = mySubject->points();
}

KxQDoubleRect KxQMapPolyItem::grownBounds(double margin) const
{
  if (myPolygon.isEmpty())
    return KxQDoubleRect();
  const QRect b = myPolygon.boundingRect().normalized();
  return KxQDoubleRect(b.left() - margin, b.top() - margin, b.right() + margin,
                       b.bottom() + margin);
}

void KxQMapPolyItem::calcBoundingRect()
{
  myBoundingRect = grownBounds(50);
}

bool KxQMapPolyItem::isHitWithinBounds()
{
  return true;
}

bool KxQMapPolyItem::intersects(const KxQDoubleRect &rect)
{
  if (!myBoundingRect.intersects(rect))
    return false;
  if (myIsSelected)
    return true;
  return !KxQ::clipPolygonToRect(myPolygon, rect).isEmpty();
}

QPolygon KxQMapPolyItem::drawnPolygon(const KxQDoubleRect &rect) const
{
  if (myBoundingRect.isInIntRange())
    return myPolygon;
  return KxQ::clipPolygonToRect(myPolygon, rect);
}

KxQMapCoordItem *KxQMapPolyItem::robotItem(KxQMapView *view)
{
  if (myRobotItemPtr)
    return myRobotItemPtr.data();
  const int robotId = mySubject != nullptr ? mySubject->robotId() : 0;
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (robotId == 0 || map == nullptr || map->mapData() == nullptr)
    return nullptr;
  for (int layer : map->layerIds())
    for (KxQMapItem *item : map->layerItems(layer))
    {
      auto *coord = qobject_cast<KxQMapCoordItem *>(item);
      if (coord == nullptr || !coord->isPerViewVisible())
        continue;
      auto *robot = qobject_cast<KxQRobotData *>(coord->realMapItem()->subject());
      if (robot != nullptr && robot->robotId() == robotId)
      {
        myRobotItemPtr = coord->realMapItem();
        return myRobotItemPtr.data();
      }
    }
  return nullptr;
}
