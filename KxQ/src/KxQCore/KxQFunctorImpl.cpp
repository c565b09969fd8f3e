#include "KxQCore/KxQFunctorImpl.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWraptor.h"

#include <QObject>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQCore/KxQFunctorImpl";
}

KxQFunctorImpl::KxQFunctorImpl(QObject *owner)
    : myOwner(owner), myConnections(new std::multimap<QString, KxQWraptor *>())
{
  KXQ_ASSERT_TEXT(owner != nullptr, "obj", UNIT);
}

KxQFunctorImpl::~KxQFunctorImpl()
{
  for (auto it = myConnections->begin(); it != myConnections->end();)
  {
    if (myOwner != nullptr)
      QObject::disconnect(myOwner, nullptr, it->second, nullptr);
    delete it->second;
    it = myConnections->erase(it);
  }
  delete myConnections;
}

bool KxQFunctorImpl::connectWraptor(const char *signalName, KxFunctor *functor, KxQWraptor *wraptor,
                                    const char *slotName)
{
  const bool okSignal = KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  const bool okFunctor = KXQ_ASSERT_TEXT(functor != nullptr, "functor", UNIT);
  const bool okWraptor = KXQ_ASSERT_TEXT(wraptor != nullptr, "wraptor", UNIT);
  const bool okSlot = KXQ_ASSERT_TEXT(slotName != nullptr, "slotName", UNIT);
  if (!okSignal || !okFunctor || !okWraptor || !okSlot || myOwner == nullptr)
  {
    delete wraptor;
    return false;
  }
  if (!QObject::connect(myOwner, signalName, wraptor, slotName, Qt::AutoConnection))
  {
    delete wraptor;
    return false;
  }
  myConnections->insert(std::make_pair(QString::fromLatin1(signalName), wraptor));
  return true;
}

bool KxQFunctorImpl::tryConnectWraptor(const char *signalName, KxQWraptor *wraptor,
                                       const char *slotName)
{
  if (myOwner == nullptr || !QObject::connect(myOwner, signalName, wraptor, slotName))
  {
    // The functor stays with the caller for the fall-back attempt.
    wraptor->detachFunctor();
    delete wraptor;
    return false;
  }
  myConnections->insert(std::make_pair(QString::fromLatin1(signalName), wraptor));
  return true;
}

bool KxQFunctorImpl::connectObjectFunctor(const char *signalName, KxFunctor1<QObject *> *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQWraptor(myOwner, functor), "1invoke()");
}

bool KxQFunctorImpl::connectFunctor(const char *signalName, KxFunctor *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQWraptor(myOwner, functor), "1invoke()");
}

bool KxQFunctorImpl::connectBoolFunctor(const char *signalName,
                                        KxFunctor2<QObject *, bool> *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQBoolWraptor(myOwner, functor), "1invoke(bool)");
}

bool KxQFunctorImpl::connectIntFunctor(const char *signalName, KxFunctor2<QObject *, int> *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQIntWraptor(myOwner, functor), "1invoke(int)");
}

bool KxQFunctorImpl::connectStringFunctor(const char *signalName,
                                          KxFunctor2<QObject *, QString> *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQStringWraptor(myOwner, functor),
                        "1invoke(const QString &)");
}

bool KxQFunctorImpl::connectTypedFunctor(const char *signalName, KxFunctor *functor, int argFlags)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  if (signalName != nullptr)
  {
    if ((argFlags & ARG_BOOL) != 0 && dynamic_cast<KxFunctor2<QObject *, bool> *>(functor))
    {
      if (tryConnectWraptor(signalName, new KxQBoolWraptor(myOwner, functor), "1invoke(bool)"))
        return true;
    }
    else if ((argFlags & ARG_INT) != 0 && dynamic_cast<KxFunctor2<QObject *, int> *>(functor))
    {
      if (tryConnectWraptor(signalName, new KxQIntWraptor(myOwner, functor), "1invoke(int)"))
        return true;
    }
    else if ((argFlags & ARG_STRING) != 0)
    {
      if (dynamic_cast<KxFunctor2<QObject *, QString> *>(functor) &&
          tryConnectWraptor(signalName, new KxQStringWraptor(myOwner, functor),
                            "1invoke(const QString &)"))
        return true;
    }
  }
  if (KxFunctor1<QObject *> *objectFunctor = dynamic_cast<KxFunctor1<QObject *> *>(functor))
    return connectObjectFunctor(signalName, objectFunctor);
  return KxQFunctorImpl::connectFunctor(signalName, functor);
}

void KxQFunctorImpl::removeEntry(std::multimap<QString, KxQWraptor *>::iterator it,
                                 const char *signalName, bool keepFunctor, bool *removed)
{
  KxQWraptor *wraptor = it->second;
  if (myOwner != nullptr && QObject::disconnect(myOwner, signalName, wraptor, nullptr))
    *removed = true;
  myConnections->erase(it);
  if (keepFunctor)
    wraptor->detachFunctor();
  delete wraptor;
}

bool KxQFunctorImpl::disconnectFunctor(const char *signalName, KxFunctor *functor,
                                       bool deleteFunctor)
{
  if (!KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT))
    return false;
  bool removed = false;
  const QString key = QString::fromLatin1(signalName);
  auto it = myConnections->lower_bound(key);
  while (it != myConnections->end() && it->first == key)
  {
    if (functor != nullptr && it->second->functor() != functor)
    {
      ++it;
      continue;
    }
    auto next = std::next(it);
    removeEntry(it, signalName, !deleteFunctor, &removed);
    if (functor != nullptr)
      break;
    it = next;
  }
  return removed;
}

bool KxQFunctorImpl::removeFunctor(KxFunctor *functor, bool keepFunctor)
{
  if (functor == nullptr)
    return disconnectSignal(nullptr, false);
  bool removed = false;
  bool found = true;
  while (found)
  {
    found = false;
    for (auto it = myConnections->begin(); it != myConnections->end(); ++it)
    {
      if (it->second->functor() == functor)
      {
        const QByteArray name = it->first.toLatin1();
        removeEntry(it, name.constData(), keepFunctor, &removed);
        found = true;
        break;
      }
    }
  }
  return removed;
}

bool KxQFunctorImpl::disconnectSignal(const char *signalName, bool keepFunctor)
{
  bool removed = false;
  if (signalName == nullptr)
  {
    while (!myConnections->empty())
      removeEntry(myConnections->begin(), nullptr, keepFunctor, &removed);
    return removed;
  }
  const QString key = QString::fromLatin1(signalName);
  auto it = myConnections->lower_bound(key);
  while (it != myConnections->end() && it->first == key)
  {
    auto next = std::next(it);
    removeEntry(it, signalName, keepFunctor, &removed);
    it = next;
  }
  return removed;
}

bool KxQFunctorImpl::hasFunctor(const char *signalName, KxFunctor *functor)
{
  if (!KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(functor != nullptr, "functor", UNIT))
    return false;
  const auto range = myConnections->equal_range(QString::fromLatin1(signalName));
  for (auto it = range.first; it != range.second; ++it)
  {
    if (it->second->functor() == functor)
      return true;
  }
  return false;
}

void KxQFunctorImpl::dumpFunctors()
{
  const char *className = myOwner != nullptr ? myOwner->metaObject()->className() : "";
  const QByteArray objectName = myOwner != nullptr ? myOwner->objectName().toUtf8() : QByteArray();
  if (myConnections->empty())
  {
    qDebug("OBJECT %s::%s contains no functors", className, objectName.constData());
    return;
  }
  qDebug("OBJECT %s::%s contains the following functors:", className, objectName.constData());
  for (const auto &entry : *myConnections)
    qDebug("    - Functor: %p  -->  Signal: %s", static_cast<void *>(entry.second->functor()),
           entry.first.toUtf8().constData());
}

void KxQFunctorImpl::dumpObjectInfo()
{
  if (myOwner != nullptr)
    myOwner->dumpObjectInfo();
  dumpFunctors();
}
