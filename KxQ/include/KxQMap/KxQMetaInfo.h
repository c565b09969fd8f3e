#ifndef KXQMETAINFO_H
#define KXQMETAINFO_H

#include "KxQMap/KxQArgInfo.h"

/// Descriptor of one kind of "MetaInfo:" line: facts about the whole map.
class KxQMetaInfo : public KxQArgInfo
{
public:
  KxQMetaInfo(KxQMapData *mapData, const char *keyword, const char *infoType);

  using KxQArgInfo::addArgBuilder;
  /// Appends the line of one datum: 1 written, 0 nothing.
  virtual int addArgBuilder(Lines *lines, const QString &data);

protected:
  /// keyword, "key=data" in quotes; 0 for empty data.
  int addPairLine(Lines *lines, const char *key, const QString &data);
};

#endif // KXQMETAINFO_H
