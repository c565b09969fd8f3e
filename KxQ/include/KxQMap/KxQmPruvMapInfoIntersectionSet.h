#ifndef KXQMPRUVMAPINFOINTERSECTIONSET_H
#define KXQMPRUVMAPINFOINTERSECTIONSET_H

#include "KxQMap/KxQMapInfoPoly3d.h"

/// "mPruvIntSetType" lines: intersection-set types of ceiling-light maps.
class KxQmPruvMapInfoIntersectionSet : public KxQMapInfoPoly3d
{
public:
  KxQmPruvMapInfoIntersectionSet(const char *parentType, KxQMapData *mapData, const char *keyword,
                                 const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMPRUVMAPINFOINTERSECTIONSET_H
