#ifndef KXQMAPINFOLOCATION3D_H
#define KXQMAPINFOLOCATION3D_H

#include "KxQMap/KxQMapInfoLocation.h"

/// "Location3dType" lines: 3-D point types (parent type "Location3d").
class KxQMapInfoLocation3d : public KxQMapInfoLocation
{
public:
  KxQMapInfoLocation3d(KxQMapData *mapData, const char *keyword, const char *infoType);
  KxQMapInfoLocation3d(const char *parentType, KxQMapData *mapData, const char *keyword,
                       const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOLOCATION3D_H
