#include "KxQCore/KxQPolyPoseData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"

#include "base/KxMath.h"

#include <cmath>
#include <mutex>

namespace
{
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQPolyPoseData::KxQPolyPoseData(int robotId, QObject *parent, const char *objectName,
                                 QObject *producer, bool productionOnDemand)
    : KxQPolyData(robotId, parent, objectName, producer, productionOnDemand)
{
}

void KxQPolyPoseData::pointsFromPoses()
{
  myPoints.clear();
  myPoints.reserve(myPoses.size());
  for (const KxPose &pose : myPoses)
    myPoints.push_back(QPointF(std::trunc(pose.getX()), std::trunc(pose.getY())));
}

void KxQPolyPoseData::posesFromPoints()
{
  myPoses.clear();
  myPoses.reserve(myPoints.size());
  for (const QPointF &p : myPoints)
    myPoses.push_back(KxPose(p.x(), p.y(), KxMath::wrapDegrees(0)));
}

void KxQPolyPoseData::moveBy(double dx, double dy)
{
  {
    Guard guard(*this);
    for (KxPose &pose : myPoses)
    {
      pose.setX(pose.getX() + dx);
      pose.setY(pose.getY() + dy);
    }
    pointsFromPoses();
  }
  postSubjectChanged();
}

void KxQPolyPoseData::moveByUnlocked(double dx, double dy)
{
  for (KxPose &pose : myPoses)
  {
    pose.setX(pose.getX() + dx);
    pose.setY(pose.getY() + dy);
  }
  pointsFromPoses();
  emit subjectChanged();
}

void KxQPolyPoseData::transform(const QTransform &matrix, bool notify)
{
  {
    Guard guard(*this);
    const KxQWMatrix m(matrix);
    for (KxPose &pose : myPoses)
      pose = m.mapPose(pose);
    pointsFromPoses();
  }
  if (notify)
    postSubjectChanged();
}

KxQCoordDataSubject *KxQPolyPoseData::clone(const char *newTag)
{
  return fillClone(new KxQPolyPoseData(), newTag);
}

void KxQPolyPoseData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  auto *polyTarget = dynamic_cast<KxQPolyPoseData *>(target);
  if (!KXQ_ASSERT(polyTarget != NULL, "KxQCore/KxQPolyPoseData"))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQCoordDataSubject::copyDataTo(target, newTag);
  Guard guard(*this);
  polyTarget->myPoses = myPoses;
}

void KxQPolyPoseData::setPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    myPoints.clear();
    for (const QPoint &p : points)
      myPoints.push_back(QPointF(p));
    posesFromPoints();
  }
  postSubjectChanged();
}

void KxQPolyPoseData::appendPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    for (const QPoint &p : points)
      myPoses.push_back(KxPose(p.x(), p.y(), KxMath::wrapDegrees(0)));
    pointsFromPoses();
  }
  postSubjectChanged();
}

std::vector<KxPose> KxQPolyPoseData::poses()
{
  Guard guard(*this);
  return myPoses;
}

void KxQPolyPoseData::setPoses(const std::vector<KxPose> &poses)
{
  {
    Guard guard(*this);
    myPoses = poses;
    pointsFromPoses();
  }
  postSubjectChanged();
}
