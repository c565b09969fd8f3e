// Crash reports of a child that overflows its stack, and of one whose report
// path holds a planted link.

#include "KxQCore/KxQCrashHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
volatile long ourDepthLimit = 1L << 40;

// Deep enough to run off any thread stack.
int recurse(volatile char* previous, long depth)
{
  volatile char frame[4096];
  frame[0] = previous != nullptr ? previous[0] : 1;
  if (depth >= ourDepthLimit)
    return frame[0];
  return recurse(frame, depth + 1) + frame[0];
}

int runChild(const QByteArray& folder, bool overflow)
{
  const pid_t pid = fork();
  if (pid == 0)
  {
    KxQ::setCrashDumpFileNames("App", "2.0", folder.constData(), false);
    if (overflow)
      recurse(nullptr, 0);
    else
      raise(SIGSEGV);
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

QByteArray readAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(AuditCrashHandler, StackOverflowStillLeavesAReport)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + "/reports";
  const int status = runChild(folder.toUtf8(), true);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  const QByteArray text = readAll(folder + "/AppErrorDump_2_0.dmp");
  EXPECT_TRUE(text.contains("Signal: 11 (SIGSEGV)\n")) << text.constData();
}

TEST(AuditCrashHandler, PlantedLinkIsNotWrittenThrough)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + "/reports";
  const QString victim = dir.path() + "/victim.txt";
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(0, ::chmod(folder.toUtf8().constData(), 0700));
  const QString report = folder + "/AppErrorDump_2_0.dmp";
  ASSERT_EQ(0, ::symlink(victim.toUtf8().constData(), report.toUtf8().constData()));

  runChild(folder.toUtf8(), false);
  EXPECT_EQ(QByteArray("precious"), readAll(victim));
  struct stat info;
  ASSERT_EQ(0, ::lstat(report.toUtf8().constData(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(0600u, info.st_mode & 0777u);
  EXPECT_TRUE(readAll(report).contains("Application: App\n"));
}
