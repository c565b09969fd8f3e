#ifndef SCANENGINE_SCANFILTER_H
#define SCANENGINE_SCANFILTER_H

// In-place filters of a scan's points (kept points move to the front in
// their order; the header stays), and the projection filter that removes
// what a second scanner position could not see.

#include "scanengine/Scan.h"

/// Two 2-D points: a data point and its partner.
struct PointPair
{
  double x1;
  double y1;
  double x2;
  double y2;
};

/// Keeps the points whose range is below the limit.
void ScanFilterMaxRange(Scan *scan, double limit);
/// Merges runs of points within 2 radius of the run's first point into one
/// point at their mean (weight: the number merged).
void ScanReducePoints(Scan *scan, double radius);
/// Keeps the points that lie on an extracted line.
void ScanKeepLinePoints(Scan *scan);
/// Keeps the points of reflectance 32 or more; usable as the filter of
/// ScanArrayDup.
void ScanKeepReflectors(Scan *scan, void *user = nullptr);
/// Whether the two scanners are near enough for their scans to overlap.
bool ScanSensorsOverlap(const Scan *a, const Scan *b);
/// Marks what a scanner at (vx, vy) could not see of the scan (seen from
/// behind, hidden, or, with a frame scan, outside the frame's view) and
/// removes it unless more than maxRatio of the scan's segments are marked.
/// Returns the marked fraction.
double ScanProjectionFilter(Scan *scan, double vx, double vy, const Scan *frame, double maxRatio);
/// Filters a as seen from b's scanner against b, then (if a's fraction is at
/// most maxRatio) b as seen from a's scanner against a copy of a as it was.
void ScanProjectionFilterPair(Scan *a, Scan *b, double *ratioA, double *ratioB, double maxRatio);
/// qsort comparisons: points by ascending bearing; point pairs by ascending
/// squared distance between their two points.
int ScanPointBearingOrder(const void *p, const void *q);
int PointPairCompareDistance(const void *p, const void *q);

#endif
