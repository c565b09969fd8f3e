// Kalman relaxation: one scan at a time, its pose relative to its
// predecessor is fused from odometry and every other relative measurement,
// and the error of a closed loop is spread along the chain.

#include "MapperInternal.h"

#include "scanengine/Guidance.h"
#include "scanengine/Reflector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

// Which scans of the window may overlap a given one while scans move: a
// grid built once, and the scans moved since, checked one by one. Rebuilt
// when many have moved.
class MovingIndex
{
public:
  bool build(MapperHandle *m)
  {
    if (!sg::activeWindow(m, m->mapIndex, m->firstActive, m->activeEnd, 0, myMembers))
      return false;
    myMoved.clear();
    return myIndex.build(m->scans, myMembers.data(), myMembers.size(), false);
  }
  bool moved(MapperHandle *m, int i)
  {
    if (myMoved.size() >= 256)
      return build(m);
    return myMoved.push(i);
  }
  // The window scans that may overlap scan i, in index order.
  bool candidates(MapperHandle *m, int i, sg::Buffer<int32_t> &out)
  {
    if (!myIndex.candidates(m->scans, i, -1, out))
      return false;
    for (size_t k = 0; k < myMoved.size(); ++k)
    {
      int s = myMoved[k];
      if (s != i && s >= m->firstActive && s < m->activeEnd && m->mapIndex[s] >= 0 &&
          ScanSensorsOverlap(m->scans[i], m->scans[s]) && !out.push(s))
        return false;
    }
    std::sort(out.data(), out.data() + out.size());
    size_t n = std::unique(out.data(), out.data() + out.size()) - out.data();
    out.resize(n);
    return true;
  }

private:
  sg::PairIndex myIndex;
  sg::Buffer<int32_t> myMembers;
  sg::Buffer<int32_t> myMoved;
};

// M (scan i in the frame of scan k) in the frame of P, scan i's predecessor.
PoseGauss intoFrame(const Pose &P, const Scan *k, const PoseGauss &M)
{
  PoseGauss F = PoseGaussZero;
  PoseDiff(&P, &k->pose.pose, &F.pose);
  PoseGauss out;
  PoseGaussAdd(&F, &M, &out);
  return out;
}

void moveScanTo(Scan *s, const Pose &N)
{
  ScanShift(s, N.x - s->pose.pose.x, N.y - s->pose.pose.y);
  ScanRotateAbout(s, N.th - s->pose.pose.th, s->pose.pose.x, s->pose.pose.y);
  s->pose.pose = N;
}

bool relaxScan(MapperHandle *mapper, int i, MovingIndex *index)
{
  if (mapper == nullptr || i <= 0 || i >= mapper->scanCount + 1 || mapper->scans[i] == nullptr ||
      mapper->scans[i - 1] == nullptr)
    return true;
  Scan **scans = mapper->scans;
  const Pose P = scans[i - 1]->pose.pose;
  PoseGauss E = mapper->deadReckoning[i];
  sg::addDiagonal(E.cov, 1e-4, 1e-4, 1e-8);
  auto gatedFuse = [&E](const PoseGauss &M)
  {
    if (PoseGaussMahalanobisSum(&E, &M) < 9)
    {
      PoseGauss old = E;
      PoseGaussKalmanFuse(&M, &old, &E);
    }
  };

  int k = -1;
  PoseGauss M;
  if (mapper->guidance != nullptr && GuidanceMatch(mapper->guidance, scans, &k, &M, scans[i]) &&
      k >= 0 && scans[k] != nullptr)
    gatedFuse(intoFrame(P, scans[k], M));
  int16_t post;
  if (mapper->reflectors != nullptr &&
      ReflectorMatch(mapper->reflectors, scans, i, &k, &post, &M) && k >= 0 && scans[k] != nullptr)
    gatedFuse(intoFrame(P, scans[k], M));
  if (i + 1 < mapper->optEnd && scans[i + 1] != nullptr)
  {
    PoseGauss back = mapper->deadReckoning[i + 1];
    PoseGaussInverse(&back);
    PoseGauss N = intoFrame(P, scans[i + 1], back);
    sg::addDiagonal(N.cov, 1e-4, 1e-4, 1e-8);
    PoseGauss old = E;
    PoseGaussKalmanFuse(&N, &old, &E);
  }

  // Matches with the other scans of the window, the latest first.
  const int first = mapper->firstActive, end = mapper->activeEnd;
  MatchCache *cache = mapper->matchCache;
  sg::Buffer<int32_t> others, drop;
  if (!sg::activeWindow(mapper, mapper->mapIndex, first, end, 0, others))
    return true;
  // Links to the window's scans are rebuilt from the matches below.
  const NetRow &row = mapper->network[i];
  for (int32_t l = 0; l < row.count; ++l)
  {
    int o = row.links[l].other;
    if (o >= first && o < end && o != i - 1 && o != i + 1 && mapper->mapIndex[o] >= 0)
      drop.push(o);
  }
  for (size_t l = 0; l < drop.size(); ++l)
    NetSetLink(mapper, i, drop[l], NetNone);
  if (cache == nullptr)
    return true;
  if (cache->registration)
  {
    // Pairs too far apart cannot match: only the near ones are tried.
    if (index != nullptr)
    {
      if (!index->candidates(mapper, i, others))
        return true;
    }
    else
    {
      size_t kept = 0;
      for (size_t n = 0; n < others.size(); ++n)
        if (ScanSensorsOverlap(scans[i], scans[others[n]]))
          others[kept++] = others[n];
      others.resize(kept);
    }
  }
  // The matches, tried nearest first within the mapper's bounds (the
  // chain neighbours always), then fused in window order, the latest first.
  struct Tried
  {
    int32_t other;
    int code;
    PoseGauss m;
  };
  std::vector<Tried> tried;
  std::vector<std::pair<double, int32_t>> order;
  tried.reserve(others.size());
  auto modeOf = [&](int o)
  { return (o == i - 1 || o == i + 1) ? MatchConsecutive : MatchOrdinary; };
  MatchAhead ahead(cache, scans);
  auto tryMatch = [&](int o)
  {
    tried.push_back(Tried{o, 0, PoseGaussZero});
    Tried &t = tried.back();
    t.code = ahead.answer(o, i, modeOf(o), &t.m);
    return t.code == 0;
  };
  const bool bounded = mapper->matchHits > 0 || mapper->matchMisses > 0;
  if (!bounded)
  {
    // Every pair is matched: computed ahead together.
    std::vector<MatchQuery> queries;
    queries.reserve(others.size());
    for (size_t n = 0; n < others.size(); ++n)
      if (others[n] != i)
        queries.push_back(MatchQuery{others[n], i, modeOf(others[n])});
    ahead.prepare(queries.data(), queries.size());
  }
  for (size_t n = 0; n < others.size(); ++n)
  {
    int o = others[n];
    if (o == i - 1 || o == i + 1 || (!bounded && o != i))
      tryMatch(o); // without bounds every pair is matched: the order does not matter
    else if (o != i)
      order.emplace_back(ScanScannerDistance(scans[i], scans[o]), o);
  }
  const int hits = mapper->matchHits > 0 ? mapper->matchHits : INT32_MAX;
  const int misses = mapper->matchMisses > 0 ? mapper->matchMisses : INT32_MAX;
  int matched = 0, failed = 0;
  for (const Tried &t : tried)
    matched += t.code == 0;
  // Nearest first, taken from a heap: a walk that ends early sorts no more
  // than it takes.
  auto nearer = [](const std::pair<double, int32_t> &a, const std::pair<double, int32_t> &b)
  { return b < a; };
  std::make_heap(order.begin(), order.end(), nearer);
  // The walk cannot end within fewer tries than it lacks of either bound:
  // that many are popped and their matches computed ahead together.
  std::vector<int32_t> upcoming;
  std::vector<MatchQuery> queries;
  size_t next = 0;
  while ((next < upcoming.size() || !order.empty()) && matched < hits && failed < misses)
  {
    if (next == upcoming.size())
    {
      const size_t sure =
          static_cast<size_t>(std::max(1, std::min(hits - matched, misses - failed)));
      upcoming.clear();
      queries.clear();
      next = 0;
      while (!order.empty() && upcoming.size() < std::min<size_t>(sure, 256))
      {
        std::pop_heap(order.begin(), order.end(), nearer);
        upcoming.push_back(order.back().second);
        order.pop_back();
        queries.push_back(MatchQuery{upcoming.back(), i, modeOf(upcoming.back())});
      }
      ahead.clear();
      ahead.prepare(queries.data(), queries.size());
    }
    const int o = upcoming[next++];
    if (tryMatch(o))
    {
      ++matched;
      failed = 0;
    }
    else
      ++failed;
  }
  std::sort(tried.begin(), tried.end(),
            [](const Tried &a, const Tried &b) { return a.other > b.other; });
  for (const Tried &t : tried)
  {
    if (t.code != 0)
      continue;
    const int o = t.other;
    const PoseGauss &m = t.m;
    NetSetLink(mapper, i, o, sg::isStrong(m.cov) ? NetStrong : NetWeak);
    PoseGauss inP = intoFrame(P, scans[o], m);
    sg::addDiagonal(inP.cov, 1e-4, 1e-4, 1e-8);
    PoseGauss gate = inP;
    sg::addDiagonal(gate.cov, 400, 400, sg::DEG1_VAR);
    if (PoseGaussMahalanobisSum(&E, &gate) < 9)
    {
      PoseGauss old = E;
      PoseGaussKalmanFuse(&inP, &old, &E);
    }
  }

  Pose N;
  PoseAdd(&P, &E.pose, &N);
  moveScanTo(scans[i], N);
  return true;
}

// A link of scan j to a scan that does not move in this window.
bool linkedToFrozen(const MapperHandle *m, int j)
{
  const NetRow &row = m->network[j];
  for (int32_t l = 0; l < row.count; ++l)
  {
    int k = row.links[l].other;
    if ((k < j || k < m->optEnd) && m->mapIndex[k] < 0)
      return true;
  }
  return false;
}

} // namespace

bool KalmanRelaxScan(MapperHandle *mapper, int i)
{
  return relaxScan(mapper, i, nullptr);
}

bool KalmanRelax(MapperHandle *mapper, int maxRounds, double maxDist, double maxHead)
{
  if (mapper == nullptr)
    return false;
  MovingIndex index;
  bool useIndex =
      mapper->matchCache != nullptr && mapper->matchCache->registration && index.build(mapper);
  sg::Buffer<int32_t> window;
  for (int round = 0; round < maxRounds; ++round)
  {
    if (!sg::activeWindow(mapper, mapper->mapIndex, mapper->firstActive, mapper->activeEnd, 0,
                          window))
      return false;
    double moved = 0, turned = 0;
    for (size_t n = window.size(); n-- > 0;)
    {
      int j = window[n];
      if (linkedToFrozen(mapper, j))
        continue;
      Pose before = mapper->scans[j]->pose.pose;
      if (!relaxScan(mapper, j, useIndex ? &index : nullptr))
        return false;
      const Pose &after = mapper->scans[j]->pose.pose;
      moved = std::max(moved, hypot(after.x - before.x, after.y - before.y));
      turned = std::max(turned, fabs(NormAngle(after.th - before.th)));
      if (useIndex && (after.x != before.x || after.y != before.y))
        useIndex = index.moved(mapper, j);
    }
    printf("Kalman Relax: (maxDist, maxHead) = (%.1f, %.1f deg)\n", moved, turned * 180 / M_PI);
    if (moved < maxDist && turned < maxHead)
      break;
  }
  return true;
}

bool KalmanRelaxLoop(MapperHandle *mapper, const int32_t *matches, int count, uint16_t *nodeTypes)
{
  if (mapper == nullptr || matches == nullptr || count <= 0)
    return false;
  Scan **scans = mapper->scans;
  const int F = mapper->firstActive;
  const int end = mapper->activeEnd;
  double cx = 0, cy = 0, cth = 0;
  double ex = 0, ey = 0, eth = 0;
  int last = end;
  for (int j = count - 1, i = end - 1; j >= 0 && i > 0; --j, --i)
  {
    last = i;
    int m = matches[j];
    PoseGauss match;
    if (m < 0 || scans[i] == nullptr ||
        MatchCached(mapper->matchCache, scans, m, i, MatchCachedOnly, &match, nullptr) != 0)
      continue;
    const Pose before = scans[i]->pose.pose;
    PoseGauss base = PoseGaussZero;
    base.pose = scans[m]->pose.pose;
    PoseGauss T;
    PoseGaussAdd(&base, &match, &T);
    Pose target = {T.pose.x + cx, T.pose.y + cy, NormAngle(T.pose.th + cth)};
    ScanShift(scans[i], target.x - before.x, target.y - before.y);
    ScanRotateAbout(scans[i], NormAngle(target.th - before.th), target.x, target.y);

    PoseGauss saved = mapper->deadReckoning[i];
    PoseGauss to = PoseGaussZero;
    to.pose = target;
    PoseGauss step;
    PoseGaussDiff(&scans[i - 1]->pose, &to, &step);
    step.cov = Matrix3{{250000, 0, 0, 0, 250000, 0, 0, 0, sg::DEG5_VAR}};
    mapper->deadReckoning[i] = step;
    mapper->firstActive = m;
    KalmanRelaxScan(mapper, i);
    mapper->deadReckoning[i] = saved;

    const Pose &R = scans[i]->pose.pose;
    cx = R.x - T.pose.x;
    cy = R.y - T.pose.y;
    cth = R.th - T.pose.th;
    ex = R.x - before.x;
    ey = R.y - before.y;
    eth = NormAngle(R.th - before.th);
  }

  auto counts = [&](int k) { return nodeTypes[k] == NodePlain && mapper->mapIndex[k] >= 0; };
  int u = 0;
  for (int k = F + 1; k <= last && k < end; ++k)
    if (counts(k))
      ++u;
  if (u == 0 || last >= end)
    return true;

  // Heading: each free step of the chain takes its share of the error.
  Pose lastBefore = scans[last]->pose.pose;
  PoseGauss prevOld = scans[F]->pose;
  PoseGauss prevNew = scans[F]->pose;
  for (int k = F + 1; k <= last; ++k)
  {
    PoseGauss old = scans[k]->pose;
    PoseGauss step;
    PoseGaussDiff(&prevOld, &old, &step);
    if (counts(k))
      step.pose.th += eth / u;
    PoseGauss now;
    PoseGaussAdd(&prevNew, &step, &now);
    moveScanTo(scans[k], now.pose);
    scans[k]->pose = now;
    prevOld = old;
    prevNew = now;
  }
  // Position: the rest of the error, in proportion along the chain.
  double dx = scans[last]->pose.pose.x - lastBefore.x, dy = scans[last]->pose.pose.y - lastBefore.y;
  int n = 0;
  for (int k = F + 1; k <= last; ++k)
  {
    if (counts(k))
      ++n;
    ScanShift(scans[k], n * (ex - dx) / u, n * (ey - dy) / u);
  }
  return true;
}
