#include "base/KxMovingAverage.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

using fwtest::TempDir;

namespace
{

int sign(int v)
{
  return (v > 0) - (v < 0);
}

} // namespace

TEST(KxUtilTest, NullRules)
{
  EXPECT_EQ(KxUtil::compareNoCase((const char *)nullptr, (const char *)nullptr), 0);
  EXPECT_EQ(KxUtil::compareNoCase(nullptr, "a"), -1);
  EXPECT_EQ(KxUtil::compareNoCase("a", nullptr), 1);
  EXPECT_EQ(KxUtil::compareText((const char *)nullptr, (const char *)nullptr), 0);
  EXPECT_EQ(KxUtil::compareText(nullptr, "a"), -1);
  EXPECT_EQ(KxUtil::compareText("a", nullptr), 1);
  EXPECT_EQ(KxUtil::compareNoCase(std::string("a"), (const char *)nullptr), 1);
  EXPECT_EQ(KxUtil::compareNoCase((const char *)nullptr, std::string("a")), -1);
  EXPECT_EQ(KxUtil::compareText(std::string("a"), (const char *)nullptr), 1);
}

TEST(KxUtilTest, CaseAndOrder)
{
  struct Case
  {
    const char *a;
    const char *b;
    int noCase; // sign
    int text;
  };
  const Case cases[] = {
      {"abc", "ABC", 0, 1},     {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
      {"Zeta", "alpha", 1, -1}, {"", "", 0, 0},         {"\xc3\x9c", "\xc3\xbc", -1, -1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(sign(KxUtil::compareNoCase(c.a, c.b)), c.noCase);
    EXPECT_EQ(sign(KxUtil::compareNoCase(std::string(c.a), std::string(c.b))), c.noCase);
    EXPECT_EQ(sign(KxUtil::compareNoCase(std::string(c.a), c.b)), c.noCase);
    EXPECT_EQ(sign(KxUtil::compareNoCase(c.a, std::string(c.b))), c.noCase);
    EXPECT_EQ(KxUtil::compareText(c.a, c.b), c.text);
    EXPECT_EQ(KxUtil::compareText(std::string(c.a), std::string(c.b)), c.text);
    EXPECT_EQ(KxUtil::compareText(std::string(c.a), c.b), c.text);
  }
}

TEST(KxUtilTest, NoCaseStringIgnoresOneQuotePair)
{
  struct Case
  {
    const char *a;
    const char *b;
    int expected;
  };
  const Case cases[] = {
      {"\"Abc\"", "abc", 0}, {"\"", "\"", 0},   {"\"", "", 1},    {"ab", "\"ABC\"", -1},
      {"\"\"", "", 0},       {"abd", "ABC", 1}, {"\"a", "a", -1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(KxUtil::compareNoCaseString(c.a, c.b), c.expected);
  }
}

TEST(KxUtilTest, StripQuotes)
{
  std::string s = "\"\"";
  EXPECT_TRUE(KxUtil::stripQuotes(&s));
  EXPECT_EQ(s, "");
  s = "\"a";
  EXPECT_TRUE(KxUtil::stripQuotes(&s));
  EXPECT_EQ(s, "\"a");
  s = "\"a b\"";
  EXPECT_TRUE(KxUtil::stripQuotes(&s));
  EXPECT_EQ(s, "a b");
  EXPECT_FALSE(KxUtil::stripQuotes(nullptr));

  char buf[8];
  EXPECT_TRUE(KxUtil::stripQuotes(buf, "\"hello\"", sizeof(buf)));
  EXPECT_STREQ(buf, "hello");
  EXPECT_TRUE(KxUtil::stripQuotes(buf, "\"", sizeof(buf)));
  EXPECT_STREQ(buf, "\"");
  // The buffer must hold the source whole, quotes included.
  EXPECT_FALSE(KxUtil::stripQuotes(buf, "\"abcdef\"", sizeof(buf)));
  EXPECT_TRUE(KxUtil::stripQuotes(buf, "abcdefg", sizeof(buf)));
  EXPECT_STREQ(buf, "abcdefg");
}

TEST(KxUtilTest, ToLowerCopyAndListContains)
{
  char buf[5];
  KxUtil::toLowerCopy(buf, "AbCdEfG", sizeof(buf));
  EXPECT_STREQ(buf, "abcd");
  KxUtil::toLowerCopy(buf, "", sizeof(buf));
  EXPECT_STREQ(buf, "");

  std::list<std::string> list = {"Alpha", "beta"};
  EXPECT_TRUE(KxUtil::listContains("alpha", list, true));
  EXPECT_FALSE(KxUtil::listContains("alpha", list, false));
  EXPECT_TRUE(KxUtil::listContains("beta", list, false));
  EXPECT_FALSE(KxUtil::listContains(nullptr, list, true));
  std::vector<std::string> vec = {"Gamma"};
  EXPECT_TRUE(KxUtil::listContains("GAMMA", vec, true));
}

TEST(KxUtilTest, SmallValues)
{
  EXPECT_TRUE(KxUtil::isStrEmpty(nullptr));
  EXPECT_TRUE(KxUtil::isStrEmpty(""));
  EXPECT_FALSE(KxUtil::isStrEmpty(" "));
  EXPECT_STREQ(KxUtil::convertBool(5), "true");
  EXPECT_STREQ(KxUtil::convertBool(0), "false");
  EXPECT_DOUBLE_EQ(KxUtil::epsilon(), 1e-8);
  EXPECT_FALSE(KxUtil::isFiniteNumber(std::nan("")));
  EXPECT_FALSE(KxUtil::isFiniteNumber(INFINITY));
  EXPECT_FALSE(KxUtil::isFiniteNumber(-INFINITY));
  EXPECT_TRUE(KxUtil::isFiniteNumber(-1e300));
}

TEST(KxUtilTest, RoundToInt)
{
  struct Case
  {
    double in;
    int out;
  };
  const Case cases[] = {
      {2.6, 3},
      {2.5, 2},
      {-0.6, -1},
      {0.51, 1},
      {-2.5, -3},
      {0.0, 0},
      {3e9, INT_MAX},
      {-3e9, INT_MIN},
      {2147483646.6, 2147483647},
      {-2147483648.0, INT_MIN},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(KxUtil::roundToInt(c.in), c.out);
  }
  EXPECT_EQ(KxUtil::roundToInt(std::nan("")), 0);
}

TEST(KxUtilTest, PriorityNames)
{
  const char *names[] = {"Basic", "Intermediate", "Advanced", "Expert", "Factory", "Calibration"};
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(KxPriority::getPriorityName(i), names[i]);
  EXPECT_STREQ(KxPriority::getPriorityName(6), "Unknown");
  EXPECT_STREQ(KxPriority::getPriorityName(-1), "Unknown");
}

TEST(KxUtilTest, MovingAverage)
{
  KxMovingAverage avg(2);
  EXPECT_EQ(avg.getAverage(), 0.0);
  avg.add(1);
  EXPECT_DOUBLE_EQ(avg.getAverage(), 1.0);
  avg.add(2);
  avg.add(6);
  EXPECT_DOUBLE_EQ(avg.getAverage(), 4.0);

  KxMovingAverage none(0);
  none.add(5);
  EXPECT_EQ(none.getAverage(), 0.0);
}

TEST(KxUtilTest, PrintAndParse)
{
  char buf[32];
  EXPECT_TRUE(KxUtil::printValue(buf, sizeof(buf), "%f", 1.5));
  EXPECT_STREQ(buf, "1.500000");
  EXPECT_TRUE(KxUtil::printValue(buf, sizeof(buf), "%g", 0.25));
  EXPECT_STREQ(buf, "0.25");
  EXPECT_FALSE(KxUtil::printValue(nullptr, 4, "%d", 1));
  EXPECT_FALSE(KxUtil::printValue(buf, 0, "%d", 1));
  EXPECT_FALSE(KxUtil::printValue(buf, sizeof(buf), nullptr));
  // Too small: the cut text is still terminated, and the call says so.
  char small[4];
  EXPECT_FALSE(KxUtil::printValue(small, sizeof(small), "%d", 123456));
  EXPECT_STREQ(small, "123");
  EXPECT_TRUE(KxUtil::printValue(small, sizeof(small), "%d", 123));

  struct Case
  {
    const char *text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5}, {"-2e3", true, -2000}, {"1.5x", false, 0}, {"", false, 0},
      {"1,5", false, 0},  {"abc", false, 0},     {"1.5 ", false, 0}, {" 7", true, 7},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    bool ok = !c.ok;
    EXPECT_EQ(KxUtil::parseDouble(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  bool ok = true;
  EXPECT_EQ(KxUtil::parseDouble(nullptr, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(KxUtil::parseDouble("3.25"), 3.25);
}

namespace
{

// Runs a program without a shell; true when it exits with 0 or 1 (the
// locale compiler warns about the categories it leaves out).
bool runProgram(const std::vector<std::string> &args)
{
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes nowhere, and only into the null device itself.
  int devnull = fwtest::openNullDevice();
  if (devnull >= 0)
  {
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  }
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (devnull >= 0)
    ::close(devnull);
  if (rc != 0)
    return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

// Sets a locale with a decimal comma for the whole process: an installed
// German one, else a minimal one compiled into dir. Empty when neither works.
std::string setCommaLocale(const fs::path &dir)
{
  for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"})
  {
    if (setlocale(LC_ALL, name) != nullptr)
      return name;
  }
  fs::path src = dir / "numeric.def";
  {
    std::ofstream out(src);
    out << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
           "END LC_NUMERIC\n";
  }
  if (!runProgram({"/usr/bin/localedef", "-c", "-i", src.string(), (dir / "de_TEST").string()}))
    return "";
  setenv("LOCPATH", dir.c_str(), 1);
  const char *set = setlocale(LC_NUMERIC, "de_TEST");
  unsetenv("LOCPATH");
  return set != nullptr ? set : "";
}

} // namespace

TEST(KxUtilTest, CLocaleWhileAnotherThreadSetGerman)
{
  TempDir dir;
  std::string name;
  std::thread setter([&] { name = setCommaLocale(dir.path()); });
  setter.join();
  // The locale is compiled from the definitions of the "locales" package,
  // which scripts/deps installs.
  ASSERT_FALSE(name.empty()) << "no locale with a decimal comma can be set: run scripts/deps";

  char probe[16];
  snprintf(probe, sizeof(probe), "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the process locale did not change";

  // Several threads convert at once while the process stays German.
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
  {
    workers.emplace_back(
        [&failures, t]
        {
          for (int i = 0; i < 2000; ++i)
          {
            double v = t * 1000 + i + 0.25;
            char buf[64];
            bool ok = false;
            if (!KxUtil::printValue(buf, sizeof(buf), "%.2f", v))
              ++failures;
            double back = KxUtil::parseDouble(buf, &ok);
            if (!ok || back != v || strchr(buf, ',') != nullptr)
              ++failures;
            KxUtil::parseDouble("1,5", &ok);
            if (ok)
              ++failures;
          }
        });
  }
  for (std::thread &w : workers)
    w.join();
  EXPECT_EQ(failures.load(), 0);

  // Our conversions left the process locale alone.
  snprintf(probe, sizeof(probe), "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  setlocale(LC_ALL, "C");
}

TEST(KxUtilTest, SlashesAndJoin)
{
  std::string s;
  KxUtil::appendSlash(s);
  EXPECT_EQ(s, "/");
  s = "dir/";
  KxUtil::appendSlash(s);
  EXPECT_EQ(s, "dir/");
  s = "dir\\";
  KxUtil::appendSlash(s);
  EXPECT_EQ(s, "dir\\");
  s = "dir";
  KxUtil::appendSlash(s);
  EXPECT_EQ(s, "dir/");
  s = "a\\b\\c";
  KxUtil::fixSlashes(s);
  EXPECT_EQ(s, "a/b/c");

  char buf[6] = "a\\b\\c";
  KxUtil::fixSlashes(buf, 3);
  EXPECT_STREQ(buf, "a/b\\c");

  // No room for the separator: the text stays as it is.
  char tight[4] = "abc";
  KxUtil::appendSlash(tight, sizeof(tight));
  EXPECT_STREQ(tight, "abc");
  char room[5] = "abc";
  KxUtil::appendSlash(room, sizeof(room));
  EXPECT_STREQ(room, "abc/");
  char empty[2] = "";
  KxUtil::appendSlash(empty, sizeof(empty));
  EXPECT_STREQ(empty, "/");

  char joined[32];
  KxUtil::joinDirectories(joined, sizeof(joined), "base\\x", "inner");
  EXPECT_STREQ(joined, "base/x/inner/");
  KxUtil::joinDirectories(joined, sizeof(joined), "base/", "in/");
  EXPECT_STREQ(joined, "base/in/");
  char shortJoin[8];
  KxUtil::joinDirectories(shortJoin, sizeof(shortJoin), "base", "inner");
  EXPECT_STREQ(shortJoin, "base/in");
}

TEST(KxUtilTest, DirectoryAndFileName)
{
  char buf[64];
  EXPECT_TRUE(KxUtil::getDirectory("a/b/c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "a/b");
  EXPECT_TRUE(KxUtil::getDirectory("a\\b\\c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "a/b");
  EXPECT_TRUE(KxUtil::getDirectory("c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(KxUtil::getDirectory("/c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(KxUtil::getDirectory("", buf, sizeof(buf)));
  EXPECT_FALSE(KxUtil::getDirectory(nullptr, buf, sizeof(buf)));
  EXPECT_FALSE(KxUtil::getDirectory("a/b", buf, 0));

  EXPECT_TRUE(KxUtil::getFileName("a/b/c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "c.txt");
  EXPECT_TRUE(KxUtil::getFileName("c.txt", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "c.txt");
  EXPECT_TRUE(KxUtil::getFileName("a/dir/", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "");
  char six[6];
  EXPECT_TRUE(KxUtil::getFileName("a/b/c.txt", six, sizeof(six)));
  EXPECT_STREQ(six, "c.txt");
  // A name that does not fit is refused rather than silently shortened.
  char five[5];
  EXPECT_FALSE(KxUtil::getFileName("a/b/c.txt", five, sizeof(five)));
  EXPECT_STREQ(five, "c.tx");
  char three[3];
  EXPECT_FALSE(KxUtil::getDirectory("ab/cd/e", three, sizeof(three)));

  EXPECT_EQ(KxUtil::insertBeforeExtension("log.txt", "Prev"), "logPrev.txt");
  EXPECT_EQ(KxUtil::insertBeforeExtension("dir.d/log", "Prev"), "dir.d/logPrev");
  EXPECT_EQ(KxUtil::insertBeforeExtension("log", "Prev"), "logPrev");
  EXPECT_EQ(KxUtil::insertBeforeExtension("a.b.c", "_1"), "a.b_1.c");
}

TEST(KxUtilTest, Utf8NamesSizesAndTimes)
{
  TempDir dir;
  std::string name = (dir.path() / "Gr\xc3\xbc\xc3\x9f"
                                   "e \xe6\x97\xa5\xe6\x9c\xac.txt")
                         .string();

  EXPECT_FALSE(KxUtil::fileExists(name.c_str()));
  EXPECT_EQ(KxUtil::getFileSize(name.c_str()), -1);
  EXPECT_FALSE(KxUtil::setFileTime(name.c_str(), 1000000000));

  FILE *f = KxUtil::fopen(name.c_str(), "wb, ccs=UTF-8");
  ASSERT_NE(f, nullptr);
  KxUtil::putText("hello\n", f);
  KxUtil::putText(nullptr, f);
  EXPECT_EQ(fclose(f), 0);

  EXPECT_TRUE(KxUtil::fileExists(name.c_str()));
  EXPECT_EQ(KxUtil::getFileSize(name.c_str()), 6);
  EXPECT_EQ(KxUtil::getFileSize(name), 6);
  KxUtil::FileStatus st;
  ASSERT_EQ(KxUtil::getFileStatus(name, &st), 0);
  EXPECT_EQ(st.st_size, 6);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(KxUtil::getFileStatus(name, nullptr), -1);

  f = KxUtil::fopen(name.c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char line[16] = {0};
  ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
  EXPECT_STREQ(line, "hello\n");
  fclose(f);

  const int when = 1234567890;
  EXPECT_TRUE(KxUtil::setFileTime(name.c_str(), when));
  ASSERT_EQ(KxUtil::getFileStatus(name, &st), 0);
  EXPECT_EQ(st.st_mtime, when);

  EXPECT_FALSE(KxUtil::setFileTime("", when));
  EXPECT_FALSE(KxUtil::setFileTime(nullptr, when));
  EXPECT_EQ(KxUtil::fopen("", "r"), nullptr);
  EXPECT_EQ(KxUtil::fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(KxUtil::fopen(name.c_str(), "q"), nullptr);
  // A directory is not a file.
  EXPECT_EQ(KxUtil::fopen(dir.path().c_str(), "r"), nullptr);
  EXPECT_FALSE(KxUtil::fileExists(dir.path().c_str()));
}

TEST(KxUtilTest, WideConversions)
{
  EXPECT_EQ(KxUtil::utf8ToWide("Gr\xc3\xbc\xc3\x9f\xe6\x97\xa5\xf0\x9f\x98\x80"),
            std::wstring(L"Gr\u00fc\u00df\u65e5\U0001F600"));
  EXPECT_EQ(KxUtil::utf8ToWide(""), std::wstring());
  EXPECT_EQ(KxUtil::utf8ToWide(nullptr), std::wstring());
  EXPECT_EQ(KxUtil::utf8ToWide("ab\xc3"), std::wstring());       // cut sequence
  EXPECT_EQ(KxUtil::utf8ToWide("\xc0\xaf"), std::wstring());     // overlong
  EXPECT_EQ(KxUtil::utf8ToWide("\xed\xa0\x80"), std::wstring()); // surrogate

  EXPECT_EQ(KxUtil::wideToOem(L"Gr\u00fc\u00df"), "Gr\xc3\xbc\xc3\x9f");
  EXPECT_EQ(KxUtil::wideToOem(L"abcdef", 3), "abc");
  const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  EXPECT_EQ(KxUtil::wideToOem(bad), "a");
  EXPECT_EQ(KxUtil::wideToOem(nullptr), "");
}

TEST(KxUtilTest, ClockSleepLocalTimeRegistry)
{
  unsigned int start = KxUtil::clockMilliseconds();
  KxUtil::sleepMilliseconds(20);
  EXPECT_GE(KxUtil::clockMilliseconds() - start, 20u);

  struct tm now;
  ASSERT_TRUE(KxUtil::localTimeNow(&now));
  EXPECT_GE(now.tm_year, 100);
  EXPECT_FALSE(KxUtil::localTimeNow(nullptr));

  char dest[64];
  EXPECT_FALSE(KxUtil::getStringFromRegistry(7, "k", "v", dest, sizeof(dest)));
  EXPECT_FALSE(KxUtil::getStringFromRegistry(2, "k", "v", dest, sizeof(dest)));
}
