// The stall monitor of the benchmarks: the longest gap between its ticks on
// the GUI thread, and the gaps over 50 ms, the last one up to stop included.

#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace
{
/// Keeps the GUI thread busy, as a long piece of work on it would.
void holdGuiThread(int msec)
{
  QElapsedTimer held;
  held.start();
  while (held.elapsed() < msec)
  {
  }
}
} // namespace

TEST(StallMonitor, RecordsTheLongestGapAndEveryStall)
{
  kxqtest::StallMonitor monitor;
  monitor.start();
  ASSERT_TRUE(kxqtest::waitFor([&] { return monitor.tickCount() >= 3; }));
  holdGuiThread(150);
  const long ticks = monitor.tickCount();
  ASSERT_TRUE(kxqtest::waitFor([&] { return monitor.tickCount() >= ticks + 3; }));
  EXPECT_GE(monitor.longestGapMs(), 150);
  EXPECT_GE(monitor.stallCount(), 1);
  // A stall the timer has not yet ended counts when measuring stops.
  const int stalls = monitor.stallCount();
  holdGuiThread(80);
  monitor.stop();
  EXPECT_FALSE(monitor.isRunning());
  EXPECT_GE(monitor.stallCount(), stalls + 1);
  // Gaps of one tick are no stalls.
  EXPECT_LT(monitor.stallCount(), monitor.tickCount());

  // A new start forgets what was recorded.
  monitor.start();
  EXPECT_EQ(0, monitor.stallCount());
  EXPECT_EQ(0, monitor.longestGapMs());
  monitor.stop();
  EXPECT_LT(monitor.longestGapMs(), 50);
}
