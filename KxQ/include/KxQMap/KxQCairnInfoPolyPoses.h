#ifndef KXQCAIRNINFOPOLYPOSES_H
#define KXQCAIRNINFOPOLYPOSES_H

#include "KxQMap/KxQCairnInfo.h"

#include "base/KxPose.h"

#include <vector>

/// "PolyPoses" lines: tag, N, then N triples x y th (mm, mm, degrees).
class KxQCairnInfoPolyPoses : public KxQCairnInfo
{
public:
  KxQCairnInfoPolyPoses(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  int copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
               KxArgumentBuilder *argsOut) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;

private:
  /// The count at argument 2, then the poses; false when one fails.
  static bool readPoses(KxArgumentBuilder *args, bool isIntPosition, std::vector<KxPose> *out);
};

#endif // KXQCAIRNINFOPOLYPOSES_H
