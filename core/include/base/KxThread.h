#ifndef KXTHREAD_H
#define KXTHREAD_H

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxMutex.h"

/// One system thread that runs a functor. Every started thread is entered in
/// a process-wide map from thread identifier to object, so the library can
/// find the object of the calling thread and stop and join every thread at
/// shutdown.
///
/// Threads are stopped and joined, never killed: the destructor of an object
/// whose thread still runs clears the running flag and waits for the thread
/// to end. A class whose thread uses its own members must do the same in its
/// own destructor (stopAndJoin), before those members go away.
class KxThread
{
public:
  typedef std::map<int, KxThread *> MapType;

  explicit KxThread(bool blockAllSignals = true);
  virtual ~KxThread();
  KxThread(const KxThread &) = delete;
  KxThread &operator=(const KxThread &) = delete;

  /// Starts a thread that runs func; 0 on success, 1 on failure. Refused
  /// (1) while an earlier thread of this object still runs.
  virtual int create(KxFunctor *func, bool joinable, bool lowerPriority);
  /// The nice value (1 to 19) of the threads this object starts from now
  /// on, 0 to leave them as their creator is: a milder lowering than
  /// `lowerPriority`'s idle class, which a thread gets only when no other
  /// wants the processor. Threads they start inherit it.
  void setNice(int nice) { myNice = nice; }
  int getNice() const { return myNice; }
  /// Clears the running flag; the thread's loop decides when to end.
  virtual void stopRunning();
  /// Waits for the thread and removes it from the map; 0 or 1.
  virtual int join(void **ret = nullptr);
  /// Removes the thread from the map, stops it and waits for it to end
  /// (never kills it); non-zero when the thread has ended.
  virtual int cancel();
  virtual bool getRunning() const;
  virtual bool getRunningWithLock();
  virtual bool getJoinable() const;
  virtual const int *getThreadIdPointer() const;
  virtual int getThreadId() const;
  virtual KxFunctor *getFunc() const;
  virtual void setRunning(bool running);
  virtual std::string getThreadName() const;
  /// Also names the thread mutex: name + "ThreadMutex".
  virtual void setThreadName(const char *name);
  virtual void threadStarted();
  virtual void threadFinished();
  virtual bool isThreadStarted() const;
  virtual bool isThreadFinished() const;
  virtual void logThreadInfo();
  /// Waits without a time limit for the thread to end; 0 or 1.
  virtual int doJoin(void **ret = nullptr);

  /// Guards what derived classes share with their thread.
  KxMutex &getThreadMutex() { return myThreadMutex; }

  /// Registers the calling thread when the map is empty (library start).
  static void init();
  /// The object of the calling thread, or null.
  static KxThread *self();
  /// The name of the calling thread's object, or "unknown".
  static std::string getThisThreadName();
  /// self's identifier pointer, or null.
  static const int *getThisThread();
  /// The system identifier of the calling thread.
  static int getThisThreadId();
  static void addThreadToMap(int id, KxThread *thread);
  static void removeThreadFromMap(int id);
  static void stopAll();
  /// Joins every joinable registered thread but the caller's; then the map
  /// holds only the caller's object (if it had one).
  static void joinAll();
  /// Deletes every object left in the map.
  static void shutdown();
  /// Number of entries in the thread map.
  static size_t getMapSize();

  /// How long a stop-and-wait may take before it is logged.
  static const int JOIN_WARNING_MSEC = 2000;

protected:
  /// Stops the thread (stopRunning), waits for it to end (logging a line
  /// when that takes long) and takes the object out of the thread map.
  /// Derived classes call it first thing in their destructor. 0 when no
  /// thread of this object runs any more.
  int stopAndJoin(const char *caller);

  std::string myThreadName;
  KxMutex myThreadMutex;
  std::atomic<bool> myRunning;
  std::atomic<bool> myJoinable;
  bool myBlockAllSignals;
  std::atomic<bool> myStarted;
  std::atomic<bool> myFinished;
  KxFunctor *myFunc;
  int myThreadId;

private:
  struct Control;
  static void *entryRoutine(void *arg);
  static bool waitForExit(const std::shared_ptr<Control> &control, int msec);
  static int joinControl(const std::shared_ptr<Control> &control);
  std::shared_ptr<Control> getControl();
  void leaveMap(bool waitForJoiners);

  mutable std::mutex myNameMutex;
  std::mutex myControlMutex;          // guards myControl
  std::shared_ptr<Control> myControl; // the system thread: start, end, join
  int myJoinRefs;                     // joinAll calls still using this object
  std::atomic<int> myNice{0};
};

#endif // KXTHREAD_H
