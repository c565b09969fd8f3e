#ifndef SCANENGINE_MAPPINGRUN_H
#define SCANENGINE_MAPPINGRUN_H

// One mapping run as the scan-processing task drives the engine: the scan
// settings turned into engine settings, every scan of a log added (laser
// mask 255), the scans registered and the log corrected.

#include <string>
#include <vector>

#include "scanengine/DataLog.h"
#include "scanengine/Mapper.h"
#include "scanengine/Pose.h"
#include "scanengine/PoseProb.h"
#include "scanengine/Scan.h"

/// The scan settings a run uses, with their defaults.
struct MappingRunSettings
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

/// A mapper with its pose grid and log, and what its scans callback last
/// gave. One run at a time (the engine's callback has no context of its
/// own): a run made while another lives takes the callback over.
class MappingRun
{
public:
  explicit MappingRun(const MappingRunSettings &s = MappingRunSettings());
  ~MappingRun();
  MappingRun(const MappingRun &) = delete;
  MappingRun &operator=(const MappingRun &) = delete;

  bool ready() const { return mapper != nullptr && grid != nullptr; }

  /// Opens the log and adds every scan; the time of each addition (ms) goes
  /// to `addTimes` when given. False when the log cannot be opened.
  bool addLog(const std::string &path, std::vector<double> *addTimes = nullptr);

  /// Registers the scans (the matcher installed first when it waited for
  /// registration) and corrects the log with them.
  bool registerScans();

  /// The poses of the scans the mapper holds now.
  std::vector<Pose> poses() const;

  MapperHandle *mapper = nullptr;
  PoseProb *grid = nullptr;
  DataLog *log = nullptr;
  std::vector<Scan *> scans; // as the scans callback last gave them
  PoseGauss robot = PoseGaussZero;
  int read = 0;
  double registerSeconds = 0; // MapperRegister alone

private:
  static void scansCallback(Scan **s, int n, const PoseGauss *pose, int);

  MappingRunSettings mySettings;
};

#endif
