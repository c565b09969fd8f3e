#ifndef SCANENGINE_LINESCAN_H
#define SCANENGINE_LINESCAN_H

// Straight lines fitted to a scan's bearing-ordered points by a recursive
// split-and-fit. The kind selects the parameters: 0 main direction, 1 scan
// matching, 2 and 3 unused, 4 map lines, 5 reflector lines.

#include <cstdint>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"

struct ScanLine
{
  int32_t first; // points the line was fitted to (inclusive)
  int32_t last;
  double x1; // end points: the projections of the first and last point
  double y1;
  double x2;
  double y2;
  double length;  // mm
  double spacing; // mean distance between neighbouring points, mm
  double a;       // a x + b y + c = 0, (a, b) a unit normal
  double b;
  double c;
  double mse;   // mean squared distance of the points, mm^2
  int32_t link; // line whose start follows this line's end, -1 none
};

struct LineScan
{
  char name[SCAN_NAME_SIZE];
  PoseGauss pose;
  int32_t count; // lines
  int32_t room;  // lines the block has room for
};

inline ScanLine *LineScanLines(LineScan *ls)
{
  return reinterpret_cast<ScanLine *>(ls + 1);
}
inline const ScanLine *LineScanLines(const LineScan *ls)
{
  return reinterpret_cast<const ScanLine *>(ls + 1);
}

/// Parameters of one kind of extraction (mm, except the counts).
struct LineKindParams
{
  int minLength; // shortest line
  int maxGap;    // largest gap between neighbours in a run
  int minPoints;
  int splitDist; // farthest point from the chord before a split
  int fitDist;   // F: the fit's distance scale
  bool sideBalance;
};

const int LINE_KINDS = 6;
/// The parameters of a kind (0..5); null for another value.
const LineKindParams *LineKind(int kind);

/// An empty line scan (name and pose of the scan) with room for `room`
/// lines; freed with Sgfree.
LineScan *LineScanNew(const Scan *scan, int room);
/// The lines of a scan; sets every point's `line` (-1 on no line). Null for
/// a null scan or a kind outside 0..5. Freed with Sgfree.
LineScan *LineScanExtract(Scan *scan, int kind);
/// Total least-squares line through n points; (-b, a) runs from the first
/// towards the last point. False when an output is null or n < 1.
bool LineFit(const ScanPoint *points, int n, double *a, double *b, double *c);
double LineMeanSquareDist(const ScanPoint *points, int n, double a, double b, double c);
/// Interior point (1 .. n-2) farthest from the line; 1 and 0 when n <= 2.
int LineFarthestPoint(const ScanPoint *points, int n, double a, double b, double c, double *dmax);
int LineSplitIndex(const ScanPoint *points, int n, int k, double a, double b, double c, int kind);
bool LineSideBias(const ScanPoint *points, int m, int k, double a, double b, double c);
/// Appends the lines found in points first..last to the line scan (within
/// its room).
void LineSplitAndFit(LineScan *lines, ScanPoint *points, int first, int last, int kind);
/// Distance of (x, y) from the line's segment.
double LineDistance(const ScanLine *line, double x, double y);

// ---- lines of many scans ----

/// The merged lines of n scans (the map's lines with kind 4, reflector
/// lines with kind 5). Sets every input point's `line` to its merged line
/// (points on no line: the nearest one). With compositeOut the composite
/// scan (the points of all scans grouped line by line) is handed over,
/// otherwise freed. Null when n <= 0 or out of memory. Freed with Sgfree.
LineScan *LineScanComposite(Scan *const *scans, int n, int kind, Scan **compositeOut);
/// LineScanComposite and then LineScanAlignMainDir with the composite scan
/// (modulo m), in one, without copying the scans' points into a composite
/// scan. The main direction goes to mainDirOut (may be null; +infinity when
/// nothing was turned).
LineScan *LineScanCompositeAligned(Scan *const *scans, int n, int kind, double m,
                                   double *mainDirOut);
/// Merges lines whose point ranges refer to `scan` and that continue or
/// overlap one another; reorders the scan's points. map (may be null)
/// receives for each old line index the new one.
void LineScanMergeLines(LineScan *lineScan, Scan *scan, int kind, int *map);
/// The dominant line direction modulo m (radians; +infinity when no group
/// of lines within the tolerance is longer than 4000 mm in total), with its
/// total length in weightOut (may be null).
double LineScanMainDir(const LineScan *lineScan, double m, double tolerance, double *weightOut);
/// Turns the lines within 0.075 m of the main direction onto it, each about
/// its middle (the centroid of its points when `scan` is given). Returns the
/// main direction (+infinity: nothing changed).
double LineScanAlignMainDir(LineScan *lineScan, const Scan *scan, double m);
/// Extends or trims lines to their corners and draws line ends towards the
/// nearest following line start (setting `link`).
void LineScanConnectCorners(LineScan *lineScan);
double LineScanTotalLength(const LineScan *lineScan);

#endif
