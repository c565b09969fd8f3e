#include "scanengine/Reflector.h"

#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

const int REFLECTIVE = 32;
const double MIN_RADIUS = 270, MAX_RADIUS = 360;                          // mm
const double MIN_SPAN = 2.0943951023931953, MAX_SPAN = 3.490658503988659; // 120, 200 degrees
const double MAX_VARIANCE = 25;                                           // mm^2
const double SAME_POST = 9000000;                                         // (3000 mm)^2
const int REPLACE_WITHIN = 10;                                            // scans

ReflectorPost *postOf(SgNode *node)
{
  return reinterpret_cast<ReflectorPost *>(node);
}

// Keeps, in order, the arcs that pass.
template <class Keep>
void keepArcs(ArcScan *as, Keep keep)
{
  Arc *arcs = ArcScanArcs(as);
  int kept = 0;
  for (int i = 0; i < as->count; ++i)
    if (keep(arcs[i]))
      arcs[kept++] = arcs[i];
  as->count = kept;
}

// Distance of an observation's post from the robot that saw it.
double seenFrom(const ArcScan *o)
{
  const Arc &a = ArcScanArcs(o)[0];
  return hypot(a.cx - o->pose.pose.x, a.cy - o->pose.pose.y);
}

void freePost(ReflectorPost *p)
{
  Sgfree(p->observation);
  Sgfree(p);
}

} // namespace

ReflectorHandle *ReflectorNew()
{
  ReflectorHandle *h = static_cast<ReflectorHandle *>(Sgcalloc(1, sizeof(ReflectorHandle)));
  if (h == nullptr)
  {
    fprintf(stderr, "ReflectorNew: %s\n", strerror(errno != 0 ? errno : ENOMEM));
    return nullptr;
  }
  SgListInit(&h->posts);
  return h;
}

void ReflectorFree(ReflectorHandle *handle)
{
  if (handle == nullptr)
    return;
  while (SgNode *n = SgListRemoveHead(&handle->posts))
    freePost(postOf(n));
  Sgfree(handle);
}

int16_t GuidanceCount(const ReflectorHandle *handle)
{
  return handle != nullptr ? static_cast<int16_t>(SgListCount(&handle->posts)) : 0;
}

bool ReflectorGet(const ReflectorHandle *handle, int i, double *x, double *y, double *r)
{
  if (handle == nullptr)
    return false;
  int16_t index = static_cast<int16_t>(i);
  if (index < 0 || index >= GuidanceCount(handle))
    return false;
  const ReflectorPost *p = postOf(SgListGet(&handle->posts, index));
  const Arc &a = ArcScanArcs(p->observation)[0];
  if (x != nullptr)
    *x = a.cx;
  if (y != nullptr)
    *y = a.cy;
  if (r != nullptr)
    *r = a.radius;
  return true;
}

ArcScan *ReflectorDetect(const Scan *scan)
{
  if (scan == nullptr)
    return nullptr;
  const ScanPoint *p = ScanPoints(scan);
  if (std::none_of(p, p + scan->count,
                   [](const ScanPoint &q) { return q.reflectance >= REFLECTIVE; }))
    return nullptr;
  Scan *copy = ScanDup(scan);
  if (copy == nullptr)
    return nullptr;
  ScanKeepReflectors(copy);
  ArcScan *arcs = ArcScanNew(copy);
  ScanFree(copy);
  if (arcs == nullptr)
    return nullptr;
  keepArcs(arcs, [](const Arc &a) { return a.radius >= MIN_RADIUS && a.radius <= MAX_RADIUS; });
  keepArcs(arcs, [](const Arc &a) { return a.span >= MIN_SPAN && a.span <= MAX_SPAN; });
  keepArcs(arcs, [](const Arc &a) { return a.variance <= MAX_VARIANCE; });
  return arcs;
}

ArcScan *ReflectorFindPost(const Scan *scan)
{
  ArcScan *arcs = ReflectorDetect(scan);
  if (arcs == nullptr)
    return nullptr;
  if (arcs->count == 0)
  {
    Sgfree(arcs);
    return nullptr;
  }
  Arc *a = ArcScanArcs(arcs);
  int nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < arcs->count; ++i)
  {
    double d = hypot(a[i].cx - arcs->pose.pose.x, a[i].cy - arcs->pose.pose.y);
    if (d < best)
    {
      best = d;
      nearest = i;
    }
  }
  a[0] = a[nearest];
  arcs->count = 1;
  return arcs;
}

ReflectorPost *ReflectorFindNode(ReflectorHandle *handle, const Arc *arc)
{
  if (handle == nullptr || arc == nullptr)
    return nullptr;
  ReflectorPost *best = nullptr;
  double bestDist = SAME_POST;
  for (SgNode *n = SgListFirst(&handle->posts); n->succ != nullptr; n = n->succ)
  {
    const Arc &o = ArcScanArcs(postOf(n)->observation)[0];
    double d2 = (o.cx - arc->cx) * (o.cx - arc->cx) + (o.cy - arc->cy) * (o.cy - arc->cy);
    if (d2 < bestDist)
    {
      bestDist = d2;
      best = postOf(n);
    }
  }
  return best;
}

bool ReflectorAddScan(ReflectorHandle *handle, Scan **scans, int i)
{
  if (handle == nullptr || scans == nullptr)
    return true;
  if (i < 0 || scans[i] == nullptr)
    return false;
  ArcScan *O = ReflectorFindPost(scans[i]);
  if (O == nullptr)
    return true;
  ReflectorPost *P = ReflectorFindNode(handle, &ArcScanArcs(O)[0]);
  bool kept = false;
  if (P == nullptr)
  {
    P = static_cast<ReflectorPost *>(Sgmalloc(sizeof(ReflectorPost)));
    if (P == nullptr)
    {
      Sgfree(O);
      return false;
    }
    P->first = i;
    P->end = i + 1;
    P->best = i;
    P->observation = O;
    SgListAppend(&handle->posts, &P->node);
    kept = true;
  }
  else if (i < P->best + REPLACE_WITHIN && seenFrom(P->observation) > seenFrom(O))
  {
    // Seen from closer by soon after: the better observation.
    Sgfree(P->observation);
    P->observation = O;
    P->best = i;
    kept = true;
  }
  P->end = std::max(P->end, i + 1);
  scans[i]->post = static_cast<int16_t>(SgNodePosition(&P->node));
  if (!kept)
    Sgfree(O);
  return true;
}

void ReflectorPostUpdate(ReflectorPost *post, Scan *const *scans)
{
  if (post == nullptr || scans == nullptr || scans[post->best] == nullptr)
    return;
  const Pose &B = scans[post->best]->pose.pose;
  ArcScan *o = post->observation;
  Arc &a = ArcScanArcs(o)[0];
  double dx = B.x - o->pose.pose.x, dy = B.y - o->pose.pose.y;
  a.cx += dx;
  a.cy += dy;
  o->pose.pose.x += dx;
  o->pose.pose.y += dy;
  ArcScanRotate(o, NormAngle(B.th - o->pose.pose.th));
}

void ReflectorUpdate(ReflectorHandle *handle, Scan *const *scans)
{
  if (handle == nullptr || scans == nullptr)
    return;
  for (SgNode *n = SgListFirst(&handle->posts); n->succ != nullptr; n = n->succ)
    ReflectorPostUpdate(postOf(n), scans);
}

bool ReflectorMatch(ReflectorHandle *handle, Scan *const *scans, int index, int *earliest,
                    int16_t *post, PoseGauss *pose)
{
  if (handle == nullptr || scans == nullptr || index < 0 || scans[index] == nullptr ||
      pose == nullptr)
    return false;
  ArcScan *seen = ReflectorDetect(scans[index]);
  if (seen == nullptr || seen->count < 2)
  {
    Sgfree(seen);
    return false;
  }
  const Arc *arcs = ArcScanArcs(seen);
  PointPair *pairs =
      static_cast<PointPair *>(Sgmalloc(static_cast<size_t>(seen->count) * sizeof(PointPair)));
  if (pairs == nullptr)
  {
    Sgfree(seen);
    return false;
  }
  int n = 0;
  ReflectorPost *oldest = nullptr;
  for (int k = 0; k < seen->count; ++k)
  {
    ReflectorPost *P = ReflectorFindNode(handle, &arcs[k]);
    if (P == nullptr || P->first == index)
      continue;
    ReflectorPostUpdate(P, scans);
    const Arc &known = ArcScanArcs(P->observation)[0];
    pairs[n++] = PointPair{arcs[k].cx, arcs[k].cy, known.cx, known.cy};
    if (oldest == nullptr || P->first < oldest->first)
      oldest = P;
  }
  Sgfree(seen);
  const Pose &S = scans[index]->pose.pose;
  double dx = 0, dy = 0, dth = 0;
  bool fitted = n > 1 && LeastSquare(pairs, n, S.x, S.y, &dx, &dy, &dth) != 0;
  if (!fitted && n == 1)
  {
    dx = pairs[0].x2 - pairs[0].x1;
    dy = pairs[0].y2 - pairs[0].y1;
    dth = 0;
    fitted = true;
  }
  Sgfree(pairs);
  if (!fitted || oldest == nullptr)
    return false;
  Pose corrected = {S.x + dx, S.y + dy, NormAngle(S.th + dth)};
  // The post's position follows the scan whose observation is kept, so the
  // pose is relative to that scan.
  PoseGauss result = PoseGaussZero;
  PoseDiff(&oldest->observation->pose.pose, &corrected, &result.pose);
  result.cov.m[0] = 10000;
  result.cov.m[4] = 10000;
  result.cov.m[8] = 0.007615435494667714;
  *pose = result;
  if (earliest != nullptr)
    *earliest = oldest->best;
  if (post != nullptr)
    *post = static_cast<int16_t>(SgNodePosition(&oldest->node));
  return true;
}
