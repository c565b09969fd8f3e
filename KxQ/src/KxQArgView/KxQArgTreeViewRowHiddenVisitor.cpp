#include "KxQArgView/KxQArgTreeViewRowHiddenVisitor.h"

#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgView/KxQArgTreeViewRowHiddenVisitor";
} // namespace

KxQArgTreeViewRowHiddenVisitor::KxQArgTreeViewRowHiddenVisitor(KxQArgTreeView *view)
    : myArgTreeViewPtr(view)
{
}

bool KxQArgTreeViewRowHiddenVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT((myArgTreeViewPtr) && (myArgTreeViewPtr->argModel() != NULL), UNIT))
    return false;
  if (!KXQ_ASSERT(index.model() != NULL, UNIT))
    return false;
  const QModelIndex viewIndex = myArgTreeViewPtr->mapFromArgModel(index);
  if (!viewIndex.isValid())
    return true;
  const QModelIndex viewParent = viewIndex.parent();
  const bool isHidden = (viewParent.isValid() && !myArgTreeViewPtr->isExpanded(viewParent)) ||
                        myArgTreeViewPtr->isRowHidden(viewIndex.row(), viewParent);
  KxQArgModelInterface *args = myArgTreeViewPtr->argModel();
  if (isHidden)
    args->removeListener(myArgTreeViewPtr, index);
  else
    args->addListener(myArgTreeViewPtr, index);
  return true;
}
