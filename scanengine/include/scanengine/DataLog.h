#ifndef SCANENGINE_DATALOG_H
#define SCANENGINE_DATALOG_H

// The scan log ("LaserOdometryLog"): read line by line, every line kept as
// an entry so that the log can be written back, and the range and point lines
// of the selected sensors turned into scans. A file without the
// "LaserOdometryLog" line is read as a sequence of "2D-Scan" records.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/SgRuntime.h"

const int DATALOG_SENSORS = 8;

enum DataLogKind
{
  DataLogText = 0,      // a line kept as read
  DataLogRobot = 1,     // "robot:" pose
  DataLogReflector = 2, // "reflector<n>:" values
  DataLogRanges = 3,    // "lidar<n>:" range line
  DataLogPoints = 4,    // "scan<n>:" point line
  DataLogLoop = 5,      // "loop:" mark
};

struct DataLogTextLine
{
  char *line;    // line end included, zero-terminated
  size_t length; // bytes (a line may hold zero bytes)
};

struct DataLogRobotPose
{
  double x; // mm
  double y;
  double th;         // radians
  double speed;      // mm/s
  double turnRate;   // radians/s
  uint8_t hasSpeeds; // the line gave speed and turn rate
};

struct DataLogValues
{
  uint32_t scanId; // range and point lines
  uint16_t sensor;
  uint16_t count;   // readings (point lines: pairs)
  uint16_t *values; // reflectances or ranges (mm)
  int16_t *points;  // point lines: count (x, y) pairs in the scanner's frame, mm
  // What followed the readings on the line, as read (line end excluded;
  // null when nothing): written back after them.
  char *rest;
  size_t restLength;
};

struct DataLogLoopMark
{
  uint8_t start; // 1 start, 0 stop
  char *name;
};

struct DataLogEntry
{
  SgNode node;
  int32_t kind; // DataLogKind
  union
  {
    DataLogTextLine text;
    DataLogRobotPose robot;
    DataLogValues values;
    DataLogLoopMark loop;
  };
};

/// Mounting of a sensor on the robot.
struct DataLogSensor
{
  double x; // mm
  double y;
  double th;     // radians
  double height; // mm
};

struct DataLogSensorConf
{
  double startAngle; // radians
  double endAngle;
  int32_t beams;       // 0: not configured
  int32_t interlace;   // 1, 2 or 4
  uint16_t rangeLimit; // mm
  uint8_t deinterlace;
};

struct DataLog
{
  FILE *stream;
  int32_t format;     // -1 unknown, 0 "2D-Scan" records, 1 "LaserOdometryLog"
  long lineNumber;    // lines read
  uint32_t laserMask; // bit i: lines of sensor i become scans
  DataLogSensor sensors[DATALOG_SENSORS];
  DataLogSensorConf conf[DATALOG_SENSORS];
  double time;     // s
  PoseGauss robot; // current robot pose (covariance 0)
  double speed;    // mm/s
  double turnRate; // radians/s
  // Values of the last reflectance line of each sensor, for its next data line.
  const uint16_t *pendingReflectances[DATALOG_SENSORS];
  uint16_t pendingCount[DATALOG_SENSORS];
  SgList entries; // of DataLogEntry, in file order
  uint8_t corrected;
  uint32_t scanId; // id of the current scan
  uint8_t idGiven; // an id line came since the last data line
  uint8_t ownIds;  // the log's ids are not unique: counted here instead
  uint8_t guidance;
  char *lineBuffer;
  size_t lineRoom;
};

/// A log with its initial values; with a path, opened (null when that
/// fails). "-" reads the standard input.
DataLog *DataLogNew(const char *path);
/// Opens a file for a log (closing the one it had); false with a message.
bool DataLogOpen(DataLog *log, const char *path);
void DataLogFree(DataLog *log);
void DataLogSetLaserMask(DataLog *log, uint32_t mask);
/// The next scan (owned by the caller, a loop mark is an empty scan); null at
/// the end or on a failure.
Scan *DataLogReadScan(DataLog *log);
/// Mounting of sensor i (0..7); null when there is none.
DataLogSensor *DataLogGetSensor(DataLog *log, int i);

/// Moves the robot poses of the log onto the registered scans (in log order,
/// each carrying its entry's id): the pose logged with a scan goes to the
/// scan's pose, those between two scans follow a correction blended along
/// the path, those after the last scan move rigidly with it. A scan of the
/// log that is not among the registered ones is reported and skipped; the
/// scans after it are still matched. Sets the corrected flag.
void DataLogCorrect(DataLog *log, Scan *const *scans, int n);
/// Corrects the robot entries from R's predecessor back to A: R was logged
/// with the scan now at Cnew, A with the one now at Cprev (null: the first
/// scan, moved rigidly).
void DataLogCorrectSegment(DataLogEntry *A, DataLogEntry *R, const Pose *Cprev, const Pose *Cnew);
/// Writes the log line for line with its robot poses (a "2D-Scan" file of
/// the scans for a scan-file sequence). The file is replaced only when
/// everything was written; "-" is the standard output. A log with a robot
/// pose that is not a number is not saved (false with a message): the log
/// reader would skip that line.
bool DataLogSave(DataLog *log, Scan *const *scans, int n, const char *path);

#endif
