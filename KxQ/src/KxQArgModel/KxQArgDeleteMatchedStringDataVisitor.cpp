#include "KxQArgModel/KxQArgDeleteMatchedStringDataVisitor.h"

#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"

bool KxQArgDeleteMatchedStringDataVisitor::isModelChanged()
{
  return false;
}

bool KxQArgDeleteMatchedStringDataVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, "KxQArgModel/KxQArgDeleteMatchedStringDataVisitor"))
    return false;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (userData == nullptr)
    return true;
  qDeleteAll(userData->matchedStringData());
  userData->matchedStringData().clear();
  return true;
}
