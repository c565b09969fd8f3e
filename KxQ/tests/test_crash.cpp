// Crash reports written by the fatal-signal handler of a child process.

#include "KxQCore/KxQCrashHandler.h"

#include "fwtesting/TestUtil.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using fwtest::TempDir;

namespace
{
enum class Crash
{
  Raise,
  Fault,
  Overflow
};

volatile long ourDepthLimit = 1L << 40;

// Deep enough to run off any thread stack.
int recurse(volatile char *previous, long depth)
{
  volatile char frame[4096];
  frame[0] = previous != nullptr ? previous[0] : 1;
  if (depth >= ourDepthLimit)
    return frame[0];
  return recurse(frame, depth + 1) + frame[0];
}

// Runs a child that prepares the report path (when folder is given) and dies.
int crashChild(const std::string &folder, Crash how)
{
  const pid_t pid = fork();
  if (pid == 0)
  {
    if (!folder.empty())
      KxQ::setCrashDumpFileNames("App", "4.7.7", folder.c_str(), false);
    if (how == Crash::Raise)
      raise(SIGSEGV);
    else if (how == Crash::Overflow)
      recurse(nullptr, 0);
    else
    {
      // An address no mapping covers; held in a volatile so the compiler
      // does not reason about it.
      int *volatile nowhere = reinterpret_cast<int *>(uintptr_t(16));
      *nowhere = 1;
    }
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// A folder whose path is exactly length characters long, made private.
std::string folderOfLength(const TempDir &dir, size_t length)
{
  std::string path = dir.dir();
  // Levels of up to 200 characters; none is left with a lone '/'.
  while (length - path.size() > 201)
    path += "/" + std::string(length - path.size() == 202 ? 199 : 200, 'd');
  path += "/" + std::string(length - path.size() - 1, 'd');
  fs::create_directories(path);
  ::chmod(path.c_str(), 0700);
  return path;
}
} // namespace

TEST(KxQCrashHandlerTest, SegfaultingChildLeavesPrivateReport)
{
  for (Crash how : {Crash::Raise, Crash::Fault, Crash::Overflow})
  {
    TempDir dir;
    const std::string folder = dir.file("reports");
    const int status = crashChild(folder, how);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);

    const std::string report = folder + "/AppErrorDump_4_7_7.dmp";
    struct stat info;
    ASSERT_EQ(0, ::stat(report.c_str(), &info)) << report;
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    ASSERT_EQ(0, ::stat(folder.c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);

    const QString text = QString::fromStdString(fwtest::readAll(report));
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

TEST(KxQCrashHandlerTest, PlantedLinkIsNotWrittenThrough)
{
  TempDir dir;
  const std::string folder = dir.file("reports");
  const std::string victim = dir.write("victim.txt", "precious");
  fs::create_directories(folder);
  ASSERT_EQ(0, ::chmod(folder.c_str(), 0700));
  const std::string report = folder + "/AppErrorDump_4_7_7.dmp";
  ASSERT_EQ(0, ::symlink(victim.c_str(), report.c_str()));

  crashChild(folder, Crash::Raise);
  EXPECT_EQ("precious", fwtest::readAll(victim));
  struct stat info;
  ASSERT_EQ(0, ::lstat(report.c_str(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(0600u, info.st_mode & 0777u);
  EXPECT_NE(std::string::npos, fwtest::readAll(report).find("Application: App\n"));
}

TEST(KxQCrashHandlerTest, NoReportBeforeNamesAreSet)
{
  TempDir dir;
  const int status = crashChild(std::string(), Crash::Raise);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(0u, dir.entries());
  EXPECT_STREQ("", KxQ::crashDumpFileName());
}

TEST(KxQCrashHandlerTest, ReportPathIsPreparedOnlyInPrivateFolder)
{
  TempDir dir;
  KxQ::setCrashDumpFileNames("App", "4.7.7", dir.dir().c_str(), false);
  EXPECT_EQ(dir.file("AppErrorDump_4_7_7.dmp"), std::string(KxQ::crashDumpFileName()));

  KxQ::setCrashDumpFileNames(nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(QRegularExpression("/AppErrorDump_4_7_7_\\d{8}_\\d{6}\\.dmp$")
                  .match(KxQ::crashDumpFileName())
                  .hasMatch())
      << KxQ::crashDumpFileName();

  struct Case
  {
    const char *name;
    std::string folder;
  };
  // A folder open to others; a folder path too long to keep, whose first
  // 1,023 characters name a private folder the reports must not go to.
  const std::string shared = dir.file("shared");
  fs::create_directories(shared);
  ASSERT_EQ(0, ::chmod(shared.c_str(), 0777));
  const std::string cut = folderOfLength(dir, 1023);
  for (const Case &c : {Case{"Shared", shared}, Case{"TooLong", cut + "/reports"}})
  {
    SCOPED_TRACE(c.name);
    KxQ::setCrashDumpFileNames("App", "4.7.7", dir.dir().c_str(), false);
    ASSERT_STRNE("", KxQ::crashDumpFileName());
    KxQ::setCrashDumpFileNames("App", "1.0", c.folder.c_str(), false);
    EXPECT_STREQ("", KxQ::crashDumpFileName());
  }
}
