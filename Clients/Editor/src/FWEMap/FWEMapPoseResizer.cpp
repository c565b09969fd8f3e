#include "FWEMap/FWEMapPoseResizer.h"

#include "FWECommand/FWECmdMapPose.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEMapItemRotator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapPose.h"

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapPoseResizer";
}

FWEMapPoseResizer::FWEMapPoseResizer(KxQMap *map) : FWEMapItemResizer(map) {}

FWEMapPoseResizer::~FWEMapPoseResizer() = default;

KxQMapPose *FWEMapPoseResizer::mapPose()
{
  return qobject_cast<KxQMapPose *>(realMapItem());
}

KxQPoseData *FWEMapPoseResizer::poseData()
{
  KxQMapPose *pose = mapPose();
  return pose != nullptr ? qobject_cast<KxQPoseData *>(pose->subject()) : nullptr;
}

void FWEMapPoseResizer::beginUpdate(const QPointF &point, double zoom)
{
  myMacro.close();
  if (!KXQ_ASSERT_TEXT(poseData() != NULL, "pose != NULL", UNIT))
    return;
  beginDrag(point);
  moveTo(point, zoom);
}

void FWEMapPoseResizer::moveTo(const QPointF &point, double zoom)
{
  KxQPoseData *pose = poseData();
  if (!KXQ_ASSERT_TEXT((pose != NULL) && (mapPose() != NULL),
                       "(pose != NULL) && (mapItem() != NULL)", UNIT))
    return;
  if (zoom <= 0)
    return;
  if (isAtDragStart(point, zoom))
    return;
  const double vx = point.x() - pose->x();
  const double vy = point.y() - pose->y();
  double angle = 0;
  bool hasHeading = false;
  if (std::sqrt(vx * vx + vy * vy) > 7.0 / zoom)
  {
    angle = FWEMapItemRotator::angleOf(myOffset.x() + vx, myOffset.y() + vy);
    hasHeading = true;
  }
  switch (pose->headingMode())
  {
  case KxQPoseData::HEADING_REQUIRED:
    myMacro.push(new FWECmdMapPoseSetHeading(myMapPtr.data(), pose, angle));
    break;
  case KxQPoseData::HEADING_OPTIONAL:
    myMacro.push(new FWECmdMapPoseSetOptionalHeading(myMapPtr.data(), pose, angle, hasHeading));
    break;
  default:
    break;
  }
}
