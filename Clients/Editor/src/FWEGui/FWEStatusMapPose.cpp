#include "FWEGui/FWEStatusMapPose.h"

#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQPoseData.h"

FWEStatusMapPose::FWEStatusMapPose(QWidget *parent) : FWEStatusMapItem(parent)
{
  setTitle(tr("POSE:"));
  myPositionIndex = addPointField(tr("Position ="));
  myHeadingIndex = addAngleField(tr("Heading ="));
}

bool FWEStatusMapPose::acceptsSubject(KxQCoordDataSubject *subject)
{
  // The trail robot of a processed scan is no map object of the user's.
  return dynamic_cast<KxQPoseData *>(subject) != nullptr &&
         dynamic_cast<FWERobotWithTrailData *>(subject) == nullptr;
}

void FWEStatusMapPose::handleSubjectChanged()
{
  auto *pose = dynamic_cast<KxQPoseData *>(mySubject.data());
  if (pose == nullptr || !acceptsSubject(pose))
    return;
  setPointValue(myPositionIndex, QPoint(pose->x(), pose->y()));
  setAngleValue(myHeadingIndex, pose->heading());
  adjustSize();
}
