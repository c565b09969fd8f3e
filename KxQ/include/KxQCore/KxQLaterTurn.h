#ifndef KXQLATERTURN_H
#define KXQLATERTURN_H

#include <QElapsedTimer>

#include <functional>
#include <memory>

class QObject;

/// Runs a piece of GUI-thread work at a later turn of the event loop, from a
/// timer: a posted call would run in the same pass over the posted events
/// as the work before it, with no timer or input between them. A timer that
/// fires late (other work ran since it was asked for: a repaint, a window's
/// own handling of something), or finds other work waiting, lets the loop
/// turn first, a bounded number of times: the loop's timers and input then
/// come between two long pieces of work, and a busy loop still gets this
/// one done. Work due straight after another long piece (its own kind, or
/// work that said so) lets the loop's due timers go first, a bounded number
/// of times: two long pieces back to back would hold the loop as one.
/// Work that was put off goes before the thread's work asked after it.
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
    PASSES_MAX = 2,
    /// Work that held the loop this long (ms) is a long piece.
    LONG_MSEC = 4,
    /// Work due within this much (us) of a long piece's end came straight
    /// after it.
    BREAK_USEC = 2000,
    /// The times a piece of work lets the due timers go first at most.
    YIELDS_MAX = 4,
    /// The times a piece of work lets work asked before it and put off go
    /// first at most: about the turns that work can still let pass.
    DEFERS_MAX = PASSES_MAX + YIELDS_MAX + 1
  };
  /// Runs work on context's thread at a later turn; nothing when context
  /// has gone by then.
  static void run(QObject *context, std::function<void()> work);
  /// How long the running piece of work waited for its turn since it was
  /// asked for (ms): other work of the loop ran meanwhile, and a slice that
  /// takes it off its own time keeps the loop's turn short.
  static qint64 waitedMsec();
  /// Tells that a long piece of work on the calling thread (a paint, a
  /// slice of another kind) ends now.
  static void noteLongWorkEnded();

  /// Times the piece of work of its scope, and tells as it ends if it was
  /// long.
  class TimedPiece
  {
  public:
    TimedPiece() { myClock.start(); }
    ~TimedPiece()
    {
      if (myClock.elapsed() >= LONG_MSEC)
        noteLongWorkEnded();
    }
    TimedPiece(const TimedPiece &) = delete;
    TimedPiece &operator=(const TimedPiece &) = delete;

  private:
    QElapsedTimer myClock;
  };

private:
  class Waiting;
  /// The times a piece of work was put off, by reason.
  struct Counts
  {
    int passes = 0;
    int yields = 0;
    int defers = 0;
  };
  static void start(QObject *context, std::function<void()> work, QElapsedTimer firstAsked,
                    quint64 ticket, std::shared_ptr<Waiting> waiting, Counts counts);
};

#endif // KXQLATERTURN_H
