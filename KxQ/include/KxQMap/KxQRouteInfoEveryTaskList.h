#ifndef KXQROUTEINFOEVERYTASKLIST_H
#define KXQROUTEINFOEVERYTASKLIST_H

#include "KxQMap/KxQRouteInfoList.h"

/// The "EveryBefore" (0) and "EveryAfter" (1) list lines: the tasks run
/// before and after every goal.
class KxQRouteInfoEveryTaskList : public KxQRouteInfoList
{
public:
  KxQRouteInfoEveryTaskList(KxQMapData *mapData, int index, const char *infoType);

  KxQTaskListData *findOrCreateTaskList(const QString &name, KxArgumentBuilder *args) override;
  /// "EveryBefore", "EveryAfter"; empty for other indexes.
  static const char *everyTaskListKeyword(int index);

private:
  int myIndex;
};

#endif // KXQROUTEINFOEVERYTASKLIST_H
