#ifndef KXQMAPINFOPOLYPLUSPOSE_H
#define KXQMAPINFOPOLYPLUSPOSE_H

#include "KxQMap/KxQMapInfoPoly.h"

/// "PolyPlusPoseType" lines: polygon types of points seen from one pose.
class KxQMapInfoPolyPlusPose : public KxQMapInfoPoly
{
public:
  KxQMapInfoPolyPlusPose(const char *parentType, KxQMapData *mapData, const char *keyword,
                         const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOPOLYPLUSPOSE_H
