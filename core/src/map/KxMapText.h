#ifndef KXMAPTEXT_H
#define KXMAPTEXT_H

// Helpers shared by the map writers (not installed).

#include "base/KxFunctor.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace KxMapText
{
/// A process-wide sequence number for change stamps: two changes never get
/// the same number, even within one millisecond.
inline uint64_t nextChangeStamp()
{
  static std::atomic<uint64_t> counter(0);
  return ++counter;
}

/// Formats one line and hands it to the functor. Unlike a fixed buffer the
/// line is never cut, whatever its length.
inline void writeLine(KxFunctor1<const char *> *functor, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

inline void writeLine(KxFunctor1<const char *> *functor, const char *format, ...)
{
  if (functor == nullptr || format == nullptr)
    return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int len = vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (len < 0)
  {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(len) < sizeof(buffer))
  {
    va_end(copy);
    functor->invoke(buffer);
    return;
  }
  std::string big(static_cast<size_t>(len) + 1, '\0');
  vsnprintf(&big[0], big.size(), format, copy);
  va_end(copy);
  functor->invoke(big.c_str());
}

/// Appends the decimal text of value; returns the new end.
inline char *appendInt(char *out, int64_t value)
{
  char digits[24];
  int n = 0;
  uint64_t magnitude;
  if (value < 0)
  {
    *out++ = '-';
    magnitude = static_cast<uint64_t>(-(value + 1)) + 1;
  }
  else
    magnitude = static_cast<uint64_t>(value);
  do
  {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0)
    *out++ = digits[--n];
  return out;
}

/// Converts a coordinate to a 32-bit integer by truncation toward zero.
inline int32_t truncate32(double value)
{
  if (!(value > -2147483649.0))
    return INT32_MIN;
  if (!(value < 2147483648.0))
    return INT32_MAX;
  return static_cast<int32_t>(value);
}
} // namespace KxMapText

#endif
