#ifndef KXTHREADEDCALLBACKLIST_H
#define KXTHREADEDCALLBACKLIST_H

#include <condition_variable>
#include <mutex>

#include "base/KxASyncTask.h"
#include "base/KxCallbackList.h"

/// A callback list called over and over from a thread of its own, with a
/// pause between rounds. The thread starts in the constructor; the
/// destructor stops it and waits for it to end.
class KxThreadedCallbackList : public KxASyncTask
{
public:
  KxThreadedCallbackList(int sleepMilliseconds, const char *name);
  ~KxThreadedCallbackList() override;

  void *runThread(void *arg) override;
  /// Also ends the pause between rounds at once.
  void stopRunning() override;

  KxCallbackList *getCallbackList() { return &myList; }
  void add(KxFunctor *functor, int priority) { myList.add(functor, priority); }
  void remove(KxFunctor *functor) { myList.remove(functor); }

protected:
  int mySleepTime;
  KxCallbackList myList;

private:
  std::mutex mySleepMutex;
  std::condition_variable mySleepCond;
};

#endif // KXTHREADEDCALLBACKLIST_H
