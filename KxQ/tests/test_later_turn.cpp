// Work asked for at a later loop turn lets the loop's other timers run first
// when it comes late, and still runs when every turn is busy.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLaterTurn.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
/// Work of the GUI thread that holds it for msec.
void holdThread(int msec)
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < msec)
  {
  }
}
} // namespace

TEST(LaterTurn, ALateTurnLetsTheLoopsTimersGoFirstAndTheWorkStillRuns)
{
  QObject context;
  std::string order;
  // A timer of the loop due after the work's: a plain timer would run the
  // work first, back to back with the long piece before it.
  KxQLaterTurn::run(&context, [&] { order += "work;"; });
  QTimer::singleShot(3, &context, [&] { order += "timer;"; });
  holdThread(20);
  ASSERT_TRUE(kxqtest::waitFor([&] { return order.find("work;") != std::string::npos; }));
  EXPECT_EQ(order, "timer;work;");

  // Every turn busy: the work runs all the same, after a bounded number of
  // turns.
  order.clear();
  KxQLaterTurn::run(&context, [&] { order += "work;"; });
  int turns = 0;
  while (order.empty() && turns < 50)
  {
    holdThread(KxQLaterTurn::WAIT_MSEC + KxQLaterTurn::LATE_MSEC + 5);
    QCoreApplication::processEvents();
    ++turns;
  }
  EXPECT_EQ(order, "work;");
  EXPECT_LE(turns, KxQLaterTurn::PASSES_MAX + 1);

  // Nothing runs once the context has gone.
  auto gone = std::make_unique<QObject>();
  bool isRun = false;
  KxQLaterTurn::run(gone.get(), [&] { isRun = true; });
  gone.reset();
  holdThread(10);
  kxqtest::flushEvents();
  EXPECT_FALSE(isRun);
}

TEST(LaterTurn, WorkDueStraightAfterALongPieceLetsADueTimerGoFirst)
{
  QObject context;
  std::string order;
  KxQLaterTurn::run(&context, [&] { order += "work;"; });
  // The work's late turns used up on busy passes: lateness alone no longer
  // puts it off.
  for (int pass = 0; pass < KxQLaterTurn::PASSES_MAX; ++pass)
  {
    holdThread(KxQLaterTurn::WAIT_MSEC + KxQLaterTurn::LATE_MSEC + 2);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(order, "");
  // A timer due after the work's, and a long piece (a paint) that ends just
  // as both are due: the timer goes first.
  QTimer::singleShot(KxQLaterTurn::WAIT_MSEC + 2, &context, [&] { order += "timer;"; });
  {
    const KxQLaterTurn::TimedPiece paint;
    holdThread(KxQLaterTurn::LONG_MSEC + 4);
  }
  ASSERT_TRUE(kxqtest::waitFor([&] { return order.find("work;") != std::string::npos; }));
  EXPECT_EQ(order, "timer;work;");
}

TEST(LaterTurn, WorkPutOffGoesBeforeARunOfLongPiecesAskedAfterIt)
{
  // A run of long pieces, each asking for the next as it ends (a map's
  // items made slice by slice), and a long piece of other work asked for
  // during the run.
  QObject context;
  QElapsedTimer clock;
  clock.start();
  int left = 12;
  qint64 pieceEnded = -1;
  qint64 otherBegan = -1;
  qint64 pieceEndedBefore = -1;
  int piecesBefore = -1;
  std::function<void()> piece = [&]
  {
    if (left == 10)
      KxQLaterTurn::run(&context,
                        [&]
                        {
                          otherBegan = clock.nsecsElapsed();
                          pieceEndedBefore = pieceEnded;
                          piecesBefore = 12 - left;
                          holdThread(KxQLaterTurn::LONG_MSEC + 6);
                        });
    holdThread(KxQLaterTurn::LONG_MSEC + 6);
    pieceEnded = clock.nsecsElapsed();
    if (--left > 0)
      KxQLaterTurn::run(&context, piece);
  };
  KxQLaterTurn::run(&context, piece);
  ASSERT_TRUE(kxqtest::waitFor([&] { return left == 0; }));
  // The other work ran during the run, and not straight after a piece: the
  // loop went on from that piece with a break first.
  ASSERT_GE(otherBegan, 0);
  EXPECT_LT(piecesBefore, 12);
  EXPECT_GE(otherBegan - pieceEndedBefore, qint64(KxQLaterTurn::BREAK_USEC) * 1000)
      << "after " << piecesBefore << " pieces";
}
