#include "scanengine/MatchCache.h"

#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#include "SgInternal.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace
{

const double DEG1 = 0.017453292519943295;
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
  return hypot(now.x - e->reference.x, now.y - e->reference.y) >= MATCH_STALE_DISTANCE ||
         fabs(NormAngle(now.th - e->reference.th)) >= MATCH_STALE_TURN;
}

// The coverage check and the match of two placed and filtered scans (b in
// a's frame), the longer contour as the reference.
int matchFiltered(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, PoseGauss *out,
                  double *score)
{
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

// ---- the entries: made a block at a time, zeroed, freed together ----

const int ENTRY_BLOCK = 1024;

struct EntryBlock
{
  EntryBlock *next;
  int used;
  MatchCacheEntry entries[ENTRY_BLOCK];
};

// ---- the entries by pair: open addressing, at most half full ----

uint64_t pairKey(int32_t lo, int32_t hi)
{
  return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
}

uint64_t slotOf(uint64_t key)
{
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

// The slot of the pair in a table, or of the empty slot where it would go.
MatchCachePairSlot *slotIn(MatchCachePairSlot *table, int64_t size, uint64_t key)
{
  const uint64_t mask = static_cast<uint64_t>(size) - 1;
  uint64_t k = slotOf(key) & mask;
  while (table[k].entry != nullptr && table[k].pair != key)
    k = (k + 1) & mask;
  return &table[k];
}

// Slots of the old table moved at each insertion: all are moved long
// before the table is half full again.
const int64_t MOVED_PER_INSERT = 64;

void moveOldSlots(MatchCache *cache, int64_t count)
{
  if (cache->oldByPair == nullptr)
    return;
  const int64_t end = std::min(cache->oldByPairSize, cache->oldByPairMoved + count);
  for (int64_t k = cache->oldByPairMoved; k < end; ++k)
    if (const MatchCachePairSlot &old = cache->oldByPair[k]; old.entry != nullptr)
    {
      // A pair inserted again since the table grew keeps its newer entry.
      MatchCachePairSlot *slot = slotIn(cache->byPair, cache->byPairSize, old.pair);
      if (slot->entry == nullptr)
        *slot = old;
    }
  cache->oldByPairMoved = end;
  if (end == cache->oldByPairSize)
  {
    Sgfree(cache->oldByPair);
    cache->oldByPair = nullptr;
    cache->oldByPairSize = cache->oldByPairMoved = 0;
  }
}

// Puts the entry in the table; one of a pair already there gives way to it
// (the newer entry is the one found, as at the head of a bucket). Returns
// whether the pair is new to the cache.
bool putSlot(MatchCache *cache, uint64_t key, MatchCacheEntry *e)
{
  MatchCachePairSlot *slot = slotIn(cache->byPair, cache->byPairSize, key);
  const bool known = slot->entry != nullptr ||
                     (cache->oldByPair != nullptr &&
                      slotIn(cache->oldByPair, cache->oldByPairSize, key)->entry != nullptr);
  *slot = MatchCachePairSlot{key, e};
  return !known;
}

// A table twice the size; the entries of the one before are moved over a
// few at each insertion that follows.
bool growSlots(MatchCache *cache)
{
  moveOldSlots(cache, cache->oldByPairSize);
  int64_t count = cache->byPairSize > 0 ? 2 * cache->byPairSize : 4096;
  MatchCachePairSlot *table = static_cast<MatchCachePairSlot *>(
      Sgcalloc(static_cast<size_t>(count), sizeof(MatchCachePairSlot)));
  if (table == nullptr)
    return false;
  cache->oldByPair = cache->byPair;
  cache->oldByPairSize = cache->oldByPair != nullptr ? cache->byPairSize : 0;
  cache->oldByPairMoved = 0;
  cache->byPair = table;
  cache->byPairSize = count;
  return true;
}

// Scan a at the origin (its points placed for PoseGaussZero), as every
// match of a pair places its first scan: the same for every partner, so the
// last few are kept, each with its filter shape. An entry serves a scan
// while everything but its pose and point positions is as it was.
struct PlacedEntry
{
  const Scan *source = nullptr;
  Scan *placed = nullptr;
  sg::FilterShape shape;
};

// What a context keeps for its matches: the placed scans, and the working
// copies of a pair (with room for the largest scan so far).
struct PlacedStore
{
  PlacedEntry entries[MATCH_PLACED_SCANS];
  Scan *ca = nullptr;
  Scan *cb = nullptr;
  sg::FilterShape cbShape;
  int next = 0; // the entry replaced next
  ~PlacedStore()
  {
    for (PlacedEntry &e : entries)
      ScanFree(e.placed);
    ScanFree(ca);
    ScanFree(cb);
  }
};

bool placesAlike(const Scan *source, const Scan *placed)
{
  if (source->count != placed->count || std::max(source->room, source->count) != placed->room)
    return false;
  Scan header;
  memcpy(&header, source, sizeof(Scan));
  header.pose = placed->pose;
  header.room = placed->room;
  if (memcmp(&header, placed, sizeof(Scan)) != 0)
    return false;
  const ScanPoint *p = ScanPoints(source), *q = ScanPoints(placed);
  const size_t from = offsetof(ScanPoint, bearing), size = sizeof(ScanPoint) - from;
  for (int i = 0; i < source->count; ++i)
    if (memcmp(reinterpret_cast<const char *>(p + i) + from,
               reinterpret_cast<const char *>(q + i) + from, size) != 0)
      return false;
  return true;
}

Scan *placeAtOrigin(const Scan *source)
{
  Scan *placed = ScanDup(source);
  if (placed != nullptr)
  {
    PoseGauss origin = PoseGaussZero;
    ScanSetPose(placed, &origin);
  }
  return placed;
}

PlacedStore *storeOf(MatchCache *cache)
{
  if (cache == nullptr)
    return nullptr;
  if (cache->placed == nullptr)
    cache->placed = new (std::nothrow) PlacedStore;
  return static_cast<PlacedStore *>(cache->placed);
}

// The scan placed at the origin and its filter shape, from the context's
// entries when one serves (else made and kept there); null when out of
// memory. Without a store the caller owns (and frees) the result, and its
// shape goes to `own`.
Scan *placedAtOrigin(PlacedStore *store, const Scan *source, bool *owned, sg::FilterShape &own,
                     sg::FilterShape **shape)
{
  *owned = store == nullptr;
  if (store == nullptr)
  {
    Scan *placed = placeAtOrigin(source);
    if (placed != nullptr && !sg::filterShapeOf(placed, own))
    {
      ScanFree(placed);
      return nullptr;
    }
    *shape = &own;
    return placed;
  }
  for (PlacedEntry &e : store->entries)
    if (e.source == source && e.placed != nullptr && placesAlike(source, e.placed))
    {
      *shape = &e.shape;
      return e.placed;
    }
  Scan *placed = placeAtOrigin(source);
  if (placed == nullptr)
    return nullptr;
  PlacedEntry &slot = store->entries[store->next];
  store->next = (store->next + 1) % MATCH_PLACED_SCANS;
  ScanFree(slot.placed);
  slot.source = source;
  slot.placed = placed;
  if (!sg::filterShapeOf(placed, slot.shape))
  {
    slot.source = nullptr;
    return nullptr; // slot.placed goes with the store
  }
  *shape = &slot.shape;
  return placed;
}

void freePlaced(MatchCache *cache)
{
  delete static_cast<PlacedStore *>(cache->placed);
  cache->placed = nullptr;
}

// A working copy with room for n points: the store's, grown when needed;
// null when out of memory.
Scan *workCopy(Scan *&kept, int n)
{
  if (kept == nullptr || kept->room < n)
  {
    ScanFree(kept);
    kept = ScanNew(n);
  }
  return kept;
}

// One match as ScanPairMatchOnce makes it, of a0 (scan a placed at the
// origin, left as it is; its filter shape `shapeA`) and b: cb receives b
// placed at the guess and ca a copy of a0, each filtered as
// ScanPairMatchOnce filters them. Scan a is copied only when its filter
// lets the pair through. The filters stop as soon as a scan is too hidden.
int pairMatchOnce(ScanMatchFunc fn, const Scan *a0, sg::FilterShape &shapeA, Scan *ca,
                  const Scan *b, Scan *cb, sg::FilterShape &shapeB, double minCoverage,
                  const Pose *guess, PoseGauss *out, double *score)
{
  ScanCopy(b, cb);
  PoseGauss at = PoseGaussZero;
  at.pose = *guess;
  ScanSetPose(cb, &at);
  Pose view;
  ScanScannerPose(cb, &view);
  if (!sg::filterShapeOf(cb, shapeB))
    return 1;
  bool applied = false;
  double hiddenA = sg::projectionFilterShaped(a0, shapeA, view.x, view.y, cb, &shapeB, HIDDEN_LIMIT,
                                              ca, &applied, true);
  double hiddenB = 0;
  if (hiddenA <= HIDDEN_LIMIT)
  {
    if (!applied)
      ScanCopy(a0, ca);
    ScanScannerPose(ca, &view);
    hiddenB = sg::projectionFilterShaped(cb, shapeB, view.x, view.y, a0, &shapeA, HIDDEN_LIMIT, cb,
                                         nullptr, true);
  }
  if (hiddenA >= HIDDEN_LIMIT || hiddenB >= HIDDEN_LIMIT)
    return MatchNoCoverage;
  return matchFiltered(fn, ca, cb, minCoverage, out, score);
}

// The iterated match of ScanPairMatch; the store (may be null) keeps a's
// placement for the next pair, and the working copies.
int pairMatch(PlacedStore *store, ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage,
              PoseGauss *out, double *score)
{
  if (a == nullptr || b == nullptr)
    return 2;
  if (fn == nullptr)
    return NO_FUNCTION;
  Pose guess;
  PoseDiff(&a->pose.pose, &b->pose.pose, &guess);
  bool owned = false;
  sg::FilterShape ownShape, looseShapeB;
  sg::FilterShape *shapeA = nullptr;
  Scan *a0 = placedAtOrigin(store, a, &owned, ownShape, &shapeA);
  Scan *looseA = nullptr, *looseB = nullptr;
  Scan *ca = nullptr, *cb = nullptr;
  if (a0 != nullptr && store != nullptr)
  {
    ca = workCopy(store->ca, a0->room);
    cb = workCopy(store->cb, std::max(b->room, b->count));
  }
  else if (a0 != nullptr)
  {
    ca = looseA = ScanNew(a0->room);
    cb = looseB = ScanNew(std::max(b->room, b->count));
  }
  sg::FilterShape &shapeB = store != nullptr ? store->cbShape : looseShapeB;
  auto release = [&]()
  {
    if (owned)
      ScanFree(a0);
    ScanFree(looseA);
    ScanFree(looseB);
  };
  if (a0 == nullptr || ca == nullptr || cb == nullptr)
  {
    release();
    return 1;
  }
  PoseGauss result;
  int r = pairMatchOnce(fn, a0, *shapeA, ca, b, cb, shapeB, minCoverage, &guess, &result, score);
  for (int done = 1; r == 0; ++done)
  {
    if (out != nullptr)
      *out = result;
    double moved = hypot(result.pose.x - guess.x, result.pose.y - guess.y);
    double turned = fabs(NormAngle(result.pose.th - guess.th));
    guess = result.pose;
    if (done == CACHE_MAX_ITERATIONS || (moved < 25 && turned < DEG1))
      break;
    r = pairMatchOnce(fn, a0, *shapeA, ca, b, cb, shapeB, minCoverage, &guess, &result, score);
  }
  release();
  return r;
}

void compute(const MatchCache *cache, PlacedStore *store, const Scan *lo, const Scan *hi, int mode,
             MatchCacheEntry *e)
{
  PoseDiff(&lo->pose.pose, &hi->pose.pose, &e->reference);
  double limit = cache->minCoverage;
  if (mode == MatchConsecutive && limit < 2 * M_PI)
    limit /= 5;
  e->score = 0;
  e->result = pairMatch(store, cache->match, const_cast<Scan *>(lo), const_cast<Scan *>(hi), limit,
                        &e->match, &e->score);
  if (e->result == 0)
  {
    e->reference = e->match.pose;
    for (double &v : e->match.cov.m)
      v *= cache->covarianceScale;
  }
  e->forced = 0;
}

// The threads of a context and a store of working copies for each.
struct MatchWorkers
{
  explicit MatchWorkers(int threads)
      : pool(threads), stores(static_cast<size_t>(pool.participants()))
  {
  }
  sg::WorkerPool pool;
  std::vector<PlacedStore> stores;
};

void freeWorkers(MatchCache *cache)
{
  delete static_cast<MatchWorkers *>(cache->workers);
  cache->workers = nullptr;
}

// The context's workers, made (or made again) for its thread count; null
// when out of memory.
MatchWorkers *workersOf(MatchCache *cache)
{
  const int wanted = MatchCacheThreads(cache);
  MatchWorkers *w = static_cast<MatchWorkers *>(cache->workers);
  if (w != nullptr && static_cast<int>(w->stores.size()) == wanted)
    return w;
  freeWorkers(cache);
  w = new (std::nothrow) MatchWorkers(wanted);
  cache->workers = w;
  return w;
}

// The store of the calling thread's matcher warnings, when kept.
thread_local std::string *theMatchMessages = nullptr;

// A match computed ahead for a pair.
struct ReadyMatch
{
  int32_t lo, hi, mode;
  Pose loPose, hiPose; // where the scans were
  MatchCacheEntry entry;
  std::string messages;
};

struct ReadyMatches
{
  std::vector<ReadyMatch> matches;
  std::unordered_map<uint64_t, size_t> byPair;
};

// An entry's results as compute() leaves them, taken from one computed ahead.
void takeResult(MatchCacheEntry *e, const MatchCacheEntry &from)
{
  e->result = from.result;
  e->reference = from.reference;
  e->match = from.match;
  e->score = from.score;
  e->forced = from.forced;
}

bool samePose(const Pose &a, const Pose &b)
{
  return a.x == b.x && a.y == b.y && a.th == b.th;
}

// MatchCached; a match the lookup gives (may be empty) is taken instead of
// computing it.
template <class Lookup>
int cachedMatch(MatchCache *cache, Scan *const *scans, int a, int b, int mode, PoseGauss *out,
                double *score, Lookup lookup)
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
  auto computeEntry = [&](MatchCacheEntry *e)
  {
    if (const ReadyMatch *r = lookup(std::min(a, b), std::max(a, b), mode, lo, hi))
    {
      takeResult(e, r->entry);
      if (!r->messages.empty())
        fputs(r->messages.c_str(), stderr);
    }
    else
      compute(cache, storeOf(cache), lo, hi, mode, e);
  };
  MatchCacheEntry *e = MatchCacheFind(cache, a, b);
  if (e != nullptr)
  {
    if (mode != MatchCachedOnly && stale(cache, e, lo, hi))
    {
      computeEntry(e);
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
    computeEntry(e);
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

} // namespace

void sg::matchMessage(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  if (theMatchMessages == nullptr)
    vfprintf(stderr, format, args);
  else
  {
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    *theMatchMessages += text;
  }
  va_end(args);
}

sg::MatchMessages::MatchMessages(std::string &into) : myBefore(theMatchMessages)
{
  theMatchMessages = &into;
}

sg::MatchMessages::~MatchMessages()
{
  theMatchMessages = myBefore;
}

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
  freePlaced(cache);
  freeWorkers(cache);
  Sgfree(cache->byPair);
  Sgfree(cache->oldByPair);
  Sgfree(cache);
}

void MatchCacheClear(MatchCache *cache)
{
  if (cache == nullptr)
    return;
  for (MatchCacheEntry *&head : cache->buckets)
    head = nullptr;
  while (EntryBlock *block = static_cast<EntryBlock *>(cache->entryBlocks))
  {
    cache->entryBlocks = block->next;
    Sgfree(block);
  }
  if (cache->byPair != nullptr)
    memset(cache->byPair, 0, static_cast<size_t>(cache->byPairSize) * sizeof(MatchCachePairSlot));
  Sgfree(cache->oldByPair);
  cache->oldByPair = nullptr;
  cache->oldByPairSize = cache->oldByPairMoved = 0;
  cache->byPairCount = 0;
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
  if (cache == nullptr || cache->byPair == nullptr)
    return nullptr;
  const uint64_t key = a < b ? pairKey(a, b) : pairKey(b, a);
  if (MatchCacheEntry *e = slotIn(cache->byPair, cache->byPairSize, key)->entry)
    return e;
  // Not moved over yet.
  return cache->oldByPair != nullptr ? slotIn(cache->oldByPair, cache->oldByPairSize, key)->entry
                                     : nullptr;
}

MatchCacheEntry *MatchCacheInsert(MatchCache *cache, int32_t a, int32_t b)
{
  if (cache == nullptr)
    return nullptr;
  if (2 * (cache->byPairCount + 1) > cache->byPairSize && !growSlots(cache))
  {
    perror("Sgcalloc match cache slots");
    return nullptr;
  }
  EntryBlock *block = static_cast<EntryBlock *>(cache->entryBlocks);
  if (block == nullptr || block->used == ENTRY_BLOCK)
  {
    block = static_cast<EntryBlock *>(Sgcalloc(1, sizeof(EntryBlock)));
    if (block == nullptr)
    {
      perror("Sgcalloc match cache entry");
      return nullptr;
    }
    block->next = static_cast<EntryBlock *>(cache->entryBlocks);
    cache->entryBlocks = block;
  }
  MatchCacheEntry *e = &block->entries[block->used++];
  e->lo = a < b ? a : b;
  e->hi = a < b ? b : a;
  MatchCacheEntry **head = &cache->buckets[MatchCacheBucket(e->lo, e->hi)];
  e->next = *head;
  *head = e;
  if (putSlot(cache, pairKey(e->lo, e->hi), e))
    ++cache->byPairCount;
  moveOldSlots(cache, MOVED_PER_INSERT);
  return e;
}

int MatchCacheKnown(MatchCache *cache, Scan *const *scans, int a, int b, int mode)
{
  if (cache == nullptr || scans == nullptr || a < 0 || b < 0 || scans[a] == nullptr ||
      scans[b] == nullptr)
    return 0;
  const Scan *A = scans[a], *B = scans[b];
  if (!sensorsCompatible(cache, A, B))
    return 0;
  const bool overlap = ScanSensorsOverlap(A, B);
  if (cache->registration && !overlap)
    return 0;
  const MatchCacheEntry *e = MatchCacheFind(cache, a, b);
  if (e == nullptr)
    return mode == MatchCachedOnly || !overlap ? 0 : -1;
  if (mode != MatchCachedOnly && stale(cache, e, a < b ? A : B, a < b ? B : A))
    return e->result == 0 ? -1 : -2;
  return e->result == 0 ? 1 : 0;
}

int MatchCached(MatchCache *cache, Scan *const *scans, int a, int b, int mode, PoseGauss *out,
                double *score)
{
  return cachedMatch(cache, scans, a, b, mode, out, score,
                     [](int, int, int, const Scan *, const Scan *) -> const ReadyMatch *
                     { return nullptr; });
}

void MatchCacheSetThreads(MatchCache *cache, int threads)
{
  if (cache != nullptr)
    cache->threads = std::max(threads, 0);
}

int MatchCacheThreads(const MatchCache *cache)
{
  return cache != nullptr && cache->threads > 0 ? cache->threads : sg::defaultWorkerCount();
}

MatchAhead::MatchAhead(MatchCache *cache, Scan *const *scans)
    : myCache(cache), myScans(scans), myReady(nullptr)
{
}

MatchAhead::~MatchAhead()
{
  clear();
}

void MatchAhead::clear()
{
  delete static_cast<ReadyMatches *>(myReady);
  myReady = nullptr;
}

bool MatchAhead::prepare(const MatchQuery *queries, size_t count,
                         const std::function<bool()> &stopWanted)
{
  MatchCache *cache = myCache;
  if (cache == nullptr || myScans == nullptr || queries == nullptr || cache->match == nullptr)
    return true;
  if (myReady == nullptr && (myReady = new (std::nothrow) ReadyMatches) == nullptr)
    return true;
  ReadyMatches &ready = *static_cast<ReadyMatches *>(myReady);
  const size_t from = ready.matches.size();
  // Room for every query at once (and at least twice the room so far): the
  // pairs are not moved while gathered.
  if (ready.matches.capacity() < from + count)
  {
    const size_t room = std::max(from + count, 2 * ready.matches.capacity());
    ready.matches.reserve(room);
    ready.byPair.reserve(room);
  }
  // The pairs MatchCached would compute, each once.
  for (size_t q = 0; q < count; ++q)
  {
    const int a = queries[q].a, b = queries[q].b, mode = queries[q].mode;
    if (a < 0 || b < 0 || a == b || mode == MatchCachedOnly || myScans[a] == nullptr ||
        myScans[b] == nullptr)
      continue;
    const Scan *A = myScans[a], *B = myScans[b];
    if (!sensorsCompatible(cache, A, B))
      continue;
    const bool overlap = ScanSensorsOverlap(A, B);
    if (cache->registration && !overlap)
      continue;
    const int lo = std::min(a, b), hi = std::max(a, b);
    const uint64_t key = pairKey(lo, hi);
    if (ready.byPair.count(key) != 0)
      continue;
    const MatchCacheEntry *e = MatchCacheFind(cache, a, b);
    if (e != nullptr ? !stale(cache, e, myScans[lo], myScans[hi]) : !overlap)
      continue;
    ready.byPair.emplace(key, ready.matches.size());
    ready.matches.push_back(ReadyMatch{lo, hi, mode, myScans[lo]->pose.pose, myScans[hi]->pose.pose,
                                       MatchCacheEntry(), std::string()});
  }
  const size_t n = ready.matches.size() - from;
  if (n == 0)
    return true;
  MatchWorkers *workers = workersOf(cache);
  if (workers == nullptr)
    return true;
  ReadyMatch *todo = ready.matches.data() + from;
  // A task is a run of pairs with the same first scan (a few at most): the
  // thread that takes it places that scan once for all of them. Runs are
  // shorter when that leaves threads idle: a walk asks for a score of
  // pairs of one scan, and the caller waits for its own run.
  const size_t threads = static_cast<size_t>(std::max(1, MatchCacheThreads(cache)));
  const size_t RUN = std::min<size_t>(8, std::max<size_t>(1, (n + threads - 1) / threads));
  std::vector<size_t> starts;
  for (size_t t = 0; t < n; ++t)
    if (t == 0 || todo[t].lo != todo[t - 1].lo || t - starts.back() == RUN)
      starts.push_back(t);
  starts.push_back(n);
  std::function<void(size_t, int)> task = [&](size_t k, int p)
  {
    for (size_t t = starts[k]; t < starts[k + 1]; ++t)
    {
      ReadyMatch &r = todo[t];
      sg::MatchMessages keep(r.messages);
      compute(cache, &workers->stores[static_cast<size_t>(p)], myScans[r.lo], myScans[r.hi], r.mode,
              &r.entry);
    }
  };
  // A thread is woken for every 4 pairs or so: a pair's match takes far
  // longer than a waking, and a walk asks for a score of pairs at a time.
  const size_t tasks = starts.size() - 1;
  return workers->pool.run(tasks, task, std::max<size_t>(1, tasks * 4 / n), stopWanted);
}

int MatchAhead::answer(int a, int b, int mode, PoseGauss *out, double *score)
{
  const ReadyMatches *ready = static_cast<const ReadyMatches *>(myReady);
  return cachedMatch(
      myCache, myScans, a, b, mode, out, score,
      [ready](int lo, int hi, int m, const Scan *loScan, const Scan *hiScan) -> const ReadyMatch *
      {
        if (ready == nullptr)
          return nullptr;
        auto it = ready->byPair.find(pairKey(lo, hi));
        if (it == ready->byPair.end())
          return nullptr;
        const ReadyMatch &r = ready->matches[it->second];
        if (r.mode != m || !samePose(r.loPose, loScan->pose.pose) ||
            !samePose(r.hiPose, hiScan->pose.pose))
          return nullptr;
        return &r;
      });
}

int ScanPairMatch(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, PoseGauss *out,
                  double *score)
{
  return pairMatch(nullptr, fn, a, b, minCoverage, out, score);
}

int ScanPairMatchOnce(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, const Pose *guess,
                      PoseGauss *out, double *score)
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
  return matchFiltered(fn, a, b, minCoverage, out, score);
}
