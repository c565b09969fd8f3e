#ifndef KXQTASKFINDINDEXVISITOR_H
#define KXQTASKFINDINDEXVISITOR_H

#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QObject>
#include <QPersistentModelIndex>

/// Finds the row of one task object.
class KxQTaskFindIndexVisitor : public KxQTaskModelAbstractVisitor
{
public:
  explicit KxQTaskFindIndexVisitor(QObject *task);

  bool isModelChanged() override;
  bool visitTask(const QModelIndex &index) override;
  /// Not into rows still to be made: the task sought is made already.
  bool entersRows(const QModelIndex &index) override;
  /// Invalid when the task was not found.
  QModelIndex foundIndex() const;

private:
  QPointer<QObject> mySearchTargetPtr;
  QPersistentModelIndex myFoundIndex;
};

#endif // KXQTASKFINDINDEXVISITOR_H
