#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <minizip/zip.h>

#include "base/KxLog.h"
#include "zip/KxZipFile.h"

#include "fwtesting/TestUtil.h"

extern char **environ;

namespace fs = std::filesystem;

using fwtest::readAll;
using fwtest::TempDir;
using fwtest::writeAll;

namespace
{

const char *ZIP_TOOL = "/usr/bin/zip";
const char *UNZIP_TOOL = "/usr/bin/unzip";

// Runs a program without a shell; its output goes nowhere. Exit code, or
// -1 when it could not run.
int runTool(const std::vector<std::string> &args, const std::string &cwd = "")
{
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // Output goes nowhere, and only into the null device itself.
  int devnull = fwtest::openNullDevice();
  pid_t pid = fork();
  if (pid < 0)
  {
    if (devnull >= 0)
      ::close(devnull);
    return -1;
  }
  if (pid == 0)
  {
    if (devnull >= 0)
    {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
      _exit(127);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (devnull >= 0)
    ::close(devnull);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

bool haveTool(const char *path)
{
  return access(path, X_OK) == 0;
}

std::string pseudoRandom(size_t n, unsigned seed)
{
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(gen() % 7 + 'a'); // compressible but varied
  return s;
}

class KxZipFileTest : public ::testing::Test
{
protected:
  // Entries directly in the test directory, to show nothing escaped.
  std::vector<std::string> topEntries()
  {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(myDir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir myTemp{"kxzip"};
  const fs::path myDir = myTemp.path();
};

std::vector<std::string> memberNames(KxZipFile &zip)
{
  std::list<KxZipMemberInfo> list;
  EXPECT_TRUE(zip.getMemberList(&list));
  std::vector<std::string> names;
  for (const KxZipMemberInfo &m : list)
    names.push_back(m.name);
  return names;
}

// Adds one file to an archive (made when missing) as member.
void addOneFile(const fs::path &archive, const char *member, const fs::path &file)
{
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(0));
  ASSERT_TRUE(zip.addFile(member, false, file.c_str(), nullptr, 0));
  zip.close();
}

// Writes members with the given (possibly hostile) names using minizip
// directly, as a foreign tool would.
void writeRawArchive(const fs::path &archive,
                     const std::vector<std::pair<std::string, std::string>> &members)
{
  zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto &m : members)
  {
    zip_fileinfo zi;
    memset(&zi, 0, sizeof(zi));
    ASSERT_EQ(zipOpenNewFileInZip(zf, m.first.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, 6),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, m.second.data(), (unsigned)m.second.size()), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

} // namespace

TEST_F(KxZipFileTest, WrittenArchivePassesUnzipAndKeepsMembers)
{
  ASSERT_TRUE(haveTool(UNZIP_TOOL)) << "unzip is missing: run scripts/deps";
  fs::path src = myDir / "src";
  std::string big = pseudoRandom(200000, 1);
  writeAll(src / "a.txt", "alpha\n");
  writeAll(src / "sub" / "b.txt", big);
  writeAll(src / ".dotfile", "dot\n");
  writeAll(src / ".skipdir" / "c.txt", "skipped\n");
  writeAll(myDir / "stored.bin", pseudoRandom(5000, 2));
  fs::create_directory_symlink("..", src / "sub" / "loop"); // not followed

  fs::path archive = myDir / "pkg.zip";
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(0));
  ASSERT_TRUE(zip.addDirectory(src.c_str(), true, false, nullptr, 0));
  zip.setCompressionLevel(0);
  // A member in the archive's own directory is stored by its bare name.
  ASSERT_TRUE(zip.addFile((myDir / "stored.bin").c_str(), false, nullptr, nullptr, 0));
  zip.close();

  EXPECT_EQ(runTool({UNZIP_TOOL, "-t", archive.string()}), 0);
  fs::path out = myDir / "out";
  fs::create_directories(out);
  ASSERT_EQ(runTool({UNZIP_TOOL, "-q", archive.string(), "-d", out.string()}), 0);
  EXPECT_EQ(readAll(out / "a.txt"), "alpha\n");
  EXPECT_EQ(readAll(out / "sub" / "b.txt"), big);
  EXPECT_EQ(readAll(out / ".dotfile"), "dot\n");
  EXPECT_EQ(readAll(out / "stored.bin"), readAll(myDir / "stored.bin"));
  EXPECT_FALSE(fs::exists(out / ".skipdir"));

  KxZipFile reader(archive.c_str());
  ASSERT_TRUE(reader.open(1));
  std::list<KxZipMemberInfo> list;
  ASSERT_TRUE(reader.getMemberList(&list));
  std::map<std::string, KxZipMemberInfo> byName;
  for (const KxZipMemberInfo &m : list)
    byName[m.name] = m;
  ASSERT_EQ(byName.size(), 4u);
  EXPECT_EQ(byName["sub/b.txt"].compressionMethod, 8u);
  EXPECT_EQ(byName["sub/b.txt"].uncompressedSize, big.size());
  EXPECT_LT(byName["sub/b.txt"].compressedSize, big.size());
  EXPECT_EQ(byName["stored.bin"].compressionMethod, 0u);
  EXPECT_EQ(byName["stored.bin"].compressedSize, 5000u);
  EXPECT_GT(byName["a.txt"].date.tm_year, 100); // years since 1900
  EXPECT_EQ(byName["a.txt"].date.tm_isdst, -1);
  EXPECT_TRUE(reader.contains("SUB/B.TXT"));
  EXPECT_FALSE(reader.contains("missing.txt"));
  reader.close();
}

TEST_F(KxZipFileTest, ExtractsArchiveMadeByZipByteIdentical)
{
  ASSERT_TRUE(haveTool(ZIP_TOOL)) << "zip is missing: run scripts/deps";
  fs::path src = myDir / "src";
  const std::string utf8Name = "k\xC3\xA4se_\xE5\x9C\xB0\xE5\x9B\xBE.map";
  writeAll(src / utf8Name, "map data\n");
  writeAll(src / "sub" / "deep.bin", pseudoRandom(70000, 3));
  writeAll(src / "raw.dat", pseudoRandom(3000, 4));
  fs::path archive = myDir / "made.zip";
  ASSERT_EQ(runTool({ZIP_TOOL, "-q", "-r", archive.string(), utf8Name, "sub"}, src.string()), 0);
  ASSERT_EQ(runTool({ZIP_TOOL, "-q", "-0", archive.string(), "raw.dat"}, src.string()), 0);

  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(1));
  std::list<KxZipMemberInfo> list;
  ASSERT_TRUE(zip.getMemberList(&list));
  bool sawStored = false;
  for (const KxZipMemberInfo &m : list)
    sawStored = sawStored || (m.name == "raw.dat" && m.compressionMethod == 0);
  EXPECT_TRUE(sawStored);
  fs::path out = myDir / "out";
  fs::create_directories(out);
  ASSERT_TRUE(zip.extractAll(out.c_str(), false, nullptr));
  EXPECT_EQ(readAll(out / utf8Name), "map data\n");
  EXPECT_EQ(readAll(out / "sub" / "deep.bin"), readAll(src / "sub" / "deep.bin"));
  EXPECT_EQ(readAll(out / "raw.dat"), readAll(src / "raw.dat"));
  // The member keeps its time (DOS times have two-second steps).
  auto diff = fs::last_write_time(out / "raw.dat") - fs::last_write_time(src / "raw.dat");
  EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(diff).count()), 2);

  // One member under another name; an existing file is kept unless
  // overwrite is asked for.
  writeAll(out / "copy.dat", "keep me");
  EXPECT_FALSE(zip.extractFile("RAW.DAT", out.c_str(), false, "copy.dat", nullptr));
  EXPECT_EQ(readAll(out / "copy.dat"), "keep me");
  EXPECT_TRUE(zip.extractFile("RAW.DAT", out.c_str(), true, "copy.dat", nullptr));
  EXPECT_EQ(readAll(out / "copy.dat"), readAll(src / "raw.dat"));
  EXPECT_FALSE(zip.extractFile("nothere", out.c_str(), true, nullptr, nullptr));
  EXPECT_FALSE(zip.extractAll((myDir / "no_such_dir").c_str(), true, nullptr));
  zip.close();
}

TEST_F(KxZipFileTest, AddingToExistingArchiveKeepsItsMembers)
{
  writeAll(myDir / "one.txt", "1");
  writeAll(myDir / "two.txt", "2");
  fs::path archive = myDir / "grow.zip";
  addOneFile(archive, "one.txt", myDir / "one.txt");
  {
    KxZipFile zip(archive.c_str());
    ASSERT_TRUE(zip.open(0));
    EXPECT_FALSE(zip.getMemberList(nullptr)); // open for zipping
    ASSERT_TRUE(zip.addFile("two.txt", false, (myDir / "two.txt").c_str(), nullptr, 0));
    zip.close();
  }
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(1));
  EXPECT_EQ(memberNames(zip), (std::vector<std::string>{"one.txt", "two.txt"}));
  zip.close();

  // A file that is not an archive is neither opened for adding nor replaced.
  fs::path notZip = myDir / "notes.zip";
  writeAll(notZip, "precious text, not a zip");
  KxZipFile bad(notZip.c_str());
  EXPECT_FALSE(bad.open(0));
  EXPECT_EQ(readAll(notZip), "precious text, not a zip");
}

TEST_F(KxZipFileTest, UnsafeMemberNamesAreRefused)
{
  fs::path target = myDir / "target";
  fs::create_directories(target);
  fs::path archive = myDir / "evil.zip";
  writeRawArchive(archive, {{"ok.txt", "fine"},
                            {"sub\\x.txt", "from another system"},
                            {"../escaped.txt", "bad"},
                            {"/tmp/kxzip_abs_escape.txt", "bad"},
                            {"sub\\..\\..\\win.txt", "bad"}});
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(1));
  EXPECT_FALSE(zip.extractAll(target.c_str(), true, nullptr));
  EXPECT_EQ(readAll(target / "ok.txt"), "fine");
  // A backslash between levels counts as a separator.
  EXPECT_EQ(readAll(target / "sub" / "x.txt"), "from another system");
  for (const char *name : {"../escaped.txt", "/tmp/kxzip_abs_escape.txt", "sub\\..\\..\\win.txt"})
    EXPECT_FALSE(zip.extractFile(name, target.c_str(), true, nullptr, nullptr)) << name;
  zip.close();
  EXPECT_EQ(topEntries(), (std::vector<std::string>{"evil.zip", "target"}));
  EXPECT_FALSE(fs::exists("/tmp/kxzip_abs_escape.txt"));

  // Our own writer does not make such members either.
  writeAll(myDir / "f.txt", "x");
  KxZipFile writer((myDir / "w.zip").c_str());
  ASSERT_TRUE(writer.open(0));
  EXPECT_FALSE(writer.addFile("../f.txt", false, (myDir / "f.txt").c_str(), nullptr, 0));
  EXPECT_FALSE(writer.addFile("/etc/f.txt", false, (myDir / "f.txt").c_str(), nullptr, 0));
  writer.close();

  struct Case
  {
    const char *name;
    bool safe;
  };
  for (const Case &c :
       {Case{"a/b.txt", true}, Case{"..a/b", true}, Case{"a/../b", false}, Case{"..", false},
        Case{"/a", false}, Case{"a\\..", false}, Case{"", false}})
    EXPECT_EQ(KxZipFile::isSafeMemberName(c.name), c.safe) << c.name;
}

TEST_F(KxZipFileTest, PasswordProtectedMember)
{
  std::string secret = pseudoRandom(40000, 5);
  writeAll(myDir / "secret.txt", secret);
  fs::path archive = myDir / "locked.zip";
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(0));
  ASSERT_TRUE(zip.addFile("secret.txt", false, (myDir / "secret.txt").c_str(), "s3cret", 0));
  zip.close();

  fs::path out = myDir / "out";
  fs::create_directories(out);
  KxZipFile reader(archive.c_str());
  ASSERT_TRUE(reader.open(1));
  EXPECT_FALSE(reader.extractFile("secret.txt", out.c_str(), true, nullptr, "wrong"));
  EXPECT_FALSE(fs::exists(out / "secret.txt")); // no garbage left behind
  EXPECT_FALSE(reader.extractFile("secret.txt", out.c_str(), true, nullptr, nullptr));
  ASSERT_TRUE(reader.extractFile("secret.txt", out.c_str(), true, nullptr, "s3cret"));
  EXPECT_EQ(readAll(out / "secret.txt"), secret);
  reader.close();

  // An archive made by zip with a password extracts with ours.
  if (haveTool(ZIP_TOOL))
  {
    fs::path made = myDir / "made.zip";
    ASSERT_EQ(runTool({ZIP_TOOL, "-q", "-P", "pw2", made.string(), "secret.txt"}, myDir.string()),
              0);
    fs::path out3 = myDir / "out3";
    fs::create_directories(out3);
    KxZipFile theirs(made.c_str());
    ASSERT_TRUE(theirs.open(1));
    EXPECT_FALSE(theirs.extractAll(out3.c_str(), true, "nope"));
    EXPECT_TRUE(theirs.extractAll(out3.c_str(), true, "pw2"));
    theirs.close();
    EXPECT_EQ(readAll(out3 / "secret.txt"), secret);
  }
  if (haveTool(UNZIP_TOOL))
  {
    fs::path out2 = myDir / "out2";
    fs::create_directories(out2);
    ASSERT_EQ(runTool({UNZIP_TOOL, "-q", "-P", "s3cret", archive.string(), "-d", out2.string()}),
              0);
    EXPECT_EQ(readAll(out2 / "secret.txt"), secret);
  }
}

TEST_F(KxZipFileTest, DamagedArchivesFailCleanly)
{
  std::string payload = pseudoRandom(100000, 9);
  writeAll(myDir / "payload.txt", payload);
  fs::path good = myDir / "good.zip";
  addOneFile(good, "payload.txt", myDir / "payload.txt");
  fs::remove(myDir / "payload.txt");
  const std::string bytes = readAll(good);
  auto findSig = [&](uint32_t sig)
  {
    char s[4] = {char(sig & 0xFF), char((sig >> 8) & 0xFF), char((sig >> 16) & 0xFF),
                 char(sig >> 24)};
    return bytes.find(std::string(s, 4));
  };
  auto put32 = [](std::string &b, size_t at, uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  size_t local = findSig(0x04034b50);
  size_t central = findSig(0x02014b50);
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);

  std::string truncated = bytes.substr(0, bytes.size() / 2);
  std::string bomb = bytes; // declared size far below the real one
  put32(bomb, local + 22, 10);
  put32(bomb, central + 24, 10);
  std::string corruptCentral = bytes;
  for (size_t i = central; i < central + 40 && i < corruptCentral.size(); ++i)
    corruptCentral[i] = char(0xA5);
  auto get16 = [&](size_t at)
  { return size_t((unsigned char)bytes[at]) | (size_t((unsigned char)bytes[at + 1]) << 8); };
  size_t dataStart = local + 30 + get16(local + 26) + get16(local + 28);
  ASSERT_LT(dataStart + 8, central);
  std::string corruptData = bytes;
  for (size_t i = dataStart + (central - dataStart) / 3; i < central - 4; ++i)
    corruptData[i] = char(i * 31);

  struct Case
  {
    const char *name;
    std::string data;
  };
  for (const Case &c : {Case{"truncated", truncated}, Case{"bomb", bomb},
                        Case{"central", corruptCentral}, Case{"data", corruptData}})
  {
    SCOPED_TRACE(c.name);
    fs::path archive = myDir / (std::string(c.name) + ".zip");
    writeAll(archive, c.data);
    fs::path target = myDir / (std::string("t_") + c.name);
    fs::create_directories(target);
    KxZipFile zip(archive.c_str());
    bool ok = zip.open(1) && zip.extractAll(target.c_str(), true, nullptr);
    EXPECT_FALSE(ok);
    if (zip.isOpen())
      zip.close();
    // Nothing partial or stray is left.
    EXPECT_TRUE(fs::is_empty(target));
  }
  std::vector<std::string> top = topEntries();
  for (const std::string &n : top)
    EXPECT_TRUE(n == "good.zip" || n.rfind(".zip") == n.size() - 4 || n.rfind("t_", 0) == 0) << n;
}

TEST_F(KxZipFileTest, OperationsOfTheWrongModeFail)
{
  KxZipFile unnamed(nullptr);
  EXPECT_FALSE(unnamed.open(1));
  EXPECT_STREQ(unnamed.getFileName(), "");

  KxZipFile missing((myDir / "missing.zip").c_str());
  EXPECT_FALSE(missing.exists());
  EXPECT_FALSE(missing.open(1));
  EXPECT_FALSE(missing.contains("x"));
  EXPECT_FALSE(missing.extractAll(myDir.c_str(), true, nullptr));
  EXPECT_FALSE(missing.addFile("x", false, nullptr, nullptr, 0));
  EXPECT_FALSE(missing.addDirectory(myDir.c_str(), true, false, nullptr, 0));

  writeAll(myDir / "a.txt", "a");
  KxZipFile zip((myDir / "new.zip").c_str());
  ASSERT_TRUE(zip.open(0));
  EXPECT_TRUE(zip.open(0)); // already open
  EXPECT_FALSE(zip.contains("a.txt"));
  EXPECT_FALSE(zip.extractFile("a.txt", myDir.c_str(), true, nullptr, nullptr));
  EXPECT_FALSE(zip.addFile("", false, nullptr, nullptr, 0));
  EXPECT_FALSE(zip.addFile("nofile.txt", false, (myDir / "nofile.txt").c_str(), nullptr, 0));
  EXPECT_TRUE(zip.addFile("a.txt", false, (myDir / "a.txt").c_str(), nullptr, 0));
  zip.close();
  EXPECT_TRUE(zip.exists());
  KxZipFile check((myDir / "new.zip").c_str());
  ASSERT_TRUE(check.open(1));
  EXPECT_EQ(memberNames(check), std::vector<std::string>{"a.txt"});
  check.close();
}

TEST_F(KxZipFileTest, LinksInTheTargetAreNeverFollowed)
{
  // Links planted inside the target folder before the extraction; nothing
  // may reach the folder they lead to.
  struct Case
  {
    const char *name;
    std::vector<std::pair<std::string, std::string>> links; // in the target: name, leads to
    std::vector<std::string> folders;                       // real folders in the target
    std::vector<std::pair<std::string, std::string>> members;
    bool extracted;
  };
  const Case cases[] = {
      {"FirstLevel", {{"lnk", "outside"}}, {}, {{"lnk/x.txt", "bad"}}, false},
      {"DeeperLevel", {{"sub/lnk", "outside"}}, {"sub"}, {{"sub/lnk/x.txt", "bad"}}, false},
      {"FolderMember", {{"lnk", "outside"}}, {}, {{"lnk/new/", ""}}, false},
      {"BackslashLevels", {{"lnk", "outside"}}, {}, {{"lnk\\x.txt", "bad"}}, false},
      // A link in the place of the file itself is replaced, not written through.
      {"LinkAsFile", {{"f.txt", "outside/victim.txt"}}, {}, {{"f.txt", "new"}}, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir("kxzip");
    fs::create_directories(dir.path() / "outside");
    writeAll(dir.path() / "outside" / "victim.txt", "untouched");
    fs::path target = dir.path() / "target";
    fs::create_directories(target);
    for (const std::string &folder : c.folders)
      fs::create_directories(target / folder);
    for (const auto &link : c.links)
      fs::create_symlink(dir.path() / link.second, target / link.first);
    fs::path archive = dir.path() / "crafted.zip";
    writeRawArchive(archive, c.members);
    KxZipFile zip(archive.c_str());
    ASSERT_TRUE(zip.open(1));
    EXPECT_EQ(zip.extractAll(target.c_str(), true, nullptr), c.extracted);
    zip.close();
    EXPECT_EQ(readAll(dir.path() / "outside" / "victim.txt"), "untouched");
    std::vector<std::string> outside;
    for (const auto &e : fs::directory_iterator(dir.path() / "outside"))
      outside.push_back(e.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{"victim.txt"});
    if (c.extracted)
    {
      EXPECT_FALSE(fs::is_symlink(target / c.members[0].first));
      EXPECT_EQ(readAll(target / c.members[0].first), c.members[0].second);
    }
  }
}

TEST_F(KxZipFileTest, FailedExtractionKeepsTheFileItWouldReplace)
{
  std::string payload = pseudoRandom(100000, 9);
  writeAll(myDir / "payload.txt", payload);
  fs::path archive = myDir / "bad.zip";
  addOneFile(archive, "payload.txt", myDir / "payload.txt");
  // Damage the middle of the member's data: its CRC check fails at the end.
  std::string bytes = readAll(archive);
  for (size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i)
    bytes[i] = static_cast<char>(i * 31);
  writeAll(archive, bytes);
  fs::path target = myDir / "target";
  writeAll(target / "payload.txt", "precious");
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(1));
  EXPECT_FALSE(zip.extractFile("payload.txt", target.c_str(), true, nullptr, nullptr));
  zip.close();
  EXPECT_EQ(readAll(target / "payload.txt"), "precious");
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(target))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"payload.txt"});
}

TEST_F(KxZipFileTest, AddingOnAFullDiskKeepsTheOldArchive)
{
  writeAll(myDir / "one.txt", "1");
  writeAll(myDir / "big.bin", pseudoRandom(300000, 4));
  fs::path archive = myDir / "grow.zip";
  addOneFile(archive, "one.txt", myDir / "one.txt");
  const std::string before = readAll(archive);
  {
    // Room for a copy of the archive, not for the new member.
    fwtest::FileSizeLimit disk(before.size() + 8192);
    KxZipFile zip(archive.c_str());
    zip.setCompressionLevel(0);
    ASSERT_TRUE(zip.open(0));
    zip.addFile("big.bin", false, (myDir / "big.bin").c_str(), nullptr, 0);
    zip.close();
  }
  EXPECT_EQ(readAll(archive), before);
  KxZipFile zip(archive.c_str());
  ASSERT_TRUE(zip.open(1));
  EXPECT_EQ(memberNames(zip), std::vector<std::string>{"one.txt"});
  zip.close();
  EXPECT_EQ(topEntries(), (std::vector<std::string>{"big.bin", "grow.zip", "one.txt"}));
}

TEST_F(KxZipFileTest, MutatedArchivesFailCleanly)
{
  // Damaged archives, made by changing bytes of a valid one: opening,
  // listing and extracting never crash and never write outside the target.
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  fs::create_directories(myDir / "src");
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  writeAll(myDir / "src" / "a.txt", text);
  writeAll(myDir / "src" / "b.bin", std::string(3000, 'b'));
  const fs::path good = myDir / "good.zip", bad = myDir / "bad.zip";
  {
    KxZipFile zip(good.c_str());
    ASSERT_TRUE(zip.open(0));
    ASSERT_TRUE(zip.addFile("a.txt", false, (myDir / "src" / "a.txt").c_str(), nullptr, 0));
    zip.setCompressionLevel(0);
    ASSERT_TRUE(zip.addFile("sub/b.bin", false, (myDir / "src" / "b.bin").c_str(), nullptr, 0));
    zip.close();
  }
  const std::string base = readAll(good);
  ASSERT_FALSE(base.empty());
  const std::vector<std::string> before = {"bad.zip", "good.zip", "src", "target"};

  const fs::path cwd = fs::current_path();
  std::mt19937 gen(614);
  for (int round = 0; round < 200; ++round)
  {
    std::string s = base;
    for (int e = 0, n = 1 + static_cast<int>(gen() % 4); e < n && !s.empty(); ++e)
    {
      size_t pos = gen() % s.size();
      if (gen() % 6 == 0)
        s.resize(pos);
      else
        s[pos] = static_cast<char>(gen() & 0xff);
    }
    writeAll(bad, s);
    fs::remove_all(myDir / "target");
    fs::create_directories(myDir / "target");
    KxZipFile zip(bad.c_str());
    if (zip.open(1))
    {
      std::list<KxZipMemberInfo> members;
      zip.getMemberList(&members);
      bool ok = zip.extractAll((myDir / "target").c_str(), true, nullptr);
      zip.close();
      // A reported success means the bytes are the ones that went in.
      if (ok && fs::exists(myDir / "target" / "a.txt"))
      {
        EXPECT_EQ(readAll(myDir / "target" / "a.txt"), text) << "round " << round;
      }
      if (ok && fs::exists(myDir / "target" / "sub" / "b.bin"))
      {
        EXPECT_EQ(readAll(myDir / "target" / "sub" / "b.bin"), std::string(3000, 'b'))
            << "round " << round;
      }
    }
    ASSERT_EQ(topEntries(), before) << "round " << round;
    ASSERT_EQ(fs::current_path(), cwd);
  }
}

// Lengths in an archive's directory that run past the archive are refused
// before the zip library walks them; a sound archive still opens.
TEST_F(KxZipFileTest, EntriesThatRunPastTheArchiveAreRefused)
{
  fs::path made = myDir / "made.zip";
  writeRawArchive(made, {{"a.map", "2D-Map\n"}});
  const std::string good = readAll(made);
  const size_t entry = good.find(std::string("PK\x01\x02", 4));
  const size_t end = good.find(std::string("PK\x05\x06", 4));
  ASSERT_NE(entry, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  auto put16 = [](std::string s, size_t at, uint16_t v)
  {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
    return s;
  };
  auto put32 = [&](std::string s, size_t at, uint32_t v)
  { return put16(put16(s, at, uint16_t(v & 0xFFFF)), at + 2, uint16_t(v >> 16)); };
  struct Case
  {
    const char *what;
    std::string bytes;
    const char *why; // empty: the archive opens
  } cases[] = {
      {"sound", good, ""},
      {"extra field of 65535 bytes", put16(good, entry + 30, 0xFFFF),
       "entry 1 of its directory runs past the directory"},
      {"name past the directory", put16(good, entry + 28, 0x1000),
       "entry 1 of its directory runs past the directory"},
      {"header offset past the data", put32(good, entry + 42, 0x10000),
       "member 1 has no header where its entry points"},
      {"data past the directory", put32(good, entry + 20, 0x10000),
       "member 1 runs past the archive's data"},
      {"more members than the directory holds", put16(put16(good, end + 8, 1000), end + 10, 1000),
       "its directory cannot hold the 1000 members it announces"},
      {"directory past the file", put32(good, end + 16, 0x100000),
       "its directory runs past the archive"},
      {"no end record", good.substr(0, end), "it has no end record"},
  };
  fwtest::LogCapture log;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    log.clear();
    fs::path archive = myDir / "hostile.zip";
    writeAll(archive, c.bytes);
    KxZipFile zip(archive.c_str());
    if (c.why[0] == '\0')
    {
      ASSERT_TRUE(zip.open(1));
      EXPECT_EQ(memberNames(zip), std::vector<std::string>{"a.map"});
      zip.close();
      continue;
    }
    EXPECT_FALSE(zip.open(1));
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(log.contains(std::string("is damaged (") + c.why + "), not opened"));
  }
}

// What one archive may unpack is bounded: a small archive that inflates
// past the bound is refused before anything is written, by either kind of
// extraction; a large one that unpacks as much in proportion is not.
TEST_F(KxZipFileTest, DecompressionBombIsRefusedWhole)
{
  // 64 MiB of zeros in a member of about 64 KiB, behind a small member.
  fs::path bomb = myDir / "bomb.zip";
  {
    zipFile zf = zipOpen(bomb.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo zi;
    memset(&zi, 0, sizeof(zi));
    ASSERT_EQ(
        zipOpenNewFileInZip(zf, "first.txt", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
        ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, "small", 5), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    ASSERT_EQ(
        zipOpenNewFileInZip(zf, "Map.map", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
        ZIP_OK);
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(zipWriteInFileInZip(zf, zeros.data(), unsigned(zeros.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
  }
  ASSERT_LT(fs::file_size(bomb), 256u * 1024);

  fwtest::LogCapture log;
  fs::path target = myDir / "target";
  fs::create_directories(target);
  struct Case
  {
    const char *what;
    std::function<bool(KxZipFile &)> extract;
  } cases[] = {
      {"all", [&](KxZipFile &zip) { return zip.extractAll(target.c_str(), true, nullptr); }},
      {"one", [&](KxZipFile &zip)
       { return zip.extractFile("Map.map", target.c_str(), true, nullptr, nullptr); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    log.clear();
    KxZipFile zip(bomb.c_str());
    ASSERT_TRUE(zip.open(1));
    EXPECT_FALSE(c.extract(zip));
    zip.close();
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_TRUE(log.contains("the most this archive may unpack (100 times its size, at least "
                             "32 MiB)"));
  }

  // Past the floor, in proportion to its size: 33 MiB in about 12 MiB.
  fs::path large = myDir / "large.zip";
  writeAll(myDir / "large.txt", pseudoRandom(33u << 20, 3));
  addOneFile(large, "large.txt", myDir / "large.txt");
  fs::remove(myDir / "large.txt");
  KxZipFile zip(large.c_str());
  ASSERT_TRUE(zip.open(1));
  EXPECT_TRUE(zip.extractAll(target.c_str(), true, nullptr));
  zip.close();
  EXPECT_EQ(fs::file_size(target / "large.txt"), 33u << 20);
}
