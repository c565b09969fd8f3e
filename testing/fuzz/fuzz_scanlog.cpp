// Feeds arbitrary bytes to the scan log reader (as a file) and to the
// "2D-Scan" file reader (as a stream), and runs line extraction and the
// point filters on every scan they make.
//   build/fuzz/testing/fuzz/fuzz_scanlog -close_fd_mask=3 -max_total_time=600 NEW_CORPUS_DIR \
//     testing/fuzz/corpus/scanlog
// -close_fd_mask=3 silences the readers' messages; crash reports still show.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "scanengine/ScanEngine.h"

namespace
{

// Runs what the mapper runs on a fresh scan.
void consume(Scan *scan)
{
  for (int kind : {1, 4})
    Sgfree(LineScanExtract(scan, kind));
  ScanReducePoints(scan, 50);
  ScanFree(scan);
}

// The scan log reader opens files by name: the input goes into an anonymous
// memory file that is opened through /proc.
struct MemoryFile
{
  MemoryFile() : fd(memfd_create("fuzz_scanlog", 0)), path("/proc/self/fd/" + std::to_string(fd)) {}
  bool fill(const uint8_t *data, size_t size)
  {
    if (fd < 0 || ftruncate(fd, 0) != 0)
      return false;
    size_t done = 0;
    while (done < size)
    {
      ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0)
        return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  int fd;
  std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static MemoryFile file;
  if (file.fill(data, size))
  {
    if (DataLog *log = DataLogNew(file.path.c_str()))
    {
      DataLogSetLaserMask(log, 255);
      while (Scan *scan = DataLogReadScan(log))
        consume(scan);
      DataLogFree(log);
    }
  }

  if (size > 0)
  {
    FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (stream != nullptr)
    {
      while (Scan *scan = ScanRead(stream))
        consume(scan);
      fclose(stream);
    }
  }
  return 0;
}
