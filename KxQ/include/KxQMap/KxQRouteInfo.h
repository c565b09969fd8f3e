#ifndef KXQROUTEINFO_H
#define KXQROUTEINFO_H

#include "KxQMap/KxQArgInfo.h"

class KxQCoordDataSubject;

/// Base of the "RouteInfo:" descriptors: a list line makes its task list
/// the current one and each task line after it appends a task to that list.
/// The parse state (current list and task) is shared by all of them; it
/// reads as null once its list or task is gone. Writes nothing, refuses
/// every line.
class KxQRouteInfo : public KxQArgInfo
{
public:
  KxQRouteInfo(KxQMapData *mapData, const char *keyword, const char *infoType);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;
  bool processParams() override;

  /// Clears the current list and task; every load starts with it.
  static void resetParseState();
  static KxQTaskData *currentTask();

protected:
  static KxQTaskListData *currentList();
  static void setCurrentList(KxQTaskListData *list);
  static void setCurrentTask(KxQTaskData *task);
  /// Argument index unquoted; empty when missing.
  static QString unquotedArg(KxArgumentBuilder *args, size_t index);
  /// The map object of that name in object sets 0, 1 and 2, the first hit.
  KxQCoordDataSubject *findAnyObject(const QString &name);
  /// A line of the keyword and one quoted name.
  KxArgumentBuilder *nameLine(const QString &name);
};

#endif // KXQROUTEINFO_H
