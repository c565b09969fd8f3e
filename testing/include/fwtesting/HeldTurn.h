#ifndef FWTESTING_HELDTURN_H
#define FWTESTING_HELDTURN_H

// Holds a connection's first turn on the network thread until released (or
// ten seconds pass): a turn that a loaded machine keeps from ending. Its
// functor goes into the connection's cycle callbacks; later turns pass.

#include "base/KxFunctor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fwtest
{
struct HeldTurn
{
  HeldTurn() : functor(this, &HeldTurn::hit) {}
  void hit()
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (isOver)
      return;
    isHeld = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(10), [this] { return isReleased; });
    isHeld = false;
    isOver = true;
  }
  bool waitHeld()
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return isHeld; });
  }
  bool stillHeld()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return isHeld;
  }
  bool over()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return isOver;
  }
  void release()
  {
    std::lock_guard<std::mutex> lock(mutex);
    isReleased = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool isHeld = false;
  bool isReleased = false;
  bool isOver = false;
  KxFunctorC<HeldTurn> functor;
};
} // namespace fwtest

#endif // FWTESTING_HELDTURN_H
