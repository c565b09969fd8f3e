#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/KxConfig.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "map/KxMapSimple.h"
#include "net/KxClientBase.h"
#include "net/KxClientFileToClient.h"
#include "platform/KxAtomicFile.h"

namespace fs = std::filesystem;
using fwtest::readAll;
using fwtest::TempDir;

namespace
{
mode_t modeOf(const std::string &path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool isLink(const std::string &path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t currentUmask()
{
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

struct SaveCase
{
  const char *name;
  /// Prepares the folder; gives the path to save to.
  std::function<std::string(TempDir &)> setUp;
  bool saved;
  /// The failed step when not saved.
  const char *failedStep;
  /// Checks the folder afterwards.
  std::function<void(TempDir &)> check;
  /// Writes more than the file size limit below, as on a full disk.
  bool fillDisk = false;
  /// Runs the save as a user that is not root.
  bool unprivileged = false;
};

const char *const NEW_TEXT = "new contents\n";

class KxAtomicFileCasesTest : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(KxAtomicFileCasesTest, SavesOrLeavesTheTargetAsItWas)
{
  const SaveCase &c = GetParam();
  TempDir dir;
  std::string path = c.setUp(dir);
  if (path.empty())
    GTEST_SKIP() << "no full device to write to";
  bool committed = false;
  {
    std::unique_ptr<fwtest::Unprivileged> user;
    if (c.unprivileged)
      user.reset(new fwtest::Unprivileged());
    std::unique_ptr<fwtest::FileSizeLimit> limit;
    if (c.fillDisk)
      limit.reset(new fwtest::FileSizeLimit(4096));
    KxAtomicFile file(path);
    if (file.open())
    {
      std::string text = c.fillDisk ? std::string(100000, 'x') : std::string(NEW_TEXT);
      fputs(text.c_str(), file.getFile());
      committed = file.commit();
    }
    if (!c.saved)
    {
      ASSERT_NE(nullptr, file.getFailedStep());
      EXPECT_STREQ(c.failedStep, file.getFailedStep());
      EXPECT_NE(std::string::npos, file.getErrorText().find(file.getTargetPath()));
    }
  }
  EXPECT_EQ(c.saved, committed);
  c.check(dir);
  // Nothing but what the case made is left: no temporary file.
  for (const auto &entry : fs::recursive_directory_iterator(dir.path()))
    EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KxAtomicFileCasesTest,
    ::testing::Values(
        SaveCase{"PlainNewFile", [](TempDir &d) { return d.file("a.txt"); }, true, nullptr,
                 [](TempDir &d)
                 {
                   EXPECT_EQ(NEW_TEXT, readAll(d.file("a.txt")));
                   EXPECT_EQ(0666u & ~currentUmask(), modeOf(d.file("a.txt")));
                   EXPECT_EQ(1u, d.entries());
                 }},
        SaveCase{"ModeOfReplacedFileKept",
                 [](TempDir &d)
                 {
                   d.write("a.txt", "old\n");
                   ::chmod(d.file("a.txt").c_str(), 0640);
                   return d.file("a.txt");
                 },
                 true, nullptr,
                 [](TempDir &d)
                 {
                   EXPECT_EQ(NEW_TEXT, readAll(d.file("a.txt")));
                   EXPECT_EQ(0640u, modeOf(d.file("a.txt")));
                 }},
        SaveCase{"LinkKeptAndTargetWritten",
                 [](TempDir &d)
                 {
                   d.write("real/a.txt", "old\n");
                   ::chmod(d.file("real/a.txt").c_str(), 0600);
                   fs::create_symlink("real/a.txt", d.file("link.txt"));
                   return d.file("link.txt");
                 },
                 true, nullptr,
                 [](TempDir &d)
                 {
                   EXPECT_TRUE(isLink(d.file("link.txt")));
                   EXPECT_EQ(NEW_TEXT, readAll(d.file("real/a.txt")));
                   EXPECT_EQ(0600u, modeOf(d.file("real/a.txt")));
                 }},
        SaveCase{"DanglingLinkNamesTheFileToCreate",
                 [](TempDir &d)
                 {
                   fs::create_directories(d.file("real"));
                   fs::create_symlink(d.file("real/new.txt"), d.file("link.txt"));
                   return d.file("link.txt");
                 },
                 true, nullptr,
                 [](TempDir &d)
                 {
                   EXPECT_TRUE(isLink(d.file("link.txt")));
                   EXPECT_EQ(NEW_TEXT, readAll(d.file("real/new.txt")));
                 }},
        SaveCase{"ReadOnlyFolder",
                 [](TempDir &d)
                 {
                   d.write("ro/a.txt", "old\n");
                   fwtest::Unprivileged::openToOthers(d.path());
                   ::chmod(d.file("ro").c_str(), 0555);
                   return d.file("ro/a.txt");
                 },
                 false, "open", [](TempDir &d) { EXPECT_EQ("old\n", readAll(d.file("ro/a.txt"))); },
                 false, true},
        SaveCase{"FullDevice", [](TempDir &d) { return fwtest::fullDevice(d); }, false, "flush",
                 [](TempDir &) {}},
        SaveCase{"FullDisk", [](TempDir &d) { return d.write("a.txt", "old\n"); }, false, "write",
                 [](TempDir &d) { EXPECT_EQ("old\n", readAll(d.file("a.txt"))); }, true},
        SaveCase{"DirectoryInTheWay",
                 [](TempDir &d)
                 {
                   d.write("a.txt/inner", "x");
                   return d.file("a.txt");
                 },
                 false, "rename",
                 [](TempDir &d) { EXPECT_EQ("x", readAll(d.file("a.txt/inner"))); }},
        SaveCase{"MissingFolder", [](TempDir &d) { return d.file("none/a.txt"); }, false, "open",
                 [](TempDir &d) { EXPECT_EQ(0u, d.entries()); }}),
    [](const ::testing::TestParamInfo<SaveCase> &info) { return info.param.name; });

TEST(KxAtomicFileTest, AbortAndDestructionLeaveTheTargetAlone)
{
  TempDir dir;
  std::string path = dir.write("a.txt", "old\n");
  {
    KxAtomicFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.write(std::string("half")));
    EXPECT_TRUE(fs::exists(file.getTempPath()));
    file.abort();
    EXPECT_FALSE(fs::exists(file.getTempPath()));
    EXPECT_FALSE(file.commit());
  }
  {
    KxAtomicFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.write(std::string("half")));
  }
  EXPECT_EQ("old\n", readAll(path));
  EXPECT_EQ(1u, dir.entries());
}

TEST(KxAtomicFileTest, AppendStartsFromTheCurrentContents)
{
  TempDir dir;
  std::string path = dir.write("a.txt", "first\n");
  KxAtomicFile file(path);
  file.setAppend(true);
  ASSERT_TRUE(file.open());
  file.write(std::string("second\n"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ("first\nsecond\n", readAll(path));
}

TEST(KxAtomicFileTest, ReplaceLinkReplacesTheLinkNotItsTarget)
{
  TempDir dir;
  dir.write("outside.txt", "keep\n");
  fs::create_symlink(dir.file("outside.txt"), dir.file("link.txt"));
  int dirFd = ::open(dir.dir().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dirFd, 0);
  {
    KxAtomicFile file(dirFd, "link.txt", KxAtomicFile::REPLACE_LINK);
    ASSERT_TRUE(file.open());
    file.write(std::string(NEW_TEXT));
    ASSERT_TRUE(file.commit());
  }
  ::close(dirFd);
  EXPECT_FALSE(isLink(dir.file("link.txt")));
  EXPECT_EQ(NEW_TEXT, readAll(dir.file("link.txt")));
  EXPECT_EQ("keep\n", readAll(dir.file("outside.txt")));
}

// setKeepReplaced: only a regular file that the commit replaced is held,
// still readable as it was; nothing is held otherwise.
TEST(KxAtomicFileTest, KeptReplacedFileIsTheOldOneAndOnlyThat)
{
  struct Case
  {
    const char *name;
    bool keep;
    std::function<void(TempDir &)> setUp; // makes dir/a.txt, or not
    KxAtomicFile::LinkRule rule;
    bool commits;
    const char *held; // what the held file reads, or null for none
  };
  const Case cases[] = {
      {"regular", true, [](TempDir &d) { d.write("a.txt", "old\n"); },
       KxAtomicFile::WRITE_LINK_TARGET, true, "old\n"},
      {"notAsked", false, [](TempDir &d) { d.write("a.txt", "old\n"); },
       KxAtomicFile::WRITE_LINK_TARGET, true, nullptr},
      {"noTarget", true, [](TempDir &) {}, KxAtomicFile::WRITE_LINK_TARGET, true, nullptr},
      {"linkReplaced", true,
       [](TempDir &d)
       {
         d.write("outside.txt", "keep\n");
         fs::create_symlink(d.file("outside.txt"), d.file("a.txt"));
       },
       KxAtomicFile::REPLACE_LINK, true, nullptr},
      {"renameFails", true, [](TempDir &d) { fs::create_directories(d.file("a.txt") + "/inner"); },
       KxAtomicFile::WRITE_LINK_TARGET, false, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.setUp(dir);
    int dirFd = ::open(dir.dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    int held = -1;
    {
      KxAtomicFile file(dirFd, "a.txt", c.rule);
      file.setKeepReplaced(c.keep);
      ASSERT_TRUE(file.open());
      file.write(std::string(NEW_TEXT));
      EXPECT_EQ(c.commits, file.commit());
      held = file.takeReplaced();
      EXPECT_EQ(-1, file.takeReplaced());
    }
    ::close(dirFd);
    if (c.commits)
    {
      EXPECT_EQ(NEW_TEXT, readAll(dir.file("a.txt")));
    }
    if (c.held == nullptr)
    {
      EXPECT_EQ(-1, held);
      continue;
    }
    ASSERT_GE(held, 0);
    char bytes[64] = {0};
    EXPECT_EQ(ssize_t(std::strlen(c.held)), ::pread(held, bytes, sizeof(bytes), 0));
    EXPECT_STREQ(c.held, bytes);
    struct stat st;
    ASSERT_EQ(0, ::fstat(held, &st));
    EXPECT_EQ(0u, st.st_nlink); // no longer in the directory
    ::close(held);
  }
}

TEST(KxAtomicFileTest, ModificationTimeIsSetAtCommit)
{
  TempDir dir;
  std::string path = dir.file("a.txt");
  KxAtomicFile file(path);
  file.setModificationTime(1500000000);
  ASSERT_TRUE(file.open());
  file.write(std::string(NEW_TEXT));
  ASSERT_TRUE(file.commit());
  struct stat st;
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  EXPECT_EQ(1500000000, st.st_mtime);
}
// Every saver of the system goes through KxAtomicFile: a link as target
// stays a link and the file it leads to is written, with its mode kept.
struct Saver
{
  const char *name;
  std::function<bool(const std::string &path)> save;
};

class KxAtomicFileSaversTest : public ::testing::TestWithParam<Saver>
{
};

TEST_P(KxAtomicFileSaversTest, WritesWhereTheLinkLeadsAndKeepsTheMode)
{
  TempDir dir;
  dir.write("real/target.txt", "old\n");
  ASSERT_EQ(0, ::chmod(dir.file("real/target.txt").c_str(), 0640));
  fs::create_symlink("real/target.txt", dir.file("link.txt"));
  ASSERT_TRUE(GetParam().save(dir.file("link.txt")));
  EXPECT_TRUE(isLink(dir.file("link.txt")));
  std::string written = readAll(dir.file("real/target.txt"));
  EXPECT_NE("old\n", written);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(0640u, modeOf(dir.file("real/target.txt")));
  EXPECT_EQ(2u, dir.entries()); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(
    Savers, KxAtomicFileSaversTest,
    ::testing::Values(Saver{"MapFile",
                            [](const std::string &path)
                            {
                              KxMapSimple map;
                              std::vector<KxPose> points = {KxPose(1, 2, 0)};
                              map.setPoints(&points, "");
                              return map.writeFile(path.c_str());
                            }},
                      Saver{"ConfigFile",
                            [](const std::string &path)
                            {
                              KxConfig config;
                              config.addSection(KxConfig::CATEGORY_DEBUG, "Section", "");
                              return config.writeFile(path.c_str());
                            }},
                      Saver{"FileFromRobot",
                            [](const std::string &path)
                            {
                              TempDir robot;
                              robot.write("robot.txt", "from the robot\n");
                              fwtest::RobotServer server;
                              fwtest::RobotFileService service(server, robot.dir());
                              KxClientBase client;
                              if (!fwtest::startSession(server, client))
                                return false;
                              KxClientFileToClient get(&client);
                              fwtest::Codes codes;
                              get.addUpdateCallback(&codes.functor);
                              bool ok = get.getFileFromDirectory("", "robot.txt", path.c_str()) &&
                                        codes.waitCount(1) && codes.get() == std::vector<int>{0};
                              fwtest::endSession(server, client);
                              return ok && readAll(path) == "from the robot\n";
                            }}),
    [](const ::testing::TestParamInfo<Saver> &info) { return info.param.name; });
} // namespace

// A save that fails keeps the old file whole and gives the system's reason,
// the words a user is shown; a copy names a source it cannot read.
TEST(KxAtomicFileTest, AFailedSaveKeepsTheOldFileAndGivesTheReason)
{
  struct Case
  {
    const char *name;
    /// Saves dir/a.txt; gives the reason reported.
    std::function<bool(TempDir &, std::string *reason)> save;
    bool fillDisk;
    int error;
  };
  const Case cases[] = {
      {"copyOnAFullDisk",
       [](TempDir &d, std::string *reason)
       {
         KxAtomicFile file(d.file("a.txt"));
         const bool ok = file.copyFrom(d.file("big.txt"));
         *reason = file.getReason();
         return ok;
       },
       true, EFBIG},
      {"copyOfAMissingSource",
       [](TempDir &d, std::string *reason)
       {
         KxAtomicFile file(d.file("a.txt"));
         const bool ok = file.copyFrom(d.file("missing.txt"));
         EXPECT_STREQ("read", file.getFailedStep());
         EXPECT_NE(std::string::npos, file.getErrorText().find(d.file("missing.txt")));
         *reason = file.getReason();
         return ok;
       },
       false, ENOENT},
      {"mapOnAFullDisk",
       [](TempDir &d, std::string *reason)
       {
         KxMapSimple map;
         std::vector<KxPose> points;
         for (int i = 0; i < 5000; ++i)
           points.push_back(KxPose(i, 2 * i, 0));
         map.setPoints(&points, "");
         const bool ok = map.writeFile(d.file("a.txt").c_str());
         *reason = map.getWriteReason();
         return ok;
       },
       true, EFBIG},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("a.txt", "old\n");
    dir.write("big.txt", std::string(100000, 'x'));
    std::string reason;
    bool saved = false;
    {
      std::unique_ptr<fwtest::FileSizeLimit> limit;
      if (c.fillDisk)
        limit.reset(new fwtest::FileSizeLimit(4096));
      saved = c.save(dir, &reason);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::strerror(c.error), reason);
    EXPECT_EQ("old\n", readAll(dir.file("a.txt")));
    for (const auto &entry : fs::directory_iterator(dir.path()))
      EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();
  }
}

TEST(KxAtomicFileTest, CopyFromWritesTheSourceWholeAndAWriteAfterAFailureHasNoReason)
{
  TempDir dir;
  const std::string bytes = fwtest::randomBytes(200000, 7);
  KxAtomicFile file(dir.write("a.txt", "old\n"));
  ASSERT_TRUE(file.copyFrom(dir.write("source.bin", bytes)));
  EXPECT_EQ(bytes, readAll(dir.file("a.txt")));
  EXPECT_EQ("", file.getReason());

  // The reason of a failed map write goes with the next write that works.
  KxMapSimple map;
  std::vector<KxPose> points = {KxPose(1, 2, 0)};
  map.setPoints(&points, "");
  EXPECT_FALSE(map.writeFile(dir.file("none/m.map").c_str()));
  EXPECT_EQ(std::strerror(ENOENT), map.getWriteReason());
  EXPECT_TRUE(map.writeFile(dir.file("m.map").c_str()));
  EXPECT_EQ("", map.getWriteReason());
}

namespace
{
/// While alive, the given step of saves to a target whose path ends with
/// suffix fails with error.
class FaultAt
{
public:
  FaultAt(std::string step, std::string suffix, int error)
  {
    KxAtomicFile::setFaultHook(
        [step, suffix, error](const char *at, const std::string &target)
        {
          const bool hit =
              step == at && target.size() >= suffix.size() &&
              target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0;
          return hit ? error : 0;
        });
  }
  ~FaultAt() { KxAtomicFile::setFaultHook(nullptr); }
  FaultAt(const FaultAt &) = delete;
  FaultAt &operator=(const FaultAt &) = delete;
};

/// Names in the folder that start with '.': temporary files left.
std::vector<std::string> hiddenEntries(const TempDir &dir)
{
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string()[0] == '.')
      names.push_back(entry.path().filename().string());
  return names;
}
} // namespace

// Two files saved as a pair: either both are new, or both are as they were
// (a first file that did not exist is gone again), whichever step of which
// file fails, the second's rename after the first is in place included.
TEST(KxAtomicFileTest, APairIsReplacedWholeOrNotAtAll)
{
  struct Case
  {
    const char *name;
    bool firstExists;
    const char *step; ///< null: nothing fails
    const char *file; ///< "first" or "second"
  };
  const Case cases[] = {
      {"saved", true, nullptr, ""},
      {"savedWithoutAFirst", false, nullptr, ""},
      {"secondFlush", true, "flush", "second"},
      {"firstFlush", true, "flush", "first"},
      {"firstWrite", true, "write", "first"},
      {"firstOpen", true, "open", "first"},
      {"secondSync", true, "sync", "second"},
      {"firstClose", true, "close", "first"},
      {"firstRename", true, "rename", "first"},
      {"secondRenameAfterTheFirst", true, "rename", "second"},
      {"secondRenameWithoutAFirst", false, "rename", "second"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.firstExists)
      dir.write("first", "old first\n");
    dir.write("second", "old second\n");
    bool saved = false;
    {
      std::unique_ptr<FaultAt> fault;
      if (c.step != nullptr)
        fault.reset(new FaultAt(c.step, c.file, ENOSPC));
      KxAtomicFile first(dir.file("first"));
      KxAtomicFile second(dir.file("second"));
      if (first.open() && second.open() && first.write(std::string("new first\n")) &&
          second.write(std::string("new second\n")))
        saved = KxAtomicFile::commitTogether(first, second);
      if (c.step != nullptr)
      {
        const KxAtomicFile &failed = std::string(c.file) == "first" ? first : second;
        const KxAtomicFile &other = std::string(c.file) == "first" ? second : first;
        EXPECT_STREQ(c.step, failed.getFailedStep());
        EXPECT_EQ(std::strerror(ENOSPC), failed.getReason());
        EXPECT_EQ(nullptr, other.getFailedStep());
      }
    }
    EXPECT_EQ(c.step == nullptr, saved);
    if (c.step == nullptr)
    {
      EXPECT_EQ("new first\n", readAll(dir.file("first")));
      EXPECT_EQ("new second\n", readAll(dir.file("second")));
    }
    else
    {
      EXPECT_EQ(c.firstExists ? "old first\n" : "", readAll(dir.file("first")));
      EXPECT_EQ(c.firstExists, fs::exists(dir.file("first")));
      EXPECT_EQ("old second\n", readAll(dir.file("second")));
    }
    EXPECT_EQ(std::vector<std::string>(), hiddenEntries(dir));
  }
}
