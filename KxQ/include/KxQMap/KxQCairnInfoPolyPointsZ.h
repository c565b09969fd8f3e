#ifndef KXQCAIRNINFOPOLYPOINTSZ_H
#define KXQCAIRNINFOPOLYPOINTSZ_H

#include "KxQMap/KxQCairnInfoPolyPoints.h"

/// "PolyPointsZ" lines: tag, z, N, then N pairs x y.
class KxQCairnInfoPolyPointsZ : public KxQCairnInfoPolyPoints
{
public:
  KxQCairnInfoPolyPointsZ(KxQMapData *mapData, const char *keyword, const char *infoType);

  int pointCountIndex() override;
  bool readExtraArgs(KxArgumentBuilder *args, KxQPolyData *polyData) override;
  bool writeExtraArgs(KxArgumentBuilder *builder, KxQPolyData *polyData) override;
};

#endif // KXQCAIRNINFOPOLYPOINTSZ_H
