#ifndef KXQSERIALWORKER_H
#define KXQSERIALWORKER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// One background thread that runs jobs in the order they were started.
/// The thread ends once idle (jobs are rare) and is joined before the next
/// one starts or, at the latest, when the worker goes, after its last job.
/// Its own lock and condition hand the jobs over: each job (and what it
/// holds) is gone before the worker counts it done.
class KxQSerialWorker
{
public:
  KxQSerialWorker() = default;
  KxQSerialWorker(const KxQSerialWorker &) = delete;
  KxQSerialWorker &operator=(const KxQSerialWorker &) = delete;
  ~KxQSerialWorker();

  void start(std::function<void()> job);
  /// Waits until every job started so far has run.
  void waitForDone();

private:
  void run();

  std::mutex myMutex;
  std::condition_variable myIdle;
  std::deque<std::function<void()>> myJobs;
  bool myIsRunning = false;
  std::thread myThread;
};

#endif // KXQSERIALWORKER_H
