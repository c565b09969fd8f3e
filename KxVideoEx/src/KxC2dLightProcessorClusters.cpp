#include "KxVideoEx/KxC2dLightProcessor.h"

#include "KxVideoEx/KxCluster3d.h"
#include "base/KxLog.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace
{
const KxLineSegment3d NO_RAY;
} // namespace

int KxC2dLightProcessor::addIntersection(const KxPoint3d &point, int line1, int index1,
                                         const KxLineSegment3d *ray1, int line2, int index2,
                                         const KxLineSegment3d *ray2, bool createIfFar,
                                         KxCluster3d *cluster)
{
  if (myFirstClusterLine < 0)
  {
    myFirstClusterLine = line1;
    if (isLogged(line1, -1))
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor::addIntersection first cluster is at line num %i", line1);
  }
  if (myStage == 1 && myLineNumber == myFirstClusterLine)
    return addNewCluster(point, line1, index1, ray1, line2, index2, ray2);
  if (cluster == nullptr)
    return updateClusters(point, line1, index1, ray1, line2, index2, ray2, createIfFar);
  cluster->addPoint(point, line1, index1, ray1 != nullptr ? *ray1 : NO_RAY, line2, index2,
                    ray2 != nullptr ? *ray2 : NO_RAY, false);
  if (ray1 != nullptr)
    cluster->addRay(*ray1);
  if (ray2 != nullptr)
    cluster->addRay(*ray2);
  return cluster->getId();
}

int KxC2dLightProcessor::updateClusters(const KxPoint3d &point, int line1, int index1,
                                        const KxLineSegment3d *ray1, int line2, int index2,
                                        const KxLineSegment3d *ray2, bool createIfFar)
{
  KxCluster3d *nearest = nullptr;
  double minDistance = std::numeric_limits<double>::infinity();
  for (KxCluster3d *cluster : myClusters)
  {
    const double d = cluster->distanceToPoint(point, KxCluster3d::TO_CENTROID_XY);
    if (d < minDistance)
    {
      minDistance = d;
      nearest = cluster;
    }
  }
  const double maxDistance = getMaxClusterDistance();
  if (nearest != nullptr && maxDistance >= 0 && minDistance <= maxDistance)
  {
    nearest->addPoint(point, line1, index1, ray1 != nullptr ? *ray1 : NO_RAY, line2, index2,
                      ray2 != nullptr ? *ray2 : NO_RAY, true);
    if (ray1 != nullptr)
      nearest->addRay(*ray1);
    if (ray2 != nullptr)
      nearest->addRay(*ray2);
    return nearest->getId();
  }
  if (!createIfFar)
    return -1;
  if (isLogged(line2, -1))
    KxLog::log(KxLog::Normal,
               "KxC2dLightProcessor::updateClusters adding new cluster, min cluster id = %i, "
               "minDistance = %f, "
               "maxAcceptableDistance = %f",
               nearest != nullptr ? nearest->getId() : 0, minDistance, maxDistance);
  return addNewCluster(point, line1, index1, ray1, line2, index2, ray2);
}

int KxC2dLightProcessor::addNewCluster(const KxPoint3d &point, int line1, int index1,
                                       const KxLineSegment3d *ray1, int line2, int index2,
                                       const KxLineSegment3d *ray2)
{
  if (isLogged(line1, -2) || isLogged(line2, -2))
    KxLog::log(KxLog::Normal, "Adding new cluster (line %i and line %i)", line1, line2);
  KxCluster3d *cluster = new KxCluster3d();
  cluster->addPoint(point, line1, index1, ray1 != nullptr ? *ray1 : NO_RAY, line2, index2,
                    ray2 != nullptr ? *ray2 : NO_RAY, true);
  if (ray1 != nullptr)
    cluster->addRay(*ray1);
  if (ray2 != nullptr)
    cluster->addRay(*ray2);
  myClusters.push_back(cluster);
  return cluster->getId();
}

void KxC2dLightProcessor::mergeClusters(double maxXY, double maxZ, int logMode)
{
  std::list<KxCluster3d *> removed;
  const std::vector<KxCluster3d *> clusters(myClusters.begin(), myClusters.end());
  for (size_t a = 0; a < clusters.size(); ++a)
  {
    KxCluster3d *A = clusters[a];
    if (A->getPointCount() == 0 || A->isMarkedRemoved())
      continue;
    for (size_t b = a + 1; b < clusters.size(); ++b)
    {
      KxCluster3d *B = clusters[b];
      if (B->getPointCount() == 0 || B->isMarkedRemoved())
        continue;
      const double dxy = B->distanceToCluster(*A, KxCluster3d::TO_CENTROID_XY);
      const double dz = B->distanceToCluster(*A, KxCluster3d::TO_CENTROID_Z);
      if (dxy < maxXY && dz < maxZ)
      {
        // Not when B lies nearer to a third cluster.
        const double dAB = B->distanceToCluster(*A, KxCluster3d::TO_CENTROID);
        bool nearerThird = false;
        for (KxCluster3d *C : clusters)
          if (C != A && C != B && !C->isMarkedRemoved() &&
              B->distanceToCluster(*C, KxCluster3d::TO_CENTROID) < dAB)
          {
            nearerThird = true;
            break;
          }
        if (nearerThird)
          break;
        if (isLogged(-2, B->getId()) || isLogged(-2, A->getId()))
          KxLog::log(KxLog::Normal,
                     "Merging cluster %i into cluster %i xy-distance = %f z-distance = %f",
                     A->getId(), B->getId(), dxy, dz);
        const double dA = A->getDensity();
        const double dB = B->getDensity();
        if (dB > 2 * dA)
        {
          A->setMarkedRemoved(true);
          removed.push_back(A);
        }
        else if (dA > 2 * dB)
        {
          B->setMarkedRemoved(true);
          removed.push_back(B);
        }
        else
        {
          B->merge(A, true);
          A->setMarkedRemoved(true);
          removed.push_back(A);
        }
        break;
      }
      if (isLogged(-2, B->getId()) && isLogged(-2, A->getId()))
        KxLog::log(KxLog::Normal, "Distance between cluster %i and cluster %i is %f (min is %i)",
                   A->getId(), B->getId(), B->distanceToCluster(*A, logMode),
                   static_cast<int>(maxXY));
    }
  }
  removeClusters(&removed, "merge");
  for (KxCluster3d *cluster : myClusters)
    cluster->updateCentroid();
  KxLog::log(KxLog::Normal, "Finished merge");
}

void KxC2dLightProcessor::gobbleClusters()
{
  std::vector<std::pair<KxCluster3d *, double>> pairs;
  for (KxCluster3d *cluster : myClusters)
    pairs.emplace_back(cluster, cluster->getDensity());
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const std::pair<KxCluster3d *, double> &x,
                      const std::pair<KxCluster3d *, double> &y) { return x.second > y.second; });
  std::list<KxCluster3d *> removed;
  const double gobble = getGobbleDistance();
  for (size_t a = 0; a < pairs.size(); ++a)
  {
    KxCluster3d *A = pairs[a].first;
    if (A->isMarkedRemoved())
      continue;
    for (size_t b = pairs.size() - 1; b > a; --b)
    {
      KxCluster3d *B = pairs[b].first;
      if (2 * pairs[b].second > pairs[a].second)
        break;
      if (!B->isMarkedRemoved() &&
          B->distanceToCluster(*A, KxCluster3d::TO_CENTROID_XY) <= gobble &&
          B->distanceToCluster(*A, KxCluster3d::TO_CENTROID_Z) <= gobble)
      {
        B->setMarkedRemoved(true);
        removed.push_back(B);
      }
    }
  }
  removeClusters(&removed, "gobble");
}

void KxC2dLightProcessor::filterClusters(int minCount, double minDensity, double minAngle,
                                         double minZ, double maxZ)
{
  std::list<KxCluster3d *> rejected;
  for (KxCluster3d *cluster : myClusters)
  {
    const double z = cluster->getCentroid()[2];
    if (!cluster->isFilterable() && z > 0)
      continue;
    bool reject = false;
    if (minCount >= 0 && cluster->getPointCount() < minCount)
      reject = true;
    else if ((minZ >= 0 || maxZ >= 0) && (z < minZ || z > maxZ))
      reject = true;
    else if (minDensity >= 0 && cluster->getDensity() < minDensity)
      reject = true;
    else if (minAngle >= 0 &&
             cluster->maxRayAngle(isLogged(-1, cluster->getId()) ? 1 : 0) < minAngle)
      reject = true;
    if (reject)
      rejected.push_back(cluster);
  }
  for (KxCluster3d *cluster : rejected)
  {
    auto it = std::find(myClusters.begin(), myClusters.end(), cluster);
    if (it == myClusters.end())
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor::filterClusters: Cannot find cluster %i in cluster list",
                 cluster->getId());
    else
      myClusters.erase(it);
    if (cluster->getPointCount() >= 2)
      myFilteredClusters.push_back(cluster);
    else
      delete cluster;
  }
}

void KxC2dLightProcessor::removeClusters(std::list<KxCluster3d *> *clusters, const char *reason)
{
  if (clusters == nullptr)
    return;
  KxLog::log(KxLog::Normal, "KxC2dLightProcessor::removeClusters() about to remove %i clusters",
             static_cast<int>(clusters->size()));
  for (KxCluster3d *cluster : *clusters)
  {
    if (isLogged(-2, cluster->getId()))
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor::removeClusters() Removing cluster %i after %s",
                 cluster->getId(), reason != nullptr ? reason : "unknown");
    auto it = std::find(myClusters.begin(), myClusters.end(), cluster);
    if (it == myClusters.end())
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor::removeClusters() Cannot find cluster %i in cluster list",
                 cluster->getId());
    else
      myClusters.erase(it);
  }
  for (KxCluster3d *cluster : *clusters)
    delete cluster;
  clusters->clear();
}

void KxC2dLightProcessor::resetClusterPoints()
{
  for (KxCluster3d *cluster : myClusters)
    cluster->clearPoints(false);
}

KxCluster3d *KxC2dLightProcessor::findCluster(int id)
{
  if (id == 0)
    return nullptr;
  for (KxCluster3d *cluster : myClusters)
    if (cluster->hasId(id))
      return cluster;
  return nullptr;
}

bool KxC2dLightProcessor::isLogged(int lineNumber, int clusterId)
{
  bool lineOk;
  if (lineNumber < 0)
    lineOk = clusterId >= 0;
  else if (myMinLineNumToLog < 0)
    lineOk = myMaxLineNumToLog >= 0 && lineNumber <= myMaxLineNumToLog;
  else if (myMaxLineNumToLog >= 0)
    lineOk = myMinLineNumToLog <= lineNumber && lineNumber <= myMaxLineNumToLog;
  else
    lineOk = lineNumber >= myMinLineNumToLog;
  if (!lineOk)
    return false;
  if (clusterId < 0)
    return lineNumber >= 0;
  // Cluster ids start at 1: a range below that holds none (and spares the search).
  if (myMinClusterIdToLog > myMaxClusterIdToLog || myMaxClusterIdToLog < 1)
    return false;
  const KxCluster3d *cluster = findCluster(clusterId);
  if (cluster == nullptr)
    return false;
  // Any id the cluster carries within the range.
  auto inRange = [this](int id)
  { return id != 0 && id >= myMinClusterIdToLog && id <= myMaxClusterIdToLog; };
  if (inRange(cluster->getId()))
    return true;
  for (int id : cluster->getFormerIds())
    if (inRange(id))
      return true;
  for (int id : cluster->getMergedIds())
    if (inRange(id))
      return true;
  return false;
}
