#include "base/KxThreadedCallbackList.h"

#include <chrono>
#include <string>

KxThreadedCallbackList::KxThreadedCallbackList(int sleepMilliseconds, const char *name)
    : KxASyncTask(), mySleepTime(sleepMilliseconds), myList("", KxLog::Verbose, false)
{
  std::string threadName = "KxThreadedCallbackList::";
  threadName += (name != nullptr) ? name : "";
  setThreadName(threadName.c_str());
  create(true, true);
}

KxThreadedCallbackList::~KxThreadedCallbackList()
{
  stopAndJoin("~KxThreadedCallbackList");
}

void KxThreadedCallbackList::stopRunning()
{
  KxASyncTask::stopRunning();
  {
    std::lock_guard<std::mutex> lock(mySleepMutex);
  }
  mySleepCond.notify_all();
}

void *KxThreadedCallbackList::runThread(void * /*arg*/)
{
  threadStarted();
  while (getRunning())
  {
    myList.getDataMutex().lock();
    myList.invokeLocked();
    myList.getDataMutex().unlock();

    std::unique_lock<std::mutex> lock(mySleepMutex);
    mySleepCond.wait_for(lock, std::chrono::milliseconds(mySleepTime > 0 ? mySleepTime : 0),
                         [this] { return !getRunning(); });
  }
  threadFinished();
  return nullptr;
}
