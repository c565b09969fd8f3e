#ifndef KXQROUTEINFODEFAULT_H
#define KXQROUTEINFODEFAULT_H

#include "KxQMap/KxQRouteInfo.h"

/// Fallback for unknown "RouteInfo:" keywords: a list of an object that
/// exists is taken as obsolete and its task lines are dropped.
class KxQRouteInfoDefault : public KxQRouteInfo
{
public:
  KxQRouteInfoDefault(KxQMapData *mapData, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;
};

#endif // KXQROUTEINFODEFAULT_H
