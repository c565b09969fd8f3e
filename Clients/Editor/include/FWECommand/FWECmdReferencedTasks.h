#ifndef FWECMDREFERENCEDTASKS_H
#define FWECMDREFERENCEDTASKS_H

#include <QList>
#include <QModelIndexList>

class FWECommand;
class KxQMap;

/// The commands that take away the rows referring to a deleted task or map
/// object, for the task actions and the map window alike.
class FWECmdReferencedTasks
{
public:
  /// Commands, unexecuted and in the order made, that take the referencing
  /// rows away: a list removal for a row in a task list, a parameter change
  /// for a row held in a task's (list type -2) or a map object's (-3)
  /// parameters. Rows go highest first, so that removals shift no row still
  /// to come. The caller pushes the commands or hands them on.
  static QList<FWECommand *> removeCommands(const QModelIndexList &rows, KxQMap *map);
};

#endif // FWECMDREFERENCEDTASKS_H
