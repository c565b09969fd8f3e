#ifndef FWEACTIONSTASKS_H
#define FWEACTIONSTASKS_H

#include "KxQGui/KxQActionSet.h"

#include <QList>
#include <QModelIndexList>

class FWECommand;
class KxQMap;

/// The edit actions on the rows of a map's task lists. For now it holds
/// the commands that take away the tasks naming a deleted object.
class FWEActionsTasks : public KxQActionSet
{
  Q_OBJECT

public:
  explicit FWEActionsTasks(QObject* parent);
  ~FWEActionsTasks() override;

  /// Commands, unexecuted and in the order made, that take the referencing
  /// rows away: a list removal for a row in a task list, a parameter change
  /// for a row held in a task's (list type -2) or a map object's (-3)
  /// parameters. Rows go highest first, so that removals shift no row still
  /// to come. The caller pushes the commands or hands them on.
  static QList<FWECommand*> removeReferencedTasks(const QModelIndexList& rows, KxQMap* map);
};

#endif // FWEACTIONSTASKS_H
