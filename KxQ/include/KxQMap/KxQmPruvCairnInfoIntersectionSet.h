#ifndef KXQMPRUVCAIRNINFOINTERSECTIONSET_H
#define KXQMPRUVCAIRNINFOINTERSECTIONSET_H

#include "KxQMap/KxQCairnInfoPolyPoints3d.h"

/// "mPruvIntSet" lines: tag, set number, N, S1, S2, then N triples x y z,
/// S1 source pairs and S2 source pairs.
class KxQmPruvCairnInfoIntersectionSet : public KxQCairnInfoPolyPoints3d
{
public:
  KxQmPruvCairnInfoIntersectionSet(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  int copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
               KxArgumentBuilder *argsOut) override;
  using KxQCairnInfoPolyPoints3d::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;
};

#endif // KXQMPRUVCAIRNINFOINTERSECTIONSET_H
