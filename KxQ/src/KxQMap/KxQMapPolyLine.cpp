#include "KxQMap/KxQMapPolyLine.h"

#include "KxQMap/KxQMapItemUserPrefs.h"

KxQMapPolyLine::KxQMapPolyLine(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
                               bool isLazySubjectUpdate)
  : KxQMapPolyItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapPolyLine::~KxQMapPolyLine() = default;

QString KxQMapPolyLine::shapeId()
{
  return QStringLiteral("polyLine");
}

KxQMapCoordItem* KxQMapPolyLine::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapPolyLine>(subject);
}
