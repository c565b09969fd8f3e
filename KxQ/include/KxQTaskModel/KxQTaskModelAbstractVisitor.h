#ifndef KXQTASKMODELABSTRACTVISITOR_H
#define KXQTASKMODELABSTRACTVISITOR_H

#include <QList>
#include <QModelIndex>
#include <QPointer>

class KxQTaskData;

/// Base of every walk over a task model. It keeps the tasks being visited
/// (a macro reference counts as its macro), so a macro that reaches itself
/// is walked once and the loop is reported.
class KxQTaskModelAbstractVisitor
{
public:
  KxQTaskModelAbstractVisitor();
  virtual ~KxQTaskModelAbstractVisitor();

  virtual bool isModelChanged() = 0;
  virtual bool isLoopFound();
  /// False for a row whose task is already being visited (or has none).
  virtual bool enterTask(const QModelIndex &index);
  virtual bool visitTask(const QModelIndex &index) = 0;
  virtual void leaveTask(const QModelIndex &index);
  /// Whether the walk goes into the rows under index's row.
  virtual bool entersRows(const QModelIndex &index);
  virtual void setSuppressRefresh(bool suppress);
  virtual bool isSuppressRefresh();
  /// The task of an index by its task pointer role; null for an invalid one.
  virtual KxQTaskData *taskForIndex(const QModelIndex &index);

private:
  KxQTaskData *walkedTask(const QModelIndex &index);

  QList<QPointer<KxQTaskData>> myVisitedPtrList;
  bool myIsLoopFound;
  bool myIsSuppressRefresh;
};

#endif // KXQTASKMODELABSTRACTVISITOR_H
