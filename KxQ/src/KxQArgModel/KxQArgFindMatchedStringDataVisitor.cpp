#include "KxQArgModel/KxQArgFindMatchedStringDataVisitor.h"

#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"

bool KxQArgFindMatchedStringDataVisitor::isModelChanged()
{
  return false;
}

bool KxQArgFindMatchedStringDataVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, "KxQArgModel/KxQArgFindMatchedStringDataVisitor"))
    return false;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (userData == nullptr || userData->matchedStringData().isEmpty())
    return true;
  ++myMatchedArgCount;
  myMatches.append(userData->matchedStringData());
  return true;
}

KxQArgModelInterface::KxQMatchedStringCollection &
KxQArgFindMatchedStringDataVisitor::getMatchedStringDataList()
{
  return myMatches;
}

int KxQArgFindMatchedStringDataVisitor::getMatchedArgCount()
{
  return myMatchedArgCount;
}
