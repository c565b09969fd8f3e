#ifndef KXUTIL_H
#define KXUTIL_H

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <list>
#include <string>
#include <vector>
#include <sys/stat.h>

/// Static helpers shared by the whole core library: UTF-8 file names, path
/// text, quoting, "C"-locale number text, null-safe comparisons, tolerance,
/// rounding, file times and local time.
class KxUtil
{
public:
  /// File status record filled by getFileStatus (the C library's own).
  typedef struct stat FileStatus;

  static const char *TRUESTRING;  ///< "true"
  static const char *FALSESTRING; ///< "false"
  /// Separator of local paths.
  static const char *SEPARATOR_STRING;
  static constexpr char SEPARATOR_CHAR = '/';

  /// True for a null pointer or an empty text.
  static bool isStrEmpty(const char *str);
  /// The library's tolerance for comparing doubles: 1e-8.
  static double epsilon() { return 1e-8; }
  /// Floor of val + 0.49, clamped to the int range (NaN gives 0).
  static int roundToInt(double val);
  /// False for NaN and both infinities.
  static bool isFiniteNumber(double val);
  /// "true" for non-zero, "false" for zero.
  static const char *convertBool(int val);

  /// Monotonic millisecond clock; wraps after 2^32 ms.
  static unsigned int clockMilliseconds();
  /// Suspends the calling thread.
  static void sleepMilliseconds(unsigned int ms);

  /// Opens a file by its UTF-8 name. The mode may carry extras that other
  /// platforms know ("t", ", ccs=UTF-8"); they are dropped. Directories are
  /// refused.
  /// The flag has no effect on this platform.
  /// The library identifier put into log file names: "generic".
  static const char *getLibraryIdentifier() { return "generic"; }
  static FILE *fopen(const char *fileName, const char *mode, bool flag = true);
  /// Opens a file for writing ("w" empties it, "a" appends), never through
  /// a symbolic link: a link in its place fails the open (errno ELOOP).
  /// For files in folders others may write to, such as log files.
  static FILE *fopenNoFollow(const char *fileName, const char *mode);
  /// True when the file can be opened for reading.
  static bool fileExists(const char *fileName);
  /// Fills status for the UTF-8 path; 0 on success, -1 on failure.
  static int getFileStatus(const std::string &path, FileStatus *status);
  /// Size in bytes, or -1 when unknown (sizes beyond the int range clamp).
  static int getFileSize(const char *fileName);
  static int getFileSize(const std::string &fileName);
  /// Sets the last-write time of an existing file (seconds since 1970);
  /// the last-access time stays.
  static bool setFileTime(const char *fileName, int seconds);

  /// Turns every '\\' among the first length characters into '/'.
  static void fixSlashes(char *path, size_t length);
  static void fixSlashes(std::string &path);
  /// Appends '/' unless the text ends in a separator or there is no room.
  static void appendSlash(char *path, size_t length);
  static void appendSlash(std::string &path);
  /// base + '/' + inner + '/', separators fixed, bounded by destLength.
  static void joinDirectories(char *dest, size_t destLength, const char *base, const char *inner);
  /// Directory part of path (without the last separator); "" without one.
  /// False for bad arguments or when the result does not fit.
  static bool getDirectory(const char *path, char *dest, size_t destLength);
  /// File part of path (after the last separator), or the whole path.
  /// False for bad arguments or when the result does not fit.
  static bool getFileName(const char *path, char *dest, size_t destLength);
  /// Inserts text before the last '.' of path, or appends it without one.
  static std::string insertBeforeExtension(const char *path, const char *text);

  /// Copies src without one pair of enclosing double quotes.
  static bool stripQuotes(char *dest, const char *src, size_t destLength);
  /// Removes one pair of enclosing double quotes in place.
  static bool stripQuotes(std::string *str);
  /// Copies src in lower case, at most destLength - 1 characters.
  static void toLowerCopy(char *dest, const char *src, size_t destLength);
  /// True when an entry equals text (ignoring case when asked).
  static bool listContains(const char *text, const std::list<std::string> &list, bool ignoreCase);
  static bool listContains(const char *text, const std::vector<std::string> &list, bool ignoreCase);

  /// printf into buffer in the "C" locale, always terminated. False for
  /// bad arguments and when the text did not fit (the buffer then holds
  /// the cut text).
  static bool printValue(char *buffer, size_t length, const char *format, ...)
      __attribute__((format(printf, 3, 4)));
  /// Parses the whole text as a double in the "C" locale. A text that is
  /// empty or has anything after the number gives 0 and *ok false.
  static double parseDouble(const char *text, bool *ok = nullptr);

  /// The current local time; false when the conversion fails.
  static bool localTimeNow(struct tm *result);

  /// There is no registry on this platform: checks the root (0..4) and
  /// finds nothing. Settings live in environment variables instead.
  static bool getStringFromRegistry(int root, const char *key, const char *valueName, char *dest,
                                    int destLength);

  /// UTF-8 to wide text; empty when the text is not valid UTF-8.
  static std::wstring utf8ToWide(const char *text);
  /// Wide text to the system's narrow encoding (UTF-8); the result ends at
  /// the first character that has no encoding. length -1: up to the NUL.
  static std::string wideToOem(const wchar_t *text, int length = -1);

  /// Writes text to stream; binds into a two-argument functor so that
  /// line writers can write to an open file.
  static void putText(const char *text, FILE *stream);

  /// Case-insensitive (ASCII) comparison. Null rules: both null 0, only
  /// the first null -1, only the second null 1.
  static int compareNoCase(const char *a, const char *b);
  static int compareNoCase(const std::string &a, const std::string &b);
  static int compareNoCase(const std::string &a, const char *b);
  static int compareNoCase(const char *a, const std::string &b);
  /// Byte comparison giving -1, 0 or 1, with the same null rules.
  static int compareText(const char *a, const char *b);
  static int compareText(const std::string &a, const std::string &b);
  static int compareText(const std::string &a, const char *b);
  /// Case-insensitive comparison that ignores one pair of enclosing
  /// double quotes on either side; -1, 0 or 1.
  static int compareNoCaseString(const std::string &a, const std::string &b);
};

#endif // KXUTIL_H
