#include "base/KxUtil.h"

#include "base/KxLog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

const char *KxUtil::TRUESTRING = "true";
const char *KxUtil::FALSESTRING = "false";
const char *KxUtil::SEPARATOR_STRING = "/";

namespace
{

// One "C" locale for the process; threads switch to it only for the
// duration of a conversion, so the process locale is never touched.
locale_t cLocale()
{
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

class CLocaleScope
{
public:
  CLocaleScope() : myOld(static_cast<locale_t>(0))
  {
    locale_t c = cLocale();
    if (c != static_cast<locale_t>(0))
      myOld = uselocale(c);
  }
  ~CLocaleScope()
  {
    if (myOld != static_cast<locale_t>(0))
      uselocale(myOld);
  }
  CLocaleScope(const CLocaleScope &) = delete;
  CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
  locale_t myOld;
};

inline unsigned char asciiLower(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Case-insensitive comparison that does not depend on the process locale.
int asciiCaseCompare(const char *a, const char *b)
{
  const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
  for (;; ++pa, ++pb)
  {
    int ca = asciiLower(*pa);
    int cb = asciiLower(*pb);
    if (ca != cb || ca == 0)
      return ca - cb;
  }
}

int sign(int v)
{
  return (v > 0) - (v < 0);
}

bool endsInSeparator(const char *text, size_t len)
{
  return len > 0 && (text[len - 1] == '/' || text[len - 1] == '\\');
}

// Copies at most destLength - 1 characters; false when src was cut.
bool boundedCopy(char *dest, const char *src, size_t destLength)
{
  size_t len = strlen(src);
  bool fits = len < destLength;
  size_t n = fits ? len : destLength - 1;
  memmove(dest, src, n);
  dest[n] = '\0';
  return fits;
}

// Reads one UTF-8 sequence; returns its length, 0 when it is malformed.
size_t decodeUtf8(const unsigned char *s, uint32_t *cp)
{
  unsigned char c = s[0];
  size_t len;
  uint32_t v;
  uint32_t min;
  if (c < 0x80)
  {
    *cp = c;
    return 1;
  }
  else if ((c & 0xE0) == 0xC0)
  {
    len = 2;
    v = c & 0x1F;
    min = 0x80;
  }
  else if ((c & 0xF0) == 0xE0)
  {
    len = 3;
    v = c & 0x0F;
    min = 0x800;
  }
  else if ((c & 0xF8) == 0xF0)
  {
    len = 4;
    v = c & 0x07;
    min = 0x10000;
  }
  else
    return 0;
  for (size_t i = 1; i < len; ++i)
  {
    if ((s[i] & 0xC0) != 0x80)
      return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return len;
}

bool encodeUtf8(uint32_t cp, std::string *out)
{
  if (cp < 0x80)
    out->push_back(static_cast<char>(cp));
  else if (cp < 0x800)
  {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    if (cp >= 0xD800 && cp <= 0xDFFF)
      return false;
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else if (cp <= 0x10FFFF)
  {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else
    return false;
  return true;
}

} // namespace

bool KxUtil::isStrEmpty(const char *str)
{
  return str == nullptr || str[0] == '\0';
}

int KxUtil::roundToInt(double val)
{
  double sum = val + 0.49;
  if (std::isnan(sum))
    return 0;
  if (sum > 2147483647.0)
    return INT_MAX;
  if (sum < -2147483648.0)
    return INT_MIN;
  return static_cast<int>(std::floor(sum));
}

bool KxUtil::isFiniteNumber(double val)
{
  return std::isfinite(val);
}

const char *KxUtil::convertBool(int val)
{
  return val != 0 ? TRUESTRING : FALSESTRING;
}

unsigned int KxUtil::clockMilliseconds()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<unsigned int>(ms);
}

void KxUtil::sleepMilliseconds(unsigned int ms)
{
  struct timespec req;
  req.tv_sec = ms / 1000;
  req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&req, &req) != 0 && errno == EINTR)
  {
  }
}

FILE *KxUtil::fopen(const char *fileName, const char *mode, bool /*flag*/)
{
  if (isStrEmpty(fileName))
  {
    KxLog::log(KxLog::Normal, "KxUtil::fopen() error determining wide char length for %s",
               fileName != nullptr ? fileName : "NULL");
    return nullptr;
  }
  if (isStrEmpty(mode))
  {
    KxLog::log(KxLog::Normal, "KxUtil::fopen() invalid input");
    return nullptr;
  }
  // Keep the standard mode letters; drop the text-mode 't' and anything
  // after a comma (encoding hints the narrow streams here do not need).
  char cleanMode[8];
  size_t n = 0;
  for (const char *p = mode; *p != '\0' && *p != ',' && n + 1 < sizeof(cleanMode); ++p)
  {
    if (strchr("rwa+bx", *p) != nullptr)
      cleanMode[n++] = *p;
  }
  cleanMode[n] = '\0';
  if (n == 0 || strchr("rwa", cleanMode[0]) == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxUtil::fopen() invalid mode %s for %s", mode, fileName);
    return nullptr;
  }
  // File names are bytes here; UTF-8 names are used as they are.
  FILE *f = ::fopen(fileName, cleanMode);
  if (f == nullptr)
    return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode))
  {
    // A directory is not a file, as on the platforms where such an open fails.
    fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

FILE *KxUtil::fopenNoFollow(const char *fileName, const char *mode)
{
  if (isStrEmpty(fileName) || mode == nullptr || (mode[0] != 'w' && mode[0] != 'a'))
  {
    errno = EINVAL;
    return nullptr;
  }
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY |
              (mode[0] == 'a' ? O_APPEND : O_TRUNC);
  int fd = ::open(fileName, flags, 0666);
  if (fd < 0)
    return nullptr;
  FILE *f = ::fdopen(fd, mode[0] == 'a' ? "a" : "w");
  if (f == nullptr)
  {
    int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

bool KxUtil::fileExists(const char *fileName)
{
  if (isStrEmpty(fileName))
    return false;
  FILE *f = KxUtil::fopen(fileName, "r");
  if (f == nullptr)
    return false;
  fclose(f);
  return true;
}

int KxUtil::getFileStatus(const std::string &path, FileStatus *status)
{
  if (status == nullptr || path.empty() || path.find('\0') != std::string::npos)
    return -1;
  if (::stat(path.c_str(), status) != 0)
    return -1;
  return 0;
}

int KxUtil::getFileSize(const char *fileName)
{
  if (fileName == nullptr)
    return -1;
  return getFileSize(std::string(fileName));
}

int KxUtil::getFileSize(const std::string &fileName)
{
  FileStatus st;
  if (getFileStatus(fileName, &st) != 0)
    return -1;
  if (st.st_size > INT_MAX)
    return INT_MAX;
  return static_cast<int>(st.st_size);
}

bool KxUtil::setFileTime(const char *fileName, int seconds)
{
  if (isStrEmpty(fileName))
  {
    KxLog::log(KxLog::Normal, "Cannot change date on file with empty name");
    return false;
  }
  int fd = ::open(fileName, O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT; // access time stays
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  bool ok = futimens(fd, times) == 0;
  ::close(fd);
  return ok;
}

void KxUtil::fixSlashes(char *path, size_t length)
{
  if (path == nullptr)
    return;
  for (size_t i = 0; i < length && path[i] != '\0'; ++i)
  {
    if (path[i] == '\\')
      path[i] = SEPARATOR_CHAR;
  }
}

void KxUtil::fixSlashes(std::string &path)
{
  for (char &c : path)
  {
    if (c == '\\')
      c = SEPARATOR_CHAR;
  }
}

void KxUtil::appendSlash(char *path, size_t length)
{
  if (path == nullptr || length < 2)
    return;
  size_t len = strlen(path);
  if (len > length - 2 || endsInSeparator(path, len))
    return;
  path[len] = SEPARATOR_CHAR;
  path[len + 1] = '\0';
}

void KxUtil::appendSlash(std::string &path)
{
  if (!endsInSeparator(path.c_str(), path.size()))
    path += SEPARATOR_CHAR;
}

void KxUtil::joinDirectories(char *dest, size_t destLength, const char *base, const char *inner)
{
  if (dest == nullptr || destLength == 0)
  {
    KxLog::log(KxLog::Normal, "KxUtil::joinDirectories() invalid input");
    return;
  }
  std::string joined(base != nullptr ? base : "");
  appendSlash(joined);
  joined += inner != nullptr ? inner : "";
  appendSlash(joined);
  fixSlashes(joined);
  if (!boundedCopy(dest, joined.c_str(), destLength))
    KxLog::log(KxLog::Normal, "KxUtil::joinDirectories() %zu bytes are not enough for %s",
               destLength, joined.c_str());
}

bool KxUtil::getDirectory(const char *path, char *dest, size_t destLength)
{
  if (isStrEmpty(path) || dest == nullptr || destLength == 0)
  {
    KxLog::log(KxLog::Normal, "KxUtil: getDirectory, bad setup");
    return false;
  }
  std::string dir(path);
  fixSlashes(dir);
  size_t pos = dir.rfind(SEPARATOR_CHAR);
  if (pos == std::string::npos)
    dir.clear();
  else
    dir.erase(pos);
  if (!boundedCopy(dest, dir.c_str(), destLength))
  {
    KxLog::log(KxLog::Normal,
               "KxUtil: getDirectory, %zu bytes are not enough for the directory of %s", destLength,
               path);
    return false;
  }
  return true;
}

bool KxUtil::getFileName(const char *path, char *dest, size_t destLength)
{
  if (isStrEmpty(path) || dest == nullptr || destLength == 0)
  {
    KxLog::log(KxLog::Normal, "KxUtil: getFileName, bad setup");
    return false;
  }
  std::string scratch(path);
  fixSlashes(scratch);
  size_t pos = scratch.rfind(SEPARATOR_CHAR);
  const char *name = pos == std::string::npos ? scratch.c_str() : scratch.c_str() + pos + 1;
  if (!boundedCopy(dest, name, destLength))
  {
    KxLog::log(KxLog::Normal,
               "KxUtil: getFileName, %zu bytes are not enough for the file name of %s", destLength,
               path);
    return false;
  }
  return true;
}

std::string KxUtil::insertBeforeExtension(const char *path, const char *text)
{
  std::string result(path != nullptr ? path : "");
  const char *insert = text != nullptr ? text : "";
  // Only a dot in the last path component starts an extension.
  size_t dot = result.rfind('.');
  size_t sep = result.find_last_of("/\\");
  if (dot != std::string::npos && sep != std::string::npos && dot < sep)
    dot = std::string::npos;
  if (dot == std::string::npos)
    result += insert;
  else
    result.insert(dot, insert);
  return result;
}

bool KxUtil::stripQuotes(char *dest, const char *src, size_t destLength)
{
  if (dest == nullptr || src == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxUtil::stripQuotes() invalid input");
    return false;
  }
  size_t len = strlen(src);
  if (destLength < len + 1)
  {
    KxLog::log(KxLog::Normal,
               "KxUtil::stripQuotes: destLen isn't long enough to fit copy its %d should be %d",
               static_cast<int>(destLength), static_cast<int>(len + 1));
    return false;
  }
  if (len >= 2 && src[0] == '"' && src[len - 1] == '"')
  {
    memmove(dest, src + 1, len - 2);
    dest[len - 2] = '\0';
  }
  else
    memmove(dest, src, len + 1);
  return true;
}

bool KxUtil::stripQuotes(std::string *str)
{
  if (str == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxUtil::stripQuotes() NULL string");
    return false;
  }
  size_t len = str->size();
  if (len >= 2 && (*str)[0] == '"' && (*str)[len - 1] == '"')
    *str = str->substr(1, len - 2);
  return true;
}

void KxUtil::toLowerCopy(char *dest, const char *src, size_t destLength)
{
  if (dest == nullptr || destLength == 0)
    return;
  size_t i = 0;
  if (src != nullptr)
  {
    for (; src[i] != '\0' && i + 1 < destLength; ++i)
      dest[i] = static_cast<char>(asciiLower(static_cast<unsigned char>(src[i])));
    if (src[i] != '\0')
      KxLog::log(KxLog::Normal, "KxUtil::toLowerCopy() text cut to %zu characters", destLength - 1);
  }
  dest[i] = '\0';
}

namespace
{
template <class Texts>
bool containsText(const char *text, const Texts &list, bool ignoreCase)
{
  if (text == nullptr)
    return false;
  for (const std::string &entry : list)
  {
    if (ignoreCase ? KxUtil::compareNoCase(entry, text) == 0 : entry == text)
      return true;
  }
  return false;
}
} // namespace

bool KxUtil::listContains(const char *text, const std::list<std::string> &list, bool ignoreCase)
{
  return containsText(text, list, ignoreCase);
}

bool KxUtil::listContains(const char *text, const std::vector<std::string> &list, bool ignoreCase)
{
  return containsText(text, list, ignoreCase);
}

bool KxUtil::printValue(char *buffer, size_t length, const char *format, ...)
{
  if (buffer == nullptr || length == 0 || format == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxUtil::printValue() invalid parameters");
    return false;
  }
  buffer[0] = '\0';
  int written;
  {
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    written = vsnprintf(buffer, length, format, args);
    va_end(args);
  }
  buffer[length - 1] = '\0';
  if (written < 0 || static_cast<size_t>(written) >= length)
  {
    KxLog::log(KxLog::Normal,
               "KxUtil::printValue() %zu bytes are not enough for the value (format %s)", length,
               format);
    return false;
  }
  return true;
}

double KxUtil::parseDouble(const char *text, bool *ok)
{
  if (ok != nullptr)
    *ok = false;
  if (isStrEmpty(text))
    return 0;
  char *end = nullptr;
  locale_t c = cLocale();
  double value;
  if (c != static_cast<locale_t>(0))
    value = strtod_l(text, &end, c);
  else
    value = strtod(text, &end);
  if (end == text || *end != '\0')
    return 0;
  if (ok != nullptr)
    *ok = true;
  return value;
}

bool KxUtil::localTimeNow(struct tm *result)
{
  if (result == nullptr)
    return false;
  time_t now = time(nullptr);
  return localtime_r(&now, result) != nullptr;
}

bool KxUtil::getStringFromRegistry(int root, const char * /*key*/, const char * /*valueName*/,
                                   char * /*dest*/, int /*destLength*/)
{
  if (root < 0 || root > 4)
  {
    KxLog::log(KxLog::Terse, "KxUtil::getStringFromRegistry: Bad root key given.");
    return false;
  }
  return false;
}

std::wstring KxUtil::utf8ToWide(const char *text)
{
  std::wstring result;
  if (text == nullptr)
    return result;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (*p != '\0')
  {
    uint32_t cp = 0;
    size_t len = decodeUtf8(p, &cp);
    if (len == 0)
      return std::wstring();
    result.push_back(static_cast<wchar_t>(cp));
    p += len;
  }
  return result;
}

std::string KxUtil::wideToOem(const wchar_t *text, int length)
{
  std::string result;
  if (text == nullptr)
    return result;
  for (int i = 0; length < 0 ? text[i] != L'\0' : i < length; ++i)
  {
    uint32_t cp = static_cast<uint32_t>(text[i]);
    if (cp == 0 || !encodeUtf8(cp, &result))
      break;
  }
  return result;
}

void KxUtil::putText(const char *text, FILE *stream)
{
  if (text == nullptr || stream == nullptr)
    return;
  fputs(text, stream);
}

int KxUtil::compareNoCase(const char *a, const char *b)
{
  if (a == nullptr && b == nullptr)
    return 0;
  if (a == nullptr)
    return -1;
  if (b == nullptr)
    return 1;
  return asciiCaseCompare(a, b);
}

int KxUtil::compareNoCase(const std::string &a, const std::string &b)
{
  return asciiCaseCompare(a.c_str(), b.c_str());
}

int KxUtil::compareNoCase(const std::string &a, const char *b)
{
  if (b == nullptr)
    return 1;
  return asciiCaseCompare(a.c_str(), b);
}

int KxUtil::compareNoCase(const char *a, const std::string &b)
{
  if (a == nullptr)
    return -1;
  return asciiCaseCompare(a, b.c_str());
}

int KxUtil::compareText(const char *a, const char *b)
{
  if (a == nullptr && b == nullptr)
    return 0;
  if (a == nullptr)
    return -1;
  if (b == nullptr)
    return 1;
  return sign(strcmp(a, b));
}

int KxUtil::compareText(const std::string &a, const std::string &b)
{
  return sign(strcmp(a.c_str(), b.c_str()));
}

int KxUtil::compareText(const std::string &a, const char *b)
{
  if (b == nullptr)
    return 1;
  return sign(strcmp(a.c_str(), b));
}

int KxUtil::compareNoCaseString(const std::string &a, const std::string &b)
{
  std::string ca(a);
  std::string cb(b);
  for (char &c : ca)
    c = static_cast<char>(asciiLower(static_cast<unsigned char>(c)));
  for (char &c : cb)
    c = static_cast<char>(asciiLower(static_cast<unsigned char>(c)));
  stripQuotes(&ca);
  stripQuotes(&cb);
  size_t n = ca.size() < cb.size() ? ca.size() : cb.size();
  int cmp = n > 0 ? memcmp(ca.data(), cb.data(), n) : 0;
  if (cmp != 0)
    return sign(cmp);
  if (ca.size() < cb.size())
    return -1;
  if (ca.size() > cb.size())
    return 1;
  return 0;
}
