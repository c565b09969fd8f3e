#ifndef KXQMETAINFOROTATION_H
#define KXQMETAINFOROTATION_H

#include "KxQMap/KxQMetaInfo.h"

/// "Rotation" lines: the map's default view rotation ("Value").
class KxQMetaInfoRotation : public KxQMetaInfo
{
public:
  KxQMetaInfoRotation(KxQMapData *mapData, const char *keyword, const char *infoType);

  bool processParams() override;
  using KxQMetaInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, const QString &data) override;
};

#endif // KXQMETAINFOROTATION_H
