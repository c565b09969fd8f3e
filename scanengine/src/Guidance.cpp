#include "scanengine/Guidance.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

using sg::INF;
const double DEG30 = M_PI / 6;
const double COS5 = 0.9961946980917455;
const double ALONG_VAR = 1e16;                   // mm^2: free along the rail
const double ACROSS_VAR = 2500;                  // mm^2
const double HEADING_VAR = 0.007615435494667714; // (5 degrees)^2

Rail *railOf(SgNode *node)
{
  return reinterpret_cast<Rail *>(node);
}

int positionOf(const Rail *rail)
{
  return SgNodePosition(&rail->node);
}

double direction(const Rail *r)
{
  return atan2(r->y2 - r->y1, r->x2 - r->x1);
}

double railLength(const Rail *r)
{
  return hypot(r->x2 - r->x1, r->y2 - r->y1);
}

// Distance of (x, y) from the rail's segment.
double segmentDistance(const Rail *r, double x, double y)
{
  double dx = r->x2 - r->x1, dy = r->y2 - r->y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - r->x1) * dx + (y - r->y1) * dy) / len2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  return hypot(x - (r->x1 + t * dx), y - (r->y1 + t * dy));
}

} // namespace

GuidanceHandle *GuidanceNew()
{
  GuidanceHandle *h = static_cast<GuidanceHandle *>(Sgcalloc(1, sizeof(GuidanceHandle)));
  if (h == nullptr)
  {
    fprintf(stderr, "GuidanceNew: %s\n", strerror(errno != 0 ? errno : ENOMEM));
    return nullptr;
  }
  SgListInit(&h->rails);
  h->GuidanceLineMinDist = 500;
  h->GuidanceLineAlignDirIncrement = 0;
  h->MergeGuidanceLines = 1;
  h->mainDir = INF;
  h->current = nullptr;
  h->runCount = 0;
  return h;
}

void GuidanceFree(GuidanceHandle *handle)
{
  if (handle == nullptr)
    return;
  while (SgNode *n = SgListRemoveHead(&handle->rails))
    Sgfree(n);
  Sgfree(handle);
}

void GuidanceSetMinDist(GuidanceHandle *handle, double mm)
{
  if (handle != nullptr)
    handle->GuidanceLineMinDist = mm;
}

void GuidanceSetAlignDirIncrement(GuidanceHandle *handle, double radians)
{
  if (handle != nullptr)
    handle->GuidanceLineAlignDirIncrement = radians;
}

void GuidanceSetMerge(GuidanceHandle *handle, int on)
{
  if (handle != nullptr)
    handle->MergeGuidanceLines = static_cast<uint8_t>(on);
}

int16_t GuidanceCount(const GuidanceHandle *handle)
{
  return handle != nullptr ? static_cast<int16_t>(SgListCount(&handle->rails)) : 0;
}

bool GuidanceGetLine(const GuidanceHandle *handle, int i, double *x1, double *y1, double *x2,
                     double *y2)
{
  if (handle == nullptr)
    return false;
  int16_t index = static_cast<int16_t>(i);
  if (index < 0 || index >= GuidanceCount(handle))
    return false;
  const Rail *r = railOf(SgListGet(&handle->rails, index));
  if (x1 != nullptr)
    *x1 = r->x1;
  if (y1 != nullptr)
    *y1 = r->y1;
  if (x2 != nullptr)
    *x2 = r->x2;
  if (y2 != nullptr)
    *y2 = r->y2;
  return true;
}

Rail *GuidanceFindRail(GuidanceHandle *handle, const Pose *pose)
{
  if (handle == nullptr || pose == nullptr)
    return nullptr;
  Rail *best = nullptr;
  double bestDist = handle->GuidanceLineMinDist;
  for (SgNode *n = SgListFirst(&handle->rails); n->succ != nullptr; n = n->succ)
  {
    Rail *r = railOf(n);
    double delta = fabs(NormAngle(direction(r) - pose->th));
    if (delta > M_PI / 2)
      delta = fabs(delta - M_PI); // driven backwards
    if (delta > DEG30)
      continue;
    double d = segmentDistance(r, pose->x, pose->y);
    if (d < bestDist)
    {
      bestDist = d;
      best = r;
    }
  }
  return best;
}

void RailProject(const Rail *rail, double x, double y, double *outX, double *outY)
{
  if (rail == nullptr)
    return;
  double dx = rail->x2 - rail->x1, dy = rail->y2 - rail->y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - rail->x1) * dx + (y - rail->y1) * dy) / len2 : 0;
  if (outX != nullptr)
    *outX = rail->x1 + t * dx;
  if (outY != nullptr)
    *outY = rail->y1 + t * dy;
}

void RailFit(Rail *rail, Scan *const *scans, double mainDir, double increment)
{
  if (rail == nullptr || scans == nullptr)
    return;
  const int position = positionOf(rail);
  int n = 0;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = rail->first; i < rail->end; ++i)
  {
    const Scan *s = scans[i];
    if (s == nullptr || s->rail != position)
      continue;
    double x = s->pose.pose.x, y = s->pose.pose.y;
    ++n;
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  if (n == 0)
    return;
  double cxx = sxx - sx * sx / n, cyy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
  double phi = atan2(-2 * cxy, cyy - cxx) / 2;
  if (mainDir != INF && increment != 0)
  {
    double delta = NormAngleMod(phi - mainDir, increment);
    if (fabs(delta) < 0.1 * increment)
      phi -= delta;
  }
  // Through the centroid with the normal (cos phi, sin phi); the ends are
  // the extreme projections along the line.
  double a = cos(phi), b = sin(phi), mx = sx / n, my = sy / n;
  bool byX = fabs(b) > fabs(a);
  double lowKey = INF, highKey = -INF;
  for (int i = rail->first; i < rail->end; ++i)
  {
    const Scan *s = scans[i];
    if (s == nullptr || s->rail != position)
      continue;
    double x = s->pose.pose.x, y = s->pose.pose.y;
    double d = a * (x - mx) + b * (y - my);
    double px = x - d * a, py = y - d * b;
    double key = byX ? px : py;
    if (key < lowKey)
    {
      lowKey = key;
      rail->x1 = px;
      rail->y1 = py;
    }
    if (key > highKey)
    {
      highKey = key;
      rail->x2 = px;
      rail->y2 = py;
    }
  }
}

void GuidanceMainDir(GuidanceHandle *handle)
{
  if (handle == nullptr)
    return;
  const double I = handle->GuidanceLineAlignDirIncrement;
  const int count = SgListCount(&handle->rails);
  handle->mainDir = INF;
  if (count == 0)
    return;
  // Rails are grouped by direction modulo the increment (each its own group
  // without one); the group of greatest length wins.
  char *grouped = static_cast<char *>(Sgcalloc(static_cast<size_t>(count), 1));
  if (grouped == nullptr)
  {
    perror("Out of memory!\n");
    return;
  }
  double best = INF, bestWeight = -1;
  int i = 0;
  for (SgNode *n = SgListFirst(&handle->rails); n->succ != nullptr; n = n->succ, ++i)
  {
    if (grouped[i])
      continue;
    Rail *r = railOf(n);
    double angle = direction(r), W = railLength(r);
    int k = i + 1;
    for (SgNode *m = n->succ; I > 0 && m->succ != nullptr; m = m->succ, ++k)
    {
      if (grouped[k])
        continue;
      Rail *s = railOf(m);
      double delta = NormAngleMod(direction(s) - angle, I);
      if (fabs(delta) < 0.1 * I)
      {
        grouped[k] = 1;
        double length = trunc(railLength(s));
        W += length;
        if (W > 0)
          angle += length * delta / W;
      }
    }
    grouped[i] = 1;
    if (W > bestWeight)
    {
      best = angle;
      bestWeight = W;
    }
  }
  Sgfree(grouped);
  handle->mainDir = best;
}

bool GuidanceAddScan(GuidanceHandle *handle, Scan **scans, int i)
{
  if (handle == nullptr)
    return true;
  if (scans == nullptr || i < 0 || scans[i] == nullptr)
    return false;
  Scan *S = scans[i];
  if (S->guidance == 0)
  {
    handle->runCount = 0;
    handle->current = nullptr;
    S->rail = -1;
    return true;
  }
  Rail *R = GuidanceFindRail(handle, &S->pose.pose);
  if (R != nullptr && R != handle->current)
  {
    handle->runCount = 0;
    handle->current = nullptr;
  }
  else
  {
    // No rail near, or still the rail being grown.
    handle->runCount += 1;
    if (handle->runCount < 6)
      return true;
    if (handle->current == nullptr)
    {
      Rail *rail = static_cast<Rail *>(Sgcalloc(1, sizeof(Rail)));
      if (rail == nullptr)
      {
        fprintf(stderr, "RailNew: %s\n", strerror(errno != 0 ? errno : ENOMEM));
        return false;
      }
      rail->first = std::max(i - handle->runCount + 1, 0);
      SgListAppend(&handle->rails, &rail->node);
      handle->current = rail;
      int16_t position = static_cast<int16_t>(positionOf(rail));
      for (int k = rail->first; k < i; ++k)
        if (scans[k] != nullptr)
          scans[k]->rail = position;
    }
    R = handle->current;
  }
  R->end = i + 1;
  S->rail = static_cast<int16_t>(positionOf(R));
  RailFit(R, scans, handle->mainDir, handle->GuidanceLineAlignDirIncrement);
  return true;
}

void GuidanceUpdate(GuidanceHandle *handle, Scan **scans, int n)
{
  if (handle == nullptr || scans == nullptr)
    return;
  const double I = handle->GuidanceLineAlignDirIncrement;
  for (SgNode *node = SgListFirst(&handle->rails); node->succ != nullptr; node = node->succ)
    RailFit(railOf(node), scans, handle->mainDir, I);
  GuidanceMainDir(handle);
  if (!handle->MergeGuidanceLines)
    return;

  for (SgNode *rn = SgListFirst(&handle->rails); rn->succ != nullptr; rn = rn->succ)
  {
    Rail *R = railOf(rn);
    bool merged = true;
    while (merged)
    {
      merged = false;
      for (SgNode *sn = rn->succ; sn->succ != nullptr; sn = sn->succ)
      {
        Rail *S = railOf(sn);
        double lr = railLength(R), ls = railLength(S);
        double cosine =
            lr > 0 && ls > 0
                ? ((R->x2 - R->x1) * (S->x2 - S->x1) + (R->y2 - R->y1) * (S->y2 - S->y1)) /
                      (lr * ls)
                : 1;
        if (fabs(cosine) <= COS5)
          continue;
        double minDist = handle->GuidanceLineMinDist;
        if (!(segmentDistance(R, S->x1, S->y1) < minDist ||
              segmentDistance(R, S->x2, S->y2) < minDist))
          continue;
        // S's scans move to R, the scans of later rails one place down.
        int rPos = positionOf(R), sPos = positionOf(S);
        for (int k = 0; k < n; ++k)
        {
          if (scans[k] == nullptr)
            continue;
          if (scans[k]->rail == sPos)
            scans[k]->rail = static_cast<int16_t>(rPos);
          else if (scans[k]->rail > sPos)
            scans[k]->rail = static_cast<int16_t>(scans[k]->rail - 1);
        }
        // The merged rail spans the scans of both.
        R->first = std::min(R->first, S->first);
        R->end = std::max(R->end, S->end);
        if (handle->current == S)
          handle->current = R;
        SgListRemove(sn);
        Sgfree(S);
        RailFit(R, scans, handle->mainDir, I);
        printf("Merged rail %c into %c.\n", 'A' + sPos, 'A' + rPos);
        merged = true;
        break;
      }
    }
  }
}

bool GuidanceMatch(GuidanceHandle *handle, Scan *const *scans, int *indexOut, PoseGauss *poseOut,
                   const Scan *scan)
{
  if (handle == nullptr || scan == nullptr || scan->guidance == 0)
    return false;
  Rail *R = GuidanceFindRail(handle, &scan->pose.pose);
  if (R == nullptr || (R == handle->current && handle->runCount <= 30))
    return false;
  if (indexOut == nullptr || poseOut == nullptr)
    return true;
  if (scans == nullptr || scans[R->first] == nullptr)
    return false;
  double px, py;
  RailProject(R, scan->pose.pose.x, scan->pose.pose.y, &px, &py);
  double psi = direction(R);
  if (fabs(NormAngle(psi - scan->pose.pose.th)) > M_PI / 2)
    psi = NormAngle(psi + M_PI);
  Pose frame = {R->x1, R->y1, psi};
  Pose on = {px, py, psi};
  PoseGauss pg = PoseGaussZero;
  PoseDiff(&frame, &on, &pg.pose);
  pg.cov.m[0] = ALONG_VAR;
  pg.cov.m[4] = ACROSS_VAR;
  pg.cov.m[8] = HEADING_VAR;
  PoseGaussChangeFrame(&pg, &frame, &scans[R->first]->pose.pose);
  *poseOut = pg;
  *indexOut = R->first;
  return true;
}
