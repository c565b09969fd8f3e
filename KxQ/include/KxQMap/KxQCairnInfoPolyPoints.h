#ifndef KXQCAIRNINFOPOLYPOINTS_H
#define KXQCAIRNINFOPOLYPOINTS_H

#include "KxQMap/KxQCairnInfo.h"

class KxQPolyData;

/// "PolyPoints" lines: tag, N, then N pairs x y (whole millimetres).
class KxQCairnInfoPolyPoints : public KxQCairnInfo
{
public:
  KxQCairnInfoPolyPoints(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  int copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
               KxArgumentBuilder *argsOut) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;
  /// Index of the point count.
  virtual int pointCountIndex();
  /// Arguments between the tag and the count; false fails the line.
  virtual bool readExtraArgs(KxArgumentBuilder *args, KxQPolyData *polyData);
  virtual bool writeExtraArgs(KxArgumentBuilder *builder, KxQPolyData *polyData);
};

#endif // KXQCAIRNINFOPOLYPOINTS_H
