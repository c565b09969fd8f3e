#ifndef KXQROUTEINFOROBOTTASK_H
#define KXQROUTEINFOROBOTTASK_H

#include "KxQMap/KxQRouteInfoTask.h"

/// The "RobotTask" line of drag and drop: a task whose parameters are not
/// marked valid.
class KxQRouteInfoRobotTask : public KxQRouteInfoTask
{
public:
  KxQRouteInfoRobotTask(KxQMapData *mapData, const char *keyword, const char *infoType,
                        bool validate);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
};

#endif // KXQROUTEINFOROBOTTASK_H
