#ifndef KXASYNCTASK_H
#define KXASYNCTASK_H

#include "base/KxFunctor.h"
#include "base/KxThread.h"

/// Base of every worker: a derived class implements runThread, which runs
/// in a new thread (create, runAsync) or in the calling thread (run,
/// runInThisThread). A typical runThread calls threadStarted, loops while
/// getRunning, calls threadFinished and returns null.
///
/// A derived class whose runThread uses its own members calls stopAndJoin
/// in its destructor, so the thread has ended before the members go away.
class KxASyncTask : public KxThread
{
public:
  KxASyncTask();
  ~KxASyncTask() override;

  /// A task is started only through its own create: does nothing, 0.
  int create(KxFunctor *func, bool joinable, bool lowerPriority) override;
  /// The task's work.
  virtual void *runThread(void *arg) = 0;
  /// runInThisThread(nullptr).
  virtual void run();
  /// create(true, true).
  virtual void runAsync();
  /// Starts runThread(nullptr) in a new thread; 0 on success, 1 on failure.
  virtual int create(bool joinable, bool lowerPriority);
  /// Registers the calling thread as this task's and runs runThread there.
  virtual void *runInThisThread(void *arg = nullptr);

private:
  KxRetFunctor1C<void *, KxASyncTask, void *> myRunFunctor;
};

#endif // KXASYNCTASK_H
