#ifndef KXQMAPINFOPOLYPLUSPOSEZ_H
#define KXQMAPINFOPOLYPLUSPOSEZ_H

#include "KxQMap/KxQMapInfoPoly.h"

/// "PolyPlusPoseZType" lines: polygon types of points seen from one pose, at one height.
class KxQMapInfoPolyPlusPoseZ : public KxQMapInfoPoly
{
public:
  KxQMapInfoPolyPlusPoseZ(const char *parentType, KxQMapData *mapData, const char *keyword,
                          const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOPOLYPLUSPOSEZ_H
