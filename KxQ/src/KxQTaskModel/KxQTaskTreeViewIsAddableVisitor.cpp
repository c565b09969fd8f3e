#include "KxQTaskModel/KxQTaskTreeViewIsAddableVisitor.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQTaskData.h"

KxQTaskTreeViewIsAddableVisitor::KxQTaskTreeViewIsAddableVisitor(const QModelIndex &target,
                                                                 bool suppressRefresh)
    : myIsChanged(false)
{
  myTargetTask = target.isValid() ? taskForIndex(target) : nullptr;
  setSuppressRefresh(suppressRefresh);
}

bool KxQTaskTreeViewIsAddableVisitor::isModelChanged()
{
  return myIsChanged;
}

bool KxQTaskTreeViewIsAddableVisitor::visitTask(const QModelIndex &index)
{
  KxQTaskData *task = taskForIndex(index);
  if (!KXQ_ASSERT(task != NULL, "KxQTaskModel/KxQTaskTreeViewIsAddableVisitor"))
    return true;
  const bool old = task->isAddable();
  const bool mark = myTargetTask != nullptr ? myTargetTask->canContain(task) : true;
  task->setAddable(mark);
  myIsChanged = (mark != old);
  return true;
}
