#ifndef KXQMETAINFOSCAN_H
#define KXQMETAINFOSCAN_H

#include "KxQMap/KxQMetaInfo.h"

struct KxQMapScanFileInfo;

/// "Scan" lines: the scan file the map was built from.
class KxQMetaInfoScan : public KxQMetaInfo
{
public:
  KxQMetaInfoScan(KxQMapData *mapData, const char *keyword, const char *infoType);

  bool processParams() override;
  using KxQMetaInfo::addArgBuilder;
  virtual int addArgBuilder(Lines *lines, const KxQMapScanFileInfo &record);
};

#endif // KXQMETAINFOSCAN_H
