#ifndef KXQROUTEINFOCOORDTASKLIST_H
#define KXQROUTEINFOCOORDTASKLIST_H

#include "KxQMap/KxQRouteInfoList.h"

#include <string>

/// The list line of a map object's task list; the keyword is the list id
/// of the object type ("GoalBefore", "GoalAfter", ...).
class KxQRouteInfoCoordTaskList : public KxQRouteInfoList
{
public:
  KxQRouteInfoCoordTaskList(KxQMapData *mapData, const char *taskListId, const char *infoType);

  KxQTaskListData *findOrCreateTaskList(const QString &name, KxArgumentBuilder *args) override;

private:
  std::string myTaskListId;
};

#endif // KXQROUTEINFOCOORDTASKLIST_H
