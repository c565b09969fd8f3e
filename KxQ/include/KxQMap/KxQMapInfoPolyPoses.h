#ifndef KXQMAPINFOPOLYPOSES_H
#define KXQMAPINFOPOLYPOSES_H

#include "KxQMap/KxQMapInfoPoly.h"

/// "PolyPosesType" lines: polygon types of a list of poses (held as their
/// points until the pose-list data exists).
class KxQMapInfoPolyPoses : public KxQMapInfoPoly
{
public:
  KxQMapInfoPolyPoses(const char *parentType, KxQMapData *mapData, const char *keyword,
                      const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMAPINFOPOLYPOSES_H
