#include "config/KxArgumentBuilder.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
char *dupText(const char *begin, size_t len)
{
  char *s = new char[len + 1];
  if (len > 0)
    memcpy(s, begin, len);
  s[len] = '\0';
  return s;
}

// Base and start of an integer text: "0x"/"0X" on a text longer than two
// characters switches to base 16 after the prefix.
const char *intStart(const char *text, bool forceHex, int *base)
{
  *base = forceHex ? 16 : 10;
  if (strlen(text) > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    *base = 16;
    return text + 2;
  }
  return text;
}

// Integer conversion with the ranges of a 32-bit C long, whatever the width of
// long on this platform: signed values clamp to [INT32_MIN, INT32_MAX],
// unsigned ones behave like a 32-bit strtoul (clamp to UINT32_MAX, negation
// modulo 2^32).
bool convertInt32(const char *text, bool forceHex, bool isSigned, int *result)
{
  *result = 0;
  if (text == nullptr)
    return false;
  int base;
  const char *start = intStart(text, forceHex, &base);
  char *end = nullptr;
  errno = 0;
  if (isSigned)
  {
    long long v = strtoll(start, &end, base);
    if (end == start || *end != '\0')
      return false;
    if (v > INT32_MAX)
      v = INT32_MAX;
    else if (v < INT32_MIN)
      v = INT32_MIN;
    *result = static_cast<int>(v);
    return true;
  }
  const char *p = start;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = (*p == '-');
  unsigned long long v = strtoull(start, &end, base);
  if (end == start || *end != '\0')
    return false;
  bool overflow = (errno == ERANGE);
  unsigned long long magnitude = negative ? (0ULL - v) : v;
  uint32_t u;
  if (overflow || magnitude > UINT32_MAX)
    u = UINT32_MAX;
  else
    u = negative ? static_cast<uint32_t>(0U - static_cast<uint32_t>(magnitude))
                 : static_cast<uint32_t>(magnitude);
  *result = static_cast<int>(u);
  return true;
}
} // namespace

KxArgumentBuilder::KxArgumentBuilder(size_t maximum, char extraSeparator, bool ignoreNormalSpaces,
                                     bool quotedArguments)
    : myMaximum(maximum), myExtraSeparator(extraSeparator),
      myIgnoreNormalSpaces(ignoreNormalSpaces), myQuotedArguments(quotedArguments)
{
  myArgv.push_back(nullptr);
}

KxArgumentBuilder::KxArgumentBuilder(const KxArgumentBuilder &other)
    : myMaximum(other.myMaximum), myExtraSeparator(other.myExtraSeparator),
      myIgnoreNormalSpaces(other.myIgnoreNormalSpaces), myQuotedArguments(other.myQuotedArguments)
{
  myArgv.push_back(nullptr);
  copyFrom(other);
}

KxArgumentBuilder &KxArgumentBuilder::operator=(const KxArgumentBuilder &other)
{
  if (this != &other)
  {
    freeAll();
    copyFrom(other);
  }
  return *this;
}

KxArgumentBuilder::~KxArgumentBuilder()
{
  freeAll();
}

void KxArgumentBuilder::freeAll()
{
  for (char *s : myArgv)
    delete[] s;
  for (char *s : myParked)
    delete[] s;
  myArgv.assign(1, nullptr);
  myParked.clear();
  myArgc = 0;
}

void KxArgumentBuilder::copyFrom(const KxArgumentBuilder &other)
{
  myArgv.clear();
  for (size_t i = 0; i < other.myArgc; ++i)
    myArgv.push_back(dupText(other.myArgv[i], strlen(other.myArgv[i])));
  myArgv.push_back(nullptr);
  myArgc = other.myArgc;
  myMaximum = other.myMaximum;
  myExtraString = other.myExtraString;
  myFullString = other.myFullString;
  myFirstAdd = other.myFirstAdd;
  myExtraSeparator = other.myExtraSeparator;
  myIgnoreNormalSpaces = other.myIgnoreNormalSpaces;
  myQuotedArguments = other.myQuotedArguments;
  myQuiet = other.myQuiet;
}

bool KxArgumentBuilder::isSpace(char c) const
{
  if (myExtraSeparator != '\0' && c == myExtraSeparator)
    return true;
  if (myIgnoreNormalSpaces)
    return false;
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char *KxArgumentBuilder::getArg(size_t index) const
{
  if (index >= myArgc)
    return nullptr;
  return myArgv[index];
}

void KxArgumentBuilder::addPlain(const char *str, int position)
{
  add(str, position);
}

void KxArgumentBuilder::addFormatted(const char *format, ...)
{
  if (format == nullptr)
    return;
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  int n = vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n < 0)
  {
    va_end(ap2);
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  vsnprintf(buf.data(), buf.size(), format, ap2);
  va_end(ap2);
  add(buf.data(), -1);
}

void KxArgumentBuilder::storeArg(const char *begin, size_t len, bool append, size_t &insertAt)
{
  char *s = dupText(begin, len);
  if (append)
  {
    myArgv.insert(myArgv.begin() + static_cast<std::ptrdiff_t>(myArgc), s);
    ++myArgc;
    if (!myFirstAdd)
      myFullString += (myExtraSeparator != '\0') ? myExtraSeparator : ' ';
    myFullString.append(begin, len);
  }
  else
  {
    myArgv.insert(myArgv.begin() + static_cast<std::ptrdiff_t>(insertAt), s);
    ++myArgc;
    ++insertAt;
    rebuildFullString();
  }
  myFirstAdd = false;
}

void KxArgumentBuilder::add(const char *str, int position)
{
  bool append = position < 0 || static_cast<size_t>(position) > myArgc;
  size_t insertAt = append ? myArgc : static_cast<size_t>(position);
  std::string w = str ? str : "";

  size_t i = 0;
  while (i < w.size() && isSpace(w[i]))
    ++i;
  if (i == w.size())
  {
    if (!myQuiet)
      KxLog::log(KxLog::Verbose, "All white space add for argument builder.");
    return;
  }

  enum State
  {
    None,
    Plain,
    Quoted
  };
  State state = None;
  size_t start = 0;
  while (i < w.size())
  {
    char c = w[i];
    if (!myQuotedArguments && c == '\\' && i + 1 < w.size() && w[i + 1] == ' ' &&
        (i == 0 || w[i - 1] != '\\'))
    {
      // escaped blank: drop the backslash, the blank stays in an open argument
      w.erase(i, 1);
      ++i;
      continue;
    }
    if (state == None)
    {
      if (!isSpace(c))
      {
        start = i;
        state = (myQuotedArguments && c == '"') ? Quoted : Plain;
      }
      ++i;
      continue;
    }
    if (state == Plain)
    {
      if (isSpace(c))
      {
        storeArg(w.data() + start, i - start, append, insertAt);
        state = None;
      }
      ++i;
      continue;
    }
    // quoted argument: a quote closes it at the end or before a separator
    if (c == '"' && i > start && (i + 1 == w.size() || isSpace(w[i + 1])))
    {
      storeArg(w.data() + start, i + 1 - start, append, insertAt);
      state = None;
      i += 2;
      continue;
    }
    ++i;
  }
  if (state != None)
    storeArg(w.data() + start, w.size() - start, append, insertAt);
}

void KxArgumentBuilder::removeArg(size_t index, bool rebuild)
{
  if (index >= myArgc)
  {
    KxLog::log(KxLog::Terse,
               "KxArgumentBuilder::removeArg: %d is greater than the number of "
               "arguments which is %d",
               static_cast<int>(index), static_cast<int>(myArgc));
    return;
  }
  // keep the string alive: callers may still hold what getArg gave them
  myParked.push_back(myArgv[index]);
  myArgv.erase(myArgv.begin() + static_cast<std::ptrdiff_t>(index));
  --myArgc;
  if (rebuild)
    rebuildFullString();
}

void KxArgumentBuilder::replaceArg(size_t index, const std::string &text)
{
  myParked.push_back(myArgv[index]);
  myArgv[index] = dupText(text.data(), text.size());
}

void KxArgumentBuilder::rebuildFullString()
{
  myFullString.clear();
  for (size_t i = 0; i < myArgc; ++i)
  {
    if (i > 0)
      myFullString += ' ';
    myFullString += myArgv[i];
  }
}

void KxArgumentBuilder::compressQuoted(bool stripQuotes)
{
  for (size_t i = 0; i < myArgc; ++i)
  {
    std::string a = myArgv[i];
    if (a.size() < 2 || a[0] != '"')
      continue;
    if (a.back() == '"')
    {
      if (stripQuotes)
        replaceArg(i, a.substr(1, a.size() - 2));
      continue;
    }
    std::string merged = stripQuotes ? a.substr(1) : a;
    bool closed = false;
    while (i + 1 < myArgc && !closed)
    {
      std::string next = myArgv[i + 1];
      if (!next.empty() && next.back() == '"')
        closed = true;
      merged += ' ';
      merged += next;
      if (stripQuotes && closed)
        merged.pop_back();
      removeArg(i + 1, false);
      replaceArg(i, merged);
    }
  }
}

bool KxArgumentBuilder::isArgBool(size_t index) const
{
  bool ok = false;
  getArgBool(index, &ok);
  return ok;
}

bool KxArgumentBuilder::getArgBool(size_t index, bool *ok) const
{
  if (ok)
    *ok = false;
  const char *s = getArg(index);
  if (s == nullptr)
    return false;
  if (strcasecmp(s, "true") == 0 || strcmp(s, "1") == 0)
  {
    if (ok)
      *ok = true;
    return true;
  }
  if (strcasecmp(s, "false") == 0 || strcmp(s, "0") == 0)
  {
    if (ok)
      *ok = true;
  }
  return false;
}

bool KxArgumentBuilder::isArgInt(size_t index, bool forceHex) const
{
  int v;
  return index < myArgc && convertInt32(myArgv[index], forceHex, true, &v);
}

int KxArgumentBuilder::getArgInt(size_t index, bool *ok, bool forceHex, bool isSigned) const
{
  int v = 0;
  bool good = index < myArgc && convertInt32(myArgv[index], forceHex, isSigned, &v);
  if (ok)
    *ok = good;
  return good ? v : 0;
}

bool KxArgumentBuilder::isArgDouble(size_t index) const
{
  bool ok = false;
  getArgDouble(index, &ok);
  return ok;
}

double KxArgumentBuilder::getArgDouble(size_t index, bool *ok) const
{
  if (ok)
    *ok = false;
  const char *s = getArg(index);
  if (s == nullptr)
    return 0.0;
  if (strcmp(s, "-INF") == 0)
  {
    if (ok)
      *ok = true;
    return -HUGE_VAL;
  }
  if (strcmp(s, "INF") == 0)
  {
    if (ok)
      *ok = true;
    return HUGE_VAL;
  }
  bool good = false;
  double v = KxUtil::parseDouble(s, &good);
  if (ok)
    *ok = good;
  return good ? v : 0.0;
}

long long KxArgumentBuilder::getArgLongLong(size_t index, bool *ok) const
{
  if (ok)
    *ok = false;
  const char *s = getArg(index);
  if (s == nullptr)
    return 0;
  int base;
  const char *start = intStart(s, false, &base);
  char *end = nullptr;
  long long v = strtoll(start, &end, base);
  if (end == start || *end != '\0')
    return 0;
  if (ok)
    *ok = true;
  return v;
}

bool KxArgumentBuilder::compareByFullString(const KxArgumentBuilder *a, const KxArgumentBuilder *b)
{
  if (a == nullptr)
    return b != nullptr;
  if (b == nullptr)
    return false;
  return a->myFullString.compare(b->myFullString) < 0;
}
