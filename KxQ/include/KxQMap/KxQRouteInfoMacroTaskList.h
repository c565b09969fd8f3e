#ifndef KXQROUTEINFOMACROTASKLIST_H
#define KXQROUTEINFOMACROTASKLIST_H

#include "KxQMap/KxQRouteInfoList.h"

/// The "Macro" (plain) and "MacroTemplate" list lines: a macro's steps.
class KxQRouteInfoMacroTaskList : public KxQRouteInfoList
{
public:
  KxQRouteInfoMacroTaskList(KxQMapData *mapData, const char *keyword, const char *infoType,
                            bool isTemplate);

  /// 2 for the list of a macro of the other kind.
  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQTaskListData *findOrCreateTaskList(const QString &name, KxArgumentBuilder *args) override;

private:
  bool myIsTemplate;
};

#endif // KXQROUTEINFOMACROTASKLIST_H
