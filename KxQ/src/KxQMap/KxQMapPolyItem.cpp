#include "KxQMap/KxQMapPolyItem.h"

#include "KxQCore/KxQCoordDataSubject.h"

KxQMapPolyItem::KxQMapPolyItem(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs,
                               KxQMap* map, int layerId, bool isLazySubjectUpdate)
  : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
}

KxQMapPolyItem::~KxQMapPolyItem() = default;

void KxQMapPolyItem::updateFromSubject()
{
  if (mySubject != nullptr)
    myPolygon = mySubject->points();
}

bool KxQMapPolyItem::intersects(const KxQDoubleRect& rect)
{
  if (myIsSelected)
    return true;
  const QPolygon clip(rect.toRect());
  return !myPolygon.intersected(clip).isEmpty();
}
