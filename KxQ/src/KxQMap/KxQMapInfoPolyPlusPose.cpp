#include "KxQMap/KxQMapInfoPolyPlusPose.h"

#include "KxQCore/KxQPolyPlusPoseData.h"

KxQMapInfoPolyPlusPose::KxQMapInfoPolyPlusPose(const char *parentType, KxQMapData *mapData,
                                               const char *keyword, const char *infoType)
    : KxQMapInfoPoly(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polySpokesPlusPose");
}

KxQCoordDataSubject *KxQMapInfoPolyPlusPose::createSubjectPrototype()
{
  return finishSubject(new KxQPolyPlusPoseData());
}
