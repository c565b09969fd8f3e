#ifndef KXQSTALLSTEPS_H
#define KXQSTALLSTEPS_H

// The stall monitor for a sequence of named steps (a journey through the
// application): like StallMonitor a timer on the GUI thread ticks every few
// milliseconds, and every gap between two ticks is a stall of the step under
// way. It keeps the longest gap with its step, and every gap over a limit.
//
// With FW_STALL_STACKS set, a watcher thread also samples the GUI thread's
// stack (a signal every few milliseconds while the thread is late) and the
// stalls over the limit print their most frequent stacks: what the thread
// was doing.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#endif

namespace kxqtest
{
/// Samples the GUI thread's stack while it is late for its tick.
class StallStackSampler
{
public:
  /// A stall's samples summed up.
  struct Report
  {
    double startMs = 0;
    double lengthMs = 0;
    std::string step;
    /// The most frequent stacks (our own frames, innermost first) with
    /// their share of the samples.
    std::vector<std::pair<int, std::string>> stacks;
    int samples = 0;
  };

  StallStackSampler(double lateMs, double reportMs) : myLateMs(lateMs), myReportMs(reportMs) {}
  ~StallStackSampler() { stop(); }

  /// Call on the GUI thread.
  void start()
  {
#if defined(__linux__)
    myThread = pthread_self();
    // Loads the unwinder before the first signal.
    void *warm[4];
    backtrace(warm, 4);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &StallStackSampler::onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, &myPreviousAction);
    myTick.store(nowNs());
    myRunning = true;
    myWatcher = std::thread([this] { watch(); });
#endif
  }

  void stop()
  {
#if defined(__linux__)
    if (!myRunning)
      return;
    myRunning = false;
    myWatcher.join();
    sigaction(SIGPROF, &myPreviousAction, nullptr);
#endif
  }

  /// The GUI thread ticked.
  void tick()
  {
    myTick.store(nowNs());
  }
  /// While paused the thread is not watched.
  void setPaused(bool isPaused)
  {
    tick();
    myPaused.store(isPaused);
  }

  void setStep(const std::string &step)
  {
    std::lock_guard<std::mutex> guard(myLock);
    myStep = step;
  }

  std::vector<Report> reports() const
  {
    std::lock_guard<std::mutex> guard(myLock);
    return myReports;
  }

  /// Each sampled stall with its step, when it has one, and its stacks.
  void printReports() const
  {
    for (const Report &report : reports())
    {
      std::fprintf(stderr, "  stall %.0f ms at %.0f ms%s%s%s, %d samples:\n", report.lengthMs,
                   report.startMs, report.step.empty() ? "" : " in \"", report.step.c_str(),
                   report.step.empty() ? "" : "\"", report.samples);
      for (const auto &stack : report.stacks)
        std::fprintf(stderr, "    %d x %s\n", stack.first, stack.second.c_str());
    }
  }

  static qint64 nowNs()
  {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

private:
  enum
  {
    DEPTH = 48
  };
  struct Sample
  {
    int count = 0;
    void *frames[DEPTH];
  };

  static std::atomic<int> &slotCount()
  {
    static std::atomic<int> count{-1};
    return count;
  }
  static void **slotFrames()
  {
    static void *frames[DEPTH];
    return frames;
  }

#if defined(__linux__)
  static void onSignal(int)
  {
    const int count = backtrace(slotFrames(), DEPTH);
    slotCount().store(count, std::memory_order_release);
  }

  void watch()
  {
    std::vector<Sample> samples;
    qint64 stallTick = 0;
    std::string stallStep;
    const qint64 origin = nowNs();
    while (myRunning)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      const qint64 tickAt = myTick.load();
      const double lateMs = double(nowNs() - tickAt) / 1e6;
      if (stallTick != 0 && tickAt != stallTick)
      {
        // The stall is over.
        const double lengthMs = double(tickAt - stallTick) / 1e6;
        if (lengthMs >= myReportMs)
          summarise(samples, double(stallTick - origin) / 1e6, lengthMs, stallStep);
        samples.clear();
        stallTick = 0;
      }
      if (lateMs < myLateMs || myPaused.load())
        continue;
      if (stallTick == 0)
      {
        stallTick = tickAt;
        std::lock_guard<std::mutex> guard(myLock);
        stallStep = myStep;
      }
      slotCount().store(-1);
      pthread_kill(myThread, SIGPROF);
      for (int i = 0; i < 400 && slotCount().load(std::memory_order_acquire) < 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      const int count = slotCount().load(std::memory_order_acquire);
      if (count > 0)
      {
        Sample sample;
        sample.count = count;
        std::memcpy(sample.frames, slotFrames(), sizeof(void *) * size_t(count));
        samples.push_back(sample);
      }
    }
  }

  /// A frame's function, demangled; empty for frames of Qt, the C++
  /// library, the C library and the sampler.
  static std::string frameName(const char *symbol)
  {
    const char *open = std::strchr(symbol, '(');
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    std::string module(symbol, open ? size_t(open - symbol) : std::strlen(symbol));
    const size_t slash = module.rfind('/');
    if (slash != std::string::npos)
      module = module.substr(slash + 1);
    if (module.find("libQt5") == 0 || module.find("libc.so") == 0 ||
        module.find("libstdc++") == 0 || module.find("libasan") == 0 ||
        module.find("libpthread") == 0 || module.find("libglib") == 0)
      return std::string();
    if (open == nullptr || plus == nullptr || plus == open + 1)
      return module;
    std::string mangled(open + 1, size_t(plus - open - 1));
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Arguments off: the name reads shorter.
    const size_t paren = name.find('(');
    if (paren != std::string::npos && paren > 0)
      name = name.substr(0, paren);
    if (name.find("StallStackSampler") != std::string::npos)
      return std::string();
    return name;
  }

  void summarise(const std::vector<Sample> &samples, double startMs, double lengthMs,
                 const std::string &step)
  {
    Report report;
    report.startMs = startMs;
    report.lengthMs = lengthMs;
    report.step = step;
    report.samples = int(samples.size());
    std::map<std::string, int> counts;
    for (const Sample &sample : samples)
    {
      char **symbols = backtrace_symbols(sample.frames, sample.count);
      std::string stack;
      int kept = 0;
      for (int i = 0; i < sample.count && kept < 14; ++i)
      {
        const std::string name = symbols ? frameName(symbols[i]) : std::string();
        if (name.empty())
          continue;
        stack += (kept ? " < " : "") + name;
        ++kept;
      }
      std::free(symbols);
      ++counts[stack];
    }
    for (const auto &entry : counts)
      report.stacks.emplace_back(entry.second, entry.first);
    std::sort(report.stacks.begin(), report.stacks.end(),
              [](const std::pair<int, std::string> &a, const std::pair<int, std::string> &b)
              { return a.first > b.first; });
    if (report.stacks.size() > 4)
      report.stacks.resize(4);
    std::lock_guard<std::mutex> guard(myLock);
    myReports.push_back(report);
  }

  pthread_t myThread{};
  struct sigaction myPreviousAction;
#endif

  const double myLateMs;
  const double myReportMs;
  std::atomic<qint64> myTick{0};
  std::atomic<bool> myRunning{false};
  std::atomic<bool> myPaused{false};
  std::thread myWatcher;
  mutable std::mutex myLock;
  std::string myStep;
  std::vector<Report> myReports;
};

/// For a benchmark beside its StallMonitor: with FW_STALL_STACKS=<ms> set,
/// samples the GUI thread's stack in each stall from that length on (20 ms
/// at least), ticked by its own timer; does nothing otherwise.
class EnvStallSampler
{
public:
  explicit EnvStallSampler(const std::string &step)
  {
    if (!qEnvironmentVariableIsSet("FW_STALL_STACKS"))
      return;
    const int from = std::max(20, qEnvironmentVariableIntValue("FW_STALL_STACKS"));
    mySampler.reset(new StallStackSampler(from / 2.0, double(from)));
    mySampler->setStep(step);
    myTick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&myTick, &QTimer::timeout, [this] { mySampler->tick(); });
  }

  /// Call on the GUI thread.
  void start()
  {
    if (!mySampler)
      return;
    myTick.start(10);
    mySampler->start();
  }

  /// Stops sampling and prints what was sampled.
  void stopAndPrint()
  {
    if (!mySampler)
      return;
    myTick.stop();
    mySampler->stop();
    mySampler->printReports();
  }

private:
  std::unique_ptr<StallStackSampler> mySampler;
  QTimer myTick;
};

/// The longest stall of each step of a journey.
class StallSteps
{
public:
  struct Stall
  {
    double ms = 0;
    QString step;
  };

  enum
  {
    TICK_MSEC = 10,
    /// Gaps over this are kept with their step.
    STALL_MSEC = 50
  };

  explicit StallSteps(double limitMs = 100) : myLimitMs(limitMs)
  {
    myTimer.setTimerType(Qt::PreciseTimer);
    myTimer.setInterval(TICK_MSEC);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { record(); });
    // FW_STALL_STACKS=<ms>: the stalls from that length on are sampled
    // (any other value: those over the limit).
    if (qEnvironmentVariableIsSet("FW_STALL_STACKS"))
    {
      bool ok = false;
      const int from = qEnvironmentVariableIntValue("FW_STALL_STACKS", &ok);
      const double reportMs = ok && from > 10 ? double(from) : myLimitMs;
      mySampler.reset(new StallStackSampler(std::min(40.0, reportMs / 2), reportMs));
    }
  }
  ~StallSteps() { stop(); }

  /// Starts measuring from now, in the step named. Call on the GUI thread.
  void start(const QString &step)
  {
    myStep = step;
    myGapSteps = step;
    myLongest = Stall();
    myStalls.clear();
    mySinceTick.start();
    myTimer.start();
    if (mySampler)
    {
      mySampler->setStep(step.toStdString());
      mySampler->start();
    }
  }

  /// The next step begins; a gap that spans two steps is named by both.
  void step(const QString &name)
  {
    if (name != myStep)
      myGapSteps += QStringLiteral(" > ") + name;
    myStep = name;
    if (mySampler)
      mySampler->setStep(name.toStdString());
  }

  void stop()
  {
    if (!myTimer.isActive())
      return;
    record();
    myTimer.stop();
    if (mySampler)
      mySampler->stop();
  }

  /// Work of the test's own (reading files back) is left out.
  void pause()
  {
    if (!myTimer.isActive())
      return;
    record();
    myTimer.stop();
    if (mySampler)
      mySampler->setPaused(true);
  }
  void resume(const QString &name)
  {
    myStep = name;
    myGapSteps = name;
    if (mySampler)
      mySampler->setStep(name.toStdString());
    mySinceTick.restart();
    myTimer.start();
    if (mySampler)
      mySampler->setPaused(false);
  }

  /// Runs the test's own work (pictures, files read back) outside the
  /// measure, then goes on in the same step.
  template <class Work>
  void outside(Work &&work)
  {
    const QString step = myStep;
    pause();
    work();
    resume(step);
  }

  QString currentStep() const { return myStep; }
  Stall longest() const { return myLongest; }
  /// Every gap over STALL_MSEC, in order.
  QVector<Stall> stalls() const { return myStalls; }
  int countOver(double ms) const
  {
    return int(std::count_if(myStalls.begin(), myStalls.end(),
                             [ms](const Stall &stall) { return stall.ms > ms; }));
  }

  /// The longest stall and its step, then each stall over the limit (and
  /// the sampled stacks when there are).
  void print(const char *what) const
  {
    std::fprintf(stderr,
                 "%s: longest GUI stall %.1f ms in step \"%s\"; %d stalls over %d ms, %d over "
                 "%.0f ms\n",
                 what, myLongest.ms, qPrintable(myLongest.step), int(myStalls.size()),
                 int(STALL_MSEC), countOver(myLimitMs), myLimitMs);
    for (const Stall &stall : myStalls)
      if (stall.ms > myLimitMs)
        std::fprintf(stderr, "  %.1f ms in \"%s\"\n", stall.ms, qPrintable(stall.step));
    if (mySampler)
      mySampler->printReports();
    std::fflush(stderr);
  }

private:
  void record()
  {
    const double ms = double(mySinceTick.nsecsElapsed()) / 1e6;
    mySinceTick.restart();
    if (mySampler)
      mySampler->tick();
    // The steps the gap went through.
    const QString step = myGapSteps;
    myGapSteps = myStep;
    if (ms > myLongest.ms)
      myLongest = Stall{ms, step};
    if (ms > STALL_MSEC)
      myStalls.append(Stall{ms, step});
  }

  const double myLimitMs;
  QTimer myTimer;
  QElapsedTimer mySinceTick;
  QString myStep;
  QString myGapSteps;
  Stall myLongest;
  QVector<Stall> myStalls;
  std::unique_ptr<StallStackSampler> mySampler;
};
} // namespace kxqtest

#endif // KXQSTALLSTEPS_H
