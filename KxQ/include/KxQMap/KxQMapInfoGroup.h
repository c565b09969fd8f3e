#ifndef KXQMAPINFOGROUP_H
#define KXQMAPINFOGROUP_H

#include "KxQMap/KxQMapInfo.h"

/// "CairnGroupType" lines: group types (parent type "CairnGroup").
class KxQMapInfoGroup : public KxQMapInfo
{
public:
  KxQMapInfoGroup(const char *parentType, KxQMapData *mapData, const char *keyword,
                  const char *infoType);

  bool processParams() override;
  using KxQMapInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, const QString &type) override;

protected:
  QStringList usedKeys() override;
};

#endif // KXQMAPINFOGROUP_H
