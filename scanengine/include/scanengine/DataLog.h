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
  double x;        // mm
  double y;
  double th;       // radians
  double speed;    // mm/s
  double turnRate; // radians/s
  uint8_t hasSpeeds; // the line gave speed and turn rate
};

struct DataLogValues
{
  uint32_t scanId;  // range and point lines
  uint16_t sensor;
  uint16_t count;   // readings (point lines: pairs)
  uint16_t *values; // reflectances or ranges (mm)
  int16_t *points;  // point lines: count (x, y) pairs in the scanner's frame, mm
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
  double x;      // mm
  double y;
  double th;     // radians
  double height; // mm
};

struct DataLogSensorConf
{
  double startAngle; // radians
  double endAngle;
  int32_t beams;     // 0: not configured
  int32_t interlace; // 1, 2 or 4
  uint16_t rangeLimit; // mm
  uint8_t deinterlace;
};

struct DataLog
{
  FILE *stream;
  int32_t format;   // -1 unknown, 0 "2D-Scan" records, 1 "LaserOdometryLog"
  long lineNumber;  // lines read
  uint32_t laserMask; // bit i: lines of sensor i become scans
  DataLogSensor sensors[DATALOG_SENSORS];
  DataLogSensorConf conf[DATALOG_SENSORS];
  double time;      // s
  PoseGauss robot;  // current robot pose (covariance 0)
  double speed;     // mm/s
  double turnRate;  // radians/s
  // Values of the last reflectance line of each sensor, for its next data line.
  const uint16_t *pendingReflectances[DATALOG_SENSORS];
  uint16_t pendingCount[DATALOG_SENSORS];
  SgList entries;   // of DataLogEntry, in file order
  uint8_t corrected;
  uint32_t scanId;  // id of the current scan
  uint8_t idGiven;  // an id line came since the last data line
  uint8_t ownIds;   // the log's ids are not unique: counted here instead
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

#endif
