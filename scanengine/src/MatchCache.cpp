#include "scanengine/MatchCache.h"

#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

const double DEG1 = 0.017453292519943295;
const double DEG5 = 0.08726646259971647;
const double HIDDEN_LIMIT = 0.6666666666666666;
const double MAX_SCORE = 5625;
const int CACHE_MAX_ITERATIONS = 5;
const int NO_FUNCTION = 3;

bool sensorsCompatible(const MatchCache *cache, const Scan *a, const Scan *b)
{
  if (cache->MatchLasers == MatchLasersAlways)
    return true;
  if (cache->MatchLasers == MatchLasersIfSameHeight)
    return a->sensorHeight == b->sensorHeight;
  return a->sensor == b->sensor;
}

// A failed entry is tried again once the pair has moved; a forced one (or
// one made before any matcher was installed) at the next ordinary query.
bool stale(const MatchCache *cache, const MatchCacheEntry *e, const Scan *lo, const Scan *hi)
{
  if (e->forced)
    return true;
  if (e->result == 0)
    return false;
  if (e->result == NO_FUNCTION && cache->match != nullptr)
    return true;
  Pose now;
  PoseDiff(&lo->pose.pose, &hi->pose.pose, &now);
  return hypot(now.x - e->reference.x, now.y - e->reference.y) >= 125 ||
         fabs(NormAngle(now.th - e->reference.th)) >= DEG5;
}

void compute(const MatchCache *cache, const Scan *lo, const Scan *hi, int mode, MatchCacheEntry *e)
{
  PoseDiff(&lo->pose.pose, &hi->pose.pose, &e->reference);
  double limit = cache->minCoverage;
  if (mode == MatchConsecutive && limit < 2 * M_PI)
    limit /= 5;
  e->score = 0;
  e->result = ScanPairMatch(cache->match, const_cast<Scan *>(lo), const_cast<Scan *>(hi), limit,
                            &e->match, &e->score);
  if (e->result == 0)
  {
    e->reference = e->match.pose;
    for (double &v : e->match.cov.m)
      v *= cache->covarianceScale;
  }
  e->forced = 0;
}

} // namespace

MatchCache *MatchCacheNew()
{
  MatchCache *c = static_cast<MatchCache *>(Sgcalloc(1, sizeof(MatchCache)));
  if (c == nullptr)
  {
    perror("Sgmalloc");
    return nullptr;
  }
  c->MatchLasers = MatchLasersNever;
  c->minCoverage = M_PI / 3;
  c->covarianceScale = MATCH_COVARIANCE_SCALE;
  return c;
}

void MatchCacheFree(MatchCache *cache)
{
  if (cache == nullptr)
    return;
  MatchCacheClear(cache);
  Sgfree(cache);
}

void MatchCacheClear(MatchCache *cache)
{
  if (cache == nullptr)
    return;
  for (MatchCacheEntry *&head : cache->buckets)
  {
    while (head != nullptr)
    {
      MatchCacheEntry *next = head->next;
      Sgfree(head);
      head = next;
    }
  }
  cache->New = cache->Redone = cache->Cached = 0;
}

int MatchCacheBucket(int32_t lo, int32_t hi)
{
  uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(lo)) +
                 5431u * static_cast<uint64_t>(static_cast<uint32_t>(hi));
  return static_cast<int>(key % MATCH_CACHE_BUCKETS);
}

MatchCacheEntry *MatchCacheFind(MatchCache *cache, int32_t a, int32_t b)
{
  if (cache == nullptr)
    return nullptr;
  int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  MatchCacheEntry **head = &cache->buckets[MatchCacheBucket(lo, hi)];
  for (MatchCacheEntry **link = head; *link != nullptr; link = &(*link)->next)
  {
    MatchCacheEntry *e = *link;
    if (e->lo != lo || e->hi != hi)
      continue;
    // Pairs asked for again are found first, except while loops are closed
    // and the map is registered: then the order stays fixed.
    if (!cache->registration && link != head)
    {
      *link = e->next;
      e->next = *head;
      *head = e;
    }
    return e;
  }
  return nullptr;
}

MatchCacheEntry *MatchCacheInsert(MatchCache *cache, int32_t a, int32_t b)
{
  if (cache == nullptr)
    return nullptr;
  MatchCacheEntry *e = static_cast<MatchCacheEntry *>(Sgcalloc(1, sizeof(MatchCacheEntry)));
  if (e == nullptr)
  {
    perror("Sgcalloc match cache entry");
    return nullptr;
  }
  e->lo = a < b ? a : b;
  e->hi = a < b ? b : a;
  MatchCacheEntry **head = &cache->buckets[MatchCacheBucket(e->lo, e->hi)];
  e->next = *head;
  *head = e;
  return e;
}

int MatchCached(MatchCache *cache, Scan *const *scans, int a, int b, int mode, PoseGauss *out,
                double *score)
{
  if (cache == nullptr || scans == nullptr || a < 0 || b < 0 || scans[a] == nullptr ||
      scans[b] == nullptr)
    return 2;
  const Scan *A = scans[a], *B = scans[b];
  if (!sensorsCompatible(cache, A, B))
    return MatchIncompatible;
  if (cache->registration && !ScanSensorsOverlap(A, B))
    return MatchTooFar;
  const Scan *lo = a < b ? A : B, *hi = a < b ? B : A;
  MatchCacheEntry *e = MatchCacheFind(cache, a, b);
  if (e != nullptr)
  {
    if (mode != MatchCachedOnly && stale(cache, e, lo, hi))
    {
      compute(cache, lo, hi, mode, e);
      ++cache->Redone;
    }
    else
      ++cache->Cached;
  }
  else
  {
    if (mode == MatchCachedOnly)
      return MatchNotCached;
    if (!cache->registration && !ScanSensorsOverlap(A, B))
      return MatchTooFar;
    e = MatchCacheInsert(cache, a, b);
    if (e == nullptr)
      return 1;
    compute(cache, lo, hi, mode, e);
    ++cache->New;
  }
  if (score != nullptr)
    *score = e->score;
  if (e->result != 0)
    return e->result;
  if (out != nullptr)
  {
    *out = e->match;
    if (b < a)
      PoseGaussInverse(out);
  }
  return 0;
}

int ScanPairMatch(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, PoseGauss *out,
                  double *score)
{
  if (a == nullptr || b == nullptr)
    return 2;
  if (fn == nullptr)
    return NO_FUNCTION;
  Pose guess;
  PoseDiff(&a->pose.pose, &b->pose.pose, &guess);
  Scan *ca = ScanDup(a);
  Scan *cb = ScanDup(b);
  if (ca == nullptr || cb == nullptr)
  {
    ScanFree(ca);
    ScanFree(cb);
    return 1;
  }
  PoseGauss result;
  int r = ScanPairMatchOnce(fn, ca, cb, minCoverage, &guess, &result, score);
  for (int done = 1; r == 0; ++done)
  {
    if (out != nullptr)
      *out = result;
    double moved = hypot(result.pose.x - guess.x, result.pose.y - guess.y);
    double turned = fabs(NormAngle(result.pose.th - guess.th));
    guess = result.pose;
    if (done == CACHE_MAX_ITERATIONS || (moved < 25 && turned < DEG1))
      break;
    ScanCopy(a, ca);
    ScanCopy(b, cb);
    r = ScanPairMatchOnce(fn, ca, cb, minCoverage, &guess, &result, score);
  }
  ScanFree(ca);
  ScanFree(cb);
  return r;
}

int ScanPairMatchOnce(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage,
                      const Pose *guess, PoseGauss *out, double *score)
{
  if (a == nullptr || b == nullptr || guess == nullptr)
    return 2;
  if (fn == nullptr)
    return NO_FUNCTION;
  PoseGauss at = PoseGaussZero;
  ScanSetPose(a, &at);
  at.pose = *guess;
  ScanSetPose(b, &at);
  double hiddenA, hiddenB;
  ScanProjectionFilterPair(a, b, &hiddenA, &hiddenB, HIDDEN_LIMIT);
  if (hiddenA >= HIDDEN_LIMIT || hiddenB >= HIDDEN_LIMIT)
    return MatchNoCoverage;
  if (!(ScanAngularCoverage(a) > minCoverage) || !(ScanAngularCoverage(b) > minCoverage))
    return MatchNoCoverage;
  bool bIsReference = ScanContourLength(b) > ScanContourLength(a);
  Scan *ref = bIsReference ? b : a, *other = bIsReference ? a : b;
  PoseGauss result;
  double s = 0;
  int r = fn(ref, other, &result, &s);
  if (score != nullptr)
    *score = s;
  if (r != 0)
    return r;
  if (s > MAX_SCORE)
    return MatchTooFar;
  if (bIsReference)
    PoseGaussInverse(&result);
  if (out != nullptr)
    *out = result;
  return 0;
}
