#include "KxQMap/KxQMapInfoPolyPlusPoseZ.h"

#include "KxQCore/KxQPolyPlusPoseData.h"

KxQMapInfoPolyPlusPoseZ::KxQMapInfoPolyPlusPoseZ(const char *parentType, KxQMapData *mapData,
                                                 const char *keyword, const char *infoType)
    : KxQMapInfoPoly(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polySpokesPlusPose");
}

KxQCoordDataSubject *KxQMapInfoPolyPlusPoseZ::createSubjectPrototype()
{
  return finishSubject(new KxQPolyPlusPoseZData());
}
