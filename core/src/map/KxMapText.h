#ifndef KXMAPTEXT_H
#define KXMAPTEXT_H

// Helpers shared by the map writers (not installed).

#include "base/KxFunctor.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

/// A name as a message shows it: its first 40 bytes, cut where a
/// character begins, then "..." when there was more.
inline std::string shortName(const char *name)
{
  const size_t most = 40;
  std::string text = name != nullptr ? name : "";
  if (text.size() <= most)
    return text;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut) + "...";
}

/// An object as a message names it: "the Goal \"Dock 1\"", or "the Goal"
/// when it has no name.
inline std::string objectName(const char *type, const char *name)
{
  std::string text = std::string("the ") + (type != nullptr ? type : "");
  if (name != nullptr && name[0] != '\0')
    text += " \"" + shortName(name) + "\"";
  return text;
}

/// Room that appendInt32 may write from the start of a number on.
const size_t INT32_ROOM = 11;

/// Appends the decimal text of value and returns the new end; it may write
/// up to INT32_ROOM bytes from out on. Digits come two at a time from a
/// table. A number of up to eight digits (any map coordinate below 100 km)
/// is gathered in a register, whose leading zeros are shifted out, and
/// stored at once: no branch depends on its value, so random coordinates
/// format as fast as sorted ones.
inline char *appendInt32(char *out, int32_t value)
{
  static const char PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";
  bool negative = value < 0;
  *out = '-';
  out += negative;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int count = 1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) +
              (magnitude >= 10000u) + (magnitude >= 100000u) + (magnitude >= 1000000u) +
              (magnitude >= 10000000u) + (magnitude >= 100000000u) + (magnitude >= 1000000000u);
  uint32_t rest = magnitude;
  // The register's lowest byte is the first character in memory.
  constexpr bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  if (littleEndian && count <= 8)
  {
    uint64_t text = 0;
    for (int pair = 3; pair >= 0; --pair)
    {
      uint16_t digits;
      memcpy(&digits, PAIRS + 2 * (rest % 100), 2);
      rest /= 100;
      text |= static_cast<uint64_t>(digits) << (16 * pair);
    }
    text >>= 8 * (8 - count);
    memcpy(out, &text, 8);
    return out + count;
  }
  // All ten digits, then the leading zeros dropped.
  for (char *p = out + 10; p > out; p -= 2)
  {
    memcpy(p - 2, PAIRS + 2 * (rest % 100), 2);
    rest /= 100;
  }
  memmove(out, out + 10 - count, static_cast<size_t>(count));
  return out + count;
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
