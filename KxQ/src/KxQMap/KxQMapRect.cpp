#include "KxQMap/KxQMapRect.h"

#include "KxQMap/KxQMapItemUserPrefs.h"

KxQMapRect::KxQMapRect(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
                       bool isLazySubjectUpdate)
  : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapRect::~KxQMapRect() = default;

QString KxQMapRect::shapeId()
{
  return QLatin1String(myPrefs != nullptr && myPrefs->penStyle() == Qt::DotLine ? "Dash" : "Plain");
}

KxQMapCoordItem* KxQMapRect::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapRect>(subject);
}
