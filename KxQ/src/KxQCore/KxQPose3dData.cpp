#include "KxQCore/KxQPose3dData.h"

#include "KxQCore/KxQGlobal.h"

#include "base/KxUtil.h"

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQPose3dData";
typedef std::unique_lock<KxQDataSubject> Lock;
} // namespace

KxQPose3dData::KxQPose3dData(int robotId, int headingMode, bool tagRequired, QObject *parent,
                             const char *objectName, QObject *producer, bool productionOnDemand)
    : KxQPoseData(robotId, headingMode, tagRequired, parent, objectName, producer,
                  productionOnDemand),
      myZ(0)
{
}

KxQCoordDataSubject *KxQPose3dData::clone(const char *newTag)
{
  auto *copy = new KxQPose3dData(robotId(), headingMode(), false);
  fillClone(copy, newTag);
  copy->myZ = z();
  return copy;
}

int KxQPose3dData::z()
{
  Lock lock(*this);
  return int(myZ);
}

void KxQPose3dData::setPoint3d(int x, int y, int z)
{
  Lock lock(*this);
  setPoseUnlocked(x, y, myHeading);
  myZ = z;
  lock.unlock();
  postSubjectChanged();
}

void KxQPose3dData::setPose3d(int x, int y, int z, double th)
{
  Lock lock(*this);
  bool changed = setPoseUnlocked(x, y, th);
  if (std::fabs(myZ - z) >= KxUtil::epsilon())
  {
    myZ = z;
    changed = true;
  }
  lock.unlock();
  if (changed)
    postSubjectChanged();
}

void KxQPose3dData::copy3dDataTo(KxQPose3dData *target, const char *newTag)
{
  if (!KXQ_ASSERT_TEXT(target != nullptr, "target != NULL", UNIT))
    return;
  KxQPoseData::copyDataTo(target, newTag);
  const double height = z();
  Lock lock(*target);
  target->myZ = height;
}
