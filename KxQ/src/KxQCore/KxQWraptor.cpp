#include "KxQCore/KxQWraptor.h"

#include "base/KxFunctor.h"

namespace
{
/// Calls the functor with the owner and the values when it takes them,
/// otherwise without arguments.
template <typename Typed, typename... Args>
void invokeWith(KxFunctor *functor, QObject *owner, Args... args)
{
  if (functor == nullptr)
    return;
  if (Typed *f = dynamic_cast<Typed *>(functor))
    f->invoke(owner, args...);
  else
    functor->invoke();
}
} // namespace

KxQWraptor::KxQWraptor(QObject *owner, KxFunctor *functor)
    : QObject(nullptr), myOwner(owner), myFunctor(functor)
{
}

KxQWraptor::~KxQWraptor()
{
  delete myFunctor;
  myFunctor = nullptr;
}

KxFunctor *KxQWraptor::functor() const
{
  return myFunctor;
}

KxFunctor *KxQWraptor::detachFunctor()
{
  KxFunctor *functor = myFunctor;
  myFunctor = nullptr;
  return functor;
}

void KxQWraptor::invoke()
{
  invokeWith<KxFunctor1<QObject *>>(myFunctor, myOwner);
}

void KxQBoolWraptor::invoke(bool b)
{
  invokeWith<KxFunctor2<QObject *, bool>>(myFunctor, myOwner, b);
}

void KxQIntWraptor::invoke(int i)
{
  invokeWith<KxFunctor2<QObject *, int>>(myFunctor, myOwner, i);
}

void KxQStringWraptor::invoke(QString s)
{
  invokeWith<KxFunctor2<QObject *, QString>>(myFunctor, myOwner, s);
}

void KxQSystemEventWraptor::invoke()
{
  KxQWraptor::invoke();
}

void KxQSystemEventWraptor::invoke(bool b)
{
  invokeWith<KxFunctor2<QObject *, bool>>(myFunctor, myOwner, b);
}

void KxQSystemEventWraptor::invoke(QPoint pt, int state, int other)
{
  invokeWith<KxFunctor4<QObject *, QPoint, int, int>>(myFunctor, myOwner, pt, state, other);
}

void KxQSystemEventWraptor::invoke(QString text, int state, int key)
{
  invokeWith<KxFunctor4<QObject *, QString, int, int>>(myFunctor, myOwner, text, state, key);
}
