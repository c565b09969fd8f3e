#ifndef FWTESTING_SCAN_SCANLOGPATH_H
#define FWTESTING_SCAN_SCANLOGPATH_H

// Where scan tests and benchmarks find the office log: FW_SCANLOG, else
// shared/data/scanlogs/intel.log in a folder above the program.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fwtest
{
/// FW_SCANLOG when it is set and not empty, else null.
inline const char *scanLogVariable()
{
  const char *env = std::getenv("FW_SCANLOG");
  return env != nullptr && *env != '\0' ? env : nullptr;
}

/// The office log's path, or empty when there is none.
inline std::string findScanLog()
{
  namespace fs = std::filesystem;
  if (const char *env = scanLogVariable())
    return env;
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
  {
    fs::path candidate = dir / "shared" / "data" / "scanlogs" / "intel.log";
    if (fs::is_regular_file(candidate, ec))
      return candidate.string();
  }
  return std::string();
}
} // namespace fwtest

#endif
