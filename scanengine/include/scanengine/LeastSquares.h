#ifndef SCANENGINE_LEASTSQUARES_H
#define SCANENGINE_LEASTSQUARES_H

// Closed-form least-squares fits: the rigid motion that maps points onto
// their partners, and circles through runs of scan points (kept per scan in
// an arc scan that turns with its scan).

#include <cstdint>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanFilter.h"

/// Rigid motion of n pairs (x1, y1) -> (x2, y2): a rotation dth about
/// (cx, cy), then the shift (dx, dy). Any output may be null. 1 on success;
/// 0 when n <= 1 or the fit is ill-conditioned (with a message).
int LeastSquare(const PointPair *pairs, int n, double cx, double cy, double *dx, double *dy,
                double *dth);

/// One circle fitted to a run of scan points.
struct Arc
{
  int32_t first; // first point of the run
  int32_t end;   // one past its last point
  double cx;     // centre, mm
  double cy;
  double radius;   // mm
  double span;     // angle the run covers seen from the centre, radians
  double variance; // mean squared radial residual (divided by n - 1), mm^2
};

/// The circles of one scan: the scan's name and pose, then the arcs.
struct ArcScan
{
  char name[SCAN_NAME_SIZE];
  PoseGauss pose;
  int32_t count; // arcs
  int32_t room;  // arcs the block has room for
};

inline Arc *ArcScanArcs(ArcScan *as)
{
  return reinterpret_cast<Arc *>(as + 1);
}
inline const Arc *ArcScanArcs(const ArcScan *as)
{
  return reinterpret_cast<const Arc *>(as + 1);
}

/// Fits a circle to points first .. end-1; false (arc untouched) for a run of
/// 2 points or fewer or an ill-conditioned fit.
bool CircleFit(Arc *arc, const ScanPoint *points, int first, int end);
/// Splits the scan's points at gaps of more than 100 mm and fits a circle to
/// every run of more than 10 points. Freed with Sgfree; null for a null scan
/// or when out of memory.
ArcScan *ArcScanNew(const Scan *scan);
/// Turns the arc centres about the arc scan's position and adds the angle
/// to its heading (not normalised).
void ArcScanRotate(ArcScan *arcScan, double angle);

#endif
