#ifndef SCANENGINE_WORKERPOOL_H
#define SCANENGINE_WORKERPOOL_H

// A few threads that share out the tasks of one job with the calling thread.
// The threads wait between jobs and are stopped and joined by the destructor.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sg
{

class WorkerPool
{
public:
  /// A job runs on `participants` threads at most, the caller included
  /// (at least 1: then every job runs on the caller alone).
  explicit WorkerPool(int participants);
  ~WorkerPool();
  WorkerPool(const WorkerPool &) = delete;
  WorkerPool &operator=(const WorkerPool &) = delete;

  /// Threads a job may use, the caller included.
  int participants() const { return static_cast<int>(myThreads.size()) + 1; }

  /// Runs task(t, p) for every t in [0, count) and returns when all have
  /// ended; p (from 0 to participants() - 1) names the thread that runs it,
  /// 0 the caller, so that each may keep its own working memory. At most
  /// one task in `perThread` wakes another thread. Not to be called from a task.
  /// `stopWanted` (may be empty) is asked on the calling thread once after
  /// each task, in the tasks' order whichever thread ran them: between its
  /// own tasks, and as the others' end once it has none left. Once it says
  /// stop no further task is begun; false then, when the running ones end.
  bool run(size_t count, const std::function<void(size_t, int)> &task, size_t perThread = 2,
           const std::function<bool()> &stopWanted = {});

private:
  void serve(int participant);
  void work(int participant);

  std::mutex myMutex;
  std::condition_variable myWake, myDone;
  std::vector<std::thread> myThreads;
  const std::function<void(size_t, int)> *myTask = nullptr;
  size_t myCount = 0;
  std::atomic<size_t> myNext{0};
  int myHelpers = 0;   // threads the current job asked for
  int myJoined = 0;    // threads that took a place in it
  int myBusy = 0;      // threads working on it
  bool myOpen = false; // whether a thread may still join the job
  uint64_t myJob = 0;
  bool myStopping = false;
};

/// Threads a pool gets when none are named: the machine's.
int defaultWorkerCount();

} // namespace sg

#endif
