#include "KxQCore/KxQSystemEventFunctorImpl.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWraptor.h"

namespace
{
const char *UNIT = "KxQCore/KxQSystemEventFunctorImpl";
typedef KxFunctor4<QObject *, QPoint, int, int> MouseFunctor;
typedef KxFunctor4<QObject *, QString, int, int> KeyFunctor;
} // namespace

KxQSystemEventFunctorImpl::KxQSystemEventFunctorImpl(QObject *owner) : KxQFunctorImpl(owner) {}

KxQSystemEventFunctorImpl::~KxQSystemEventFunctorImpl() = default;

bool KxQSystemEventFunctorImpl::connectEventWraptor(const char *signalName, KxFunctor *functor,
                                                    const char *slot)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  return connectWraptor(signalName, functor, new KxQSystemEventWraptor(myOwner, functor), slot);
}

bool KxQSystemEventFunctorImpl::connectObjectFunctor(const char *signalName,
                                                     KxFunctor1<QObject *> *functor)
{
  return connectEventWraptor(signalName, functor, "1invoke()");
}

bool KxQSystemEventFunctorImpl::connectFunctor(const char *signalName, KxFunctor *functor)
{
  KXQ_ASSERT_TEXT(signalName != nullptr, "signalName", UNIT);
  if (functor == nullptr)
    return false;
  if (signalName != nullptr)
  {
    if (dynamic_cast<MouseFunctor *>(functor) != nullptr)
    {
      if (tryConnectWraptor(signalName, new KxQSystemEventWraptor(myOwner, functor),
                            "1invoke(QPoint,int,int)"))
        return true;
    }
    else if (dynamic_cast<KeyFunctor *>(functor) != nullptr)
    {
      if (tryConnectWraptor(signalName, new KxQSystemEventWraptor(myOwner, functor),
                            "1invoke(QString,int,int)"))
        return true;
    }
  }
  if (KxFunctor1<QObject *> *objectFunctor = dynamic_cast<KxFunctor1<QObject *> *>(functor))
    return KxQSystemEventFunctorImpl::connectObjectFunctor(signalName, objectFunctor);
  return KxQFunctorImpl::connectFunctor(signalName, functor);
}

bool KxQSystemEventFunctorImpl::connectKeyFunctor(const char *signalName, KxFunctor *functor)
{
  return connectEventWraptor(signalName, functor, "1invoke(const QString &, int, int)");
}

bool KxQSystemEventFunctorImpl::connectMouseFunctor(const char *signalName, KxFunctor *functor)
{
  return connectEventWraptor(signalName, functor, "1invoke(QPoint, int, int)");
}

bool KxQSystemEventFunctorImpl::connectBoolEventFunctor(const char *signalName, KxFunctor *functor)
{
  return connectEventWraptor(signalName, functor, "1invoke(bool)");
}
