// Chain building: room for the next scan, the building's main direction,
// and appending a scan placed by odometry and optimised with its
// neighbourhood.

#include "MapperInternal.h"

#include "scanengine/LineScan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

using sg::INF;
const double DEG01 = 0.0017453292519943296;
const uint8_t MARK_A = 1, MARK_B = 2;

template <class T>
bool growArray(T *&array, int32_t oldRoom, int32_t room, const T &fill, const char *label)
{
  T *p = static_cast<T *>(Sgrealloc(array, static_cast<size_t>(room) * sizeof(T)));
  if (p == nullptr)
  {
    perror(label);
    return false;
  }
  for (int32_t i = oldRoom; i < room; ++i)
    p[i] = fill;
  array = p;
  return true;
}

// Turns the whole map about the current position.
void turnMap(MapperHandle *m, double a)
{
  if (std::isfinite(m->mainDir))
    m->mainDir += a;
  double cx = m->currentPose.pose.x, cy = m->currentPose.pose.y;
  PoseRotateAbout(&m->lastSearchPose, a, cx, cy);
  PoseGaussRotateAbout(&m->currentPose, a, cx, cy);
  for (int i = 0; i < m->scanCount; ++i)
    ScanRotateAbout(m->scans[i], a, cx, cy);
  sg::placeUpdateRange(m, 0, m->scanCount);
  m->clusterValid = 0; // every direction moved
}

OdoStep stepBetween(const Pose &P, const Pose &R, double time)
{
  OdoStep s;
  s.turn = NormAngle(atan2(R.y - P.y, R.x - P.x) - P.th);
  s.distance = hypot(R.x - P.x, R.y - P.y);
  s.rotation = NormAngle(R.th - P.th);
  s.time = time;
  return s;
}

// Activates max(q - 4, 0) .. min(q + 4, n).
bool activateAround(MapperHandle *m, int q, int n)
{
  for (int s = std::max(q - 4, 0); s <= std::min(q + 4, n); ++s)
    if (!sg::activeAdd(m, s))
      return false;
  return true;
}

// The active set of a new scan n: the scans linked to its two predecessors
// and the neighbourhoods of what those are linked to.
bool chooseActive(MapperHandle *m, int n, sg::Buffer<int32_t> &touched)
{
  sg::activeClear(m);
  uint8_t *marks = m->marks;
  auto mark = [&](int s, uint8_t bit)
  {
    if (marks[s] == 0)
      touched.push(s);
    marks[s] |= bit;
  };
  bool ok = true;
  for (int j = n - 1; j >= std::max(n - 2, 0) && ok; --j)
  {
    const NetRow &row = m->network[j];
    for (int32_t l = 0; l < row.count && ok; ++l)
    {
      int k = row.links[l].other;
      if (k >= j || (marks[k] & MARK_A))
        continue;
      mark(k, MARK_A);
      ok = sg::activeAdd(m, k);
      const NetRow &rk = m->network[k];
      for (int32_t t = 0; t < rk.count && ok; ++t)
      {
        int q = rk.links[t].other;
        if (q < k && !(marks[q] & MARK_B))
        {
          mark(q, MARK_B);
          ok = activateAround(m, q, n);
        }
        else if (q > k && q < j && !(marks[q] & MARK_B))
        {
          mark(q, MARK_B);
          ok = activateAround(m, q, n);
        }
      }
    }
  }
  for (size_t t = 0; t < touched.size(); ++t)
    marks[touched[t]] = 0;
  return ok;
}

void clearRow(MapperHandle *m, int n)
{
  NetRow &row = m->network[n];
  while (row.count > 0)
    NetSetLink(m, n, row.links[row.count - 1].other, NetNone);
}

// The first cluster of the earlier scans' main directions (the one that
// starts at the first scan with a direction), with each scan's running mean
// and weight kept: as long as those scans keep their headings, the next
// call goes on from where the headings changed and gives the same result.
// True when the first cluster holds at least half the weight, which ends
// the clustering.
bool firstCluster(MapperHandle *m, int n, double &S, double &bestDir, double &bestWeight)
{
  const ScanPlace *place = m->places;
  const double *dirs = m->mainDirs;
  int i = 0;
  while (i < n && !std::isfinite(dirs[i]))
    ++i;
  if (i == n)
    return true;
  int from = std::min(m->clusterValid, m->placeChangedFrom);
  double f, l;
  int j;
  if (from > i + 1)
  {
    j = from;
    f = m->clusterMean[j - 1];
    l = m->clusterWeight[j - 1];
  }
  else
  {
    j = i + 1;
    f = dirs[i] + place[i].pose.th;
    l = m->mainDirLengths[i];
    m->clusterMean[i] = f;
    m->clusterWeight[i] = l;
  }
  for (; j < n; ++j)
  {
    if (std::isfinite(dirs[j]))
    {
      double d = NormAngleMod(dirs[j] + place[j].pose.th - f, m->MainDirMod);
      if (fabs(d) < m->mainDirTolerance)
      {
        l += m->mainDirLengths[j];
        f += m->mainDirLengths[j] * d / l;
      }
    }
    m->clusterMean[j] = f;
    m->clusterWeight[j] = l;
  }
  m->clusterValid = n;
  m->placeChangedFrom = INT32_MAX;
  if (l < S - l)
    return false;
  S -= l;
  bestDir = f;
  bestWeight = l;
  return true;
}

// The whole clustering, every cluster in turn; the marks array serves as
// the visited marks.
void allClusters(MapperHandle *m, int n, double &S, double &bestDir, double &bestWeight)
{
  uint8_t *visited = m->marks;
  const ScanPlace *place = m->places;
  const double *dirs = m->mainDirs;
  for (int i = 0; i < n; ++i)
  {
    if (visited[i] || !std::isfinite(dirs[i]))
      continue;
    double f = dirs[i] + place[i].pose.th;
    double l = m->mainDirLengths[i];
    for (int j = i + 1; j < n; ++j)
    {
      if (visited[j])
        continue;
      if (!std::isfinite(dirs[j]))
      {
        visited[j] = 1;
        continue;
      }
      double d = NormAngleMod(dirs[j] + place[j].pose.th - f, m->MainDirMod);
      if (fabs(d) < m->mainDirTolerance)
      {
        l += m->mainDirLengths[j];
        f += m->mainDirLengths[j] * d / l;
        visited[j] = 1;
      }
    }
    S -= l;
    visited[i] = 1;
    if (l > bestWeight)
    {
      bestDir = f;
      bestWeight = l;
      if (l >= S)
        break;
    }
  }
  memset(visited, 0, static_cast<size_t>(std::max(n, 0)));
}

} // namespace

bool MapperGrow(MapperHandle *m)
{
  if (m == nullptr)
    return false;
  if (m->scanCount + 1 <= m->capacity)
    return true;
  int32_t old = m->capacity;
  int32_t room = old < 64 ? 64 : (old > INT32_MAX / 2 ? INT32_MAX : old * 2);
  if (room <= old)
    return false;
  bool ok = growArray<Scan *>(m->scans, old, room, nullptr, "Sgrealloc scan array") &&
            growArray<uint16_t>(m->nodeTypes, old, room, 0, "Sgrealloc node types array") &&
            growArray<double>(m->freeLengths, old, room, INF, "Sgrealloc Sgfree length array") &&
            growArray<int32_t>(m->from, old, room, -1, "Sgrealloc from array") &&
            growArray<PoseGauss>(m->deadReckoning, old, room, PoseGaussZero,
                                 "Sgrealloc dead-reckoning array") &&
            growArray<int32_t>(m->mapIndex, old, room, -1, "Sgrealloc map index array") &&
            growArray<uint8_t>(m->marks, old, room, 0, "Sgrealloc mark array") &&
            growArray<ScanPlace>(m->places, old, room, ScanPlace{}, "Sgrealloc place array");
  if (ok && (m->MainDirMod != 0 || m->mainDirs != nullptr))
  {
    int32_t from = m->mainDirs != nullptr && m->mainDirLengths != nullptr &&
                           m->clusterMean != nullptr && m->clusterWeight != nullptr
                       ? old
                       : 0;
    ok = growArray<double>(m->mainDirs, from, room, INF, "Sgrealloc main directions array") &&
         growArray<double>(m->mainDirLengths, from, room, 0,
                           "Sgrealloc main direction lengths array") &&
         growArray<double>(m->clusterMean, 0, room, 0, "Sgrealloc cluster array") &&
         growArray<double>(m->clusterWeight, 0, room, 0, "Sgrealloc cluster array");
    m->clusterValid = 0;
  }
  if (ok)
    ok = growArray<NetRow>(m->network, old, room, NetRow{nullptr, 0, 0}, "Sgrealloc network");
  if (!ok)
    return false;
  m->capacity = room;
  return true;
}

bool MapperMainDirCorrect(MapperHandle *m, Scan *scan)
{
  if (m == nullptr || scan == nullptr || m->MainDirMod == 0 || m->mainDirs == nullptr ||
      m->clusterMean == nullptr)
    return false;
  const int n = m->scanCount;
  double direction = INF, length = 0;
  Scan *copy = ScanDup(scan);
  LineScan *lines = copy != nullptr ? LineScanExtract(copy, 0) : nullptr;
  if (lines != nullptr)
    direction = LineScanMainDir(lines, m->MainDirMod, m->mainDirTolerance, &length);
  Sgfree(lines);
  ScanFree(copy);
  if (!std::isfinite(direction))
    length = 0;
  m->mainDirs[n] =
      std::isfinite(direction) ? NormAngleMod(direction - scan->pose.pose.th, m->MainDirMod) : INF;
  m->mainDirLengths[n] = length;
  double S = m->mainDirLengthSum;
  m->mainDirLengthSum += length;
  if (n == 0)
    return true;

  // Clusters of the earlier scans' absolute main directions; the heaviest
  // is the building's.
  double bestDir = INF, bestWeight = -INF;
  if (!firstCluster(m, n, S, bestDir, bestWeight))
    allClusters(m, n, S, bestDir, bestWeight);
  if (!std::isfinite(bestDir))
    return false;
  m->mainDir = bestDir;
  if (fabs(bestDir) > DEG01)
  {
    turnMap(m, -bestDir);
    return true;
  }
  return false;
}

bool MapperAddChain(MapperHandle *m, const Scan *scan, bool *loopLinkOut)
{
  if (loopLinkOut != nullptr)
    *loopLinkOut = false;
  if (m == nullptr || scan == nullptr)
    return false;
  const int n = m->scanCount;
  Scan *copy = ScanDup(scan);
  sg::Buffer<int32_t> touched;
  if (copy == nullptr || !touched.reserve(64))
  {
    ScanFree(copy);
    return false;
  }
  m->nodeTypes[n] = NodePlain;
  ScanFree(m->scans[n]); // a slot left by a failed step
  m->scans[n] = copy;
  const Scan *prev = n > 0 ? m->scans[n - 1] : nullptr;
  const Pose prevBefore = prev != nullptr ? prev->pose.pose : PoseZero;

  auto fail = [&]()
  {
    sg::placeUpdateActive(m);
    clearRow(m, n);
    ScanFree(m->scans[n]);
    m->scans[n] = nullptr;
    return false;
  };

  bool loopLink = false;
  double stepTime = 0;
  double distance = 0;
  if (n == 0)
  {
    copy->pose.cov = Matrix3Zero;
    m->currentPose = sg::withDefaultCov(copy->pose.pose);
  }
  else
  {
    const Pose &P = m->prevRawPose.pose;
    const Pose &R = scan->pose.pose;
    // Loop marks carry no time: a step never goes back in time.
    stepTime = std::max(0.0, scan->time - prev->time);
    OdoStep step = stepBetween(P, R, stepTime);
    PoseGauss Q = prev->pose;
    PoseGaussMove(&Q, &step, &sg::chainErrorModel());
    ScanShift(copy, Q.pose.x - copy->pose.pose.x, Q.pose.y - copy->pose.pose.y);
    ScanRotateAbout(copy, Q.pose.th - copy->pose.pose.th, copy->pose.pose.x, copy->pose.pose.y);
    copy->pose = Q;
    PoseGauss D = PoseGaussZero;
    PoseGaussMoveTo(&D, &P, &R, stepTime, &sg::chainErrorModel());
    m->deadReckoning[n] = D;
    sg::placeUpdate(m, n);

    uint16_t type = NodePlain;
    if (copy->count > 0)
    {
      if (!chooseActive(m, n, touched))
        return fail();
      const double W = m->localWindow;
      const int c = std::max(n - static_cast<int>(W), 0);
      for (int32_t k = 0; k < m->active.count; ++k)
      {
        int s = m->active.items[k];
        if (s < c && (s < c - 2 * W - 2 || m->nodeTypes[s] == NodeInLoop))
          loopLink = true;
      }
      for (int s = c; s <= n; ++s)
        if (!sg::activeAdd(m, s))
          return fail();
      if (loopLink)
      {
        // The recent scans but the last stay where they are.
        int32_t kept = 0;
        for (int32_t k = 0; k < m->active.count; ++k)
        {
          int s = m->active.items[k];
          if (s >= c && s < n - 1)
            m->mapIndex[s] = -1;
          else
            m->active.items[kept++] = s;
        }
        m->active.count = kept;
      }
      int first = sg::activeNumber(m);
      SgTimedPrintf("add-chain(%ld id %lu)%c: ", static_cast<long>(n),
                    static_cast<unsigned long>(copy->id), loopLink ? '*' : ' ');
      sg::printActiveRanges(m);

      if (!NetSetLink(m, n, n - 1, NetWeak))
        return fail();
      if (m->matchCache != nullptr)
        m->matchCache->registration = 0;
      m->firstActive = first;
      m->activeEnd = n + 1;
      m->optEnd = n + 1;

      bool ok = true, classify = true;
      switch (m->CPEMethod)
      {
      case 0:
        ok = NetOptimize(m, 2, 2, false, false);
        break;
      case 1:
        ok = KalmanRelaxScan(m, n);
        break;
      case 2:
        if (loopLink)
          ok = KalmanRelaxScan(m, n);
        else
        {
          ok = NetOptimize(m, 2, 2, false, false);
          classify = false;
        }
        break;
      default:
        fprintf(stderr, "Unknown CPEMethod\n");
        ok = false;
        break;
      }
      if (!ok)
        return fail();
      if (classify && loopLink && c - W > 0)
      {
        const NetRow &row = m->network[n];
        for (int32_t l = 0; l < row.count && row.links[l].other < c - W; ++l)
        {
          int s = row.links[l].other;
          if (m->nodeTypes[s] == NodeInLoop)
          {
            type = NodeLinkedLoop;
            break;
          }
          if (s < c - 2 * W - 2)
            type = NodeLinkedOld;
        }
      }
    }
    m->nodeTypes[n] = type;

    if (type == NodeInLoop || type == NodeLinkedLoop)
    {
      m->travelledSinceLoop = 0;
      m->currentPose = sg::withDefaultCov(copy->pose.pose);
    }
    else
    {
      if (!loopLink)
        distance = ScanScannerDistance(prev, copy);
      m->travelledSinceLoop += distance;
      OdoStep moved = stepBetween(prevBefore, prev->pose.pose, 0);
      PoseGaussMove(&m->currentPose, &moved, nullptr);
      PoseGaussMoveTo(&m->currentPose, &prev->pose.pose, &copy->pose.pose, stepTime,
                      &sg::errorModelFor(copy));
      m->currentPose.pose = copy->pose.pose;
    }
  }
  sg::placeUpdateActive(m);
  sg::placeUpdate(m, n);
  m->prevRawPose = scan->pose;
  m->scanCount = n + 1;
  if (loopLinkOut != nullptr)
    *loopLinkOut = loopLink;
  return true;
}
