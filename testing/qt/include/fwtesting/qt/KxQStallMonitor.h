#ifndef KXQSTALLMONITOR_H
#define KXQSTALLMONITOR_H

// How responsive the GUI thread stays: a timer on that thread ticks every
// few milliseconds; the longest gap between two ticks is the thread's
// longest stall, and every gap over STALL_MSEC is a stall a user feels.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace kxqtest
{
class StallMonitor
{
public:
  enum
  {
    /// The timer's period.
    TICK_MSEC = 10,
    /// A gap longer than this counts as a stall.
    STALL_MSEC = 50
  };

  explicit StallMonitor(int tickMsec = TICK_MSEC)
  {
    myTimer.setTimerType(Qt::PreciseTimer);
    myTimer.setInterval(tickMsec);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { tick(); });
  }

  /// Starts measuring from now; what was recorded before is dropped.
  /// Call on the GUI thread.
  void start()
  {
    myLongestNsec = 0;
    myStallCount = 0;
    myTickCount = 0;
    mySinceTick.start();
    myTimer.start();
  }

  /// Ends measuring; the gap from the last tick until now counts too.
  void stop()
  {
    if (!myTimer.isActive())
      return;
    record();
    myTimer.stop();
  }

  bool isRunning() const { return myTimer.isActive(); }
  /// The longest gap between two ticks so far, in milliseconds.
  double longestGapMs() const { return double(myLongestNsec) / 1e6; }
  /// Gaps over STALL_MSEC so far.
  int stallCount() const { return myStallCount; }
  long tickCount() const { return myTickCount; }

  /// One line for a benchmark's output: what, then the figures.
  void print(const char* what) const
  {
    std::printf("%s: longest GUI stall %.1f ms, %d stalls over %d ms\n", what, longestGapMs(),
                myStallCount, int(STALL_MSEC));
    std::fflush(stdout);
  }

private:
  void tick()
  {
    record();
    ++myTickCount;
  }

  void record()
  {
    const qint64 gap = mySinceTick.nsecsElapsed();
    mySinceTick.restart();
    myLongestNsec = std::max(myLongestNsec, gap);
    if (gap > qint64(STALL_MSEC) * 1000000)
      ++myStallCount;
  }

  QTimer myTimer;
  QElapsedTimer mySinceTick;
  qint64 myLongestNsec = 0;
  int myStallCount = 0;
  long myTickCount = 0;
};
} // namespace kxqtest

#endif // KXQSTALLMONITOR_H
