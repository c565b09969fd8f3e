#include "scanengine/LineScan.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

const LineKindParams KINDS[LINE_KINDS] = {
    {250, 500, 7, 150, 30, false},  // main direction of a scan
    {250, 500, 7, 150, 30, false},  // scan matching
    {400, 500, 10, 250, 30, false}, // no user
    {200, 250, 15, 250, 40, false}, // no user
    {150, 200, 12, 150, 15, true},  // map lines
    {50, 200, 5, 200, 40, true},    // reflector lines
};

double dist(const ScanPoint &p, const ScanPoint &q)
{
  double dx = p.x - q.x, dy = p.y - q.y;
  return sqrt(dx * dx + dy * dy);
}

double lineValue(const ScanPoint &p, double a, double b, double c)
{
  return a * p.x + b * p.y + c;
}

// Work of the split-and-fit, kept on an explicit stack so that a long run of
// splits cannot exhaust the call stack: fit a run, or append a line found.
struct Task
{
  bool emit;
  int first;
  int last;
  ScanLine line;
};

class SplitAndFit
{
public:
  SplitAndFit(LineScan *lines, ScanPoint *points, const LineKindParams &kind, int kindNo)
      : myLines(lines), myPoints(points), myKind(kind), myKindNo(kindNo)
  {
  }

  void run(int first, int last)
  {
    if (!pushRun(first, last))
      return;
    while (myTasks.size() > 0)
    {
      Task task = myTasks[myTasks.size() - 1];
      myTasks.resize(myTasks.size() - 1);
      if (task.emit)
        emit(task.line);
      else if (!fitRun(task.first, task.last))
        return;
    }
  }

private:
  bool push(const Task &task)
  {
    if (myTasks.push(task))
      return true;
    perror("Out of memory!\n");
    return false;
  }
  bool pushRun(int first, int last) { return push(Task{false, first, last, ScanLine()}); }

  void emit(const ScanLine &line)
  {
    if (myLines->count >= myLines->room)
      return;
    int index = myLines->count++;
    LineScanLines(myLines)[index] = line;
    for (int i = line.first; i <= line.last; ++i)
      myPoints[i].line = index;
  }

  // One run first..last; false when out of memory.
  bool fitRun(int first, int last)
  {
    const ScanPoint *p = myPoints;
    const int minPoints = myKind.minPoints;
    const double K = static_cast<double>(myKind.fitDist) * myKind.fitDist;

    // Chord from the first to the last point.
    double l = dist(p[first], p[last]);
    if (l < myKind.minLength)
      return true;
    double ca = (p[last].y - p[first].y) / l, cb = (p[first].x - p[last].x) / l;
    double cc = -(ca * p[first].x + cb * p[first].y);
    int n = last - first + 1;
    double dmax;
    int k = first + LineFarthestPoint(p + first, n, ca, cb, cc, &dmax);

    int h = -1; // split point
    if (dmax <= myKind.splitDist)
    {
      double a, b, c;
      LineFit(p + first, n, &a, &b, &c);
      double R = 0;
      auto sq = [&](int i)
      {
        double d = lineValue(p[i], a, b, c);
        return d * d;
      };
      int s = first;
      while (s < last)
      {
        double r = sq(s);
        R += r;
        if (r < K / 2)
          break;
        ++s;
      }
      int e = last;
      while (e > s)
      {
        double r = sq(e);
        R += r;
        if (r < K / 2)
          break;
        --e;
      }
      bool split = e - s + 1 < minPoints - 2;
      int H = -1;
      if (!split)
      {
        for (int i = s + 1; i <= e - 1; ++i)
        {
          double r = sq(i);
          R += r;
          if (H < 0 && r > 16 * K)
            H = i;
        }
        split = R / n > K;
      }
      if (!split && H >= 0)
        h = H;
      else if (!split && myKind.sideBalance && LineSideBias(p + s, e - s + 1, k - s, a, b, c))
        split = true;
      if (!split && h < 0)
        return accept(first, last, s, e, a, b, c, R / n);
    }
    if (h < 0)
      h = first + LineSplitIndex(p + first, n, k - first, ca, cb, cc, myKindNo);
    // The head first, then the rest of the run from the split point on.
    if (last - h + 1 >= minPoints && !pushRun(h, last))
      return false;
    if (h - first + 1 >= minPoints && !pushRun(first, h))
      return false;
    return true;
  }

  bool accept(int first, int last, int s, int e, double a, double b, double c, double mse)
  {
    const ScanPoint *p = myPoints;
    int n = last - first + 1;
    if (n - (e - s + 1) > 3 && e - s + 1 >= 2)
      LineFit(p + s, e - s + 1, &a, &b, &c);
    // Lines of the head, this line, then lines of the tail.
    if (last - e + 1 >= myKind.minPoints && !pushRun(e, last))
      return false;
    double ds = lineValue(p[s], a, b, c), de = lineValue(p[e], a, b, c);
    ScanLine line;
    line.first = s;
    line.last = e;
    line.x1 = p[s].x - ds * a;
    line.y1 = p[s].y - ds * b;
    line.x2 = p[e].x - de * a;
    line.y2 = p[e].y - de * b;
    line.length = hypot(line.x2 - line.x1, line.y2 - line.y1);
    line.spacing = e > s ? line.length / (e - s) : 0;
    line.a = a;
    line.b = b;
    line.c = c;
    line.mse = mse;
    line.link = -1;
    if (line.length >= myKind.minLength && !push(Task{true, s, e, line}))
      return false;
    if (s - first + 1 >= myKind.minPoints && !pushRun(first, s))
      return false;
    return true;
  }

  LineScan *myLines;
  ScanPoint *myPoints;
  const LineKindParams &myKind;
  int myKindNo;
  sg::Buffer<Task> myTasks;
};

} // namespace

const LineKindParams *LineKind(int kind)
{
  return kind >= 0 && kind < LINE_KINDS ? &KINDS[kind] : nullptr;
}

LineScan *LineScanNew(const Scan *scan, int room)
{
  if (room < 0)
    room = 0;
  LineScan *ls = static_cast<LineScan *>(
      Sgcalloc(1, sizeof(LineScan) + static_cast<size_t>(room) * sizeof(ScanLine)));
  if (ls == nullptr)
  {
    perror("Out of memory!\n");
    return nullptr;
  }
  if (scan != nullptr)
  {
    memcpy(ls->name, scan->name, sizeof(ls->name));
    ls->name[sizeof(ls->name) - 1] = '\0';
    ls->pose = scan->pose;
  }
  ls->room = room;
  return ls;
}

LineScan *LineScanExtract(Scan *scan, int kind)
{
  const LineKindParams *params = LineKind(kind);
  if (scan == nullptr || params == nullptr)
    return nullptr;
  LineScan *ls = LineScanNew(scan, scan->count);
  if (ls == nullptr || scan->count <= 0)
    return ls;
  ScanPoint *p = ScanPoints(scan);
  for (int i = 0; i < scan->count; ++i)
    p[i].line = -1;

  SplitAndFit fitter(ls, p, *params, kind);
  int start = 0;
  double g = 0;
  for (int i = 1; i < scan->count; ++i)
  {
    double d = std::max(10.0, dist(p[i - 1], p[i]));
    // A run ends at a gap, or where the point spacing changes tenfold.
    if (d > params->maxGap || (start + 1 < i && (g / d > 10 || g / d < 0.1)))
    {
      if (i - start >= params->minPoints)
        fitter.run(start, i - 1);
      start = i;
    }
    g = start < i - 1 ? (d + g) / 2 : d;
  }
  if (scan->count - start >= params->minPoints)
    fitter.run(start, scan->count - 1);
  return ls;
}

bool LineFit(const ScanPoint *points, int n, double *a, double *b, double *c)
{
  if (points == nullptr || n < 1 || a == nullptr || b == nullptr || c == nullptr)
    return false;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < n; ++i)
  {
    const ScanPoint &p = points[i];
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    syy += p.y * p.y;
    sxy += p.x * p.y;
  }
  double cxx = sxx - sx * sx / n, cyy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
  double phi = atan2(-2 * cxy, cyy - cxx);
  double na = cos(phi / 2), nb = sin(phi / 2);
  if ((points[n - 1].x - points[0].x) * nb - (points[n - 1].y - points[0].y) * na > 0)
  {
    na = -na;
    nb = -nb;
  }
  *a = na;
  *b = nb;
  *c = -(na * sx + nb * sy) / n;
  return true;
}

double LineMeanSquareDist(const ScanPoint *points, int n, double a, double b, double c)
{
  if (points == nullptr || n < 1)
    return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i)
  {
    double d = lineValue(points[i], a, b, c);
    sum += d * d;
  }
  return sum / n;
}

int LineFarthestPoint(const ScanPoint *points, int n, double a, double b, double c, double *dmax)
{
  int best = 1;
  double largest = 0;
  if (points != nullptr && n > 2)
  {
    largest = -1;
    for (int i = 1; i <= n - 2; ++i)
    {
      double d = fabs(lineValue(points[i], a, b, c));
      if (d > largest)
      {
        largest = d;
        best = i;
      }
    }
  }
  if (dmax != nullptr)
    *dmax = largest;
  return best;
}

int LineSplitIndex(const ScanPoint *points, int n, int k, double a, double b, double c, int kind)
{
  const LineKindParams *params = LineKind(kind);
  if (points == nullptr || params == nullptr || k < 0 || k >= n)
    return k;
  double dk = fabs(lineValue(points[k], a, b, c));
  double t = std::max(dk - params->fitDist / 2.0, 0.8 * dk);
  if (dist(points[k], points[0]) < dist(points[k], points[n - 1]))
  {
    for (int i = 1; i <= k - 1; ++i)
      if (fabs(lineValue(points[i], a, b, c)) > t)
        return i;
  }
  else
  {
    for (int i = n - 2; i >= k + 1; --i)
      if (fabs(lineValue(points[i], a, b, c)) > t)
        return i;
  }
  return k;
}

bool LineSideBias(const ScanPoint *points, int m, int k, double a, double b, double c)
{
  if (points == nullptr)
    return false;
  auto biased = [&](int from, int to)
  {
    int p = 0, q = 0;
    for (int i = std::max(from, 0); i < std::min(to, m); ++i)
    {
      double d = lineValue(points[i], a, b, c);
      if (d > 0.01)
        ++p;
      else if (d < -0.01)
        ++q;
    }
    return (q > 2 && 2 * p < q) || (p > 2 && 2 * q < p);
  };
  if (biased(0, k))
    return true;
  return k + 1 < m && biased(k + 1, m);
}

void LineSplitAndFit(LineScan *lines, ScanPoint *points, int first, int last, int kind)
{
  const LineKindParams *params = LineKind(kind);
  if (lines == nullptr || points == nullptr || params == nullptr || first < 0 || last <= first)
    return;
  SplitAndFit(lines, points, *params, kind).run(first, last);
}

double LineDistance(const ScanLine *line, double x, double y)
{
  if (line == nullptr)
    return 0;
  double dx = line->x2 - line->x1, dy = line->y2 - line->y1;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - line->x1) * dx + (y - line->y1) * dy) / len2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  return hypot(x - (line->x1 + t * dx), y - (line->y1 + t * dy));
}
