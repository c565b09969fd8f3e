// Linked into the Qt test programs of a ThreadSanitizer build only.
//
// Qt's library is not instrumented, so the tool cannot see how Qt hands data
// from one thread to another: QMutex waits in futexes of its own, events
// travel through Qt's internal queues, and QThread records its end under a
// lock of its own. Without help every QMutex the client library locks and
// every event a worker posts shows as a race. This file makes them visible:
// - the project's calls into QMutex (and QWaitCondition's waits on one) pass
//   through wrappers that tell the tool about the lock;
// - an event posted with QCoreApplication::postEvent is released at the post
//   and acquired just before Qt delivers it; a call queued through
//   QMetaObject::invokeMethod releases its receiver, which acquires it
//   before each event Qt delivers to it (the tool ignores Qt's making of
//   that event; a call made at once stays checked), and so does
//   QObject::deleteLater for the deletion it asks for;
// - the block of counts that every QPointer to one object shares is made
//   by the first and found by the others inside Qt: each QPointer made
//   releases it and acquires it, so a later one (on any thread) sees it
//   made;
// - a QThread releases its object as it finishes (a thread-local object
//   that Qt deletes then), and isRunning, isFinished and wait acquire it
//   once they report the thread ended (isRunning and isFinished already
//   report it as the thread begins to finish, before the release: what
//   they see then is not handed over); the events of the queued calls of
//   its finished signal are made while the tool ignores the thread's
//   accesses, and what it touches after the release (Qt's code only, which
//   wakes the QThread's own wait condition) is ignored. The program's own
//   code that Qt runs meanwhile stays checked: the destructors of its
//   QThreadStorages' values, each followed by a release of the thread (on
//   a pool thread, of the pool of its last job), and the slots it connects
//   to finished with a function or functor (connecting one tells the
//   thread's end, as a start does, so that the shim's slots come first).
//   A slot connected to finished by name (SIGNAL and SLOT, or a
//   QMetaMethod) is out of that reach: connected after the shim's, a
//   direct one runs unchecked; connected before, a queued one's event
//   shows as a race on Qt's memory;
// - QThread::quit and exit, as the program calls them, wake the thread's
//   event loop through its event dispatcher, whose wake-up descriptor the
//   thread made: the tool ignores what the caller touches inside (Qt's
//   code only);
// - a function handed to a QThreadPool (start and tryStart with a
//   std::function) goes in a runnable made here, released once made and
//   acquired as the pool thread runs it; the pool is released when it has
//   run, and waitForDone acquires the pool once it reports every job done;
//   a runnable the program hands over (start and tryStart with a QRunnable,
//   one of its own or QRunnable::create's) is run by one made here alike,
//   its starts counted out of the tool's sight; what Qt's pool code
//   touches around the jobs is ignored (see ProjectPoolCall);
// - QSettings objects of one file share Qt's cached copy of the file, which
//   Qt reads and writes under locks of its own: the tool ignores what a
//   thread reads and writes during the project's calls into QSettings. A
//   settings object itself is thus out of its reach: whatever the settings
//   writer (or any thread) does to one happens inside Qt, and one used on
//   two threads at once, or deleted on one while another uses it, draws
//   no report; only the project's data around the calls is checked;
// - a thread of Qt's own that runs only Qt's code (the file dialog's file
//   information thread, the threads the web engine's browser starts and
//   those of the thread pools of Qt's network library, such as the host
//   name lookups a socket starts) is ignored by the tool for its whole run.
// - the global thread pool is waited for, its threads ended and deleted,
//   as the application goes, while the tool ignores that thread's accesses;
// - a lock the program's own code holds as it enters a nested event loop,
//   or as its call delivers the posted events (which runs their handlers
//   as a loop does), is reported, and ends the program as a report of the
//   tool does (see checkNoLockHeld).
// By default a QMutex is told as happens-before edges only; with
// FW_TSAN_QT_LOCK_ORDER=1 one the program's own code takes is told as a
// mutex, so that the tool also checks the order in which QMutexes and other
// locks are taken.
// What is left of Qt's own hand-overs is named in testing/tsan.supp.
//
// Each wrapper is defined under the linker name of the Qt member it stands
// for: the calling convention of a member function is that of a free
// function whose first argument is the object. The wrappers call Qt through
// passOn, so that their own names show in reports.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutex>
#include <QRunnable>
#include <QSettings>
#include <QSharedPointer>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QVariant>
#include <QWaitCondition>
#include <QtGlobal>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace
{
template <class Fn>
Fn realFunction(const char *symbol)
{
  void *fn = ::dlsym(RTLD_NEXT, symbol);
  if (fn == nullptr)
  {
    std::fprintf(stderr, "fw_tsan_qt: %s not found in Qt\n", symbol);
    std::abort();
  }
  return reinterpret_cast<Fn>(fn);
}

/// Calls Qt's own function; not inlined, so that the wrapper calling it is
/// a frame of its own in the tool's reports.
template <class Fn, class... Args>
__attribute__((noinline)) auto passOn(Fn fn, Args... args) -> decltype(fn(args...))
{
  return fn(args...);
}

bool isLockOrderChecked()
{
  static const bool isChecked = []
  {
    const char *value = std::getenv("FW_TSAN_QT_LOCK_ORDER");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return isChecked;
}

extern "C" char __executable_start[];
extern "C" char etext[];

/// Whether a return address lies in the program's own code (the project's
/// libraries are linked into it in this build), not in a shared library.
bool isProgramCode(const void *address)
{
  const char *at = static_cast<const char *>(address);
  return at >= __executable_start && at < etext;
}

/// Whether a call into QMutex from this return address has its lock told
/// as a mutex: in the lock order mode, when the program's own code calls.
/// Qt's own QMutexes (its network and font code lock them through the
/// wrappers below too) are only hand-overs: their order is Qt's.
bool isOrdered(const void *caller)
{
  return isLockOrderChecked() && isProgramCode(caller);
}

// A QMutex is recursive or not; both are told as recursive, since a second
// lock of a plain QMutex by its holder would hang the test anyway.
constexpr unsigned MUTEX_FLAGS = __tsan_mutex_write_reentrant;

void beforeLock(void *mutex, unsigned flags, bool isOrderedLock)
{
  if (isOrderedLock)
    __tsan_mutex_pre_lock(mutex, MUTEX_FLAGS | flags);
}

void afterLock(void *mutex, unsigned flags, bool isLocked, bool isOrderedLock)
{
  if (isOrderedLock)
    __tsan_mutex_post_lock(
        mutex, MUTEX_FLAGS | flags | (isLocked ? 0u : unsigned(__tsan_mutex_try_lock_failed)), 0);
  else if (isLocked)
    __tsan_acquire(mutex);
}

void beforeUnlock(void *mutex, bool isOrderedLock)
{
  if (isOrderedLock)
    __tsan_mutex_pre_unlock(mutex, 0);
  else
    __tsan_release(mutex);
}

void afterUnlock(void *mutex, bool isOrderedLock)
{
  if (isOrderedLock)
    __tsan_mutex_post_unlock(mutex, 0);
}

extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
extern "C" void AnnotateIgnoreSyncBegin(const char *file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char *file, int line);

/// While alive, the tool ignores what the calling thread reads and writes.
class IgnoredHere
{
public:
  IgnoredHere()
  {
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  }
  ~IgnoredHere()
  {
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
  }
  IgnoredHere(const IgnoredHere &) = delete;
  IgnoredHere &operator=(const IgnoredHere &) = delete;
};

/// Whether QMetaObject::invokeMethod posts the call to the receiver's
/// thread (Qt makes it at once on the receiver's own thread).
bool isPostedCall(const QObject *object, Qt::ConnectionType type)
{
  if (type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection)
    return true;
  return type == Qt::AutoConnection && object != nullptr &&
         object->thread() != QThread::currentThread();
}

/// Set on a thread of Qt's own (see isQtOwnThread) for its whole run.
thread_local bool tlsIsQtOwnThread = false;

/// Qt's own worker threads, which run only Qt's code: the file dialog's
/// file information thread. What they touch is Qt's memory, handed over
/// under Qt's own mutexes inside Qt functions without symbols, where no
/// suppression can name a frame; only their calls to the C library (bare
/// memmove and free calls) would show. The tool ignores their accesses.
bool isQtOwnThread(const QThread *thread)
{
  return std::strcmp(thread->metaObject()->className(), "QFileInfoGatherer") == 0;
}

void beginQtOwnThread()
{
  tlsIsQtOwnThread = true;
  AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
}

void endQtOwnThread()
{
  if (!tlsIsQtOwnThread)
    return;
  tlsIsQtOwnThread = false;
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}

/// Set on a thread from its finished signal until its next event or its end
/// mark: meanwhile Qt posts the queued calls of the signal, whose events Qt
/// makes without a release after them and frees on the receiver's thread.
/// (The tool ignores the reads too.) The program's slots run checked (see
/// CheckedFinishedSlot).
thread_local bool tlsIsInThreadEnd = false;

void beginThreadEnd()
{
  if (tlsIsInThreadEnd)
    return;
  tlsIsInThreadEnd = true;
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
}

void endThreadEnd()
{
  if (!tlsIsInThreadEnd)
    return;
  tlsIsInThreadEnd = false;
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
}

bool acquireDeliveredEvent(void **data)
{
  endThreadEnd();
  // data: receiver, event, result. Returning false lets Qt deliver it.
  if (data == nullptr || data[1] == nullptr)
    return false;
  // The event is not read here: a queued call's event is Qt's own, made
  // after the release on its receiver.
  __tsan_acquire(data[1]);
  if (data[0] != nullptr)
    __tsan_acquire(data[0]);
  return false;
}

struct Registration
{
  Registration()
  {
    QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireDeliveredEvent);
  }
};
const Registration ourRegistration;

/// The property that marks a thread whose end is told to the tool.
const char *const ENDS_TOLD = "fwTsanEndsTold";

/// From a thread's end mark to its thread-local destructors only Qt's code
/// runs on it: it marks the thread ended and wakes the QThread's private
/// wait condition, which the owner may destroy as soon as it sees the
/// thread ended, unseen by the tool. The tool ignores what the thread
/// touches meanwhile; this object, made last, is destroyed first.
/// (Whether it is on is kept apart, so that suspending it does not make
/// the object earlier.)
thread_local bool tlsIsRestOfThreadEndIgnored = false;
class RestOfThreadEnd
{
public:
  void begin()
  {
    if (tlsIsRestOfThreadEndIgnored)
      return;
    tlsIsRestOfThreadEndIgnored = true;
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  }
  /// Ends the ignore, for now; whether it was on.
  static bool suspend()
  {
    if (!tlsIsRestOfThreadEndIgnored)
      return false;
    tlsIsRestOfThreadEndIgnored = false;
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    return true;
  }
  ~RestOfThreadEnd() { suspend(); }
};
thread_local RestOfThreadEnd tlsRestOfThreadEnd;

/// The QThread this thread runs, once started through QThread::start.
thread_local QThread *tlsToldThread = nullptr;

// A thread of a pool (see ProjectPoolCall).
bool suspendPoolBookkeeping();
void beginPoolBookkeeping();
void releaseJobPool();

/// While alive, the program's own code that Qt calls as a thread ends (a
/// handler of its finished signal, the destructor of a value of its
/// QThreadStorage) is checked: the ignores of the thread's end, and of a
/// pool thread's books, wait.
class CheckedInThreadEnd
{
public:
  CheckedInThreadEnd()
      : myWasInThreadEnd(tlsIsInThreadEnd), myWasRestIgnored(RestOfThreadEnd::suspend()),
        myWasPoolBookkeeping(suspendPoolBookkeeping())
  {
    endThreadEnd();
  }
  ~CheckedInThreadEnd()
  {
    if (myWasPoolBookkeeping)
      beginPoolBookkeeping();
    if (myWasRestIgnored)
      tlsRestOfThreadEnd.begin();
    if (myWasInThreadEnd)
      beginThreadEnd();
  }
  CheckedInThreadEnd(const CheckedInThreadEnd &) = delete;
  CheckedInThreadEnd &operator=(const CheckedInThreadEnd &) = delete;

private:
  const bool myWasInThreadEnd;
  const bool myWasRestIgnored;
  const bool myWasPoolBookkeeping;
};

/// Set on a thread as it starts; Qt deletes it as the thread finishes, after
/// the finished signal and the thread's deferred deletions and before it
/// marks the thread ended: the release comes after the thread's last use of
/// project objects. (Qt deletes the values of a thread's storages last made
/// first: the program's made before this one are deleted after it, each
/// released again, see StorageDestructors.)
class EndMark
{
public:
  explicit EndMark(QThread *thread) : myThread(thread) {}
  ~EndMark()
  {
    endThreadEnd();
    endQtOwnThread();
    __tsan_release(myThread);
    tlsRestOfThreadEnd.begin();
  }
  EndMark(const EndMark &) = delete;
  EndMark &operator=(const EndMark &) = delete;

private:
  QThread *myThread;
};

/// Set while the shim makes a QThreadStorage of its own.
thread_local bool tlsIsShimStorage = false;

QThreadStorage<EndMark *> &endMarks()
{
  static QThreadStorage<EndMark *> &marks = []() -> QThreadStorage<EndMark *> &
  {
    tlsIsShimStorage = true;
    static QThreadStorage<EndMark *> made;
    tlsIsShimStorage = false;
    return made;
  }();
  return marks;
}

/// A QThreadStorage's destructor of its values, which Qt calls with a value
/// only.
typedef void (*StorageDestructorFn)(void *);

/// The program's QThreadStorages hand Qt a destructor each (one per type of
/// value), which Qt calls as a thread ends, in the ignores of the thread's
/// end. Each storage the program makes is handed one of these instead:
/// it runs the program's destructor checked, then releases the thread
/// again (a pool thread: the pool of its last job), so that an owner that
/// sees the thread ended (the pool done) sees the value gone.
class StorageDestructors
{
public:
  /// What Qt is handed for a storage the program makes with destructor fn.
  static StorageDestructorFn told(StorageDestructorFn fn)
  {
    return toldIn(fn, std::make_index_sequence<COUNT>());
  }

private:
  static constexpr size_t COUNT = 64;

  template <size_t N>
  static void destroy(void *value)
  {
    const CheckedInThreadEnd checked;
    ourFns[N].load(std::memory_order_relaxed)(value);
    if (tlsToldThread != nullptr)
      __tsan_release(tlsToldThread);
    releaseJobPool();
  }

  template <size_t... N>
  static StorageDestructorFn toldIn(StorageDestructorFn fn, std::index_sequence<N...>)
  {
    static const StorageDestructorFn destroyers[] = {&destroy<N>...};
    for (size_t i = 0; i < COUNT; ++i)
    {
      StorageDestructorFn known = ourFns[i].load(std::memory_order_relaxed);
      if (known == nullptr &&
          ourFns[i].compare_exchange_strong(known, fn, std::memory_order_relaxed))
        return destroyers[i];
      if (known == fn)
        return destroyers[i];
    }
    std::fprintf(stderr, "fw_tsan_qt: more than %d types of QThreadStorage values\n", int(COUNT));
    std::abort();
  }

  static std::atomic<StorageDestructorFn> ourFns[COUNT];
};
std::atomic<StorageDestructorFn> StorageDestructors::ourFns[StorageDestructors::COUNT];

void acquireIfEnded(const QThread *thread, bool isEnded)
{
  if (isEnded)
    __tsan_acquire(const_cast<QThread *>(thread));
}

typedef void (*MutexFn)(QMutex *);
typedef bool (*TryLockFn)(QMutex *, int);
typedef void (*BasicMutexFn)(QBasicMutex *);
typedef bool (*BasicTryLockFn)(QBasicMutex *, int);
typedef bool (*WaitMsFn)(QWaitCondition *, QMutex *, unsigned long);
typedef bool (*WaitDeadlineFn)(QWaitCondition *, QMutex *, QDeadlineTimer);
typedef void (*PostEventFn)(QObject *, QEvent *, int);
typedef bool (*InvokeImplFn)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
typedef bool (*InvokeFn)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument,
                         QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                         QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                         QGenericArgument, QGenericArgument);
typedef void (*StartFn)(QThread *, QThread::Priority);
typedef bool (*ThreadStateFn)(const QThread *);
typedef bool (*ThreadWaitMsFn)(QThread *, unsigned long);
typedef bool (*ThreadWaitDeadlineFn)(QThread *, QDeadlineTimer);
typedef void (*DeleteLaterFn)(QObject *);
typedef QtSharedPointer::ExternalRefCountData *(*GetAndRefFn)(const QObject *);
typedef void (*QuitFn)(QThread *);
typedef void (*ExitFn)(QThread *, int);
typedef void (*StorageMakeFn)(QThreadStorageData *, StorageDestructorFn);
typedef QMetaObject::Connection (*ConnectImplFn)(const QObject *, void **, const QObject *, void **,
                                                 QtPrivate::QSlotObjectBase *, Qt::ConnectionType,
                                                 const int *, const QMetaObject *);

/// Set while the shim connects a signal of its own.
thread_local bool tlsIsShimConnect = false;

/// Has the tool told of the thread's start and end, once: before its first
/// start, or before the program's first connection to its finished signal,
/// so that these slots come before the program's.
void tellEnds(QThread *self)
{
  if (self->property(ENDS_TOLD).toBool())
    return;
  self->setProperty(ENDS_TOLD, true);
  tlsIsShimConnect = true;
  // Both emitted on the thread itself: before its run, and after it
  // (this slot before the queued calls of later connections).
  const bool isQtOwn = isQtOwnThread(self);
  QObject::connect(
      self, &QThread::started, self,
      [self, isQtOwn]
      {
        tlsToldThread = self;
        endMarks().setLocalData(new EndMark(self));
        if (isQtOwn)
          beginQtOwnThread();
      },
      Qt::DirectConnection);
  QObject::connect(self, &QThread::finished, self, &beginThreadEnd, Qt::DirectConnection);
  tlsIsShimConnect = false;
}

/// The destructor Qt is handed for a QThreadStorage made from the caller:
/// told, when the program makes it.
StorageDestructorFn toldStorageDestructor(StorageDestructorFn fn, const void *caller)
{
  if (fn == nullptr || tlsIsShimStorage || !isProgramCode(caller))
    return fn;
  return StorageDestructors::told(fn);
}

/// A slot the program connects to a thread's finished signal: run checked,
/// also where it runs inside the ignore of the thread's end (a direct one,
/// connected after the shim's, see beginThreadEnd).
class CheckedFinishedSlot : public QtPrivate::QSlotObjectBase
{
public:
  explicit CheckedFinishedSlot(QtPrivate::QSlotObjectBase *slot)
      : QSlotObjectBase(&impl), mySlot(slot)
  {
  }

private:
  static void impl(int which, QSlotObjectBase *base, QObject *receiver, void **args, bool *ret)
  {
    auto *self = static_cast<CheckedFinishedSlot *>(base);
    switch (which)
    {
    case Destroy:
      self->mySlot->destroyIfLastRef();
      delete self;
      break;
    case Call:
    {
      const CheckedInThreadEnd checked;
      self->mySlot->call(receiver, args);
      break;
    }
    case Compare:
      *ret = self->mySlot->compare(args);
      break;
    }
  }

  QtPrivate::QSlotObjectBase *mySlot;
};

/// Whether a connection is to a thread's finished signal.
bool isFinishedSignal(void **signal, const QMetaObject *senderMetaObject)
{
  static const auto finished = &QThread::finished;
  return signal != nullptr && senderMetaObject != nullptr &&
         senderMetaObject->inherits(&QThread::staticMetaObject) &&
         std::memcmp(signal, &finished, sizeof(finished)) == 0;
}

// No lock may be held across a nested event loop: a handler the loop runs
// may wait for a lock that another thread holds while that thread waits for
// the one held here, and neither wakes (a map drawing that yields with its
// data locked, and a writer that holds the core map and waits for that
// data). The tool sees such a cycle only when both orders happen in one
// run; this check sees the hold itself. The locks that the program's own
// code takes are counted per thread: QMutexes through the wrappers below,
// and pthread mutexes (std::mutex, the core library's KxMutex) locked from
// the program's own text. Entering QEventLoop::exec or processEvents, or
// QCoreApplication::processEvents (a dialog's, menu's or drag's exec, and
// a progress dialog's update, reach these), with one held is reported as
// the tool reports a race, and the program ends with the tool's exit code.
/// Return addresses kept of a lock's taking: the lock call's and those of
/// the program's callers above it, so that a report names the code that
/// took the lock, not only a wrapper (a class's lock member, std::mutex's).
constexpr int HELD_LOCK_SITES = 6;
struct HeldLock
{
  const void *mutex;
  const void *sites[HELD_LOCK_SITES]; ///< where the program took it, innermost first
  int siteCount;
};
constexpr int MAX_HELD_LOCKS = 64;
thread_local HeldLock tlsHeldLocks[MAX_HELD_LOCKS];
thread_local int tlsHeldLockCount = 0;

/// The calling thread's stack, [low, high); empty when unknown.
struct StackBounds
{
  const char *low = nullptr;
  const char *high = nullptr;
};
thread_local StackBounds tlsStackBounds;
thread_local bool tlsIsStackBoundsRead = false;

const StackBounds &stackBounds()
{
  if (!tlsIsStackBoundsRead)
  {
    tlsIsStackBoundsRead = true;
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) == 0)
    {
      void *address = nullptr;
      size_t size = 0;
      if (::pthread_attr_getstack(&attr, &address, &size) == 0)
        tlsStackBounds = StackBounds{static_cast<const char *>(address),
                                     static_cast<const char *>(address) + size};
      ::pthread_attr_destroy(&attr);
    }
  }
  return tlsStackBounds;
}

/// Notes a lock the program took: site is the wrapper's return address,
/// frame the wrapper's frame. The callers above are found through the frame
/// pointers (the program is built with them), upwards on the thread's own
/// stack only and while they return into the program's text: a frame of
/// code built without them (a library's) gives at worst a wrong site, read
/// from the stack.
void noteLocked(const void *mutex, const void *site, const void *frame)
{
  if (tlsHeldLockCount >= MAX_HELD_LOCKS)
  {
    ++tlsHeldLockCount;
    return;
  }
  HeldLock &held = tlsHeldLocks[tlsHeldLockCount++];
  held.mutex = mutex;
  held.sites[0] = site;
  held.siteCount = 1;
  const StackBounds &bounds = stackBounds();
  const char *at = static_cast<const char *>(frame);
  while (held.siteCount < HELD_LOCK_SITES && at >= bounds.low &&
         at + 2 * sizeof(void *) <= bounds.high)
  {
    // A frame holds the caller's frame, then the return address into it.
    const char *caller = *reinterpret_cast<char *const *>(at);
    if (caller <= at || caller + 2 * sizeof(void *) > bounds.high ||
        reinterpret_cast<uintptr_t>(caller) % sizeof(void *) != 0)
      break;
    const void *returnAddress = reinterpret_cast<void *const *>(caller)[1];
    if (!isProgramCode(returnAddress))
      break;
    held.sites[held.siteCount++] = returnAddress;
    at = caller;
  }
}

/// Whether the calling thread held the mutex, taken by the program.
bool noteUnlocked(const void *mutex)
{
  const int kept = tlsHeldLockCount < MAX_HELD_LOCKS ? tlsHeldLockCount : MAX_HELD_LOCKS;
  // The latest hold of the mutex goes.
  for (int i = kept - 1; i >= 0; --i)
    if (tlsHeldLocks[i].mutex == mutex)
    {
      for (int j = i; j + 1 < kept; ++j)
        tlsHeldLocks[j] = tlsHeldLocks[j + 1];
      --tlsHeldLockCount;
      return true;
    }
  // A hold beyond those kept; a lock the program did not take (one that
  // library code took) is not counted.
  if (tlsHeldLockCount > MAX_HELD_LOCKS)
  {
    --tlsHeldLockCount;
    return true;
  }
  return false;
}

extern "C" void __sanitizer_print_stack_trace();
extern "C" void __sanitizer_symbolize_pc(void *pc, const char *format, char *text, size_t size);

void checkNoLockHeld(const char *loop)
{
  if (tlsHeldLockCount == 0)
    return;
  std::fprintf(stderr,
               "==================\n"
               "WARNING: fw_tsan_qt: lock held across a nested event loop (pid=%d)\n"
               "  %s entered by thread with %d lock(s) held:\n",
               int(::getpid()), loop, tlsHeldLockCount);
  __sanitizer_print_stack_trace();
  const int kept = tlsHeldLockCount < MAX_HELD_LOCKS ? tlsHeldLockCount : MAX_HELD_LOCKS;
  for (int i = 0; i < kept; ++i)
  {
    const HeldLock &held = tlsHeldLocks[i];
    std::fprintf(stderr, "\n  Mutex %p taken at:\n", held.mutex);
    int number = 0;
    for (int k = 0; k < held.siteCount; ++k)
    {
      // The call before the return address; the functions inlined there
      // come one after another, each ended by a null.
      char frames[4096] = "";
      __sanitizer_symbolize_pc(const_cast<char *>(static_cast<const char *>(held.sites[k])) - 1,
                               "%f %S %M", frames, sizeof(frames));
      for (const char *frame = frames; *frame != '\0' && frame < frames + sizeof(frames);
           frame += std::strlen(frame) + 1)
        std::fprintf(stderr, "    #%d %s\n", number++, frame);
    }
  }
  std::fprintf(stderr,
               "\nSUMMARY: fw_tsan_qt: lock held across a nested event loop in %s\n"
               "==================\n",
               loop);
  std::fflush(stderr);
  // The tool's own exit code for a report.
  ::_exit(66);
}
} // namespace

extern "C"
{
  // void QMutex::lock()
  void _ZN6QMutex4lockEv(QMutex *self)
  {
    static const MutexFn real = realFunction<MutexFn>("_ZN6QMutex4lockEv");
    const bool isOrderedLock = isOrdered(__builtin_return_address(0));
    beforeLock(self, 0, isOrderedLock);
    passOn(real, self);
    afterLock(self, 0, true, isOrderedLock);
    if (isProgramCode(__builtin_return_address(0)))
      noteLocked(self, __builtin_return_address(0), __builtin_frame_address(0));
  }

  // bool QMutex::tryLock(int timeout)
  bool _ZN6QMutex7tryLockEi(QMutex *self, int timeout)
  {
    static const TryLockFn real = realFunction<TryLockFn>("_ZN6QMutex7tryLockEi");
    const bool isOrderedLock = isOrdered(__builtin_return_address(0));
    beforeLock(self, __tsan_mutex_try_lock, isOrderedLock);
    const bool isLocked = passOn(real, self, timeout);
    afterLock(self, __tsan_mutex_try_lock, isLocked, isOrderedLock);
    if (isLocked && isProgramCode(__builtin_return_address(0)))
      noteLocked(self, __builtin_return_address(0), __builtin_frame_address(0));
    return isLocked;
  }

  // void QMutex::unlock()
  void _ZN6QMutex6unlockEv(QMutex *self)
  {
    static const MutexFn real = realFunction<MutexFn>("_ZN6QMutex6unlockEv");
    // Told as it was taken: a lock the program took is let go as one, also
    // where Qt's inline code lets it go, and the other way round.
    const bool isOrderedLock = noteUnlocked(self) && isLockOrderChecked();
    beforeUnlock(self, isOrderedLock);
    passOn(real, self);
    afterUnlock(self, isOrderedLock);
  }

  // QMutex::~QMutex(), the complete and the base object form.
  void _ZN6QMutexD1Ev(QMutex *self)
  {
    static const MutexFn real = realFunction<MutexFn>("_ZN6QMutexD1Ev");
    if (isLockOrderChecked())
      __tsan_mutex_destroy(self, 0);
    passOn(real, self);
  }
  void _ZN6QMutexD2Ev(QMutex *self)
  {
    static const MutexFn real = realFunction<MutexFn>("_ZN6QMutexD2Ev");
    if (isLockOrderChecked())
      __tsan_mutex_destroy(self, 0);
    passOn(real, self);
  }

  // The slow paths of QBasicMutex's inline lock and unlock: the fast paths
  // are atomic operations on the mutex's first word, which the tool sees.
  void _ZN11QBasicMutex12lockInternalEv(QBasicMutex *self)
  {
    static const BasicMutexFn real = realFunction<BasicMutexFn>("_ZN11QBasicMutex12lockInternalEv");
    passOn(real, self);
    __tsan_acquire(self);
  }
  bool _ZN11QBasicMutex12lockInternalEi(QBasicMutex *self, int timeout)
  {
    static const BasicTryLockFn real =
        realFunction<BasicTryLockFn>("_ZN11QBasicMutex12lockInternalEi");
    const bool isLocked = passOn(real, self, timeout);
    if (isLocked)
      __tsan_acquire(self);
    return isLocked;
  }
  void _ZN11QBasicMutex14unlockInternalEv(QBasicMutex *self)
  {
    static const BasicMutexFn real =
        realFunction<BasicMutexFn>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(self);
    passOn(real, self);
  }

  // bool QWaitCondition::wait(QMutex*, unsigned long) and its deadline form:
  // the mutex is unlocked and locked again inside Qt.
  bool _ZN14QWaitCondition4waitEP6QMutexm(QWaitCondition *self, QMutex *mutex, unsigned long time)
  {
    static const WaitMsFn real = realFunction<WaitMsFn>("_ZN14QWaitCondition4waitEP6QMutexm");
    const bool isOrderedLock = isOrdered(__builtin_return_address(0));
    beforeUnlock(mutex, isOrderedLock);
    afterUnlock(mutex, isOrderedLock);
    beforeLock(mutex, 0, isOrderedLock);
    const bool isWoken = passOn(real, self, mutex, time);
    afterLock(mutex, 0, true, isOrderedLock);
    return isWoken;
  }
  bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(QWaitCondition *self, QMutex *mutex,
                                                         QDeadlineTimer deadline)
  {
    static const WaitDeadlineFn real =
        realFunction<WaitDeadlineFn>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    const bool isOrderedLock = isOrdered(__builtin_return_address(0));
    beforeUnlock(mutex, isOrderedLock);
    afterUnlock(mutex, isOrderedLock);
    beforeLock(mutex, 0, isOrderedLock);
    const bool isWoken = passOn(real, self, mutex, deadline);
    afterLock(mutex, 0, true, isOrderedLock);
    return isWoken;
  }

  // static void QCoreApplication::postEvent(QObject*, QEvent*, int)
  void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject *receiver, QEvent *event,
                                                          int priority)
  {
    static const PostEventFn real =
        realFunction<PostEventFn>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (event != nullptr)
      __tsan_release(event);
    passOn(real, receiver, event, priority);
  }

  // void QObject::deleteLater(): the deletion is an event Qt posts inside,
  // delivered to the object, which acquires it then (as a queued call).
  void _ZN7QObject11deleteLaterEv(QObject *self)
  {
    static const DeleteLaterFn real = realFunction<DeleteLaterFn>("_ZN7QObject11deleteLaterEv");
    __tsan_release(self);
    passOn(real, self);
  }

  // static ExternalRefCountData* QtSharedPointer::ExternalRefCountData::getAndRef(const QObject*):
  // the shared counts of a QPointer (and QWeakPointer) to a QObject. Qt
  // makes the block when the object has none and publishes it in the
  // object's private data with an atomic operation of its own; the
  // QPointers read it inline.
  QtSharedPointer::ExternalRefCountData *
  _ZN15QtSharedPointer20ExternalRefCountData9getAndRefEPK7QObject(const QObject *object)
  {
    static const GetAndRefFn real = realFunction<GetAndRefFn>(
        "_ZN15QtSharedPointer20ExternalRefCountData9getAndRefEPK7QObject");
    QtSharedPointer::ExternalRefCountData *counts = passOn(real, object);
    if (counts != nullptr)
    {
      __tsan_acquire(counts);
      __tsan_release(counts);
    }
    return counts;
  }

  // QMetaObject::invokeMethod with a functor, and with a method name. A
  // call that Qt posts is an event Qt makes inside, after the release here,
  // and frees on the receiver's thread: the tool ignores what this thread
  // touches while Qt makes and posts it (only Qt's code runs then). A call
  // made at once runs the project's function inside, which stays checked.
  bool
  _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
      QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
  {
    static const InvokeImplFn real =
        realFunction<InvokeImplFn>("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlot"
                                   "ObjectBaseEN2Qt14ConnectionTypeEPv");
    if (object != nullptr)
      __tsan_release(object);
    if (!isPostedCall(object, type))
      return passOn(real, object, slot, type, ret);
    const IgnoredHere ignored;
    return passOn(real, object, slot, type, ret);
  }
  bool
  _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_(
      QObject *object, const char *member, Qt::ConnectionType type, QGenericReturnArgument ret,
      QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
      QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
      QGenericArgument a8, QGenericArgument a9)
  {
    static const InvokeFn real = realFunction<InvokeFn>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16"
        "QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    if (object != nullptr)
      __tsan_release(object);
    if (!isPostedCall(object, type))
      return passOn(real, object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    const IgnoredHere ignored;
    return passOn(real, object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
  }

  // void QThread::start(QThread::Priority)
  void _ZN7QThread5startENS_8PriorityE(QThread *self, QThread::Priority priority)
  {
    static const StartFn real = realFunction<StartFn>("_ZN7QThread5startENS_8PriorityE");
    tellEnds(self);
    passOn(real, self, priority);
  }

  // void QThread::quit(), void QThread::exit(int). Qt wakes the thread's
  // event loop through its event dispatcher's wake-up descriptor, which the
  // thread made as it started, and the thread closes it as it ends, both
  // ordered by Qt's locks, unseen: the tool ignores what this thread
  // touches inside (Qt's code only).
  void _ZN7QThread4quitEv(QThread *self)
  {
    static const QuitFn real = realFunction<QuitFn>("_ZN7QThread4quitEv");
    const IgnoredHere ignored;
    passOn(real, self);
  }
  void _ZN7QThread4exitEi(QThread *self, int returnCode)
  {
    static const ExitFn real = realFunction<ExitFn>("_ZN7QThread4exitEi");
    const IgnoredHere ignored;
    passOn(real, self, returnCode);
  }

  // QThreadStorageData::QThreadStorageData(void (*)(void *)), the complete
  // and the base object form: a QThreadStorage the program makes.
  void _ZN18QThreadStorageDataC1EPFvPvE(QThreadStorageData *self, StorageDestructorFn fn)
  {
    static const StorageMakeFn real =
        realFunction<StorageMakeFn>("_ZN18QThreadStorageDataC1EPFvPvE");
    passOn(real, self, toldStorageDestructor(fn, __builtin_return_address(0)));
  }
  void _ZN18QThreadStorageDataC2EPFvPvE(QThreadStorageData *self, StorageDestructorFn fn)
  {
    static const StorageMakeFn real =
        realFunction<StorageMakeFn>("_ZN18QThreadStorageDataC2EPFvPvE");
    passOn(real, self, toldStorageDestructor(fn, __builtin_return_address(0)));
  }

  // bool QThread::isRunning() const, bool QThread::isFinished() const
  bool _ZNK7QThread9isRunningEv(const QThread *self)
  {
    static const ThreadStateFn real = realFunction<ThreadStateFn>("_ZNK7QThread9isRunningEv");
    const bool isRunning = passOn(real, self);
    acquireIfEnded(self, !isRunning);
    return isRunning;
  }
  bool _ZNK7QThread10isFinishedEv(const QThread *self)
  {
    static const ThreadStateFn real = realFunction<ThreadStateFn>("_ZNK7QThread10isFinishedEv");
    const bool isFinished = passOn(real, self);
    acquireIfEnded(self, isFinished);
    return isFinished;
  }

  // bool QThread::wait(unsigned long), bool QThread::wait(QDeadlineTimer)
  bool _ZN7QThread4waitEm(QThread *self, unsigned long time)
  {
    static const ThreadWaitMsFn real = realFunction<ThreadWaitMsFn>("_ZN7QThread4waitEm");
    const bool isEnded = passOn(real, self, time);
    acquireIfEnded(self, isEnded);
    return isEnded;
  }
  bool _ZN7QThread4waitE14QDeadlineTimer(QThread *self, QDeadlineTimer deadline)
  {
    static const ThreadWaitDeadlineFn real =
        realFunction<ThreadWaitDeadlineFn>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool isEnded = passOn(real, self, deadline);
    acquireIfEnded(self, isEnded);
    return isEnded;
  }
}

// QMetaObject::Connection QObject::connectImpl(const QObject*, void**,
// const QObject*, void**, QtPrivate::QSlotObjectBase*, Qt::ConnectionType,
// const int*, const QMetaObject*), which the program's connections of a
// function or a functor reach: one to a thread's finished signal has the
// shim's slots come first and its own run checked (CheckedFinishedSlot).
// (A named namespace: the wrapper must stand for Qt's member, outside this
// file; a function of C linkage cannot return the connection.)
#define FW_CONNECT_IMPL                                                                            \
  "_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK" \
  "11QMetaObject"
namespace fw_tsan_connect
{
QMetaObject::Connection connectImpl(const QObject *sender, void **signal, const QObject *receiver,
                                    void **slotPtr, QtPrivate::QSlotObjectBase *slot,
                                    Qt::ConnectionType type, const int *types,
                                    const QMetaObject *senderMetaObject) __asm__(FW_CONNECT_IMPL);
QMetaObject::Connection connectImpl(const QObject *sender, void **signal, const QObject *receiver,
                                    void **slotPtr, QtPrivate::QSlotObjectBase *slot,
                                    Qt::ConnectionType type, const int *types,
                                    const QMetaObject *senderMetaObject)
{
  static const ConnectImplFn real = realFunction<ConnectImplFn>(FW_CONNECT_IMPL);
  static const ThreadStateFn isRunning = realFunction<ThreadStateFn>("_ZNK7QThread9isRunningEv");
  if (slot != nullptr && !tlsIsShimConnect && isFinishedSignal(signal, senderMetaObject) &&
      isProgramCode(__builtin_return_address(0)))
  {
    // Not one that runs already, unseen by the start: its end mark would
    // never be set, nor the ignore of its end be ended.
    auto *thread = qobject_cast<QThread *>(const_cast<QObject *>(sender));
    if (thread != nullptr && !isRunning(thread))
      tellEnds(thread);
    slot = new CheckedFinishedSlot(slot);
  }
  return passOn(real, sender, signal, receiver, slotPtr, slot, type, types, senderMetaObject);
}
} // namespace fw_tsan_connect

// The nested event loops, and the pthread mutexes the program's own code
// takes (see checkNoLockHeld). The tool's own pthread functions are weak
// names in this program; these call them.
typedef int (*LoopExecFn)(QEventLoop *, QEventLoop::ProcessEventsFlags);
typedef bool (*LoopProcessFn)(QEventLoop *, QEventLoop::ProcessEventsFlags);
typedef void (*LoopProcessForFn)(QEventLoop *, QEventLoop::ProcessEventsFlags, int);
typedef void (*AppProcessFn)(QEventLoop::ProcessEventsFlags);
typedef void (*AppProcessForFn)(QEventLoop::ProcessEventsFlags, int);
typedef void (*SendPostedFn)(QObject *, int);

namespace
{
/// A pthread mutex's lock call, noted when it took the lock for the
/// program's own code; frame is the lock function's.
int notedLock(pthread_mutex_t *mutex, int result, const void *caller, const void *frame)
{
  if (result == 0 && isProgramCode(caller))
    noteLocked(mutex, caller, frame);
  return result;
}
} // namespace

extern "C"
{
  int __interceptor_pthread_mutex_lock(pthread_mutex_t *mutex);
  int __interceptor_pthread_mutex_trylock(pthread_mutex_t *mutex);
  int __interceptor_pthread_mutex_timedlock(pthread_mutex_t *mutex, const struct timespec *until);
  int __interceptor_pthread_mutex_unlock(pthread_mutex_t *mutex);

  int pthread_mutex_lock(pthread_mutex_t *mutex)
  {
    return notedLock(mutex, __interceptor_pthread_mutex_lock(mutex), __builtin_return_address(0),
                     __builtin_frame_address(0));
  }
  int pthread_mutex_trylock(pthread_mutex_t *mutex)
  {
    return notedLock(mutex, __interceptor_pthread_mutex_trylock(mutex), __builtin_return_address(0),
                     __builtin_frame_address(0));
  }
  int pthread_mutex_timedlock(pthread_mutex_t *mutex, const struct timespec *until)
  {
    return notedLock(mutex, __interceptor_pthread_mutex_timedlock(mutex, until),
                     __builtin_return_address(0), __builtin_frame_address(0));
  }
  int pthread_mutex_unlock(pthread_mutex_t *mutex)
  {
    noteUnlocked(mutex);
    return __interceptor_pthread_mutex_unlock(mutex);
  }

  // int QEventLoop::exec(ProcessEventsFlags)
  int _ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE(QEventLoop *self,
                                                            QEventLoop::ProcessEventsFlags flags)
  {
    static const LoopExecFn real =
        realFunction<LoopExecFn>("_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE");
    checkNoLockHeld("QEventLoop::exec");
    return passOn(real, self, flags);
  }
  // bool QEventLoop::processEvents(ProcessEventsFlags)
  bool _ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEE(
      QEventLoop *self, QEventLoop::ProcessEventsFlags flags)
  {
    static const LoopProcessFn real = realFunction<LoopProcessFn>(
        "_ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEE");
    checkNoLockHeld("QEventLoop::processEvents");
    return passOn(real, self, flags);
  }
  // void QEventLoop::processEvents(ProcessEventsFlags, int)
  void _ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEEi(
      QEventLoop *self, QEventLoop::ProcessEventsFlags flags, int msec)
  {
    static const LoopProcessForFn real = realFunction<LoopProcessForFn>(
        "_ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEEi");
    checkNoLockHeld("QEventLoop::processEvents");
    passOn(real, self, flags, msec);
  }
  // static void QCoreApplication::processEvents(ProcessEventsFlags), and (flags, int)
  void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE(
      QEventLoop::ProcessEventsFlags flags)
  {
    static const AppProcessFn real = realFunction<AppProcessFn>(
        "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE");
    checkNoLockHeld("QCoreApplication::processEvents");
    passOn(real, flags);
  }
  void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi(
      QEventLoop::ProcessEventsFlags flags, int msec)
  {
    static const AppProcessForFn real = realFunction<AppProcessForFn>(
        "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi");
    checkNoLockHeld("QCoreApplication::processEvents");
    passOn(real, flags, msec);
  }
  // static void QCoreApplication::sendPostedEvents(QObject*, int), as the
  // program calls it: the posted events' handlers run inside, as in a loop
  // (Qt's own calls, inside its loops and layouts, are checked there).
  void _ZN16QCoreApplication16sendPostedEventsEP7QObjecti(QObject *receiver, int eventType)
  {
    static const SendPostedFn real =
        realFunction<SendPostedFn>("_ZN16QCoreApplication16sendPostedEventsEP7QObjecti");
    if (isProgramCode(__builtin_return_address(0)))
      checkNoLockHeld("QCoreApplication::sendPostedEvents");
    passOn(real, receiver, eventType);
  }
}

namespace
{
// QSettings: Qt keeps one copy of each settings file for all the QSettings
// objects of that file, whatever their thread, in a cache of its own, and
// guards the cache and each copy with mutexes inside Qt, which the tool
// cannot see (a settings object made on one thread reads what another's
// destruction frees). A lock standing for them would have to be held for
// the whole call, longer than Qt holds its own (a sync waiting for the
// file's lock file would hold up every other settings object): instead the
// tool ignores what the calling thread reads and writes during the
// project's calls into QSettings (construction, destruction, reads,
// writes, sync). That memory is Qt's own but for the key and value handed
// in, and the result handed back, which Qt reads and writes once. The
// settings object's own state is touched only there: how threads share one
// (the turn writer handed to the settings writer) goes unchecked.
template <class Fn, class... Args>
__attribute__((noinline)) auto passOnSettings(Fn fn, Args &&...args)
    -> decltype(fn(std::forward<Args>(args)...))
{
  const IgnoredHere ignored;
  return fn(std::forward<Args>(args)...);
}

// QThreadPool with a function. Qt would wrap the function in a runnable of
// its own, made inside Qt after any release here; the wrapper makes the
// runnable itself and releases it once made, and the pool thread acquires
// it as it runs it.
typedef void (*PoolStartRunnableFn)(QThreadPool *, QRunnable *, int);
typedef bool (*PoolTryStartRunnableFn)(QThreadPool *, QRunnable *);
typedef bool (*PoolWaitFn)(QThreadPool *, int);

//
// Qt's pool code keeps its books (the queue, the threads waiting for a job,
// those to be deleted) under a mutex of its own whose locking the tool
// cannot see, and reaches the C library's allocator from there: two jobs
// that share nothing would show as a race in Qt's lists. So the tool
// ignores what Qt's code touches on either side of the hand-overs: on a
// pool thread that the project's call started, all but the jobs it runs
// (from the thread's start to a job, between two jobs, and after the last);
// on the calling thread, what Qt does inside start, tryStart and
// waitForDone. The jobs themselves, and what they hand over, stay checked.

/// Set while the project's call into a thread pool runs Qt's code: a thread
/// started meanwhile is one of the pool's (see startPoolThread).
thread_local bool tlsIsProjectPoolCall = false;
/// Set on a thread that such a call started, for its whole run.
thread_local bool tlsIsPoolThread = false;
/// Whether the tool ignores the pool thread's accesses just now.
thread_local bool tlsIsPoolBookkeeping = false;

/// Qt's pool code runs on this pool thread from here.
void beginPoolBookkeeping()
{
  if (!tlsIsPoolThread || tlsIsPoolBookkeeping)
    return;
  tlsIsPoolBookkeeping = true;
  AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
}

/// A job (or the thread's end) comes.
void endPoolBookkeeping()
{
  if (!tlsIsPoolBookkeeping)
    return;
  tlsIsPoolBookkeeping = false;
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}

/// The program's code runs among the books; whether they were ignored.
bool suspendPoolBookkeeping()
{
  const bool wasBookkeeping = tlsIsPoolBookkeeping;
  endPoolBookkeeping();
  return wasBookkeeping;
}

/// The pool of the last job this thread ran.
thread_local QThreadPool *tlsJobPool = nullptr;

/// After the program's code that a pool thread runs past its last job: the
/// pool's waitForDone ends the thread, and acquires the pool.
void releaseJobPool()
{
  if (tlsJobPool != nullptr)
    __tsan_release(tlsJobPool);
}

/// The project's call into a pool: Qt's code only, its accesses ignored.
class ProjectPoolCall
{
public:
  ProjectPoolCall() : myWasCall(tlsIsProjectPoolCall) { tlsIsProjectPoolCall = true; }
  ~ProjectPoolCall() { tlsIsProjectPoolCall = myWasCall; }
  ProjectPoolCall(const ProjectPoolCall &) = delete;
  ProjectPoolCall &operator=(const ProjectPoolCall &) = delete;

private:
  const IgnoredHere myIgnored;
  const bool myWasCall;
};

class ToldRunnable : public QRunnable
{
public:
  ToldRunnable(QThreadPool *pool, std::function<void()> job) : myPool(pool), myJob(std::move(job))
  {
    __tsan_release(this);
  }
  void run() override
  {
    endPoolBookkeeping();
    // Made on the starting thread: read once acquired.
    __tsan_acquire(this);
    tlsJobPool = myPool;
    myJob();
    // What the function holds goes here, checked, not in Qt's deletion of
    // the runnable.
    myJob = nullptr;
    // Seen done by waitForDone.
    __tsan_release(myPool);
    beginPoolBookkeeping();
  }

private:
  QThreadPool *myPool;
  std::function<void()> myJob;
};

/// The starts of each auto-deleted runnable of the program still to run:
/// the pool deletes one after its last run, and now holds its told
/// runnable instead (below).
std::mutex ourRunnableStartsMutex;
std::unordered_map<QRunnable *, int> &runnableStarts()
{
  static std::unordered_map<QRunnable *, int> starts;
  return starts;
}

/// Holds the lock of the counts, out of the tool's sight (the lock, the
/// counts and their first making): seen, it would hand each runnable's end
/// over to whichever thread counts next, a start on another pool or that
/// pool's runnable, which the program's own code does not.
class UnseenStartsLock
{
public:
  UnseenStartsLock()
  {
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    ourRunnableStartsMutex.lock();
  }
  ~UnseenStartsLock()
  {
    ourRunnableStartsMutex.unlock();
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
  }
  UnseenStartsLock(const UnseenStartsLock &) = delete;
  UnseenStartsLock &operator=(const UnseenStartsLock &) = delete;

private:
  const IgnoredHere myIgnored;
};

/// A runnable the program hands to a pool, run as a function is: released
/// once handed over, acquired as the pool thread runs it, the pool released
/// after it. Deleted by the pool; the program's runnable is deleted here
/// after its last run when it is auto-deleted, as the pool would. (The pool
/// holds this one, not the program's: its tryTake of the program's finds
/// nothing.)
class ToldRunnableOf : public QRunnable
{
public:
  ToldRunnableOf(QThreadPool *pool, QRunnable *job) : myPool(pool), myJob(job)
  {
    if (myJob->autoDelete())
    {
      const UnseenStartsLock lock;
      ++runnableStarts()[myJob];
    }
    __tsan_release(this);
  }
  void run() override
  {
    endPoolBookkeeping();
    // Made on the starting thread: read once acquired.
    __tsan_acquire(this);
    tlsJobPool = myPool;
    myJob->run();
    if (isLastStart(true))
      delete myJob;
    __tsan_release(myPool);
    beginPoolBookkeeping();
  }
  /// Not taken by the pool: the start does not count.
  void withdraw() { isLastStart(false); }

private:
  /// Counts a start of an auto-deleted job off; whether it was its last.
  bool isLastStart(bool isRun)
  {
    const UnseenStartsLock lock;
    auto it = runnableStarts().find(myJob);
    if (it == runnableStarts().end())
      return false;
    if (--it->second > 0)
      return false;
    runnableStarts().erase(it);
    return isRun;
  }

  QThreadPool *myPool;
  QRunnable *myJob;
};
} // namespace

extern "C"
{
  // void QThreadPool::start(std::function<void()>, int),
  // bool QThreadPool::tryStart(std::function<void()>)
  void _ZN11QThreadPool5startESt8functionIFvvEEi(QThreadPool *self, std::function<void()> job,
                                                 int priority)
  {
    static const PoolStartRunnableFn real =
        realFunction<PoolStartRunnableFn>("_ZN11QThreadPool5startEP9QRunnablei");
    auto *runnable = new ToldRunnable(self, std::move(job));
    const ProjectPoolCall call;
    passOn(real, self, static_cast<QRunnable *>(runnable), priority);
  }
  bool _ZN11QThreadPool8tryStartESt8functionIFvvEE(QThreadPool *self, std::function<void()> job)
  {
    static const PoolTryStartRunnableFn real =
        realFunction<PoolTryStartRunnableFn>("_ZN11QThreadPool8tryStartEP9QRunnable");
    ToldRunnable *runnable = new ToldRunnable(self, std::move(job));
    bool isStarted = false;
    {
      const ProjectPoolCall call;
      isStarted = passOn(real, self, static_cast<QRunnable *>(runnable));
    }
    // Not taken when no thread is free.
    if (!isStarted)
      delete runnable;
    return isStarted;
  }

  // QCoreApplication::~QCoreApplication(), the base object form (the
  // application's own destructors reach it from Qt's other libraries).
  // Qt waits there for the global thread pool's threads, then deletes them
  // and the pool with the wait conditions its threads waited on and woke,
  // all inside Qt: the tool cannot see that the threads had ended. The pool
  // is waited for and deleted here first (Qt's own pointer to it follows
  // it, and the application closing down makes no new one), the tool
  // ignoring what this thread touches meanwhile; the jobs' own ends are
  // told by ToldRunnable.
  void _ZN16QCoreApplicationD2Ev(QCoreApplication *self)
  {
    typedef void (*AppDtorFn)(QCoreApplication *);
    static const AppDtorFn real = realFunction<AppDtorFn>("_ZN16QCoreApplicationD2Ev");
    // None when nothing used it (the application is closing down now).
    if (QThreadPool *pool = QThreadPool::globalInstance())
    {
      const IgnoredHere ignored;
      pool->waitForDone();
      delete pool;
    }
    passOn(real, self);
  }

  // bool QThreadPool::waitForDone(int)
  bool _ZN11QThreadPool11waitForDoneEi(QThreadPool *self, int msecs)
  {
    static const PoolWaitFn real = realFunction<PoolWaitFn>("_ZN11QThreadPool11waitForDoneEi");
    bool isDone = false;
    {
      // Qt deletes the threads it ended here.
      const ProjectPoolCall call;
      isDone = passOn(real, self, msecs);
    }
    if (isDone)
      __tsan_acquire(self);
    return isDone;
  }
}

// The wrapper of a QSettings member: a function under the member's linker
// name (symbol) with the member's result and parameters (the object first),
// which calls Qt's with the arguments given.
#define FW_SETTINGS_CALL(symbol, Result, params, ...)                                              \
  Result fwTsan_##symbol params __asm__(#symbol);                                                  \
  Result fwTsan_##symbol params                                                                    \
  {                                                                                                \
    typedef Result(*Real) params;                                                                  \
    static const Real real = realFunction<Real>(#symbol);                                          \
    return passOnSettings(real, __VA_ARGS__);                                                      \
  }

// A named namespace: the wrappers must stand for Qt's members, outside this file.
namespace fw_tsan_settings
{
typedef QSettings::Format Format;
typedef QSettings::Scope Scope;

// The constructors the project calls, each in its complete and base object
// form: (Format, Scope, organization, application, parent), (file name,
// Format, parent) and (organization, application, parent).
FW_SETTINGS_CALL(_ZN9QSettingsC1ENS_6FormatENS_5ScopeERK7QStringS4_P7QObject, void,
                 (QSettings * s, Format f, Scope c, const QString &o, const QString &a, QObject *p),
                 s, f, c, o, a, p)
FW_SETTINGS_CALL(_ZN9QSettingsC2ENS_6FormatENS_5ScopeERK7QStringS4_P7QObject, void,
                 (QSettings * s, Format f, Scope c, const QString &o, const QString &a, QObject *p),
                 s, f, c, o, a, p)
FW_SETTINGS_CALL(_ZN9QSettingsC1ERK7QStringNS_6FormatEP7QObject, void,
                 (QSettings * s, const QString &n, Format f, QObject *p), s, n, f, p)
FW_SETTINGS_CALL(_ZN9QSettingsC2ERK7QStringNS_6FormatEP7QObject, void,
                 (QSettings * s, const QString &n, Format f, QObject *p), s, n, f, p)
FW_SETTINGS_CALL(_ZN9QSettingsC1ERK7QStringS2_P7QObject, void,
                 (QSettings * s, const QString &o, const QString &a, QObject *p), s, o, a, p)
FW_SETTINGS_CALL(_ZN9QSettingsC2ERK7QStringS2_P7QObject, void,
                 (QSettings * s, const QString &o, const QString &a, QObject *p), s, o, a, p)
// The destructor, complete and base object form (the deleting form calls
// the complete one inside Qt).
FW_SETTINGS_CALL(_ZN9QSettingsD1Ev, void, (QSettings * s), s)
FW_SETTINGS_CALL(_ZN9QSettingsD2Ev, void, (QSettings * s), s)
// sync, clear, and event: the delayed write of a settings object whose
// class is the project's (its table of virtual functions is ours).
FW_SETTINGS_CALL(_ZN9QSettings4syncEv, void, (QSettings * s), s)
FW_SETTINGS_CALL(_ZN9QSettings5clearEv, void, (QSettings * s), s)
FW_SETTINGS_CALL(_ZN9QSettings5eventEP6QEvent, bool, (QSettings * s, QEvent *e), s, e)
// Writes and reads.
FW_SETTINGS_CALL(_ZN9QSettings8setValueERK7QStringRK8QVariant, void,
                 (QSettings * s, const QString &k, const QVariant &v), s, k, v)
FW_SETTINGS_CALL(_ZN9QSettings6removeERK7QString, void, (QSettings * s, const QString &k), s, k)
FW_SETTINGS_CALL(_ZNK9QSettings5valueERK7QStringRK8QVariant, QVariant,
                 (const QSettings *s, const QString &k, const QVariant &d), s, k, d)
FW_SETTINGS_CALL(_ZNK9QSettings8containsERK7QString, bool, (const QSettings *s, const QString &k),
                 s, k)
FW_SETTINGS_CALL(_ZNK9QSettings10isWritableEv, bool, (const QSettings *s), s)
FW_SETTINGS_CALL(_ZNK9QSettings7allKeysEv, QStringList, (const QSettings *s), s)
FW_SETTINGS_CALL(_ZNK9QSettings9childKeysEv, QStringList, (const QSettings *s), s)
FW_SETTINGS_CALL(_ZNK9QSettings11childGroupsEv, QStringList, (const QSettings *s), s)
} // namespace fw_tsan_settings

// Threads that run only Qt's code and are started outside QThread::start
// as the project calls it:
// - the web engine's browser starts threads of its own with pthread_create,
//   not QThread; they run only the browser's code (none of it instrumented)
//   and reach the C library and libstdc++ from there, where no frame of the
//   browser shows to name in a suppression. The project reaches the browser
//   only through Qt's classes on the GUI thread, and registers no handler
//   that the browser calls on these threads.
// - Qt's network library hands work to thread pools of its own (a socket's
//   host name lookup runs on one): those runnables are Qt's, and deliver
//   their results through Qt's queued signals, posted inside Qt where the
//   tool cannot see the hand-over. The project starts no runnable there.
// Such a thread is ignored by the tool for its whole run, as Qt's own file
// information thread is.
extern "C" int __interceptor_pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                            void *(*routine)(void *), void *arg);

namespace
{
struct QtOwnThreadStart
{
  void *(*routine)(void *);
  void *arg;
};

void *runQtOwnThread(void *data)
{
  const QtOwnThreadStart start = *static_cast<QtOwnThreadStart *>(data);
  delete static_cast<QtOwnThreadStart *>(data);
  beginQtOwnThread();
  void *result = start.routine(start.arg);
  endQtOwnThread();
  return result;
}

int startQtOwnThread(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *),
                     void *arg)
{
  auto *start = new QtOwnThreadStart{routine, arg};
  const int result = __interceptor_pthread_create(thread, attr, &runQtOwnThread, start);
  if (result != 0)
    delete start;
  return result;
}

/// Starts a thread for the browser's library; a frame of its own in the
/// thread's creation stack (named in testing/tsan.supp).
__attribute__((noinline)) int startBrowserThread(pthread_t *thread, const pthread_attr_t *attr,
                                                 void *(*routine)(void *), void *arg)
{
  return startQtOwnThread(thread, attr, routine, arg);
}

/// Starts a thread of a thread pool of Qt's network library.
__attribute__((noinline)) int startNetworkPoolThread(pthread_t *thread, const pthread_attr_t *attr,
                                                     void *(*routine)(void *), void *arg)
{
  return startQtOwnThread(thread, attr, routine, arg);
}

void *runPoolThread(void *data)
{
  const QtOwnThreadStart start = *static_cast<QtOwnThreadStart *>(data);
  delete static_cast<QtOwnThreadStart *>(data);
  tlsIsPoolThread = true;
  beginPoolBookkeeping();
  void *result = start.routine(start.arg);
  endPoolBookkeeping();
  tlsIsPoolThread = false;
  return result;
}

/// Starts a thread of a pool the project's call hands a job to (see
/// ToldRunnable).
__attribute__((noinline)) int startPoolThread(pthread_t *thread, const pthread_attr_t *attr,
                                              void *(*routine)(void *), void *arg)
{
  auto *start = new QtOwnThreadStart{routine, arg};
  const int result = __interceptor_pthread_create(thread, attr, &runPoolThread, start);
  if (result != 0)
    delete start;
  return result;
}

bool isInLibrary(void *address, const char *name)
{
  Dl_info info;
  return ::dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, name) != nullptr;
}

/// Set while Qt's network library hands a runnable to a thread pool: a
/// thread the pool starts meanwhile is one of that pool's.
thread_local bool tlsIsNetworkPoolStart = false;

typedef void (*PoolStartFn)(QThreadPool *, QRunnable *, int);
} // namespace

extern "C"
{
  // void QThreadPool::start(QRunnable*, int): the program's runnable run by
  // a told one; as Qt's network library calls it, on a thread of its own.
  void _ZN11QThreadPool5startEP9QRunnablei(QThreadPool *self, QRunnable *runnable, int priority)
  {
    static const PoolStartFn real =
        realFunction<PoolStartFn>("_ZN11QThreadPool5startEP9QRunnablei");
    if (runnable != nullptr && isProgramCode(__builtin_return_address(0)))
    {
      auto *told = new ToldRunnableOf(self, runnable);
      const ProjectPoolCall call;
      passOn(real, self, static_cast<QRunnable *>(told), priority);
      return;
    }
    const bool isNetwork =
        !tlsIsNetworkPoolStart && isInLibrary(__builtin_return_address(0), "/libQt5Network.so");
    if (isNetwork)
      tlsIsNetworkPoolStart = true;
    passOn(real, self, runnable, priority);
    if (isNetwork)
      tlsIsNetworkPoolStart = false;
  }

  // bool QThreadPool::tryStart(QRunnable*): the program's runnable as start.
  bool _ZN11QThreadPool8tryStartEP9QRunnable(QThreadPool *self, QRunnable *runnable)
  {
    static const PoolTryStartRunnableFn real =
        realFunction<PoolTryStartRunnableFn>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (runnable == nullptr || !isProgramCode(__builtin_return_address(0)))
      return passOn(real, self, runnable);
    auto *told = new ToldRunnableOf(self, runnable);
    bool isStarted = false;
    {
      const ProjectPoolCall call;
      isStarted = passOn(real, self, static_cast<QRunnable *>(told));
    }
    // Not taken when no thread is free: the program keeps its runnable.
    if (!isStarted)
    {
      told->withdraw();
      delete told;
    }
    return isStarted;
  }
}

// Stands for the tool's own pthread_create (a weak name in this program),
// which it calls.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*routine)(void *), void *arg)
{
  if (isInLibrary(__builtin_return_address(0), "/libQt5WebEngineCore.so"))
    return startBrowserThread(thread, attr, routine, arg);
  if (tlsIsNetworkPoolStart)
    return startNetworkPoolThread(thread, attr, routine, arg);
  if (tlsIsProjectPoolCall)
    return startPoolThread(thread, attr, routine, arg);
  return __interceptor_pthread_create(thread, attr, routine, arg);
}
