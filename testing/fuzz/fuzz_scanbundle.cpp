// Scan bundles of any bytes: opening reads the manifest through a private
// scratch folder, which is left empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "fwtesting/TestUtil.h"
#include "zip/KxZ2dFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  static fwtest::TempDir work("fw-fuzz-z2d");
  static const std::string scratch = work.file("scratch");
  static const std::string archive = work.file("bundle.z2d");
  std::filesystem::create_directories(scratch);
  fwtest::writeAll(archive, std::string(reinterpret_cast<const char *>(data), size));
  KxZ2dFile bundle(archive.c_str(), scratch.c_str());
  if (bundle.open(1))
  {
    for (int i = 0; i < bundle.getSuffixCount(); ++i)
      bundle.getMapFileName(i);
    bundle.getMapFileName(-1);
    bundle.close();
  }
  if (bundle.isOpen() || !std::filesystem::is_empty(scratch))
    std::abort();
  return 0;
}
