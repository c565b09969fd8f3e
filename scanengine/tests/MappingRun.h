#ifndef SCANENGINE_TESTS_MAPPINGRUN_H
#define SCANENGINE_TESTS_MAPPINGRUN_H

// One mapping run as the scan-processing task drives the engine: the
// settings' defaults turned into engine settings, every scan of a log added
// (laser mask 255), the scans registered and the log corrected. For the
// engine's tests and the mapping benchmark.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scanengine/ScanEngine.h"

namespace scantest
{

/// The scan settings' defaults.
struct RunSettings
{
  bool rectilinear = true;
  double loopMinProb = 0.8;
  double maximumRange = 16000;
  double distError = 20, shiftError = 20, angleError = 2, driftError = 1;
  bool useGyroErrorModel = false;
  double gyroError = 0.3;
  int scanMatch = 0; // 0 always, 1 only at registration, 2 never
  bool matchLasersOnSameHeight = false;
  bool useGuidanceLines = true, mergeGuidanceLines = true;
  double guidanceLineMinDist = 1000;
  bool alignGuidanceToMainDir = true;
  double guidanceLineAlignDirIncrement = 90;
  bool useReflectorPosts = true, useReflectorPostLoopClosing = true;
};

/// A mapper with its pose grid and log; what its scans callback last gave.
/// One at a time (the callback has no context of its own).
class MappingRun
{
public:
  explicit MappingRun(const RunSettings &s = RunSettings()) : mySettings(s)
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
    MapperSetScansCallback(mapper, scansCallback);
    current() = this;
  }
  ~MappingRun()
  {
    MapperFree(mapper, false);
    for (Scan *s : scans)
      ScanFree(s);
    PoseProbFree(grid);
    DataLogFree(log);
    if (current() == this)
      current() = nullptr;
  }
  MappingRun(const MappingRun &) = delete;
  MappingRun &operator=(const MappingRun &) = delete;

  bool ready() const { return mapper != nullptr && grid != nullptr; }

  /// Opens the log and adds every scan; the time of each addition (ms) goes
  /// to `addTimes` when given. False when the log cannot be opened.
  bool addLog(const std::string &path, std::vector<double> *addTimes = nullptr)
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

  /// Registers the scans (the matcher installed first when it waited for
  /// registration) and corrects the log with them.
  bool registerScans()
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

  /// The poses of the scans the mapper holds now.
  std::vector<Pose> poses() const
  {
    std::vector<Pose> out;
    for (const Scan *s : scans)
      out.push_back(s->pose.pose);
    return out;
  }

  MapperHandle *mapper = nullptr;
  PoseProb *grid = nullptr;
  DataLog *log = nullptr;
  std::vector<Scan *> scans; // as the scans callback last gave them
  PoseGauss robot = PoseGaussZero;
  int read = 0;
  double registerSeconds = 0; // MapperRegister alone

private:
  static MappingRun *&current()
  {
    static MappingRun *run = nullptr;
    return run;
  }
  static void scansCallback(Scan **s, int n, const PoseGauss *pose, int)
  {
    MappingRun *run = current();
    if (run == nullptr)
      return;
    run->scans.assign(s, s + n);
    run->robot = *pose;
    if (DataLogSensor *sensor = DataLogGetSensor(run->log, 1))
      run->robot.pose.th -= sensor->th;
  }

  RunSettings mySettings;
};

/// The robot pose logged with each range line of a saved log (the one that
/// precedes it), as the accuracy tool reads a log: mm and radians.
inline std::vector<Pose> loggedPoses(const std::string &text)
{
  std::vector<Pose> out;
  Pose last = {0, 0, 0};
  bool have = false;
  size_t at = 0;
  while (at < text.size())
  {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    double x, y, th;
    if (line.compare(0, 6, "robot:") == 0 && sscanf(line.c_str() + 6, "%lf %lf %lf", &x, &y, &th) == 3)
    {
      last = {x, y, th * M_PI / 180};
      have = true;
    }
    else if (line.compare(0, 7, "lidar1:") == 0 && have)
      out.push_back(last);
    at = end + 1;
  }
  return out;
}

/// Root mean square distance (mm) between two trajectories after the best
/// rigid alignment of the first onto the second (2-D Kabsch); only the
/// first min(n, m) poses count.
inline double alignedError(const std::vector<Pose> &est, const std::vector<Pose> &truth)
{
  size_t n = std::min(est.size(), truth.size());
  if (n == 0)
    return 0;
  double mx = 0, my = 0, tx = 0, ty = 0;
  for (size_t i = 0; i < n; ++i)
  {
    mx += est[i].x;
    my += est[i].y;
    tx += truth[i].x;
    ty += truth[i].y;
  }
  mx /= n;
  my /= n;
  tx /= n;
  ty /= n;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i)
  {
    double ex = est[i].x - mx, ey = est[i].y - my, gx = truth[i].x - tx, gy = truth[i].y - ty;
    sxx += ex * gx + ey * gy;
    sxy += ex * gy - ey * gx;
  }
  double a = atan2(sxy, sxx), c = cos(a), s = sin(a);
  double sum = 0;
  for (size_t i = 0; i < n; ++i)
  {
    double ex = est[i].x - mx, ey = est[i].y - my;
    double dx = c * ex - s * ey + tx - truth[i].x, dy = s * ex + c * ey + ty - truth[i].y;
    sum += dx * dx + dy * dy;
  }
  return sqrt(sum / n);
}

} // namespace scantest

#endif
