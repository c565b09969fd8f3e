#include "base/KxMutex.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "base/KxLog.h"
#include "base/KxThread.h"

namespace
{
std::atomic<unsigned int> ourLockWarningMsec{0};
std::atomic<unsigned int> ourUnlockWarningMsec{0};

// The warnings look up the thread's name, which takes other mutexes; this
// keeps those from warning in turn.
thread_local bool ourInWarning = false;

int elapsedSince(int64_t startMs)
{
  int64_t diff = KxTime::clockNow() - startMs;
  if (diff > INT_MAX)
    return INT_MAX;
  if (diff < -INT_MAX)
    return -INT_MAX;
  return static_cast<int>(diff);
}

int failedInitLock(const std::string &name)
{
  KxLog::logUnlocked(KxLog::Terse, "KxMutex::lock: Initialization of mutex %s failed, failed lock",
                     name.c_str());
  return KxMutex::STATUS_FAILED_INIT;
}

// Settles what a lock call returned: a lock left by a thread that ended is
// recovered (and held once), any other error fails.
int settleLock(pthread_mutex_t *mutex, int ret, const std::string &name, bool fromTryLock)
{
  if (ret == EOWNERDEAD)
  {
    KxLog::logUnlocked(KxLog::Terse,
                       fromTryLock
                           ? "KxMutex::lock: Tried to lock mutex %s nwhich was locked by a "
                             "different thread and never unlocked before that thread exited. "
                             "This is a recoverable error"
                           : "KxMutex::lock: Tried to lock a mutex %s which was locked by a "
                             "different thread and never unlocked before that thread exited. "
                             "This is a recoverable error",
                       name.c_str());
    pthread_mutex_consistent(mutex);
    ret = 0;
  }
  if (ret != 0)
  {
    KxLog::logUnlocked(KxLog::Terse, "KxMutex::lock: Failed to lock %s due to an unknown error",
                       name.c_str());
    return KxMutex::STATUS_FAILED;
  }
  return KxMutex::STATUS_SUCCESS;
}
} // namespace

KxMutex::KxMutex(bool recursive)
    : myFailedInit(false), myLog(false), myRecursive(recursive), myFirstLock(true)
{
  // Always recursive: the owner thread may lock again, as callers expect.
  // Robust, so a lock left by a thread that ended can be recovered.
  pthread_mutexattr_t attr;
  bool ok = pthread_mutexattr_init(&attr) == 0;
  if (ok)
  {
    ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
         pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
         pthread_mutex_init(&myMutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (!ok)
  {
    myFailedInit = true;
    KxLog::logUnlocked(KxLog::Terse, "KxMutex::KxMutex: Failed to initialize mutex %s",
                       myLogName.c_str());
  }
}

KxMutex::~KxMutex()
{
  if (!myFailedInit && pthread_mutex_destroy(&myMutex) != 0)
    KxLog::logUnlocked(KxLog::Terse, "KxMutex::~KxMutex: Failed to destroy mutex.");
}

int KxMutex::lock()
{
  if (myLog)
    KxLog::log(KxLog::Terse, "Locking %s", myLogName.c_str());
  if (myFailedInit)
    return failedInitLock(myLogName);
  unsigned int waitWarn = ourLockWarningMsec.load(std::memory_order_relaxed);
  int64_t waitStart = (waitWarn != 0) ? KxTime::clockNow() : 0;

  int status = settleLock(&myMutex, pthread_mutex_lock(&myMutex), myLogName, false);
  if (status != STATUS_SUCCESS)
    return status;
  if (waitWarn != 0 && !ourInWarning)
  {
    int elapsed = elapsedSince(waitStart);
    if (elapsed >= static_cast<int>(waitWarn))
    {
      ourInWarning = true;
      std::string threadName = KxThread::getThisThreadName();
      KxLog::logUnlocked(
          KxLog::Normal, "LockWarning: locking '%s' from thread '%s' %d pid %d took %.3f sec",
          myLogName.c_str(), threadName.c_str(), KxThread::getThisThreadId(), 0, elapsed / 1000.0);
      ourInWarning = false;
    }
  }
  if (ourUnlockWarningMsec.load(std::memory_order_relaxed) != 0)
  {
    myLockTime.setToNow();
    myFirstLock = false;
  }
  return STATUS_SUCCESS;
}

int KxMutex::tryLock()
{
  if (myFailedInit)
    return failedInitLock(myLogName);
  int ret = pthread_mutex_trylock(&myMutex);
  if (ret == EBUSY)
  {
    // Held by another thread: wait at most about a millisecond.
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    ret = pthread_mutex_timedlock(&myMutex, &deadline);
    if (ret == ETIMEDOUT || ret == EBUSY)
      return STATUS_ALREADY_LOCKED;
  }
  int status = settleLock(&myMutex, ret, myLogName, true);
  if (status != STATUS_SUCCESS)
    return status;
  if (ourUnlockWarningMsec.load(std::memory_order_relaxed) != 0)
  {
    myLockTime.setToNow();
    myFirstLock = false;
  }
  return STATUS_SUCCESS;
}

int KxMutex::unlock()
{
  if (myLog)
    KxLog::log(KxLog::Terse, "Unlocking %s", myLogName.c_str());
  if (myFailedInit)
  {
    KxLog::logUnlocked(KxLog::Terse,
                       "KxMutex::unlock: Initialization of mutex %s failed, failed unlock",
                       myLogName.c_str());
    return STATUS_FAILED_INIT;
  }
  unsigned int holdWarn = ourUnlockWarningMsec.load(std::memory_order_relaxed);
  if (holdWarn != 0 && !myFirstLock && !ourInWarning)
  {
    int elapsed = myLockTime.elapsedMsec();
    if (elapsed >= static_cast<int>(holdWarn))
    {
      ourInWarning = true;
      std::string threadName = KxThread::getThisThreadName();
      KxLog::logUnlocked(
          KxLog::Normal,
          "LockWarning: unlocking '%s' from thread ('%s' %d pid %d) was locked for %.3f sec",
          myLogName.c_str(), threadName.c_str(), KxThread::getThisThreadId(), 0, elapsed / 1000.0);
      ourInWarning = false;
    }
  }
  if (pthread_mutex_unlock(&myMutex) != 0)
  {
    KxLog::logUnlocked(KxLog::Terse, "KxMutex::unlock: Failed to unlock %s due to an unknown error",
                       myLogName.c_str());
    return STATUS_FAILED;
  }
  return STATUS_SUCCESS;
}

const char *KxMutex::getError(int messageNumber) const
{
  switch (messageNumber)
  {
  case STATUS_FAILED_INIT:
    return "Failed to initialize";
  case STATUS_FAILED:
    return "General failure";
  case STATUS_ALREADY_LOCKED:
    return "Mutex already locked";
  default:
    return nullptr;
  }
}

void KxMutex::setLockWarningTime(unsigned int msec)
{
  ourLockWarningMsec.store(msec);
}

unsigned int KxMutex::getLockWarningTime()
{
  return ourLockWarningMsec.load();
}

void KxMutex::setUnlockWarningTime(unsigned int msec)
{
  ourUnlockWarningMsec.store(msec);
}

unsigned int KxMutex::getUnlockWarningTime()
{
  return ourUnlockWarningMsec.load();
}
