#include "KxQCore/KxQPolyPlusPoseData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"

#include "base/KxMath.h"
#include "base/KxUtil.h"

#include <cmath>
#include <mutex>

namespace
{
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQPolyPlusPoseData::KxQPolyPlusPoseData(int robotId, QObject *parent, const char *objectName,
                                         QObject *producer, bool productionOnDemand)
    : KxQPolyData(robotId, parent, objectName, producer, productionOnDemand),
      myPose(0, 0, KxMath::wrapDegrees(0))
{
}

void KxQPolyPlusPoseData::moveBy(double dx, double dy)
{
  {
    Guard guard(*this);
    translatePoints(dx, dy);
    myPose.setX(myPose.getX() + dx);
    myPose.setY(myPose.getY() + dy);
  }
  postSubjectChanged();
}

void KxQPolyPlusPoseData::moveByUnlocked(double dx, double dy)
{
  translatePoints(dx, dy);
  myPose.setX(myPose.getX() + dx);
  myPose.setY(myPose.getY() + dy);
  emit subjectChanged();
}

void KxQPolyPlusPoseData::transform(const QTransform &matrix, bool notify)
{
  {
    Guard guard(*this);
    KxQCoordDataSubject::transform(matrix, false);
    myPose = KxQWMatrix(matrix).mapPose(myPose);
  }
  if (notify)
    postSubjectChanged();
}

KxQDoubleRect KxQPolyPlusPoseData::boundingRect()
{
  Guard guard(*this);
  const double x = myPose.getX();
  const double y = myPose.getY();
  return KxQCoordDataSubject::boundingRect().united(KxQDoubleRect(x, y, x, y));
}

KxQCoordDataSubject *KxQPolyPlusPoseData::clone(const char *newTag)
{
  return fillClone(new KxQPolyPlusPoseData(), newTag);
}

void KxQPolyPlusPoseData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQPolyPlusPoseData *polyTarget = dynamic_cast<KxQPolyPlusPoseData *>(target);
  if (!KXQ_ASSERT(polyTarget != NULL, "KxQCore/KxQPolyPlusPoseData"))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQCoordDataSubject::copyDataTo(target, newTag);
  Guard guard(*this);
  polyTarget->myPose = myPose;
}

KxPose KxQPolyPlusPoseData::pose()
{
  Guard guard(*this);
  return myPose;
}

void KxQPolyPlusPoseData::setPose(const KxPose &pose)
{
  {
    Guard guard(*this);
    myPose = pose;
  }
  postSubjectChanged();
}

KxQPolyPlusPoseZData::KxQPolyPlusPoseZData(int robotId, QObject *parent, const char *objectName,
                                           QObject *producer, bool productionOnDemand)
    : KxQPolyPlusPoseData(robotId, parent, objectName, producer, productionOnDemand), myZ(0)
{
}

KxQCoordDataSubject *KxQPolyPlusPoseZData::clone(const char *newTag)
{
  return fillClone(new KxQPolyPlusPoseZData(), newTag);
}

void KxQPolyPlusPoseZData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQPolyPlusPoseZData *polyTarget = dynamic_cast<KxQPolyPlusPoseZData *>(target);
  if (!KXQ_ASSERT(polyTarget != NULL, "KxQCore/KxQPolyPlusPoseZData"))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQPolyPlusPoseData::copyDataTo(target, newTag);
  Guard guard(*this);
  polyTarget->myZ = myZ;
}

double KxQPolyPlusPoseZData::z()
{
  Guard guard(*this);
  return myZ;
}

void KxQPolyPlusPoseZData::setZ(double z)
{
  {
    Guard guard(*this);
    myZ = z;
  }
  postSubjectChanged();
}

void KxQPolyPlusPoseZData::changeZ(double newZ)
{
  {
    Guard guard(*this);
    const double oldZ = myZ;
    if (std::fabs(oldZ - newZ) >= KxUtil::epsilon() && oldZ != 0)
    {
      const double t = newZ / oldZ;
      if (t > 0)
      {
        const double px = myPose.getX();
        const double py = myPose.getY();
        for (QPointF &p : myPoints)
          p = QPointF(px + t * (p.x() - px), py + t * (p.y() - py));
      }
    }
    myZ = newZ;
  }
  postSubjectChanged();
}
