#ifndef KXQMAPINFOLOCATION_H
#define KXQMAPINFOLOCATION_H

#include "KxQMap/KxQMapInfoPose.h"

/// "LocationType" lines: advanced point types (parent type "Location").
class KxQMapInfoLocation : public KxQMapInfoPose
{
public:
  KxQMapInfoLocation(KxQMapData *mapData, const char *keyword, const char *infoType);
  /// For descriptors that file their types under another parent type.
  KxQMapInfoLocation(const char *parentType, KxQMapData *mapData, const char *keyword,
                     const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;

private:
  void setLocationDefaults();
};

#endif // KXQMAPINFOLOCATION_H
