#ifndef KXQEMITSIGNALEVENT_H
#define KXQEMITSIGNALEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QList>
#include <QVariant>

/// Event that asks its receiver to emit the signal named by a code in the
/// receiver's own thread. Owns its argument objects.
class KxQEmitSignalEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 1578
  };

  KxQEmitSignalEvent(int signalCode, QVariant *arg1 = nullptr, QVariant *arg2 = nullptr,
                     QVariant *arg3 = nullptr);
  ~KxQEmitSignalEvent() override;

  KxQEmitSignalEvent(const KxQEmitSignalEvent &) = delete;
  KxQEmitSignalEvent &operator=(const KxQEmitSignalEvent &) = delete;

  int mySignalCode;
  QVariant *myArg1;
  QVariant *myArg2;
  QVariant *myArg3;
  /// Further arguments, for senders that need more than three; owned.
  QList<QVariant> *myArgs;
};

/// A signal event that holds its two arguments itself: one allocation
/// instead of three. An invalid argument is passed as none.
class KxQHeldArgsSignalEvent : public KxQEmitSignalEvent
{
public:
  KxQHeldArgsSignalEvent(int signalCode, const QVariant &first, const QVariant &second)
      : KxQEmitSignalEvent(signalCode), myFirst(first), mySecond(second)
  {
    myArg1 = first.isValid() ? &myFirst : nullptr;
    myArg2 = second.isValid() ? &mySecond : nullptr;
  }
  ~KxQHeldArgsSignalEvent() override
  {
    // Not the base's to delete.
    myArg1 = nullptr;
    myArg2 = nullptr;
  }
  KxQHeldArgsSignalEvent(const KxQHeldArgsSignalEvent &) = delete;
  KxQHeldArgsSignalEvent &operator=(const KxQHeldArgsSignalEvent &) = delete;

private:
  QVariant myFirst;
  QVariant mySecond;
};

#endif // KXQEMITSIGNALEVENT_H
