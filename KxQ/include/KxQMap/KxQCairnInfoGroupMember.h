#ifndef KXQCAIRNINFOGROUPMEMBER_H
#define KXQCAIRNINFOGROUPMEMBER_H

#include "KxQMap/KxQCairnInfo.h"

/// "GroupMember" lines: child tag, child type, parent tag, and the child's
/// tag within the parent.
class KxQCairnInfoGroupMember : public KxQCairnInfo
{
public:
  KxQCairnInfoGroupMember(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;
};

#endif // KXQCAIRNINFOGROUPMEMBER_H
