#ifndef KXQMAPINFOPOSE_H
#define KXQMAPINFOPOSE_H

#include "KxQMap/KxQMapInfoShaped.h"

/// Type lines of objects placed at one pose (goals, docks, locations).
class KxQMapInfoPose : public KxQMapInfoShaped
{
public:
  KxQMapInfoPose(const char *parentType, KxQMapData *mapData, const char *keyword,
                 const char *infoType);

  /// "Required" 0, "None" 2, anything else 1.
  virtual int getHeadingMode();
  void addShapeParams(KxArgumentBuilder *builder, const QString &type,
                      KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                      KxQCoordDataSubject *subject) override;

protected:
  KxQMapItemUserPrefs *createTypePrefs(const QString &shape) override;
  KxQMapCoordItem *createDefaultItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                     int layer) override;
  /// Also the registry's flag for the name (true for a new name).
  bool isProxied(const QString &name, bool useProxy) override;
  QStringList familyKeys() override;
};

#endif // KXQMAPINFOPOSE_H
