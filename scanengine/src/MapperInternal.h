#ifndef SCANENGINE_MAPPERINTERNAL_H
#define SCANENGINE_MAPPERINTERNAL_H

// Helpers shared by the mapper's sources (not part of its interface).

#include <cmath>
#include <cstdint>

#include "SgInternal.h"
#include "scanengine/Mapper.h"

namespace sg
{

const double DEG1_VAR = 0.00030461741978670857;  // (1 degree)^2
const double DEG5_VAR = 0.007615435494667714;    // (5 degrees)^2
const double DEG10_VAR = 0.030461741978670857;   // (10 degrees)^2
const double STRONG_XY_VAR = 10000;              // (100 mm)^2

/// Error model A (guidance scans) and B (all others) of the current pose and
/// the loop search; by the scan's guidance flag, or by `guidance` without one.
const OdoErrorModel &errorModelFor(const Scan *scan, bool guidance = false);
/// The process-wide model of chain building.
const OdoErrorModel &chainErrorModel();

/// A match covariance that makes a strong link.
inline bool isStrong(const Matrix3 &c)
{
  return c.m[0] < STRONG_XY_VAR && c.m[4] < STRONG_XY_VAR && c.m[8] < DEG5_VAR;
}

/// Adds a to the diagonal of a covariance.
inline void addDiagonal(Matrix3 &c, double x, double y, double th)
{
  c.m[0] += x;
  c.m[4] += y;
  c.m[8] += th;
}

/// The pose with the default covariance.
PoseGauss withDefaultCov(const Pose &pose);

/// Guidance rails and reflector posts derived anew from the scans.
void refreshLandmarks(MapperHandle *m);
/// The full estimation of the active window by the mapper's method (the
/// pose graph with its relaxation iterations as rounds and iterations, or
/// the Kalman relaxation); false, with "Unknown CPEMethod", for another.
bool estimateWindow(MapperHandle *m);

// ---- compact copies of the scans' places ----

/// Copies scan i's place.
void placeUpdate(MapperHandle *m, int i);
/// The same for every active scan, and for the scans of [a, b).
void placeUpdateActive(MapperHandle *m);
void placeUpdateRange(MapperHandle *m, int a, int b);
inline double placeDistance(const ScanPlace &a, const ScanPlace &b)
{
  return hypot(a.scanner.x - b.scanner.x, a.scanner.y - b.scanner.y);
}

// ---- sets of positions ----

bool setPush(ActiveSet &set, int32_t i);
void setSort(ActiveSet &set);
void setFree(ActiveSet &set);

/// Makes every active scan inactive.
void activeClear(MapperHandle *m);
/// Makes scan i active (map index 0) unless it is already.
bool activeAdd(MapperHandle *m, int i);
/// Numbers the active scans 0, 1, ... in index order; the first active
/// position, or -1 when none.
int activeNumber(MapperHandle *m);
/// Prints the active positions as ranges ("0-4, 7, 9-12") and a newline.
void printActiveRanges(const MapperHandle *m);
/// The positions of the active set within [first, end) whose entry in
/// mapIndex is at least `min`, in index order.
bool activeWindow(const MapperHandle *m, const int32_t *mapIndex, int first, int end, int min,
                  Buffer<int32_t> &out);

// ---- candidate pairs of a window ----

/// A grid of scanner positions that answers which scans of a window may
/// overlap a given one (a superset of the pairs that pass
/// ScanSensorsOverlap).
class PairIndex
{
public:
  PairIndex() = default;
  PairIndex(const PairIndex &) = delete;
  PairIndex &operator=(const PairIndex &) = delete;
  bool build(Scan *const *scans, const int32_t *members, size_t n);
  /// The members that may overlap scan i (i itself excluded), in index
  /// order; only those above `above`.
  bool candidates(Scan *const *scans, int i, int above, Buffer<int32_t> &out) const;

private:
  struct Entry
  {
    int64_t cell;
    int32_t scan;
  };
  int64_t cellOf(double x, double y) const;
  Buffer<Entry> myEntries; // sorted by cell, then scan
  double myCell = 1;
  double myMaxRange = 0;
  double myMaxMean = 0;
};

// ---- network rows ----

NetLink *netFind(const NetRow &row, int other);
void netFreeRows(NetRow *rows, int n);

} // namespace sg

#endif
