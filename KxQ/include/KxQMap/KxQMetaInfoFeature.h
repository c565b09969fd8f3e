#ifndef KXQMETAINFOFEATURE_H
#define KXQMETAINFOFEATURE_H

#include "KxQMap/KxQMetaInfo.h"

/// "Feature" lines: one supported feature ("Name") each.
class KxQMetaInfoFeature : public KxQMetaInfo
{
public:
  KxQMetaInfoFeature(KxQMapData *mapData, const char *keyword, const char *infoType);

  bool processParams() override;
  using KxQMetaInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, const QString &data) override;
};

#endif // KXQMETAINFOFEATURE_H
