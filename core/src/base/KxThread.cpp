#include "base/KxThread.h"

#include <chrono>
#include <vector>

#include "base/KxLog.h"
#include "platform/KxPlatformThread.h"

// Shared by the object and its system thread, so the thread can report its
// end (and a thread nobody joins can release itself) when its object is gone.
struct KxThread::Control
{
  std::mutex mutex;
  std::condition_variable cond;
  int startState = 0; // 0 starting, 1 identifier known, 2 registered
  bool exited = false;
  int threadId = 0;
  pthread_t thread{};
  bool detachOnExit = false;
  std::mutex joinMutex; // one join (or detach) per system thread
  bool joined = false;
};

namespace
{
struct StartArgs
{
  KxThread *thread;
  std::shared_ptr<void> control;
};

// Made on first use and never destroyed: threads may end during exit.
struct ThreadStatics
{
  KxThread::MapType map;
  KxMutex mapMutex;
  // joinAll's use of objects outside the map lock
  std::mutex refMutex;
  std::condition_variable refCond;
  // The object init made for the starting thread lives as long as the
  // process, also after a task running in that thread took its map entry.
  KxThread *initThread = nullptr;
};

ThreadStatics &statics()
{
  static ThreadStatics *s = new ThreadStatics;
  return *s;
}

const KxLog::LogLevel ourLogLevel = KxLog::Verbose;
const char ourUnknownName[] = "unknown";
} // namespace

KxThread::KxThread(bool blockAllSignals)
    : myRunning(false), myJoinable(false), myBlockAllSignals(blockAllSignals), myStarted(false),
      myFinished(false), myFunc(nullptr), myThreadId(0), myJoinRefs(0)
{
  myThreadMutex.setLogName("ThreadMutex");
}

KxThread::~KxThread()
{
  // Never leave a running thread behind its object.
  stopAndJoin("~KxThread");
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  if (s.initThread == this)
    s.initThread = nullptr;
  s.mapMutex.unlock();
}

void *KxThread::entryRoutine(void *arg)
{
  StartArgs *args = static_cast<StartArgs *>(arg);
  KxThread *thread = args->thread;
  std::shared_ptr<Control> control = std::static_pointer_cast<Control>(args->control);
  delete args;

  // Signals reach the handler list through their handlers; no mask is
  // changed here, whatever myBlockAllSignals says.

  KxFunctor *func = nullptr;
  {
    std::unique_lock<std::mutex> lock(control->mutex);
    control->threadId = KxPlatformThread::currentThreadId();
    control->startState = 1;
    control->cond.notify_all();
    // Run only once the creator has registered the thread.
    control->cond.wait(lock, [&] { return control->startState >= 2; });
    func = thread->myFunc;
  }

  void *ret = nullptr;
  if (func != nullptr)
  {
    KxRetFunctor<void *> *retFunc = dynamic_cast<KxRetFunctor<void *> *>(func);
    if (retFunc != nullptr)
      ret = retFunc->invokeWithResult();
    else
      func->invoke();
  }
  // The object may be gone by now: touch only the control block.
  {
    std::lock_guard<std::mutex> lock(control->mutex);
    control->exited = true;
  }
  control->cond.notify_all();
  if (control->detachOnExit)
  {
    // Nobody waits for this thread: release it, unless a join is under way.
    std::unique_lock<std::mutex> joinLock(control->joinMutex, std::try_to_lock);
    if (joinLock.owns_lock() && !control->joined)
    {
      KxPlatformThread::detachThread(pthread_self());
      control->joined = true;
    }
  }
  return ret;
}

int KxThread::create(KxFunctor *func, bool joinable, bool lowerPriority)
{
  std::shared_ptr<Control> control;
  std::string name = getThreadName();
  {
    std::lock_guard<std::mutex> controlLock(myControlMutex);
    if (myControl)
    {
      bool exited;
      {
        std::lock_guard<std::mutex> lock(myControl->mutex);
        exited = myControl->exited;
      }
      if (!exited)
      {
        KxLog::log(KxLog::Terse, "KxThread::create: Thread %s (ID %d) already created.",
                   name.empty() ? "[anonymous]" : name.c_str(), myThreadId);
        return 1;
      }
      // The earlier thread has ended: reap it before starting the next.
      joinControl(myControl);
    }
    myJoinable = joinable;
    myFunc = func;
    myRunning = true;
    myStarted = false;
    myFinished = false;

    control = std::make_shared<Control>();
    control->detachOnExit = !joinable;
    StartArgs *args = new StartArgs{this, control};
    // The new thread runs nothing before the hand-shake below.
    if (KxPlatformThread::createThread(&control->thread, &KxThread::entryRoutine, args) != 0)
    {
      delete args;
      KxLog::log(KxLog::Terse, "KxThread::create: Failed to create thread.");
      return 1;
    }
    myControl = control;
  }

  int id;
  {
    std::unique_lock<std::mutex> lock(control->mutex);
    control->cond.wait(lock, [&] { return control->startState >= 1; });
    id = control->threadId;
  }
  myThreadId = id;

  if (name.empty())
    KxLog::log(ourLogLevel, "Created anonymous thread with ID %d", id);
  else
    KxLog::log(ourLogLevel, "Created %s thread with ID %d", name.c_str(), id);

  // Identifiers are reused once a thread ends: an entry for this one can
  // only be left from an ended thread, so it is replaced.
  addThreadToMap(id, this);

  if (lowerPriority)
    KxPlatformThread::setIdlePriority(control->thread);
  // Set before the thread runs, so that the threads it starts inherit it.
  if (const int nice = myNice.load(); nice > 0)
    if (int error = KxPlatformThread::setThreadNice(id, nice))
      KxLog::log(KxLog::Normal, "KxThread::create: nice %d refused: %s", nice,
                 KxPlatformThread::errorText(error).c_str());

  {
    std::lock_guard<std::mutex> lock(control->mutex);
    control->startState = 2;
  }
  control->cond.notify_all();
  return 0;
}

std::shared_ptr<KxThread::Control> KxThread::getControl()
{
  std::lock_guard<std::mutex> controlLock(myControlMutex);
  return myControl;
}

void KxThread::stopRunning()
{
  myRunning = false;
}

int KxThread::join(void **ret)
{
  int result = doJoin(ret);
  if (result == 0)
    leaveMap(false);
  return result;
}

int KxThread::cancel()
{
  leaveMap(false);
  return (stopAndJoin("cancel") == 0) ? 1 : 0;
}

bool KxThread::getRunning() const
{
  return myRunning;
}

bool KxThread::getRunningWithLock()
{
  myThreadMutex.lock();
  bool running = myRunning;
  myThreadMutex.unlock();
  return running;
}

bool KxThread::getJoinable() const
{
  return myJoinable;
}

const int *KxThread::getThreadIdPointer() const
{
  return &myThreadId;
}

int KxThread::getThreadId() const
{
  return myThreadId;
}

KxFunctor *KxThread::getFunc() const
{
  return myFunc;
}

void KxThread::setRunning(bool running)
{
  myRunning = running;
}

std::string KxThread::getThreadName() const
{
  std::lock_guard<std::mutex> lock(myNameMutex);
  return myThreadName;
}

void KxThread::setThreadName(const char *name)
{
  std::string text = (name != nullptr) ? name : "";
  {
    std::lock_guard<std::mutex> lock(myNameMutex);
    myThreadName = text;
  }
  myThreadMutex.setLogName(text + "ThreadMutex");
}

void KxThread::threadStarted()
{
  myStarted = true;
  logThreadInfo();
}

void KxThread::threadFinished()
{
  myFinished = true;
  std::string name = getThreadName();
  if (name.empty())
    KxLog::log(ourLogLevel, "Anonymous thread (%d) is finished", myThreadId);
  else
    KxLog::log(ourLogLevel, "Thread %s (%d) is finished", name.c_str(), myThreadId);
}

bool KxThread::isThreadStarted() const
{
  return myStarted;
}

bool KxThread::isThreadFinished() const
{
  return myFinished;
}

void KxThread::logThreadInfo()
{
  std::string name = getThreadName();
  if (name.empty())
    KxLog::log(ourLogLevel, "Anonymous thread (%d) is running", myThreadId);
  else
    KxLog::log(ourLogLevel, "Thread %s (%d) is running", name.c_str(), myThreadId);
}

int KxThread::doJoin(void ** /*ret*/)
{
  std::shared_ptr<Control> control = getControl();
  if (!control || joinControl(control) != 0)
  {
    KxLog::log(KxLog::Terse, "KxThread::doJoin: Failed to join on thread.");
    return 1;
  }
  return 0;
}

int KxThread::joinControl(const std::shared_ptr<Control> &control)
{
  std::lock_guard<std::mutex> joinLock(control->joinMutex);
  if (control->joined)
  {
    // Released by itself: it no longer touches its object once exited.
    waitForExit(control, -1);
    return 0;
  }
  if (KxPlatformThread::isCurrentThread(control->thread) ||
      KxPlatformThread::joinThread(control->thread, nullptr) != 0)
    return 1;
  control->joined = true;
  return 0;
}

bool KxThread::waitForExit(const std::shared_ptr<Control> &control, int msec)
{
  std::unique_lock<std::mutex> lock(control->mutex);
  if (msec < 0)
  {
    control->cond.wait(lock, [&] { return control->exited; });
    return true;
  }
  return control->cond.wait_for(lock, std::chrono::milliseconds(msec),
                                [&] { return control->exited; });
}

int KxThread::stopAndJoin(const char *caller)
{
  // Stop first: a joinAll may already be waiting for this thread.
  stopRunning();
  std::shared_ptr<Control> control = getControl();
  if (control && KxPlatformThread::isCurrentThread(control->thread))
  {
    // The thread ends its own object: it cannot wait for itself.
    std::unique_lock<std::mutex> joinLock(control->joinMutex, std::try_to_lock);
    if (joinLock.owns_lock() && !control->joined)
    {
      KxPlatformThread::detachThread(control->thread);
      control->joined = true;
    }
    leaveMap(false);
    return 0;
  }
  int result = 0;
  if (control)
  {
    if (!waitForExit(control, JOIN_WARNING_MSEC))
    {
      std::string name = getThreadName();
      KxLog::log(KxLog::Normal,
                 "KxThread::%s: Thread %s (%d) has not ended %d ms after being asked to stop; "
                 "waiting for it",
                 caller, name.empty() ? "[anonymous]" : name.c_str(), myThreadId,
                 JOIN_WARNING_MSEC);
    }
    if (joinControl(control) != 0)
    {
      KxLog::log(KxLog::Terse, "KxThread::doJoin: Failed to join on thread.");
      result = 1;
    }
  }
  leaveMap(true);
  return result;
}

void KxThread::leaveMap(bool waitForJoiners)
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  auto it = s.map.find(myThreadId);
  if (it != s.map.end() && it->second == this)
    s.map.erase(it);
  s.mapMutex.unlock();
  if (waitForJoiners)
  {
    std::unique_lock<std::mutex> lock(s.refMutex);
    s.refCond.wait(lock, [&] { return myJoinRefs == 0; });
  }
}

// ---------------------------------------------------------------------------
// Static operations
// ---------------------------------------------------------------------------

void KxThread::init()
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  if (s.map.empty())
  {
    // The object an earlier init made stays the calling thread's: a new one
    // would leave that one owned by nobody.
    KxThread *main = (s.initThread != nullptr) ? s.initThread : new KxThread(true);
    main->myRunning = true;
    main->myJoinable = true;
    main->myThreadId = KxPlatformThread::currentThreadId();
    s.map[main->myThreadId] = main;
    s.initThread = main;
  }
  s.mapMutex.unlock();
}

KxThread *KxThread::self()
{
  ThreadStatics &s = statics();
  int id = KxPlatformThread::currentThreadId();
  s.mapMutex.lock();
  auto it = s.map.find(id);
  KxThread *thread = (it != s.map.end()) ? it->second : nullptr;
  s.mapMutex.unlock();
  return thread;
}

std::string KxThread::getThisThreadName()
{
  ThreadStatics &s = statics();
  int id = KxPlatformThread::currentThreadId();
  std::string name = ourUnknownName;
  s.mapMutex.lock();
  auto it = s.map.find(id);
  if (it != s.map.end() && it->second != nullptr)
    name = it->second->getThreadName();
  s.mapMutex.unlock();
  return name;
}

const int *KxThread::getThisThread()
{
  KxThread *thread = self();
  return (thread != nullptr) ? thread->getThreadIdPointer() : nullptr;
}

int KxThread::getThisThreadId()
{
  return KxPlatformThread::currentThreadId();
}

void KxThread::addThreadToMap(int id, KxThread *thread)
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  s.map[id] = thread;
  s.mapMutex.unlock();
}

void KxThread::removeThreadFromMap(int id)
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  s.map.erase(id);
  s.mapMutex.unlock();
}

void KxThread::stopAll()
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  for (auto &entry : s.map)
    if (entry.second != nullptr)
      entry.second->stopRunning();
  s.mapMutex.unlock();
}

void KxThread::joinAll()
{
  ThreadStatics &s = statics();
  int myId = KxPlatformThread::currentThreadId();
  std::vector<std::pair<int, KxThread *>> toJoin;

  // Take the list under the lock, join outside it: a thread that is ending
  // may need the map itself (or end other thread objects).
  s.mapMutex.lock();
  auto selfIt = s.map.find(myId);
  KxThread *me = (selfIt != s.map.end()) ? selfIt->second : nullptr;
  if (me != nullptr)
    for (auto &entry : s.map)
      if (entry.second != nullptr && entry.second != me)
        toJoin.push_back(entry);
  s.mapMutex.unlock();

  for (const auto &entry : toJoin)
  {
    // Use the object only while it is still registered; its destructor
    // waits until this join is done with it.
    KxThread *thread = nullptr;
    s.mapMutex.lock();
    auto it = s.map.find(entry.first);
    if (it != s.map.end() && it->second == entry.second && entry.second->myJoinable)
    {
      thread = entry.second;
      std::lock_guard<std::mutex> refLock(s.refMutex);
      ++thread->myJoinRefs;
    }
    s.mapMutex.unlock();
    if (thread == nullptr)
      continue;
    thread->KxThread::doJoin(nullptr);
    {
      std::lock_guard<std::mutex> refLock(s.refMutex);
      --thread->myJoinRefs;
    }
    s.refCond.notify_all();
  }

  s.mapMutex.lock();
  selfIt = s.map.find(myId);
  me = (selfIt != s.map.end()) ? selfIt->second : nullptr;
  s.map.clear();
  if (me != nullptr)
    s.map[myId] = me;
  s.mapMutex.unlock();
}

void KxThread::shutdown()
{
  ThreadStatics &s = statics();
  std::vector<KxThread *> objects;
  s.mapMutex.lock();
  for (auto &entry : s.map)
    if (entry.second != nullptr)
      objects.push_back(entry.second);
  s.mapMutex.unlock();

  // Delete outside the lock: a destructor waits for its thread, which may
  // need the map to end.
  for (KxThread *thread : objects)
  {
    bool stillThere = false;
    s.mapMutex.lock();
    for (auto it = s.map.begin(); it != s.map.end(); ++it)
    {
      if (it->second == thread)
      {
        s.map.erase(it);
        stillThere = true;
        break;
      }
    }
    s.mapMutex.unlock();
    if (stillThere)
      delete thread;
  }

  s.mapMutex.lock();
  for (auto it = s.map.begin(); it != s.map.end();)
  {
    if (it->second == nullptr)
      it = s.map.erase(it);
    else
      ++it;
  }
  bool leftover = !s.map.empty();
  s.mapMutex.unlock();
  if (leftover)
    KxLog::log(KxLog::Normal, "KxThread::shutdown() unexpected thread leftover");
}

size_t KxThread::getMapSize()
{
  ThreadStatics &s = statics();
  s.mapMutex.lock();
  size_t n = s.map.size();
  s.mapMutex.unlock();
  return n;
}
