#include "KxQCore/KxQSerialWorker.h"

KxQSerialWorker::~KxQSerialWorker()
{
  std::unique_lock<std::mutex> lock(myMutex);
  myIdle.wait(lock, [this] { return !myIsRunning; });
  if (myThread.joinable())
    myThread.join();
}

void KxQSerialWorker::start(std::function<void()> job)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myJobs.push_back(std::move(job));
  if (myIsRunning)
    return;
  // The last thread let go of the lock for good: it has ended or is about
  // to, and joins at once.
  if (myThread.joinable())
    myThread.join();
  myIsRunning = true;
  myThread = std::thread([this] { run(); });
}

void KxQSerialWorker::waitForDone()
{
  std::unique_lock<std::mutex> lock(myMutex);
  myIdle.wait(lock, [this] { return !myIsRunning; });
}

void KxQSerialWorker::run()
{
  std::unique_lock<std::mutex> lock(myMutex);
  while (!myJobs.empty())
  {
    std::function<void()> job = std::move(myJobs.front());
    myJobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
  myIsRunning = false;
  myIdle.notify_all();
}
