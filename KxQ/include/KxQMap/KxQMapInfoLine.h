#ifndef KXQMAPINFOLINE_H
#define KXQMAPINFOLINE_H

#include "KxQMap/KxQMapInfoShaped.h"

/// Type lines of objects drawn as one line segment.
class KxQMapInfoLine : public KxQMapInfoShaped
{
public:
  KxQMapInfoLine(const char *parentType, KxQMapData *mapData, const char *keyword,
                 const char *infoType);

  void addShapeParams(KxArgumentBuilder *builder, const QString &type,
                      KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                      KxQCoordDataSubject *subject) override;

protected:
  KxQMapItemUserPrefs *createTypePrefs(const QString &shape) override;
  KxQMapCoordItem *createDefaultItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                     int layer) override;
  QStringList familyKeys() override;
};

#endif // KXQMAPINFOLINE_H
