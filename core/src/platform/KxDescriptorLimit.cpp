#include "platform/KxDescriptorLimit.h"

#include "base/KxLog.h"

#include <sys/resource.h>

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

long KxDescriptorLimit::current()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return 0;
  return toLong(limit.rlim_cur);
}
