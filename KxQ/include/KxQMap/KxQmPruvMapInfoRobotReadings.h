#ifndef KXQMPRUVMAPINFOROBOTREADINGS_H
#define KXQMPRUVMAPINFOROBOTREADINGS_H

#include "KxQMap/KxQMapInfoPolyPlusPoseZ.h"

/// "mPruvReadingsType" lines: robot-readings types of ceiling-light maps.
class KxQmPruvMapInfoRobotReadings : public KxQMapInfoPolyPlusPoseZ
{
public:
  KxQmPruvMapInfoRobotReadings(const char *parentType, KxQMapData *mapData, const char *keyword,
                               const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMPRUVMAPINFOROBOTREADINGS_H
