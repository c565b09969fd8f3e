#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"

#include "fwtesting/TestUtil.h"

namespace fs = std::filesystem;

using LogCollector = fwtest::LineCollector;

namespace
{
std::vector<std::string> readLines(const fs::path &path)
{
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

class KxLogTest : public ::testing::Test
{
protected:
  void SetUp() override { unsetenv("KXLOG_LEVEL"); }
  void TearDown() override
  {
    unsetenv("KXLOG_LEVEL");
    KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  }
  void toCollector(KxLog::LogLevel level, bool logTime = false, bool alsoPrint = false)
  {
    ASSERT_TRUE(KxLog::init(KxLog::Functor, level, "", logTime, alsoPrint, false, &myFunctor));
  }

  fwtest::TempDir myTemp{"kxlog_test"};
  const fs::path myDir = myTemp.path();
  LogCollector myCollector;
  KxFunctor1C<LogCollector, const char *> myFunctor{&myCollector, &LogCollector::add};
};
} // namespace

TEST_F(KxLogTest, LevelFilter)
{
  struct Case
  {
    KxLog::LogLevel current;
    KxLog::LogLevel line;
    bool written;
  } cases[] = {
      {KxLog::Terse, KxLog::Terse, true},     {KxLog::Terse, KxLog::Normal, false},
      {KxLog::Normal, KxLog::Normal, true},   {KxLog::Normal, KxLog::Verbose, false},
      {KxLog::Verbose, KxLog::Verbose, true}, {KxLog::Verbose, KxLog::Terse, true},
  };
  for (const Case &c : cases)
  {
    myCollector.lines.clear();
    toCollector(c.current);
    KxLog::log(c.line, "line %d", 7);
    EXPECT_EQ(myCollector.lines.size(), c.written ? 1u : 0u)
        << "current " << c.current << " line " << c.line;
  }
  // Functor lines come without a line end.
  ASSERT_FALSE(myCollector.lines.empty());
  EXPECT_EQ(myCollector.lines.back(), "line 7");
}

TEST_F(KxLogTest, EnvironmentOverridesLevel)
{
  struct Case
  {
    const char *value;
    KxLog::LogLevel given;
    KxLog::LogLevel expected;
  } cases[] = {
      {"verbose", KxLog::Terse, KxLog::Verbose}, {"V", KxLog::Normal, KxLog::Verbose},
      {"t", KxLog::Verbose, KxLog::Terse},       {"Normal", KxLog::Terse, KxLog::Normal},
      {"x", KxLog::Terse, KxLog::Terse},         {"", KxLog::Verbose, KxLog::Verbose},
  };
  for (const Case &c : cases)
  {
    setenv("KXLOG_LEVEL", c.value, 1);
    ASSERT_TRUE(KxLog::init(KxLog::Functor, c.given, "", false, false, false, &myFunctor));
    EXPECT_EQ(KxLog::getLevel(), c.expected) << "KXLOG_LEVEL=" << c.value;
  }
}

TEST_F(KxLogTest, TimeStampPrefix)
{
  toCollector(KxLog::Normal, true);
  KxLog::log(KxLog::Normal, "hello");
  ASSERT_EQ(myCollector.lines.size(), 1u);
  const std::string &line = myCollector.lines[0];
  ASSERT_EQ(line.size(), 20u + 5u);
  EXPECT_EQ(line[19], ' ');
  EXPECT_EQ(line.substr(20), "hello");
}

TEST_F(KxLogTest, LongMessagesAreKeptWhole)
{
  toCollector(KxLog::Normal);
  std::string big(20000, 'a');
  big[19999] = 'z';
  KxLog::log(KxLog::Normal, "%s", big.c_str());
  KxLog::logUnlocked(KxLog::Normal, "%s", big.c_str());
  errno = EACCES;
  KxLog::logWithOsError(KxLog::Normal, "%s", big.c_str());
  KxLog::logToFunctor(&myFunctor, "%s", big.c_str());
  ASSERT_EQ(myCollector.lines.size(), 4u);
  EXPECT_EQ(myCollector.lines[0], big);
  EXPECT_EQ(myCollector.lines[1], big);
  EXPECT_EQ(myCollector.lines[2].substr(0, big.size()), big);
  EXPECT_NE(myCollector.lines[2].find(" | ErrorFromOSNum: "), std::string::npos);
  EXPECT_EQ(myCollector.lines[3], big);
}

TEST_F(KxLogTest, OsErrorShowsTheFailedCallsError)
{
  toCollector(KxLog::Normal);
  FILE *f = fopen((myDir / "missing" / "file.txt").c_str(), "r");
  ASSERT_EQ(f, nullptr);
  KxLog::logWithOsError(KxLog::Normal, "open failed for %s", "file.txt");
  ASSERT_EQ(myCollector.lines.size(), 1u);
  EXPECT_EQ(myCollector.lines[0],
            "open failed for file.txt | ErrorFromOSNum: 2 ErrorFromOSString: No such file or "
            "directory");
}

TEST_F(KxLogTest, FunctorTypeStillAlsoPrints)
{
  testing::internal::CaptureStdout();
  toCollector(KxLog::Normal, false, true);
  KxLog::log(KxLog::Normal, "both places");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "both places\n");
  ASSERT_EQ(myCollector.lines.size(), 1u);
}

TEST_F(KxLogTest, FileDestination)
{
  std::string file = (myDir / "a.txt").string();
  ASSERT_TRUE(KxLog::init(KxLog::File, KxLog::Normal, file.c_str(), false, false, false));
  KxLog::log(KxLog::Normal, "first");
  // The same name again keeps the file and says so in it.
  ASSERT_TRUE(KxLog::init(KxLog::File, KxLog::Normal, file.c_str(), false, false, false));
  // A file that cannot be opened fails and keeps the old destination.
  std::string bad = (myDir / "no" / "such" / "dir" / "b.txt").string();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(KxLog::init(KxLog::File, KxLog::Normal, bad.c_str(), false, false, false));
  testing::internal::GetCapturedStdout();
  KxLog::log(KxLog::Normal, "second");
  EXPECT_EQ(KxLog::getFileName(), file);
  KxLog::close();
  EXPECT_EQ(KxLog::getFileName(), "");

  std::vector<std::string> lines = readLines(file);
  std::vector<std::string> expected = {"first", "KxLog::init: Continuing to log to the same file.",
                                       "KxLog::init: Could not open file " + bad + " for logging.",
                                       "second"};
  EXPECT_EQ(lines, expected);
}

TEST_F(KxLogTest, LogFileIsNeverOpenedThroughALink)
{
  // A link planted where the log file goes: to a file that exists, or to
  // one that does not exist yet.
  struct Case
  {
    const char *name;
    bool victimExists;
  };
  for (const Case &c : {Case{"ToAFile", true}, Case{"Dangling", false}})
  {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    std::string victim = dir.file("victim.txt");
    if (c.victimExists)
      dir.write("victim.txt", "precious\n");
    fs::create_symlink(victim, dir.file("log.txt"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        KxLog::init(KxLog::File, KxLog::Normal, dir.file("log.txt").c_str(), false, false, false));
    testing::internal::GetCapturedStdout();
    KxLog::log(KxLog::Normal, "must not land in the victim");
    if (c.victimExists)
      EXPECT_EQ("precious\n", fwtest::readAll(victim));
    else
      EXPECT_FALSE(fs::exists(victim));
    KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  }
}

TEST_F(KxLogTest, InitInDirectory)
{
  std::string dir = myDir.string(); // no trailing slash
  testing::internal::CaptureStdout();
  KxLog::initInDirectory(dir.c_str(), KxLog::Normal, 10, false, nullptr);
  KxLog::log(KxLog::Normal, "in the file");
  std::string out = testing::internal::GetCapturedStdout();
  KxLog::close();

  EXPECT_EQ(KxLog::getLogDirectory(), dir + "/");
  std::vector<std::string> lines = readLines(myDir / "log1.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 20u + 11u);
  EXPECT_EQ(lines[0].substr(20), "in the file");
  // Not daemonised: every line is also printed.
  EXPECT_NE(out.find("in the file\n"), std::string::npos);
  EXPECT_NE(out.find("KxLog::init:  File(" + dir +
                     "/log1.txt)\t Normal\t Logging Time\t Also "
                     "printing\n"),
            std::string::npos);

  // With a functor, lines go to it.
  testing::internal::CaptureStdout();
  KxLog::initInDirectory(dir.c_str(), KxLog::Normal, 10, true, &myFunctor);
  KxLog::log(KxLog::Normal, "to functor");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(KxLog::getType(), KxLog::Functor);
  ASSERT_EQ(myCollector.lines.size(), 1u);
  EXPECT_EQ(myCollector.lines[0].substr(20), "to functor");
}

TEST_F(KxLogTest, LinesFromManyThreadsStayWhole)
{
  std::string file = (myDir / "threads.txt").string();
  ASSERT_TRUE(KxLog::init(KxLog::File, KxLog::Normal, file.c_str(), false, false, false));
  const int threads = 8, perThread = 300;
  const std::string payload(500, 'p');
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back(
        [&, t]
        {
          for (int i = 0; i < perThread; ++i)
            KxLog::log(KxLog::Normal, "T%d L%d %s end", t, i, payload.c_str());
        });
  for (std::thread &w : workers)
    w.join();
  KxLog::close();

  std::vector<std::string> lines = readLines(file);
  ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
  std::set<std::string> seen;
  for (const std::string &line : lines)
  {
    int t = -1, i = -1;
    ASSERT_EQ(sscanf(line.c_str(), "T%d L%d ", &t, &i), 2) << line.substr(0, 40);
    std::string expected =
        "T" + std::to_string(t) + " L" + std::to_string(i) + " " + payload + " end";
    ASSERT_EQ(line, expected);
    seen.insert(line);
  }
  EXPECT_EQ(seen.size(), lines.size());
}
