#include "scanengine/PoseProb.h"

#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

const double DEG10 = 0.17453292519943295;
const double TURNED_ANGLE = 0.5235987755982988;

// Cells of one axis for an extent.
int64_t axisCells(double extent, double cell)
{
  if (!(cell > 0) || !std::isfinite(extent / cell))
    return -1;
  double n = floor(extent / cell + 0.5) + 1;
  return n < 1 || n > 1e12 ? -1 : static_cast<int64_t>(n);
}

inline size_t cellIndex(const PoseGrid *g, int ix, int iy, int ith)
{
  return static_cast<size_t>(ix) +
         static_cast<size_t>(g->nx) * (static_cast<size_t>(iy) + static_cast<size_t>(g->ny) * ith);
}

// Cells cleared between two looks at a stop (4 MB).
const size_t FILL_AT_ONCE = size_t(1) << 20;

size_t cellCount(const PoseGrid *g)
{
  return static_cast<size_t>(g->nx) * static_cast<size_t>(g->ny) * static_cast<size_t>(g->nth);
}

} // namespace

PoseProb *PoseProbNew(int kind, double cellX, double cellY, double cellTh, int samples)
{
  PoseProb *h = static_cast<PoseProb *>(Sgcalloc(1, sizeof(PoseProb)));
  if (h == nullptr)
  {
    perror("Sgcalloc pose prob");
    return nullptr;
  }
  h->kind = static_cast<int16_t>(kind);
  if (kind == PoseProbGrid)
  {
    h->data = PoseGridNew(cellX, cellY, cellTh, 0, 0, 0);
    if (h->data == nullptr)
    {
      Sgfree(h);
      return nullptr;
    }
  }
  else if (kind == PoseProbSamples)
  {
    h->data = samples > 0 ? Sgcalloc(static_cast<size_t>(samples), sizeof(PoseSample)) : nullptr;
    if (h->data == nullptr)
    {
      perror("Sgcalloc pose samples");
      Sgfree(h);
      return nullptr;
    }
    h->samples = samples;
  }
  return h;
}

void PoseProbFree(PoseProb *handle)
{
  if (handle == nullptr)
    return;
  if (handle->kind == PoseProbGrid && handle->data != nullptr)
    Sgfree(static_cast<PoseGrid *>(handle->data)->cells);
  if (handle->kind == PoseProbGrid || handle->kind == PoseProbSamples)
    Sgfree(handle->data);
  Sgfree(handle);
}

PoseGrid *PoseProbGetGrid(PoseProb *handle)
{
  return handle != nullptr && handle->kind == PoseProbGrid ? static_cast<PoseGrid *>(handle->data)
                                                           : nullptr;
}

PoseSample *PoseProbGetSamples(PoseProb *handle)
{
  return handle != nullptr && handle->kind == PoseProbSamples
             ? static_cast<PoseSample *>(handle->data)
             : nullptr;
}

void PoseSearchBox(const PoseGauss *pose, double k, double *minX, double *minY, double *minTh,
                   double *extX, double *extY, double *extTh)
{
  const PoseGauss &p = pose != nullptr ? *pose : PoseGaussZero;
  const double *c = p.cov.m;
  double a, b, alpha;
  GetEllipseParams(c[0], c[1], c[3], c[4], &a, &b, &alpha);
  double hx = (fabs(cos(alpha) * a) + fabs(sin(alpha) * b)) * k;
  double hy = (fabs(sin(alpha) * a) + fabs(cos(alpha) * b)) * k;
  double g = std::min(sqrt(std::max(c[8], 0.0)) * k, M_PI);
  if (minX != nullptr)
    *minX = p.pose.x - hx;
  if (minY != nullptr)
    *minY = p.pose.y - hy;
  if (minTh != nullptr)
    *minTh = NormAngle(p.pose.th - g);
  if (extX != nullptr)
    *extX = 2 * hx;
  if (extY != nullptr)
    *extY = 2 * hy;
  if (extTh != nullptr)
    *extTh = 2 * g;
}

PoseGrid *PoseGridNew(double cellX, double cellY, double cellTh, double minX, double minY,
                      double minTh)
{
  PoseGrid *g = static_cast<PoseGrid *>(Sgcalloc(1, sizeof(PoseGrid)));
  if (g == nullptr)
  {
    perror("Sgmalloc PoseGrid");
    return nullptr;
  }
  g->cellX = cellX;
  g->cellY = cellY;
  g->cellTh = cellTh;
  g->minX = minX;
  g->minY = minY;
  g->minTh = minTh;
  return g;
}

bool PoseGridResize(PoseGrid *grid, double extX, double extY, double extTh)
{
  if (grid == nullptr)
    return false;
  int64_t nx = axisCells(extX, grid->cellX), ny = axisCells(extY, grid->cellY),
          nth = axisCells(extTh, grid->cellTh);
  if (nx < 1 || ny < 1 || nth < 1 || nx > POSE_GRID_MAX_CELLS || ny > POSE_GRID_MAX_CELLS ||
      nth > POSE_GRID_MAX_CELLS || nx * ny > POSE_GRID_MAX_CELLS ||
      nx * ny * nth > POSE_GRID_MAX_CELLS)
  {
    fprintf(stderr, "PoseGridResize: a grid for %g x %g mm x %g rad is too large, not resized\n",
            extX, extY, extTh);
    return false;
  }
  if (nx == grid->nx && ny == grid->ny && nth == grid->nth && grid->cells != nullptr)
    return true;
  float *cells = static_cast<float *>(Sgmalloc(static_cast<size_t>(nx * ny * nth) * sizeof(float)));
  if (cells == nullptr)
  {
    perror("resize pose grid");
    return false;
  }
  Sgfree(grid->cells);
  grid->cells = cells;
  grid->nx = static_cast<int32_t>(nx);
  grid->ny = static_cast<int32_t>(ny);
  grid->nth = static_cast<int32_t>(nth);
  return true;
}

bool PoseGridInit(PoseGrid *grid, const PoseGauss *predicted, double chi2, Scan *const *mapScans,
                  int n, const std::function<bool()> &stopWanted)
{
  if (grid == nullptr || predicted == nullptr)
    return true;
  const auto stopAsked = [&stopWanted] { return stopWanted && stopWanted(); };
  const PoseGauss &P = *predicted;
  double boxX, boxY, minTh, extX, extY, extTh;
  PoseSearchBox(&P, sqrt(chi2), &boxX, &boxY, &minTh, &extX, &extY, &extTh);
  double hx = extX / 2, hy = extY / 2;

  // The box of the map scans.
  const double INF = std::numeric_limits<double>::infinity();
  double mapMinX = INF, mapMinY = INF, mapMaxX = -INF, mapMaxY = -INF;
  for (int k = 0; mapScans != nullptr && k < n; ++k)
  {
    const Scan *s = mapScans[k];
    if (s == nullptr)
      continue;
    double cx, cy;
    ScanCentroid(s, &cx, &cy);
    double r = ScanMeanDistance(s, cx, cy);
    mapMinX = std::min(mapMinX, s->pose.pose.x - r);
    mapMaxX = std::max(mapMaxX, s->pose.pose.x + r);
    mapMinY = std::min(mapMinY, s->pose.pose.y - r);
    mapMaxY = std::max(mapMaxY, s->pose.pose.y + r);
  }
  double minX = std::max(mapMinX, P.pose.x - hx), maxX = std::min(mapMaxX, P.pose.x + hx);
  double minY = std::max(mapMinY, P.pose.y - hy), maxY = std::min(mapMaxY, P.pose.y + hy);
  if (!(maxX >= minX) || !(maxY >= minY))
  {
    // The map lies outside the search box: nothing can be seeded.
    minX = maxX = P.pose.x;
    minY = maxY = P.pose.y;
  }
  bool sized = PoseGridResize(grid, maxX - minX, maxY - minY, extTh);
  if (grid->cells != nullptr)
  {
    // A large grid is cleared in parts, with a look at the stop between.
    const size_t count = cellCount(grid);
    for (size_t at = 0; at < count; at += FILL_AT_ONCE)
    {
      if (at > 0 && stopAsked())
        return false;
      std::fill(grid->cells + at, grid->cells + std::min(count, at + FILL_AT_ONCE), 0.0f);
    }
  }
  if (!sized)
    return true;
  grid->minX = minX;
  grid->minY = minY;
  grid->minTh = minTh;

  const int half = grid->nth / 2;
  for (int k = 0; mapScans != nullptr && k < n; ++k)
  {
    if (k % 16 == 15 && stopAsked())
      return false;
    const Scan *s = mapScans[k];
    if (s == nullptr || s->count <= 0)
      continue;
    double sx = s->pose.pose.x, sy = s->pose.pose.y;
    double cx, cy;
    ScanCentroid(s, &cx, &cy);
    double r = ScanMeanDistance(s, cx, cy);
    Matrix3 M = s->pose.cov;
    Matrix3Symmetrize(&M);
    if (!Matrix3Inverse(&M) || !(M.m[8] > 0))
      continue;
    int x0 = static_cast<int>(floor((sx - r - minX) / grid->cellX + 0.5));
    int y0 = static_cast<int>(floor((sy - r - minY) / grid->cellY + 0.5));
    int x1 = std::min(grid->nx, x0 + static_cast<int>(floor(2 * r / grid->cellX + 0.5)));
    int y1 = std::min(grid->ny, y0 + static_cast<int>(floor(2 * r / grid->cellY + 0.5)));
    for (int iy = std::max(0, y0); iy < y1; ++iy)
      for (int ix = std::max(0, x0); ix < x1; ++ix)
      {
        double x = minX + ix * grid->cellX, y = minY + iy * grid->cellY;
        if ((x - sx) * (x - sx) + (y - sy) * (y - sy) >= r * r)
          continue;
        double dx = x - P.pose.x, dy = y - P.pose.y;
        double U = (chi2 - (M.m[0] * dx * dx + 2 * M.m[1] * dx * dy + M.m[4] * dy * dy)) / M.m[8];
        if (!(U > 0))
          continue;
        int h = static_cast<int>(std::min(floor(sqrt(U) / grid->cellTh + 0.5), 1e9));
        int X = std::min(h, half);
        for (int ith = half - X; ith < half + X; ++ith)
          grid->cells[cellIndex(grid, ix, iy, ith)] = 1.0f;
      }
  }
  return true;
}

double PoseGridMax(const PoseGrid *grid, int *ix, int *iy, int *ith)
{
  double best = 0;
  int bx = 0, by = 0, bth = 0;
  if (grid != nullptr && grid->cells != nullptr)
  {
    size_t i = 0;
    for (int t = 0; t < grid->nth; ++t)
      for (int y = 0; y < grid->ny; ++y)
        for (int x = 0; x < grid->nx; ++x, ++i)
          if (grid->cells[i] > best)
          {
            best = grid->cells[i];
            bx = x;
            by = y;
            bth = t;
          }
  }
  if (ix != nullptr)
    *ix = bx;
  if (iy != nullptr)
    *iy = by;
  if (ith != nullptr)
    *ith = bth;
  return best;
}

double PoseGridEstimate(const PoseGrid *grid, PoseGauss *out, double *secondPeak, int *atBorder)
{
  if (atBorder != nullptr)
    *atBorder = 0;
  if (grid == nullptr)
    return -1;
  int mx, my, mth;
  double v = PoseGridMax(grid, &mx, &my, &mth);
  if (grid->cells == nullptr)
  {
    if (out != nullptr)
      *out = PoseGaussZero;
    if (secondPeak != nullptr)
      *secondPeak = 0;
    return v;
  }
  auto cell = [grid](int x, int y, int t) { return grid->cells[cellIndex(grid, x, y, t)]; };
  if (atBorder != nullptr)
  {
    bool border = mx < 1 || mx >= grid->nx - 1 || my < 1 || my >= grid->ny - 1;
    if (!border)
      border = cell(mx - 1, my - 1, mth) <= 0 || cell(mx, my - 1, mth) <= 0 ||
               cell(mx - 1, my, mth) <= 0 || cell(mx, my, mth) <= 0;
    *atBorder = border ? 1 : 0;
  }

  int wx = static_cast<int>(floor(500 / grid->cellX + 0.5)) + 1;
  int wy = static_cast<int>(floor(500 / grid->cellY + 0.5)) + 1;
  int wth = static_cast<int>(floor(DEG10 / grid->cellTh + 0.5)) + 1;
  int x0 = std::max(0, mx - wx), x1 = std::min(grid->nx, mx + wx);
  int y0 = std::max(0, my - wy), y1 = std::min(grid->ny, my + wy);
  int t0 = std::max(0, mth - wth), t1 = std::min(grid->nth, mth + wth);
  double cx = grid->minX + mx * grid->cellX, cy = grid->minY + my * grid->cellY;
  auto near = [&](double x, double y)
  { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 250000; };

  // Visits the cells of the window within 500 mm of the maximum.
  auto forWindow = [&](auto visit)
  {
    for (int t = t0; t < t1; ++t)
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
          double px = grid->minX + x * grid->cellX, py = grid->minY + y * grid->cellY;
          if (near(px, py))
            visit(px, py, grid->minTh + t * grid->cellTh, static_cast<double>(cell(x, y, t)));
        }
  };
  double S = 0, sx = 0, sy = 0, sth = 0;
  forWindow(
      [&](double px, double py, double th, double w)
      {
        S += w;
        sx += w * px;
        sy += w * py;
        sth += w * th;
      });
  PoseGauss est = PoseGaussZero;
  Pose test = {cx, cy, grid->minTh + mth * grid->cellTh};
  if (S > 1e-8)
  {
    double ex = sx / S, ey = sy / S, eth = sth / S;
    double C[9] = {0};
    forWindow(
        [&](double px, double py, double th, double w)
        {
          double d[3] = {px - ex, py - ey, th - eth};
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
              C[i * 3 + j] += w * d[i] * d[j];
        });
    est.pose = Pose{ex, ey, eth};
    for (int i = 0; i < 9; ++i)
      est.cov.m[i] = C[i] / (20 * S);
    Matrix3Symmetrize(&est.cov);
    test = est.pose;
  }
  else
    est.pose = Pose{sx, sy, sth};
  if (out != nullptr)
    *out = est;

  if (secondPeak != nullptr)
  {
    double second = 0;
    size_t i = 0;
    for (int t = 0; t < grid->nth; ++t)
    {
      double th = grid->minTh + t * grid->cellTh;
      bool turned = fabs(NormAngle(th - test.th)) > TURNED_ANGLE;
      for (int y = 0; y < grid->ny; ++y)
      {
        double py = grid->minY + y * grid->cellY;
        for (int x = 0; x < grid->nx; ++x, ++i)
        {
          double w = grid->cells[i];
          if (!(w > 0) || w <= second)
            continue;
          double px = grid->minX + x * grid->cellX;
          double d2 = (px - test.x) * (px - test.x) + (py - test.y) * (py - test.y);
          if (d2 > 1e6 || turned)
            second = w;
        }
      }
    }
    *secondPeak = second;
  }
  return v;
}

void PoseSamplesBounds(const PoseSample *samples, int n, double *minX, double *minY, double *extX,
                       double *extY)
{
  const double INF = std::numeric_limits<double>::infinity();
  double x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
  for (int i = 0; samples != nullptr && i < n; ++i)
  {
    x0 = std::min(x0, samples[i].x);
    x1 = std::max(x1, samples[i].x);
    y0 = std::min(y0, samples[i].y);
    y1 = std::max(y1, samples[i].y);
  }
  if (minX != nullptr)
    *minX = x0;
  if (minY != nullptr)
    *minY = y0;
  if (extX != nullptr)
    *extX = x1 - x0;
  if (extY != nullptr)
    *extY = y1 - y0;
}

double PoseSamplesEstimate(const PoseSample *samples, int n, PoseGauss *out, double *secondPeak,
                           int *atBorder)
{
  if (samples == nullptr || n < 1)
    return -1;
  double minX, minY, extX, extY;
  PoseSamplesBounds(samples, n, &minX, &minY, &extX, &extY);
  int64_t bx = axisCells(extX, 1000), by = axisCells(extY, 1000);
  const int bth = 37;
  if (bx < 1 || by < 1 || bx * by > POSE_GRID_MAX_CELLS / bth)
  {
    fprintf(stderr, "PoseSamplesEstimate: samples spread too far (%g x %g mm)\n", extX, extY);
    return -1;
  }
  double *hist =
      static_cast<double *>(Sgcalloc(static_cast<size_t>(bx * by * bth), sizeof(double)));
  if (hist == nullptr)
  {
    perror("Sgcalloc pose grid");
    return -1;
  }
  if (atBorder != nullptr)
    *atBorder = 0;
  auto cellOf = [&](const PoseSample &s)
  {
    int64_t x = static_cast<int64_t>(floor((s.x - minX) / 1000 + 0.5));
    int64_t y = static_cast<int64_t>(floor((s.y - minY) / 1000 + 0.5));
    int64_t t = static_cast<int64_t>(floor((NormAngle(s.th) + M_PI) / DEG10 + 0.5));
    x = std::min(std::max<int64_t>(x, 0), bx - 1);
    y = std::min(std::max<int64_t>(y, 0), by - 1);
    t = std::min<int64_t>(std::max<int64_t>(t, 0), bth - 1);
    return static_cast<size_t>(x + bx * (y + by * t));
  };
  double T = 0;
  for (int i = 0; i < n; ++i)
  {
    hist[cellOf(samples[i])] += samples[i].weight;
    T += samples[i].weight;
  }
  size_t bestCell = 0;
  double best = 0;
  for (size_t c = 0; c < static_cast<size_t>(bx * by * bth); ++c)
    if (hist[c] > best)
    {
      best = hist[c];
      bestCell = c;
    }
  int b = 0;
  double bw = 0;
  for (int i = 0; i < n; ++i)
    if (cellOf(samples[i]) == bestCell && samples[i].weight > bw)
    {
      bw = samples[i].weight;
      b = i;
    }
  const PoseSample &B = samples[b];
  double W = 0, sx = 0, sy = 0, sth = 0;
  for (int i = 0; i < n; ++i)
  {
    const PoseSample &s = samples[i];
    double dth = NormAngle(s.th - B.th);
    if (hypot(s.x - B.x, s.y - B.y) < 500 && fabs(dth) < DEG10)
    {
      W += s.weight;
      sx += s.weight * s.x;
      sy += s.weight * s.y;
      sth += s.weight * dth;
    }
  }
  if (out != nullptr)
  {
    *out = PoseGaussZero;
    out->pose = W > 0 ? Pose{sx / W, sy / W, sth / W + B.th} : Pose{B.x, B.y, B.th};
    out->cov.m[0] = 1e6;
    out->cov.m[4] = 1e6;
    out->cov.m[8] = 0.030461741978670857;
  }
  if (secondPeak != nullptr)
    *secondPeak = -1;
  Sgfree(hist);
  return T > 0 ? W / T : 0;
}
