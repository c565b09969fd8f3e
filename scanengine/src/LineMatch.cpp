#include "scanengine/ScanMatch.h"

#include "SgInternal.h"
#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

const double STOP_TURN = 0.0017453292519943296;      // 0.1 degree
const double MAX_HEADING_VAR = 0.030461741978670857; // (10 degrees)^2
const double MAX_XY_VAR = 1e8;
const int MAX_ITERATIONS = 20;

using sg::sq;

// Share of a scan's outline that lies on its lines.
double lineFraction(const Scan *scan, const LineScan *lines)
{
  double contour = ScanContourLength(scan);
  return contour > 0 ? LineScanTotalLength(lines) / contour : 0;
}

int comparePairs(const void *p, const void *q)
{
  double a = static_cast<const CoxPair *>(p)->dist, b = static_cast<const CoxPair *>(q)->dist;
  return a < b ? -1 : (a > b ? 1 : 0);
}

double det3(const double n[9])
{
  return n[0] * (n[4] * n[8] - n[5] * n[7]) - n[1] * (n[3] * n[8] - n[5] * n[6]) +
         n[2] * (n[3] * n[7] - n[4] * n[6]);
}

// The work scan: the reduced points turned and shifted by the motion so
// far; its pose stays the reduced copy's.
void placeWork(CoxContext *c, double tx, double ty, double tth)
{
  ScanCopy(c->reduced, c->work);
  ScanRotateAbout(c->work, tth, c->work->pose.pose.x, c->work->pose.pose.y);
  ScanShift(c->work, tx, ty);
  c->work->pose = c->reduced->pose;
  c->turned = tth;
}

} // namespace

int ScanMatchAuto(Scan *model, Scan *data, PoseGauss *result, double *score)
{
  if (model == nullptr || data == nullptr)
    return ScanMatchMissingScan;
  LineScan *modelLines = LineScanExtract(model, 1);
  LineScan *dataLines = LineScanExtract(data, 1);
  int code = ScanMatchNoMemory;
  if (modelLines != nullptr && dataLines != nullptr)
    code = ScanMatchWithLines(model, data, modelLines, dataLines, result, score);
  Sgfree(dataLines);
  Sgfree(modelLines);
  return code;
}

int ScanMatchWithLines(Scan *model, Scan *data, LineScan *modelLines, LineScan *dataLines,
                       PoseGauss *result, double *score)
{
  if (model == nullptr || data == nullptr || modelLines == nullptr || dataLines == nullptr)
    return ScanMatchMissingScan;
  if (std::min(lineFraction(model, modelLines), lineFraction(data, dataLines)) > 0.5)
    return ScanMatchCox(model, modelLines, data, dataLines, result, score);
  return ScanMatchPoints(model, data, result, score);
}

int ScanMatchCox(Scan *model, LineScan *modelLines, Scan *data, LineScan *dataLines,
                 PoseGauss *result, double *score)
{
  CoxContext context;
  int code = CoxSetup(&context, model, modelLines, data, dataLines);
  if (code == ScanMatchOk)
    code = CoxIterate(&context, result, score);
  CoxFree(&context);
  return code;
}

void CoxFree(CoxContext *c)
{
  if (c == nullptr)
    return;
  if (c->ownModelLines)
    Sgfree(c->modelLines);
  if (c->ownDataLines)
    Sgfree(c->dataLines);
  ScanFree(c->reduced);
  ScanFree(c->work);
  Sgfree(c->pairs);
  memset(c, 0, sizeof(*c));
}

int CoxSetup(CoxContext *c, Scan *model, LineScan *modelLines, Scan *data, LineScan *dataLines)
{
  if (c == nullptr)
    return ScanMatchMissingScan;
  memset(c, 0, sizeof(*c));
  if (data == nullptr || (model == nullptr && modelLines == nullptr))
    return ScanMatchMissingScan;
  c->model = model;
  c->data = data;
  c->modelLines = modelLines;
  c->dataLines = dataLines;
  if (modelLines == nullptr)
  {
    c->modelLines = LineScanExtract(model, 1);
    c->ownModelLines = c->modelLines != nullptr;
  }
  if (dataLines == nullptr)
  {
    c->dataLines = LineScanExtract(data, 1);
    c->ownDataLines = c->dataLines != nullptr;
  }
  if (c->modelLines == nullptr || c->dataLines == nullptr)
    return ScanMatchNoMemory;
  c->reduced = ScanDup(data);
  if (c->reduced == nullptr)
    return ScanMatchNoMemory;
  ScanKeepLinePoints(c->reduced);
  ScanReducePoints(c->reduced, 25);
  if (c->reduced->count < 6)
    return ScanMatchTooFewPoints;
  c->work = ScanNew(c->reduced->count);
  c->pairs =
      static_cast<CoxPair *>(Sgcalloc(static_cast<size_t>(c->reduced->count) + 1, sizeof(CoxPair)));
  if (c->work == nullptr || c->pairs == nullptr)
    return ScanMatchNoMemory;
  return ScanMatchOk;
}

int CoxCorrespondences(CoxContext *c, const Scan *work)
{
  if (c == nullptr || work == nullptr || c->modelLines == nullptr || c->dataLines == nullptr)
    return 0;
  const ScanLine *model = LineScanLines(c->modelLines);
  const ScanLine *own = LineScanLines(c->dataLines);
  const int lines = c->modelLines->count;
  const double ct = cos(c->turned), st = sin(c->turned);
  const ScanPoint *p = ScanPoints(work);
  int n = 0;
  for (int i = 0; i < work->count; ++i)
  {
    const ScanPoint &P = p[i];
    if (P.line < 0 || P.line >= c->dataLines->count)
      continue;
    // The point's own line normal, turned with the work points.
    const ScanLine &d = own[P.line];
    double ad = d.a * ct - d.b * st, bd = d.a * st + d.b * ct;
    double best = 4000000;
    int bestLine = -1;
    double bqx = 0, bqy = 0;
    for (int k = 0; k < lines; ++k)
    {
      const ScanLine &L = model[k];
      double cosine = L.a * ad + L.b * bd;
      if (cosine <= 0.5)
        continue;
      double s = L.a * P.x + L.b * P.y + L.c;
      if (sq(s / cosine) >= best)
        continue;
      double ex = L.x2 - L.x1, ey = L.y2 - L.y1;
      double len2 = ex * ex + ey * ey;
      double t = len2 > 0 ? ((P.x - L.x1) * ex + (P.y - L.y1) * ey) / len2 : 0;
      t = std::min(1.0, std::max(0.0, t));
      double qx = L.x1 + t * ex, qy = L.y1 + t * ey;
      double d2 = sq(P.x - qx) + sq(P.y - qy);
      if (d2 < best)
      {
        best = d2;
        bestLine = k;
        bqx = qx;
        bqy = qy;
      }
    }
    if (bestLine >= 0)
      c->pairs[n++] = CoxPair{i, bestLine, sqrt(best), bqx, bqy};
  }
  return n;
}

bool CoxSolveTranslation(double a, double b, double c, double r0, double r1, double *tx, double *ty)
{
  double mean = (a + c) / 2, root = sqrt(sq((a - c) / 2) + b * b);
  double lambda[2] = {mean + root, mean - root};
  for (int i = 0; i < 2; ++i)
    if (lambda[i] < 0)
    {
      if (lambda[i] < -1e-8)
        sg::matchMessage("cox-svd: lambda[%d] = %f\n", i, lambda[i]);
      lambda[i] = 0;
    }
  // Eigenvector of the larger eigenvalue from the row of (M - l I) with the
  // larger pivot; the other is perpendicular to it.
  double p0 = a - lambda[0], q1 = c - lambda[0];
  double vx, vy;
  if (fabs(p0) + fabs(b) >= fabs(b) + fabs(q1))
  {
    vx = -b;
    vy = p0;
  }
  else
  {
    vx = -q1;
    vy = b;
  }
  double len = hypot(vx, vy);
  if (len > 0)
  {
    vx /= len;
    vy /= len;
  }
  else
  {
    vx = 1;
    vy = 0;
  }
  double x = 0, y = 0;
  bool solved = false;
  if (lambda[0] > 1e-8)
  {
    double k = (vx * r0 + vy * r1) / lambda[0];
    x += vx * k;
    y += vy * k;
    solved = true;
    // The weak direction only when it is constrained well enough.
    if (lambda[1] > 1e-8 && lambda[1] / lambda[0] >= 0.05)
    {
      double ux = -vy, uy = vx;
      double k1 = (ux * r0 + uy * r1) / lambda[1];
      x += ux * k1;
      y += uy * k1;
    }
  }
  if (tx != nullptr)
    *tx = x;
  if (ty != nullptr)
    *ty = y;
  return solved;
}

int CoxStep(CoxContext *c, int iteration, double *dx, double *dy, double *dth)
{
  if (c == nullptr || c->work == nullptr)
    return ScanMatchMissingScan;
  const Scan *work = c->work;
  int n = CoxCorrespondences(c, work);
  if (2 * n < work->count)
    return ScanMatchTooFewPoints;
  // As the C library's merge sort orders them (equal distances keep their
  // order); distances that are not numbers leave it to that sort.
  if (std::any_of(c->pairs, c->pairs + n, [](const CoxPair &p) { return std::isnan(p.dist); }))
    qsort(c->pairs, static_cast<size_t>(n), sizeof(CoxPair), comparePairs);
  else
    std::stable_sort(c->pairs, c->pairs + n,
                     [](const CoxPair &a, const CoxPair &b) { return a.dist < b.dist; });
  double limit = (500 >> std::min(iteration, 30)) + 100;
  int keep = static_cast<int>(floor(0.66 * n));
  while (keep < n && c->pairs[keep].dist <= limit)
    ++keep;
  n = keep;

  const ScanLine *model = LineScanLines(c->modelLines);
  const ScanPoint *p = ScanPoints(work);
  const double cx = work->pose.pose.x, cy = work->pose.pose.y;
  double N[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double g[3] = {0, 0, 0};
  double e = 0;
  for (int i = 0; i < n; ++i)
  {
    const CoxPair &pair = c->pairs[i];
    const ScanLine &L = model[pair.line];
    double x = p[pair.point].x, y = p[pair.point].y;
    double r1[3] = {L.a, L.b, (x - cx) * L.b - (y - cy) * L.a};
    double C = -(L.a * x + L.b * y + L.c);
    double v = 0.01 * L.b, w = -0.01 * L.a;
    double r2[3] = {v, w, (x - cx) * w - (y - cy) * v};
    double T = v * (pair.qx - x) + w * (pair.qy - y);
    for (int r = 0; r < 3; ++r)
    {
      for (int k = 0; k < 3; ++k)
        N[3 * r + k] += r1[r] * r1[k] + r2[r] * r2[k];
      g[r] += r1[r] * C + r2[r] * T;
    }
    e += C * C + T * T;
  }
  double D = det3(N);
  if (!(fabs(D) >= 1e-16))
    return ScanMatchSingular;
  double M[9] = {N[0], N[1], g[0], N[3], N[4], g[1], N[6], N[7], g[2]};
  double turn = det3(M) / D;
  double tx = 0, ty = 0;
  CoxSolveTranslation(N[0], N[1], N[4], g[0] - turn * N[2], g[1] - turn * N[5], &tx, &ty);
  memcpy(c->normal.m, N, sizeof(N));
  c->sigma2 = e / std::max(n - 3, 1);
  c->score = n > 0 ? sq(c->pairs[n / 2].dist) : 0;
  if (dx != nullptr)
    *dx = tx;
  if (dy != nullptr)
    *dy = ty;
  if (dth != nullptr)
    *dth = turn;
  return ScanMatchOk;
}

int CoxCovariance(CoxContext *c, Matrix3 *cov)
{
  if (c == nullptr || cov == nullptr)
    return ScanMatchMissingScan;
  // A perfect fit has no residual: a floor keeps the information finite.
  double f = 1 / (2 * std::max(c->sigma2, 1e-12));
  Matrix3 info;
  for (int i = 0; i < 9; ++i)
    info.m[i] = c->normal.m[i] * f;
  Matrix3Symmetrize(&info);
  if (!Matrix3Inverse(&info))
  {
    sg::matchMessage("Cox: error inverse\n");
    return ScanMatchNoInverse;
  }
  Matrix3Symmetrize(&info);
  double *m = info.m;
  if (m[0] < 0 || m[4] < 0 || m[8] < 0)
    return ScanMatchNegativeVariance;
  for (int d = 0; d < 2; ++d)
  {
    double var = m[4 * d];
    if (var <= MAX_XY_VAR)
      continue;
    double scale = sqrt(MAX_XY_VAR / var);
    for (int k = 0; k < 3; ++k)
      if (k != d)
      {
        m[3 * d + k] *= scale;
        m[3 * k + d] *= scale;
      }
    m[4 * d] = MAX_XY_VAR;
  }
  *cov = info;
  return ScanMatchOk;
}

int CoxIterate(CoxContext *c, PoseGauss *result, double *score)
{
  if (c == nullptr || c->reduced == nullptr || c->work == nullptr)
    return ScanMatchMissingScan;
  double tx = 0, ty = 0, tth = 0;
  double px = 0, py = 0, pth = 0; // the previous step
  for (int iteration = 0; iteration < MAX_ITERATIONS; ++iteration)
  {
    placeWork(c, tx, ty, tth);
    double dx = 0, dy = 0, dth = 0;
    int code = CoxStep(c, iteration, &dx, &dy, &dth);
    if (code == ScanMatchTooFewPoints && iteration > 0)
    {
      tx -= px;
      ty -= py;
      tth -= pth;
      break;
    }
    if (code != ScanMatchOk)
      return code;
    tx += dx;
    ty += dy;
    tth += dth;
    px = dx;
    py = dy;
    pth = dth;
    if (dx * dx + dy * dy < 4 && fabs(dth) < STOP_TURN)
      break;
  }
  if (result == nullptr)
    return ScanMatchOk;
  PoseGauss corrected = c->data->pose;
  corrected.pose.x += tx;
  corrected.pose.y += ty;
  corrected.pose.th = NormAngle(corrected.pose.th + tth);
  int code = CoxCovariance(c, &corrected.cov);
  if (code != ScanMatchOk)
    return code;
  if (corrected.cov.m[8] > MAX_HEADING_VAR)
    return ScanMatchUncertain;
  if (score != nullptr)
    *score = c->score;
  PoseGauss origin = c->model != nullptr ? c->model->pose : c->modelLines->pose;
  origin.cov = Matrix3Zero;
  PoseGaussDiff(&origin, &corrected, result);
  return ScanMatchOk;
}
