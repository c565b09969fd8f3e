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
#include <ctime>
#include <sys/resource.h>
#include <vector>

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

  /// One stall: when it ended (milliseconds since start()) and how long.
  struct Stall
  {
    double endMs;
    double gapMs;
    /// The GUI thread's own processor time in the gap.
    double cpuMs;
    /// The part of cpuMs spent in user mode: the thread's own work. A
    /// thread waiting on a contended lock that yields to the kernel over
    /// and over (a loaded sanitizer build's) adds system time only.
    double userMs;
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
    myStalls.clear();
    myIsPaused = false;
    myCpuAtTick = threadCpuNsec();
    myUserAtTick = threadUserNsec();
    mySinceStart.start();
    mySinceTick.start();
    myTimer.start();
  }

  /// Ends measuring; the gap from the last tick until now counts too.
  void stop()
  {
    if (!myTimer.isActive())
      return;
    if (!myIsPaused)
      record();
    myIsPaused = false;
    myTimer.stop();
  }

  /// Leaves out what the caller does until resume() (a test's own
  /// screenshot, say); the gap until now counts.
  void pause()
  {
    if (!myTimer.isActive() || myIsPaused)
      return;
    record();
    myIsPaused = true;
  }

  void resume()
  {
    if (!myIsPaused)
      return;
    myIsPaused = false;
    mySinceTick.restart();
    myCpuAtTick = threadCpuNsec();
    myUserAtTick = threadUserNsec();
  }

  bool isRunning() const { return myTimer.isActive(); }
  /// The longest gap between two ticks so far, in milliseconds.
  double longestGapMs() const { return double(myLongestNsec) / 1e6; }
  /// Gaps over STALL_MSEC so far.
  int stallCount() const { return myStallCount; }
  long tickCount() const { return myTickCount; }
  /// Every gap over STALL_MSEC, in the order they happened.
  const std::vector<Stall> &stalls() const { return myStalls; }
  /// The longest stalls, longest first, at most count of them.
  std::vector<Stall> longestStalls(size_t count) const
  {
    std::vector<Stall> sorted = myStalls;
    std::sort(sorted.begin(), sorted.end(),
              [](const Stall &a, const Stall &b) { return a.gapMs > b.gapMs; });
    if (sorted.size() > count)
      sorted.resize(count);
    return sorted;
  }

  /// One line on standard error (a benchmark's JSON on standard output
  /// stays clean): what, then the figures.
  void print(const char *what) const
  {
    std::fprintf(stderr, "%s: longest GUI stall %.1f ms, %d stalls over %d ms\n", what,
                 longestGapMs(), myStallCount, int(STALL_MSEC));
    std::fflush(stderr);
  }

  /// A line for each stall: its length, the GUI thread's busy time in it,
  /// and when it ended.
  void printStalls() const
  {
    for (const Stall &stall : myStalls)
      std::fprintf(
          stderr,
          "  stall %.0f ms (GUI busy %.0f ms, %.0f ms of it in user mode) ending at %.0f ms\n",
          stall.gapMs, stall.cpuMs, stall.userMs, stall.endMs);
    std::fflush(stderr);
  }

private:
  void tick()
  {
    if (myIsPaused)
      return;
    record();
    ++myTickCount;
  }

  void record()
  {
    const qint64 gap = mySinceTick.nsecsElapsed();
    mySinceTick.restart();
    const qint64 cpu = threadCpuNsec();
    const qint64 cpuGap = cpu - myCpuAtTick;
    myCpuAtTick = cpu;
    const qint64 user = threadUserNsec();
    const qint64 userGap = user - myUserAtTick;
    myUserAtTick = user;
    myLongestNsec = std::max(myLongestNsec, gap);
    if (gap > qint64(STALL_MSEC) * 1000000)
    {
      ++myStallCount;
      myStalls.push_back(Stall{double(mySinceStart.nsecsElapsed()) / 1e6, double(gap) / 1e6,
                               double(cpuGap) / 1e6, double(userGap) / 1e6});
    }
  }

  static qint64 threadCpuNsec()
  {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }

  static qint64 threadUserNsec()
  {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_utime.tv_sec) * 1000000000 + qint64(usage.ru_utime.tv_usec) * 1000;
  }

  QTimer myTimer;
  QElapsedTimer mySinceTick;
  QElapsedTimer mySinceStart;
  std::vector<Stall> myStalls;
  qint64 myCpuAtTick = 0;
  qint64 myUserAtTick = 0;
  bool myIsPaused = false;
  qint64 myLongestNsec = 0;
  int myStallCount = 0;
  long myTickCount = 0;
};
} // namespace kxqtest

#endif // KXQSTALLMONITOR_H
