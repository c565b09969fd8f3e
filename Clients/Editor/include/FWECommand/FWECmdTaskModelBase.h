#ifndef FWECMDTASKMODELBASE_H
#define FWECMDTASKMODELBASE_H

#include "FWECommand/FWECommand.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

class KxQTaskModel;

/// Base of the commands on a task of a task model. The task is found again
/// after the model was rebuilt, or after the map object that holds its list
/// was deleted and made again, through the rows from the top of the tree
/// down to it and the holder of the list (by name for a map object).
class FWECmdTaskModelBase : public FWECommand
{
public:
  explicit FWECmdTaskModelBase(const QModelIndex &taskIndex, int column = -1);
  ~FWECmdTaskModelBase() override;

  /// The task's current index; invalid when it cannot be found.
  QModelIndex taskIndex() const;
  /// The task model of taskIndex(), null when the index is invalid.
  KxQTaskModel *taskModel() const;

  QList<int> ancestorRows() const { return myAncestorRows; }
  QString parentObjectName() const { return myParentObjectName; }
  int column() const { return myColumn; }

protected:
  /// Marks the route information of the map that holds the task model
  /// edited, so that the next save writes the change (or its undo).
  void markRouteInfoEdited() const;

private:
  QModelIndex rebuild(KxQTaskModel *model) const;

  QPersistentModelIndex myTaskIndex;
  QPointer<QObject> myParentObject;
  QString myParentObjectName;
  QList<int> myAncestorRows;
  int myColumn;
};

#endif // FWECMDTASKMODELBASE_H
