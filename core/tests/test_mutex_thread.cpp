#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxMutex.h"
#include "base/KxThread.h"
#include "base/KxTime.h"
#include "platform/KxPlatformThread.h"
#include "platform/KxWake.h"

#include "fwtesting/TestUtil.h"

// Built with the thread checker: gcc says so with __SANITIZE_THREAD__,
// clang with __has_feature(thread_sanitizer).
#if defined(__SANITIZE_THREAD__)
#define FW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FW_THREAD_SANITIZER 1
#endif
#endif
#ifndef FW_THREAD_SANITIZER
#define FW_THREAD_SANITIZER 0
#endif

using fwtest::LogCapture;
using fwtest::waitFor;

namespace
{
void spinFor(int msec)
{
  KxTime start;
  while (start.elapsedMsec() < msec)
    std::this_thread::yield();
}

// A worker that loops until stopped and records what it saw.
class ThreadWorker : public KxASyncTask
{
public:
  explicit ThreadWorker(std::atomic<bool> *ended = nullptr, std::atomic<bool> *hold = nullptr)
      : myEnded(ended), myHold(hold)
  {
  }
  ~ThreadWorker() override { stopAndJoin("~Worker"); }
  void *runThread(void *) override
  {
    threadStarted();
    myThreadId = KxThread::getThisThreadId();
    myIdle = KxPlatformThread::hasIdlePriority(pthread_self());
    mySelf = KxThread::self();
    myEntered = true;
    while (getRunning() || (myHold != nullptr && myHold->load()))
      std::this_thread::yield();
    // Ending threads may use the thread map.
    myNameAtEnd = KxThread::getThisThreadName();
    threadFinished();
    if (myEnded != nullptr)
      *myEnded = true;
    return nullptr;
  }
  std::atomic<bool> myEntered{false};
  std::atomic<int> myThreadId{0};
  std::atomic<bool> myIdle{false};
  std::atomic<KxThread *> mySelf{nullptr};
  std::string myNameAtEnd;
  std::atomic<bool> *myEnded;
  std::atomic<bool> *myHold;
};

// Ends another thread object while it ends itself.
class Ender : public ThreadWorker
{
public:
  Ender(std::atomic<bool> *ended, ThreadWorker *victim) : ThreadWorker(ended), myVictim(victim) {}
  ~Ender() override { stopAndJoin("~Ender"); }
  void *runThread(void *arg) override
  {
    ThreadWorker::runThread(arg);
    delete myVictim;
    return nullptr;
  }
  ThreadWorker *myVictim;
};

class OneShot : public KxASyncTask
{
public:
  ~OneShot() override { stopAndJoin("~OneShot"); }
  void *runThread(void *) override
  {
    ++myRuns;
    mySelf = KxThread::self();
    return nullptr;
  }
  std::atomic<int> myRuns{0};
  std::atomic<KxThread *> mySelf{nullptr};
};
} // namespace

TEST(KxMutexTest, RecursionAndTryLockFromAnotherThread)
{
  KxMutex mutex;
  mutex.setLogName("Test::myMutex");
  // A new mutex is free for any thread.
  std::thread(
      [&]
      {
        EXPECT_EQ(mutex.lock(), 0);
        EXPECT_EQ(mutex.unlock(), 0);
      })
      .join();

  ASSERT_EQ(mutex.lock(), 0);
  ASSERT_EQ(mutex.lock(), 0);
  auto tryOther = [&]
  {
    int result = -1;
    std::thread(
        [&]
        {
          result = mutex.tryLock();
          if (result == 0)
            mutex.unlock();
        })
        .join();
    return result;
  };
  LogCapture capture(KxLog::Verbose);
  EXPECT_EQ(tryOther(), 3);
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(tryOther(), 3);
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(tryOther(), 0);
  // A busy tryLock writes nothing.
  EXPECT_TRUE(capture.take().empty());

#if !FW_THREAD_SANITIZER // the thread checker reports the misuse itself
  // Unlocking a mutex this thread does not hold is a reported failure.
  EXPECT_EQ(mutex.unlock(), 2);
  EXPECT_EQ(capture.take(),
            std::vector<std::string>{
                "KxMutex::unlock: Failed to unlock Test::myMutex due to an unknown error"});
#endif
}

TEST(KxMutexTest, ScopedLocksHoldUntilTheScopeEnds)
{
  KxMutex mutex;
  auto takenByOther = [&]
  {
    bool taken = false;
    std::thread(
        [&]
        {
          std::unique_lock<KxMutex> attempt(mutex, std::try_to_lock);
          taken = attempt.owns_lock();
        })
        .join();
    return taken;
  };
  {
    std::lock_guard<KxMutex> guard(mutex);
    // The owner may take it again; another thread may not.
    std::unique_lock<KxMutex> again(mutex);
    EXPECT_FALSE(takenByOther());
  }
  EXPECT_TRUE(takenByOther());
}

TEST(KxMutexTest, ErrorTexts)
{
  KxMutex mutex;
  const struct
  {
    int code;
    const char *text;
  } cases[] = {{0, nullptr},
               {1, "Failed to initialize"},
               {2, "General failure"},
               {3, "Mutex already locked"},
               {4, nullptr}};
  for (const auto &c : cases)
  {
    const char *text = mutex.getError(c.code);
    if (c.text == nullptr)
      EXPECT_EQ(text, nullptr) << c.code;
    else
      EXPECT_STREQ(text, c.text) << c.code;
  }
}

TEST(KxMutexTest, TraceLinesAndLockTimeWarnings)
{
  LogCapture capture(KxLog::Normal);
  KxMutex mutex;
  mutex.setLogName("M");
  mutex.setLog(true);
  mutex.lock();
  mutex.unlock();
  mutex.setLog(false);
  EXPECT_EQ(capture.take(), (std::vector<std::string>{"Locking M", "Unlocking M"}));

  // Thresholds at 0: no warnings however long the lock is held.
  mutex.lock();
  spinFor(15);
  mutex.unlock();
  EXPECT_TRUE(capture.take().empty());

  fwtest::ScopedValue<unsigned int> unlockWarning(&KxMutex::setUnlockWarningTime, 10, 0);
  fwtest::ScopedValue<unsigned int> lockWarning(&KxMutex::setLockWarningTime, 10, 0);
  mutex.lock();
  spinFor(15);
  mutex.unlock();

  std::atomic<bool> aboutToLock{false};
  mutex.lock();
  std::thread waiter(
      [&]
      {
        aboutToLock = true;
        mutex.lock();
        mutex.unlock();
      });
  ASSERT_TRUE(waitFor([&] { return aboutToLock.load(); }));
  spinFor(30);
  mutex.unlock();
  waiter.join();
  unlockWarning.putBack();
  lockWarning.putBack();

  EXPECT_TRUE(capture.startsWith("LockWarning: unlocking 'M' from thread ('unknown' "));
  EXPECT_TRUE(capture.startsWith("LockWarning: locking 'M' from thread 'unknown' "));
}

TEST(KxMutexTest, LockLeftByEndedThreadIsRecovered)
{
  LogCapture capture(KxLog::Terse);
  KxMutex mutex;
  mutex.setLogName("Abandoned");
  std::thread([&] { mutex.lock(); }).join();
  ASSERT_EQ(mutex.lock(), 0);
  EXPECT_TRUE(capture.startsWith("KxMutex::lock: Tried to lock a mutex Abandoned which"));
  // Held once: one unlock frees it for others.
  EXPECT_EQ(mutex.unlock(), 0);
  int result = -1;
  std::thread(
      [&]
      {
        result = mutex.tryLock();
        mutex.unlock();
      })
      .join();
  EXPECT_EQ(result, 0);
}

TEST(KxThreadTest, AsyncTaskIsNamedRegisteredAndIdle)
{
  KxThread::init();
  LogCapture capture(KxLog::Verbose);
  ThreadWorker worker;
  worker.runAsync();
  ASSERT_TRUE(waitFor([&] { return worker.myEntered.load(); }));
  int id = worker.getThreadId();
  EXPECT_NE(id, 0);
  EXPECT_EQ(worker.myThreadId.load(), id);
  EXPECT_NE(id, KxThread::getThisThreadId());
  EXPECT_TRUE(worker.myIdle.load());
  EXPECT_EQ(worker.mySelf.load(), &worker);
  EXPECT_TRUE(worker.getJoinable());
  EXPECT_TRUE(capture.startsWith("Created anonymous thread with ID " + std::to_string(id)));
  EXPECT_TRUE(capture.startsWith("Anonymous thread (" + std::to_string(id) + ") is running"));

  // A second create while the thread runs is refused.
  EXPECT_EQ(worker.create(true, true), 1);
  EXPECT_TRUE(capture.startsWith("KxThread::create: Thread [anonymous] (ID " + std::to_string(id) +
                                 ") already created."));
  // The functor form of create does nothing on a task.
  KxFunctorC<ThreadWorker> nothing;
  EXPECT_EQ(static_cast<KxThread &>(worker).create(&nothing, true, true), 0);

  worker.stopRunning();
  EXPECT_EQ(worker.join(), 0);
  EXPECT_TRUE(worker.isThreadFinished());
  // Once ended and joined, the task may be started again.
  EXPECT_EQ(worker.create(true, false), 0);
  ASSERT_TRUE(waitFor([&] { return worker.getRunning() && worker.isThreadStarted(); }));
  EXPECT_NE(worker.cancel(), 0);
  EXPECT_FALSE(worker.getRunning());
}

// A nice value is each thread's own: the thread gets it before it runs,
// the threads it starts inherit it, and the creator keeps its own.
TEST(KxThreadTest, NiceThreadAndTheThreadsItStartsAreLowered)
{
  const int own = KxPlatformThread::threadNice(KxThread::getThisThreadId());
  if (own >= 19)
    GTEST_SKIP() << "the test already runs at the lowest priority";
  const int nice = std::min(own + 5, 19);
  struct Body
  {
    std::atomic<int> seen{-100}, child{-100};
    void run()
    {
      seen = KxPlatformThread::threadNice(KxThread::getThisThreadId());
      std::thread t([this] { child = KxPlatformThread::threadNice(KxThread::getThisThreadId()); });
      t.join();
    }
  } body;
  KxFunctorC<Body> run(body, &Body::run);
  KxThread thread;
  thread.setNice(nice);
  EXPECT_EQ(thread.getNice(), nice);
  ASSERT_EQ(thread.create(&run, true, false), 0);
  ASSERT_EQ(thread.join(), 0);
  EXPECT_EQ(body.seen.load(), nice);
  EXPECT_EQ(body.child.load(), nice);
  EXPECT_EQ(KxPlatformThread::threadNice(KxThread::getThisThreadId()), own);
}

TEST(KxThreadTest, RunInThisThreadAndNames)
{
  KxThread::init();
  std::string name;
  std::thread([&] { name = KxThread::getThisThreadName(); }).join();
  EXPECT_EQ(name, "unknown");

  LogCapture capture(KxLog::Verbose);
  OneShot task;
  task.setThreadName("Foo");
  EXPECT_STREQ(task.getThreadMutex().getLogName(), "FooThreadMutex");
  task.run();
  EXPECT_EQ(task.myRuns.load(), 1);
  EXPECT_EQ(task.mySelf.load(), &task);
  EXPECT_EQ(KxThread::self(), &task);
  EXPECT_EQ(KxThread::getThisThreadName(), "Foo");
  EXPECT_TRUE(capture.startsWith("Running Foo thread with ID " +
                                 std::to_string(KxThread::getThisThreadId())));
}

// A task that ran in the starting thread took its map entry and left; init
// again gives the thread back the object the first init made, not a new one.
TEST(KxThreadTest, InitAgainAfterATaskLeftTheStartingThreadKeepsItsObject)
{
  KxThread::init();
  KxThread *main = KxThread::self();
  ASSERT_NE(main, nullptr);
  {
    OneShot task;
    task.run();
    EXPECT_EQ(KxThread::self(), &task);
  }
  ASSERT_EQ(KxThread::getMapSize(), 0u);
  KxThread::init();
  EXPECT_EQ(KxThread::self(), main);
}

TEST(KxThreadTest, DestructorStopsAndJoins)
{
  std::atomic<bool> ended{false};
  {
    ThreadWorker worker(&ended);
    worker.setThreadName("Owned");
    ASSERT_EQ(worker.create(true, false), 0);
    ASSERT_TRUE(waitFor([&] { return worker.myEntered.load(); }));
  }
  EXPECT_TRUE(ended.load());
}

TEST(KxThreadTest, JoinAllAndShutdown)
{
  KxThread::init();
  KxThread *main = KxThread::self();
  ASSERT_NE(main, nullptr);

  std::atomic<bool> endedA{false}, endedB{false}, endedC{false}, hold{true};
  ThreadWorker a(&endedA), b(&endedB), detached(&endedC, &hold);
  a.setThreadName("A");
  ASSERT_EQ(a.create(true, false), 0);
  ASSERT_EQ(b.create(true, false), 0);
  ASSERT_EQ(detached.create(false, false), 0);
  ASSERT_TRUE(waitFor([&] { return a.myEntered && b.myEntered && detached.myEntered; }));
  EXPECT_GE(KxThread::getMapSize(), 4u);

  KxThread::stopAll();
  KxThread::joinAll(); // must not wait for the detached one, which still runs
  EXPECT_TRUE(endedA.load());
  EXPECT_TRUE(endedB.load());
  EXPECT_FALSE(endedC.load());
  EXPECT_EQ(a.myNameAtEnd, "A");
  EXPECT_EQ(KxThread::getMapSize(), 1u);
  EXPECT_EQ(KxThread::self(), main);

  hold = false;
  EXPECT_EQ(detached.join(), 0);

  LogCapture capture(KxLog::Normal);
  KxThread::shutdown();
  EXPECT_EQ(KxThread::getMapSize(), 0u);
  EXPECT_TRUE(capture.take().empty());
}

TEST(KxThreadTest, JoinAllWhileEndingThreadsEndOtherThreads)
{
  KxThread::init();
  std::atomic<bool> endedVictim{false}, endedEnder{false};
  ThreadWorker *victim = new ThreadWorker(&endedVictim);
  Ender ender(&endedEnder, victim);
  ASSERT_EQ(victim->create(true, false), 0);
  ASSERT_EQ(ender.create(true, false), 0);
  ASSERT_TRUE(waitFor([&] { return victim->myEntered && ender.myEntered; }));
  KxThread::stopAll();
  KxThread::joinAll();
  EXPECT_TRUE(endedVictim.load());
  EXPECT_TRUE(endedEnder.load());
  EXPECT_EQ(KxThread::getMapSize(), 1u);
}

// Work handed to waiting threads one wake an item: no item is left while a
// thread sleeps, and the wake for the end reaches every thread.
TEST(KxWakeTest, EveryItemReachesAWaitingThread)
{
  std::mutex mutex;
  KxWake wake;
  int items = 0;
  int taken = 0;
  bool isEnding = false;
  std::vector<std::thread> threads;
  // A lost wake would leave the test waiting: the waits end by then.
  const KxWake::Clock::time_point hangGuard = KxWake::Clock::now() + std::chrono::seconds(60);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back(
        [&]
        {
          std::unique_lock<std::mutex> locker(mutex);
          while (!isEnding && KxWake::Clock::now() < hangGuard)
          {
            if (items > 0)
            {
              --items;
              ++taken;
              continue;
            }
            const uint32_t seen = wake.serial();
            locker.unlock();
            wake.waitUntil(seen, hangGuard);
            locker.lock();
          }
        });
  const KxWake::Clock::time_point started = KxWake::Clock::now();
  for (int i = 0; i < 2000; ++i)
  {
    {
      std::lock_guard<std::mutex> locker(mutex);
      ++items;
    }
    wake.wakeOne();
  }
  EXPECT_TRUE(waitFor(
      [&]
      {
        std::lock_guard<std::mutex> locker(mutex);
        return taken == 2000;
      }));
  {
    std::lock_guard<std::mutex> locker(mutex);
    isEnding = true;
  }
  wake.wakeAll();
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_LT(KxWake::Clock::now() - started, std::chrono::seconds(30));
}

TEST(KxWakeTest, StaleSerialAndPastDeadlineReturnAtOnce)
{
  KxWake wake;
  const uint32_t seen = wake.serial();
  wake.wakeAll();
  EXPECT_NE(wake.serial(), seen);
  const KxWake::Clock::time_point started = KxWake::Clock::now();
  wake.wait(seen);
  wake.waitUntil(wake.serial(), started - std::chrono::seconds(1));
  // A deadline a little ahead ends the wait with no wake.
  wake.waitUntil(wake.serial(), KxWake::Clock::now() + std::chrono::milliseconds(20));
  const auto took = KxWake::Clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(20));
  EXPECT_LT(took, std::chrono::seconds(20));
}

#undef FW_THREAD_SANITIZER
