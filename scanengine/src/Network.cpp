// The sparse structures of the mapper: the scan network, the link table of
// the optimisation, sets of positions and the grid of scanner positions.

#include "MapperInternal.h"

#include "scanengine/ScanFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Room for one more element of a sorted array held as (items, count, room).
template <class T>
bool grow(T *&items, int32_t count, int32_t &room)
{
  if (count < room)
    return true;
  int32_t bigger = room < 4 ? 4 : room * 2;
  T *p = static_cast<T *>(Sgrealloc(items, static_cast<size_t>(bigger) * sizeof(T)));
  if (p == nullptr)
    return false;
  items = p;
  room = bigger;
  return true;
}

// Position of `other` in a sorted array (or where it belongs).
template <class T>
int32_t lowerBound(const T *items, int32_t count, int other)
{
  int32_t lo = 0, hi = count;
  while (lo < hi)
  {
    int32_t mid = (lo + hi) / 2;
    if (items[mid].other < other)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

template <class T>
bool insertAt(T *&items, int32_t &count, int32_t &room, int32_t at, const T &v)
{
  if (!grow(items, count, room))
    return false;
  memmove(items + at + 1, items + at, static_cast<size_t>(count - at) * sizeof(T));
  items[at] = v;
  ++count;
  return true;
}

template <class T>
void eraseAt(T *items, int32_t &count, int32_t at)
{
  memmove(items + at, items + at + 1, static_cast<size_t>(count - at - 1) * sizeof(T));
  --count;
}

const OdoErrorModel MODEL_A = {0.4, 0, 0, 0, 0, 1};
const OdoErrorModel MODEL_B = {
    0.4, 0.1, 4.84813681109536e-05, 2.741556778080377e-08, 2.741556778080377e-05, 1};

OdoErrorModel theChainModel = {
    0.4, 0.4, 0.0001939254724438144, 3.046174197867086e-07, 2.741556778080377e-05, 1};

} // namespace

const Matrix3 MapperDefaultCov = {{10000, 0, 0, 0, 10000, 0, 0, 0, sg::DEG1_VAR}};

void MapperSetErrorModel(const OdoErrorModel *model)
{
  if (model != nullptr)
    theChainModel = *model;
}

void MapperGetErrorModel(OdoErrorModel *model)
{
  if (model != nullptr)
    *model = theChainModel;
}

namespace sg
{

const OdoErrorModel &errorModelFor(const Scan *scan, bool guidance)
{
  bool a = scan != nullptr ? scan->guidance != 0 : guidance;
  return a ? MODEL_A : MODEL_B;
}

const OdoErrorModel &chainErrorModel()
{
  return theChainModel;
}

PoseGauss withDefaultCov(const Pose &pose)
{
  PoseGauss pg;
  pg.pose = pose;
  pg.cov = MapperDefaultCov;
  return pg;
}

void refreshLandmarks(MapperHandle *m)
{
  GuidanceUpdate(m->guidance, m->scans, m->scanCount);
  ReflectorUpdate(m->reflectors, m->scans);
}

bool estimateWindow(MapperHandle *m)
{
  switch (m->CPEMethod)
  {
  case 0:
  case 2:
    return NetOptimize(m, m->relaxIterations, m->relaxIterations, false, true);
  case 1:
    return KalmanRelax(m, m->relaxIterations, 120, 0.005235987755982988); // 0.3 degrees
  default:
    fprintf(stderr, "Unknown CPEMethod\n");
    return false;
  }
}

void placeUpdate(MapperHandle *m, int i)
{
  if (i < 0 || i >= m->capacity || m->scans[i] == nullptr)
    return;
  const Scan *s = m->scans[i];
  ScanPlace &p = m->places[i];
  if (p.pose.th != s->pose.pose.th && i < m->placeChangedFrom)
    m->placeChangedFrom = i;
  p.pose = s->pose.pose;
  ScanScannerPose(s, &p.scanner);
  p.time = s->time;
  p.guidance = s->guidance;
}

void placeUpdateActive(MapperHandle *m)
{
  for (int32_t k = 0; k < m->active.count; ++k)
    placeUpdate(m, m->active.items[k]);
}

void placeUpdateRange(MapperHandle *m, int a, int b)
{
  for (int i = std::max(a, 0); i < b && i < m->scanCount + 1; ++i)
    placeUpdate(m, i);
}

bool setPush(ActiveSet &set, int32_t i)
{
  if (set.count >= set.room)
  {
    int32_t bigger = set.room < 16 ? 16 : set.room * 2;
    int32_t *p =
        static_cast<int32_t *>(Sgrealloc(set.items, static_cast<size_t>(bigger) * sizeof(int32_t)));
    if (p == nullptr)
    {
      perror("Sgrealloc active set");
      return false;
    }
    set.items = p;
    set.room = bigger;
  }
  set.items[set.count++] = i;
  return true;
}

void setSort(ActiveSet &set)
{
  std::sort(set.items, set.items + set.count);
}

void setFree(ActiveSet &set)
{
  Sgfree(set.items);
  set = ActiveSet{nullptr, 0, 0};
}

void activeClear(MapperHandle *m)
{
  for (int32_t k = 0; k < m->active.count; ++k)
    m->mapIndex[m->active.items[k]] = -1;
  m->active.count = 0;
}

bool activeAdd(MapperHandle *m, int i)
{
  if (i < 0 || i >= m->capacity || m->mapIndex[i] >= 0)
    return true;
  if (!setPush(m->active, i))
    return false;
  m->mapIndex[i] = 0;
  return true;
}

int activeNumber(MapperHandle *m)
{
  setSort(m->active);
  for (int32_t k = 0; k < m->active.count; ++k)
    m->mapIndex[m->active.items[k]] = k;
  return m->active.count > 0 ? m->active.items[0] : -1;
}

void printActiveRanges(const MapperHandle *m)
{
  // The active set is sorted once numbered.
  const ActiveSet &a = m->active;
  for (int32_t k = 0; k < a.count;)
  {
    int32_t j = k;
    while (j + 1 < a.count && a.items[j + 1] == a.items[j] + 1)
      ++j;
    if (k > 0)
      printf(", ");
    if (j > k)
      printf("%ld-%ld", static_cast<long>(a.items[k]), static_cast<long>(a.items[j]));
    else
      printf("%ld", static_cast<long>(a.items[k]));
    k = j + 1;
  }
  printf("\n");
}

bool activeWindow(const MapperHandle *m, const int32_t *mapIndex, int first, int end, int min,
                  Buffer<int32_t> &out)
{
  out.clear();
  const ActiveSet &a = m->active;
  const int32_t *lo = std::lower_bound(a.items, a.items + a.count, first);
  for (const int32_t *p = lo; p < a.items + a.count && *p < end; ++p)
    if (mapIndex[*p] >= min && !out.push(*p))
      return false;
  return true;
}

namespace
{

// Positions beyond this (mm) are not indexed.
const double FAR_AWAY = 1e12;

// Cell coordinates (at most 1e9 in size with cells of 1 m or more) in one key.
int64_t cellKey(int64_t cx, int64_t cy)
{
  return (cy + (int64_t(1) << 30)) * (int64_t(1) << 31) + (cx + (int64_t(1) << 30));
}

bool indexable(const Pose &p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && fabs(p.x) <= FAR_AWAY && fabs(p.y) <= FAR_AWAY;
}

} // namespace

int64_t PairIndex::cellOf(double x, double y) const
{
  return cellKey(static_cast<int64_t>(floor(x / myCell)), static_cast<int64_t>(floor(y / myCell)));
}

bool PairIndex::build(Scan *const *scans, const int32_t *members, size_t n, bool fixed)
{
  myFixed = fixed;
  myAnswers.clear();
  myNextAnswer = 0;
  myEntries.clear();
  myMaxRange = myMaxMean = 0;
  for (size_t k = 0; k < n; ++k)
  {
    const Scan *s = scans[members[k]];
    if (s == nullptr)
      continue;
    myMaxRange = std::max(myMaxRange, s->maxRange);
    myMaxMean = std::max(myMaxMean, s->meanRange);
  }
  // One cell spans the largest reach, so a query looks at 3 x 3 cells.
  double reach = std::min(2 * myMaxRange, 4 * myMaxMean);
  myCell = std::max(reach, 1000.0);
  if (!myEntries.reserve(n))
    return false;
  for (size_t k = 0; k < n; ++k)
  {
    const Scan *s = scans[members[k]];
    if (s == nullptr)
      continue;
    Pose p;
    ScanScannerPose(s, &p);
    if (!indexable(p))
      continue;
    myEntries.push(Entry{cellOf(p.x, p.y), members[k], p.x, p.y, s->maxRange, s->meanRange});
  }
  std::sort(myEntries.data(), myEntries.data() + myEntries.size(),
            [](const Entry &a, const Entry &b)
            { return a.cell != b.cell ? a.cell < b.cell : a.scan < b.scan; });
  return true;
}

bool PairIndex::candidates(Scan *const *scans, int i, int above, Buffer<int32_t> &out,
                           Buffer<double> *distances) const
{
  out.clear();
  if (distances != nullptr)
    distances->clear();
  const Scan *s = scans[i];
  if (s == nullptr)
    return true;
  if (myFixed)
    for (const Answer &a : myAnswers)
      if (a.scan == i && a.above == above)
        return answer(a.found.data(), a.found.size(), out, distances);
  Pose p;
  ScanScannerPose(s, &p);
  if (!indexable(p))
    return true;
  double reach = std::min(s->maxRange + myMaxRange, 2 * (s->meanRange + myMaxMean));
  int64_t span = static_cast<int64_t>(ceil(reach / myCell));
  int64_t cx = static_cast<int64_t>(floor(p.x / myCell));
  int64_t cy = static_cast<int64_t>(floor(p.y / myCell));
  myFound.clear();
  for (int64_t y = cy - span; y <= cy + span; ++y)
    for (int64_t x = cx - span; x <= cx + span; ++x)
    {
      int64_t key = cellKey(x, y);
      const Entry *begin = myEntries.data(), *end = begin + myEntries.size();
      const Entry *e =
          std::lower_bound(begin, end, key, [](const Entry &a, int64_t k) { return a.cell < k; });
      for (; e < end && e->cell == key; ++e)
      {
        if (e->scan <= above || e->scan == i)
          continue;
        // ScanSensorsOverlap, with the scanner positions and ranges found
        // when indexing while the scans stay where they are.
        const double limit = std::min(s->maxRange + e->maxRange, 2 * (s->meanRange + e->meanRange));
        if (myFixed)
        {
          // Most entries lie far beyond the limit: the square of their
          // distance tells without the exact distance, which decides the
          // rest.
          const double dx = p.x - e->x, dy = p.y - e->y;
          if (dx * dx + dy * dy > limit * limit * (1 + 1e-9))
            continue;
        }
        double d = myFixed ? hypot(p.x - e->x, p.y - e->y) : ScanScannerDistance(s, scans[e->scan]);
        if (d <= s->maxRange + e->maxRange && d <= 2 * (s->meanRange + e->meanRange) &&
            !myFound.push(Found{e->scan, d}))
          return false;
      }
    }
  std::sort(myFound.data(), myFound.data() + myFound.size(),
            [](const Found &a, const Found &b) { return a.scan < b.scan; });
  if (!myFixed)
    return answer(myFound.data(), myFound.size(), out, distances);
  if (myAnswers.size() < ANSWERS_KEPT)
    myAnswers.emplace_back();
  Answer &kept = myAnswers[myNextAnswer++ % ANSWERS_KEPT];
  kept.scan = i;
  kept.above = above;
  kept.found.assign(myFound.data(), myFound.data() + myFound.size());
  return answer(kept.found.data(), kept.found.size(), out, distances);
}

bool PairIndex::answer(const Found *found, size_t n, Buffer<int32_t> &out,
                       Buffer<double> *distances)
{
  if (!out.reserve(n) || (distances != nullptr && !distances->reserve(n)))
    return false;
  for (size_t k = 0; k < n; ++k)
  {
    out.push(found[k].scan);
    if (distances != nullptr)
      distances->push(found[k].distance);
  }
  return true;
}

NetLink *netFind(const NetRow &row, int other)
{
  int32_t at = lowerBound(row.links, row.count, other);
  return at < row.count && row.links[at].other == other ? &row.links[at] : nullptr;
}

void netFreeRows(NetRow *rows, int n)
{
  for (int i = 0; rows != nullptr && i < n; ++i)
    Sgfree(rows[i].links);
  Sgfree(rows);
}

} // namespace sg

uint8_t NetLinkState(const MapperHandle *mapper, int i, int j)
{
  if (mapper == nullptr || mapper->network == nullptr || i < 0 || j < 0 || i >= mapper->capacity ||
      j >= mapper->capacity)
    return NetNone;
  const NetLink *l = sg::netFind(mapper->network[i], j);
  return l != nullptr ? l->state : static_cast<uint8_t>(NetNone);
}

namespace
{

bool setHalf(NetRow &row, int other, uint8_t state)
{
  int32_t at = lowerBound(row.links, row.count, other);
  bool present = at < row.count && row.links[at].other == other;
  if (state == NetNone)
  {
    if (present)
      eraseAt(row.links, row.count, at);
    return true;
  }
  if (present)
  {
    row.links[at].state = state;
    return true;
  }
  return insertAt(row.links, row.count, row.room, at, NetLink{other, state});
}

} // namespace

bool NetSetLink(MapperHandle *mapper, int i, int j, uint8_t state)
{
  if (mapper == nullptr || mapper->network == nullptr || i < 0 || j < 0 || i >= mapper->capacity ||
      j >= mapper->capacity || i == j)
    return false;
  if (!setHalf(mapper->network[i], j, state))
  {
    perror("Sgrealloc network");
    return false;
  }
  if (!setHalf(mapper->network[j], i, state))
  {
    setHalf(mapper->network[i], j, NetNone);
    perror("Sgrealloc network");
    return false;
  }
  return true;
}

// ---- link table ----

LinkTable *LinkTableNew(int n)
{
  if (n < 1)
    return nullptr;
  LinkTable *t = static_cast<LinkTable *>(Sgcalloc(1, sizeof(LinkTable)));
  if (t == nullptr)
    return nullptr;
  t->nodes = static_cast<LinkNode *>(Sgcalloc(static_cast<size_t>(n), sizeof(LinkNode)));
  if (t->nodes == nullptr)
  {
    Sgfree(t);
    return nullptr;
  }
  t->n = n;
  return t;
}

void LinkTableFree(LinkTable *table, int)
{
  if (table == nullptr)
    return;
  for (int v = 0; v < table->n; ++v)
  {
    LinkNode &node = table->nodes[v];
    // Each cell is held by both of its nodes; the higher one frees it.
    for (int32_t k = 0; k < node.count; ++k)
      if (node.refs[k].other <= v)
        Sgfree(node.refs[k].cell);
    Sgfree(node.refs);
  }
  Sgfree(table->nodes);
  Sgfree(table);
}

PoseGauss *LinkTableGet(const LinkTable *table, int a, int b)
{
  if (table == nullptr || a < 0 || b < 0 || a >= table->n || b >= table->n)
    return nullptr;
  const LinkNode &node = table->nodes[a];
  int32_t at = lowerBound(node.refs, node.count, b);
  return at < node.count && node.refs[at].other == b ? node.refs[at].cell : nullptr;
}

PoseGauss *LinkTableTake(LinkTable *table, int a, int b)
{
  PoseGauss *cell = LinkTableGet(table, a, b);
  if (cell == nullptr)
    return nullptr;
  LinkNode &na = table->nodes[a];
  eraseAt(na.refs, na.count, lowerBound(na.refs, na.count, b));
  if (a != b)
  {
    LinkNode &nb = table->nodes[b];
    eraseAt(nb.refs, nb.count, lowerBound(nb.refs, nb.count, a));
  }
  return cell;
}

bool LinkTablePut(LinkTable *table, int a, int b, PoseGauss *cell)
{
  if (table == nullptr || cell == nullptr || a < 0 || b < 0 || a >= table->n || b >= table->n ||
      LinkTableGet(table, a, b) != nullptr)
  {
    Sgfree(cell);
    return false;
  }
  LinkNode &na = table->nodes[a];
  if (!insertAt(na.refs, na.count, na.room, lowerBound(na.refs, na.count, b), LinkRef{b, cell}))
  {
    perror("Sgmalloc");
    Sgfree(cell);
    return false;
  }
  if (a == b)
    return true;
  LinkNode &nb = table->nodes[b];
  if (!insertAt(nb.refs, nb.count, nb.room, lowerBound(nb.refs, nb.count, a), LinkRef{a, cell}))
  {
    perror("Sgmalloc");
    eraseAt(na.refs, na.count, lowerBound(na.refs, na.count, b));
    Sgfree(cell);
    return false;
  }
  return true;
}

namespace
{

void regularise(PoseGauss &pg)
{
  sg::addDiagonal(pg.cov, 1e-4, 1e-4, 1e-8);
}

} // namespace

bool LinkAdd(LinkTable *table, int col, int row, const PoseGauss *meas)
{
  if (table == nullptr || meas == nullptr)
    return false;
  PoseGauss *cell = LinkTableGet(table, row, col);
  if (cell == nullptr)
  {
    cell = static_cast<PoseGauss *>(Sgmalloc(sizeof(PoseGauss)));
    if (cell == nullptr)
    {
      perror("Sgmalloc");
      return false;
    }
    *cell = *meas;
    regularise(*cell);
    return LinkTablePut(table, row, col, cell);
  }
  if (PoseGaussMahalanobisSum(cell, meas) > 9)
    return true;
  PoseGauss old = *cell;
  PoseGaussKalmanFuse(meas, &old, cell);
  regularise(*cell);
  return true;
}
