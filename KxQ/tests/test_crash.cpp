// Crash reports written by the fatal-signal handler of a child process.

#include "KxQTestUtil.h"

#include "KxQCore/KxQCrashHandler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
enum class Crash
{
  Raise,
  Fault
};

// Runs a child that prepares the report path (when folder is given) and dies.
int crashChild(const QByteArray& folder, Crash how)
{
  const pid_t pid = fork();
  if (pid == 0)
  {
    if (!folder.isEmpty())
      KxQ::setCrashDumpFileNames("App", "4.7.7", folder.constData(), false);
    if (how == Crash::Raise)
      raise(SIGSEGV);
    else
    {
      // An address no mapping covers; held in a volatile so the compiler
      // does not reason about it.
      int* volatile nowhere = reinterpret_cast<int*>(uintptr_t(16));
      *nowhere = 1;
    }
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}
} // namespace

using kxqtest::readAll;

TEST(KxQCrashHandler, SegfaultingChildLeavesPrivateReport)
{
  for (Crash how : {Crash::Raise, Crash::Fault})
  {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/reports";
    const int status = crashChild(folder.toUtf8(), how);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);

    const QString report = folder + "/AppErrorDump_4_7_7.dmp";
    struct stat info;
    ASSERT_EQ(0, ::stat(report.toUtf8().constData(), &info)) << report.toStdString();
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    ASSERT_EQ(0, ::stat(folder.toUtf8().constData(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);

    const QString text = readAll(report);
    EXPECT_TRUE(text.contains("Application: App\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Version: 4.7.7\n"));
    EXPECT_TRUE(text.contains("Signal: 11 (SIGSEGV)\n"));
    EXPECT_TRUE(QRegularExpression("Time: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\n")
                  .match(text)
                  .hasMatch());
    EXPECT_TRUE(text.contains("Backtrace:\n"));
    if (how == Crash::Fault)
    {
      EXPECT_TRUE(text.contains("Fault address: 0x10\n"));
    }
  }
}

TEST(KxQCrashHandler, NoReportBeforeNamesAreSet)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const int status = crashChild(QByteArray(), Crash::Raise);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_STREQ("", KxQ::crashDumpFileName());
}

TEST(KxQCrashHandler, ReportPathIsPreparedOnlyInPrivateFolder)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  KxQ::setCrashDumpFileNames("App", "4.7.7", dir.path().toUtf8().constData(), false);
  EXPECT_EQ(dir.path() + "/AppErrorDump_4_7_7.dmp", QString(KxQ::crashDumpFileName()));

  KxQ::setCrashDumpFileNames(nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(QRegularExpression("/AppErrorDump_4_7_7_\\d{8}_\\d{6}\\.dmp$")
                .match(KxQ::crashDumpFileName())
                .hasMatch())
    << KxQ::crashDumpFileName();

  const QString shared = dir.path() + "/shared";
  ASSERT_TRUE(QDir().mkdir(shared));
  ASSERT_EQ(0, ::chmod(shared.toUtf8().constData(), 0777));
  KxQ::setCrashDumpFileNames("App", "1.0", shared.toUtf8().constData(), false);
  EXPECT_STREQ("", KxQ::crashDumpFileName());
}
