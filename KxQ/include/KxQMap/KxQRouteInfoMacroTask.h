#ifndef KXQROUTEINFOMACROTASK_H
#define KXQROUTEINFOMACROTASK_H

#include "KxQMap/KxQRouteInfoTask.h"

#include <QMap>
#include <QPointer>

class KxQMacroRefTaskData;
class KxQMacroTaskData;

/// The "MacroTask" line: a reference to a macro by name, with every
/// parameter value. A macro read later in the file is found by
/// resolveMacroReferences.
class KxQRouteInfoMacroTask : public KxQRouteInfoTask
{
public:
  KxQRouteInfoMacroTask(KxQMapData *mapData, const char *keyword, const char *infoType);
  ~KxQRouteInfoMacroTask() override;

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQTaskData *createTask(const QString &name, bool hasArgs) override;
  /// Points every pending reference at its macro; one whose macro never
  /// came is removed from its list, and the result is false.
  virtual bool resolveMacroReferences();

protected:
  int writeReferenceLine(Lines *lines, KxQTaskData *task);

private:
  /// Stands in for a macro not read yet (with and without arguments).
  QPointer<KxQMacroTaskData> myMarkers[2];
  /// The macro names of the references that point at a marker.
  QMap<KxQMacroRefTaskData *, QString> myPendingNames;
};

#endif // KXQROUTEINFOMACROTASK_H
