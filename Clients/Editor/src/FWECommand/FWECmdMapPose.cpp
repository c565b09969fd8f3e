#include "FWECommand/FWECmdMapPose.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapPose";
}

FWECmdMapPose::FWECmdMapPose(KxQMap *map, KxQPoseData *pose)
    : FWECommand(QString(), MAP_DATA), myMap(map), myPoseDataPtr(pose)
{
}

FWECmdMapPose::~FWECmdMapPose() = default;

QString FWECmdMapPose::poseText(const char *text) const
{
  return QCoreApplication::translate("KxQPoseData", text).arg(myPoseDataPtr->tag());
}

bool FWECmdMapPose::isValid() const
{
  return KXQ_ASSERT_TEXT(myPoseDataPtr && (myMap != nullptr) && (myMap->mapData() != nullptr),
                         "(myPoseDataPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT);
}

void FWECmdMapPose::markEdited()
{
  myMap->mapData()->setEdited(myPoseDataPtr->type(), true);
}

bool FWECmdMapPose::mergeWith(const QUndoCommand *other)
{
  const auto *pose = dynamic_cast<const FWECmdMapPose *>(other);
  if (pose == nullptr || other->id() != id())
    return false;
  if (!KXQ_ASSERT_TEXT(myPoseDataPtr, "myPoseDataPtr", UNIT))
    return false;
  if (pose->myPoseDataPtr != myPoseDataPtr)
    return false;
  mergeFrom(pose);
  return true;
}

// ---------------------------------------------------------------------------

FWECmdMapPoseSetPoint::FWECmdMapPoseSetPoint(KxQMap *map, KxQPoseData *pose)
    : FWECmdMapPose(map, pose)
{
  if (!KXQ_ASSERT(myPoseDataPtr, UNIT))
    return;
  myOldPoint = QPoint(pose->x(), pose->y());
  myNewPoint = myOldPoint;
}

void FWECmdMapPoseSetPoint::execute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setPoint(myNewPoint.x(), myNewPoint.y());
  markEdited();
}

void FWECmdMapPoseSetPoint::unexecute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setPoint(myOldPoint.x(), myOldPoint.y());
  markEdited();
}

void FWECmdMapPoseSetPoint::mergeFrom(const FWECmdMapPose *other)
{
  myNewPoint = static_cast<const FWECmdMapPoseSetPoint *>(other)->myNewPoint;
}

FWECmdMapPoseSetX::FWECmdMapPoseSetX(KxQMap *map, KxQPoseData *pose, int x)
    : FWECmdMapPoseSetPoint(map, pose)
{
  if (!myPoseDataPtr)
    return;
  myNewPoint.setX(x);
  setText(poseText("Change x coordinate of %1"));
}

FWECmdMapPoseSetY::FWECmdMapPoseSetY(KxQMap *map, KxQPoseData *pose, int y)
    : FWECmdMapPoseSetPoint(map, pose)
{
  if (!myPoseDataPtr)
    return;
  myNewPoint.setY(y);
  setText(poseText("Change y coordinate of %1"));
}

// ---------------------------------------------------------------------------

FWECmdMapPoseSetHeading::FWECmdMapPoseSetHeading(KxQMap *map, KxQPoseData *pose, double heading)
    : FWECmdMapPose(map, pose), myNewHeading(heading), myOldHeading(0)
{
  if (!KXQ_ASSERT(myPoseDataPtr, UNIT))
    return;
  myOldHeading = pose->heading();
  setText(poseText("Change heading of %1"));
}

void FWECmdMapPoseSetHeading::execute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHeading(myNewHeading);
  markEdited();
}

void FWECmdMapPoseSetHeading::unexecute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHeading(myOldHeading);
  markEdited();
}

void FWECmdMapPoseSetHeading::mergeFrom(const FWECmdMapPose *other)
{
  myNewHeading = static_cast<const FWECmdMapPoseSetHeading *>(other)->myNewHeading;
}

FWECmdMapPoseSetHasHeading::FWECmdMapPoseSetHasHeading(KxQMap *map, KxQPoseData *pose,
                                                       bool hasHeading)
    : FWECmdMapPose(map, pose), myNewHasHeading(hasHeading), myOldHasHeading(false)
{
  if (!KXQ_ASSERT(myPoseDataPtr, UNIT))
    return;
  myOldHasHeading = pose->hasHeading();
  setText(poseText("Change has-heading of %1"));
}

void FWECmdMapPoseSetHasHeading::execute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHasHeading(myNewHasHeading);
  markEdited();
}

void FWECmdMapPoseSetHasHeading::unexecute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHasHeading(myOldHasHeading);
  markEdited();
}

void FWECmdMapPoseSetHasHeading::mergeFrom(const FWECmdMapPose *other)
{
  myNewHasHeading = static_cast<const FWECmdMapPoseSetHasHeading *>(other)->myNewHasHeading;
}

FWECmdMapPoseSetOptionalHeading::FWECmdMapPoseSetOptionalHeading(KxQMap *map, KxQPoseData *pose,
                                                                 double heading, bool hasHeading)
    : FWECmdMapPose(map, pose), myNewHeading(heading), myOldHeading(0), myNewHasHeading(hasHeading),
      myOldHasHeading(false)
{
  if (!KXQ_ASSERT(myPoseDataPtr, UNIT))
    return;
  myOldHeading = pose->heading();
  myOldHasHeading = pose->hasHeading();
  setText(poseText("Change heading of %1"));
}

void FWECmdMapPoseSetOptionalHeading::execute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHeading(myNewHeading);
  myPoseDataPtr->setHasHeading(myNewHasHeading);
  markEdited();
}

void FWECmdMapPoseSetOptionalHeading::unexecute()
{
  if (!isValid())
    return;
  myPoseDataPtr->setHeading(myOldHeading);
  myPoseDataPtr->setHasHeading(myOldHasHeading);
  markEdited();
}

void FWECmdMapPoseSetOptionalHeading::mergeFrom(const FWECmdMapPose *other)
{
  const auto *cmd = static_cast<const FWECmdMapPoseSetOptionalHeading *>(other);
  myNewHeading = cmd->myNewHeading;
  myNewHasHeading = cmd->myNewHasHeading;
}

// ---------------------------------------------------------------------------

FWECmdMapPoseSetType::FWECmdMapPoseSetType(KxQMap *map, KxQPoseData *pose, const QString &newType)
    : FWECmdMapPose(map, pose)
{
  if (!KXQ_ASSERT_TEXT((pose != nullptr) && (map != nullptr), "(poseData != NULL) && (map != NULL)",
                       UNIT))
    return;
  myOld.type = pose->type();
  myOld.headingMode = pose->headingMode();
  myOld.heading = pose->heading();
  myOld.hasHeading = pose->hasHeading();
  myOld.params.reset(fweCopySubjectParams(pose));
  myNew.type = newType;
  KxQMapData *mapData = map->mapData();
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return;
  KxQCoordDataSubject *prototype = mapData->prototypeMgr()->subjectPrototype(newType);
  auto *posePrototype = qobject_cast<KxQPoseData *>(prototype);
  if (posePrototype != nullptr)
  {
    myNew.headingMode = posePrototype->headingMode();
    if (myNew.headingMode == 0)
    {
      myNew.hasHeading = true;
      myNew.heading = pose->heading();
    }
    else if (myNew.headingMode == 1)
    {
      myNew.hasHeading = pose->hasHeading();
      myNew.heading = pose->heading();
    }
    else
    {
      myNew.hasHeading = false;
      myNew.heading = 0;
    }
  }
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return;
  std::unique_ptr<FWEParamList> protoParams(fweCopySubjectParams(prototype));
  if (!protoParams)
    return;
  myNew.params.reset(new FWEParamList());
  for (const KxConfigArg &protoArg : *protoParams)
  {
    KxConfigArg copy(protoArg);
    if (myOld.params)
      for (const KxConfigArg &own : *myOld.params)
        if (qstrcmp(own.getName(), protoArg.getName()) == 0 && own.getType() == protoArg.getType())
        {
          copy.setValue(own);
          break;
        }
    myNew.params->push_back(copy);
  }
}

void FWECmdMapPoseSetType::apply(const State &state)
{
  if (!isValid())
    return;
  const QString current = myPoseDataPtr->type();
  myPoseDataPtr->setType(state.type);
  myPoseDataPtr->setHeadingMode(state.headingMode);
  myPoseDataPtr->setHeading(state.heading);
  myPoseDataPtr->setHasHeading(state.hasHeading);
  if (state.params)
    fweSetSubjectParams(myPoseDataPtr, *state.params, KxQMapData::MAP_OBJECT_DATA);
  myMap->mapData()->changeObject(state.type, current, myPoseDataPtr, false);
}

void FWECmdMapPoseSetType::execute()
{
  apply(myNew);
}

void FWECmdMapPoseSetType::unexecute()
{
  apply(myOld);
}
