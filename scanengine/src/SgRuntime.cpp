#include "scanengine/SgRuntime.h"

#include "SgInternal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

struct SgMutexRec
{
  pthread_mutex_t mutex;
  /// The thread that holds it through SgMutexLock: another thread's unlock
  /// is refused before it reaches the mutex.
  std::atomic<std::thread::id> owner{};
};

SgMutex SgAllocMutex = nullptr;

namespace
{

// The engine mutex the calling thread holds through SgMutexLock, if any
// (the engine has one: the allocation mutex).
thread_local SgMutexRec *theHeldHere = nullptr;

// On while the allocation mutex serialises the allocator.
std::atomic<int> theThreadSafe{0};

enum class Held
{
  No,      // the lock failed: do not allocate
  Locked,  // taken here: release afterwards
  Already, // this thread holds it already: go on, release nothing
};

Held allocLock()
{
  SgMutex m = SgAllocMutex;
  int err = m != nullptr ? pthread_mutex_lock(&m->mutex) : EINVAL;
  if (err == 0)
    return Held::Locked;
  if (err == EDEADLK)
    return Held::Already;
  fprintf(stderr, "SgMutexLock: Failed to lock due to unknown error\n");
  return Held::No;
}

void allocUnlock(Held held)
{
  if (held == Held::Locked && pthread_mutex_unlock(&SgAllocMutex->mutex) != 0)
    fprintf(stderr, "SgMutexUnlock: Failed to unlock for an unknown reason\n");
}

// Holds the allocation mutex for one allocator call when the flag is on.
class AllocGuard
{
public:
  AllocGuard() : myHeld(theThreadSafe.load() != 0 ? allocLock() : Held::Already) {}
  ~AllocGuard() { allocUnlock(myHeld); }
  AllocGuard(const AllocGuard &) = delete;
  AllocGuard &operator=(const AllocGuard &) = delete;
  bool ok() const { return myHeld != Held::No; }

private:
  Held myHeld;
};

} // namespace

void *Sgcalloc(size_t count, size_t size)
{
  AllocGuard guard;
  return guard.ok() ? calloc(count, size) : nullptr;
}

void *Sgmalloc(size_t size)
{
  AllocGuard guard;
  return guard.ok() ? malloc(size) : nullptr;
}

void *Sgrealloc(void *block, size_t size)
{
  AllocGuard guard;
  return guard.ok() ? realloc(block, size) : nullptr;
}

void Sgfree(void *block)
{
  if (block == nullptr)
    return;
  AllocGuard guard;
  // Without the lock the block is kept: a leak is better than a corrupted heap.
  if (guard.ok())
    free(block);
}

int SgMutexCreate(SgMutex *handle)
{
  theThreadSafe = 1;
  SgMutexRec *rec = handle != nullptr ? new (std::nothrow) SgMutexRec : nullptr;
  pthread_mutexattr_t attr;
  bool made = false;
  if (rec != nullptr && pthread_mutexattr_init(&attr) == 0)
  {
    made = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK) == 0 &&
           pthread_mutex_init(&rec->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (!made)
  {
    delete rec;
    fprintf(stderr, "SgMutexCreate: Failed to initialize mutex\n");
    return 0;
  }
  *handle = rec;
  return 1;
}

int SgMutexDestroy(SgMutex *handle)
{
  theThreadSafe = 0;
  if (handle == nullptr || *handle == nullptr || pthread_mutex_destroy(&(*handle)->mutex) != 0)
  {
    fprintf(stderr, "SgMutexDestroy: Failed to destroy mutex\n");
    return 0;
  }
  delete *handle;
  *handle = nullptr;
  return 1;
}

int SgMutexLock(SgMutex *handle)
{
  if (handle == nullptr || *handle == nullptr || pthread_mutex_lock(&(*handle)->mutex) != 0)
  {
    fprintf(stderr, "SgMutexLock: Failed to lock due to unknown error\n");
    return 0;
  }
  (*handle)->owner.store(std::this_thread::get_id());
  theHeldHere = *handle;
  return 1;
}

int SgMutexUnlock(SgMutex *handle)
{
  const std::thread::id self = std::this_thread::get_id();
  if (handle == nullptr || *handle == nullptr || (*handle)->owner.load() != self)
  {
    fprintf(stderr, "SgMutexUnlock: Failed to unlock for an unknown reason\n");
    return 0;
  }
  (*handle)->owner.store(std::thread::id());
  if (pthread_mutex_unlock(&(*handle)->mutex) != 0)
  {
    (*handle)->owner.store(self);
    fprintf(stderr, "SgMutexUnlock: Failed to unlock for an unknown reason\n");
    return 0;
  }
  if (theHeldHere == *handle)
    theHeldHere = nullptr;
  return 1;
}

int SgStopWorker(const std::function<void()> &stop, const std::function<bool()> &join)
{
  if (!stop || !join)
  {
    fprintf(stderr, "SgStopWorker: no stop or no join given\n");
    return 0;
  }
  stop();
  // A worker waiting in an allocation gets on, sees the request and ends
  // only once the mutex is free.
  SgMutex held = theHeldHere;
  if (held != nullptr && SgMutexUnlock(&held) == 0)
  {
    fprintf(stderr, "SgStopWorker: the mutex cannot be released; not waiting for the thread\n");
    return 0;
  }
  bool joined = join();
  if (held != nullptr && SgMutexLock(&held) == 0)
    return 0;
  if (!joined)
  {
    fprintf(stderr, "SgStopWorker: the thread did not end\n");
    return 0;
  }
  return 1;
}

FILE *Sgfopen(const char *name, const char *mode)
{
  if (name == nullptr || mode == nullptr)
  {
    errno = EINVAL;
    return nullptr;
  }
  // File names are UTF-8 bytes here already.
  return fopen(name, mode);
}

FILE *SgOpenStream(const char *name, const char *mode)
{
  if (name == nullptr || mode == nullptr)
    return nullptr;
  if (strcmp(name, "-") == 0 && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a'))
  {
    bool in = mode[0] == 'r';
    if (!in)
      fflush(stdout); // keep what was printed before in front
    int fd = dup(in ? STDIN_FILENO : STDOUT_FILENO);
    if (fd < 0)
      return nullptr;
    FILE *stream = fdopen(fd, mode);
    if (stream == nullptr)
      close(fd);
    return stream;
  }
  return Sgfopen(name, mode);
}

namespace
{

double normWith(double a, double period, const char *name)
{
  if (fabs(a) < period / 2)
    return a;
  if (fabs(a) <= 1.5 * period)
    return a < 0 ? a + period : a - period;
  if (fabs(a) > 1e20)
    fprintf(stderr, "%s: strange angle: %g\n", name, a);
  if (!std::isfinite(a))
    return NAN;
  double k = floor(a / period + 0.5);
  // The count is a 32-bit integer; beyond that the result is only roughly
  // normalised (the angle has lost its precision anyway).
  if (k >= INT_MIN && k <= INT_MAX)
    k = static_cast<int>(k);
  return a - k * period;
}

} // namespace

double NormAngle(double a)
{
  return normWith(a, 2 * M_PI, "NormAngle");
}

double NormAngleMod(double a, double m)
{
  return normWith(a, m, "NormAngleMod");
}

namespace sg
{

namespace
{
std::mutex theTimeMutex;
bool theHaveLast = false;
int64_t theLastMsec = 0;
const auto theStart = std::chrono::steady_clock::now();
} // namespace

std::string timedPrefix(int64_t msec)
{
  std::lock_guard<std::mutex> lock(theTimeMutex);
  if (theHaveLast && msec == theLastMsec)
    return std::string(10, ' ');
  theHaveLast = true;
  theLastMsec = msec;
  char text[64];
  snprintf(text, sizeof(text), "%8.3f: ", static_cast<double>(msec) / 1000.0);
  return text;
}

int clampToInt(double v)
{
  if (!(v > INT_MIN))
    return v != v ? 0 : INT_MIN;
  if (v >= INT_MAX)
    return INT_MAX;
  return static_cast<int>(v);
}

int16_t clampToInt16(double v)
{
  int i = clampToInt(v);
  if (i < INT16_MIN)
    return INT16_MIN;
  if (i > INT16_MAX)
    return INT16_MAX;
  return static_cast<int16_t>(i);
}

} // namespace sg

int SgTimedPrintf(const char *format, ...)
{
  // A monotonic clock since start-up: the C library's processor clock is CPU
  // time here, not elapsed time.
  auto now = std::chrono::steady_clock::now();
  int64_t msec = std::chrono::duration_cast<std::chrono::milliseconds>(now - sg::theStart).count();
  std::string prefix = sg::timedPrefix(msec);
  fputs(prefix.c_str(), stdout);
  va_list args;
  va_start(args, format);
  int result = vfprintf(stdout, format, args);
  va_end(args);
  return result;
}

// ---- list ----

void SgListInit(SgList *list)
{
  list->head.succ = &list->end;
  list->head.pred = nullptr;
  list->end.succ = nullptr;
  list->end.pred = &list->head;
}

void SgListAppend(SgList *list, SgNode *node)
{
  node->succ = &list->end;
  node->pred = list->end.pred;
  list->end.pred->succ = node;
  list->end.pred = node;
}

void SgListRemove(SgNode *node)
{
  node->pred->succ = node->succ;
  node->succ->pred = node->pred;
  node->succ = node->pred = nullptr;
}

SgNode *SgListRemoveHead(SgList *list)
{
  if (SgListIsEmpty(list))
    return nullptr;
  SgNode *node = list->head.succ;
  SgListRemove(node);
  return node;
}

int SgListCount(const SgList *list)
{
  int n = 0;
  for (const SgNode *node = SgListFirst(list); node->succ != nullptr; node = node->succ)
    ++n;
  return n;
}

SgNode *SgListGet(const SgList *list, int position)
{
  if (position < 0)
    return nullptr;
  for (SgNode *node = SgListFirst(list); node->succ != nullptr; node = node->succ)
    if (position-- == 0)
      return node;
  return nullptr;
}

int SgNodePosition(const SgNode *node)
{
  int n = 0;
  for (const SgNode *p = node->pred; p != nullptr; p = p->pred)
    ++n;
  return n - 1;
}
