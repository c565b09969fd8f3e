#include "base/KxFunctor.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/KxLog.h"

void KxFunctor::setNameFormatted(const char *format, ...)
{
  if (format == nullptr)
  {
    setName("");
    return;
  }
  char buf[2048];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  if (n < 0)
  {
    setName("");
  }
  else if (static_cast<size_t>(n) < sizeof(buf))
  {
    setName(buf);
  }
  else
  {
    // Keep the whole name.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), format, copy);
    setName(big.data());
  }
  va_end(copy);
}

void kxFunctorAssertNoTarget(const char * /*name*/)
{
  KxLog::log(KxLog::Terse, "ASSERT: \"%s\" in %s (%d)", "target != NULL", "base/KxFunctor",
             __LINE__);
}
