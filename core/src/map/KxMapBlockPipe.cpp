#include "KxMapBlockPipe.h"

#include <csignal>
#include <pthread.h>
#include <system_error>

KxMapBlockPipe::KxMapBlockPipe(Work work) : myWork(std::move(work)) {}

KxMapBlockPipe::~KxMapBlockPipe()
{
  finish();
}

int KxMapBlockPipe::take()
{
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    for (int i = 0; i < BUFFER_COUNT; ++i)
      if (myBuffers[i].isFree)
      {
        myBuffers[i].isFree = false;
        return i;
      }
    myChanged.wait(lock);
  }
}

void KxMapBlockPipe::hand(int index, const char *data, size_t length, bool isLast)
{
  if (length > 0 && !myHasThread && !isLast)
  {
    // Signals are for the program's own threads: this one starts with
    // all of them blocked, as the library's worker threads do.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try
    {
      myThread = std::thread(&KxMapBlockPipe::loop, this);
      myHasThread = true;
    }
    catch (const std::system_error &)
    {
      // No second thread: the work runs here.
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  if (length > 0 && !myHasThread)
    myWork(data, length);
  {
    std::lock_guard<std::mutex> lock(myMutex);
    if (length > 0 && myHasThread)
      myJobs.push_back(Job{index, data, length});
    else
      myBuffers[index].isFree = true;
  }
  myChanged.notify_all();
}

void KxMapBlockPipe::runHere(const char *data, size_t length)
{
  waitUntilIdle();
  myWork(data, length);
}

void KxMapBlockPipe::loop()
{
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    myChanged.wait(lock, [this] { return !myJobs.empty() || myIsStopping; });
    if (myJobs.empty())
      return;
    Job job = myJobs.front();
    myJobs.pop_front();
    myIsWorking = true;
    lock.unlock();
    myWork(job.data, job.length);
    lock.lock();
    myIsWorking = false;
    myBuffers[job.buffer].isFree = true;
    myChanged.notify_all();
  }
}

void KxMapBlockPipe::waitUntilIdle()
{
  std::unique_lock<std::mutex> lock(myMutex);
  myChanged.wait(lock, [this] { return myJobs.empty() && !myIsWorking; });
}

void KxMapBlockPipe::finish()
{
  if (!myHasThread)
    return;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsStopping = true;
  }
  myChanged.notify_all();
  myThread.join();
  myHasThread = false;
  myIsStopping = false;
}
