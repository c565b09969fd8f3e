#include "KxMapBlockPipe.h"

#include <csignal>
#include <pthread.h>
#include <system_error>

KxMapBlockPipe::KxMapBlockPipe(std::vector<Work> works)
{
  for (Work &work : works)
  {
    myWorkers.emplace_back(new Worker);
    myWorkers.back()->work = std::move(work);
  }
}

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
  if (length > 0 && !myHasThreads && !isLast)
    myHasThreads = startThreads();
  if (length > 0 && !myHasThreads)
    for (auto &worker : myWorkers)
      worker->work(data, length);
  {
    std::lock_guard<std::mutex> lock(myMutex);
    Buffer &buffer = myBuffers[index];
    if (length > 0 && myHasThreads)
    {
      for (auto &worker : myWorkers)
        worker->jobs.push_back(Job{index, data, length});
      buffer.pending = static_cast<int>(myWorkers.size());
    }
    buffer.isFree = buffer.pending == 0;
  }
  myChanged.notify_all();
}

void KxMapBlockPipe::runHere(const char *data, size_t length)
{
  waitUntilIdle();
  for (auto &worker : myWorkers)
    worker->work(data, length);
}

bool KxMapBlockPipe::startThreads()
{
  if (myWorkers.empty())
    return false;
  // Signals are for the program's own threads: these start with all of
  // them blocked, as the library's worker threads do.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool started = true;
  for (auto &worker : myWorkers)
  {
    try
    {
      worker->thread = std::thread(&KxMapBlockPipe::loop, this, worker.get());
    }
    catch (const std::system_error &)
    {
      started = false;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // Short of threads, every work runs here.
  if (!started)
    stopThreads();
  return started;
}

void KxMapBlockPipe::stopThreads()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsStopping = true;
  }
  myChanged.notify_all();
  for (auto &worker : myWorkers)
    if (worker->thread.joinable())
      worker->thread.join();
  myIsStopping = false;
}

void KxMapBlockPipe::loop(Worker *worker)
{
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    myChanged.wait(lock, [this, worker] { return !worker->jobs.empty() || myIsStopping; });
    if (worker->jobs.empty())
      return;
    Job job = worker->jobs.front();
    worker->jobs.pop_front();
    worker->isWorking = true;
    lock.unlock();
    worker->work(job.data, job.length);
    lock.lock();
    worker->isWorking = false;
    Buffer &buffer = myBuffers[job.buffer];
    if (--buffer.pending == 0)
      buffer.isFree = true;
    myChanged.notify_all();
  }
}

void KxMapBlockPipe::waitUntilIdle()
{
  std::unique_lock<std::mutex> lock(myMutex);
  myChanged.wait(lock,
                 [this]
                 {
                   for (auto &worker : myWorkers)
                     if (!worker->jobs.empty() || worker->isWorking)
                       return false;
                   return true;
                 });
}

void KxMapBlockPipe::finish()
{
  if (!myHasThreads)
    return;
  stopThreads();
  myHasThreads = false;
}
