#include "KxQCore/KxQWraptor.h"

#include "base/KxFunctor.h"

KxQWraptor::KxQWraptor(QObject* owner, KxFunctor* functor)
  : QObject(nullptr), myOwner(owner), myFunctor(functor)
{
}

KxQWraptor::~KxQWraptor()
{
  delete myFunctor;
  myFunctor = nullptr;
}

KxFunctor* KxQWraptor::functor() const
{
  return myFunctor;
}

KxFunctor* KxQWraptor::detachFunctor()
{
  KxFunctor* functor = myFunctor;
  myFunctor = nullptr;
  return functor;
}

void KxQWraptor::invoke()
{
  if (myFunctor == nullptr)
    return;
  if (KxFunctor1<QObject*>* f = dynamic_cast<KxFunctor1<QObject*>*>(myFunctor))
    f->invoke(myOwner);
  else
    myFunctor->invoke();
}

void KxQBoolWraptor::invoke(bool b)
{
  if (myFunctor == nullptr)
    return;
  if (KxFunctor2<QObject*, bool>* f = dynamic_cast<KxFunctor2<QObject*, bool>*>(myFunctor))
    f->invoke(myOwner, b);
  else
    myFunctor->invoke();
}

void KxQIntWraptor::invoke(int i)
{
  if (myFunctor == nullptr)
    return;
  if (KxFunctor2<QObject*, int>* f = dynamic_cast<KxFunctor2<QObject*, int>*>(myFunctor))
    f->invoke(myOwner, i);
  else
    myFunctor->invoke();
}

void KxQStringWraptor::invoke(QString s)
{
  if (myFunctor == nullptr)
    return;
  if (KxFunctor2<QObject*, QString>* f = dynamic_cast<KxFunctor2<QObject*, QString>*>(myFunctor))
    f->invoke(myOwner, QString(s));
  else
    myFunctor->invoke();
}

void KxQSystemEventWraptor::invoke()
{
  KxQWraptor::invoke();
}

void KxQSystemEventWraptor::invoke(bool b)
{
  if (myFunctor == nullptr)
    return;
  if (KxFunctor2<QObject*, bool>* f = dynamic_cast<KxFunctor2<QObject*, bool>*>(myFunctor))
    f->invoke(myOwner, b);
  else
    myFunctor->invoke();
}

void KxQSystemEventWraptor::invoke(QPoint pt, int state, int other)
{
  if (myFunctor == nullptr)
    return;
  typedef KxFunctor4<QObject*, QPoint, int, int> MouseFunctor;
  if (MouseFunctor* f = dynamic_cast<MouseFunctor*>(myFunctor))
    f->invoke(myOwner, pt, state, other);
  else
    myFunctor->invoke();
}

void KxQSystemEventWraptor::invoke(QString text, int state, int key)
{
  if (myFunctor == nullptr)
    return;
  typedef KxFunctor4<QObject*, QString, int, int> KeyFunctor;
  if (KeyFunctor* f = dynamic_cast<KeyFunctor*>(myFunctor))
    f->invoke(myOwner, text, state, key);
  else
    myFunctor->invoke();
}
