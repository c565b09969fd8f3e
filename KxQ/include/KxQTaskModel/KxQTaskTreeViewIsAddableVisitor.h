#ifndef KXQTASKTREEVIEWISADDABLEVISITOR_H
#define KXQTASKTREEVIEWISADDABLEVISITOR_H

#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QPointer>

class KxQTaskData;

/// Marks every task as addable, or not, to the lists of a drop target.
class KxQTaskTreeViewIsAddableVisitor : public KxQTaskModelAbstractVisitor
{
public:
  KxQTaskTreeViewIsAddableVisitor(const QModelIndex &target, bool suppressRefresh);

  bool isModelChanged() override;
  bool visitTask(const QModelIndex &index) override;

private:
  bool myIsChanged;
  QPointer<KxQTaskData> myTargetTask;
};

#endif // KXQTASKTREEVIEWISADDABLEVISITOR_H
