#include "KxVideoEx/KxC2dLightProcessor3d.h"

#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"
#include "base/KxLog.h"
#include "map/KxMapSimple.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>

using namespace KxGeometry3d;

namespace
{
int clampToInt(double value)
{
  if (!(value > INT_MIN))
    return INT_MIN;
  if (value > INT_MAX)
    return INT_MAX;
  return static_cast<int>(value);
}

long long cellKey(int column, int row)
{
  return static_cast<long long>(column) * (1LL << 32) + row;
}

double distanceXY(const KxPose &pose, const KxPoint3d &p)
{
  return std::hypot(p[0] - pose.getX(), p[1] - pose.getY());
}
} // namespace

void KxC2dLightProcessor3d::findCell(const KxPose &pose, int *column, int *row) const
{
  *column = std::min(std::max(clampToInt((pose.getX() - myGridMin.getX()) / myGridCell), 0),
                     myGridColumns - 1);
  *row = std::min(std::max(clampToInt((pose.getY() - myGridMin.getY()) / myGridCell), 0),
                  myGridRows - 1);
}

std::vector<KxLightPoseRecord *> *KxC2dLightProcessor3d::findCellRecords(int column, int row)
{
  auto it = myGrid.find(cellKey(column, row));
  return it == myGrid.end() ? nullptr : &it->second;
}

bool KxC2dLightProcessor3d::processLightRow(KxLightInfoList *lights, const KxPose &pose,
                                            int lineNumber, const char *snapshotName)
{
  if (lights == nullptr)
    return true;
  if (myUseGrid && myGridColumns == 0 && myMap && myInitialMaxRobotDistance > 0)
  {
    myGridCell = myInitialMaxRobotDistance;
    myGridMin = myMap->getMinPos(nullptr);
    myGridMax = myMap->getMaxPos(nullptr);
    myGridColumns = std::max(1, clampToInt((myGridMax.getX() - myGridMin.getX()) / myGridCell + 1));
    myGridRows = std::max(1, clampToInt((myGridMax.getY() - myGridMin.getY()) / myGridCell + 1));
  }
  int column = 0, row = 0;
  if (myGridColumns > 0)
    findCell(pose, &column, &row);
  KxPose reference = pose;
  int index = -1;
  int z = 0;
  std::list<KxPoint3d> points;
  for (KxLightInfo &reading : *lights)
  {
    if (!isRunning())
      break;
    if (!isLightValid(&reading, KxPose(lineNumber, 0, 0), -1))
      continue;
    const KxLineSegment3d ray = getLightRay(pose, &reading, false, false, "Stage%iLightLine", -1);
    if (z == 0)
      z = clampToInt(ray.getEnd()[2]);
    points.push_back(ray.getEnd());
    reading.setUsed(true);
    ++index;
    bool added = false;
    auto compareWith = [&](KxLightPoseRecord *record)
    {
      if (compareReadings(pose, reference, &reading, ray, record, &added, index))
        reference = record->myPose;
    };
    if (myGridColumns > 0)
    {
      for (int c = std::max(0, column - 1); c <= std::min(myGridColumns - 1, column + 1); ++c)
        for (int r = std::max(0, row - 1); r <= std::min(myGridRows - 1, row + 1); ++r)
          if (std::vector<KxLightPoseRecord *> *cell = findCellRecords(c, r))
            for (auto it = cell->rbegin(); it != cell->rend() && isRunning(); ++it)
              compareWith(*it);
    }
    else
      for (auto it = myPoseRecords.rbegin(); it != myPoseRecords.rend() && isRunning(); ++it)
        compareWith(*it);
  }
  addReadingsObject(lineNumber, pose, z, points, false, snapshotName);
  KxLightPoseRecord *record = new KxLightPoseRecord;
  record->myPose = pose;
  record->myLights.insert(record->myLights.end(), lights->begin(), lights->end());
  record->myLineNumber = myLineNumber;
  myPoseRecords.push_back(record);
  if (myGridColumns > 0)
    myGrid[cellKey(column, row)].push_back(record);
  return true;
}

bool KxC2dLightProcessor3d::compareReadings(const KxPose &pose, const KxPose &referencePose,
                                            KxLightInfo *, const KxLineSegment3d &ray,
                                            KxLightPoseRecord *record, bool *intersectionAdded,
                                            int index)
{
  const int minDistance = myInitialMinRobotDistance;
  const int maxDistance = myInitialMaxRobotDistance;
  if (minDistance >= 0 || maxDistance >= 0)
  {
    const double d = pose.distanceTo(record->myPose);
    if ((minDistance >= 0 && d < minDistance) || (maxDistance >= 0 && d > maxDistance))
      return false;
    if (!(referencePose == pose) && minDistance >= 0 &&
        referencePose.distanceTo(record->myPose) < minDistance)
      return false;
  }
  const bool boundsInUse = myMaxX > myMinX || myMaxY > myMinY;
  int otherIndex = -1;
  for (KxLightInfo &other : record->myLights)
  {
    if (!isRunning())
      break;
    if (!isLightValid(&other, KxPose(record->myLineNumber, 0, 0), -1))
      continue;
    ++otherIndex;
    const KxLineSegment3d otherRay =
        getLightRay(record->myPose, &other, false, false, "Stage%iLightLine", -1);
    KxLineSegment3d shortest;
    if (!closestPoints(ray, otherRay, &shortest) || !isIntersectionValid(shortest, -1))
      continue;
    const KxPoint3d m = segmentMidpoint(shortest);
    const double f = distanceXY(pose, m);
    const double g = distanceXY(record->myPose, m);
    if (myMinDistanceFromRobotToLightPoint >= 0 &&
        (f < myMinDistanceFromRobotToLightPoint || g < myMinDistanceFromRobotToLightPoint))
      continue;
    if (myMaxDistanceFromRobotToLightPoint >= 0 &&
        (f > myMaxDistanceFromRobotToLightPoint || g > myMaxDistanceFromRobotToLightPoint))
      continue;
    if (boundsInUse && !isInBounds(KxPose(m[0], m[1], 0)))
      continue;
    if (intersectionAdded != nullptr)
      *intersectionAdded = true;
    addIntersection(m, myLineNumber, index, &ray, record->myLineNumber, otherIndex, &otherRay, true,
                    nullptr);
  }
  return true;
}

void KxC2dLightProcessor3d::doStage(int stage)
{
  KxTime start;
  switch (stage)
  {
  case 1:
    addExcludedReadings(true);
    addIntersectionSetObjects();
    filterClusters(myInitialMinClusterPointCount, myInitialMinClusterDensity, -1, myMinLightHeight,
                   myMaxLightHeight);
    addClusterObjects(false);
    addClusterObjects(true);
    break;
  case 2:
    gobbleClusters();
    mergeClusters(1000, 1200, 1);
    addClusterObjects(false);
    break;
  case 3:
    resetClusterPoints();
    matchReadings();
    filterClusters(2, -1, -1, myMinLightHeight, myMaxLightHeight);
    addClusterObjects(false);
    break;
  case 4:
    resetClusterPoints();
    shapeLights();
    filterClusters(1, -1, -1, -1, -1);
    addClusterObjects(false);
    rotateLights();
    break;
  default:
    break;
  }
  for (KxCluster3d *cluster : myFilteredClusters)
    delete cluster;
  myFilteredClusters.clear();
  KxLog::log(KxLog::Normal, "KxC2dLightProcessor3d::doStage(%i) took %ld secs to run", stage,
             static_cast<long>(start.elapsedMsec() / 1000));
}

void KxC2dLightProcessor3d::addExcludedReadings(bool markAll)
{
  for (KxLightPoseRecord *record : myPoseRecords)
  {
    std::list<KxPoint3d> points;
    int z = 0;
    for (KxLightInfo &reading : record->myLights)
    {
      if (reading.isUsed())
        continue;
      reading.setUsed(true);
      const KxLineSegment3d ray =
          getLightRay(record->myPose, &reading, false, false, "Stage%iLightLine", -1);
      if (z == 0)
        z = clampToInt(ray.getEnd()[2]);
      points.push_back(ray.getEnd());
    }
    if (markAll)
      for (KxLightInfo &reading : record->myLights)
        reading.setUsed(true);
    addReadingsObject(record->myLineNumber, record->myPose, z, points, true, nullptr);
  }
}

std::vector<std::pair<double, KxCluster3d *>>
KxC2dLightProcessor3d::findCloseClusters(const KxLineSegment3d &ray, double maxDistance)
{
  std::vector<std::pair<double, KxCluster3d *>> close;
  const int type = getClusterDistanceType();
  for (KxCluster3d *cluster : myClusters)
  {
    const double d = cluster->distanceToRay(ray, type);
    if (d >= 0 && d <= maxDistance)
      close.emplace_back(d, cluster);
  }
  std::stable_sort(close.begin(), close.end(),
                   [](const std::pair<double, KxCluster3d *> &a,
                      const std::pair<double, KxCluster3d *> &b) { return a.first < b.first; });
  return close;
}

void KxC2dLightProcessor3d::matchReadings()
{
  double closeSum = 0;
  int count = 0;
  int unmatched = 0;
  for (KxLightPoseRecord *record : myPoseRecords)
  {
    std::vector<std::vector<std::pair<double, KxCluster3d *>>> closeLists;
    std::vector<KxLineSegment3d> rays;
    for (KxLightInfo &reading : record->myLights)
    {
      if (!isRunning())
        return;
      rays.push_back(getLightRay(record->myPose, &reading, false, false, "Stage%iLightLine", -1));
      closeLists.push_back(findCloseClusters(rays.back(), myMatchingMaxClusterDistance));
      closeSum += closeLists.back().size();
      if (closeLists.back().empty())
      {
        ++unmatched;
        if (isLogged(record->myLineNumber, -2))
          KxLog::log(KxLog::Normal, "Cannot find close cluster for light at line %i",
                     record->myLineNumber);
      }
      ++count;
    }
    int i = 0;
    for (KxLightInfo &reading : record->myLights)
    {
      if (closeLists[i].size() == 1)
      {
        KxCluster3d *cluster = closeLists[i][0].second;
        reading.setMatchedClusterId(cluster->getId());
        KxPoint3d p;
        if (projectOnLine(rays[i], cluster->getCentroid(), &p))
        {
          addIntersection(p, record->myLineNumber, i, &rays[i], -1, -1, nullptr, false, cluster);
          addRayLineObject(rays[i], record->myLineNumber, cluster->getId(), nullptr,
                           "Stage%iLightLine", reading.getCenterTh(), reading.getCenterPhi());
        }
      }
      ++i;
    }
  }
  for (KxCluster3d *cluster : myClusters)
  {
    cluster->updateCentroidZ();
    if (isLogged(-1, cluster->getId()))
      KxLog::log(KxLog::Normal, "Cluster %i z = %f pt count = %i", cluster->getId(),
                 cluster->getCentroid()[2], cluster->getPointCount());
  }
  if (count > 0)
  {
    KxLog::log(KxLog::Verbose, "  * Avg close count = %f", closeSum / count);
    KxLog::log(KxLog::Verbose, "  * Total light reading count = %i", count);
    KxLog::log(KxLog::Verbose, "  * Matched light reading count = %i", count - unmatched);
    KxLog::log(KxLog::Verbose, "  * Total cluster count = %i\n",
               static_cast<int>(myClusters.size()));
  }
}

void KxC2dLightProcessor3d::shapeLights()
{
  // Shaping changes no cluster's ids: look them up once, the first cluster
  // that carries an id winning as in findCluster.
  std::unordered_map<int, KxCluster3d *> byId;
  for (KxCluster3d *cluster : myClusters)
  {
    byId.emplace(cluster->getId(), cluster);
    for (int id : cluster->getFormerIds())
      byId.emplace(id, cluster);
    for (int id : cluster->getMergedIds())
      byId.emplace(id, cluster);
  }
  for (int pass = 1; pass <= 3; ++pass)
  {
    const double phiLimit = pass * myMaxPhiToShape / 3;
    bool metShapeable = false;
    for (KxLightPoseRecord *record : myPoseRecords)
      for (KxLightInfo &reading : record->myLights)
      {
        if (!isRunning())
          return;
        const int id = reading.getMatchedClusterId();
        if (id == 0)
          continue;
        const auto found = byId.find(id);
        KxCluster3d *cluster = found != byId.end() ? found->second : nullptr;
        if (cluster == nullptr)
        {
          if (isLogged(-1, id))
            KxLog::log(KxLog::Normal, "Cannot find cluster %i", id);
          continue;
        }
        if (cluster->getShapeCount() > 10)
          continue;
        metShapeable = true;
        const double phi = reading.getCenterPhi();
        const int line = record->myLineNumber;
        if (myMinPhiToShape >= 0 && phi < myMinPhiToShape)
        {
          if (isLogged(line, -1))
            KxLog::log(KxLog::Normal, "Skipping shaping of light data at line %i min phi = %f",
                       line, phi);
          continue;
        }
        if (phiLimit >= 0 && phi > phiLimit)
        {
          if (isLogged(line, -1))
            KxLog::log(KxLog::Normal, "Skipping shaping of light data at line %i max phi = %f",
                       line, phi);
          continue;
        }
        const KxPoint3d centroid = cluster->getCentroid();
        std::vector<KxPoint3d> shape;
        double minX = std::numeric_limits<double>::infinity(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (int j = 0; j < 4; ++j)
        {
          const double boundPhi = reading.getBoundPhi(j);
          if (myMaxBoundaryPhiToShape >= 0 && boundPhi > myMaxBoundaryPhiToShape)
          {
            if (isLogged(line, -1))
              KxLog::log(KxLog::Normal,
                         "Skipping boundary light data at line %i pt %i max phi = %f", line, j,
                         boundPhi);
            continue;
          }
          if (myMinBoundaryPhiToShape >= 0 && boundPhi < myMinBoundaryPhiToShape)
          {
            if (isLogged(line, -1))
              KxLog::log(KxLog::Normal,
                         "Skipping boundary light data at line %i pt %i min phi = %f", line, j,
                         boundPhi);
            continue;
          }
          KxLightInfo boundary(myCalibration, reading.getBoundTh(j), boundPhi);
          const KxLineSegment3d ray =
              getLightRay(record->myPose, &boundary, false, false, "Stage%iLightLine", -1);
          const std::vector<std::pair<double, KxCluster3d *>> close =
              findCloseClusters(ray, myMatchingMaxClusterDistance);
          if (close.empty() || (close.size() == 1 && close[0].second == cluster))
          {
            KxPoint3d p;
            if (intersectAtHeight(ray, centroid[2], &p))
            {
              shape.push_back(p);
              minX = std::min(minX, p[0]);
              minY = std::min(minY, p[1]);
              maxX = std::max(maxX, p[0]);
              maxY = std::max(maxY, p[1]);
            }
          }
          else if (isLogged(line, -1))
            KxLog::log(
                KxLog::Normal,
                "Skipping light to shape at line %i because too close to another cluster (%i)",
                line, close[0].second->getId());
        }
        if (shape.size() > 2)
        {
          const KxPoint3d shift(centroid[0] - (minX + maxX) / 2, centroid[1] - (minY + maxY) / 2,
                                0);
          for (const KxPoint3d &p : shape)
            addIntersection(p + shift, 0, 0, nullptr, -1, -1, nullptr, false, cluster);
          cluster->setShapeCount(cluster->getShapeCount() + 1);
        }
      }
    if (!metShapeable)
      break;
  }
}

void KxC2dLightProcessor3d::rotateLights()
{
  for (KxCluster3d *cluster : myClusters)
  {
    cluster->computeRotation(myMinAreaRatioChangeForRotation, myMinAngleChangeForRotation, 0.1,
                             isLogged(-1, cluster->getId()));
    addLightObject(cluster);
  }
}
