#ifndef KXNETSUPPORT_H
#define KXNETSUPPORT_H

// Helpers shared by the network sources (not a public header).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "net/KxNetPacket.h"

namespace KxNetSupport
{
/// The time of a receive budget: the reading thread's own processor time,
/// not the wall clock's. A turn that the system preempted on a busy
/// machine has done no more work, and cut short it would leave its packets
/// for a later turn, after which more would have come.
class ReceiveClock
{
public:
  enum
  {
    /// The processor time is counted from the first call at least this
    /// long after the clock was made: it costs a system call, and a turn
    /// that has lasted less (most turns) cannot have spent the budget.
    CPU_START_MSEC = 1
  };

  /// Whether maxMsec of the thread's processor time were spent since the
  /// count started (the first call after CPU_START_MSEC). The wall clock
  /// is read first: the processor time cannot run ahead of it.
  bool isSpent(int maxMsec)
  {
    const int64_t elapsed = myStarted.elapsedMsec();
    if (myCpuStarted < 0)
    {
      if (elapsed >= CPU_START_MSEC)
        myCpuStarted = cpuUsec();
      return false;
    }
    return elapsed >= maxMsec && cpuUsec() - myCpuStarted >= int64_t(maxMsec) * 1000;
  }

private:
  static int64_t cpuUsec()
  {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
      return 0;
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }

  KxTime myStarted;
  int64_t myCpuStarted = -1;
};

/// Longest text a reply field may carry.
const int LONG_TEXT = 32000;

/// Copy of a member taken under its lock.
template <typename T>
T readLocked(KxMutex &mutex, const T &member)
{
  mutex.lock();
  T value = member;
  mutex.unlock();
  return value;
}

/// Sets a member under its lock.
template <typename T, typename V>
void writeLocked(KxMutex &mutex, T &member, const V &value)
{
  mutex.lock();
  member = value;
  mutex.unlock();
}

/// Reads a text of at most size bytes (terminator included).
inline std::string readText(KxNetPacket *packet, int size)
{
  static thread_local std::vector<char> buffer(LONG_TEXT);
  if (static_cast<int>(buffer.size()) < size)
    buffer.resize(size);
  packet->bufToStr(buffer.data(), size);
  return buffer.data();
}

/// Bytes of the body not read yet.
inline int remaining(const KxNetPacket *packet)
{
  return static_cast<int>(packet->getDataLength()) - static_cast<int>(packet->getDataReadLength());
}
} // namespace KxNetSupport

#endif
