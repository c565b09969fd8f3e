#ifndef KXQMPRUVCAIRNINFOCLUSTER_H
#define KXQMPRUVCAIRNINFOCLUSTER_H

#include "KxQMap/KxQCairnInfo.h"

/// "mPruvCluster" lines: tag, cluster id, z, density, S, M, then S source
/// reading numbers and M intersection set numbers.
class KxQmPruvCairnInfoCluster : public KxQCairnInfo
{
public:
  KxQmPruvCairnInfoCluster(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;
};

#endif // KXQMPRUVCAIRNINFOCLUSTER_H
