#ifndef KXQPOSTBATCH_H
#define KXQPOSTBATCH_H

#include <vector>

class QEvent;
class QObject;

/// Events for GUI-thread objects that a worker thread gathers and hands over
/// together. Posted one by one, each event wakes the GUI thread, which then
/// takes it before the worker's next change, so a burst of changes gives as
/// many notifications. Between begin and flush the calling thread's events
/// wait in a batch that reaches the GUI thread in one event, in order. The
/// network thread opens one for its life and flushes it after each round
/// of turns (a pass, or the connections one wait found ready), so that a
/// robot's turn reaches the GUI thread whole; on other threads events are
/// posted as usual.
class KxQPostBatch
{
public:
  /// Opens a batch for the calling thread. With isTakingHandedOver, the
  /// events handed over by postHandedOver on this thread join it too (they
  /// then wait for its flush: for a batch flushed before anyone else can
  /// reach the receiver).
  static void begin(bool isTakingHandedOver = false);
  /// Hands the calling thread's batch to the GUI thread.
  static void flush();
  /// Flushes and closes the calling thread's batch.
  static void end();
  /// Whether the calling thread has a batch open.
  static bool isOpen();

  /// Opens a batch for its life when asked and the calling thread has none
  /// open; a batch already open is left to its owner.
  class Scope
  {
  public:
    explicit Scope(bool isWanted = true, bool isTakingHandedOver = false)
        : myIsOwn(isWanted && !isOpen())
    {
      if (myIsOwn)
        begin(isTakingHandedOver);
    }
    ~Scope()
    {
      if (myIsOwn)
        end();
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

  private:
    const bool myIsOwn;
  };
  /// Takes the event into the calling thread's batch, or posts it when the
  /// thread has none. The event is owned from here on.
  static void post(QObject *receiver, QEvent *event);
  /// Takes into the calling thread's open batch an event that stays the
  /// caller's and is sent as it is, unchanged by its receiver, to each
  /// receiver it is posted for (the same notice for the many objects a load
  /// makes, none made and freed for each); make gives an event of the
  /// receiver's own where it must be posted on. False, taking nothing, when
  /// the thread has no batch open. GUI-thread receivers; the event outlives
  /// every batch.
  static bool postShared(QObject *receiver, QEvent *event, QEvent *(*make)());
  /// As post, but for a receiver of the GUI thread the queue holds the
  /// event for it, not the event itself: deleting the receiver then costs
  /// no search of the thread's queue (Qt searches it for every deleted
  /// object with events of its own queued, which makes deleting many
  /// quadratic), and an event whose receiver has gone is dropped. The
  /// order of all posted events is kept.
  static void postGuarded(QObject *receiver, QEvent *event);
  /// Events one receiver gathered while it lived on a thread without an
  /// event loop, handed on as it moves to another thread. They reach the
  /// GUI thread together, in order: sent there when the receiver lives
  /// there by then, else posted to its thread in the same order; dropped
  /// if it has gone. The events are owned from here on. A batch opened
  /// to take them takes them instead.
  static void postHandedOver(QObject *receiver, std::vector<QEvent *> &&events);
};

#endif // KXQPOSTBATCH_H
