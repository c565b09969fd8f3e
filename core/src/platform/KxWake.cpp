#include "platform/KxWake.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
long futex(std::atomic<uint32_t> *word, int op, uint32_t value, const timespec *due)
{
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is 32 bits");
  return ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op | FUTEX_PRIVATE_FLAG, value,
                   due, nullptr, FUTEX_BITSET_MATCH_ANY);
}
} // namespace

void KxWake::wait(uint32_t seen)
{
  if (serial() == seen)
    futex(&mySerial, FUTEX_WAIT_BITSET, seen, nullptr);
}

void KxWake::waitUntil(uint32_t seen, Clock::time_point due)
{
  if (serial() != seen)
    return;
  // The steady clock is the monotonic one, which the wait's deadline reads.
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch());
  if (since.count() <= 0)
    return;
  timespec at{};
  at.tv_sec = time_t(since.count() / 1000000000);
  at.tv_nsec = long(since.count() % 1000000000);
  futex(&mySerial, FUTEX_WAIT_BITSET, seen, &at);
}

void KxWake::wake(int count)
{
  mySerial.fetch_add(1, std::memory_order_acq_rel);
  futex(&mySerial, FUTEX_WAKE, uint32_t(count < 0 ? INT_MAX : count), nullptr);
}
