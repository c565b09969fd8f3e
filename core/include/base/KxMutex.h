#ifndef KXMUTEX_H
#define KXMUTEX_H

#include <pthread.h>
#include <string>

#include "base/KxTime.h"

/// Named lock of the core library. The owner thread may lock it again;
/// every lock needs its own unlock. Take it with std::lock_guard or
/// std::unique_lock, never with hand-paired lock and unlock calls. Every
/// operation returns a small result code and reports its own failures
/// through the log (with the log call that does not take the log's lock,
/// so a failing log lock can still be reported).
class KxMutex
{
public:
  enum Result
  {
    STATUS_SUCCESS = 0,
    STATUS_FAILED_INIT = 1,   ///< the mutex failed to initialise
    STATUS_FAILED = 2,        ///< the system reported an error
    STATUS_ALREADY_LOCKED = 3 ///< tryLock: held by another thread
  };

  explicit KxMutex(bool recursive = true);
  virtual ~KxMutex();
  KxMutex(const KxMutex &) = delete;
  KxMutex &operator=(const KxMutex &) = delete;

  /// Waits without a time limit; 0, 1 or 2.
  virtual int lock();
  /// Waits at most about 1 ms; 0, 1, 2 or 3 (held by another thread).
  virtual int tryLock();
  /// 0, 1 or 2.
  virtual int unlock();
  /// For std::unique_lock's try_to_lock: true when tryLock took the lock.
  /// (lock and unlock already serve std::lock_guard and std::unique_lock.)
  bool try_lock() { return tryLock() == STATUS_SUCCESS; }
  /// Constant text of a result code; null for 0 and unknown codes.
  virtual const char *getError(int messageNumber) const;
  /// Address of the system mutex.
  virtual pthread_mutex_t *getMutex() { return &myMutex; }

  /// Name shown in every message; set by the owner before sharing.
  void setLogName(const char *logName) { myLogName = (logName != nullptr) ? logName : ""; }
  void setLogName(const std::string &logName) { myLogName = logName; }
  const char *getLogName() const { return myLogName.c_str(); }
  /// When set, each lock and unlock writes a trace line. A test's hook, as
  /// the lock-time warnings: the system itself leaves all of them off.
  void setLog(bool log) { myLog = log; }

  /// Process-wide lock-time warnings in milliseconds; 0 switches them off.
  static void setLockWarningTime(unsigned int msec);
  static unsigned int getLockWarningTime();
  static void setUnlockWarningTime(unsigned int msec);
  static unsigned int getUnlockWarningTime();

protected:
  bool myFailedInit;
  pthread_mutex_t myMutex;
  bool myLog;
  std::string myLogName;
  bool myRecursive;
  bool myFirstLock;  // no lock taken yet: no hold-time warning
  KxTime myLockTime; // when the lock was taken (hold-time warning)
};

#endif // KXMUTEX_H
