#include "KxQCore/KxQCrashHandler.h"

#include "KxQCore/KxQGlobal.h"

#include <QString>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Everything the handler reads is prepared here ahead of time.
char ourPrefix[256];
char ourVersion[256];
char ourVersionUnderscore[256];
char ourFolder[1024];
char ourDumpPath[2048];
int ourFullDumpFlag = 0;

const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int CRASH_SIGNAL_COUNT = int(sizeof(CRASH_SIGNALS) / sizeof(CRASH_SIGNALS[0]));
struct sigaction ourPrevious[CRASH_SIGNAL_COUNT];
bool ourIsInstalled = false;

alignas(16) char ourAltStack[64 * 1024];

// Copies a text already known to fit.
void copyFitting(char *to, size_t size, const char *from)
{
  std::strncpy(to, from, size - 1);
  to[size - 1] = '\0';
}

// Async-signal-safe output helpers.
void writeText(int fd, const char *text)
{
  size_t left = std::strlen(text);
  while (left > 0)
  {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0)
    {
      if (n < 0 && errno == EINTR)
        continue;
      return;
    }
    text += n;
    left -= size_t(n);
  }
}

void writeNumber(int fd, unsigned long long value, int base = 10, int minDigits = 1)
{
  char buffer[32];
  int pos = int(sizeof(buffer)) - 1;
  buffer[pos] = '\0';
  int digits = 0;
  do
  {
    const int d = int(value % unsigned(base));
    buffer[--pos] = char(d < 10 ? '0' + d : 'a' + d - 10);
    value /= unsigned(base);
    ++digits;
  } while ((value != 0 || digits < minDigits) && pos > 0);
  writeText(fd, buffer + pos);
}

const char *signalName(int sig)
{
  switch (sig)
  {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  default:
    return "signal";
  }
}

// UTC calendar time from seconds since 1970, without library calls.
void writeUtcTime(int fd, long long seconds)
{
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0)
  {
    rest += 86400;
    --days;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long year = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  if (month <= 2)
    ++year;
  writeNumber(fd, (unsigned long long)year, 10, 4);
  writeText(fd, "-");
  writeNumber(fd, (unsigned long long)month, 10, 2);
  writeText(fd, "-");
  writeNumber(fd, (unsigned long long)day, 10, 2);
  writeText(fd, " ");
  writeNumber(fd, (unsigned long long)(rest / 3600), 10, 2);
  writeText(fd, ":");
  writeNumber(fd, (unsigned long long)(rest / 60 % 60), 10, 2);
  writeText(fd, ":");
  writeNumber(fd, (unsigned long long)(rest % 60), 10, 2);
  writeText(fd, " UTC");
}

void writeReport(int sig, siginfo_t *info)
{
  // A report left by an earlier run of the same name is replaced; the new
  // file is created exclusively so nothing else can be written through it.
  ::unlink(ourDumpPath);
  const int fd = ::open(ourDumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  writeText(fd, "Crash report\nApplication: ");
  writeText(fd, ourPrefix);
  writeText(fd, "\nVersion: ");
  writeText(fd, ourVersion);
  writeText(fd, "\nSignal: ");
  writeNumber(fd, (unsigned long long)sig);
  writeText(fd, " (");
  writeText(fd, signalName(sig));
  writeText(fd, ")\n");
  if (info != nullptr)
  {
    writeText(fd, "Fault address: 0x");
    writeNumber(fd, (unsigned long long)(uintptr_t)info->si_addr, 16);
    writeText(fd, "\n");
  }
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) == 0)
  {
    writeText(fd, "Time: ");
    writeUtcTime(fd, (long long)now.tv_sec);
    writeText(fd, "\n");
  }
  writeText(fd, "Process: ");
  writeNumber(fd, (unsigned long long)::getpid());
  writeText(fd, "\nBacktrace:\n");
  void *frames[64];
  const int count = backtrace(frames, ourFullDumpFlag != 0 ? 64 : 32);
  backtrace_symbols_fd(frames, count, fd);
  ::close(fd);
}

void crashSignalHandler(int sig, siginfo_t *info, void *context)
{
  int index = -1;
  for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
  {
    if (CRASH_SIGNALS[i] == sig)
      index = i;
  }
  // The earlier handling comes back first, so a fault in here goes to it.
  if (index >= 0)
    sigaction(sig, &ourPrevious[index], nullptr);

  if (ourDumpPath[0] != '\0')
    writeReport(sig, info);

  if (index >= 0)
  {
    const struct sigaction &prev = ourPrevious[index];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr)
    {
      prev.sa_sigaction(sig, info, context);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr)
    {
      prev.sa_handler(sig);
      return;
    }
  }
  // Default handling: the process ends with this signal.
  signal(sig, SIG_DFL);
  raise(sig);
}

struct CrashHandlerArming
{
  CrashHandlerArming() { KxQ::installCrashHandler(); }
  ~CrashHandlerArming() { KxQ::restoreCrashHandler(); }
};

CrashHandlerArming ourArming;
} // namespace

namespace KxQ
{
void installCrashHandler()
{
  ourPrefix[0] = ourVersion[0] = ourVersionUnderscore[0] = ourFolder[0] = ourDumpPath[0] = '\0';
  if (ourIsInstalled)
    return;
  // Load what backtrace needs now rather than inside the handler.
  void *warm[2];
  backtrace(warm, 2);

  stack_t stack;
  std::memset(&stack, 0, sizeof(stack));
  stack.ss_sp = ourAltStack;
  stack.ss_size = sizeof(ourAltStack);
  sigaltstack(&stack, nullptr);

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = crashSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
    sigaction(CRASH_SIGNALS[i], &action, &ourPrevious[i]);
  ourIsInstalled = true;
}

void restoreCrashHandler()
{
  if (!ourIsInstalled)
    return;
  for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
    sigaction(CRASH_SIGNALS[i], &ourPrevious[i], nullptr);
  ourIsInstalled = false;
}

void setCrashDumpFileNames(const char *prefix, const char *version, const char *folder,
                           bool appendDateTime)
{
  // Names that do not fit the handler's buffers are refused, never cut: a
  // cut folder would send the reports somewhere else.
  auto fits = [](const char *text, size_t size, const char *what)
  {
    if (text == nullptr || std::strlen(text) < size)
      return true;
    qWarning("KxQ::setCrashDumpFileNames() %s of %d characters is too long; no crash reports", what,
             int(std::strlen(text)));
    ourDumpPath[0] = '\0';
    return false;
  };
  if (!fits(prefix, sizeof(ourPrefix), "prefix") || !fits(version, sizeof(ourVersion), "version") ||
      !fits(folder, sizeof(ourFolder), "folder path"))
    return;
  if (prefix != nullptr)
    copyFitting(ourPrefix, sizeof(ourPrefix), prefix);
  if (version != nullptr)
  {
    copyFitting(ourVersion, sizeof(ourVersion), version);
    copyFitting(ourVersionUnderscore, sizeof(ourVersionUnderscore), version);
    for (char *c = ourVersionUnderscore; *c != '\0'; ++c)
    {
      if (*c == '.')
        *c = '_';
    }
  }
  if (folder != nullptr)
    copyFitting(ourFolder, sizeof(ourFolder), folder);

  // Reports go only into a directory that belongs to this user alone.
  struct stat info;
  if (::lstat(ourFolder, &info) != 0 && errno == ENOENT)
    ::mkdir(ourFolder, 0700);
  if (::lstat(ourFolder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
  {
    qWarning("KxQ::setCrashDumpFileNames() folder %s is not a private directory; no crash "
             "reports",
             ourFolder);
    ourDumpPath[0] = '\0';
    return;
  }

  QString path = QString::fromUtf8(ourFolder) + QLatin1Char('/') + QString::fromUtf8(ourPrefix) +
                 QStringLiteral("ErrorDump_") + QString::fromUtf8(ourVersionUnderscore) +
                 QStringLiteral(".dmp");
  if (appendDateTime)
    path = KxQ::appendDateTimeToFileName(path);
  const QByteArray bytes = path.toUtf8();
  if (!fits(bytes.constData(), sizeof(ourDumpPath), "report path"))
    return;
  copyFitting(ourDumpPath, sizeof(ourDumpPath), bytes.constData());
}

void setCrashReportFlag(int flag)
{
  ourFullDumpFlag = flag;
}

const char *crashDumpFileName()
{
  return ourDumpPath;
}
} // namespace KxQ
