#ifndef KXQMAPINFOFEEDBACKTYPE_H
#define KXQMAPINFOFEEDBACKTYPE_H

#include "KxQMap/KxQArgInfo.h"

/// "FeedbackType" lines, kept as read by the prototype manager and written
/// back unchanged, in file order.
class KxQMapInfoFeedbackType : public KxQArgInfo
{
public:
  KxQMapInfoFeedbackType(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  /// Not used: process keeps the line whole.
  bool processParams() override;
  using KxQArgInfo::addArgBuilder;
  virtual int addArgBuilder(Lines *lines);
};

#endif // KXQMAPINFOFEEDBACKTYPE_H
