#include "WorkerPool.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

namespace sg
{

int defaultWorkerCount()
{
  // One core is left to the rest of the program (the window showing the run).
  // Counted once: the count reads a system file, and a registration asks
  // for it at every batch of matches.
  static const int count = []
  {
    const unsigned n = std::thread::hardware_concurrency();
    return n <= 2 ? 1 : static_cast<int>(std::min(n - 1, 64u));
  }();
  return count;
}

WorkerPool::WorkerPool(int participants)
{
  for (int p = 1; p < participants; ++p)
  {
    try
    {
      myThreads.emplace_back([this, p] { serve(p); });
    }
    catch (const std::system_error &e)
    {
      fprintf(stderr, "WorkerPool: no thread %d (%s), going on with %d\n", p, e.what(), p);
      break;
    }
  }
}

WorkerPool::~WorkerPool()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myStopping = true;
  }
  myWake.notify_all();
  for (std::thread &t : myThreads)
    t.join();
}

void WorkerPool::work(int participant)
{
  for (size_t t = myNext.fetch_add(1); t < myCount; t = myNext.fetch_add(1))
    (*myTask)(t, participant);
}

void WorkerPool::serve(int participant)
{
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    // Any idle thread may take one of the job's places: only as many are
    // woken as it asked for.
    myWake.wait(lock, [&] { return myStopping || (myJob != seen && myJoined < myHelpers); });
    if (myStopping)
      return;
    seen = myJob;
    // A thread woken late, when the caller has run the job out, leaves it.
    if (!myOpen)
      continue;
    ++myJoined;
    ++myBusy;
    lock.unlock();
    work(participant);
    lock.lock();
    if (--myBusy == 0)
      myDone.notify_one();
  }
}

bool WorkerPool::run(size_t count, const std::function<void(size_t, int)> &task, size_t perThread,
                     const std::function<bool()> &stopWanted)
{
  const size_t wanted = std::max<size_t>(perThread, 1);
  const int helpers =
      static_cast<int>(std::min(myThreads.size(), (count > 0 ? count - 1 : 0) / wanted));
  // Tasks ended, and those asked about so far (in order).
  std::unique_ptr<std::atomic<bool>[]> ended(stopWanted ? new std::atomic<bool>[count]() : nullptr);
  std::atomic<bool> stop{false};
  size_t asked = 0;
  auto askEnded = [&]()
  {
    while (!stop.load() && asked < count && ended[asked].load(std::memory_order_acquire))
    {
      ++asked;
      if (stopWanted())
        stop = true;
    }
  };
  std::function<void(size_t, int)> asking = [&](size_t t, int p)
  {
    if (!stop.load(std::memory_order_relaxed))
      task(t, p);
    ended[t].store(true, std::memory_order_release);
    if (p == 0)
      askEnded();
    else
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myDone.notify_all();
    }
  };
  const std::function<void(size_t, int)> &job = stopWanted ? asking : task;
  if (helpers == 0)
  {
    for (size_t t = 0; t < count; ++t)
      job(t, 0);
    return !stop.load();
  }
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myTask = &job;
    myCount = count;
    myNext = 0;
    myHelpers = helpers;
    myJoined = 0;
    myOpen = true;
    ++myJob;
  }
  for (int h = 0; h < helpers; ++h)
    myWake.notify_one();
  work(0);
  // Every task is taken: wait for those still running, not for threads
  // that have not woken yet; the stop is asked as they end.
  std::unique_lock<std::mutex> lock(myMutex);
  myOpen = false;
  while (stopWanted && !stop.load() && asked < count)
  {
    myDone.wait(lock, [&] { return ended[asked].load(std::memory_order_acquire); });
    lock.unlock();
    askEnded();
    lock.lock();
  }
  myDone.wait(lock, [&] { return myBusy == 0; });
  myTask = nullptr;
  return !stop.load();
}

} // namespace sg
