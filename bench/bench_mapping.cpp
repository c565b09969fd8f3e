// One mapping run from a scan log, as the scan-processing task runs it:
// the engine set up with the scan settings' defaults, every scan of the log
// added (laser mask 255), the scans registered, the log corrected, map
// lines made, and the map file (with its checksum file beside it, MAP.md5)
// and the corrected log saved. Prints the wall time of each phase, the time
// per added scan at the start and at the end of the log, and the peak
// memory.
//
//   bench_mapping LOG CORRECTED MAP
//   bench_mapping --generate N LOG    a 361-beam log of N scans driven
//                                     through a large building (LOG.truth
//                                     holds the true poses)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/KxAtomicFile.h"
#include "scanengine/MapFile.h"
#include "scanengine/Mapper.h"
#include "scanengine/ScanEngine.h"

#include "../scanengine/tests/MappingRun.h"
#include "../scanengine/tests/ScanLogGen.h"

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

long peakMegabytes()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

double mean(std::vector<double> v)
{
  double s = 0;
  for (double x : v)
    s += x;
  return v.empty() ? 0 : s / v.size();
}

double median(std::vector<double> v)
{
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

bool saveText(const std::string &path, const std::string &text)
{
  KxAtomicFile f(path);
  if (f.open() && f.write(text) && f.commit())
    return true;
  fprintf(stderr, "%s\n", f.getErrorText().c_str());
  return false;
}

int generate(int n, const char *path)
{
  scantest::GenLog g = scantest::building(n);
  std::string truth;
  char line[128];
  for (size_t i = 0; i < g.truth.size(); ++i)
  {
    snprintf(line, sizeof(line), "%zu %f %f %f %f\n", i, i * 0.5, g.truth[i].x / 1000,
             g.truth[i].y / 1000, g.truth[i].th);
    truth += line;
  }
  if (!saveText(path, g.text) || !saveText(std::string(path) + ".truth", truth))
    return 1;
  printf("%s: %zu scans, %zu bytes\n", path, g.truth.size(), g.text.size());
  return 0;
}

int run(const char *logPath, const char *correctedPath, const char *mapPath)
{
  Clock::time_point t0 = Clock::now();
  scantest::MappingRun mapping;
  SgMutexCreate(&SgAllocMutex);
  if (!mapping.ready())
    return 2;
  Clock::time_point t1 = Clock::now();
  printf("# Initialization took %ldms\n",
         static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));

  std::vector<double> addTimes;
  if (!mapping.addLog(logPath, &addTimes))
    return 1;
  Clock::time_point t2 = Clock::now();
  printf("# Added all scans, took %.3f seconds\n", seconds(t1, t2));
  long peakAdded = peakMegabytes();
  bool registered = mapping.registerScans();
  Clock::time_point t3 = Clock::now();
  long peakRegistered = peakMegabytes();
  Scan **scans = mapping.scans.data();
  int count = static_cast<int>(mapping.scans.size());

  Scan *composite = nullptr;
  LineScan *lines = LineScanComposite(scans, count, 4, &composite);
  LineScanAlignMainDir(lines, composite, M_PI / 2);
  LineScanConnectCorners(lines);
  ScanFree(composite);
  printf("Total length ls: %f\n", LineScanTotalLength(lines));
  Clock::time_point t4 = Clock::now();

  printf("# Saving map '%s'\n", mapPath);
  bool mapSaved = DataLogSaveMap(mapping.log, scans, count, mapPath, lines, nullptr,
                                 MapperGetGuidance(mapping.mapper), mapping.mapper) &&
                  MapFileSaveChecksum(mapPath, (std::string(mapPath) + ".md5").c_str());
  printf("# Saving c2d\n");
  bool logSaved = DataLogSave(mapping.log, scans, count, correctedPath);
  Clock::time_point t5 = Clock::now();

  size_t tenth = std::max<size_t>(1, addTimes.size() / 10);
  std::vector<double> first(addTimes.begin(), addTimes.begin() + std::min(tenth, addTimes.size()));
  std::vector<double> last(addTimes.end() - std::min(tenth, addTimes.size()), addTimes.end());
  printf("\nscans: %d read, %d registered%s\n", mapping.read, count,
         registered ? "" : " (registration failed)");
  printf("wall time: %.2f s (add %.2f, register %.2f, correct %.2f, lines %.2f, save %.2f)\n",
         seconds(t0, t5), seconds(t1, t2), mapping.registerSeconds,
         seconds(t2, t3) - mapping.registerSeconds, seconds(t3, t4), seconds(t4, t5));
  printf("per added scan: first tenth %.2f ms mean, %.2f ms median; last tenth %.2f ms mean, "
         "%.2f ms median\n",
         mean(first), median(first), mean(last), median(last));
  printf("peak memory: %ld MB (%ld MB after adding the scans, %ld MB after registering)\n",
         peakMegabytes(), peakAdded, peakRegistered);
  printf("saved: map %s, corrected log %s\n", mapSaved ? "yes" : "NO", logSaved ? "yes" : "NO");

  Sgfree(lines);
  SgMutexDestroy(&SgAllocMutex);
  return mapSaved && logSaved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 4 && strcmp(argv[1], "--generate") == 0)
    return generate(atoi(argv[2]), argv[3]);
  if (argc == 4)
    return run(argv[1], argv[2], argv[3]);
  fprintf(stderr, "usage: %s LOG CORRECTED MAP\n       %s --generate N LOG\n", argv[0], argv[0]);
  return 2;
}
