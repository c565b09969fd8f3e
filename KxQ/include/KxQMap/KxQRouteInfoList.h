#ifndef KXQROUTEINFOLIST_H
#define KXQROUTEINFOLIST_H

#include "KxQMap/KxQRouteInfo.h"

/// A list line: the keyword and the list's name. Reading it makes the named
/// list current (found or created); writing gives the line of a list.
class KxQRouteInfoList : public KxQRouteInfo
{
public:
  KxQRouteInfoList(KxQMapData *mapData, const char *keyword, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;
  /// The list named by a list line; null when there is none to be had.
  virtual KxQTaskListData *findOrCreateTaskList(const QString &name, KxArgumentBuilder *args) = 0;
};

#endif // KXQROUTEINFOLIST_H
