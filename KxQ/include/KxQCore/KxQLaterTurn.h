#ifndef KXQLATERTURN_H
#define KXQLATERTURN_H

#include <functional>

class QObject;

/// Runs a piece of GUI-thread work at a later turn of the event loop, from a
/// timer: a posted call would run in the same pass over the posted events
/// as the work before it, with no timer or input between them. A timer that
/// fires late (other work ran since it was asked for: a repaint, a window's
/// own handling of something), or finds other work waiting, lets the loop
/// turn first, a bounded number of times: the loop's timers and input then
/// come between two long pieces of work, and a busy loop still gets this
/// one done.
class KxQLaterTurn
{
public:
  enum
  {
    /// The timer's wait (ms).
    WAIT_MSEC = 1,
    /// A timer later than its wait by this much (ms) lets the loop turn:
    /// about the work that, with a slice of 20 ms after it, stays well
    /// within a stall; a loaded machine's timers are often a few ms late.
    LATE_MSEC = 10,
    /// The turns a piece of work lets pass at most.
    PASSES_MAX = 2
  };
  /// Runs work on context's thread at a later turn; nothing when context
  /// has gone by then.
  static void run(QObject *context, std::function<void()> work);

private:
  static void start(QObject *context, std::function<void()> work, int passes);
};

#endif // KXQLATERTURN_H
