#include "KxQMap/KxQMapInfoPolyPoses.h"

#include "KxQCore/KxQPolyPoseData.h"

KxQMapInfoPolyPoses::KxQMapInfoPolyPoses(const char *parentType, KxQMapData *mapData,
                                         const char *keyword, const char *infoType)
    : KxQMapInfoPoly(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polyLine");
}

KxQCoordDataSubject *KxQMapInfoPolyPoses::createSubjectPrototype()
{
  return finishSubject(new KxQPolyPoseData());
}
