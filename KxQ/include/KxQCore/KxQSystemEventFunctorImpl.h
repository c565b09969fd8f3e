#ifndef KXQSYSTEMEVENTFUNCTORIMPL_H
#define KXQSYSTEMEVENTFUNCTORIMPL_H

#include "KxQCore/KxQFunctorImpl.h"

/// Functor bridge of widgets that signal mouse, key and focus events.
class KxQSystemEventFunctorImpl : public KxQFunctorImpl
{
public:
  explicit KxQSystemEventFunctorImpl(QObject *owner);
  ~KxQSystemEventFunctorImpl() override;

  bool connectObjectFunctor(const char *signalName, KxFunctor1<QObject *> *functor) override;
  bool connectFunctor(const char *signalName, KxFunctor *functor) override;

  /// True while the key event being signalled is an automatic repeat.
  virtual bool isAutoRepeat() = 0;
  virtual bool connectKeyFunctor(const char *signalName, KxFunctor *functor);
  virtual bool connectMouseFunctor(const char *signalName, KxFunctor *functor);
  virtual bool connectBoolEventFunctor(const char *signalName, KxFunctor *functor);

private:
  /// Connects signalName to slot of a new event wraptor of functor.
  bool connectEventWraptor(const char *signalName, KxFunctor *functor, const char *slot);
};

#endif // KXQSYSTEMEVENTFUNCTORIMPL_H
