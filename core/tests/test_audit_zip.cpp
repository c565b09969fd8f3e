// Damaged archives, made by mutating a valid one: opening, listing and
// extracting never crash and never write outside the target directory.

#include "base/KxLog.h"
#include "zip/KxZipFile.h"
#include "zip/KxZipMemberInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

#ifndef ZIP_ROUNDS
#define ZIP_ROUNDS 200
#endif

namespace
{
std::string readBytes(const fs::path &path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> entriesOf(const fs::path &dir)
{
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
} // namespace

TEST(AuditZip, MutatedArchivesFailCleanly)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  fs::path dir = fs::temp_directory_path() / ("fw-audit-zip-" + std::to_string(getpid()));
  fs::remove_all(dir);
  struct Cleanup
  {
    fs::path path;
    ~Cleanup()
    {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{dir};
  fs::create_directories(dir / "src");
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  std::ofstream(dir / "src" / "a.txt", std::ios::binary) << text;
  std::ofstream(dir / "src" / "b.bin", std::ios::binary) << std::string(3000, 'b');
  const fs::path good = dir / "good.zip", bad = dir / "bad.zip";
  {
    KxZipFile zip(good.c_str());
    ASSERT_TRUE(zip.open(0));
    ASSERT_TRUE(zip.addFile("a.txt", false, (dir / "src" / "a.txt").c_str(), nullptr, 0));
    zip.setCompressionLevel(0);
    ASSERT_TRUE(zip.addFile("sub/b.bin", false, (dir / "src" / "b.bin").c_str(), nullptr, 0));
    zip.close();
  }
  const std::string base = readBytes(good);
  ASSERT_FALSE(base.empty());
  const std::vector<std::string> before = {"bad.zip", "good.zip", "src", "target"};

  const fs::path cwd = fs::current_path();
  std::mt19937 gen(614);
  for (int round = 0; round < ZIP_ROUNDS; ++round)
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
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << s;
    fs::remove_all(dir / "target");
    fs::create_directories(dir / "target");
    KxZipFile zip(bad.c_str());
    if (zip.open(1))
    {
      std::list<KxZipMemberInfo> members;
      zip.getMemberList(&members);
      bool ok = zip.extractAll((dir / "target").c_str(), true, nullptr);
      zip.close();
      // A reported success means the bytes are the ones that went in.
      if (ok && fs::exists(dir / "target" / "a.txt"))
      {
        EXPECT_EQ(readBytes(dir / "target" / "a.txt"), text) << "round " << round;
      }
      if (ok && fs::exists(dir / "target" / "sub" / "b.bin"))
      {
        EXPECT_EQ(readBytes(dir / "target" / "sub" / "b.bin"), std::string(3000, 'b'))
            << "round " << round;
      }
    }
    ASSERT_EQ(entriesOf(dir), before) << "round " << round;
    ASSERT_EQ(fs::current_path(), cwd);
  }
}
