#include "KxQCore/KxQLaterTurn.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace
{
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
  start(context, std::move(work), 0);
}

void KxQLaterTurn::start(QObject *context, std::function<void()> work, int passes)
{
  QElapsedTimer asked;
  asked.start();
  QTimer::singleShot(WAIT_MSEC, context,
                     [context, work = std::move(work), asked, passes]() mutable
                     {
                       if (passes < PASSES_MAX &&
                           (asked.elapsed() >= WAIT_MSEC + LATE_MSEC || isOtherWorkReady(context)))
                       {
                         start(context, std::move(work), passes + 1);
                         return;
                       }
                       work();
                     });
}
