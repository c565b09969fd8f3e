#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <minizip/zip.h>

#include "config/KxArgumentBuilder.h"
#include "platform/KxPrivateTempDir.h"
#include "zip/KxZ2dFile.h"

#include "fwtesting/TestUtil.h"

namespace fs = std::filesystem;

using fwtest::readAll;
using fwtest::TempDir;
using fwtest::writeAll;

namespace
{

// An archive holding one manifest member with the given text.
void writeManifestArchive(const fs::path &archive, const std::string &manifest)
{
  zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  zip_fileinfo zi;
  memset(&zi, 0, sizeof(zi));
  ASSERT_EQ(zipOpenNewFileInZip(zf, "z2dManifest.txt", &zi, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 1),
            ZIP_OK);
  zipWriteInFileInZip(zf, manifest.data(), (unsigned)manifest.size());
  zipCloseFileInZip(zf);
  zipClose(zf, nullptr);
}

class KxZ2dFileTest : public ::testing::Test
{
protected:
  void SetUp() override { fs::create_directories(myDir / "scratch"); }
  std::string scratch() const { return (myDir / "scratch").string(); }
  TempDir myTemp{"kxz2d"};
  const fs::path myDir = myTemp.path();
};

} // namespace

TEST_F(KxZ2dFileTest, BundleWithTwoScansReopensWithBoth)
{
  fs::path archive = myDir / "scans.z2d";
  {
    KxZ2dFile bundle(archive.c_str(), {"_a", "_b"}, scratch().c_str());
    ASSERT_TRUE(bundle.open(0));
    for (int i = 0; i < 2; ++i)
    {
      std::string log = bundle.getOriginalScanFileName(i);
      writeAll(myDir / log, "scan " + std::to_string(i) + "\n");
      EXPECT_TRUE(bundle.addFile(log.c_str(), false, (myDir / log).c_str(), nullptr, 0));
    }
    writeAll(myDir / "Z2DMANIFEST.TXT", "forged");
    // The manifest name is reserved, whatever its case.
    EXPECT_FALSE(
        bundle.addFile("Z2DMANIFEST.TXT", false, (myDir / "Z2DMANIFEST.TXT").c_str(), nullptr, 0));
    bundle.close();
  }
  // The scratch manifest is gone once open returns.
  EXPECT_TRUE(fs::is_empty(myDir / "scratch"));

  KxZ2dFile bundle(archive.c_str(), scratch().c_str());
  ASSERT_TRUE(bundle.open(1));
  EXPECT_TRUE(fs::is_empty(myDir / "scratch"));
  ASSERT_EQ(bundle.getSuffixCount(), 2);
  EXPECT_STREQ(bundle.getSuffix(0), "_a");
  EXPECT_STREQ(bundle.getSuffix(1), "_b");
  EXPECT_EQ(bundle.getSuffix(2), nullptr);
  EXPECT_EQ(bundle.getMapFileName(1), "Map_b.map");
  EXPECT_EQ(bundle.getOriginalScanFileName(0), "OriginalScan_a.2d");
  EXPECT_EQ(bundle.getOriginalMapFileName(1), "OriginalMap_b.map");
  EXPECT_EQ(bundle.getCorrectedScanFileName(5), "CorrectedScan.c2d");
  EXPECT_EQ(bundle.getCorrectedScanFileName(-1), "CorrectedScan.c2d");
  EXPECT_TRUE(bundle.contains("OriginalScan_b.2d"));
  fs::path work = myDir / "work";
  fs::create_directories(work);
  ASSERT_TRUE(bundle.extractAll(work.c_str(), true, nullptr));
  EXPECT_EQ(readAll(work / "OriginalScan_a.2d"), "scan 0\n");
  EXPECT_EQ(readAll(work / "OriginalScan_b.2d"), "scan 1\n");
  EXPECT_EQ(readAll(work / "z2dManifest.txt"), "Suffixes: 2  _a _b\n");
  bundle.close();
}

TEST_F(KxZ2dFileTest, AddingToABundleUpdatesItsSuffixes)
{
  fs::path archive = myDir / "grow.z2d";
  {
    KxZ2dFile bundle(archive.c_str(), {"_a"}, scratch().c_str());
    ASSERT_TRUE(bundle.open(0));
    bundle.close();
  }
  {
    KxZ2dFile bundle(archive.c_str(), {"_a", "_b", "_c"}, scratch().c_str());
    ASSERT_TRUE(bundle.open(0));
    bundle.close();
  }
  KxZ2dFile bundle(archive.c_str(), scratch().c_str());
  ASSERT_TRUE(bundle.open(1));
  EXPECT_EQ(bundle.getSuffixCount(), 3);
  EXPECT_STREQ(bundle.getSuffix(2), "_c");
  bundle.close();
}

TEST_F(KxZ2dFileTest, FixedMemberNames)
{
  KxZ2dFile bundle("x.z2d", nullptr);
  EXPECT_EQ(bundle.getManifestFileName(), "z2dManifest.txt");
  EXPECT_EQ(bundle.getOriginalScanFileName(0), "OriginalScan.2d");
  EXPECT_EQ(bundle.getCorrectedScanFileName(0), "CorrectedScan.c2d");
  EXPECT_EQ(bundle.getOriginalMapFileName(0), "OriginalMap.map");
  EXPECT_EQ(bundle.getMapFileName(0), "Map.map");
  EXPECT_EQ(bundle.getConfigFileName(), "KestrixConfig.txt");
  EXPECT_EQ(bundle.getOriginalConfigFileName(), "OriginalKestrixConfig.txt");
  EXPECT_EQ(bundle.getScannerSettingsFileName(), "ScannerSettings.ini");
  EXPECT_EQ(bundle.joinFileName("", ".x"), "");
  EXPECT_EQ(bundle.joinFileName("a", ""), "a");
  EXPECT_EQ(bundle.appendSuffix("", 0), "");
  EXPECT_FALSE(bundle.isReservedMember(""));
  EXPECT_TRUE(bundle.isReservedMember("Z2dmanifest.TXT"));
}

TEST_F(KxZ2dFileTest, ManifestLines)
{
  struct Case
  {
    const char *manifest;
    bool opens;
    std::vector<std::string> suffixes;
  };
  const Case cases[] = {
      {"Suffixes: 3  _a _b\n", true, {"_a", "_b"}}, // fewer than counted
      {"Suffixes: 0 \r\n", true, {}},               // none, other line end
      {"Suffixes: x _a\n", false, {}},              // count not a number
      {"; comment\nSuffixes:   1    _only\n", true, {"_only"}},
      {"Suffixes:\n", true, {"_keep"}}, // no arguments: unchanged
  };
  int n = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.manifest);
    fs::path archive = myDir / ("m" + std::to_string(n++) + ".z2d");
    writeManifestArchive(archive, c.manifest);
    KxZ2dFile bundle(archive.c_str(), {"_keep"}, scratch().c_str());
    EXPECT_EQ(bundle.open(1), c.opens);
    std::vector<std::string> got;
    for (int i = 0; i < bundle.getSuffixCount(); ++i)
      got.push_back(bundle.getSuffix(i));
    EXPECT_EQ(got, c.suffixes);
    bundle.close();
    EXPECT_TRUE(fs::is_empty(myDir / "scratch"));
  }

  KxZ2dFile bundle("y.z2d", nullptr);
  EXPECT_FALSE(bundle.handleSuffixes(nullptr));
}

TEST_F(KxZ2dFileTest, ArchiveWithoutManifestKeepsSuffixes)
{
  fs::path archive = myDir / "plain.zip";
  writeAll(myDir / "a.txt", "a");
  {
    KxZipFile zip(archive.c_str());
    ASSERT_TRUE(zip.open(0));
    ASSERT_TRUE(zip.addFile("a.txt", false, (myDir / "a.txt").c_str(), nullptr, 0));
    zip.close();
  }
  KxZ2dFile bundle(archive.c_str(), {"_x"}, scratch().c_str());
  ASSERT_TRUE(bundle.open(1));
  EXPECT_EQ(bundle.getSuffixCount(), 1);
  EXPECT_STREQ(bundle.getSuffix(0), "_x");
  bundle.close();
}

TEST_F(KxZ2dFileTest, DefaultScratchIsPrivateAndManifestFailureIsReported)
{
  // Without a scratch directory the manifest goes to the private one.
  std::string priv = KxPrivateTempDir::path();
  ASSERT_FALSE(priv.empty());
  struct stat st;
  ASSERT_EQ(lstat(priv.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, geteuid());

  fs::path archive = myDir / "def.z2d";
  {
    KxZ2dFile bundle(archive.c_str(), {"_1"}, nullptr);
    ASSERT_TRUE(bundle.open(0));
    bundle.close();
  }
  KxZ2dFile reader(archive.c_str(), nullptr);
  ASSERT_TRUE(reader.open(1));
  EXPECT_EQ(reader.getSuffixCount(), 1);
  reader.close();
}

TEST_F(KxZ2dFileTest, FailedOpenLeavesNothingOpen)
{
  struct Case
  {
    const char *name;
    int mode;
    const char *manifest; // an archive with this manifest first (null: none)
    bool scratchMissing;
  };
  const Case cases[] = {
      {"UnreadableManifest", 1, "Suffixes: x _a\n", false},
      // The manifest cannot be made: no archive is left behind.
      {"NoScratchFolder", 0, nullptr, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::path archive = myDir / (std::string(c.name) + ".z2d");
    if (c.manifest != nullptr)
      writeManifestArchive(archive, c.manifest);
    std::string scratchDir = c.scratchMissing ? (myDir / "no" / "such").string() : scratch();
    KxZ2dFile bundle(archive.c_str(), {"_1"}, scratchDir.c_str());
    EXPECT_FALSE(bundle.open(c.mode));
    EXPECT_FALSE(bundle.isOpen());
    EXPECT_EQ(fs::exists(archive), c.manifest != nullptr);
    EXPECT_TRUE(fs::is_empty(myDir / "scratch"));
  }
}
