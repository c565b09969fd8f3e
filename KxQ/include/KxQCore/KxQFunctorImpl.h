#ifndef KXQFUNCTORIMPL_H
#define KXQFUNCTORIMPL_H

#include "base/KxFunctor.h"

#include <QString>

#include <map>

class KxQWraptor;
class QObject;

/// Lets a Qt object fire core functors from its own signals: one wraptor per
/// connected functor; the bridge owns the wraptors, each wraptor its functor.
class KxQFunctorImpl
{
public:
  enum ArgFlag
  {
    ARG_INT = 1,
    ARG_BOOL = 2,
    ARG_STRING = 4
  };

  explicit KxQFunctorImpl(QObject *owner);
  virtual ~KxQFunctorImpl();

  KxQFunctorImpl(const KxQFunctorImpl &) = delete;
  KxQFunctorImpl &operator=(const KxQFunctorImpl &) = delete;

  virtual bool connectWraptor(const char *signalName, KxFunctor *functor, KxQWraptor *wraptor,
                              const char *slotName);
  virtual bool connectObjectFunctor(const char *signalName, KxFunctor1<QObject *> *functor);
  virtual bool connectFunctor(const char *signalName, KxFunctor *functor);
  virtual bool disconnectFunctor(const char *signalName, KxFunctor *functor, bool deleteFunctor);
  virtual bool removeFunctor(KxFunctor *functor, bool keepFunctor);
  virtual bool disconnectSignal(const char *signalName, bool keepFunctor);
  virtual bool hasFunctor(const char *signalName, KxFunctor *functor);
  virtual void dumpFunctors();
  virtual void dumpObjectInfo();
  virtual bool connectTypedFunctor(const char *signalName, KxFunctor *functor, int argFlags);
  virtual bool connectBoolFunctor(const char *signalName, KxFunctor2<QObject *, bool> *functor);
  virtual bool connectIntFunctor(const char *signalName, KxFunctor2<QObject *, int> *functor);
  virtual bool connectStringFunctor(const char *signalName,
                                    KxFunctor2<QObject *, QString> *functor);

protected:
  /// Connects without deleting the functor when Qt refuses; used by the
  /// typed attempts that still have a fall-back.
  bool tryConnectWraptor(const char *signalName, KxQWraptor *wraptor, const char *slotName);
  void removeEntry(std::multimap<QString, KxQWraptor *>::iterator it, const char *signalName,
                   bool keepFunctor, bool *removed);

  QObject *myOwner;
  std::multimap<QString, KxQWraptor *> *myConnections;
};

#endif // KXQFUNCTORIMPL_H
