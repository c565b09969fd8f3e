// The "2D-Scan" text file: one or more scans, each a header and its points.

#include "scanengine/Scan.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Blank lines and lines whose first non-blank character is '#'.
bool isSkipped(const char *line)
{
  while (isspace(static_cast<unsigned char>(*line)))
    ++line;
  return *line == '\0' || *line == '#';
}

using sg::startsWith;

using sg::shown;

// Reads n numbers after a prefix; false unless all are there and finite.
bool readNumbers(const char *text, const char *prefix, int n, double *out)
{
  if (!startsWith(text, prefix))
    return false;
  const char *p = text + strlen(prefix);
  for (int i = 0; i < n; ++i)
  {
    char *end;
    out[i] = strtod(p, &end);
    if (end == p || !std::isfinite(out[i]))
      return false;
    p = end;
  }
  return true;
}

struct LineReader
{
  FILE *stream;
  long *counter; // the caller's count of lines read from the file, or null
  char *buffer = nullptr;
  size_t room = 0;
  long number;

  LineReader(FILE *s, long *c) : stream(s), counter(c), number(c != nullptr ? *c : 0) {}
  ~LineReader()
  {
    if (counter != nullptr)
      *counter = number;
    Sgfree(buffer);
  }
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;

  // The next line that is not blank or a comment; null at the end.
  const char *next()
  {
    size_t length;
    bool outOfMemory;
    while (sg::readLine(stream, buffer, room, length, outOfMemory))
    {
      ++number;
      if (!isSkipped(buffer))
        return buffer;
    }
    if (outOfMemory)
      perror("Out of memory!\n");
    return nullptr;
  }
};

} // namespace

Scan *ScanRead(FILE *stream, long *lineNumber)
{
  if (stream == nullptr)
    return nullptr;
  LineReader reader(stream, lineNumber);
  const char *line = reader.next();
  if (line == nullptr || !startsWith(line, "2D-Scan"))
    return nullptr;

  Scan header = {};
  snprintf(header.name, sizeof(header.name), "%s", line);
  header.id = sg::nextScanId();
  header.rail = header.post = -1;
  long announced = 0;
  while ((line = reader.next()) != nullptr && !startsWith(line, "DATA"))
  {
    double v[9];
    if (readNumbers(line, "RobotPos:", 3, v))
      header.pose.pose = Pose{v[0], v[1], v[2]};
    else if (readNumbers(line, "RobotSigma:", 9, v))
      memcpy(header.pose.cov.m, v, sizeof(header.pose.cov.m));
    else if (readNumbers(line, "ScannerRelPos:", 3, v))
      header.sensorPose = Pose{v[0], v[1], v[2]};
    else if (startsWith(line, "NumPoints:"))
      announced = strtol(line + strlen("NumPoints:"), nullptr, 10);
    else
      fprintf(stderr, "Unknown (line %ld): '%s' (ignored)\n", reader.number, shown(line).c_str());
  }

  // The announced count is only a hint: room grows with the points the file
  // really holds.
  sg::Buffer<ScanPoint> points;
  const Pose &q = header.pose.pose;
  const Pose &m = header.sensorPose;
  double c = cos(q.th), s = sin(q.th);
  double sx = q.x + m.x * c - m.y * s, sy = q.y + m.x * s + m.y * c;
  double maxRange = ScanGetMaxRange();
  for (long read = 0; read < announced; ++read)
  {
    line = line != nullptr ? reader.next() : nullptr;
    if (line == nullptr)
    {
      fprintf(stderr, "Missing %ld points in scan file (ignored).\n", announced - read);
      break;
    }
    double v[2];
    if (!readNumbers(line, "", 2, v))
    {
      fprintf(stderr, "Invalid point (line %ld): '%s'\n", reader.number, shown(line).c_str());
      return nullptr;
    }
    ScanPoint p;
    p.bearing = static_cast<float>(v[0]);
    p.range = static_cast<float>(v[1]);
    if (!(p.range < maxRange))
      continue;
    double a = q.th + m.th + p.bearing;
    p.x = sx + p.range * cos(a);
    p.y = sy + p.range * sin(a);
    p.reflectance = 0;
    p.beam = static_cast<int32_t>(read);
    p.weight = 1;
    p.line = -1;
    if (read >= INT32_MAX || !points.push(p))
    {
      perror("Out of memory!\n");
      return nullptr;
    }
  }

  Scan *scan = ScanNew(static_cast<int>(points.size()));
  if (scan == nullptr)
    return nullptr;
  int room = scan->room;
  *scan = header;
  scan->room = room;
  if (points.size() > 0)
    memcpy(ScanPoints(scan), points.data(), points.size() * sizeof(ScanPoint));
  scan->count = static_cast<int32_t>(points.size());
  ScanDropSmallClusters(scan);
  ScanSortPoints(scan);
  ScanPoint *p = ScanPoints(scan);
  if (scan->count > 0)
  {
    scan->startAngle = p[0].bearing;
    scan->endAngle = p[scan->count - 1].bearing;
  }
  double sum = 0, largest = 0;
  for (int i = 0; i < scan->count; ++i)
  {
    sum += p[i].range;
    if (p[i].range > largest)
      largest = p[i].range;
  }
  scan->meanRange = scan->count > 0 ? sum / scan->count : 0;
  scan->maxRange = largest;
  return scan;
}

namespace
{

// The reader takes finite numbers only: a header line with anything else
// would be skipped and the scan read at another pose. False with a message.
bool poseIsNumber(const Scan *scan)
{
  const PoseGauss &pg = scan->pose;
  bool ok = true;
  for (double v : {pg.pose.x, pg.pose.y, pg.pose.th, scan->sensorPose.x, scan->sensorPose.y,
                   scan->sensorPose.th})
    ok = ok && std::isfinite(v);
  for (int i = 0; i < 9; ++i)
    ok = ok && std::isfinite(pg.cov.m[i]);
  if (!ok)
    fprintf(stderr, "ScanWrite: scan %lu not written: its pose is not a number\n",
            static_cast<unsigned long>(scan->id));
  return ok;
}

// A point line that is not two numbers would make the reader drop the scan.
bool pointIsNumber(const ScanPoint &p)
{
  return std::isfinite(p.bearing) && std::isfinite(p.range);
}

} // namespace

bool ScanWrite(const Scan *scan, FILE *stream)
{
  if (scan == nullptr || stream == nullptr || !poseIsNumber(scan))
    return false;
  const PoseGauss &pg = scan->pose;
  const double *m = pg.cov.m;
  const ScanPoint *p = ScanPoints(scan);
  long kept = 0;
  for (int i = 0; i < scan->count; ++i)
    kept += pointIsNumber(p[i]) ? 1 : 0;
  if (kept < scan->count)
    fprintf(stderr, "ScanWrite: scan %lu: %ld points left out: not a number\n",
            static_cast<unsigned long>(scan->id), scan->count - kept);
  fprintf(stream, "# Created by Zarvek's Scanforge\n");
  fprintf(stream, "2D-Scan\n");
  fprintf(stream, "RobotPos: %g %g %.6f\n", pg.pose.x, pg.pose.y, pg.pose.th);
  fprintf(stream, "RobotSigma: %g %g %g %g %g %g %g %g %g\n", m[0], m[1], m[2], m[3], m[4], m[5],
          m[6], m[7], m[8]);
  fprintf(stream, "ScannerRelPos: %g %g %g\n", scan->sensorPose.x, scan->sensorPose.y,
          scan->sensorPose.th);
  fprintf(stream, "NumPoints: %ld\n", kept);
  fprintf(stream, "DATA\n");
  for (int i = 0; i < scan->count; ++i)
    if (pointIsNumber(p[i]))
      fprintf(stream, "%.6f %g\n", NormAngle(p[i].bearing), static_cast<double>(p[i].range));
  return true;
}

bool ScanArraySave(Scan *const *scans, int n, const char *path)
{
  sg::SaveFile file;
  if (!sg::saveOpen(file, path))
    return false;
  // Every scan is checked before anything is written ("-" cannot be undone).
  for (int i = 0; scans != nullptr && i < n; ++i)
    if (scans[i] != nullptr && !poseIsNumber(scans[i]))
    {
      fprintf(stderr, "ScanArraySave: '%s' not saved\n", path);
      sg::saveAbort(file);
      return false;
    }
  for (int i = 0; scans != nullptr && i < n; ++i)
    ScanWrite(scans[i], file.stream);
  return sg::saveClose(file);
}
