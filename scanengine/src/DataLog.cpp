#include "scanengine/DataLog.h"

#include "SgInternal.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const double DEG = M_PI / 180.0;
// Duration of one sweep of the logged scanners.
const double SWEEP_TIME = 1.0 / 75.0;

// White space as isspace() has it in the C locale, without a call per byte.
inline bool isSpace(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

const char *skipSpace(const char *p)
{
  while (isSpace(*p))
    ++p;
  return p;
}

using sg::startsWith;

using sg::shown;

// Decimal digits (at least one); the value stops growing at `cap`.
bool readDigits(const char *&p, long cap, long &value)
{
  if (!isDigit(*p))
    return false;
  long v = 0;
  for (; isDigit(*p); ++p)
    if (v < cap)
      v = v * 10 + (*p - '0');
  value = v;
  return true;
}

// word, then a sensor number 0..7, then suffix; `rest` follows the suffix.
bool sensorPrefix(const char *p, const char *word, const char *suffix, int &n, const char *&rest)
{
  if (!startsWith(p, word))
    return false;
  p += strlen(word);
  long value;
  if (!readDigits(p, 1000, value) || value > 7 || !startsWith(p, suffix))
    return false;
  n = static_cast<int>(value);
  rest = p + strlen(suffix);
  return true;
}

// Up to `max` finite numbers; how many were read.
int readDoubles(const char *p, double *out, int max)
{
  int n = 0;
  while (n < max)
  {
    char *end;
    double v = strtod(p, &end);
    if (end == p || !std::isfinite(v))
      break;
    out[n++] = v;
    p = end;
  }
  return n;
}

// A whole integer token (after blanks); false when there is none.
bool readLong(const char *&p, long &value)
{
  const char *q = p;
  while (*q == ' ' || *q == '\t')
    ++q;
  bool negative = *q == '-';
  if (*q == '-' || *q == '+')
    ++q;
  long v;
  if (!readDigits(q, 100000000, v) || (*q != '\0' && !isSpace(*q)))
    return false;
  value = negative ? -v : v;
  p = q;
  return true;
}

// An integer at the start of a text (after blanks), as "%d" reads it.
bool leadingInt(const char *p, long &value)
{
  char *end;
  errno = 0;
  long v = strtol(p, &end, 10);
  if (end == p || errno != 0 || v < INT_MIN || v > INT_MAX)
    return false;
  value = v;
  return true;
}

// An unsigned integer after blanks, up to `max`.
bool readUnsigned(const char *p, unsigned long long max, unsigned long long &value)
{
  p = skipSpace(p);
  if (!isDigit(*p))
    return false;
  unsigned long long v = 0;
  while (isDigit(*p))
  {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > max)
      return false;
    ++p;
  }
  value = v;
  return true;
}

// Reads n 16-bit values from p on, leaving p after the last one read.
// Unsigned values above 32767 are also accepted in their negative (signed)
// spelling. Returns how many were read.
int readValues(const char *&p, int n, uint16_t *out)
{
  for (int i = 0; i < n; ++i)
  {
    long v;
    if (!readLong(p, v) || v < INT16_MIN || v > UINT16_MAX)
      return i;
    out[i] = static_cast<uint16_t>(v < 0 ? v + 65536 : v);
  }
  return n;
}

int readPoints(const char *&p, int n, int16_t *out)
{
  for (int i = 0; i < 2 * n; ++i)
  {
    long v;
    if (!readLong(p, v) || v < INT16_MIN || v > INT16_MAX)
      return i;
    out[i] = static_cast<int16_t>(v);
  }
  return 2 * n;
}

DataLogEntry *newTextEntry(const char *line, size_t length)
{
  DataLogEntry *e = static_cast<DataLogEntry *>(Sgcalloc(1, sizeof(DataLogEntry)));
  if (e == nullptr)
  {
    fprintf(stderr, "DataLogEntryNew: %s\n", strerror(errno));
    return nullptr;
  }
  e->kind = DataLogText;
  e->text.line = static_cast<char *>(Sgmalloc(length + 1));
  if (e->text.line == nullptr)
  {
    fprintf(stderr, "DataLogEntryNew (line): %s\n", strerror(errno));
    Sgfree(e);
    return nullptr;
  }
  memcpy(e->text.line, line, length);
  e->text.line[length] = '\0';
  e->text.length = length;
  return e;
}

// The part of a line from `from` to its end, line end excluded, in a copy
// of its own (null when there is nothing). False when out of memory.
bool copyRest(const char *line, size_t length, const char *from, char *&rest, size_t &restLength)
{
  rest = nullptr;
  restLength = 0;
  size_t at = static_cast<size_t>(from - line);
  size_t end = length;
  if (end > at && line[end - 1] == '\n')
    --end;
  if (end > at && line[end - 1] == '\r')
    --end;
  if (end <= at)
    return true;
  rest = static_cast<char *>(Sgmalloc(end - at + 1));
  if (rest == nullptr)
  {
    fprintf(stderr, "Unable to allocate %d bytes\n", static_cast<int>(end - at + 1));
    return false;
  }
  memcpy(rest, line + at, end - at);
  rest[end - at] = '\0';
  restLength = end - at;
  return true;
}

void freeEntryPayload(DataLogEntry *e)
{
  switch (e->kind)
  {
  case DataLogText:
    Sgfree(e->text.line);
    break;
  case DataLogReflector:
  case DataLogRanges:
  case DataLogPoints:
    Sgfree(e->values.values);
    Sgfree(e->values.points);
    Sgfree(e->values.rest);
    break;
  case DataLogLoop:
    Sgfree(e->loop.name);
    break;
  default:
    break;
  }
}

// Makes a text entry a data entry (it gives up its copy of the line).
void becomeData(DataLogEntry *e, DataLogKind kind)
{
  Sgfree(e->text.line);
  memset(&e->robot, 0, sizeof(DataLogEntry) - offsetof(DataLogEntry, robot));
  e->kind = kind;
}

void clearPending(DataLog *log, int n)
{
  log->pendingReflectances[n] = nullptr;
  log->pendingCount[n] = 0;
}

void clearAllPending(DataLog *log)
{
  for (int n = 0; n < DATALOG_SENSORS; ++n)
    clearPending(log, n);
}

// A range ("lidar<n>:") or point ("scan<n>:") line of sensor n; `rest`
// follows the colon in `line`. 1 to go on, 0 on an allocation failure.
int parseData(DataLog *log, DataLogEntry *e, const char *line, size_t length, int n,
              const char *rest, bool points, Scan **out)
{
  if (!log->idGiven)
    ++log->scanId;
  log->idGiven = 0;
  const DataLogSensorConf &conf = log->conf[n];
  int beams = conf.beams;
  if (beams < 1)
    return 1; // no configuration yet: the line stays text

  uint16_t *values = nullptr;
  int16_t *pairs = nullptr;
  const char *after = rest;
  int read;
  if (points)
  {
    pairs = static_cast<int16_t *>(Sgmalloc(2 * static_cast<size_t>(beams) * sizeof(int16_t)));
    if (pairs == nullptr)
    {
      fprintf(stderr, "Unable to allocate %d points: %s\n", beams, strerror(errno));
      return 0;
    }
    read = readPoints(after, beams, pairs) / 2;
  }
  else
  {
    values = static_cast<uint16_t *>(Sgmalloc(static_cast<size_t>(beams) * sizeof(uint16_t)));
    if (values == nullptr)
    {
      fprintf(stderr, "Unable to allocate %d beams: %s\n", beams, strerror(errno));
      return 0;
    }
    read = readValues(after, beams, values);
  }

  Scan *scan = nullptr;
  if (read < beams)
    fprintf(stderr, "Incomplete entry, line %ld: %d of %d readings. Ignored.\n", log->lineNumber,
            read, beams);
  else if (log->laserMask & (1u << n))
  {
    const DataLogSensor &s = log->sensors[n];
    Pose mount = {s.x, s.y, s.th};
    const uint16_t *refl = log->pendingCount[n] >= beams ? log->pendingReflectances[n] : nullptr;
    if (points)
      scan = ScanFromPoints(beams, pairs, refl, log->time, &log->robot, &mount, conf.startAngle,
                            conf.endAngle, conf.rangeLimit);
    else
      scan = ScanFromRanges(beams, conf.interlace, conf.deinterlace, values, refl, log->time,
                            &log->robot, log->speed, log->turnRate, &mount, conf.startAngle,
                            conf.endAngle, conf.rangeLimit, SWEEP_TIME);
  }
  char *tail = nullptr;
  size_t tailLength = 0;
  if (scan != nullptr && !copyRest(line, length, after, tail, tailLength))
  {
    ScanFree(scan);
    Sgfree(values);
    Sgfree(pairs);
    return 0;
  }
  if (scan != nullptr)
  {
    scan->id = log->scanId;
    scan->guidance = log->guidance;
    scan->sensor = static_cast<uint16_t>(n);
    scan->sensorHeight = sg::clampToInt16(log->sensors[n].height);
    becomeData(e, points ? DataLogPoints : DataLogRanges);
    e->values.scanId = log->scanId;
    e->values.sensor = static_cast<uint16_t>(n);
    e->values.count = static_cast<uint16_t>(beams);
    e->values.values = values;
    e->values.points = pairs;
    e->values.rest = tail;
    e->values.restLength = tailLength;
    *out = scan;
  }
  else
  {
    Sgfree(values);
    Sgfree(pairs);
  }
  clearPending(log, n);
  return 1;
}

int parseReflector(DataLog *log, DataLogEntry *e, const char *line, size_t length, int n,
                   const char *rest)
{
  int beams = log->conf[n].beams;
  if (beams < 1)
    return 1;
  uint16_t *values =
      static_cast<uint16_t *>(Sgmalloc(static_cast<size_t>(beams) * sizeof(uint16_t)));
  if (values == nullptr)
  {
    fprintf(stderr, "Unable to allocate %d beams: %s\n", beams, strerror(errno));
    return 0;
  }
  const char *after = rest;
  int read = readValues(after, beams, values);
  if (read < beams)
  {
    fprintf(stderr, "Incomplete entry, line %ld: %d of %d readings. Ignored.\n", log->lineNumber,
            read, beams);
    Sgfree(values);
    return 1;
  }
  char *tail;
  size_t tailLength;
  if (!copyRest(line, length, after, tail, tailLength))
  {
    Sgfree(values);
    return 0;
  }
  becomeData(e, DataLogReflector);
  e->values.sensor = static_cast<uint16_t>(n);
  e->values.count = static_cast<uint16_t>(beams);
  e->values.values = values;
  e->values.rest = tail;
  e->values.restLength = tailLength;
  log->pendingReflectances[n] = values;
  log->pendingCount[n] = static_cast<uint16_t>(beams);
  return 1;
}

int parseLoop(DataLog *log, DataLogEntry *e, const char *line, Scan **out)
{
  const char *p = skipSpace(line + 5);
  uint8_t start;
  if (startsWith(p, "start"))
  {
    start = 1;
    p += 5;
  }
  else if (startsWith(p, "stop"))
  {
    start = 0;
    p += 4;
  }
  else
  {
    fprintf(stderr, "Loop is neither start nor stop, line %ld: '%s'. Ignored.\n", log->lineNumber,
            shown(line).c_str());
    return 1;
  }
  p = skipSpace(p);
  size_t length = strlen(p);
  if (length > 0 && p[length - 1] == '\n')
    --length;
  if (length > 0 && p[length - 1] == '\r')
    --length;
  char *name = static_cast<char *>(Sgmalloc(length + 1));
  if (name == nullptr)
  {
    fprintf(stderr, "Unable to allocate %d bytes\n", static_cast<int>(length + 1));
    return 0;
  }
  memcpy(name, p, length);
  name[length] = '\0';
  Scan *mark = ScanNew(0);
  if (mark == nullptr)
  {
    Sgfree(name);
    return 0;
  }
  snprintf(mark->name, sizeof(mark->name), "%s", name);
  mark->loopStart = start;
  mark->loopStop = !start;
  mark->pose = log->robot;
  becomeData(e, DataLogLoop);
  e->loop.start = start;
  e->loop.name = name;
  *out = mark;
  return 1;
}

// "lidar<n>conf:" / "scan<n>conf:": start and end angle (degrees), beam
// count and, when given, the range limit (mm).
bool parseConf(DataLog *log, int n, const char *rest)
{
  double v[2];
  if (readDoubles(rest, v, 2) < 2)
    return false;
  // Past the two angles.
  const char *p = rest;
  for (int i = 0; i < 2; ++i)
  {
    char *end;
    strtod(p, &end);
    p = end;
  }
  long beams;
  if (!readLong(p, beams))
    return false;
  long limit = -1;
  const char *q = p;
  bool haveLimit = readLong(q, limit);
  DataLogSensorConf &conf = log->conf[n];
  clearPending(log, n);
  // The count is held in 16 bits; beyond that (or a limit beyond 16 bits)
  // the sensor is left unconfigured rather than read with a cut count.
  if (beams < 1 || beams > UINT16_MAX || (haveLimit && (limit < 0 || limit > UINT16_MAX)))
  {
    fprintf(stderr,
            "Invalid sensor configuration, line %ld: %ld beams, range limit %ld. "
            "Sensor %d not configured.\n",
            log->lineNumber, beams, haveLimit ? limit : static_cast<long>(conf.rangeLimit), n);
    conf.beams = 0;
    return true;
  }
  conf.startAngle = v[0] * DEG;
  conf.endAngle = v[1] * DEG;
  conf.beams = static_cast<int32_t>(beams);
  if (haveLimit)
    conf.rangeLimit = static_cast<uint16_t>(limit);
  conf.interlace = beams > 361 ? 4 : (beams == 361 ? 2 : 1);
  return true;
}

const char *const QUIET_PREFIXES[] = {
    "cairn:",        "Cairn:",        "logTime:",        "loginfo:",    "LogInfo:",
    "loginfostrip:", "LogInfoStrip:", "SurveyReadings:", "velocities:", "robotLaser:",
    "robotLight:",   "robotGlobal:",  "lights1:",        "snapshot:",   "scan1name:",
    "scan2name:",    "scan3name:",
};

// One line of a "LaserOdometryLog": 1 to go on, 0 on a failure. A scan made
// by the line goes to *out.
int parseLine(DataLog *log, const char *line, size_t length, Scan **out)
{
  *out = nullptr;
  DataLogEntry *e = newTextEntry(line, length);
  if (e == nullptr)
    return 0;
  SgListAppend(&log->entries, &e->node);
  ++log->lineNumber;

  const char *p = skipSpace(line);
  if (*p == '\0' || *p == '#' || startsWith(p, "//"))
    return 1;

  double v[5];
  int n;
  const char *rest;
  if (startsWith(p, "time:") && readDoubles(p + 5, v, 1) == 1)
  {
    if (v[0] < log->time)
      fprintf(stderr, "At time %f log goes %f seconds backward in time, ignored!\n", v[0],
              log->time - v[0]);
    else
      log->time = v[0];
    return 1;
  }
  int count;
  if (startsWith(p, "robot:") && (count = readDoubles(p + 6, v, 5)) >= 3)
  {
    log->robot.pose = Pose{v[0], v[1], v[2] * DEG};
    if (count >= 4)
      log->speed = v[3];
    if (count == 5)
      log->turnRate = v[4] * DEG;
    becomeData(e, DataLogRobot);
    e->robot.x = v[0];
    e->robot.y = v[1];
    e->robot.th = v[2] * DEG;
    e->robot.speed = log->speed;
    e->robot.turnRate = log->turnRate;
    e->robot.hasSpeeds = count == 5;
    clearAllPending(log);
    return 1;
  }
  unsigned long long id;
  if ((startsWith(p, "scanId:") && readUnsigned(p + 7, UINT32_MAX, id)) ||
      (sensorPrefix(p, "scan", "Id:", n, rest) && readUnsigned(rest, UINT32_MAX, id)))
  {
    if (!log->ownIds)
    {
      if (id == log->scanId && log->scanId != 0)
      {
        fprintf(stderr, "Warning: scan ids are not unique, using own ones\n");
        log->ownIds = 1;
      }
      else
      {
        log->scanId = static_cast<uint32_t>(id);
        log->idGiven = 1;
      }
    }
    return 1;
  }
  if (sensorPrefix(p, "scan", ":", n, rest))
    return parseData(log, e, line, length, n, rest, true, out);
  if (sensorPrefix(p, "lidar", ":", n, rest))
    return parseData(log, e, line, length, n, rest, false, out);
  if (sensorPrefix(p, "reflector", ":", n, rest))
    return parseReflector(log, e, line, length, n, rest);
  if (startsWith(p, "loop ") || startsWith(p, "loop:"))
    return parseLoop(log, e, p, out);
  long value;
  if (startsWith(p, "guidance:") && leadingInt(p + 9, value))
  {
    log->guidance = static_cast<uint8_t>(value);
    return 1;
  }
  if (startsWith(p, "version:") && leadingInt(p + 8, value))
    return 1;
  if (startsWith(p, "gyro:"))
    return 1;
  if (sensorPrefix(p, "lidar", "pose:", n, rest) && readDoubles(rest, v, 3) == 3)
  {
    log->sensors[n] = DataLogSensor{v[0], v[1], v[2] * DEG, 0};
    return 1;
  }
  if (sensorPrefix(p, "scan", "pose:", n, rest) && readDoubles(rest, v, 4) == 4)
  {
    log->sensors[n] = DataLogSensor{v[0], v[1], v[3] * DEG, v[2]};
    return 1;
  }
  if ((sensorPrefix(p, "lidar", "conf:", n, rest) || sensorPrefix(p, "scan", "conf:", n, rest)) &&
      parseConf(log, n, rest))
    return 1;
  if (sensorPrefix(p, "lidar", "deinterlace", n, rest))
  {
    log->conf[n].deinterlace = 1;
    return 1;
  }
  for (const char *prefix : QUIET_PREFIXES)
    if (startsWith(p, prefix))
      return 1;
  fprintf(stderr, "Unknown entry, line %ld: '%s'. Ignored.\n", log->lineNumber,
          shown(line).c_str());
  return 1;
}

} // namespace

DataLog *DataLogNew(const char *path)
{
  DataLog *log = static_cast<DataLog *>(Sgcalloc(1, sizeof(DataLog)));
  if (log == nullptr)
  {
    fprintf(stderr, "DataLogNew: %s\n", strerror(errno));
    return nullptr;
  }
  log->format = -1;
  log->laserMask = 2;
  for (DataLogSensorConf &conf : log->conf)
    conf.rangeLimit = UINT16_MAX;
  SgListInit(&log->entries);
  if (path != nullptr && !DataLogOpen(log, path))
  {
    DataLogFree(log);
    return nullptr;
  }
  return log;
}

bool DataLogOpen(DataLog *log, const char *path)
{
  if (log == nullptr)
    return false;
  if (log->stream != nullptr)
  {
    fclose(log->stream);
    log->stream = nullptr;
  }
  log->stream = SgOpenStream(path, "r");
  if (log->stream == nullptr)
  {
    fprintf(stderr, "Unable to open '%s': %s\n", path != nullptr ? path : "(null)",
            strerror(path != nullptr ? errno : EINVAL));
    return false;
  }
  log->lineNumber = 0;
  int c;
  long blankLines = 0;
  while ((c = getc(log->stream)) != EOF && isspace(c))
    if (c == '\n')
      ++blankLines;
  if (c == 'L')
  {
    // The first line, read whole.
    size_t length = 0;
    bool outOfMemory = false;
    bool haveRest = sg::readLine(log->stream, log->lineBuffer, log->lineRoom, length, outOfMemory);
    if (outOfMemory)
      perror("Out of memory!\n");
    std::string first = "L";
    if (haveRest)
      first.append(log->lineBuffer, length);
    log->lineNumber = 1;
    if (outOfMemory || first.compare(0, 16, "LaserOdometryLog") != 0)
    {
      fprintf(stderr, "Invalid format on line %d: '%s'\n", 1, shown(first.c_str()).c_str());
      fclose(log->stream);
      log->stream = nullptr;
      return false;
    }
    log->format = 1;
  }
  else
  {
    if (c != EOF)
      ungetc(c, log->stream);
    log->format = 0;
    // The scan file reader counts on from here.
    log->lineNumber = blankLines;
  }
  for (DataLogSensorConf &conf : log->conf)
    conf.deinterlace = 0;
  log->speed = 0;
  log->turnRate = 0;
  log->time = 0;
  return true;
}

void DataLogFree(DataLog *log)
{
  if (log == nullptr)
    return;
  if (log->stream != nullptr)
    fclose(log->stream);
  while (SgNode *node = SgListRemoveHead(&log->entries))
  {
    DataLogEntry *e = reinterpret_cast<DataLogEntry *>(node);
    freeEntryPayload(e);
    Sgfree(e);
  }
  Sgfree(log->lineBuffer);
  Sgfree(log);
}

void DataLogSetLaserMask(DataLog *log, uint32_t mask)
{
  if (log != nullptr)
    log->laserMask = mask;
}

Scan *DataLogReadScan(DataLog *log)
{
  if (log == nullptr || log->stream == nullptr)
    return nullptr;
  if (log->format == 0)
    return ScanRead(log->stream, &log->lineNumber);
  if (log->format != 1)
  {
    fprintf(stderr, "Unknown file format!\n");
    return nullptr;
  }
  size_t length;
  bool outOfMemory;
  while (sg::readLine(log->stream, log->lineBuffer, log->lineRoom, length, outOfMemory))
  {
    Scan *scan = nullptr;
    if (parseLine(log, log->lineBuffer, length, &scan) == 0)
      return nullptr;
    if (scan != nullptr)
      return scan;
  }
  if (outOfMemory)
    perror("Out of memory!\n");
  return nullptr;
}

DataLogSensor *DataLogGetSensor(DataLog *log, int i)
{
  if (log == nullptr || i < 0 || i >= DATALOG_SENSORS)
    return nullptr;
  return &log->sensors[i];
}
