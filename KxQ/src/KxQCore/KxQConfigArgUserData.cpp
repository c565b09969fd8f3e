#include "KxQCore/KxQConfigArgUserData.h"

#include "KxQCore/KxQArgMatchedStringData.h"
#include "KxQCore/KxQArgParamLink.h"
#include "KxQCore/KxQGlobal.h"
#include "config/KxConfigArg.h"

namespace
{
const char *UNIT = "KxQCore/KxQConfigArgUserData";
} // namespace

/// Shared by the copies of one user data; the object goes with the last.
struct KxQConfigArgUserData::RefHolder
{
  explicit RefHolder(QObject *object) : myObject(object) {}
  ~RefHolder()
  {
    if (myObject != nullptr)
      myObject->deleteLater();
  }
  RefHolder(const RefHolder &) = delete;
  RefHolder &operator=(const RefHolder &) = delete;

  QPointer<QObject> myObject;
};

KxQConfigArgUserData::KxQConfigArgUserData() : myTextKind(0), myOwner(nullptr) {}

KxQConfigArgUserData::KxQConfigArgUserData(const KxQConfigArgUserData &other)
    : KxCloneable(), myRef(other.myRef), myText(other.myText), myTextKind(other.myTextKind),
      myDefaultValue(other.myDefaultValue), myUserText(other.myUserText), myOwner(nullptr)
{
  // Links point at the original's siblings; the copy makes its own when its
  // conditions are first evaluated.
}

KxQConfigArgUserData::~KxQConfigArgUserData()
{
  releaseLinks();
  qDeleteAll(myMatchedStrings);
  myMatchedStrings.clear();
}

KxCloneable *KxQConfigArgUserData::clone() const
{
  return new KxQConfigArgUserData(*this);
}

void KxQConfigArgUserData::releaseLinks()
{
  for (KxQArgParamLink *link : myConditionLinks)
  {
    if (link->myArg != nullptr && myOwner != nullptr)
      if (auto *other = dynamic_cast<KxQConfigArgUserData *>(link->myArg->getUserData()))
        dropLinksTo(&other->myObserverLinks, myOwner);
    delete link;
  }
  myConditionLinks.clear();
  for (KxQArgParamLink *link : myObserverLinks)
  {
    if (link->myArg != nullptr && myOwner != nullptr)
      if (auto *other = dynamic_cast<KxQConfigArgUserData *>(link->myArg->getUserData()))
        dropLinksTo(&other->myConditionLinks, myOwner);
    delete link;
  }
  myObserverLinks.clear();
}

void KxQConfigArgUserData::dropLinksTo(LinkList *list, const KxConfigArg *arg)
{
  for (int i = list->size() - 1; i >= 0; --i)
  {
    if (list->at(i)->myArg == arg)
      delete list->takeAt(i);
  }
}

bool KxQConfigArgUserData::addListener(QObject *listener)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return false;
  if (myListeners.contains(listener))
    return false;
  myListeners.append(listener);
  return true;
}

bool KxQConfigArgUserData::removeListener(QObject *listener)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return false;
  return myListeners.removeAll(listener) > 0;
}

bool KxQConfigArgUserData::hasListeners() const
{
  return !myListeners.isEmpty();
}

QVariant KxQConfigArgUserData::getDefaultValue() const
{
  return myDefaultValue;
}

void KxQConfigArgUserData::setDefaultValue(const QVariant &value)
{
  myDefaultValue = value;
}

QString KxQConfigArgUserData::getText() const
{
  return myText;
}

int KxQConfigArgUserData::getTextKind() const
{
  return myTextKind;
}

void KxQConfigArgUserData::setText(const QString &text, int kind)
{
  myText = text;
  myTextKind = kind;
}

QString KxQConfigArgUserData::getUserText() const
{
  return myUserText;
}

void KxQConfigArgUserData::setUserText(const QString &text)
{
  myUserText = text;
}

QObject *KxQConfigArgUserData::refObject() const
{
  return myRef != nullptr ? myRef->myObject.data() : nullptr;
}

void KxQConfigArgUserData::setRefObject(QObject *object)
{
  if (object != nullptr && object == refObject())
    return;
  myRef.reset();
  if (object != nullptr)
    myRef = std::make_shared<RefHolder>(object);
}

KxQArgModelInterface::KxQMatchedStringCollection &KxQConfigArgUserData::matchedStringData()
{
  return myMatchedStrings;
}

KxQConfigArgUserData::LinkList &KxQConfigArgUserData::conditionLinks()
{
  return myConditionLinks;
}

KxQConfigArgUserData::LinkList &KxQConfigArgUserData::observerLinks()
{
  return myObserverLinks;
}

KxConfigArg *KxQConfigArgUserData::owner() const
{
  return myOwner;
}

void KxQConfigArgUserData::setOwner(KxConfigArg *arg)
{
  myOwner = arg;
}

KxQArgParamLink *KxQConfigArgUserData::findObserverLink(const LinkList &list, KxConfigArg *arg)
{
  return findLink(list, arg, false, QString(), -1);
}

KxQArgParamLink *KxQConfigArgUserData::findConditionLink(const LinkList &list, KxConfigArg *arg,
                                                         const QString &value, int op)
{
  return findLink(list, arg, true, value, op);
}

KxQArgParamLink *KxQConfigArgUserData::findLink(const LinkList &list, KxConfigArg *arg,
                                                bool isCondition, const QString &value, int op)
{
  if (arg == nullptr)
    return nullptr;
  for (KxQArgParamLink *link : list)
  {
    if (link->myArg == nullptr || !link->myArg->isValueEqual(*arg))
      continue;
    if (!isCondition)
      return link;
    if (link->myValueType == int(arg->getType()) && link->myOperator == op &&
        link->myValueText == value)
      return link;
  }
  return nullptr;
}
