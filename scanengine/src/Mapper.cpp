// The mapper handle, its settings, and the two steps of a mapping run:
// adding a scan and the final registration.

#include "MapperInternal.h"

#include "scanengine/Guidance.h"
#include "scanengine/Reflector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace
{

using sg::INF;

void callback(MapperHandle *m, int flag)
{
  if (m->scansCallback != nullptr)
    m->scansCallback(m->scans, m->scanCount, &m->currentPose, flag);
}

// The main-direction arrays, made when the correction is switched on after
// the other arrays were.
bool makeMainDirArrays(MapperHandle *m)
{
  if (m->capacity == 0 || (m->mainDirs != nullptr && m->mainDirLengths != nullptr &&
                           m->clusterMean != nullptr && m->clusterWeight != nullptr))
    return true;
  for (double **array : {&m->mainDirs, &m->mainDirLengths, &m->clusterMean, &m->clusterWeight})
  {
    double *p =
        static_cast<double *>(Sgrealloc(*array, static_cast<size_t>(m->capacity) * sizeof(double)));
    if (p == nullptr)
    {
      perror("Sgrealloc main directions array");
      return false;
    }
    *array = p;
  }
  for (int i = 0; i < m->capacity; ++i)
  {
    m->mainDirs[i] = INF;
    m->mainDirLengths[i] = 0;
  }
  m->clusterValid = 0;
  return true;
}

} // namespace

MapperHandle *MapperNew()
{
  MapperHandle *m = static_cast<MapperHandle *>(Sgcalloc(1, sizeof(MapperHandle)));
  if (m == nullptr)
  {
    perror("Sgcalloc mapper handle");
    return nullptr;
  }
  m->localWindow = 10;
  m->relaxIterations = 5;
  m->MinLoopProb = 0.8;
  m->CPEMethod = 2;
  m->mainDir = INF;
  m->matchHits = 0;
  m->matchMisses = 0;
  m->pendingOrder = new (std::nothrow) PendingOrder;
  m->matchCache = m->pendingOrder != nullptr ? MatchCacheNew() : nullptr;
  m->guidance = m->matchCache != nullptr ? GuidanceNew() : nullptr;
  m->reflectors = m->guidance != nullptr ? ReflectorNew() : nullptr;
  if (m->reflectors == nullptr)
  {
    MapperFree(m, true);
    return nullptr;
  }
  return m;
}

void MapperFree(MapperHandle *m, bool freeScans)
{
  if (m == nullptr)
    return;
  sg::netFreeRows(m->network, m->capacity);
  ReflectorFree(m->reflectors);
  GuidanceFree(m->guidance);
  MatchCacheFree(m->matchCache);
  Sgfree(m->mapIndex);
  Sgfree(m->deadReckoning);
  Sgfree(m->mainDirs);
  // The array goes in any case: a caller that keeps the scans has copied
  // their references from the scans callback.
  if (freeScans)
    for (int i = 0; i < m->capacity; ++i)
      ScanFree(m->scans[i]);
  else if (m->scans != nullptr && m->scanCount < m->capacity)
    ScanFree(m->scans[m->scanCount]); // a slot left by a failed step
  Sgfree(m->scans);
  Sgfree(m->mainDirLengths);
  Sgfree(m->from);
  Sgfree(m->freeLengths);
  Sgfree(m->nodeTypes);
  Sgfree(m->marks);
  Sgfree(m->places);
  Sgfree(m->clusterMean);
  Sgfree(m->clusterWeight);
  sg::setFree(m->active);
  sg::setFree(m->reached);
  delete m->pendingOrder; // joins an order thread still running
  Sgfree(m);
}

void MapperSetCPEMethod(MapperHandle *m, int method)
{
  if (m != nullptr)
    m->CPEMethod = method;
}

void MapperSetScanMatchFunc(MapperHandle *m, ScanMatchFunc function, bool clearCache)
{
  if (m == nullptr || m->matchCache == nullptr)
    return;
  m->matchCache->match = function;
  if (clearCache)
    MatchCacheClear(m->matchCache);
}

void MapperSetMatchLasers(MapperHandle *m, int mode)
{
  if (m != nullptr && m->matchCache != nullptr)
    m->matchCache->MatchLasers = mode;
}

void MapperSetMinScanCoverage(MapperHandle *m, double angle)
{
  if (m != nullptr && m->matchCache != nullptr)
    m->matchCache->minCoverage = angle;
}

void MapperSetMatchCovarianceScale(MapperHandle *m, double scale)
{
  if (m != nullptr && m->matchCache != nullptr && scale > 0)
    m->matchCache->covarianceScale = scale;
}

void MapperSetMatchBounds(MapperHandle *m, int hits, int misses)
{
  if (m == nullptr)
    return;
  m->matchHits = std::max(hits, 0);
  m->matchMisses = std::max(misses, 0);
}

void MapperSetMatchThreads(MapperHandle *m, int threads)
{
  if (m != nullptr)
    MatchCacheSetThreads(m->matchCache, threads);
}

void MapperSetLocalWindow(MapperHandle *m, int16_t count)
{
  if (m != nullptr)
    m->localWindow = count;
}

void MapperSetMainDirMod(MapperHandle *m, double mod)
{
  if (m == nullptr)
    return;
  m->MainDirMod = mod;
  m->mainDirTolerance = 0.05 * mod;
  m->clusterValid = 0;
  if (mod != 0)
    makeMainDirArrays(m);
}

bool MapperUseGuidanceLines(MapperHandle *m, bool on)
{
  if (m == nullptr)
    return false;
  if (on && m->guidance == nullptr)
    m->guidance = GuidanceNew();
  else if (!on)
  {
    GuidanceFree(m->guidance);
    m->guidance = nullptr;
  }
  return !on || m->guidance != nullptr;
}

bool MapperUseReflectorPosts(MapperHandle *m, bool on)
{
  if (m == nullptr)
    return false;
  if (on && m->reflectors == nullptr)
    m->reflectors = ReflectorNew();
  else if (!on)
  {
    ReflectorFree(m->reflectors);
    m->reflectors = nullptr;
  }
  return !on || m->reflectors != nullptr;
}

void MapperSetReflectorPostLoopClosing(MapperHandle *m, bool on)
{
  if (m != nullptr)
    m->UseReflectorPostLoopClosing = on ? 1 : 0;
}

void MapperSetPoseProb(MapperHandle *m, PoseProb *grid)
{
  if (m != nullptr)
    m->poseGrid = grid;
}

void MapperSetMinLoopProb(MapperHandle *m, double p)
{
  if (m != nullptr)
    m->MinLoopProb = p;
}

void MapperSetScansCallback(MapperHandle *m, MapperScansCallback cb)
{
  if (m != nullptr)
    m->scansCallback = cb;
}

void MapperSetStopCheck(MapperHandle *m, MapperStopCheck check, void *user)
{
  if (m == nullptr)
    return;
  m->stopCheck = check;
  m->stopUser = user;
}

bool MapperStopWanted(const MapperHandle *m)
{
  return m != nullptr && m->stopCheck != nullptr && m->stopCheck(m->stopUser);
}

GuidanceHandle *MapperGetGuidance(MapperHandle *m)
{
  return m != nullptr ? m->guidance : nullptr;
}

ReflectorHandle *MapperGetReflectors(MapperHandle *m)
{
  return m != nullptr ? m->reflectors : nullptr;
}

bool MapperAddScan(MapperHandle *m, const Scan *scan)
{
  if (m == nullptr || scan == nullptr || !MapperGrow(m))
    return false;
  int turned = 0;
  if (m->MainDirMod != 0 && makeMainDirArrays(m) &&
      MapperMainDirCorrect(m, const_cast<Scan *>(scan)))
  {
    sg::refreshLandmarks(m);
    turned = 1;
  }
  m->reflectorCandidate.earliest = m->scanCount + 1;
  bool loopLink = false;
  if (!MapperAddChain(m, scan, &loopLink))
    return false;
  const int n = m->scanCount - 1;
  if (!GuidanceAddScan(m->guidance, m->scans, n) || !ReflectorAddScan(m->reflectors, m->scans, n))
    return false;
  bool searched = false;
  if (!scan->loopStop && !loopLink && m->MinLoopProb < 1)
    searched = MapperSearchLoop(m);
  callback(m, turned);
  if (!loopLink)
    MapperCheckLoop(m, searched);
  return true;
}

bool MapperRegister(MapperHandle *m)
{
  if (m == nullptr)
    return false;
  const int N = m->scanCount;
  if (N < 2)
    return true;
  sg::activeClear(m);
  for (int i = 0; i < N; ++i)
    if (!sg::activeAdd(m, i))
      return false;
  sg::activeNumber(m);
  sg::refreshLandmarks(m);
  if (m->matchCache != nullptr)
    m->matchCache->registration = 1;
  m->firstActive = 0;
  m->activeEnd = N;
  m->optEnd = N;
  bool result = sg::estimateWindow(m);
  if (MapperStopWanted(m))
    return false;
  sg::refreshLandmarks(m);
  sg::placeUpdateRange(m, 0, N);
  m->currentPose = sg::withDefaultCov(m->scans[N - 1]->pose.pose);
  callback(m, 1);
  return result;
}

void MapperPrintCacheStats(MapperHandle *m)
{
  if (m == nullptr || m->matchCache == nullptr)
    return;
  printf("Scan-match cache statistics:\n");
  printf("\tNew\tRedone\tCached\n");
  printf("\t%ld\t%ld\t%ld\n", m->matchCache->New, m->matchCache->Redone, m->matchCache->Cached);
}
