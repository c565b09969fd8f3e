// The links between the scans of the optimisation window: odometry, scan
// matches, reflector posts, guidance rails and main directions; then the
// links that disagree are weakened or removed and degenerate ones merged.

#include "MapperInternal.h"

#include "scanengine/Guidance.h"
#include "scanengine/Reflector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

namespace
{

const Matrix3 MAIN_DIR_COV = {{1e16, 0, 0, 0, 1e16, 0, 0, 0, 3.0461741978670863e-06}};

// A measurement between scan s and a scan that is no free node, in the frame
// of the window's first scan.
PoseGauss viaScan(Scan *const *scans, int first, int s, const PoseGauss &m)
{
  PoseGauss F = PoseGaussZero;
  PoseDiff(&scans[first]->pose.pose, &scans[s]->pose.pose, &F.pose);
  PoseGauss out;
  PoseGaussAdd(&F, &m, &out);
  return out;
}

PoseGauss inverted(const PoseGauss &m)
{
  PoseGauss r = m;
  PoseGaussInverse(&r);
  return r;
}

// Node -> scan for the nodes of a window (node 0 is the window's first).
bool nodeScans(const MapperHandle *m, const int32_t *mapIndex, int first, int end,
               sg::Buffer<int32_t> &active, sg::Buffer<int32_t> &nodeScan)
{
  if (!sg::activeWindow(m, mapIndex, first, end, 0, active))
    return false;
  size_t n = 0;
  for (size_t k = 0; k < active.size(); ++k)
    n = std::max(n, static_cast<size_t>(std::max(mapIndex[active[k]], 0)) + 1);
  if (n > static_cast<size_t>(INT32_MAX) || !nodeScan.reserve(n + 1))
    return false;
  nodeScan.resize(n);
  memset(nodeScan.data(), 0xff, n * sizeof(int32_t)); // all -1
  for (size_t k = 0; k < active.size(); ++k)
  {
    size_t v = static_cast<size_t>(std::max(mapIndex[active[k]], 0));
    if (nodeScan[v] < 0)
      nodeScan[v] = active[k];
  }
  if (n > 0)
    nodeScan[0] = first;
  return true;
}

} // namespace

void NetInitNodes(Scan *const *scans, int first, int end, const int32_t *mapIndex, Pose *poses,
                  int32_t *markers)
{
  for (int i = first; i < end; ++i)
  {
    if (mapIndex[i] < 0)
    {
      markers[i] = -2;
      continue;
    }
    markers[i] = -1;
    PoseDiff(&scans[first]->pose.pose, &scans[i]->pose.pose, &poses[i]);
  }
}

void NetRenumber(MapperHandle *mapper)
{
  if (mapper == nullptr)
    return;
  int first = mapper->firstActive, end = mapper->activeEnd, limit = mapper->optEnd;
  int32_t *idx = mapper->mapIndex;
  const ActiveSet &a = mapper->active;
  const int32_t *lo = std::upper_bound(a.items, a.items + a.count, first);
  const int32_t *hi = std::lower_bound(a.items, a.items + a.count, end);
  for (const int32_t *p = lo; p < hi; ++p)
  {
    int i = *p;
    if (idx[i] <= 0)
      continue;
    const NetRow &row = mapper->network[i];
    for (int32_t k = 0; k < row.count; ++k)
    {
      int other = row.links[k].other;
      if ((other < i || other < limit) && idx[other] < 0)
      {
        idx[i] = 0;
        break;
      }
    }
  }
  int32_t next = 1;
  for (const int32_t *p = lo; p < hi; ++p)
    if (idx[*p] > 0)
      idx[*p] = next++;
}

bool NetAddOdoAndMatchLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex,
                            bool cachedOnly)
{
  if (mapper == nullptr || table == nullptr || mapIndex == nullptr)
    return false;
  Scan **scans = mapper->scans;
  const int first = mapper->firstActive, end = mapper->activeEnd;

  for (int j = first; j < end - 1; ++j)
  {
    int c = mapIndex[j], g = mapIndex[j + 1];
    const PoseGauss &D = mapper->deadReckoning[j + 1];
    bool ok = true;
    if (g > 0 && (c > 0 || j == first))
      ok = LinkAdd(table, j == first ? 0 : c, g, &D);
    else if (g > 0 && c <= 0 && j > first)
    {
      PoseGauss m = viaScan(scans, first, j, D);
      ok = LinkAdd(table, 0, g, &m);
    }
    else if (g <= 0 && c > 0)
    {
      PoseGauss m = viaScan(scans, first, j + 1, inverted(D));
      ok = LinkAdd(table, 0, c, &m);
    }
    if (!ok)
      return false;
  }

  sg::Buffer<int32_t> active;
  if (!sg::activeWindow(mapper, mapIndex, first, end, 0, active))
    return false;
  // Links between the window's nodes are rebuilt from the matches below.
  sg::Buffer<int32_t> drop;
  for (size_t n = 0; n < active.size(); ++n)
  {
    int k = active[n];
    const NetRow &row = mapper->network[k];
    drop.clear();
    for (int32_t l = 0; l < row.count; ++l)
    {
      int j = row.links[l].other;
      if (j >= first && j < k - 1 && mapIndex[j] >= 0 && (mapIndex[j] != 0 || mapIndex[k] != 0) &&
          !drop.push(j))
        return false;
    }
    for (size_t l = 0; l < drop.size(); ++l)
      NetSetLink(mapper, k, drop[l], NetNone);
  }

  // A pair's match (code -1: not tried, both scans tied to node 0).
  struct Tried
  {
    int code;
    PoseGauss m;
  };
  auto modeOf = [&](int j, int k)
  { return cachedOnly ? MatchCachedOnly : (k == j + 1 ? MatchConsecutive : MatchOrdinary); };
  MatchAhead walk(mapper->matchCache, scans); // the bounded walk's, a scan at a time
  MatchAhead *ahead = &walk;
  // Once the caller wants the step given up, no pair is matched any more
  // and the links are not made.
  bool stopped = false;
  auto match = [&](int j, int k, Tried &t)
  {
    t.code = -1;
    if (stopped || (mapIndex[j] == 0 && mapIndex[k] == 0))
      return;
    t.code = ahead->answer(j, k, modeOf(j, k), &t.m);
  };
  auto addLink = [&](int j, int k, const Tried &t)
  {
    if (t.code != 0)
      return true;
    const PoseGauss &m = t.m;
    int v = mapIndex[j], w = mapIndex[k];
    NetSetLink(mapper, k, j, sg::isStrong(m.cov) ? NetStrong : NetWeak);
    if (v > 0 || j == first)
    {
      if (w > 0)
        return LinkAdd(table, v, w, &m);
      PoseGauss back = viaScan(scans, first, k, inverted(m));
      return LinkAdd(table, 0, v, &back);
    }
    PoseGauss via = viaScan(scans, first, j, m);
    return LinkAdd(table, 0, w, &via);
  };
  // Matches computed ahead a slice of queries at a time, the stop asked
  // between slices and, inside a slice, after each of its pieces in their
  // order (so as often however the threads share them: the caller, which
  // on a loaded machine computes most of a slice, waits no longer than its
  // own piece); false once it is wanted.
  // A slice keeps every match thread busy a few times over. The pairs of
  // one scan's walk, which a thread takes a few at a time, come in slices
  // of two per thread.
  const size_t SLICE = 32;
  const size_t WALK_SLICE =
      2 * static_cast<size_t>(std::max(1, MatchCacheThreads(mapper->matchCache)));
  const std::function<bool()> stopWanted = [&]
  { return stopped || (stopped = MapperStopWanted(mapper)); };
  auto prepareInSlices = [&](MatchAhead &into, const std::vector<MatchQuery> &asked, size_t slice)
  {
    for (size_t q = 0; q < asked.size(); q += slice)
    {
      if (q > 0 && stopWanted())
        return false;
      if (!into.prepare(asked.data() + q, std::min(slice, asked.size() - q), stopWanted))
        return false;
    }
    return true;
  };
  // Pairs are gathered a batch at a time; their matches are computed ahead
  // together, then taken and linked in the order the pairs came.
  const size_t BATCH = 4096;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::vector<MatchQuery> queries;
  auto flush = [&]()
  {
    if (MapperStopWanted(mapper))
      return false;
    queries.clear();
    for (const auto &p : pairs)
      if (mapIndex[p.first] != 0 || mapIndex[p.second] != 0)
        queries.push_back(MatchQuery{p.first, p.second, modeOf(p.first, p.second)});
    MatchAhead prepared(mapper->matchCache, scans);
    if (!prepareInSlices(prepared, queries, SLICE))
      return false;
    ahead = &prepared;
    bool ok = true;
    for (size_t n = 0; ok && n < pairs.size(); ++n)
    {
      Tried t;
      match(pairs[n].first, pairs[n].second, t);
      ok = addLink(pairs[n].first, pairs[n].second, t);
    }
    ahead = &walk;
    pairs.clear();
    return ok;
  };
  auto matchPair = [&](int j, int k)
  {
    pairs.emplace_back(j, k);
    return pairs.size() < BATCH || flush();
  };

  if (mapper->matchCache != nullptr && mapper->matchCache->registration)
  {
    // Only pairs whose scanners are near enough can match: found through a
    // grid of scanner positions instead of trying every pair.
    sg::PairIndex index;
    sg::Buffer<int32_t> near;
    if (!index.build(scans, active.data(), active.size()))
      return false;
    if (mapper->matchHits > 0 || mapper->matchMisses > 0)
    {
      // The walks of a block of scans are guessed and their matches
      // computed ahead together on the match threads. A walk is played
      // through on what the cache knows: each of its pairs that would be
      // matched is taken, counted as a failure when it failed before (most
      // fail again) and, when new, as a success one time in
      // NEW_SUCCESS_EVERY (about as often as new pairs match), until the
      // walk would end. The walks then find most of their matches made; a
      // walk that goes further asks for more.
      const size_t BLOCK = 32;
      const int NEW_SUCCESS_EVERY = 3;
      const int hits = mapper->matchHits > 0 ? mapper->matchHits : INT32_MAX;
      const int misses = mapper->matchMisses > 0 ? mapper->matchMisses : INT32_MAX;
      std::vector<std::pair<double, int32_t>> nearest;
      sg::Buffer<double> distances;
      size_t added = 0;
      auto nearer = [](const std::pair<double, int32_t> &a, const std::pair<double, int32_t> &b)
      { return b < a; };
      // The successes the walks played so far in a block add to each scan's.
      std::vector<int32_t> played(static_cast<size_t>(std::max(mapper->capacity, 0)), 0);
      std::vector<int32_t> playedScans;
      auto guess = [&](size_t n, const std::vector<int32_t> &successes)
      {
        // Asked at every scan: a pause or a stop waits for no more than one
        // scan's walk or one piece of a block's matches.
        if (stopped || (stopped = MapperStopWanted(mapper)) || n % BLOCK != 0)
          return;
        walk.clear();
        queries.clear();
        for (size_t b = n; b < std::min(n + BLOCK, active.size()); ++b)
        {
          const int j = active[b];
          if (!index.candidates(scans, j, j, near, &distances))
            return;
          auto successesOf = [&](int k)
          { return successes[static_cast<size_t>(k)] + played[static_cast<size_t>(k)]; };
          auto succeed = [&](int k)
          {
            if (played[static_cast<size_t>(k)]++ == 0)
              playedScans.push_back(k);
          };
          int failed = 0, fresh = 0;
          // A pair as the walk will count it: a match, a failure, or
          // neither when both scans are tied to node 0.
          auto play = [&](int k)
          {
            if (mapIndex[j] == 0 && mapIndex[k] == 0)
              return;
            const int mode = modeOf(j, k);
            const int known = MatchCacheKnown(mapper->matchCache, scans, j, k, mode);
            if (known < 0)
              queries.push_back(MatchQuery{j, k, mode});
            if (known == 1 || (known == -1 && fresh++ % NEW_SUCCESS_EVERY == 0))
            {
              succeed(j);
              succeed(k);
              failed = 0;
            }
            else
              ++failed;
          };
          nearest.clear();
          for (size_t l = 0; l < near.size(); ++l)
            if (near[l] == j + 1)
              play(j + 1);
            else if (successesOf(near[l]) < hits)
              nearest.emplace_back(distances[l], near[l]);
          std::make_heap(nearest.begin(), nearest.end(), nearer);
          while (!nearest.empty() && successesOf(j) < hits && failed < misses)
          {
            std::pop_heap(nearest.begin(), nearest.end(), nearer);
            const int k = nearest.back().second;
            nearest.pop_back();
            if (successesOf(k) < hits)
              play(k);
          }
        }
        for (int k : playedScans)
          played[static_cast<size_t>(k)] = 0;
        playedScans.clear();
        prepareInSlices(walk, queries, std::max<size_t>(queries.size(), 1));
      };
      return sg::matchNearestFirst<Tried>(
          mapper, index, active, mapper->matchHits, mapper->matchMisses,
          [&](int j, int k, Tried &t) { match(j, k, t); },
          [&](int j, int k, const Tried &t)
          {
            // The links of a large window take long to make: asked now and then.
            if (++added % 4096 == 0 && !stopped)
              stopped = MapperStopWanted(mapper);
            return !stopped && addLink(j, k, t);
          },
          [&](int j, const int32_t *ks, size_t n)
          {
            // A walk of a place passed many times can take long, its last
            // tries one at a time: asked before each of its steps.
            if (!stopped)
              stopped = MapperStopWanted(mapper);
            queries.clear();
            for (size_t l = 0; l < n && !stopped; ++l)
              if (mapIndex[j] != 0 || mapIndex[ks[l]] != 0)
                queries.push_back(MatchQuery{j, ks[l], modeOf(j, ks[l])});
            prepareInSlices(walk, queries, WALK_SLICE);
          },
          guess);
    }
    for (size_t n = 0; n < active.size(); ++n)
    {
      int j = active[n];
      if (!index.candidates(scans, j, j, near))
        return false;
      for (size_t l = 0; l < near.size(); ++l)
        if (!matchPair(j, near[l]))
          return false;
    }
    return flush();
  }
  for (size_t n = 0; n < active.size(); ++n)
    for (size_t l = n + 1; l < active.size(); ++l)
      if (!matchPair(active[n], active[l]))
        return false;
  return flush();
}

bool NetAddReflectorLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex, bool refresh)
{
  if (mapper == nullptr || table == nullptr || mapIndex == nullptr)
    return false;
  if (mapper->reflectors == nullptr)
    return true;
  Scan **scans = mapper->scans;
  const int first = mapper->firstActive, end = mapper->activeEnd;
  if (refresh)
    ReflectorUpdate(mapper->reflectors, scans);
  sg::Buffer<int32_t> active;
  if (!sg::activeWindow(mapper, mapIndex, first + 1, end, 1, active))
    return false;
  for (size_t n = 0; n < active.size(); ++n)
  {
    int i = active[n];
    int p = -1;
    int16_t post = -1;
    PoseGauss pose;
    if (!ReflectorMatch(mapper->reflectors, scans, i, &p, &post, &pose) || !(p < i - 10))
      continue;
    ReflectorCandidate &cand = mapper->reflectorCandidate;
    if (p <= cand.earliest)
      cand = ReflectorCandidate{p, i, post, pose};
    bool ok;
    // Scans outside the window have no node (the work index covers only it).
    if (refresh && p >= first && mapIndex[p] >= 1)
      ok = LinkAdd(table, mapIndex[p], mapIndex[i], &pose);
    else
    {
      PoseGauss via = viaScan(scans, first, p, pose);
      ok = LinkAdd(table, 0, mapIndex[i], &via);
    }
    if (!ok)
      return false;
    NetSetLink(mapper, i, p, NetWeak);
  }
  return true;
}

bool NetAddGuidanceLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex, bool refresh)
{
  if (mapper == nullptr || table == nullptr || mapIndex == nullptr)
    return false;
  if (mapper->guidance == nullptr)
    return true;
  Scan **scans = mapper->scans;
  const int first = mapper->firstActive, end = mapper->activeEnd;
  if (refresh)
    GuidanceUpdate(mapper->guidance, scans, mapper->scanCount);
  sg::Buffer<int32_t> active;
  if (!sg::activeWindow(mapper, mapIndex, first, end, 1, active))
    return false;
  for (size_t n = 0; n < active.size(); ++n)
  {
    int i = active[n];
    int q = -1;
    PoseGauss pose;
    if (!GuidanceMatch(mapper->guidance, scans, &q, &pose, scans[i]) || q < 0)
      continue;
    if (refresh && q >= i)
      continue;
    bool ok;
    if (refresh && q >= first && mapIndex[q] >= 0)
      ok = LinkAdd(table, mapIndex[q], mapIndex[i], &pose);
    else
    {
      PoseGauss via = viaScan(scans, first, q, pose);
      ok = LinkAdd(table, 0, mapIndex[i], &via);
    }
    if (!ok)
      return false;
  }
  return true;
}

bool NetAddMainDirLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex)
{
  if (mapper == nullptr || table == nullptr || mapIndex == nullptr)
    return false;
  if (mapper->MainDirMod == 0 || !std::isfinite(mapper->mainDir) || mapper->mainDirs == nullptr)
    return true;
  Scan **scans = mapper->scans;
  const int first = mapper->firstActive, end = mapper->activeEnd;
  sg::Buffer<int32_t> active;
  if (!sg::activeWindow(mapper, mapIndex, first, end, 1, active))
    return false;
  for (size_t n = 0; n < active.size(); ++n)
  {
    int i = active[n];
    double d = mapper->mainDirs[i];
    if (!std::isfinite(d))
      continue;
    const Pose &P = scans[i]->pose.pose;
    double delta = NormAngleMod(d + P.th - mapper->mainDir, mapper->MainDirMod);
    if (!(fabs(delta) < mapper->mainDirTolerance))
      continue;
    Pose turned = {P.x, P.y, NormAngle(P.th - delta)};
    PoseGauss link;
    PoseDiff(&scans[first]->pose.pose, &turned, &link.pose);
    link.cov = MAIN_DIR_COV;
    if (!LinkAdd(table, 0, mapIndex[i], &link))
      return false;
  }
  return true;
}

// ---- pruning ----

namespace
{

// The pose of node `to` in the frame of node `from`, from the stored cell.
bool linkBetween(const LinkTable *table, int from, int to, PoseGauss &out)
{
  const PoseGauss *cell = LinkTableGet(table, from, to);
  if (cell == nullptr)
    return false;
  out = *cell;
  if (to < from)
    PoseGaussInverse(&out);
  return true;
}

} // namespace

bool NetPruneLinks(MapperHandle *mapper, LinkTable *table, int, int32_t *mapIndex)
{
  if (mapper == nullptr || table == nullptr || mapIndex == nullptr)
    return true;
  const int first = mapper->firstActive, end = mapper->activeEnd;
  const PoseGauss *dead = mapper->deadReckoning;
  sg::Buffer<int32_t> active, nodeScan, lower;
  if (!nodeScans(mapper, mapIndex, first, end, active, nodeScan))
    return true;
  for (size_t n = active.size(); n-- > 0;)
  {
    // A large graph takes long: the stop is asked now and then.
    if (n % 64 == 0 && MapperStopWanted(mapper))
      return false;
    int i = active[n];
    int c = mapIndex[i];
    if (i <= first || c <= 0 || c >= table->n)
      continue;
    // The nodes below c linked to it, in order (the list changes below).
    lower.clear();
    const LinkNode &node = table->nodes[c];
    for (int32_t k = 0; k < node.count && node.refs[k].other < c; ++k)
      lower.push(node.refs[k].other);
    for (size_t l = 0; l < lower.size(); ++l)
    {
      int v = lower[l];
      int a = v == 0 ? first : nodeScan[v];
      if (a < 0 || a >= i)
        continue;
      PoseGauss *L = LinkTableGet(table, c, v);
      if (L == nullptr || Matrix3Det(&L->cov) == 0)
        continue;

      bool neighboursFree = mapIndex[i - 1] > 0 && (i == end - 1 || mapIndex[i + 1] > 0);
      if (i - a < 20 && i != a + 1 && (v > 0 || neighboursFree))
      {
        PoseGauss odo = dead[a + 1];
        for (int s = a + 2; s <= i; ++s)
        {
          PoseGauss next;
          PoseGaussAdd(&odo, &dead[s], &next);
          odo = next;
        }
        sg::addDiagonal(odo.cov, 400, 400, sg::DEG1_VAR);
        double d = PoseGaussMahalanobisSum(L, &odo);
        if (d > 9)
        {
          printf("Removed link (%ld %ld), odo disagrees: %f\n", static_cast<long>(a),
                 static_cast<long>(i), d);
          Sgfree(LinkTableTake(table, c, v));
          continue;
        }
      }

      // Vote of the triangles v - j - c.
      long all = 0, agree = 0;
      const LinkNode &nv = table->nodes[v];
      const LinkNode &nc = table->nodes[c];
      int32_t x = 0, y = 0;
      while (x < nv.count && y < nc.count)
      {
        int jv = nv.refs[x].other, jc = nc.refs[y].other;
        if (jv < jc)
          ++x;
        else if (jc < jv)
          ++y;
        else
        {
          int j = jv;
          ++x;
          ++y;
          if (j == v || j == c)
            continue;
          PoseGauss vj, jc2, est;
          linkBetween(table, v, j, vj);
          linkBetween(table, j, c, jc2);
          PoseGaussAdd(&vj, &jc2, &est);
          sg::addDiagonal(est.cov, 1e-4, 1e-4, 1e-8);
          ++all;
          if (PoseGaussMahalanobisSum(L, &est) < 9)
            ++agree;
        }
      }
      if (2 * agree >= all)
        continue;
      if (c == v + 1)
      {
        if (i == a + 1)
          L->pose = dead[i].pose;
        L->cov = Matrix3{{10000, 0, 0, 0, 10000, 0, 0, 0, sg::DEG10_VAR}};
        printf("Weakend link (%ld %ld), all: %ld, agree: %ld\n", static_cast<long>(a),
               static_cast<long>(i), all, agree);
      }
      else
      {
        Sgfree(LinkTableTake(table, c, v));
        printf("Removed link (%ld %ld), all: %ld, agree: %ld\n", static_cast<long>(a),
               static_cast<long>(i), all, agree);
      }
    }
  }
  return true;
}

// ---- strong links ----

namespace
{

// Merges the node of scan j into the node of scan i (steps 1 to 4 of a
// merge); node v is left empty and keeps its number until the nodes are
// numbered anew. Returns v, or -1 when there is nothing to merge.
int mergeInto(LinkTable *table, int32_t *mapIndex, Pose *nodePoses, int32_t *markers, int i, int j)
{
  int r = mapIndex[i], v = mapIndex[j];
  if (r < 0 || v <= r || v >= table->n)
    return -1;
  PoseGauss *S = LinkTableGet(table, v, r);
  if (S == nullptr)
    return -1;
  PoseGauss frame = PoseGaussZero;
  frame.pose = S->pose;

  // Every other link of v moves to r.
  sg::Buffer<int32_t> others;
  const LinkNode &nv = table->nodes[v];
  for (int32_t k = 0; k < nv.count; ++k)
    if (nv.refs[k].other != r && nv.refs[k].other != v)
      others.push(nv.refs[k].other);
  for (size_t k = 0; k < others.size(); ++k)
  {
    int c = others[k];
    PoseGauss *cell = LinkTableTake(table, v, c);
    if (cell == nullptr)
      continue;
    PoseGauss cv = *cell; // pose of c in v's frame
    if (c < v)
      PoseGaussInverse(&cv);
    PoseGauss E;
    PoseGaussAdd(&frame, &cv, &E); // pose of c in r's frame
    if (c < r)
      PoseGaussInverse(&E);
    PoseGauss *target = LinkTableGet(table, c, r);
    if (target != nullptr)
    {
      LinkAdd(table, std::min(c, r), std::max(c, r), &E);
      sg::addDiagonal(target->cov, 1e-4, 1e-4, 1e-8);
      Sgfree(cell);
    }
    else
    {
      *cell = E;
      sg::addDiagonal(cell->cov, 1e-4, 1e-4, 1e-8);
      LinkTablePut(table, c, r, cell);
    }
  }
  if (markers != nullptr)
    markers[j] = i;
  if (nodePoses != nullptr)
    nodePoses[j] = S->pose;
  Sgfree(LinkTableTake(table, v, r));
  mapIndex[j] = -1;
  return v;
}

// Numbers the nodes anew without the empty ones in `gone` (ascending):
// every node and map index above a removed node moves down.
void removeNodes(LinkTable *table, int start, int end, int32_t *mapIndex,
                 const sg::Buffer<int32_t> &gone)
{
  if (gone.size() == 0)
    return;
  sg::Buffer<int32_t> renumber;
  if (!renumber.reserve(static_cast<size_t>(table->n) + 1))
    return;
  int32_t next = 0;
  size_t g = 0;
  for (int32_t v = 0; v < table->n; ++v)
  {
    bool removed = g < gone.size() && gone[g] == v;
    if (removed)
      ++g;
    renumber.push(removed ? -1 : next++);
  }
  for (int32_t v = 0; v < table->n; ++v)
  {
    if (renumber[v] < 0)
    {
      Sgfree(table->nodes[v].refs);
      continue;
    }
    LinkNode &node = table->nodes[v];
    for (int32_t k = 0; k < node.count; ++k)
      node.refs[k].other = renumber[node.refs[k].other];
    table->nodes[renumber[v]] = node;
  }
  table->n = next;
  for (int s = start; s < end; ++s)
    if (mapIndex[s] >= 0)
      mapIndex[s] = renumber[mapIndex[s]];
}

} // namespace

void NetFixStrongLinks(LinkTable *table, int start, int end, int32_t *mapIndex, Pose *nodePoses,
                       int32_t *markers)
{
  sg::fixStrongLinksAsking(table, start, end, mapIndex, nodePoses, markers, {});
}

bool sg::fixStrongLinksAsking(LinkTable *table, int start, int end, int32_t *mapIndex,
                              Pose *nodePoses, int32_t *markers,
                              const std::function<bool()> &stopWanted)
{
  if (table == nullptr || mapIndex == nullptr || nodePoses == nullptr)
    return true;
  // Node -> scan (each node has one scan once tied scans left the table).
  sg::Buffer<int32_t> nodeScan, gone;
  if (!nodeScan.reserve(static_cast<size_t>(table->n) + 1))
    return true;
  for (int32_t v = 0; v < table->n; ++v)
    nodeScan.push(-1);
  for (int s = start; s < end; ++s)
    if (mapIndex[s] >= 0 && mapIndex[s] < table->n && nodeScan[mapIndex[s]] < 0)
      nodeScan[mapIndex[s]] = s;
  // Links are looked at in scan order, the earlier scan first; after a merge
  // the search starts again at the first link that the merge may have
  // changed (those of the merged node), which finds what a search from the
  // start would.
  int r = 0;
  long steps = 0;
  while (r < table->n)
  {
    // A large graph takes long: the stop is asked now and then.
    if (++steps % 256 == 0 && stopWanted && stopWanted())
      return false;
    const LinkNode &node = table->nodes[r];
    int i = nodeScan[r];
    int merged = -1;
    for (int32_t k = 0; i >= 0 && k < node.count && merged < 0; ++k)
    {
      int v = node.refs[k].other;
      int j = nodeScan[v];
      if (v <= r || j < 0)
        continue;
      PoseGauss lin;
      LinkLinearize(&nodePoses[i], &nodePoses[j], node.refs[k].cell, &lin);
      double det = Matrix3Det(&lin.cov);
      if (det > 1e-9)
        continue;
      printf("Fixing strong link (%ld %ld), det= %g\n", static_cast<long>(i), static_cast<long>(j),
             det);
      merged = mergeInto(table, mapIndex, nodePoses, markers, i, j);
      if (merged < 0)
        return true;
      nodeScan[merged] = -1;
      gone.push(merged);
    }
    if (merged < 0)
    {
      ++r;
      continue;
    }
    const LinkNode &after = table->nodes[r];
    if (after.count > 0 && after.refs[0].other < r)
      r = after.refs[0].other;
  }
  std::sort(gone.data(), gone.data() + gone.size());
  removeNodes(table, start, end, mapIndex, gone);
  return true;
}

void NetMergeNodes(LinkTable *table, int start, int end, int32_t *mapIndex, Pose *nodePoses,
                   int32_t *markers, int i, int j)
{
  if (table == nullptr || mapIndex == nullptr)
    return;
  int v = mergeInto(table, mapIndex, nodePoses, markers, i, j);
  if (v < 0)
    return;
  sg::Buffer<int32_t> gone;
  gone.push(v);
  removeNodes(table, start, end, mapIndex, gone);
}
