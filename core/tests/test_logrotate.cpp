#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/OxnLogHelper.h"

#include "fwtesting/TestUtil.h"

namespace fs = std::filesystem;

using fwtest::readAll;
using fwtest::TempDir;
using fwtest::waitFor;

namespace
{

std::set<std::string> logFiles(const fs::path &dir)
{
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    if (!fs::is_symlink(e.path()))
      names.insert(e.path().filename().string());
  return names;
}

// log_generic_YYMMDD_HHMMSS, any number of '_', ".txt".
bool isLogName(const std::string &name)
{
  const std::string head = "log_generic_";
  if (name.size() < head.size() + 13 + 4 || name.compare(0, head.size(), head) != 0)
    return false;
  for (size_t i = 0; i < 13; ++i)
  {
    char c = name[head.size() + i];
    if (i == 6 ? c != '_' : !isdigit((unsigned char)c))
      return false;
  }
  size_t pos = head.size() + 13;
  while (pos < name.size() && name[pos] == '_')
    ++pos;
  return name.substr(pos) == ".txt";
}

class OxnLogHelperTest : public ::testing::Test
{
protected:
  std::string dir() const { return myDir.string() + "/"; }
  TempDir myTemp{"kxlogs"};
  const fs::path myDir = myTemp.path();
};

} // namespace

TEST_F(OxnLogHelperTest, FullFileStartsANewUniquelyNamedOneAndRelinks)
{
  // A size and count limit far below what is written: still nothing is
  // removed.
  OxnLogHelper helper(dir().c_str(), false, 1.0, 0.5, 1);
  std::string first = helper.getLogFileName();
  EXPECT_TRUE(isLogName(first)) << first;
  EXPECT_EQ(fs::read_symlink(myDir / "log.txt").string(), first);

  KxFunctor1<const char *> *line = helper.getLineFunctor();
  std::string text(999, 'x');
  for (int i = 0; i < 1100; ++i) // about 1.1 MB
    line->invoke(text.c_str());
  // The new file is named first, then linked.
  auto linkTarget = [&]
  {
    std::error_code ec;
    return fs::read_symlink(myDir / "log.txt", ec).string();
  };
  ASSERT_TRUE(waitFor(
      [&]
      {
        std::string now = helper.getLogFileName();
        return now != first && linkTarget() == now;
      }));
  std::string second = helper.getLogFileName();
  EXPECT_TRUE(isLogName(second)) << second;

  std::string old = readAll(myDir / first);
  EXPECT_GT(old.size(), 1000000u);
  const std::string full = "OxnLogHelper: Log full, starting new file\n";
  ASSERT_GE(old.size(), full.size());
  EXPECT_EQ(old.substr(old.size() - full.size()), full);
  EXPECT_EQ(old.substr(0, 1000), text + "\n");

  EXPECT_EQ(fs::read_symlink(myDir / "log.txt").string(), second);
  EXPECT_EQ(fs::read_symlink(myDir / "logPrev.txt").string(), first);

  line->invoke("after the switch");
  ASSERT_TRUE(waitFor(
      [&] { return readAll(myDir / second).find("after the switch") != std::string::npos; }));
  EXPECT_EQ(logFiles(myDir), (std::set<std::string>{first, second}));
  EXPECT_EQ(helper.getFinishedCount(), 0);
}

TEST_F(OxnLogHelperTest, HelpersInTheSameSecondGetDistinctNames)
{
  std::vector<std::string> names;
  {
    OxnLogHelper a(dir().c_str(), false, 10, 0, 0);
    OxnLogHelper b(dir().c_str(), false, 10, 0, 0);
    names = {a.getLogFileName(), b.getLogFileName()};
  }
  EXPECT_NE(names[0], names[1]);
  // Same second: the later one differs only by a '_' before ".txt"
  // (unless the clock ticked over between them).
  std::string stemA = names[0].substr(0, names[0].find('.'));
  if (names[1].rfind(stemA, 0) == 0)
  {
    EXPECT_EQ(names[1], stemA + "_.txt");
  }
}

TEST_F(OxnLogHelperTest, DestructorWritesWhatIsQueuedAndJoins)
{
  std::string name;
  {
    OxnLogHelper helper(dir().c_str(), false, 10, 0, 0);
    name = helper.getLogFileName();
    for (int i = 0; i < 200; ++i)
      helper.queueLine(("line " + std::to_string(i)).c_str());
  }
  std::string content = readAll(myDir / name);
  EXPECT_NE(content.find("line 0\n"), std::string::npos);
  EXPECT_NE(content.find("line 199\n"), std::string::npos);
}

TEST_F(OxnLogHelperTest, UnwritableDirectoryDropsLines)
{
  fs::path missing = myDir / "missing";
  OxnLogHelper helper((missing.string() + "/").c_str(), false, 1, 0, 0);
  EXPECT_TRUE(helper.getLogFileName().rfind("log_generic_", 0) == 0);
  for (int i = 0; i < 50; ++i)
    helper.queueLine("lost");
  ASSERT_TRUE(waitFor([&] { return helper.getQueuedCount() == 0; }));
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(OxnLogHelperTest, BadLimitsAreReplaced)
{
  OxnFileAutoRemover remover("test", nullptr, "log", nullptr, nullptr, -5, -2);
  EXPECT_DOUBLE_EQ(remover.getTotalMaxMegabytes(), 10.0);
  EXPECT_EQ(remover.getTotalMaxFiles(), 0);
  EXPECT_EQ(remover.getDirectory(), "./");
  EXPECT_FALSE(remover.forgetFile("nothing"));
  remover.checkLimits(1 << 30, true); // nothing recorded: nothing to remove

  OxnFileAutoRemover inDir("test", myDir.c_str(), "log", nullptr, nullptr, 0, 0);
  EXPECT_EQ(inDir.getDirectory(), dir());
  std::ofstream(myDir / "a_generic.txt") << "x";
  EXPECT_EQ(inDir.makeFileName(myDir.c_str(), false, "a", true, false, ".txt"), "a_generic_.txt");
  EXPECT_EQ(inDir.makeFileName(myDir.c_str(), true, "b", false, false, ".log"), dir() + "b.log");
  inDir.setCurrentFile("a_generic.txt", "cur.txt", false);
  EXPECT_EQ(inDir.getCurrentFileName(), "a_generic.txt");
  EXPECT_EQ(fs::read_symlink(myDir / "cur.txt").string(), "a_generic.txt");
  inDir.setCurrentFile("b.txt", "cur.txt", false);
  EXPECT_EQ(fs::read_symlink(myDir / "cur.txt").string(), "b.txt");
  EXPECT_EQ(fs::read_symlink(myDir / "curPrev.txt").string(), "a_generic.txt");
  EXPECT_TRUE(fs::exists(myDir / "a_generic.txt"));
}

TEST_F(OxnLogHelperTest, OnlyItsOwnLinksAreMovedOrReplaced)
{
  // Whatever else sits at the link's name or its "Prev" name (a pipe, a
  // file of the user's) stays as it is.
  OxnFileAutoRemover remover("test", myDir.c_str(), "log", nullptr, nullptr, 0, 0);
  ASSERT_EQ(::mkfifo((myDir / "pipe.txt").c_str(), 0600), 0);
  std::ofstream(myDir / "mine.txt") << "user data";
  remover.setCurrentFile("a.txt", "pipe.txt", false);
  remover.setCurrentFile("a.txt", "mine.txt", false);
  EXPECT_EQ(fs::symlink_status(myDir / "pipe.txt").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(fs::symlink_status(myDir / "pipePrev.txt")));
  EXPECT_EQ(readAll((myDir / "mine.txt").string()), "user data");
  EXPECT_FALSE(fs::exists(fs::symlink_status(myDir / "minePrev.txt")));

  ASSERT_EQ(::mkfifo((myDir / "curPrev.txt").c_str(), 0600), 0);
  remover.setCurrentFile("a.txt", "cur.txt", false);
  remover.setCurrentFile("b.txt", "cur.txt", false);
  EXPECT_EQ(fs::read_symlink(myDir / "cur.txt").string(), "b.txt");
  EXPECT_EQ(fs::symlink_status(myDir / "curPrev.txt").type(), fs::file_type::fifo);
}
