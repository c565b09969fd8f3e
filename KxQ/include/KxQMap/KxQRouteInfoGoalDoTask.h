#ifndef KXQROUTEINFOGOALDOTASK_H
#define KXQROUTEINFOGOALDOTASK_H

#include "KxQMap/KxQRouteInfoTask.h"

/// The "_goto" line: confirms the goal of the goto task before it.
class KxQRouteInfoGoalDoTask : public KxQRouteInfoTask
{
public:
  KxQRouteInfoGoalDoTask(KxQMapData *mapData, const char *keyword, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;
};

#endif // KXQROUTEINFOGOALDOTASK_H
