#ifndef KXCONFIGARGSUPPORT_H
#define KXCONFIGARGSUPPORT_H

// Helpers shared by the parts of KxConfigArg (not a public header).

#include "config/KxConfigArg.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>
#include <string>
#include <strings.h>
#include <vector>

namespace KxConfigArgSupport
{
// printf into a std::string in the "C" locale, whatever the process locale is;
// the text is kept whole.
inline std::string cFormat(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

inline locale_t cLocale()
{
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

inline std::string cFormatV(const char *format, va_list ap)
{
  locale_t old = static_cast<locale_t>(0);
  if (cLocale() != static_cast<locale_t>(0))
    old = uselocale(cLocale());
  va_list ap2;
  va_copy(ap2, ap);
  char small[256];
  int n = vsnprintf(small, sizeof(small), format, ap);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof(small))
    out.assign(small, static_cast<size_t>(n));
  else if (n >= 0)
  {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), format, ap2);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(ap2);
  if (old != static_cast<locale_t>(0))
    uselocale(old);
  return out;
}

inline std::string cFormat(const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  std::string s = cFormatV(format, ap);
  va_end(ap);
  return s;
}

inline void errorText(char *buf, size_t len, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
inline void errorText(char *buf, size_t len, const char *format, ...)
{
  if (buf == nullptr || len == 0)
    return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, len, format, ap);
  va_end(ap);
}

inline std::string trimTrailingBlanks(const char *text)
{
  std::string s = text ? text : "";
  size_t end = s.find_last_not_of(" \t");
  if (end == std::string::npos)
    return s; // only blanks and tabs: unchanged
  s.erase(end + 1);
  return s;
}

inline bool sameNoCase(const std::string &a, const char *b)
{
  return b != nullptr && strcasecmp(a.c_str(), b) == 0;
}

inline bool hasBlank(const std::string &s)
{
  return s.find_first_of(" \t") != std::string::npos;
}

inline void *allocInt(KxConfigArg::IntType type, int val)
{
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    return new int16_t(static_cast<int16_t>(val));
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return new uint16_t(static_cast<uint16_t>(val));
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return new uint8_t(static_cast<uint8_t>(val));
  case KxConfigArg::INT_UNSIGNED_INT:
    return new uint32_t(static_cast<uint32_t>(val));
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    return new int32_t(val);
  default:
    return nullptr;
  }
}

inline void freeInt(KxConfigArg::IntType type, void *p)
{
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    delete static_cast<int16_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_SHORT:
    delete static_cast<uint16_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_CHAR:
    delete static_cast<uint8_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_INT:
    delete static_cast<uint32_t *>(p);
    break;
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    delete static_cast<int32_t *>(p);
    break;
  default:
    break;
  }
}

inline int readInt(KxConfigArg::IntType type, const void *p)
{
  if (p == nullptr)
    return 0;
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    return *static_cast<const int16_t *>(p);
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return *static_cast<const uint16_t *>(p);
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return *static_cast<const uint8_t *>(p);
  case KxConfigArg::INT_UNSIGNED_INT:
    return static_cast<int>(*static_cast<const uint32_t *>(p));
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    return *static_cast<const int32_t *>(p);
  default:
    return 0;
  }
}

inline const char *intTypeLabel(KxConfigArg::IntType t)
{
  switch (t)
  {
  case KxConfigArg::INT_NOT:
    return "Not";
  case KxConfigArg::INT_INT:
    return "Int";
  case KxConfigArg::INT_SHORT:
    return "Short";
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return "Unsigned Short";
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return "Unsigned Char";
  case KxConfigArg::INT_LONG:
    return "Long Int";
  case KxConfigArg::INT_UNSIGNED_INT:
    return "Unsigned Long Int";
  }
  return "Unknown";
}

inline const char *llongTypeLabel(KxConfigArg::LLongType t)
{
  switch (t)
  {
  case KxConfigArg::LLONG_NOT:
    return "Not";
  case KxConfigArg::LLONG_LLONG:
    return "Long long";
  case KxConfigArg::LLONG_UNSIGNED_LLONG:
    return "Unsigned Long long";
  }
  return "Unknown";
}

// Unsigned 64-bit reading with the builder's base rules (decimal, or hex
// after "0x" on a text of three or more characters).
inline unsigned long long readULLong(const char *text, bool *ok)
{
  *ok = false;
  if (text == nullptr)
    return 0;
  int base = 10;
  const char *start = text;
  if (strlen(text) > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    base = 16;
    start = text + 2;
  }
  char *end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(start, &end, base);
  if (end == start || *end != '\0')
    return 0;
  *ok = true;
  return v;
}

// A value as the setters print it in their messages.
inline std::string numberText(int v)
{
  return std::to_string(v);
}
inline std::string numberText(unsigned int v)
{
  return std::to_string(v);
}
inline std::string numberText(long long v)
{
  return std::to_string(v);
}
inline std::string numberText(unsigned long long v)
{
  return std::to_string(v);
}
inline std::string numberText(double v)
{
  char buf[64];
  snprintf(buf, sizeof(buf), "%g", v);
  return buf;
}

// Whether val lies in [lo, hi]; when not, logs it and fills the error text.
template <typename T>
inline bool inRange(const std::string &name, const char *setter, T val, T lo, T hi,
                    char *errorBuffer, size_t errorBufferLen)
{
  bool below = val < lo;
  if (!below && !(val > hi))
    return true;
  std::string v = numberText(val);
  std::string l = numberText(lo);
  std::string h = numberText(hi);
  KxLog::log(KxLog::Normal, "KxConfigArg of %s: %s value %s %s range [%s, %s]", name.c_str(),
             setter, v.c_str(), below ? "below" : "above", l.c_str(), h.c_str());
  errorText(errorBuffer, errorBufferLen, "%s value of %s is %s of %s.", name.c_str(), v.c_str(),
            below ? "below minimum" : "above maximum", below ? l.c_str() : h.c_str());
  return false;
}

// Logs and reports a setter called without a place to store the value.
inline bool nullTarget(const std::string &name, const char *setter, char *errorBuffer,
                       size_t errorBufferLen)
{
  KxLog::log(KxLog::Normal, "KxConfigArg of %s: %s called with NULL pointer.", name.c_str(),
             setter);
  errorText(errorBuffer, errorBufferLen, "%s pointer is NULL.", name.c_str());
  return false;
}

// The value a copy holds: its own copy of source when deep, else the same.
template <typename T>
inline T *copyValue(T *source, bool deep)
{
  if (!deep)
    return source;
  return source != nullptr ? new T(*source) : nullptr;
}
} // namespace KxConfigArgSupport

#endif // KXCONFIGARGSUPPORT_H
