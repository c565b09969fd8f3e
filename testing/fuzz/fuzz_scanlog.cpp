// Feeds arbitrary bytes to the scan log reader (as a file) and to the
// "2D-Scan" file reader (as a stream), and runs on the scans they make what
// the mapper runs: line extraction, the point filters, matching each scan
// against the one before, guidance rails and reflector posts, and the line
// map of the first few scans.
//   build/fuzz/testing/fuzz/fuzz_scanlog -close_fd_mask=3 -max_total_time=600 NEW_CORPUS_DIR \
//     testing/fuzz/corpus/scanlog
// -close_fd_mask=3 silences the readers' messages; crash reports still show.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "scanengine/ScanEngine.h"

namespace
{

const int KEPT = 8; // scans kept for the rails, posts and line map

// The scans of one input, as the mapper holds them.
struct Run
{
  Scan *scans[KEPT] = {};
  int count = 0;
  Scan *previous = nullptr;
  GuidanceHandle *rails = GuidanceNew();
  ReflectorHandle *posts = ReflectorNew();

  void consume(Scan *scan)
  {
    for (int kind : {1, 4})
      Sgfree(LineScanExtract(scan, kind));
    Sgfree(ReflectorDetect(scan));
    if (previous != nullptr)
    {
      PoseGauss result;
      double score;
      ScanMatchAuto(previous, scan, &result, &score);
      ScanMatchPoints(previous, scan, &result, &score);
    }
    if (count < KEPT)
    {
      scans[count] = ScanDup(scan);
      if (scans[count] != nullptr)
      {
        GuidanceAddScan(rails, scans, count);
        ReflectorAddScan(posts, scans, count);
        ++count;
      }
    }
    ScanReducePoints(scan, 50);
    ScanFree(previous);
    previous = scan;
  }

  ~Run()
  {
    GuidanceUpdate(rails, scans, count);
    ReflectorUpdate(posts, scans);
    if (count > 0)
    {
      Scan *composite = nullptr;
      LineScan *lines = LineScanComposite(scans, count, 4, &composite);
      LineScanAlignMainDir(lines, composite, M_PI / 2);
      LineScanConnectCorners(lines);
      Sgfree(lines);
      ScanFree(composite);
    }
    GuidanceFree(rails);
    ReflectorFree(posts);
    for (int i = 0; i < count; ++i)
      ScanFree(scans[i]);
    ScanFree(previous);
  }
};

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
      Run run;
      while (Scan *scan = DataLogReadScan(log))
        run.consume(scan);
      DataLogFree(log);
    }
  }

  if (size > 0)
  {
    FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (stream != nullptr)
    {
      Run run;
      while (Scan *scan = ScanRead(stream))
        run.consume(scan);
      fclose(stream);
    }
  }
  return 0;
}
