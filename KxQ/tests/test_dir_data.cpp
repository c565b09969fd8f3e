// Directories and files of a robot against the file service of the fixture
// over a real directory tree, and the local counterparts.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientDirData.h"
#include "KxQClient/KxQClientFileData.h"
#include "KxQClient/KxQLocalFileData.h"
#include "KxQGui/KxQLocalDirData.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/TestUtil.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <limits>
#include <memory>

using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
class DirDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    root.write("x/a/keep", "");
    root.write("x/b/keep", "");
    root.write("x/c", "hello");
    setTimes(root.file("x/c"), 1400000000, 1500000000);
  }
  void TearDown() override
  {
    // Detached from the connection before it goes.
    dir.reset();
    if (link)
      link->halt();
    link.reset();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  static void setTimes(const std::string &path, long accessed, long modified)
  {
    struct timeval times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(0, ::utimes(path.c_str(), times));
  }

  void start(const std::string &defaultDir,
             std::vector<std::string> names = fwtest::RobotFileService::allNames())
  {
    link.reset(new RobotLink({}));
    files.reset(new fwtest::RobotFileService(link->server, root.dir(), names));
    files->setDefaultDir(defaultDir);
    ASSERT_TRUE(link->connect());
    link->serve();
    dir.reset(new KxQClientDirData(1, &link->client));
  }

  /// The directories the client asked listings of, in order.
  std::vector<std::string> listed()
  {
    std::vector<std::string> dirs;
    const uint16_t command = link->server.commandOf("getDirListingMultiplePackets");
    for (const auto &frame : link->server.received(link->connection(), command))
    {
      fwtest::BodyReader reader(frame.body);
      dirs.push_back(reader.str());
    }
    return dirs;
  }

  QStringList paths()
  {
    QStringList result;
    for (KxQFileData *entry : dir->fileList())
      result << entry->filePathName() + (entry->isDir() ? "/" : "");
    return result;
  }

  fwtest::TempDir root{"fw_dirdata"};
  std::unique_ptr<RobotLink> link;
  std::unique_ptr<fwtest::RobotFileService> files;
  std::unique_ptr<KxQClientDirData> dir;
};

TEST_F(DirDataTest, TheDefaultDirectoryIsListedFirstDirectoriesBeforeFiles)
{
  start("x");
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  EXPECT_EQ(std::vector<std::string>{"x"}, listed());
  EXPECT_EQ("x", dir->path());
  EXPECT_EQ("x", dir->defaultDir());
  // A directory name without a separator is joined with the robot's own.
  EXPECT_EQ(QStringList({"x\\a/", "x\\b/", "x\\c"}), paths());

  const QList<KxQFileData *> entries = dir->fileList();
  ASSERT_EQ(3, entries.size());
  EXPECT_TRUE(entries[0]->isDir());
  EXPECT_FALSE(entries[0]->isFile());
  EXPECT_TRUE(entries[2]->isFile());
  EXPECT_EQ("c", entries[2]->fileName());
  EXPECT_EQ("x\\", entries[2]->dirName());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1500000000), entries[2]->lastModified());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1400000000), entries[2]->lastRead());
  EXPECT_EQ(5, entries[2]->size());
  // No new listing: the same objects.
  EXPECT_EQ(entries, dir->fileList());
  EXPECT_FALSE(dir->isRoot());
}

TEST_F(DirDataTest, SetPathAsksForTheTopOrTheAbsoluteDirectory)
{
  // Without a default directory the robot starts at its top.
  std::vector<std::string> names = fwtest::RobotFileService::allNames();
  names.pop_back();
  start("", names);
  // Watched from the start: the first listing may end in the same turn as
  // the initialisation.
  QSignalSpy done(dir.get(), SIGNAL(cdComplete(bool)));
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  EXPECT_TRUE(dir->isRoot());
  // The first listing's own completion.
  ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));

  struct Case
  {
    QString path;
    std::string asked;
    QStringList shown;
  };
  const Case cases[] = {{"x/a", "x/a", {"x/a/keep"}},
                        {"", "", {"x/"}},
                        {"x", "x", {"x\\a/", "x\\b/", "x\\c"}},
                        {"/", "", {"x/"}}};
  for (const Case &c : cases)
  {
    const int before = done.count();
    dir->setPath(c.path);
    ASSERT_TRUE(waitFor([&] { return done.count() > before; })) << c.path.toStdString();
    EXPECT_TRUE(done.last().at(0).toBool());
    EXPECT_EQ(c.asked, listed().back()) << c.path.toStdString();
    EXPECT_EQ(c.shown, paths()) << c.path.toStdString();
    EXPECT_EQ(c.asked.empty(), dir->isRoot()) << c.path.toStdString();
  }

  // A directory the robot does not have: the listing fails.
  dir->cd("nowhere");
  ASSERT_TRUE(waitFor([&] { return done.count() == 6; }));
  EXPECT_FALSE(done.last().at(0).toBool());
  EXPECT_TRUE(dir->isInitialized());
}

TEST_F(DirDataTest, ARefreshDuringACdCompletesAsTheRefresh)
{
  start("x");
  QSignalSpy cdDone(dir.get(), SIGNAL(cdComplete(bool)));
  QSignalSpy refreshed(dir.get(), SIGNAL(refreshComplete()));
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  ASSERT_TRUE(waitFor([&] { return cdDone.count() == 1; }));

  // The reply waits on the socket while nothing serves the connection.
  link->halt();
  const size_t before = listed().size();
  dir->cd("a");
  EXPECT_FALSE(dir->isRoot("x\\a"));
  dir->refresh();
  link->serve();
  ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1; }));
  EXPECT_EQ(1, cdDone.count());
  EXPECT_EQ("x\\a", dir->path());
  EXPECT_EQ(QStringList({"x\\a\\keep"}), paths());

  // A refresh with nothing under way lists the directory again.
  dir->refresh();
  ASSERT_TRUE(waitFor([&] { return refreshed.count() == 2; }));
  EXPECT_EQ(before + 2, listed().size());
  EXPECT_EQ("x\\a", listed().back());
  EXPECT_EQ(1, cdDone.count());
}

TEST_F(DirDataTest, EntriesOfAnEarlierListingAreDeleted)
{
  start("x");
  QSignalSpy done(dir.get(), SIGNAL(cdComplete(bool)));
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));

  QList<QPointer<KxQFileData>> old;
  for (KxQFileData *entry : dir->fileList())
    old << entry;
  ASSERT_EQ(3, old.size());
  dir->cdUp();
  for (const QPointer<KxQFileData> &entry : old)
    EXPECT_TRUE(entry.isNull());

  old.clear();
  for (KxQFileData *entry : dir->fileList())
    old << entry;
  ASSERT_TRUE(waitFor([&] { return done.count() == 2; }));
  for (const QPointer<KxQFileData> &entry : old)
    EXPECT_TRUE(entry.isNull());
  EXPECT_EQ(QStringList({"x/"}), paths());
}

TEST_F(DirDataTest, ContainsComparesNamesWithTheCaseSensitivityAsked)
{
  root.write("x/MiXed", "");
  start("x");
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized() && dir->fileList().size() == 4; }));
  struct Case
  {
    QString name;
    bool isCaseSensitive;
    bool expected;
  };
  const Case cases[] = {{"MiXed", true, true}, {"mixed", true, false}, {"mixed", false, true},
                        {"A", false, true},    {"A", true, false},     {"d", false, false},
                        {"x/c", false, false}, {"", false, false}};
  for (const Case &c : cases)
    EXPECT_EQ(c.expected,
              dir->exists(c.name, c.isCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive))
        << c.name.toStdString() << " " << c.isCaseSensitive;
}

TEST_F(DirDataTest, SizesOfTwoGibibytesAndMoreAreKeptWhole)
{
  // Sparse: no disk space is used. A robot listing carries sizes up to the
  // largest 32-bit unsigned value; a local file may be larger still.
  for (const char *name : {"x/big", "x/huge", "x/local"})
    ASSERT_EQ(0, ::truncate(root.write(name, "").c_str(), 0));
  ASSERT_EQ(0, ::truncate(root.file("x/big").c_str(), 3000000000LL));
  ASSERT_EQ(0, ::truncate(root.file("x/huge").c_str(), 4294967295LL));
  const qint64 fiveGigabytes = 5LL * 1000 * 1000 * 1000;
  ASSERT_EQ(0, ::truncate(root.file("x/local").c_str(), fiveGigabytes));
  start("x");
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized() && dir->fileList().size() == 6; }));
  QMap<QString, qint64> sizes;
  for (KxQFileData *entry : dir->fileList())
    sizes[entry->fileName()] = entry->size();
  EXPECT_EQ(3000000000LL, sizes.value("big"));
  EXPECT_EQ(4294967295LL, sizes.value("huge"));

  KxQLocalFileData local;
  local.setFile(QString::fromStdString(root.file("x/local")));
  EXPECT_EQ(fiveGigabytes, local.size());
  local.setFile(QString::fromStdString(root.file("x/c")));
  EXPECT_EQ(5, local.size());
  KxQClientFileData robotFile(1);
  robotFile.setFileInfo("x/local", false, QDateTime(), QDateTime(), fiveGigabytes);
  EXPECT_EQ(fiveGigabytes, robotFile.size());
  EXPECT_EQ(fiveGigabytes, std::unique_ptr<KxQFileData>(robotFile.clone())->size());
}

TEST_F(DirDataTest, EntriesOfABackslashDirectoryKeepTheRobotsSeparator)
{
  start("x");
  QSignalSpy done(dir.get(), SIGNAL(cdComplete(bool)));
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
  // The lister joins a sub-directory with the robot's backslash.
  dir->cd("a");
  ASSERT_TRUE(waitFor([&] { return done.count() == 2; }));
  EXPECT_EQ("x\\a", dir->path());
  const QList<KxQFileData *> entries = dir->fileList();
  ASSERT_EQ(1, entries.size());
  EXPECT_EQ("x\\a\\keep", entries[0]->filePathName());
  EXPECT_EQ("x\\a\\", entries[0]->dirName());
  EXPECT_EQ("keep", entries[0]->fileName());
}

TEST(FileData, PathsSplitIntoDirectoryAndNameAndCopiesKeepEverything)
{
  struct Case
  {
    QString path;
    QString dirName;
    QString fileName;
    QString full;
  };
  // A robot path is split at its last separator of either kind.
  const Case cases[] = {{"x/a/c", "x/a/", "c", "x/a/c"},
                        {"x/a/", "x/a/", "", "x/a/"},
                        {"c", "", "c", "c"},
                        {"/", "/", "", "/"},
                        {"x\\a\\c", "x\\a\\", "c", "x\\a\\c"},
                        {"x\\a\\", "x\\a\\", "", "x\\a\\"},
                        {"x/a\\c", "x/a\\", "c", "x/a\\c"}};
  for (const Case &c : cases)
  {
    KxQClientFileData file(3);
    file.setFile(c.path);
    EXPECT_EQ(c.dirName, file.dirName()) << c.path.toStdString();
    EXPECT_EQ(c.fileName, file.fileName()) << c.path.toStdString();
    EXPECT_EQ(c.full, file.filePathName()) << c.path.toStdString();
    EXPECT_TRUE(file.isFile());
  }

  KxQClientFileData dir(3);
  dir.setFileInfo("x/a", true, QDateTime::fromSecsSinceEpoch(100),
                  QDateTime::fromSecsSinceEpoch(50), 7);
  EXPECT_TRUE(dir.isInitialized());
  std::unique_ptr<KxQFileData> copy(dir.clone());
  EXPECT_EQ(3, copy->robotId());
  EXPECT_EQ("x/a", copy->filePathName());
  EXPECT_TRUE(copy->isDir());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(100), copy->lastModified());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(50), copy->lastRead());
  EXPECT_EQ(7, copy->size());
  EXPECT_TRUE(copy->signalsBlocked());
}

TEST(LocalDirData, BrowsesTheLocalFileSystemThroughTheSameInterface)
{
  fwtest::TempDir tree("fw_localdir");
  tree.write("sub/File.txt", "abc");
  KxQLocalDirData local;
  EXPECT_TRUE(local.isInitialized());
  EXPECT_EQ(QDir::toNativeSeparators(QDir::homePath()), local.path());
  EXPECT_FALSE(local.drives().isEmpty());

  QSignalSpy done(&local, SIGNAL(cdComplete(bool)));
  KxQDirData *dir = &local;
  dir->setPath(QString::fromStdString(tree.dir()));
  dir->cd("missing");
  dir->cd("sub");
  ASSERT_EQ(3, done.count());
  EXPECT_TRUE(done[0].at(0).toBool());
  EXPECT_FALSE(done[1].at(0).toBool());
  EXPECT_TRUE(done[2].at(0).toBool());

  const QList<KxQFileData *> entries = dir->fileList();
  ASSERT_EQ(1, entries.size());
  EXPECT_EQ("File.txt", entries[0]->fileName());
  EXPECT_EQ(3, entries[0]->size());
  EXPECT_EQ(entries, dir->fileList());
  EXPECT_TRUE(dir->exists("file.TXT", Qt::CaseInsensitive));
  EXPECT_FALSE(dir->exists("file.TXT", Qt::CaseSensitive));

  QSignalSpy refreshed(&local, SIGNAL(refreshComplete()));
  dir->refresh();
  EXPECT_EQ(1, refreshed.count());
  EXPECT_NE(entries.first(), dir->fileList().first());
}

TEST(LocalDirData, NavigatesAndKeepsEntriesUntilTheNextListing)
{
  fwtest::TempDir tree("fw_localnav");
  tree.write("top/a/inner.txt", "1");
  tree.write("top/b.map", "22");
  const QString top = QString::fromStdString(tree.file("top"));
  KxQLocalDirData local;
  QSignalSpy done(&local, SIGNAL(cdComplete(bool)));

  local.setPath(top);
  const QList<KxQFileData *> first = local.fileList();
  ASSERT_EQ(2, first.size());
  EXPECT_EQ(first, local.fileList());
  EXPECT_TRUE(local.exists("B.MAP", Qt::CaseInsensitive));
  EXPECT_FALSE(local.exists("B.MAP", Qt::CaseSensitive));

  // A failed change keeps the directory; its next listing reads it anew, and
  // the old entries go once the event loop turns, not while still in hand.
  QPointer<KxQFileData> old = first.first();
  local.cd("missing");
  EXPECT_FALSE(done.last().at(0).toBool());
  EXPECT_EQ(top, local.path());
  EXPECT_FALSE(old.isNull());
  kxqtest::flushEvents();
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(2, local.fileList().size());

  local.cd("a");
  EXPECT_TRUE(done.last().at(0).toBool());
  ASSERT_EQ(1, local.fileList().size());
  EXPECT_EQ("inner.txt", local.fileList().first()->fileName());
  local.cdUp();
  EXPECT_TRUE(done.last().at(0).toBool());
  EXPECT_EQ(top, local.path());

  // A file's path is taken as the directory; it lists nothing.
  local.setPath(top + "/b.map");
  EXPECT_TRUE(done.last().at(0).toBool());
  EXPECT_EQ(top + "/b.map", local.path());
  EXPECT_TRUE(local.fileList().isEmpty());
  local.setPath(QString());
  EXPECT_FALSE(done.last().at(0).toBool());
  EXPECT_EQ(top + "/b.map", local.path());
}
} // namespace
