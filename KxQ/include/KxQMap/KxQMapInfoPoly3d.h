#ifndef KXQMAPINFOPOLY3D_H
#define KXQMAPINFOPOLY3D_H

#include "KxQMap/KxQMapInfoPoly.h"

/// "PolyPoints3dType" lines: polygon types of 3-D points.
class KxQMapInfoPoly3d : public KxQMapInfoPoly
{
public:
  KxQMapInfoPoly3d(const char *parentType, KxQMapData *mapData, const char *keyword,
                   const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOPOLY3D_H
