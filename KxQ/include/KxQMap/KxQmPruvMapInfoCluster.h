#ifndef KXQMPRUVMAPINFOCLUSTER_H
#define KXQMPRUVMAPINFOCLUSTER_H

#include "KxQMap/KxQMapInfoLocation3d.h"

/// "mPruvClusterType" lines: cluster types of ceiling-light maps.
class KxQmPruvMapInfoCluster : public KxQMapInfoLocation3d
{
public:
  KxQmPruvMapInfoCluster(const char *parentType, KxQMapData *mapData, const char *keyword,
                         const char *infoType);

  KxQCoordDataSubject *createSubjectPrototype() override;
};

#endif // KXQMPRUVMAPINFOCLUSTER_H
