#ifndef KXQROUTEINFOGOALATTR_H
#define KXQROUTEINFOGOALATTR_H

#include "KxQMap/KxQRouteInfoTask.h"

/// One enabled task list of the goto task before it: "_everyBefore" (0),
/// "_goalBefore" (1), "_goalAfter" (2), "_everyAfter" (3).
class KxQRouteInfoGoalAttr : public KxQRouteInfoTask
{
public:
  KxQRouteInfoGoalAttr(KxQMapData *mapData, int taskListType, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;

  static const char *keywordForTaskListType(int type);

private:
  int myTaskListType;
};

#endif // KXQROUTEINFOGOALATTR_H
