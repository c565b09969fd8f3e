#ifndef SCANENGINE_POSEPROB_H
#define SCANENGINE_POSEPROB_H

// The possible poses of a scan patch over the map, held either on a 3-D grid
// of likelihoods (x, y, heading) or as weighted pose samples; the estimates
// drawn from them, the search box of an uncertain pose, and the weighting of
// every hypothesis by how well the patch's points fall onto the map's.

#include <cstdint>
#include <functional>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"

/// Likelihoods over x, y and heading. Cell (ix, iy, ith) stands for the pose
/// (minX + ix cellX, minY + iy cellY, minTh + ith cellTh) and sits at index
/// ix + nx (iy + ny ith).
struct PoseGrid
{
  int32_t nx;
  int32_t ny;
  int32_t nth;
  double cellX; // mm
  double cellY;
  double cellTh; // radians
  double minX;   // mm
  double minY;
  double minTh; // radians
  float *cells; // null until the first resize
};

struct PoseSample
{
  double x; // mm
  double y;
  double th; // radians
  double weight;
};

enum PoseProbKind
{
  PoseProbGrid = 0,
  PoseProbSamples = 1,
};

/// Which of the two is used, and owns it.
struct PoseProb
{
  int16_t kind;
  void *data;      // PoseGrid (kind 0) or PoseSample array (kind 1)
  int32_t samples; // kind 1: number of samples
};

/// Most cells a pose grid may have.
const int64_t POSE_GRID_MAX_CELLS = int64_t(1) << 25;

PoseProb *PoseProbNew(int kind, double cellX, double cellY, double cellTh, int samples);
void PoseProbFree(PoseProb *handle);
/// The grid of a kind 0 handle, the samples of a kind 1 handle; null
/// otherwise.
PoseGrid *PoseProbGetGrid(PoseProb *handle);
PoseSample *PoseProbGetSamples(PoseProb *handle);
/// The box a pose's uncertainty covers at k standard deviations: lower
/// corner and extents. A null pose is the zero pose; any output may be null.
void PoseSearchBox(const PoseGauss *pose, double k, double *minX, double *minY, double *minTh,
                   double *extX, double *extY, double *extTh);

PoseGrid *PoseGridNew(double cellX, double cellY, double cellTh, double minX, double minY,
                      double minTh);
/// Sizes the grid for the extents (cell contents undefined after a change).
/// A grid beyond POSE_GRID_MAX_CELLS is refused with a message.
bool PoseGridResize(PoseGrid *grid, double extX, double extY, double extTh);
/// Sizes and seeds the grid around a predicted pose from the map scans.
/// `stopWanted` is asked now and then; once it says yes the grid is left
/// unfinished and false returned.
bool PoseGridInit(PoseGrid *grid, const PoseGauss *predicted, double chi2, Scan *const *mapScans,
                  int n, const std::function<bool()> &stopWanted = {});
/// The largest cell value (0 when none is above 0) and its indices.
double PoseGridMax(const PoseGrid *grid, int *ix, int *iy, int *ith);
/// Pose estimate with covariance around the largest cell; its value (-1 for
/// a null grid).
double PoseGridEstimate(const PoseGrid *grid, PoseGauss *out, double *secondPeak, int *atBorder);

void PoseSamplesBounds(const PoseSample *samples, int n, double *minX, double *minY, double *extX,
                       double *extY);
/// Pose estimate from a sample set: the fraction of the total weight that
/// supports it; -1 when out of memory.
double PoseSamplesEstimate(const PoseSample *samples, int n, PoseGauss *out, double *secondPeak,
                           int *atBorder);

/// Weights every hypothesis of the handle by the overlap of the patch scans
/// with the map scans: 0, 2 when a scan list is empty, 1 on a failure or
/// once `stopWanted`, asked now and then, says yes.
int OverlapWeigh(Scan *const *mapScans, int nMap, Scan *const *patchScans, int nPatch, double cellX,
                 double cellY, PoseProb *hypotheses, const std::function<bool()> &stopWanted = {});
/// 1e-8 raised to f (0 <= f <= 1), through a table of 8192 entries.
double MissPenalty(double f);

#endif
