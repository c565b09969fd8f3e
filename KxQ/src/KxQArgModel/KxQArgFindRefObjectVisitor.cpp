#include "KxQArgModel/KxQArgFindRefObjectVisitor.h"

#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"

KxQArgFindRefObjectVisitor::KxQArgFindRefObjectVisitor(QObject *object) : myObject(object) {}

bool KxQArgFindRefObjectVisitor::isModelChanged()
{
  return false;
}

bool KxQArgFindRefObjectVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, "KxQArgModel/KxQArgFindRefObjectVisitor"))
    return true;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (userData == nullptr)
    return true;
  if (myObject != nullptr && userData->refObject() == myObject.data())
  {
    myFoundArg = arg;
    return false;
  }
  return true;
}

KxConfigArg *KxQArgFindRefObjectVisitor::getFoundArg() const
{
  return myFoundArg;
}
