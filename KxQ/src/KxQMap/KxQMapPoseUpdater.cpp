#include "KxQMap/KxQMapPoseUpdater.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapCoordItem.h"

#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapPoseUpdater";
} // namespace

KxQMapPoseUpdater::KxQMapPoseUpdater(KxQMap *map) : KxQMapCoordItemUpdater(map) {}

KxQPoseData *KxQMapPoseUpdater::poseData()
{
  auto *item = qobject_cast<KxQMapCoordItem *>(myItemPtr.data());
  return item ? qobject_cast<KxQPoseData *>(item->subject()) : nullptr;
}

void KxQMapPoseUpdater::beginUpdate(const QPointF &point, double)
{
  KxQPoseData *pose = poseData();
  if (!KXQ_ASSERT(pose != NULL, UNIT))
    return;
  pose->setPoint(int(point.x()), int(point.y()));
  pose->setHeading(0);
  if (pose->headingMode() == KxQPoseData::HEADING_OPTIONAL)
    pose->setHasHeading(false);
  pose->setInitialized(true);
}

void KxQMapPoseUpdater::continueUpdate(const QPointF &point, double scale)
{
  KxQPoseData *pose = poseData();
  if (!KXQ_ASSERT(pose != NULL, UNIT))
    return;
  const QPoint at = pose->point(0);
  const double dx = point.x() - at.x();
  const double dy = point.y() - at.y();
  const bool optional = pose->headingMode() == KxQPoseData::HEADING_OPTIONAL;
  if (std::sqrt(dx * dx + dy * dy) > myDragThreshold / scale)
  {
    double degrees = 0;
    if (dx == 0)
      degrees = dy > 0 ? 90 : 270;
    else
    {
      degrees = std::atan(dy / dx) / 0.017453292519444445;
      if (dx < 0)
        degrees += 180;
    }
    if (optional)
      pose->setHasHeading(true);
    pose->setHeading(degrees);
  }
  else
  {
    pose->setHeading(0);
    if (optional)
      pose->setHasHeading(false);
  }
}

void KxQMapPoseUpdater::endUpdate() {}
