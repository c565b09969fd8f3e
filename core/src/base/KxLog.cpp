#include "base/KxLog.h"

#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "base/KxUtil.h"
#include "platform/KxPlatformThread.h"

namespace
{

typedef void (*TemlanCallback)(int, const char *);

// Made on first use and never destroyed, so that code running before main
// or during exit can still log.
struct LogState
{
  std::atomic<int> type{KxLog::StdOut};
  std::atomic<int> level{KxLog::Normal};
  std::atomic<FILE *> stream{nullptr};
  std::string fileName;
  std::atomic<KxFunctor1<const char *> *> functor{nullptr};
  std::atomic<TemlanCallback> temlanCB{nullptr};
  std::atomic<int> temlanHandle{-1};
  std::atomic<bool> logTime{false};
  std::atomic<bool> alsoPrint{false};
  std::string logDirectory;
  double maxMegabytes = 0;
  KxMutex mutex;

  LogState() { mutex.setLogName("KxLog::ourMutex"); }
};

LogState &state()
{
  static LogState *s = new LogState;
  return *s;
}

// Configuration values read by initFromConfig.
const KxLog::LogType ourConfigType = KxLog::StdOut;
const KxLog::LogLevel ourConfigLevel = KxLog::Normal;
const char ourConfigFileName[] = "log.txt";
const bool ourConfigLogTime = false;
const bool ourConfigAlsoPrint = false;

const size_t LINE_BUF = 10000;

// One formatted line: built on the stack, on the heap only when longer.
class LineBuf
{
public:
  LineBuf() { myStack[0] = '\0'; }
  const char *str() const { return myHeap.empty() ? myStack : myHeap.data(); }
  size_t len() const { return myLen; }

  void format(bool withTime, const char *format, va_list args)
  {
    size_t prefix = 0;
    if (withTime)
    {
      char timeBuf[64];
      time_t now = time(nullptr);
      if (ctime_r(&now, timeBuf) != nullptr && strlen(timeBuf) >= 20)
      {
        memcpy(myStack, timeBuf, 20);
        prefix = 20;
      }
    }
    myStack[prefix] = '\0';
    if (format == nullptr)
    {
      myLen = prefix;
      return;
    }
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(myStack + prefix, sizeof(myStack) - prefix, format, args);
    if (n < 0)
    {
      myStack[prefix] = '\0';
      myLen = prefix;
    }
    else if (static_cast<size_t>(n) < sizeof(myStack) - prefix)
    {
      myLen = prefix + static_cast<size_t>(n);
    }
    else
    {
      // Too long for the stack buffer: keep the whole line.
      myHeap.resize(prefix + static_cast<size_t>(n) + 1);
      memcpy(myHeap.data(), myStack, prefix);
      vsnprintf(myHeap.data() + prefix, static_cast<size_t>(n) + 1, format, copy);
      myLen = prefix + static_cast<size_t>(n);
    }
    va_end(copy);
  }

  void compose(const LineBuf &line, int errorNumber, const std::string &errorText)
  {
    const char *text = errorText.empty() ? "(null)" : errorText.c_str();
    int n = snprintf(myStack, sizeof(myStack), "%s | ErrorFromOSNum: %d ErrorFromOSString: %s",
                     line.str(), errorNumber, text);
    if (n < 0)
    {
      myStack[0] = '\0';
      myLen = 0;
    }
    else if (static_cast<size_t>(n) < sizeof(myStack))
    {
      myLen = static_cast<size_t>(n);
    }
    else
    {
      myHeap.resize(static_cast<size_t>(n) + 1);
      snprintf(myHeap.data(), myHeap.size(), "%s | ErrorFromOSNum: %d ErrorFromOSString: %s",
               line.str(), errorNumber, text);
      myLen = static_cast<size_t>(n);
    }
  }

private:
  char myStack[LINE_BUF];
  std::vector<char> myHeap;
  size_t myLen = 0;
};

// Writes the line and its "\n" as one unit of the stream.
void writeLine(FILE *stream, const LineBuf &line, bool flush)
{
  flockfile(stream);
  fwrite(line.str(), 1, line.len(), stream);
  putc('\n', stream);
  funlockfile(stream);
  if (flush)
    fflush(stream);
}

void deliver(const LineBuf &line, bool locked)
{
  LogState &s = state();
  int type = s.type.load(std::memory_order_relaxed);
  if (type == KxLog::Functor)
  {
    KxFunctor1<const char *> *functor = s.functor.load();
    if (functor != nullptr)
      functor->invoke(line.str());
  }
  else if (type == KxLog::Temlan)
  {
    TemlanCallback cb = s.temlanCB.load();
    if (cb != nullptr)
      cb(s.temlanHandle.load(), line.str());
  }
  else
  {
    FILE *stream = s.stream.load();
    if (stream != nullptr)
      writeLine(stream, line, true);
    else if (type != KxLog::None)
      writeLine(stdout, line, locked);
  }
  if (s.alsoPrint.load(std::memory_order_relaxed))
    writeLine(stdout, line, false);
}

bool levelPasses(KxLog::LogLevel level)
{
  const LogState &s = state();
  if (static_cast<int>(level) > s.level.load(std::memory_order_relaxed))
    return false;
  // A log that goes nowhere (an application's default) formats nothing:
  // a fleet's thousand toolkits write thousands of lines as they go.
  return s.type.load(std::memory_order_relaxed) != KxLog::None ||
         s.stream.load(std::memory_order_relaxed) != nullptr ||
         s.alsoPrint.load(std::memory_order_relaxed);
}

bool timeOn()
{
  return state().logTime.load(std::memory_order_relaxed);
}

void closeFileLocked()
{
  LogState &s = state();
  FILE *stream = s.stream.load();
  if (stream != nullptr && s.type.load() == KxLog::File)
  {
    s.stream.store(nullptr);
    // Standard output and standard error are never closed.
    if (stream != stdout && stream != stderr)
      fclose(stream);
    s.fileName.clear();
  }
}

// Formats the line, adds the system's error number and text, and delivers it.
void deliverWithOsError(int errorNumber, bool locked, const char *format, va_list args)
{
  LineBuf line;
  line.format(timeOn(), format, args);
  LineBuf composed;
  composed.compose(line, errorNumber, KxPlatformThread::errorText(errorNumber));
  deliver(composed, locked);
}

} // namespace

void KxLog::vlog(LogLevel level, const char *format, va_list args)
{
  if (!levelPasses(level))
    return;
  LogState &s = state();
  s.mutex.lock();
  {
    LineBuf line;
    line.format(timeOn(), format, args);
    deliver(line, true);
  }
  s.mutex.unlock();
}

void KxLog::log(LogLevel level, const char *format, ...)
{
  if (!levelPasses(level))
    return;
  va_list args;
  va_start(args, format);
  vlog(level, format, args);
  va_end(args);
}

void KxLog::logUnlocked(LogLevel level, const char *format, ...)
{
  if (!levelPasses(level))
    return;
  LineBuf line;
  va_list args;
  va_start(args, format);
  line.format(timeOn(), format, args);
  va_end(args);
  deliver(line, false);
}

void KxLog::logWithOsError(LogLevel level, const char *format, ...)
{
  if (!levelPasses(level))
    return;
  // Read the error before anything can change it.
  int errorNumber = KxPlatformThread::lastError();
  LogState &s = state();
  s.mutex.lock();
  va_list args;
  va_start(args, format);
  deliverWithOsError(errorNumber, true, format, args);
  va_end(args);
  s.mutex.unlock();
}

void KxLog::logWithOsErrorUnlocked(LogLevel level, const char *format, ...)
{
  if (!levelPasses(level))
    return;
  int errorNumber = KxPlatformThread::lastError();
  va_list args;
  va_start(args, format);
  deliverWithOsError(errorNumber, false, format, args);
  va_end(args);
}

bool KxLog::init(LogType type, LogLevel level, const char *fileName, bool logTime, bool alsoPrint,
                 bool printThisCall, KxFunctor1<const char *> *functor)
{
  LogState &s = state();
  std::lock_guard<KxMutex> guard(s.mutex);

  if (s.type.load() == File && type != File && s.stream.load() != nullptr)
    closeFileLocked();

  switch (type)
  {
  case StdOut:
    s.stream.store(stdout);
    break;
  case StdErr:
    s.stream.store(stderr);
    break;
  case File:
    if (fileName == nullptr)
      break;
    if (s.type.load() == File && s.stream.load() != nullptr && s.fileName == fileName)
    {
      logUnlocked(Terse, "KxLog::init: Continuing to log to the same file.");
    }
    else
    {
      // Open the new file first, so a failure keeps the old destination.
      // Never through a link: one planted in its place would be emptied.
      FILE *file = KxUtil::fopenNoFollow(fileName, "w");
      if (file == nullptr)
      {
        logUnlocked(Terse, "KxLog::init: Could not open file %s for logging.", fileName);
        return false;
      }
      closeFileLocked();
      s.stream.store(file);
      s.fileName = fileName;
    }
    break;
  case Temlan:
    s.temlanCB.store(nullptr);
    s.temlanHandle.store(-1);
    break;
  case None:
    break;
  case Functor:
    s.functor.store(functor);
    break;
  default:
    break;
  }

  s.type.store(type);
  int newLevel = level;
  const char *env = getenv("KXLOG_LEVEL");
  if (env != nullptr && env[0] != '\0')
  {
    char c = static_cast<char>(toupper(static_cast<unsigned char>(env[0])));
    if (c == 'N')
      newLevel = Normal;
    else if (c == 'T')
      newLevel = Terse;
    else if (c == 'V')
      newLevel = Verbose;
  }
  s.level.store(newLevel);
  s.alsoPrint.store(alsoPrint);
  s.logTime.store(logTime);

  if (printThisCall)
  {
    std::string text = "KxLog::init: ";
    switch (type)
    {
    case StdOut:
      text += " StdOut\t";
      break;
    case StdErr:
      text += " StdErr\t";
      break;
    case File:
      text += " File(" + s.fileName + ")\t";
      break;
    case Temlan:
      text += " Temlan\t";
      break;
    case None:
      text += " None\t";
      break;
    case Functor:
      text += " Functor\t";
      break;
    default:
      text += " BadType\t";
      break;
    }
    switch (newLevel)
    {
    case Terse:
      text += " Terse\t";
      break;
    case Normal:
      text += " Normal\t";
      break;
    case Verbose:
      text += " Verbose\t";
      break;
    default:
      text += " BadLevel\t";
      break;
    }
    text += logTime ? " Logging Time\t" : " Not logging time\t";
    text += alsoPrint ? " Also printing\n" : " Not also printing\n";
    fputs(text.c_str(), stdout);
    fflush(stdout);
  }

  return true;
}

void KxLog::initInDirectory(const char *directory, LogLevel level, double maxMegabytes,
                            bool daemonized, KxFunctor1<const char *> *functor)
{
  LogState &s = state();
  s.mutex.lock();
  s.logDirectory = (directory != nullptr) ? directory : "";
  if (!s.logDirectory.empty() && s.logDirectory.back() != '/')
    s.logDirectory += "/";
  s.maxMegabytes = maxMegabytes;
  std::string fileName = s.logDirectory + "log1.txt";
  s.mutex.unlock();

  if (functor != nullptr)
  {
    init(Functor, level, "", true, !daemonized, true, functor);
    return;
  }
  init(File, level, fileName.c_str(), true, !daemonized, true, nullptr);
  if (daemonized)
  {
    s.mutex.lock();
    FILE *stream = s.stream.load();
    if (stream == nullptr || dup2(fileno(stream), STDERR_FILENO) < 0)
      logWithOsErrorUnlocked(Normal, "KxLog: Error redirecting stderr to log file.");
    s.mutex.unlock();
    fputs("Stderr...\n", stderr);
  }
}

void KxLog::close()
{
  // Under the lock, so no other thread writes to a closed stream.
  LogState &s = state();
  s.mutex.lock();
  closeFileLocked();
  s.mutex.unlock();
}

bool KxLog::initFromConfig()
{
  LogState &s = state();
  s.mutex.lock();
  bool same = s.type.load() == ourConfigType && s.level.load() == ourConfigLevel &&
              s.fileName == ourConfigFileName && s.logTime.load() == ourConfigLogTime &&
              s.alsoPrint.load() == ourConfigAlsoPrint;
  if (!same)
    logUnlocked(Normal, "Initializing log from config");
  s.mutex.unlock();
  if (same)
    return true;
  return init(ourConfigType, ourConfigLevel, ourConfigFileName, ourConfigLogTime,
              ourConfigAlsoPrint, true, nullptr);
}

void KxLog::logToFunctor(KxFunctor1<const char *> *functor, const char *format, ...)
{
  if (functor == nullptr)
    return;
  LineBuf line;
  va_list args;
  va_start(args, format);
  line.format(false, format, args);
  va_end(args);
  functor->invoke(line.str());
}

KxLog::LogType KxLog::getType()
{
  return static_cast<LogType>(state().type.load());
}

KxLog::LogLevel KxLog::getLevel()
{
  return static_cast<LogLevel>(state().level.load());
}

std::string KxLog::getFileName()
{
  LogState &s = state();
  s.mutex.lock();
  std::string name = s.fileName;
  s.mutex.unlock();
  return name;
}

std::string KxLog::getLogDirectory()
{
  LogState &s = state();
  s.mutex.lock();
  std::string dir = s.logDirectory;
  s.mutex.unlock();
  return dir;
}

double KxLog::getMaxMegabytes()
{
  LogState &s = state();
  s.mutex.lock();
  double m = s.maxMegabytes;
  s.mutex.unlock();
  return m;
}

KxGlobalRetFunctor<bool> *KxLog::getInitFromConfigCB()
{
  static KxGlobalRetFunctor<bool> *cb = new KxGlobalRetFunctor<bool>(&KxLog::initFromConfig);
  return cb;
}

KxMutex &KxLog::getMutex()
{
  return state().mutex;
}
