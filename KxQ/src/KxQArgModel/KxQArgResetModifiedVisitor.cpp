#include "KxQArgModel/KxQArgResetModifiedVisitor.h"

#include "config/KxConfigArg.h"

bool KxQArgResetModifiedVisitor::isModelChanged()
{
  return myIsChanged;
}

bool KxQArgResetModifiedVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, "KxQArgModel/KxQArgResetModifiedVisitor"))
    return false;
  if (arg->isModified())
  {
    arg->setModified(false);
    myIsChanged = true;
  }
  return true;
}
