// Zip extraction of any bytes: nothing is ever written outside the target
// folder, not even through a link planted in it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

#include "FuzzSupport.h"
#include "fwtesting/TestUtil.h"
#include "zip/KxZipFile.h"
#include "zip/KxZipMemberInfo.h"

namespace fs = std::filesystem;

namespace
{
// Anything but the archive, the target and the empty folder the planted
// link leads to is a write outside the target.
void checkNothingEscaped(const fs::path &work)
{
  for (const auto &entry : fs::directory_iterator(work))
  {
    std::string name = entry.path().filename().string();
    if (name != "archive.zip" && name != "target" && name != "outside")
      std::abort();
  }
  if (!fs::is_empty(work / "outside"))
    std::abort();
  if (!fs::is_symlink(work / "target" / "lnk"))
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  static fwtest::TempDir work("fw-fuzz-zip");
  static const fs::path target = work.path() / "target";
  static const fs::path archive = work.path() / "archive.zip";
  static const fs::path cwd = fs::current_path();
  std::error_code ec;
  fs::remove_all(target, ec);
  fs::create_directories(target);
  fs::create_directories(work.path() / "outside");
  fs::create_symlink(work.path() / "outside", target / "lnk");
  fwtest::writeAll(archive, std::string(reinterpret_cast<const char *>(data), size));

  KxZipFile zip(archive.c_str());
  if (zip.open(1))
  {
    std::list<KxZipMemberInfo> members;
    zip.getMemberList(&members);
    zip.extractAll(target.c_str(), true, nullptr);
    for (const KxZipMemberInfo &member : members)
      zip.extractFile(member.name.c_str(), target.c_str(), true, nullptr, "secret");
    zip.close();
  }
  checkNothingEscaped(work.path());
  if (fs::current_path() != cwd)
    std::abort();
  return 0;
}
