#include "KxQArgModel/KxQArgFindParamNameVisitor.h"

#include "config/KxConfigArg.h"

KxQArgFindParamNameVisitor::KxQArgFindParamNameVisitor(const QString &name) : myName(name) {}

bool KxQArgFindParamNameVisitor::isModelChanged()
{
  return false;
}

void KxQArgFindParamNameVisitor::setTypeFilter(int type)
{
  myTypeFilter = type;
  myIsTypeFiltered = true;
}

bool KxQArgFindParamNameVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, "KxQArgModel/KxQArgFindParamNameVisitor"))
    return false;
  if (QString::fromUtf8(arg->getName()) == myName &&
      (!myIsTypeFiltered || int(arg->getType()) == myTypeFilter))
  {
    myFoundArg = arg;
    myFoundIndex = index;
  }
  return myFoundArg == nullptr;
}

KxConfigArg *KxQArgFindParamNameVisitor::getFoundArg() const
{
  return myFoundArg;
}

QModelIndex KxQArgFindParamNameVisitor::getFoundIndex() const
{
  return myFoundIndex;
}
