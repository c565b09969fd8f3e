#ifndef KXQMAPINFORECT_H
#define KXQMAPINFORECT_H

#include "KxQMap/KxQMapInfoShaped.h"

/// Type lines of objects drawn as rotated rectangles.
class KxQMapInfoRect : public KxQMapInfoShaped
{
public:
  KxQMapInfoRect(const char *parentType, KxQMapData *mapData, const char *keyword,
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

#endif // KXQMAPINFORECT_H
