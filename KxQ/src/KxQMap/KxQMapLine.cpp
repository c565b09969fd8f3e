#include "KxQMap/KxQMapLine.h"

#include "KxQMap/KxQMapItemUserPrefs.h"

KxQMapLine::KxQMapLine(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
                       bool isLazySubjectUpdate)
  : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapLine::~KxQMapLine() = default;

QString KxQMapLine::shapeId()
{
  return QLatin1String(myPrefs != nullptr && myPrefs->penStyle() == Qt::DotLine ? "Dash" : "Plain");
}

KxQMapCoordItem* KxQMapLine::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapLine>(subject);
}
