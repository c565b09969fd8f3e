#ifndef KXQROUTEINFOGOALTASK_H
#define KXQROUTEINFOGOALTASK_H

#include "KxQMap/KxQRouteInfoTask.h"

/// The "GoalTask" line: a goto task, bound to its goal when read.
class KxQRouteInfoGoalTask : public KxQRouteInfoTask
{
public:
  KxQRouteInfoGoalTask(KxQMapData *mapData, const char *keyword, const char *infoType,
                       bool searchInactive);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  bool polishTask(KxQTaskData *task) override;

private:
  bool mySearchInactive;
};

#endif // KXQROUTEINFOGOALTASK_H
