#include "platform/KxPlatformThread.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

int KxPlatformThread::currentThreadId()
{
  return static_cast<int>(::syscall(SYS_gettid));
}

int KxPlatformThread::createThread(pthread_t *thread, void *(*routine)(void *), void *arg)
{
  return pthread_create(thread, nullptr, routine, arg);
}

int KxPlatformThread::joinThread(pthread_t thread, void **ret)
{
  return pthread_join(thread, ret);
}

void KxPlatformThread::detachThread(pthread_t thread)
{
  pthread_detach(thread);
}

bool KxPlatformThread::isCurrentThread(pthread_t thread)
{
  return pthread_equal(thread, pthread_self()) != 0;
}

int KxPlatformThread::setIdlePriority(pthread_t thread)
{
  sched_param param;
  std::memset(&param, 0, sizeof(param));
  param.sched_priority = 0;
  return pthread_setschedparam(thread, SCHED_IDLE, &param);
}

bool KxPlatformThread::hasIdlePriority(pthread_t thread)
{
  int policy = 0;
  sched_param param;
  if (pthread_getschedparam(thread, &policy, &param) != 0)
    return false;
  return policy == SCHED_IDLE;
}

int KxPlatformThread::setThreadNice(int threadId, int nice)
{
  // On Linux a nice value is each thread's own.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0 ? 0 : errno;
}

int KxPlatformThread::threadNice(int threadId)
{
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  return errno == 0 ? nice : 0;
}

int KxPlatformThread::lastError()
{
  return errno;
}

std::string KxPlatformThread::errorText(int errorNumber)
{
  char buf[512];
  buf[0] = '\0';
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  const char *text = strerror_r(errorNumber, buf, sizeof(buf));
  return (text != nullptr) ? std::string(text) : std::string();
#else
  if (strerror_r(errorNumber, buf, sizeof(buf)) != 0)
    return std::string();
  return std::string(buf);
#endif
}

void KxPlatformThread::sleepMsec(int msec)
{
  if (msec <= 0)
    return;
  timespec ts;
  ts.tv_sec = msec / 1000;
  ts.tv_nsec = static_cast<long>(msec % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
  {
  }
}
