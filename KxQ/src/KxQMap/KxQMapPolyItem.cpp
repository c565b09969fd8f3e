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
