#include "platform/KxDescriptorLimit.h"

#include "base/KxLog.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
long toLong(rlim_t value)
{
  return value == RLIM_INFINITY || value > rlim_t(LONG_MAX) ? LONG_MAX : long(value);
}
} // namespace

bool KxDescriptorLimit::raiseToHard()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
  {
    KxLog::log(KxLog::Normal, "KxDescriptorLimit::raiseToHard() cannot read the limit: %s",
               std::strerror(errno));
    return false;
  }
  if (limit.rlim_cur == limit.rlim_max)
    return true;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
  {
    KxLog::log(KxLog::Normal, "KxDescriptorLimit::raiseToHard() cannot raise %ld to %ld: %s",
               toLong(before), toLong(limit.rlim_max), std::strerror(errno));
    return false;
  }
  KxLog::log(KxLog::Verbose, "KxDescriptorLimit::raiseToHard() open descriptors: %ld (was %ld)",
             toLong(limit.rlim_cur), toLong(before));
  return true;
}

bool KxDescriptorLimit::reserveTable(long count)
{
  const long highest = std::min({count, current(), long(INT_MAX)}) - 1;
  if (highest <= 0)
    return false;
  // A descriptor placed at the top grows the table once; both are closed
  // again, the table keeps its size.
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int top = probe >= 0 ? ::fcntl(probe, F_DUPFD_CLOEXEC, int(highest)) : -1;
  const int error = errno;
  if (probe >= 0)
    ::close(probe);
  if (top < 0)
  {
    KxLog::log(KxLog::Normal, "KxDescriptorLimit::reserveTable() cannot size the table for %ld: %s",
               highest + 1, std::strerror(error));
    return false;
  }
  ::close(top);
  return true;
}

long KxDescriptorLimit::current()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return 0;
  return toLong(limit.rlim_cur);
}
