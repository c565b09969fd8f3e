#ifndef SCANENGINE_MATCHCACHE_H
#define SCANENGINE_MATCHCACHE_H

// Scan-pair matching through one entry point: the sensor rule, the iterated
// match from the placed poses, and a cache of every result (success or
// failure) so that a pair is matched once per relative-pose configuration.
// Pairs are named by their positions in the mapper's scan array: log ids
// may repeat or come out of order, positions do not.

#include <cstddef>
#include <functional>
#include <cstdint>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanMatch.h"

const int MATCH_CACHE_BUCKETS = 20000;
/// Scans kept placed at the origin for the next pairs that start with them.
const int MATCH_PLACED_SCANS = 4;
/// A failed match is tried again once the pair's relative pose has moved
/// so far (mm) or turned so much (radians, 5 degrees) since.
const double MATCH_STALE_DISTANCE = 125;
const double MATCH_STALE_TURN = 0.08726646259971647;

/// Result codes of pair matching besides those of the matchers.
enum MatchCacheCode
{
  MatchNoCoverage = 11,   // too much of a scan hidden, or too little coverage
  MatchTooFar = 13,       // scanners too far apart, or a score above 5625
  MatchNotCached = 15,    // cached results only, and none
  MatchIncompatible = 16, // the sensors may not be matched together
};

enum MatchLasersRule
{
  MatchLasersNever = 0, // only scans of the same sensor
  MatchLasersAlways = 1,
  MatchLasersIfSameHeight = 2,
};

enum MatchMode
{
  MatchOrdinary = 0,
  MatchConsecutive = 1, // the scans follow one another in the chain
  MatchCachedOnly = 2,
};

struct MatchCacheEntry
{
  MatchCacheEntry *next; // in its bucket
  int32_t lo;            // the pair's positions, lo < hi
  int32_t hi;
  int32_t result;  // 0 matched, else the code
  Pose reference;  // hi in lo's frame when computed (then as matched)
  PoseGauss match; // hi in lo's frame
  double score;
  uint8_t forced; // stored by loop closing; recomputed by the next ordinary query
};

/// A place of the by-pair table: the pair (lo in the high half) and its
/// entry, null when the place is free.
struct MatchCachePairSlot
{
  uint64_t pair;
  MatchCacheEntry *entry;
};

struct MatchCache
{
  ScanMatchFunc match;
  int32_t MatchLasers;
  int32_t registration; // non-zero during loop closing and final registration
  double minCoverage;   // radians
  // A matched covariance is multiplied by this before it is kept: the
  // matchers take their pairs as independent, which they are not
  // (neighbouring points, one fitted line), and so report about half the
  // spread that a match really has.
  double covarianceScale;
  long New;
  long Redone;
  long Cached;
  MatchCachePairSlot *byPair; // every entry by its pair (open addressing); null when none
  int64_t byPairSize;         // a power of two, or 0
  int64_t byPairCount;        // entries in it
  void *placed;               // what matches keep: scans placed at the origin, working copies
  void *entryBlocks;          // the entries, made many at a time (engine memory); null when none
  void
      *workers; // the threads that compute matches ahead, with their working copies; null when none
  int32_t threads; // threads for matches computed ahead, the caller included; 0 the machine's cores
                   // less one
  MatchCacheEntry *buckets[MATCH_CACHE_BUCKETS];
  // The table before byPair last grew, while its entries are moved over a
  // few at each insertion (moving a large one at once holds the caller);
  // null once they all are.
  MatchCachePairSlot *oldByPair;
  int64_t oldByPairSize;
  int64_t oldByPairMoved; // its slots moved so far
};

/// The covariance scale of a new context.
const double MATCH_COVARIANCE_SCALE = 4;

/// A context without a function, MatchLasers 0, a coverage of pi/3 and the
/// covariance scale above; null
/// (with a message) when out of memory. Freed with MatchCacheFree.
MatchCache *MatchCacheNew();
void MatchCacheFree(MatchCache *cache);
/// Frees every entry and zeroes the counters.
void MatchCacheClear(MatchCache *cache);
/// Bucket of a pair (unsigned 64-bit arithmetic).
int MatchCacheBucket(int32_t lo, int32_t hi);
/// The entry of a pair (either order); null when there is none.
MatchCacheEntry *MatchCacheFind(MatchCache *cache, int32_t a, int32_t b);
/// A new zeroed entry for the pair at the head of its bucket; null (with a
/// message) when out of memory.
MatchCacheEntry *MatchCacheInsert(MatchCache *cache, int32_t a, int32_t b);

/// The pose of scans[b] in the frame of scans[a]: 0 with `out` (may be
/// null) filled, or a code; `score` (may be null) receives the entry's score
/// whenever an entry was found or made.
int MatchCached(MatchCache *cache, Scan *const *scans, int a, int b, int mode, PoseGauss *out,
                double *score);
/// What MatchCached would give for the pair without computing a match:
/// 1 a match, 0 a failure, -1 unknown (the pair would be matched), -2 a
/// failure that would be matched again (the pair moved since).
int MatchCacheKnown(MatchCache *cache, Scan *const *scans, int a, int b, int mode);
/// Threads that compute matches ahead (MatchAhead), the caller included;
/// 0 (the default) takes the machine's cores less one, 1 computes on the caller alone.
void MatchCacheSetThreads(MatchCache *cache, int threads);
/// The threads matches ahead are computed on (the machine's cores less one when 0 was set).
int MatchCacheThreads(const MatchCache *cache);

/// A pair a caller is about to ask MatchCached for.
struct MatchQuery
{
  int32_t a;
  int32_t b;
  int32_t mode;
};

/// Matches computed ahead, all at once on the context's threads, for pairs
/// that MatchCached is about to be asked for. answer() gives what
/// MatchCached gives, one call after another in the caller's order, and
/// leaves the same entries, counters and matcher warnings: a pair's match
/// depends on its two scans and the mode only, and the scans must not
/// change between prepare() and answer() (a pair whose scans moved is
/// matched again when answered). A pair prepared and never answered leaves
/// nothing behind, so a caller may prepare more than it then asks for.
class MatchAhead
{
public:
  MatchAhead(MatchCache *cache, Scan *const *scans);
  ~MatchAhead();
  MatchAhead(const MatchAhead &) = delete;
  MatchAhead &operator=(const MatchAhead &) = delete;

  /// Computes the matches that answering these pairs in this order would
  /// compute, and keeps them. `stopWanted` (may be empty) is asked on the
  /// calling thread once after each piece of the work, in the pieces' order
  /// whichever thread computed them, so that it is asked as often however
  /// the threads share the work; once it says stop no further match is
  /// begun, and false is returned when the others have ended.
  bool prepare(const MatchQuery *queries, size_t count,
               const std::function<bool()> &stopWanted = {});
  /// MatchCached(cache, scans, a, b, mode, out, score), a match prepared
  /// for the pair taken instead of computing it.
  int answer(int a, int b, int mode, PoseGauss *out, double *score = nullptr);
  /// Drops the prepared matches.
  void clear();

private:
  MatchCache *myCache;
  Scan *const *myScans;
  void *myReady; // the prepared matches and their index
};

/// Iterated match of a pair from its placed poses: the pose of b in a's frame.
int ScanPairMatch(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, PoseGauss *out,
                  double *score);
/// One match of two copies from the guess (b in a's frame); the copies are
/// placed and filtered.
int ScanPairMatchOnce(ScanMatchFunc fn, Scan *a, Scan *b, double minCoverage, const Pose *guess,
                      PoseGauss *out, double *score);

#endif
