#ifndef KXWAKE_H
#define KXWAKE_H

#include <atomic>
#include <chrono>
#include <cstdint>

/// Wakes threads that wait for a change to state guarded by a mutex, as a
/// condition variable does, but waking never blocks: a thread that must
/// not wait (the GUI thread) can hand work to a pool of waiting threads.
/// A waiter reads serial() under its mutex, lets the mutex go, waits, and
/// takes the mutex again; a waker changes the state under the mutex and
/// wakes after. A wait may end early: the waiter looks at its state again.
class KxWake
{
public:
  typedef std::chrono::steady_clock Clock;

  uint32_t serial() const { return mySerial.load(std::memory_order_acquire); }
  /// Waits until the serial is no longer seen.
  void wait(uint32_t seen);
  /// As wait(), until the deadline at most.
  void waitUntil(uint32_t seen, Clock::time_point due);
  void wakeOne() { wake(1); }
  void wakeAll() { wake(-1); }

private:
  void wake(int count);

  std::atomic<uint32_t> mySerial{0};
};

#endif // KXWAKE_H
