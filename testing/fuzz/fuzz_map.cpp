// Map files: the reader, then writing and reading back whatever it took.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "fwtesting/TestUtil.h"
#include "map/KxMapSimple.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  static fwtest::TempDir dir("fw-fuzz-map");
  static const std::string out = dir.file("out.map");
  fwfuzz::MemoryFile in(data, size);
  KxMapSimple map;
  char error[512];
  if (map.readFile(in.path(), error, sizeof(error)) && map.writeFile(out.c_str()))
  {
    KxMapSimple again;
    again.readFile(out.c_str(), error, sizeof(error));
  }
  unsigned char digest[16];
  map.calculateChecksum(digest, sizeof(digest));
  return 0;
}
