#ifndef KXQROUTEINFOROUTETASK_H
#define KXQROUTEINFOROUTETASK_H

#include "KxQMap/KxQRouteInfoMacroTask.h"

/// The "RouteTask" line of drag and drop: a reference to a route.
class KxQRouteInfoRouteTask : public KxQRouteInfoMacroTask
{
public:
  KxQRouteInfoRouteTask(KxQMapData *mapData, const char *keyword, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQTaskData *createTask(const QString &name, bool hasArgs) override;
};

#endif // KXQROUTEINFOROUTETASK_H
