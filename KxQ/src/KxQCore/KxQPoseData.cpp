#include "KxQCore/KxQPoseData.h"

#include "KxQHeldSubjectGuard.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"

#include "base/KxUtil.h"

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQPoseData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;
/// For the getters: none where the caller holds the subjects' lock.
typedef KxQHeldSubjectGuard ReadGuard;
} // namespace

KxQPoseData::KxQPoseData(int robotId, int headingMode, bool tagRequired, QObject *parent,
                         const char *objectName, QObject *producer, bool productionOnDemand)
    : KxQCoordDataSubject(1, robotId, tagRequired, parent, objectName, producer,
                          productionOnDemand),
      myHeadingMode(headingMode), myHasHeading(headingMode == HEADING_REQUIRED), myHeading(0)
{
}

int KxQPoseData::pointCount()
{
  return 1;
}

QString KxQPoseData::name()
{
  return tag();
}

int KxQPoseData::x()
{
  ReadGuard guard(*this);
  return int(std::trunc(myPoints[0].x()));
}

int KxQPoseData::y()
{
  ReadGuard guard(*this);
  return int(std::trunc(myPoints[0].y()));
}

double KxQPoseData::heading()
{
  ReadGuard guard(*this);
  return myHeading;
}

bool KxQPoseData::hasHeading()
{
  ReadGuard guard(*this);
  return myHasHeading;
}

int KxQPoseData::headingMode()
{
  ReadGuard guard(*this);
  return myHeadingMode;
}

bool KxQPoseData::setPoseUnlocked(int x, int y, double degrees)
{
  const double eps = KxUtil::epsilon();
  QPointF &p = myPoints[0];
  if (std::fabs(p.x() - x) < eps && std::fabs(p.y() - y) < eps &&
      std::fabs(myHeading - degrees) < eps)
    return false;
  p = QPointF(x, y);
  myHeading = degrees;
  return true;
}

void KxQPoseData::changePose(int x, int y, const double *degrees)
{
  Lock lock(*this);
  const bool changed = setPoseUnlocked(x, y, degrees != nullptr ? *degrees : myHeading);
  lock.unlock();
  if (changed)
    postSubjectChanged();
}

void KxQPoseData::setPoint(int x, int y)
{
  changePose(x, y, nullptr);
}

void KxQPoseData::setPose(int x, int y, double degrees)
{
  changePose(x, y, &degrees);
}

bool KxQPoseData::setHeading(double degrees)
{
  Lock lock(*this);
  if (myHeadingMode == HEADING_NEVER)
    return false;
  myHeading = degrees;
  lock.unlock();
  postSubjectChanged();
  return true;
}

bool KxQPoseData::setHasHeading(bool has)
{
  Lock lock(*this);
  bool allowed = false;
  switch (myHeadingMode)
  {
  case HEADING_REQUIRED:
    allowed = has;
    break;
  case HEADING_OPTIONAL:
    allowed = true;
    break;
  case HEADING_NEVER:
    allowed = !has;
    break;
  default:
    break;
  }
  if (!allowed)
    return false;
  if (myHasHeading == has)
    return true;
  myHasHeading = has;
  lock.unlock();
  postSubjectChanged();
  return true;
}

void KxQPoseData::setHeadingMode(int mode)
{
  Lock lock(*this);
  if (mode == myHeadingMode)
    return;
  myHeadingMode = mode;
  lock.unlock();
  postSubjectChanged();
}

void KxQPoseData::transform(const QTransform &matrix, bool notify)
{
  {
    Guard guard(*this);
    KxQCoordDataSubject::transform(matrix, false);
    if (myHasHeading)
      setHeading(KxQWMatrix(matrix).mapHeading(myHeading));
  }
  if (notify)
    postSubjectChanged();
}

KxQCoordDataSubject *KxQPoseData::clone(const char *newTag)
{
  return fillClone(new KxQPoseData(robotId(), headingMode(), false), newTag);
}

void KxQPoseData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQPoseData *targetPose = dynamic_cast<KxQPoseData *>(target);
  if (!KXQ_ASSERT(targetPose != NULL, UNIT))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQCoordDataSubject::copyDataTo(target, newTag);
  Guard guard(*this);
  targetPose->myIsTagRequired = myIsTagRequired;
  targetPose->myHeadingMode = myHeadingMode;
  targetPose->myHasHeading = myHasHeading;
  targetPose->myHeading = myHeading;
}
