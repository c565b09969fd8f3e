#include "KxQCore/KxQLaterTurn.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <set>
#include <utility>

namespace
{
/// When this thread's last long piece of work ended (invalid: none yet).
thread_local QElapsedTimer ourSinceLongWork;
/// How long the running piece waited for its turn (ms).
thread_local qint64 ourWaitedMsec = 0;

/// The number of the next work asked for, on any thread: the lower, the
/// earlier asked.
std::atomic<quint64> ourNextTicket{1};
/// The numbers of this thread's work that was put off and waits for its
/// turn.
thread_local std::set<quint64> ourWaiting;

/// Whether work asked for before ticket was put off and waits for its turn.
bool isEarlierWorkWaiting(quint64 ticket)
{
  return !ourWaiting.empty() && *ourWaiting.begin() < ticket;
}

/// Whether a long piece of work ended just now: the loop went on from it
/// without a break.
bool isRightAfterLongWork()
{
  return ourSinceLongWork.isValid() &&
         ourSinceLongWork.nsecsElapsed() < qint64(KxQLaterTurn::BREAK_USEC) * 1000;
}

/// Whether the loop of context's thread has other work ready (posted
/// events, due timers, input).
bool isOtherWorkReady(QObject *context)
{
  QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(context->thread());
  return dispatcher != nullptr && dispatcher->hasPendingEvents();
}
} // namespace

/// Work of ticket that waits for its turn, while it is kept: the thread's
/// later work lets it go first.
class KxQLaterTurn::Waiting
{
public:
  explicit Waiting(quint64 ticket) : myTicket(ticket), myThread(QThread::currentThread())
  {
    ourWaiting.insert(ticket);
  }
  ~Waiting()
  {
    // Kept by the work's timer, which goes with its thread's context.
    if (QThread::currentThread() == myThread)
      ourWaiting.erase(myTicket);
  }
  Waiting(const Waiting &) = delete;
  Waiting &operator=(const Waiting &) = delete;

private:
  quint64 myTicket;
  QThread *myThread;
};

void KxQLaterTurn::run(QObject *context, std::function<void()> work)
{
  QElapsedTimer asked;
  asked.start();
  start(context, std::move(work), asked, ourNextTicket.fetch_add(1), nullptr, Counts{});
}

qint64 KxQLaterTurn::waitedMsec()
{
  return ourWaitedMsec;
}

void KxQLaterTurn::noteLongWorkEnded()
{
  ourSinceLongWork.start();
}

void KxQLaterTurn::start(QObject *context, std::function<void()> work, QElapsedTimer firstAsked,
                         quint64 ticket, std::shared_ptr<Waiting> waiting, Counts counts)
{
  QElapsedTimer asked;
  asked.start();
  QTimer::singleShot(WAIT_MSEC, context,
                     [context, work = std::move(work), firstAsked, asked, ticket,
                      waiting = std::move(waiting), counts]() mutable
                     {
                       const auto putOff = [&]
                       {
                         if (waiting == nullptr)
                           waiting = std::make_shared<Waiting>(ticket);
                         start(context, std::move(work), firstAsked, ticket, std::move(waiting),
                               counts);
                       };
                       // Straight after another long piece: the loop's timers that came
                       // due meanwhile go first.
                       if (counts.yields < YIELDS_MAX && isRightAfterLongWork())
                       {
                         ++counts.yields;
                         putOff();
                         return;
                       }
                       if (counts.passes < PASSES_MAX &&
                           (asked.elapsed() >= WAIT_MSEC + LATE_MSEC || isOtherWorkReady(context)))
                       {
                         ++counts.passes;
                         putOff();
                         return;
                       }
                       // Work asked for earlier and put off goes first: a run of long
                       // pieces asked one after another would otherwise use up its
                       // yields, and it would then run straight after one of them.
                       if (counts.defers < DEFERS_MAX && isEarlierWorkWaiting(ticket))
                       {
                         ++counts.defers;
                         putOff();
                         return;
                       }
                       waiting.reset();
                       const qint64 waited = ourWaitedMsec;
                       ourWaitedMsec = firstAsked.elapsed();
                       const TimedPiece piece;
                       work();
                       ourWaitedMsec = waited;
                     });
}
