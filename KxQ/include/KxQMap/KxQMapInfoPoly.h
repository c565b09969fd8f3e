#ifndef KXQMAPINFOPOLY_H
#define KXQMAPINFOPOLY_H

#include "KxQMap/KxQMapInfoShaped.h"

/// "PolyPointsType" lines, and the base of the other polygon type lines:
/// objects made of a list of points. Polygon objects always need a name.
class KxQMapInfoPoly : public KxQMapInfoShaped
{
public:
  KxQMapInfoPoly(const char *parentType, KxQMapData *mapData, const char *keyword,
                 const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
  void addShapeParams(KxArgumentBuilder *builder, const QString &type,
                      KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                      KxQCoordDataSubject *subject) override;

protected:
  /// Tags a new subject of the family with the type name and gives it the
  /// line's task lists.
  KxQCoordDataSubject *finishSubject(KxQCoordDataSubject *subject);
  KxQMapItemUserPrefs *createTypePrefs(const QString &shape) override;
  KxQMapCoordItem *createDefaultItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                     int layer) override;
  QStringList familyKeys() override;
};

#endif // KXQMAPINFOPOLY_H
