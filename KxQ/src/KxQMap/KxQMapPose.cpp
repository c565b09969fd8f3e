#include "KxQMap/KxQMapPose.h"

#include "KxQMap/KxQMapItemUserPrefs.h"

KxQMapPose::KxQMapPose(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
                       bool isLazySubjectUpdate)
  : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapPose::~KxQMapPose() = default;

QString KxQMapPose::shapeId()
{
  return QStringLiteral("Plain");
}

KxQMapCoordItem* KxQMapPose::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapPose>(subject);
}
