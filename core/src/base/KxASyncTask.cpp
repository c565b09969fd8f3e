#include "base/KxASyncTask.h"

#include "base/KxLog.h"
#include "platform/KxPlatformThread.h"

KxASyncTask::KxASyncTask() : KxThread(true), myRunFunctor(this, &KxASyncTask::runThread, nullptr) {}

KxASyncTask::~KxASyncTask()
{
  // The thread runs through myRunFunctor: end it before the functor goes.
  stopAndJoin("~KxASyncTask");
}

int KxASyncTask::create(KxFunctor * /*func*/, bool /*joinable*/, bool /*lowerPriority*/)
{
  return 0;
}

void KxASyncTask::run()
{
  runInThisThread(nullptr);
}

void KxASyncTask::runAsync()
{
  create(true, true);
}

int KxASyncTask::create(bool joinable, bool lowerPriority)
{
  return KxThread::create(&myRunFunctor, joinable, lowerPriority);
}

void *KxASyncTask::runInThisThread(void *arg)
{
  myRunning = true;
  myJoinable = true;
  myThreadId = KxPlatformThread::currentThreadId();
  std::string name = getThreadName();
  if (name.empty())
    KxLog::log(KxLog::Verbose, "Running anonymous thread with ID %d", myThreadId);
  else
    KxLog::log(KxLog::Verbose, "Running %s thread with ID %d", name.c_str(), myThreadId);
  addThreadToMap(myThreadId, this);
  return runThread(arg);
}
