#ifndef KXPLATFORMTHREAD_H
#define KXPLATFORMTHREAD_H

#include <pthread.h>

#include <string>

/// Thin layer over the system's threads, clocks and error texts.
class KxPlatformThread
{
public:
  /// System identifier of the calling thread.
  static int currentThreadId();
  /// Starts a joinable thread with the default stack size; 0 or an errno.
  static int createThread(pthread_t *thread, void *(*routine)(void *), void *arg);
  /// 0 or an errno.
  static int joinThread(pthread_t thread, void **ret);
  static void detachThread(pthread_t thread);
  static bool isCurrentThread(pthread_t thread);
  /// Lowers the thread to the idle scheduling class; 0 or an errno.
  static int setIdlePriority(pthread_t thread);
  /// True when the thread runs in the idle scheduling class.
  static bool hasIdlePriority(pthread_t thread);
  /// Gives the thread (a system identifier) a nice value, in the normal
  /// class: milder than the idle class, and the threads it starts later
  /// inherit it; 0 or an errno.
  static int setThreadNice(int threadId, int nice);
  /// The thread's nice value (0 when it cannot be read).
  static int threadNice(int threadId);
  /// The calling thread's last system error number.
  static int lastError();
  /// The system's text for an error number ("" when it has none).
  static std::string errorText(int errorNumber);
  static void sleepMsec(int msec);

private:
  KxPlatformThread() = delete;
};

#endif // KXPLATFORMTHREAD_H
