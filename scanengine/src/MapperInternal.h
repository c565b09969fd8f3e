#ifndef SCANENGINE_MAPPERINTERNAL_H
#define SCANENGINE_MAPPERINTERNAL_H

// Helpers shared by the mapper's sources (not part of its interface).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "SgInternal.h"
#include "scanengine/Mapper.h"

// The thread of a fill-reducing order a solve left when it was given up:
// it ends on its own within the order's time and is joined before the next
// solve starts and when its owner goes.
struct PendingOrder
{
  std::thread thread;
  PendingOrder() = default;
  PendingOrder(const PendingOrder &) = delete;
  PendingOrder &operator=(const PendingOrder &) = delete;
  ~PendingOrder() { join(); }
  void join()
  {
    if (thread.joinable())
      thread.join();
  }
};

namespace sg
{

const double DEG1_VAR = 0.00030461741978670857; // (1 degree)^2
const double DEG5_VAR = 0.007615435494667714;   // (5 degrees)^2
const double DEG10_VAR = 0.030461741978670857;  // (10 degrees)^2
const double STRONG_XY_VAR = 10000;             // (100 mm)^2

/// Error model A (guidance scans) and B (all others) of the current pose and
/// the loop search; by the scan's guidance flag, or by `guidance` without one.
const OdoErrorModel &errorModelFor(const Scan *scan, bool guidance = false);
/// The process-wide model of chain building.
const OdoErrorModel &chainErrorModel();

/// A match covariance that makes a strong link.
inline bool isStrong(const Matrix3 &c)
{
  return c.m[0] < STRONG_XY_VAR && c.m[4] < STRONG_XY_VAR && c.m[8] < DEG5_VAR;
}

/// Adds a to the diagonal of a covariance.
inline void addDiagonal(Matrix3 &c, double x, double y, double th)
{
  c.m[0] += x;
  c.m[4] += y;
  c.m[8] += th;
}

/// The pose with the default covariance.
PoseGauss withDefaultCov(const Pose &pose);

/// Guidance rails and reflector posts derived anew from the scans.
void refreshLandmarks(MapperHandle *m);
/// The full estimation of the active window by the mapper's method (the
/// pose graph with its relaxation iterations as rounds and iterations, or
/// the Kalman relaxation); false, with "Unknown CPEMethod", for another.
bool estimateWindow(MapperHandle *m);

// ---- compact copies of the scans' places ----

/// Copies scan i's place.
void placeUpdate(MapperHandle *m, int i);
/// The same for every active scan, and for the scans of [a, b).
void placeUpdateActive(MapperHandle *m);
void placeUpdateRange(MapperHandle *m, int a, int b);
inline double placeDistance(const ScanPlace &a, const ScanPlace &b)
{
  return hypot(a.scanner.x - b.scanner.x, a.scanner.y - b.scanner.y);
}

// ---- sets of positions ----

bool setPush(ActiveSet &set, int32_t i);
void setSort(ActiveSet &set);
void setFree(ActiveSet &set);

/// Makes every active scan inactive.
void activeClear(MapperHandle *m);
/// Makes scan i active (map index 0) unless it is already.
bool activeAdd(MapperHandle *m, int i);
/// Numbers the active scans 0, 1, ... in index order; the first active
/// position, or -1 when none.
int activeNumber(MapperHandle *m);
/// Prints the active positions as ranges ("0-4, 7, 9-12") and a newline.
void printActiveRanges(const MapperHandle *m);
/// The positions of the active set within [first, end) whose entry in
/// mapIndex is at least `min`, in index order.
bool activeWindow(const MapperHandle *m, const int32_t *mapIndex, int first, int end, int min,
                  Buffer<int32_t> &out);

// ---- candidate pairs of a window ----

/// A grid of scanner positions that answers which scans of a window may
/// overlap a given one (a superset of the pairs that pass
/// ScanSensorsOverlap).
class PairIndex
{
public:
  PairIndex() = default;
  PairIndex(const PairIndex &) = delete;
  PairIndex &operator=(const PairIndex &) = delete;
  /// Indexes the members' scanner positions; `fixed` when the scans do not
  /// move while the index is asked (their positions are then kept).
  bool build(Scan *const *scans, const int32_t *members, size_t n, bool fixed = true);
  /// The members that pass ScanSensorsOverlap with scan i (i itself
  /// excluded), in index order; only those above `above`. Their scanner
  /// distances to scan i go to `distances` when given.
  bool candidates(Scan *const *scans, int i, int above, Buffer<int32_t> &out,
                  Buffer<double> *distances = nullptr) const;

private:
  struct Entry
  {
    int64_t cell;
    int32_t scan;
    double x; // scanner position
    double y;
    double maxRange; // the scan's, kept beside its position for the queries
    double meanRange;
  };
  struct Found
  {
    int32_t scan;
    double distance;
  };
  // The answers of the last few queries while the scans stay where they
  // are: a window's walks ask for each scan's partners twice, once to guess
  // the matches ahead and once to walk them.
  struct Answer
  {
    int32_t scan = -1;
    int32_t above = 0;
    std::vector<Found> found;
  };
  static const size_t ANSWERS_KEPT = 64;
  mutable std::vector<Answer> myAnswers;
  mutable size_t myNextAnswer = 0;
  static bool answer(const Found *found, size_t n, Buffer<int32_t> &out, Buffer<double> *distances);
  mutable Buffer<Found> myFound;
  bool myFixed = true;
  int64_t cellOf(double x, double y) const;
  Buffer<Entry> myEntries; // sorted by cell, then scan
  double myCell = 1;
  double myMaxRange = 0;
  double myMaxMean = 0;
};

/// The candidate pairs of a window's scans (`active`, in index order),
/// bounded where a place was passed many times. Each scan in turn tries its
/// later partners nearest first: its successor always, then the others
/// until it has `hits` successful matches or `misses` failures in a row
/// (0: no bound); a partner that already has `hits` successes is passed
/// over. The links of the pairs tried are then added in the order of the
/// full walk (each scan with its later partners in index order), so that a
/// window where no bound is reached gets what matching every pair gives.
/// `match`(j, k, tried) fills a Tried whose `code` is 0 on success and -1
/// for a pair that is not to be matched (neither a match nor a failure);
/// `add`(j, k, tried) returns false on failure. `prepare`(j, ks, n) is
/// told of the pairs (j, ks[i]) that will be matched next, in their order,
/// before any of them is: a walk cannot end within fewer tries than it
/// lacks of either bound, so these are tried whatever their results.
/// `ahead`(n, successes) is told, before scan active[n] walks, the
/// successes of every scan so far, so that it may compute matches of the
/// walks to come ahead (a guess: the walks take what they need of them).
struct NoPrepare
{
  void operator()(int, const int32_t *, size_t) const {}
};
struct NoAhead
{
  void operator()(size_t, const std::vector<int32_t> &) const {}
};
template <class Tried, class Match, class Add, class Prepare = NoPrepare, class Ahead = NoAhead>
bool matchNearestFirst(MapperHandle *m, const PairIndex &index, const Buffer<int32_t> &active,
                       int hits, int misses, Match match, Add add, Prepare prepare = Prepare(),
                       Ahead ahead = Ahead())
{
  struct Pair
  {
    int32_t j;
    int32_t k;
    Tried t;
  };
  Scan *const *scans = m->scans;
  if (hits <= 0)
    hits = INT32_MAX;
  if (misses <= 0)
    misses = INT32_MAX;
  // Hundreds of thousands of pairs in a large window: kept in pieces, so
  // that growing never moves them all at once in the middle of a walk.
  std::deque<Pair> tried;
  std::vector<int32_t> successes(static_cast<size_t>(std::max(m->capacity, 0)), 0);
  std::vector<std::pair<double, int32_t>> order;
  std::vector<int32_t> upcoming; // popped from the walk, tried next
  Buffer<int32_t> near;
  Buffer<double> distances;
  for (size_t n = 0; n < active.size(); ++n)
  {
    const int j = active[n];
    ahead(n, successes);
    if (!index.candidates(scans, j, j, near, &distances))
      return false;
    const size_t from = tried.size();
    // 1 a match, 0 a failure, -1 a pair not to be matched (code -1).
    auto tryPair = [&](int k)
    {
      tried.push_back(Pair{j, k, Tried()});
      Tried &t = tried.back().t;
      match(j, k, t);
      if (t.code != 0)
        return t.code == -1 ? -1 : 0;
      ++successes[j];
      ++successes[k];
      return 1;
    };
    order.clear();
    for (size_t l = 0; l < near.size(); ++l)
    {
      if (near[l] == j + 1)
        tryPair(j + 1);
      else
        order.emplace_back(distances[l], near[l]);
    }
    // Nearest first, taken from a heap: a walk that ends early sorts no
    // more than it takes.
    auto nearer = [](const std::pair<double, int32_t> &a, const std::pair<double, int32_t> &b)
    { return b < a; };
    std::make_heap(order.begin(), order.end(), nearer);
    int failed = 0;
    upcoming.clear();
    size_t next = 0;
    // A partner's successes change only through its pair with j, so the
    // partners passed over are known when they are popped.
    while ((next < upcoming.size() || !order.empty()) && successes[j] < hits && failed < misses)
    {
      if (next == upcoming.size())
      {
        const size_t sure =
            static_cast<size_t>(std::max(1, std::min(hits - successes[j], misses - failed)));
        upcoming.clear();
        next = 0;
        while (!order.empty() && upcoming.size() < std::min<size_t>(sure, 256))
        {
          std::pop_heap(order.begin(), order.end(), nearer);
          const int32_t k = order.back().second;
          order.pop_back();
          if (successes[k] < hits)
            upcoming.push_back(k);
        }
        if (upcoming.empty())
          break;
        prepare(j, upcoming.data(), upcoming.size());
      }
      int r = tryPair(upcoming[next++]);
      failed = r == 1 ? 0 : failed + (r == 0);
    }
    std::sort(tried.begin() + static_cast<std::ptrdiff_t>(from), tried.end(),
              [](const Pair &a, const Pair &b) { return a.k < b.k; });
  }
  for (const Pair &p : tried)
    if (!add(p.j, p.k, p.t))
      return false;
  return true;
}

// ---- network rows ----

NetLink *netFind(const NetRow &row, int other);
void netFreeRows(NetRow *rows, int n);

/// NetFixStrongLinks asking `stopWanted` now and then; false once the stop
/// is wanted (the table is then left half fixed, to be thrown away).
bool fixStrongLinksAsking(LinkTable *table, int start, int end, int32_t *mapIndex, Pose *nodePoses,
                          int32_t *markers, const std::function<bool()> &stopWanted);

/// Whether the links of the table moved their pairs against each other,
/// from the node poses `before` (those of the scans [first, end)) to
/// `after` (indexed by scan), as far as makes a failed match of the pair
/// stale, for more than a hundredth of them: whether a registration's
/// next round (from the third on) is worth running.
bool linksMoved(const LinkTable *table, int first, int end, const int32_t *mapIndex,
                const Pose *before, const Pose *after);

/// NetSparseSolve asking `stopWanted` between pieces of its work; once the
/// stop is wanted it ends, `*stopped` set, and moves no node. An order
/// thread still running then is left in `pending` (joined at once without).
bool sparseSolveAsking(Pose *nodePoses, int first, int end, const int32_t *mapIndex,
                       const LinkTable *linTable, bool *changed,
                       const std::function<bool()> &stopWanted, bool *stopped,
                       PendingOrder *pending);

} // namespace sg

#endif
