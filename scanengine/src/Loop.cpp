// Loop search (the recent scans rated over the older map on the pose grid)
// and loop closing (loop marks, re-observed reflector posts and search
// candidates).

#include "MapperInternal.h"

#include "scanengine/Guidance.h"
#include "scanengine/MatchCache.h"
#include "scanengine/Reflector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using sg::INF;
const Matrix3 MAX_COV = {{1e8, 0, 0, 0, 1e8, 0, 0, 0, sg::DEG10_VAR}};

// Moves acc back by the odometry step from scan `later` to scan `earlier`.
void stepBack(PoseGauss &acc, const ScanPlace &later, const ScanPlace &earlier)
{
  const Pose &P = later.pose, &R = earlier.pose;
  OdoStep step;
  step.turn = NormAngle(atan2(R.y - P.y, R.x - P.x) - P.th);
  step.distance = hypot(R.x - P.x, R.y - P.y);
  step.rotation = NormAngle(R.th - P.th);
  step.time = std::max(0.0, later.time - earlier.time); // loop marks carry no time
  PoseGaussMove(&acc, &step, &sg::errorModelFor(nullptr, later.guidance != 0));
}

// Moves acc rigidly by the relative pose of `earlier` seen from `later`.
void stepRigid(PoseGauss &acc, const ScanPlace &later, const ScanPlace &earlier)
{
  Pose rel;
  PoseDiff(&later.pose, &earlier.pose, &rel);
  Pose moved;
  PoseAdd(&acc.pose, &rel, &moved);
  double dx = moved.x - acc.pose.x, dy = moved.y - acc.pose.y;
  const double *c = acc.cov.m;
  // C := J C J' with J = [[1, 0, -dy], [0, 1, dx], [0, 0, 1]].
  Matrix3 C;
  C.m[0] = c[0] - 2 * dy * c[2] + dy * dy * c[8];
  C.m[1] = c[1] + dx * c[2] - dy * c[5] - dx * dy * c[8];
  C.m[2] = c[2] - dy * c[8];
  C.m[4] = c[4] + 2 * dx * c[5] + dx * dx * c[8];
  C.m[5] = c[5] + dx * c[8];
  C.m[8] = c[8];
  Matrix3Symmetrize(&C);
  acc.pose = moved;
  acc.cov = C;
}

void loopCallback(MapperHandle *m)
{
  if (m->scansCallback != nullptr)
    m->scansCallback(m->scans, m->scanCount, &m->currentPose, 1);
}

} // namespace

int CovarianceClamp(Matrix3 *cov, const Matrix3 *max)
{
  if (cov == nullptr || max == nullptr)
    return 0;
  int clamped = 0;
  for (int k = 0; k < 3; ++k)
  {
    double v = cov->m[4 * k], limit = max->m[4 * k];
    if (!(v > limit))
      continue;
    double f = sqrt(limit / v);
    cov->m[4 * k] = limit;
    for (int o = 0; o < 3; ++o)
      if (o != k)
      {
        cov->m[3 * k + o] *= f;
        cov->m[3 * o + k] *= f;
      }
    ++clamped;
  }
  return clamped;
}

bool MapperSearchLoop(MapperHandle *m)
{
  if (m == nullptr || m->scanCount < 1)
    return false;
  const Scan *newest = m->scans[m->scanCount - 1];
  if (m->scanCount == 1)
  {
    m->lastSearchPose = newest->pose.pose;
    return false;
  }
  if (m->travelledSinceLoop < 10000)
    return false;
  double d =
      hypot(newest->pose.pose.x - m->lastSearchPose.x, newest->pose.pose.y - m->lastSearchPose.y);
  if (!(100 * d > m->travelledSinceLoop))
    return false;
  m->lastSearchPose = newest->pose.pose;
  double L = std::max(std::min(m->travelledSinceLoop, 300000.0) * 0.04, 500.0);
  if (MapperMatchPatch(m, L) != 0)
    return false;
  loopCallback(m);
  return true;
}

int MapperMatchPatch(MapperHandle *m, double length)
{
  if (m == nullptr)
    return 2;
  const int N = m->scanCount;
  if (N < 2 || m->poseGrid == nullptr)
    return 2;
  Scan **scans = m->scans;
  const ScanPlace *place = m->places;
  PoseGauss P = m->currentPose;
  sg::addDiagonal(P.cov, 10000, 10000, sg::DEG1_VAR);
  CovarianceClamp(&P.cov, &MAX_COV);
  PoseGauss acc = PoseGaussZero;
  acc.pose = m->currentPose.pose;

  // The patch: the latest scans over `length` of travel.
  double sum = 0;
  int i = N - 2;
  for (; i >= 0; --i)
  {
    stepBack(acc, place[i + 1], place[i]);
    sum += sg::placeDistance(place[i + 1], place[i]);
    if (N - 1 - i >= 2 && sum > length)
      break;
  }
  const int patchStart = i + 1;
  m->patchSize = N - patchStart;
  bool strong = false;
  for (int s = patchStart; s < N && !strong; ++s)
  {
    const NetRow &row = m->network[s];
    for (int32_t l = 0; l < row.count && !strong; ++l)
      strong = row.links[l].other >= patchStart && row.links[l].state == NetStrong;
  }
  if (!strong)
    return 14;

  // A buffer of 5 m between the patch and the map.
  for (--i; i >= 0 && sum <= length + 5000; --i)
  {
    stepBack(acc, place[i + 1], place[i]);
    sum += sg::placeDistance(place[i + 1], place[i]);
  }
  const double w = sqrt(16 * (P.cov.m[0] + P.cov.m[4]));
  const double D = w + 5000;
  sg::Buffer<Scan *> map;
  if (!map.reserve(64))
    return 1;

  // The map: older scans that the patch could overlap.
  const ScanPlace &newestPlace = place[N - 1];
  int clamped = 0;
  bool haveEnd = false;
  for (int k = i; k >= 0; --k)
  {
    if (clamped < 3)
    {
      if (m->nodeTypes[k] == NodeInLoop || m->nodeTypes[k] == NodeLinkedLoop)
        stepRigid(acc, place[k + 1], place[k]);
      else
        stepBack(acc, place[k + 1], place[k]);
    }
    double H = sg::placeDistance(place[k], newestPlace);
    if (H > D)
      continue;
    Matrix3 copy;
    if (clamped >= 3)
    {
      acc.pose = place[k].pose;
      acc.cov = MAX_COV;
      copy = acc.cov;
    }
    else
    {
      copy = acc.cov;
      clamped = CovarianceClamp(&copy, &MAX_COV);
      if (H > sqrt(16 * (copy.m[0] + copy.m[4])) + 5000)
        continue;
    }
    if (H > 5000)
    {
      Matrix3 inv = copy;
      if (!Matrix3Inverse(&inv))
        continue;
      bool reachable = false;
      for (int l = patchStart; l < N && !reachable; ++l)
      {
        const Pose &q = place[l].pose;
        double dx = acc.pose.x - q.x, dy = acc.pose.y - q.y, r = hypot(dx, dy);
        double ex = r > 0 ? dx - 5000 * dx / r : 0, ey = r > 0 ? dy - 5000 * dy / r : 0;
        double e2 = ex * (inv.m[0] * ex + inv.m[1] * ey) + ey * (inv.m[3] * ex + inv.m[4] * ey);
        reachable = e2 < 16;
      }
      if (!reachable)
        continue;
    }
    scans[k]->pose.cov = acc.cov;
    if (!map.push(scans[k]))
      return 1;
    if (!haveEnd)
    {
      m->mapEnd = k + 1;
      haveEnd = true;
    }
  }
  if (static_cast<double>(map.size()) <= 1.5 * m->patchSize)
    return 2;
  printf("Map size: %ld, patch size: %ld\n", static_cast<long>(map.size()),
         static_cast<long>(m->patchSize));
  m->patchPose = P;
  // The search of a large patch takes long: a pause holds it, a stop ends it.
  const std::function<bool()> stopWanted = [m] { return MapperStopWanted(m); };
  PoseGrid *grid = PoseProbGetGrid(m->poseGrid);
  double cellX = 100, cellY = 100;
  if (grid != nullptr)
  {
    if (!PoseGridInit(grid, &P, 16, map.data(), static_cast<int>(map.size()), stopWanted))
      return 1;
    if (grid->cells != nullptr)
    {
      cellX = grid->cellX;
      cellY = grid->cellY;
    }
  }
  return OverlapWeigh(map.data(), static_cast<int>(map.size()), scans + patchStart, m->patchSize,
                      cellX, cellY, m->poseGrid, stopWanted);
}

bool MapperCheckLoop(MapperHandle *m, bool searched)
{
  if (m == nullptr || m->scanCount < 2)
    return false;
  const int n = m->scanCount - 1;
  Scan *newest = m->scans[n];
  if (newest->loopStop)
  {
    int k = n - 1;
    while (k >= 0 && !(m->scans[k]->loopStart && strcmp(m->scans[k]->name, newest->name) == 0))
      --k;
    if (k < 0)
    {
      fprintf(stderr, "Loop end %s without start!\n", newest->name);
      return false;
    }
    SgTimedPrintf("Closing loop '%s'\n", newest->name);
    PoseGauss link = PoseGaussZero;
    link.cov = Matrix3{{2500, 0, 0, 0, 2500, 0, 0, 0, sg::DEG5_VAR}};
    int32_t map[1] = {k};
    if (!MapperAddLoopLinks(m, n, 1, map, &link))
      return false;
    return MapperCloseLoop(m, n, 1, map, -1);
  }
  const ReflectorCandidate &cand = m->reflectorCandidate;
  if (m->UseReflectorPostLoopClosing && cand.earliest < m->firstActive && cand.index == n)
  {
    SgTimedPrintf("Closing loop with reflector (%ld)\n", static_cast<long>(cand.earliest));
    int32_t map[1] = {cand.earliest};
    PoseGauss pose = cand.pose;
    int post = cand.post;
    if (!MapperAddLoopLinks(m, n, 1, map, &pose))
      return false;
    return MapperCloseLoop(m, n, 1, map, post);
  }
  if (!searched)
    return false;
  PoseGauss best = PoseGaussZero;
  double p = -1, p2 = 0;
  int atBorder = 0;
  PoseGrid *grid = PoseProbGetGrid(m->poseGrid);
  if (grid != nullptr)
    p = PoseGridEstimate(grid, &best, &p2, &atBorder);
  double maha = PoseGaussMahalanobis(&m->patchPose, &best);
  SgTimedPrintf("prob: %f, prob2: %f, %s, maha: %f\n", p, p2, atBorder ? "at border" : "inside",
                maha);
  if (!(maha < 9) || p < m->MinLoopProb || p2 > 0.8 * p)
    return false;
  return MapperCloseLoopAtPose(m, &best);
}

bool MapperCloseLoopAtPose(MapperHandle *m, const PoseGauss *pose)
{
  if (m == nullptr || pose == nullptr || m->scanCount < 2)
    return false;
  const int n = m->scanCount - 1;
  const int count = std::min(m->patchSize, m->scanCount);
  const int start = n - count + 1;
  const int E = std::min(m->mapEnd, m->scanCount);
  if (count < 1 || E < 1)
    return false;
  sg::Buffer<int32_t> nearest;
  sg::Buffer<PoseGauss> links;
  if (!nearest.reserve(static_cast<size_t>(count)) || !links.reserve(static_cast<size_t>(count)))
    return false;
  const Pose &newest = m->scans[n]->pose.pose;
  double turn = pose->pose.th - newest.th;
  for (int i = start; i <= n; ++i)
  {
    PoseGauss moved = m->scans[i]->pose;
    PoseRotateAbout(&moved.pose, turn, newest.x, newest.y);
    moved.pose.x += pose->pose.x - newest.x;
    moved.pose.y += pose->pose.y - newest.y;
    moved.pose.th = NormAngle(moved.pose.th);
    moved.cov = pose->cov;
    int j = 0;
    double bestDist = INF;
    for (int s = 0; s < E; ++s)
    {
      double d = hypot(m->places[s].pose.x - moved.pose.x, m->places[s].pose.y - moved.pose.y);
      if (d < bestDist)
      {
        bestDist = d;
        j = s;
      }
    }
    PoseGauss frame = PoseGaussZero;
    frame.pose = m->scans[j]->pose.pose;
    PoseGauss link;
    PoseGaussDiff(&frame, &moved, &link);
    nearest.push(j);
    links.push(link);
  }
  if (!MapperAddLoopLinks(m, start, count, nearest.data(), links.data()))
    return false;
  return MapperCloseLoop(m, start, count, nearest.data(), -1);
}

bool MapperAddLoopLinks(MapperHandle *m, int start, int count, const int32_t *map,
                        const PoseGauss *poses)
{
  if (m == nullptr || map == nullptr)
    return false;
  if (m->matchCache != nullptr)
    m->matchCache->registration = 1;
  for (int i = 0; i < count; ++i)
  {
    int a = start + i, b = map[i];
    if (a < 0 || b < 0 || a >= m->scanCount || b >= m->scanCount || m->scans[a] == nullptr ||
        m->scans[b] == nullptr)
      return false;
    if (m->matchCache != nullptr)
    {
      MatchCacheEntry *e = MatchCacheFind(m->matchCache, a, b);
      if (e == nullptr || e->result != 0)
      {
        if (e == nullptr && (e = MatchCacheInsert(m->matchCache, a, b)) == nullptr)
          return false;
        e->result = poses != nullptr ? 0 : ScanMatchSingular;
        e->match = poses != nullptr ? poses[i] : PoseGaussZero;
        if (poses != nullptr && a < b)
          PoseGaussInverse(&e->match);
        e->reference = e->match.pose;
        e->score = -1;
        e->forced = 1;
      }
    }
    NetSetLink(m, a, b, NetWeak);
  }
  return true;
}

bool MapperCloseLoop(MapperHandle *m, int start, int count, const int32_t *map, int post)
{
  if (m == nullptr || map == nullptr || count < 1)
    return false;
  Scan **scans = m->scans;
  const int N = m->scanCount;
  const int end = start + count;
  if (m->matchCache != nullptr)
    m->matchCache->registration = 1;

  int lowestMap = map[0], highestMap = map[0];
  for (int k = 1; k < count; ++k)
  {
    lowestMap = std::min(lowestMap, map[k]);
    highestMap = std::max(highestMap, map[k]);
  }
  const int c = std::min(start, lowestMap);
  sg::activeClear(m);
  bool ok = true;
  for (int s = start; s < end && ok; ++s)
    ok = sg::activeAdd(m, s);
  for (int s = start - 1; s >= c && ok; --s)
  {
    ok = sg::activeAdd(m, s);
    if (m->nodeTypes[s] >= NodeInLoop)
      break;
  }
  for (int k = 0; k < count && ok; ++k)
    ok = sg::activeAdd(m, map[k]);
  if (!ok)
    return false;
  sg::activeNumber(m);
  SgTimedPrintf("%s", "");
  sg::printActiveRanges(m);
  sg::refreshLandmarks(m);

  m->firstActive = c;
  m->activeEnd = end;
  m->optEnd = N;
  switch (m->CPEMethod)
  {
  case 0:
  case 2:
    NetOptimize(m, 2, 2, true, true);
    break;
  case 1:
    KalmanRelaxLoop(m, map, count, m->nodeTypes);
    break;
  default:
    fprintf(stderr, "Unknown CPEMethod\n");
    break;
  }
  sg::refreshLandmarks(m);
  m->currentPose = sg::withDefaultCov(scans[end - 1]->pose.pose);
  loopCallback(m);

  for (int s = c; s < end; ++s)
    if (m->nodeTypes[s] == NodeLinkedLoop)
      sg::activeAdd(m, s);

  // Re-matching around the loop, from both ends.
  int nearest = map[count - 1];
  int low = start - 1;
  while (low > highestMap && low >= 0 && m->nodeTypes[low] < NodeInLoop)
    --low;
  int h = end - 1;
  for (; h > low; --h)
    if (!MapperExtendLinks(m, h, low, &nearest) && h < start)
      break;
  nearest = low;
  for (int o = low + 1; o <= h && o < end; ++o)
    if (!MapperExtendLinks(m, o, low, &nearest))
      break;

  if (post >= 0)
  {
    const Scan *last = scans[end - 1];
    for (int v = 0; v < N; ++v)
    {
      const Scan *s = scans[v];
      if (m->mapIndex[v] >= 0 || s == nullptr || s->post != post)
        continue;
      double d = ScanScannerDistance(s, last);
      if (d <= s->maxRange + last->maxRange && d <= 2 * (s->meanRange + last->meanRange))
        sg::activeAdd(m, v);
    }
  }
  int first = sg::activeNumber(m);
  m->firstActive = first;
  SgTimedPrintf("%s", "");
  sg::printActiveRanges(m);
  sg::refreshLandmarks(m);

  m->activeEnd = N;
  m->optEnd = N;
  bool result = sg::estimateWindow(m);
  sg::refreshLandmarks(m);
  m->currentPose = sg::withDefaultCov(scans[N - 1]->pose.pose);

  const double W = m->localWindow;
  const int g = start - static_cast<int>(floor(2 * W + 2));
  for (int a = start; a < end; ++a)
  {
    const NetRow &row = m->network[a];
    // Loop marks have no points: no match confirms the link between them,
    // so the rebuilt network has lost it and the marks themselves tell how
    // far back the loop reaches.
    const int partner = map[a - start];
    bool marks = partner >= 0 && partner < N && scans[a] != nullptr && scans[partner] != nullptr &&
                 scans[a]->loopStop && scans[partner]->loopStart;
    if (g < 0 || (row.count > 0 && row.links[0].other < g) || (marks && partner < g))
    {
      printf("Closed loop\n");
      for (int32_t k = 0; k < m->active.count; ++k)
        m->nodeTypes[m->active.items[k]] = NodeInLoop;
      m->travelledSinceLoop = 0;
      break;
    }
  }
  // The closing moved scans of [c, N) only.
  sg::placeUpdateRange(m, std::min(c, m->firstActive), N);
  loopCallback(m);
  return result;
}

bool MapperExtendLinks(MapperHandle *m, int index, int below, int *nearest)
{
  if (m == nullptr || nearest == nullptr || index < 0 || index >= m->scanCount)
    return false;
  if (m->nodeTypes[index] >= NodeInLoop)
    return false;
  MapperShortestPaths(m->scans, m->network, m->scanCount, *nearest, m->freeLengths, m->from, 4001,
                      &m->reached);
  sg::Buffer<int32_t> near;
  for (int32_t k = 0; k < m->reached.count; ++k)
    if (m->reached.items[k] < below)
      near.push(m->reached.items[k]);
  std::sort(near.data(), near.data() + near.size());
  // Every near scan within reach is matched whatever the results: their
  // matches are computed ahead together, then taken in this order.
  std::vector<std::pair<int32_t, double>> tried;
  std::vector<MatchQuery> queries;
  for (size_t k = 0; k < near.size(); ++k)
  {
    int i = near[k];
    double d = ScanScannerDistance(m->scans[i], m->scans[index]);
    if (!(m->freeLengths[i] < 4000) || !(d < 4000))
      continue;
    tried.emplace_back(i, d);
    queries.push_back(MatchQuery{index, i, MatchOrdinary});
  }
  MatchAhead ahead(m->matchCache, m->scans);
  ahead.prepare(queries.data(), queries.size());
  bool result = false;
  double bestDist = INF;
  int best = *nearest;
  for (const auto &[i, d] : tried)
  {
    sg::activeAdd(m, i);
    PoseGauss match;
    if (ahead.answer(index, i, MatchOrdinary, &match, nullptr) == 0)
    {
      bool strong = sg::isStrong(match.cov);
      NetSetLink(m, index, i, strong ? NetStrong : NetWeak);
      result = result || strong;
    }
    if (d < bestDist)
    {
      bestDist = d;
      best = i;
    }
  }
  const bool any = !tried.empty();
  *nearest = best;
  return any && result;
}

void MapperShortestPaths(Scan *const *scans, const NetRow *network, int count, int from,
                         double *distances, int32_t *predecessors, double limit, ActiveSet *reached)
{
  if (scans == nullptr || network == nullptr || distances == nullptr || predecessors == nullptr)
    return;
  if (reached != nullptr)
  {
    for (int32_t k = 0; k < reached->count; ++k)
    {
      distances[reached->items[k]] = INF;
      predecessors[reached->items[k]] = -1;
    }
    reached->count = 0;
  }
  else
    for (int i = 0; i < count; ++i)
    {
      distances[i] = INF;
      predecessors[i] = -1;
    }
  if (from < 0 || from >= count || scans[from] == nullptr)
    return;
  struct Item
  {
    double d;
    int32_t i;
  };
  // Smallest distance first, the lowest position among equals.
  auto later = [](const Item &a, const Item &b) { return a.d != b.d ? a.d > b.d : a.i > b.i; };
  sg::Buffer<Item> heap;
  distances[from] = 0;
  if (reached != nullptr)
    sg::setPush(*reached, from);
  heap.push(Item{0, from});
  while (heap.size() > 0)
  {
    std::pop_heap(heap.data(), heap.data() + heap.size(), later);
    Item top = heap[heap.size() - 1];
    heap.resize(heap.size() - 1);
    if (top.d > distances[top.i])
      continue; // superseded
    if (top.d > limit)
      break;
    Pose here;
    ScanScannerPose(scans[top.i], &here);
    const NetRow &row = network[top.i];
    for (int32_t l = 0; l < row.count; ++l)
    {
      int o = row.links[l].other;
      if (o >= count || scans[o] == nullptr)
        continue;
      Pose there;
      ScanScannerPose(scans[o], &there);
      double d = top.d + hypot(there.x - here.x, there.y - here.y);
      if (d < distances[o])
      {
        if (distances[o] == INF && reached != nullptr)
          sg::setPush(*reached, o);
        distances[o] = d;
        predecessors[o] = top.i;
        if (!heap.push(Item{d, o}))
          return;
        std::push_heap(heap.data(), heap.data() + heap.size(), later);
      }
    }
  }
}
