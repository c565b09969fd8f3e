#include "KxVideoEx/KxCluster3d.h"

#include "KxVideoEx/KxGeometry3d.h"
#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"

#include <atomic>
#include <cmath>
#include <limits>

using namespace KxGeometry3d;

namespace
{
// Process-wide, never reset: the first cluster is 1.
std::atomic<int> ourClusterCounter(1);

/// Floor-plane extent of points; false when there are none.
bool extentXY(const std::vector<KxPoint3d> &points, double *ex, double *ey)
{
  KxPoint3d min, max;
  if (!boundingBox(points, &min, &max))
    return false;
  *ex = max[0] - min[0];
  *ey = max[1] - min[1];
  return true;
}

/// Turns points counter-clockwise by angle about (cx, cy).
void turnAbout(std::vector<KxPoint3d> &points, double cx, double cy, double angle)
{
  for (KxPoint3d &p : points)
  {
    KxPoint3d q(p[0] - cx, p[1] - cy, p[2]);
    q = rotateAboutZ(q, angle);
    p = KxPoint3d(q[0] + cx, q[1] + cy, q[2]);
  }
}

double wrapRotation(double rotation)
{
  if (rotation < 0)
    rotation += 360;
  else if (rotation > 360)
    rotation -= 360;
  return rotation;
}
} // namespace

KxCluster3d::KxCluster3d() : myId(ourClusterCounter++), myCentroid(0, 0, 0) {}

KxCluster3d::KxCluster3d(const KxCluster3d &other)
    : myId(ourClusterCounter++), myFilterable(other.myFilterable),
      myMarkedRemoved(other.myMarkedRemoved), myShapeCount(other.myShapeCount),
      myPoints(other.myPoints), myPointCount(other.myPointCount),
      myPrevPointCount(other.myPrevPointCount), myCentroid(other.myCentroid),
      myRotation(other.myRotation), myRays(other.myRays), myFormerIds(other.myFormerIds),
      myMergedIds(other.myMergedIds), myFull(other.myFull)
{
  for (const KxIntersectionSet3d *set : other.mySets)
    mySets.push_back(new KxIntersectionSet3d(*set));
  myFormerIds.push_back(other.myId);
}

KxCluster3d::~KxCluster3d()
{
  deleteSets();
}

void KxCluster3d::deleteSets()
{
  for (KxIntersectionSet3d *set : mySets)
    delete set;
  mySets.clear();
}

void KxCluster3d::addPoint(const KxPoint3d &point, int line1, int index1, const KxLineSegment3d &,
                           int line2, int index2, const KxLineSegment3d &, bool update)
{
  myPoints.push_back(point);
  ++myPointCount;
  if (!mySets.empty() && !mySets.back()->isFull())
    mySets.back()->addPoint(point, line1, index1, line2, index2);
  else if (static_cast<int>(mySets.size()) > MAX_SETS - 1)
  {
    if (!myFull)
    {
      myFull = true;
      KxLog::log(KxLog::Normal,
                 "KxCluster3d::addPoint() cluster %i full (point count = %i), no longer adding "
                 "intersection sets",
                 myId, myPointCount);
    }
  }
  else
  {
    KxIntersectionSet3d *set = new KxIntersectionSet3d();
    mySets.push_back(set);
    set->addPoint(point, line1, index1, line2, index2);
  }
  if (update)
    updateCentroid();
}

void KxCluster3d::addRay(const KxLineSegment3d &ray)
{
  myRays.push_back(ray);
}

void KxCluster3d::clearPoints(bool update)
{
  if (myId != 0)
    myFormerIds.push_back(myId);
  const int newId = ourClusterCounter++;
  KxLog::log(KxLog::Normal, "KxCluster3d::clearPoints() changed cluster ID from %i to %i", myId,
             newId);
  myId = newId;
  myFilterable = true;
  myMarkedRemoved = false;
  myShapeCount = 0;
  myPoints.clear();
  myPrevPointCount = myPointCount;
  myPointCount = 0;
  myRays.clear();
  deleteSets();
  if (update)
    updateCentroid();
}

void KxCluster3d::merge(KxCluster3d *other, bool keepLargerCentroid)
{
  if (other == nullptr || other == this)
    return;
  myFilterable = myFilterable && other->myFilterable;
  myMergedIds.push_back(other->myId);
  myMergedIds.insert(myMergedIds.end(), other->myMergedIds.begin(), other->myMergedIds.end());
  myMergedIds.insert(myMergedIds.end(), other->myFormerIds.begin(), other->myFormerIds.end());
  const int countBefore = myPointCount;
  myPoints.insert(myPoints.end(), other->myPoints.begin(), other->myPoints.end());
  myPointCount += other->myPointCount;
  myRays.insert(myRays.end(), other->myRays.begin(), other->myRays.end());
  if (!keepLargerCentroid)
    updateCentroid();
  else if (other->myPointCount >= countBefore)
    myCentroid = other->myCentroid;
  other->clearPoints(true);
}

void KxCluster3d::newId()
{
  if (myId != 0)
    myFormerIds.push_back(myId);
  myId = ourClusterCounter++;
}

bool KxCluster3d::hasId(int id) const
{
  if (id == 0)
    return false;
  if (id == myId)
    return true;
  for (int former : myFormerIds)
    if (former == id)
      return true;
  for (int merged : myMergedIds)
    if (merged == id)
      return true;
  return false;
}

void KxCluster3d::updateCentroid()
{
  if (myPointCount <= 0 || myPoints.empty())
  {
    myCentroid = KxPoint3d(0, 0, 0);
    return;
  }
  KxPoint3d sum(0, 0, 0);
  for (const KxPoint3d &p : myPoints)
    sum += p;
  myCentroid = sum * (1.0 / static_cast<double>(myPoints.size()));
}

void KxCluster3d::updateCentroidZ()
{
  double z = 0;
  for (const KxPoint3d &p : myPoints)
    z += p[2];
  myCentroid[2] = myPoints.empty() ? 0 : z / static_cast<double>(myPoints.size());
}

bool KxCluster3d::getBounds(KxPoint3d *min, KxPoint3d *max) const
{
  return boundingBox(myPoints, min, max);
}

double KxCluster3d::getDensity() const
{
  KxPoint3d min, max;
  if (!boundingBox(myPoints, &min, &max))
    return 0;
  const double d = distanceXY(max, min);
  if (d > KxUtil::epsilon())
    return myPointCount / d;
  return 10000;
}

double KxCluster3d::distanceToCluster(const KxCluster3d &other, int type) const
{
  return distanceToPoint(other.myCentroid, type);
}

double KxCluster3d::distanceToPoint(const KxPoint3d &point, int type) const
{
  switch (type)
  {
  case TO_CENTROID:
    return distance(myCentroid, point);
  case TO_CENTROID_XY:
    return distanceXY(myCentroid, point);
  case TO_CENTROID_Z:
    return std::fabs(myCentroid[2] - point[2]);
  default:
    return -1;
  }
}

double KxCluster3d::distanceToRay(const KxLineSegment3d &ray, int type) const
{
  if (type == TO_CENTROID)
    return distanceToLine(ray, myCentroid);
  if (type != TO_CENTROID_XY && type != TO_CENTROID_Z)
    return -1;
  KxPoint3d projection;
  if (!projectOnLine(ray, myCentroid, &projection))
    return -1;
  if (type == TO_CENTROID_XY)
    return distanceXY(myCentroid, projection);
  return std::fabs(myCentroid[2] - projection[2]);
}

double KxCluster3d::maxRayAngle(double limit) const
{
  double largest = -std::numeric_limits<double>::infinity();
  const size_t n = myRays.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = n - 1; j > i; --j)
    {
      const double angle = angleBetweenXY(myRays[i], myRays[j]);
      if (angle > largest)
      {
        largest = angle;
        if (limit > 0 && largest > limit)
          break;
      }
    }
  return largest;
}

void KxCluster3d::rotate(double angle)
{
  myRotation = wrapRotation(myRotation + angle);
  turnAbout(myPoints, myCentroid[0], myCentroid[1], angle);
}

void KxCluster3d::computeRotation(double minAreaRatioChange, double minAngleChange,
                                  double minAspectChange, bool log)
{
  // A light copy of the points (no cluster copy: that would take an id).
  std::vector<KxPoint3d> points = myPoints;
  const double cx = myCentroid[0], cy = myCentroid[1];
  if (cx != 0 || cy != 0)
    translatePointList(&points, -cx, -cy, 0);
  double rotation = myRotation;
  auto turn = [&](double angle)
  {
    rotation = wrapRotation(rotation + angle);
    turnAbout(points, 0, 0, angle);
  };
  turn(-rotation);

  double startX = 0, startY = 0;
  if (!extentXY(points, &startX, &startY))
  {
    myRotation = 0;
    return;
  }
  const double startArea = startX * startY;
  double bestArea = startArea, bestX = startX, bestY = startY, bestRotation = 0;
  double accumulated = 0;
  bool found = false;

  auto search = [&](double step)
  {
    while (true)
    {
      turn(step);
      accumulated += step;
      double ex = 0, ey = 0;
      if (!extentXY(points, &ex, &ey))
        return;
      const double area = ex * ey;
      if (area < bestArea)
      {
        bestArea = area;
        bestX = ex;
        bestY = ey;
        bestRotation = rotation;
        found = true;
      }
      else if (area > bestArea)
      {
        turn(-step);
        accumulated -= step;
        if (found && std::fabs(step) > 2)
          step /= 2;
        else
          return;
      }
      else
        return;
    }
  };
  search(10);
  if (!found)
    search(-10);

  if (!found)
  {
    myRotation = 0;
    return;
  }
  const double ratio = (startArea != 0) ? bestArea / startArea : 1;
  const double aspect = (startY != 0) ? startX / startY : std::numeric_limits<double>::infinity();
  if (log && bestRotation != 0)
    KxLog::log(KxLog::Normal, "Cluster %i: rotation = %.1f area ratio = %.3f orig w/l = %.3f", myId,
               bestRotation, ratio, aspect);
  if (ratio > 1 - minAreaRatioChange &&
      (bestRotation <= minAngleChange || bestRotation >= 360 - minAngleChange ||
       (aspect > 1 - minAspectChange && aspect < 1 + minAspectChange)))
    myRotation = 0;
  else if (bestX > bestY)
    myRotation = -accumulated;
  else
    myRotation = 90 - accumulated;
}

void KxCluster3d::unrotatePoints()
{
  const double r = degToRad(myRotation);
  const double c = std::cos(r), s = std::sin(r);
  for (KxPoint3d &p : myPoints)
    p = KxPoint3d(p[0] * c + p[1] * s, -p[0] * s + p[1] * c, p[2]);
}

bool KxCluster3d::createCairnInfo(const char *name, KxArgumentBuilder *builder)
{
  if (KxUtil::isStrEmpty(name) || builder == nullptr)
    return false;
  char density[64];
  KxUtil::printValue(density, sizeof(density), "%f", getDensity());
  const int sets = std::min(static_cast<int>(mySets.size()), MAX_SETS);
  builder->addPlain("mPruvCluster");
  builder->addPlain(name);
  builder->addFormatted("%i", myId);
  builder->addFormatted("%.0f", myCentroid[2]);
  builder->addPlain(density);
  builder->addFormatted("%i", static_cast<int>(myMergedIds.size()));
  builder->addFormatted("%i", sets);
  for (int id : myMergedIds)
    builder->addFormatted("%i", id);
  for (int i = 0; i < sets; ++i)
    builder->addFormatted("%i", mySets[i]->getId());
  if (myFull)
    KxLog::log(KxLog::Normal,
               "KxCluster3d::createCairnInfo() cluster %i full, final point count = %i", myId,
               myPointCount);
  return true;
}
