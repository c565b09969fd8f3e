#include "scanengine/Scan.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

std::atomic<uint32_t> theScanCounter{1};
std::atomic<double> theMaxRange{8000.0};

using sg::INF;

// Largest range used by a builder: the sensor's limit, lowered to the whole
// millimetres of the global maximum range.
int rangeCeiling(uint16_t rangeLimit)
{
  double global = theMaxRange.load();
  if (global < rangeLimit)
    return sg::clampToInt(global);
  return rangeLimit;
}

// The header every builder starts with, the range ceiling and the
// scanner's world pose. n becomes 0 when there is nothing to read.
Scan *newBuiltScan(int &n, const void *readings, double time, const PoseGauss *robot,
                   const Pose *sensor, double start, double end, uint16_t rangeLimit, int &rmax,
                   Pose &S)
{
  if (n < 0 || readings == nullptr)
    n = 0;
  Scan *scan = ScanNew(n);
  if (scan == nullptr)
    return nullptr;
  scan->id = sg::nextScanId();
  scan->time = time;
  scan->pose = robot != nullptr ? *robot : PoseGaussZero;
  snprintf(scan->name, sizeof(scan->name), "Current robot pose: %.1f %.1f %.1f", scan->pose.pose.x,
           scan->pose.pose.y, scan->pose.pose.th);
  scan->sensorPose = sensor != nullptr ? *sensor : PoseZero;
  scan->startAngle = start;
  scan->endAngle = end;
  scan->count = 0;
  rmax = rangeCeiling(rangeLimit);
  ScanScannerPose(scan, &S);
  return scan;
}

void updateRanges(Scan *scan)
{
  double sum = 0, largest = 0;
  const ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
  {
    sum += p[i].range;
    largest = std::max(largest, static_cast<double>(p[i].range));
  }
  scan->meanRange = scan->count > 0 ? sum / scan->count : 0;
  scan->maxRange = largest;
}

// Ends a built scan: ranges and the bearing order.
void finishBuilt(Scan *scan, int made)
{
  scan->count = made;
  updateRanges(scan);
  ScanSortPoints(scan);
}

ScanPoint newPoint(double x, double y, double bearing, double range, int beam,
                   const uint16_t *reflectances)
{
  ScanPoint p;
  p.x = x;
  p.y = y;
  p.bearing = static_cast<float>(bearing);
  p.range = static_cast<float>(range);
  // Reflectances are logged unsigned; the point holds a signed 16-bit value.
  p.reflectance = reflectances != nullptr
                      ? static_cast<int16_t>(std::min<int>(reflectances[beam], INT16_MAX))
                      : 0;
  p.beam = beam;
  p.weight = 1;
  p.line = -1;
  return p;
}

} // namespace

uint32_t sg::nextScanId()
{
  return theScanCounter.fetch_add(1);
}

void ScanSetMaxRange(double range)
{
  theMaxRange = range;
}

double ScanGetMaxRange()
{
  return theMaxRange.load();
}

Scan *ScanNew(int n)
{
  if (n < 0)
    n = 0;
  Scan *scan =
      static_cast<Scan *>(Sgcalloc(1, sizeof(Scan) + static_cast<size_t>(n) * sizeof(ScanPoint)));
  if (scan == nullptr)
  {
    perror("Out of memory!\n");
    return nullptr;
  }
  scan->rail = -1;
  scan->post = -1;
  scan->room = n;
  return scan;
}

void ScanFree(Scan *scan)
{
  Sgfree(scan);
}

void ScanCopy(const Scan *src, Scan *dst)
{
  if (src == nullptr || dst == nullptr || src == dst)
    return;
  if (src->count > dst->room)
  {
    fprintf(stderr, "ScanCopy: no room for %d points (room for %d)\n", src->count, dst->room);
    return;
  }
  int room = dst->room;
  memcpy(dst, src, sizeof(Scan));
  dst->room = room;
  memcpy(ScanPoints(dst), ScanPoints(src), static_cast<size_t>(src->count) * sizeof(ScanPoint));
}

Scan *ScanDup(const Scan *scan)
{
  if (scan == nullptr)
    return nullptr;
  // As ScanNew and ScanCopy make it, without zeroing what the copy fills.
  const int room = std::max(std::max(scan->room, scan->count), 0);
  const size_t points = static_cast<size_t>(room);
  Scan *dup = static_cast<Scan *>(Sgmalloc(sizeof(Scan) + points * sizeof(ScanPoint)));
  if (dup == nullptr)
  {
    perror("Out of memory!\n");
    return nullptr;
  }
  const size_t filled = static_cast<size_t>(std::max(scan->count, 0));
  memcpy(dup, scan, sizeof(Scan));
  dup->room = room;
  memcpy(ScanPoints(dup), ScanPoints(scan), filled * sizeof(ScanPoint));
  memset(ScanPoints(dup) + filled, 0, (points - filled) * sizeof(ScanPoint));
  return dup;
}

void ScanArrayFree(Scan **scans, int n)
{
  if (scans == nullptr)
    return;
  for (int i = 0; i < n; ++i)
    ScanFree(scans[i]);
  Sgfree(scans);
}

Scan **ScanArrayDup(Scan *const *scans, int n, ScanArrayFilter filter, void *user)
{
  if (n < 0)
    n = 0;
  Scan **out = static_cast<Scan **>(Sgcalloc(static_cast<size_t>(n) + 1, sizeof(Scan *)));
  if (out == nullptr)
    return nullptr;
  int made = 0;
  for (int i = 0; scans != nullptr && i < n; ++i)
  {
    Scan *dup = ScanDup(scans[i]);
    if (dup == nullptr)
      continue;
    if (filter != nullptr)
      filter(dup, user);
    out[made++] = dup;
  }
  return out;
}

void ScanDropSmallClusters(Scan *scan)
{
  if (scan == nullptr)
    return;
  ScanPoint *p = ScanPoints(scan);
  int kept = 0, start = 0;
  for (int i = 1; i <= scan->count; ++i)
  {
    bool ends = i == scan->count || hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y) > 300;
    if (!ends)
      continue;
    if (i - start >= 3)
    {
      memmove(p + kept, p + start, static_cast<size_t>(i - start) * sizeof(ScanPoint));
      kept += i - start;
    }
    start = i;
  }
  scan->count = kept;
}

Scan *ScanFromRanges(int n, int interlace, int deinterlace, const uint16_t *ranges,
                     const uint16_t *reflectances, double time, const PoseGauss *robot, double v,
                     double w, const Pose *sensor, double start, double end, uint16_t rangeLimit,
                     double sweep)
{
  int rmax;
  Pose S;
  Scan *scan = newBuiltScan(n, ranges, time, robot, sensor, start, end, rangeLimit, rmax, S);
  if (scan == nullptr || n == 0)
    return scan;
  const Pose &mount = scan->sensorPose;
  // One reading has no spacing.
  double dphi = n > 1 ? (end - start) / (n - 1) : 0;
  int m = std::max(1, interlace);
  double beamTime = dphi * sweep * interlace / (2 * M_PI);
  ScanPoint *pts = ScanPoints(scan);
  // Standing still every reading is taken from the scanner pose S: its
  // bearing is its beam direction and its range the reading.
  const bool still = v == 0 && w == 0;
  int made = 0;
  for (int i = 0; i < n; ++i)
  {
    double phi = start + i * dphi;
    if (deinterlace && i % m != 0)
      continue;
    int r = ranges[i];
    // 0 is no echo.
    if (r == 0 || r >= rmax)
      continue;
    if (still)
    {
      double a = S.th + phi;
      pts[made++] =
          newPoint(S.x + r * cos(a), S.y + r * sin(a), NormAngle(phi), r, i, reflectances);
      continue;
    }
    // The robot pose when this reading was taken (before the scan time).
    double tau = (i % m - m) * sweep + (i / m) * beamTime;
    Pose motion = {tau * v, 0, tau * w};
    Pose P;
    PoseAdd(&scan->pose.pose, &motion, &P);
    double c = cos(P.th), s = sin(P.th);
    double x = P.x + mount.x * c - mount.y * s + r * cos(P.th + mount.th + phi);
    double y = P.y + mount.x * s + mount.y * c + r * sin(P.th + mount.th + phi);
    double bearing = NormAngle(atan2(y - S.y, x - S.x) - S.th);
    pts[made++] = newPoint(x, y, bearing, hypot(x - S.x, y - S.y), i, reflectances);
  }
  finishBuilt(scan, made);
  return scan;
}

Scan *ScanFromPoints(int n, const int16_t *points, const uint16_t *reflectances, double time,
                     const PoseGauss *robot, const Pose *sensor, double start, double end,
                     uint16_t rangeLimit)
{
  int rmax;
  Pose S;
  Scan *scan = newBuiltScan(n, points, time, robot, sensor, start, end, rangeLimit, rmax, S);
  if (scan == nullptr || n == 0)
    return scan;
  ScanPoint *pts = ScanPoints(scan);
  int made = 0;
  for (int i = 0; i < n; ++i)
  {
    int px = points[2 * i], py = points[2 * i + 1];
    if (px == 0 && py == 0)
      continue;
    double r = hypot(px, py);
    if (!(r < rmax))
      continue;
    double bearing = atan2(py, px);
    pts[made++] = newPoint(S.x + r * cos(S.th + bearing), S.y + r * sin(S.th + bearing), bearing, r,
                           i, reflectances);
  }
  finishBuilt(scan, made);
  return scan;
}

void ScanScannerPose(const Scan *scan, Pose *out)
{
  if (scan == nullptr || out == nullptr)
    return;
  const Pose &p = scan->pose.pose;
  const Pose &m = scan->sensorPose;
  double c = cos(p.th), s = sin(p.th);
  Pose r = {p.x + m.x * c - m.y * s, p.y + m.x * s + m.y * c, p.th + m.th};
  *out = r;
}

double ScanScannerDistance(const Scan *a, const Scan *b)
{
  if (a == nullptr || b == nullptr)
    return INF;
  Pose pa, pb;
  ScanScannerPose(a, &pa);
  ScanScannerPose(b, &pb);
  return hypot(pa.x - pb.x, pa.y - pb.y);
}

double ScanMeanDistance(const Scan *scan, double x, double y)
{
  if (scan == nullptr || scan->count <= 0)
    return 0;
  double sum = 0;
  const ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
    sum += hypot(p[i].x - x, p[i].y - y);
  return sum / scan->count;
}

double ScanAngularCoverage(const Scan *scan)
{
  if (scan == nullptr || scan->count < 2)
    return 0;
  const double limit = 0.05235987755982988; // 3 degrees
  const ScanPoint *p = ScanPoints(scan);
  double sum = 0;
  for (int i = 1; i < scan->count; ++i)
  {
    double gap = fabs(NormAngle(static_cast<double>(p[i - 1].bearing) - p[i].bearing));
    if (gap < limit)
      sum += gap;
  }
  double wrap = fabs(NormAngle(static_cast<double>(p[scan->count - 1].bearing) - p[0].bearing));
  if (wrap < limit)
    sum += wrap;
  return std::min(sum, 2 * M_PI);
}

void ScanCentroid(const Scan *scan, double *mx, double *my)
{
  double x = INF, y = INF;
  if (scan != nullptr && scan->count > 0)
  {
    x = y = 0;
    const ScanPoint *p = ScanPoints(scan);
    for (int i = 0; i < scan->count; ++i)
    {
      x += p[i].x;
      y += p[i].y;
    }
    x /= scan->count;
    y /= scan->count;
  }
  if (mx != nullptr)
    *mx = x;
  if (my != nullptr)
    *my = y;
}

double ScanContourLength(const Scan *scan)
{
  if (scan == nullptr || scan->count < 2)
    return 0;
  const ScanPoint *p = ScanPoints(scan);
  auto dist = [p](int a, int b) { return hypot(p[a].x - p[b].x, p[a].y - p[b].y); };
  int ref = 0;
  double s = 0, total = 0;
  for (int i = 1; i < scan->count; ++i)
  {
    double c = dist(i - 1, i);
    if (c > 250)
    {
      total += s;
      s = 0;
      ref = i;
    }
    else if (s > 100)
    {
      total += s;
      ref = i - 1;
      s = c;
    }
    else
      s = dist(ref, i);
  }
  total += s;
  double closing = dist(scan->count - 1, 0);
  if (closing < 250)
    total += closing;
  return total;
}

int ScanPointCompareBearing(const void *a, const void *b)
{
  float pa = static_cast<const ScanPoint *>(a)->bearing;
  float pb = static_cast<const ScanPoint *>(b)->bearing;
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

void ScanSortPoints(Scan *scan)
{
  if (scan == nullptr || scan->count < 2)
    return;
  ScanPoint *p = ScanPoints(scan);
  // NaN bearings go last, so the order stays a strict weak ordering.
  auto before = [](const ScanPoint &a, const ScanPoint &b)
  { return a.bearing < b.bearing || (!std::isnan(a.bearing) && std::isnan(b.bearing)); };
  // Scans are mostly built in bearing order already.
  if (!std::is_sorted(p, p + scan->count, before))
    std::sort(p, p + scan->count, before);
}

void ScanShift(Scan *scan, double dx, double dy)
{
  if (scan == nullptr || (dx == 0 && dy == 0))
    return;
  scan->pose.pose.x += dx;
  scan->pose.pose.y += dy;
  ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
  {
    p[i].x += dx;
    p[i].y += dy;
  }
}

void ScanRotateAbout(Scan *scan, double angle, double cx, double cy)
{
  if (scan == nullptr || angle == 0)
    return;
  double c = cos(angle), s = sin(angle);
  auto turn = [c, s, cx, cy](double &x, double &y)
  {
    double dx = x - cx, dy = y - cy;
    x = dx * c - dy * s + cx;
    y = dx * s + dy * c + cy;
  };
  turn(scan->pose.pose.x, scan->pose.pose.y);
  scan->pose.pose.th += angle;
  ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
    turn(p[i].x, p[i].y);
}

void ScanSetPose(Scan *scan, const PoseGauss *pg)
{
  if (scan == nullptr || pg == nullptr)
    return;
  scan->pose = *pg;
  const Pose &q = pg->pose;
  const Pose &m = scan->sensorPose;
  double c = cos(q.th), s = sin(q.th);
  double sx = q.x + m.x * c - m.y * s, sy = q.y + m.x * s + m.y * c;
  ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
  {
    double a = q.th + m.th + p[i].bearing;
    p[i].x = sx + p[i].range * cos(a);
    p[i].y = sy + p[i].range * sin(a);
  }
}
