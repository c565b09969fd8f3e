#include "KxQCore/KxQLaterTurn.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace
{
/// When this thread's last long piece of work ended (invalid: none yet).
thread_local QElapsedTimer ourSinceLongWork;
/// How long the running piece waited for its turn (ms).
thread_local qint64 ourWaitedMsec = 0;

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

void KxQLaterTurn::run(QObject *context, std::function<void()> work)
{
  QElapsedTimer asked;
  asked.start();
  start(context, std::move(work), asked, 0, 0);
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
                         int passes, int yields)
{
  QElapsedTimer asked;
  asked.start();
  QTimer::singleShot(WAIT_MSEC, context,
                     [context, work = std::move(work), firstAsked, asked, passes, yields]() mutable
                     {
                       // Straight after another long piece: the loop's timers that came
                       // due meanwhile go first.
                       if (yields < YIELDS_MAX && isRightAfterLongWork())
                       {
                         start(context, std::move(work), firstAsked, passes, yields + 1);
                         return;
                       }
                       if (passes < PASSES_MAX &&
                           (asked.elapsed() >= WAIT_MSEC + LATE_MSEC || isOtherWorkReady(context)))
                       {
                         start(context, std::move(work), firstAsked, passes + 1, yields);
                         return;
                       }
                       const qint64 waited = ourWaitedMsec;
                       ourWaitedMsec = firstAsked.elapsed();
                       const TimedPiece piece;
                       work();
                       ourWaitedMsec = waited;
                     });
}
