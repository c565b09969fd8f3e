#ifndef SCANENGINE_SCAN_H
#define SCANENGINE_SCAN_H

// One laser scan: a header followed by its points in one block of engine
// memory. Points hold world coordinates and the bearing and range seen from
// the scanner, sorted by bearing once a scan is built. Also the "2D-Scan"
// text file and the functions that move a scan to a new pose.

#include <cstdint>
#include <cstdio>

#include "scanengine/Pose.h"

/// Room of a scan's name, the terminating zero included.
const int SCAN_NAME_SIZE = 102;

struct ScanPoint
{
  double x; // world position, mm
  double y;
  float bearing;       // radians, relative to the scanner's heading
  float range;         // mm from the scanner
  int16_t reflectance; // 0 none; 32 or more is a reflector
  int32_t beam;        // index of the reading in its sensor line
  int32_t weight;      // readings merged into this point
  int32_t line;        // index of the line the point lies on, -1 none
};

struct Scan
{
  char name[SCAN_NAME_SIZE];
  uint8_t loopStart; // the empty scan of a "loop:" start mark
  uint8_t loopStop;  // the empty scan of a "loop:" stop mark
  uint8_t guidance;  // the log's guidance flag at the time of the scan
  int16_t rail;      // guidance rail, -1 none
  int16_t post;      // reflector post seen, -1 none
  uint32_t id;
  double time;          // seconds
  PoseGauss pose;       // robot pose and covariance
  Pose sensorPose;      // scanner mounting on the robot
  uint16_t sensor;      // 0..7
  int16_t sensorHeight; // mm
  double startAngle;    // first and last beam direction, radians
  double endAngle;
  double meanRange; // mm
  double maxRange;
  int32_t count; // points
  int32_t room;  // points the block has room for
};

/// The point array that follows the header.
inline ScanPoint *ScanPoints(Scan *scan)
{
  return reinterpret_cast<ScanPoint *>(scan + 1);
}
inline const ScanPoint *ScanPoints(const Scan *scan)
{
  return reinterpret_cast<const ScanPoint *>(scan + 1);
}

/// Readings at or beyond this range (mm, 8000 at start) are dropped by the
/// scan builders.
void ScanSetMaxRange(double range);
double ScanGetMaxRange();

/// Zero-filled scan with room for n points, rail and post -1; null (with a
/// message) when out of memory.
Scan *ScanNew(int n);
void ScanFree(Scan *scan);
/// Copies src's header and points over dst; refused (with a message) when
/// dst has no room for them.
void ScanCopy(const Scan *src, Scan *dst);
Scan *ScanDup(const Scan *scan);
void ScanArrayFree(Scan **scans, int n);
typedef void (*ScanArrayFilter)(Scan *scan, void *user);
/// Array of n + 1 entries (null-terminated) with a filtered copy of each
/// scan; copies that fail are skipped.
Scan **ScanArrayDup(Scan *const *scans, int n, ScanArrayFilter filter, void *user);
/// Keeps only runs of at least 3 points, each within 300 mm of the previous.
void ScanDropSmallClusters(Scan *scan);

/// A scan from one logged range line of n readings (mm; 0 is no echo).
/// v (mm/s) and w (rad/s) move each reading to the pose the robot had when
/// it was taken; sweep is the duration of one sweep (s).
Scan *ScanFromRanges(int n, int interlace, int deinterlace, const uint16_t *ranges,
                     const uint16_t *reflectances, double time, const PoseGauss *robot, double v,
                     double w, const Pose *sensor, double start, double end, uint16_t rangeLimit,
                     double sweep);
/// A scan from one logged point line: n (x, y) pairs in the scanner's frame
/// (mm); (0, 0) is no reading.
Scan *ScanFromPoints(int n, const int16_t *points, const uint16_t *reflectances, double time,
                     const PoseGauss *robot, const Pose *sensor, double start, double end,
                     uint16_t rangeLimit);

void ScanScannerPose(const Scan *scan, Pose *out);
double ScanScannerDistance(const Scan *a, const Scan *b);
double ScanMeanDistance(const Scan *scan, double x, double y);
double ScanAngularCoverage(const Scan *scan);
void ScanCentroid(const Scan *scan, double *mx, double *my);
double ScanContourLength(const Scan *scan);
/// qsort comparison of ScanPoints by ascending bearing.
int ScanPointCompareBearing(const void *a, const void *b);
/// Sorts the points by ascending bearing.
void ScanSortPoints(Scan *scan);

/// The next scan of a "2D-Scan" file; null at the end or on a format error.
/// `lineNumber` (optional) holds the lines of the file read before this
/// call and is advanced by the lines read, so that the messages of later
/// records name lines of the file; without it, lines count from this call.
Scan *ScanRead(FILE *stream, long *lineNumber = nullptr);
/// Writes one scan as ScanRead reads it back. A point whose bearing or
/// range is not a number is left out (with a message); a scan whose pose,
/// covariance or scanner pose is not a number is not written at all: false
/// with a message (false also for a null scan or stream).
bool ScanWrite(const Scan *scan, FILE *stream);
/// Writes n scans to one file ("-": standard output); the file is replaced
/// only when everything was written, and not when a scan could not be.
bool ScanArraySave(Scan *const *scans, int n, const char *path);

/// Placement: the points follow the pose.
void ScanShift(Scan *scan, double dx, double dy);
void ScanRotateAbout(Scan *scan, double angle, double cx, double cy);
/// Sets the pose and recomputes every point from its bearing and range.
void ScanSetPose(Scan *scan, const PoseGauss *pg);

#endif
