#ifndef KXQCAIRNINFOPOLYPOINTS3D_H
#define KXQCAIRNINFOPOLYPOINTS3D_H

#include "KxQMap/KxQCairnInfo.h"

class KxQPolyData;

/// "PolyPoints3d" lines: tag, N, then N triples x y z (whole millimetres).
class KxQCairnInfoPolyPoints3d : public KxQCairnInfo
{
public:
  KxQCairnInfoPolyPoints3d(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  int copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
               KxArgumentBuilder *argsOut) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;
  virtual int pointCountIndex();
  virtual bool readExtraArgs(KxArgumentBuilder *args, KxQPolyData *polyData);
  virtual bool writeExtraArgs(KxArgumentBuilder *builder, KxQPolyData *polyData);
};

#endif // KXQCAIRNINFOPOLYPOINTS3D_H
