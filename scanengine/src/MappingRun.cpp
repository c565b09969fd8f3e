#include "scanengine/MappingRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "scanengine/Guidance.h"
#include "scanengine/ScanMatch.h"

namespace
{

// The run the scans callback reports to.
MappingRun *currentRun = nullptr;

} // namespace

MappingRun::MappingRun(const MappingRunSettings &s) : mySettings(s)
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
  grid = PoseProbNew(PoseProbGrid, 200, 200, 0.03490658503988659, 5000);
  mapper = MapperNew();
  if (grid == nullptr || mapper == nullptr)
    return;
  MapperSetCPEMethod(mapper, 2);
  MapperSetScanMatchFunc(mapper, s.scanMatch == 1 || s.scanMatch == 2 ? nullptr : ScanMatchAuto,
                         false);
  MapperSetMatchLasers(mapper, s.matchLasersOnSameHeight ? 2 : 0);
  MapperSetMinScanCoverage(mapper, 1.0471975511965976);
  MapperSetLocalWindow(mapper, 10);
  MapperSetMainDirMod(mapper, s.rectilinear ? 1.5707963267948966 : 0);
  MapperUseGuidanceLines(mapper, s.useGuidanceLines);
  GuidanceSetMerge(MapperGetGuidance(mapper), s.mergeGuidanceLines);
  GuidanceSetMinDist(MapperGetGuidance(mapper), s.guidanceLineMinDist);
  GuidanceSetAlignDirIncrement(MapperGetGuidance(mapper),
                               s.alignGuidanceToMainDir ? s.guidanceLineAlignDirIncrement * PI / 180
                                                        : 0);
  MapperUseReflectorPosts(mapper, s.useReflectorPosts);
  MapperSetReflectorPostLoopClosing(mapper, s.useReflectorPostLoopClosing);
  MapperSetPoseProb(mapper, grid);
  MapperSetMinLoopProb(mapper, s.loopMinProb);
  // A place passed many times gives each scan hundreds of partners: the
  // nearest are enough, and the cost and the cache stay linear in the scans.
  MapperSetMatchBounds(mapper, MAPPER_MATCH_HITS, MAPPER_MATCH_MISSES);
  MapperSetScansCallback(mapper, scansCallback);
  currentRun = this;
}

MappingRun::~MappingRun()
{
  MapperFree(mapper, false);
  for (Scan *s : scans)
    ScanFree(s);
  PoseProbFree(grid);
  DataLogFree(log);
  if (currentRun == this)
    currentRun = nullptr;
}

bool MappingRun::addLog(const std::string &path, std::vector<double> *addTimes)
{
  log = DataLogNew(path.c_str());
  if (log == nullptr)
  {
    printf("There is no such file.  Exiting\n");
    return false;
  }
  DataLogSetLaserMask(log, 255);
  while (Scan *scan = DataLogReadScan(log))
  {
    ++read;
    auto a = std::chrono::steady_clock::now();
    if (!MapperAddScan(mapper, scan))
      fprintf(stderr, "AddScan failed!\n");
    if (addTimes != nullptr)
      addTimes->push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    ScanFree(scan);
  }
  return true;
}

bool MappingRun::registerScans()
{
  printf("# Registering\n");
  if (mySettings.scanMatch == 1)
    MapperSetScanMatchFunc(mapper, ScanMatchAuto, false);
  auto a = std::chrono::steady_clock::now();
  bool ok = MapperRegister(mapper);
  registerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
  printf("# Correcting data log\n");
  DataLogCorrect(log, scans.data(), static_cast<int>(scans.size()));
  MapperPrintCacheStats(mapper);
  printf("# Done\n");
  return ok;
}

std::vector<Pose> MappingRun::poses() const
{
  std::vector<Pose> out;
  for (const Scan *s : scans)
    out.push_back(s->pose.pose);
  return out;
}

void MappingRun::scansCallback(Scan **s, int n, const PoseGauss *pose, int)
{
  MappingRun *run = currentRun;
  if (run == nullptr)
    return;
  run->scans.assign(s, s + n);
  run->robot = *pose;
  if (DataLogSensor *sensor = DataLogGetSensor(run->log, 1))
    run->robot.pose.th -= sensor->th;
}
