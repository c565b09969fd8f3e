#ifndef KXQTASKINFO_H
#define KXQTASKINFO_H

#include "KxQMap/KxQArgInfo.h"

class KxQTaskListData;

/// Descriptor of one kind of task line ("TaskInfo:" or "MacroInfo:"): it
/// works on one task list of the map data (0 the robot tasks, 3 the macros).
class KxQTaskInfo : public KxQArgInfo
{
public:
  KxQTaskInfo(KxQMapData *mapData, const char *keyword, const char *infoType, int taskListIndex);

protected:
  /// The descriptor's task list; null (with the assertion warning) when the
  /// map data or the list is missing.
  KxQTaskListData *workList();

  int myTaskListIndex;
};

#endif // KXQTASKINFO_H
