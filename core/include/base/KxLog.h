#ifndef KXLOG_H
#define KXLOG_H

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxMutex.h"

#if defined(__GNUC__)
#define KXLOG_PRINTF(fmtPos, argPos) __attribute__((format(printf, fmtPos, argPos)))
#else
#define KXLOG_PRINTF(fmtPos, argPos)
#endif

/// Process-wide log of the core library: static operations and state only.
/// One init selects where lines go; every line is built and delivered under
/// one process-wide mutex, so lines of different threads never interleave.
/// Lines are never cut, whatever their length.
class KxLog
{
public:
  enum LogType
  {
    StdOut = 0,
    StdErr = 1,
    File = 2,
    Temlan = 3,
    None = 4,
    Functor = 5
  };
  enum LogLevel
  {
    Terse = 0,
    Normal = 1,
    Verbose = 2
  };

  /// Selects the destination; false when a log file cannot be opened (the
  /// earlier settings then stay). "KXLOG_LEVEL" (T, N or V) overrides level.
  static bool init(LogType type, LogLevel level, const char *fileName = "", bool logTime = false,
                   bool alsoPrint = false, bool printThisCall = true,
                   KxFunctor1<const char *> *functor = nullptr);
  /// Writes one line when level is at or below the current level.
  static void log(LogLevel level, const char *format, ...) KXLOG_PRINTF(2, 3);
  /// As log, without the log mutex: for code that holds it or must not
  /// take it (the mutex class's own messages).
  static void logUnlocked(LogLevel level, const char *format, ...) KXLOG_PRINTF(2, 3);
  /// As log, with " | ErrorFromOSNum: %d ErrorFromOSString: %s" appended
  /// for the calling thread's last system error.
  static void logWithOsError(LogLevel level, const char *format, ...) KXLOG_PRINTF(2, 3);
  static void logWithOsErrorUnlocked(LogLevel level, const char *format, ...) KXLOG_PRINTF(2, 3);
  /// Logs to directory + "log1.txt" (or to the functor) with time stamps.
  static void initInDirectory(const char *directory, LogLevel level = Normal,
                              double maxMegabytes = 10, bool daemonized = false,
                              KxFunctor1<const char *> *functor = nullptr);
  /// Closes the log file, if one is open.
  static void close();
  static bool initFromConfig();
  /// Formats a text and hands it to the functor: no level, time or lock.
  static void logToFunctor(KxFunctor1<const char *> *functor, const char *format, ...)
      KXLOG_PRINTF(2, 3);

  static void vlog(LogLevel level, const char *format, va_list args);

  static LogType getType();
  static LogLevel getLevel();
  static std::string getFileName();
  static std::string getLogDirectory();
  static double getMaxMegabytes();
  /// initFromConfig as a result functor, for configuration users.
  static KxGlobalRetFunctor<bool> *getInitFromConfigCB();

  /// The log's own lock ("KxLog::ourMutex").
  static KxMutex &getMutex();

private:
  KxLog() = delete;
};

#endif // KXLOG_H
