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

#include "../scanengine/tests/ScanLogGen.h"

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// What the task keeps of the mapper's steps (its scans callback).
const int MAX_SCANS = 100000;
Scan **theScans = nullptr;
int theCount = 0;
PoseGauss theRobot;
DataLog *theLog = nullptr;

void scansCallback(Scan **scans, int n, const PoseGauss *current, int)
{
  theCount = std::min(n, MAX_SCANS);
  memcpy(theScans, scans, static_cast<size_t>(theCount) * sizeof(Scan *));
  theRobot = *current;
  if (DataLogSensor *s = DataLogGetSensor(theLog, 1))
    theRobot.pose.th -= s->th;
}

// The scan settings' defaults, as the task's constructor turns them into
// engine settings.
struct Settings
{
  bool rectilinear = true;
  double loopMinProb = 0.8;
  double maximumRange = 16000;
  double distError = 20, shiftError = 20, angleError = 2, driftError = 1;
  bool useGyroErrorModel = false;
  double gyroError = 0.3;
  int scanMatch = 0;
  bool matchLasersOnSameHeight = false;
  bool useGuidanceLines = true, mergeGuidanceLines = true;
  double guidanceLineMinDist = 1000;
  bool alignGuidanceToMainDir = true;
  double guidanceLineAlignDirIncrement = 90;
  bool useReflectorPosts = true, useReflectorPostLoopClosing = true;
};

MapperHandle *setUp(const Settings &s, PoseProb *&grid)
{
  const double PI = 3.1415927;
  OdoErrorModel model;
  model.DistError = s.distError * s.distError / 1000;
  model.ShiftError = s.shiftError * s.shiftError / 1000;
  model.TurnError = pow(s.angleError * PI / 180, 2) / 6.2831854;
  model.DriftError = pow(s.driftError * PI / 180, 2) / 1000;
  model.GyroError = pow(s.gyroError * PI / 180, 2);
  model.UseGyroErrorModel = s.useGyroErrorModel;
  MapperSetErrorModel(&model);
  if (s.maximumRange > 0)
    ScanSetMaxRange(s.maximumRange);
  grid = PoseProbNew(0, 200, 200, 0.03490658503988659, 5000);
  MapperHandle *m = MapperNew();
  if (grid == nullptr || m == nullptr)
    return m;
  MapperSetCPEMethod(m, 2);
  MapperSetScanMatchFunc(m, s.scanMatch == 1 || s.scanMatch == 2 ? nullptr : ScanMatchAuto, false);
  MapperSetMatchLasers(m, s.matchLasersOnSameHeight ? 2 : 0);
  MapperSetMinScanCoverage(m, 1.0471975511965976);
  MapperSetLocalWindow(m, 10);
  MapperSetMainDirMod(m, s.rectilinear ? 1.5707963267948966 : 0);
  MapperUseGuidanceLines(m, s.useGuidanceLines);
  GuidanceSetMerge(MapperGetGuidance(m), s.mergeGuidanceLines);
  GuidanceSetMinDist(MapperGetGuidance(m), s.guidanceLineMinDist);
  GuidanceSetAlignDirIncrement(MapperGetGuidance(m), s.alignGuidanceToMainDir
                                                       ? s.guidanceLineAlignDirIncrement * PI / 180
                                                       : 0);
  MapperUseReflectorPosts(m, s.useReflectorPosts);
  MapperSetReflectorPostLoopClosing(m, s.useReflectorPostLoopClosing);
  MapperSetPoseProb(m, grid);
  MapperSetMinLoopProb(m, s.loopMinProb);
  MapperSetScansCallback(m, scansCallback);
  return m;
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
  std::vector<Scan *> kept(MAX_SCANS, nullptr);
  theScans = kept.data();
  Clock::time_point t0 = Clock::now();
  PoseProb *grid = nullptr;
  MapperHandle *mapper = setUp(Settings(), grid);
  SgMutexCreate(&SgAllocMutex);
  if (mapper == nullptr || grid == nullptr)
    return 2;

  theLog = DataLogNew(logPath);
  if (theLog == nullptr)
  {
    printf("There is no such file.  Exiting\n");
    return 1;
  }
  DataLogSetLaserMask(theLog, 255);
  Clock::time_point t1 = Clock::now();
  printf("# Initialization took %ldms\n",
         static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));

  std::vector<double> addTimes;
  int read = 0;
  while (Scan *scan = DataLogReadScan(theLog))
  {
    ++read;
    Clock::time_point a = Clock::now();
    if (!MapperAddScan(mapper, scan))
      fprintf(stderr, "AddScan failed!\n");
    addTimes.push_back(seconds(a, Clock::now()) * 1000);
    ScanFree(scan);
  }
  Clock::time_point t2 = Clock::now();
  printf("# Added all scans, took %.3f seconds\n", seconds(t1, t2));
  printf("# Registering\n");
  bool registered = MapperRegister(mapper);
  Clock::time_point t3 = Clock::now();
  printf("# Registering took %.3f seconds\n", seconds(t2, t3));
  printf("# Correcting data log\n");
  DataLogCorrect(theLog, theScans, theCount);
  Clock::time_point t4 = Clock::now();
  printf("# Data log correcting took %.3f seconds\n", seconds(t3, t4));
  MapperPrintCacheStats(mapper);
  printf("# Done\n");

  Scan *composite = nullptr;
  LineScan *lines = LineScanComposite(theScans, theCount, 4, &composite);
  LineScanAlignMainDir(lines, composite, M_PI / 2);
  LineScanConnectCorners(lines);
  ScanFree(composite);
  printf("Total length ls: %f\n", LineScanTotalLength(lines));
  Clock::time_point t5 = Clock::now();

  printf("# Saving map '%s'\n", mapPath);
  bool mapSaved = DataLogSaveMap(theLog, theScans, theCount, mapPath, lines, nullptr,
                                 MapperGetGuidance(mapper), mapper) &&
                  MapFileSaveChecksum(mapPath, (std::string(mapPath) + ".md5").c_str());
  printf("# Saving c2d\n");
  bool logSaved = DataLogSave(theLog, theScans, theCount, correctedPath);
  Clock::time_point t6 = Clock::now();

  size_t tenth = std::max<size_t>(1, addTimes.size() / 10);
  std::vector<double> first(addTimes.begin(), addTimes.begin() + std::min(tenth, addTimes.size()));
  std::vector<double> last(addTimes.end() - std::min(tenth, addTimes.size()), addTimes.end());
  printf("\nscans: %d read, %d registered%s\n", read, theCount, registered ? "" : " (registration failed)");
  printf("wall time: %.2f s (add %.2f, register %.2f, correct %.2f, lines %.2f, save %.2f)\n",
         seconds(t0, t6), seconds(t1, t2), seconds(t2, t3), seconds(t3, t4), seconds(t4, t5),
         seconds(t5, t6));
  printf("per added scan: first tenth %.2f ms mean, %.2f ms median; last tenth %.2f ms mean, "
         "%.2f ms median\n",
         mean(first), median(first), mean(last), median(last));
  printf("peak memory: %ld MB\n", peakMegabytes());
  printf("saved: map %s, corrected log %s\n", mapSaved ? "yes" : "NO", logSaved ? "yes" : "NO");

  Sgfree(lines);
  MapperFree(mapper, false);
  for (int i = 0; i < theCount; ++i)
    ScanFree(theScans[i]);
  PoseProbFree(grid);
  DataLogFree(theLog);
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
